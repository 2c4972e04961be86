#include "platform/prefs/SqlitePrefStore.h"

#include <sqlite3.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <ctime>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"
#include "platform/prefs/MemoryPrefStore.h"

namespace eng {

namespace fs = std::filesystem;
using Values = std::unordered_map<std::string, prefs::Value>;

namespace {

// How a value's type is recorded in the kind column; these numbers are part of the file format.
enum Kind : int { kKindInt = 0, kKindFloat = 1, kKindString = 2 };

// Floats are stored as their 32-bit pattern in an INTEGER column: a REAL column would turn
// NaN into NULL and may store -0.0 as the integer 0, and the bits make the round trip exact.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";

// Another copy of the game may hold the write lock for a moment; wait rather than fail.
constexpr int kBusyTimeoutMs = 1000;

// Files SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Tries for a free name when several files are moved aside within the same second.
constexpr int kMaxAsideNames = 1000;

fs::path withSuffix(const fs::path& p, const std::string& suffix) { return fs::path(p.string() + suffix); }

// The connection's own message when it matches rc, else SQLite's text for the code.
std::string describe(int rc, sqlite3* db) {
  if (db != nullptr && sqlite3_extended_errcode(db) == rc) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

// Result codes that mean the file itself is bad (or unreadable as a database), as opposed to
// a passing condition such as a lock held elsewhere, a full disk or no memory.
bool meansDamaged(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_FORMAT:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_ERROR:  // no such table / column: not a file of ours
    case SQLITE_EMPTY:
      return true;
    default:
      return false;
  }
}

int prepare(sqlite3* db, const char* sql, SqlitePrefStore::Stmt& out, unsigned flags = 0) {
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql, -1, flags, &st, nullptr);
  out.reset(st);
  return rc;
}

// Steps a statement that returns no rows and resets it for its next use. On success the
// result is sqlite3_reset's (SQLITE_OK); on failure reset only repeats the step's code.
int runOnce(sqlite3_stmt* st) {
  const int rc = sqlite3_step(st);
  const int resetRc = sqlite3_reset(st);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) return rc;
  return resetRc;
}

int exec(sqlite3* db, const char* sql) {
  SqlitePrefStore::Stmt st;
  const int rc = prepare(db, sql, st);
  if (rc != SQLITE_OK) return rc;
  return runOnce(st.get());
}

// Connection settings for both files: durable commits and readable errors.
// Returns an empty string on success, else what failed.
std::string configure(sqlite3* db) {
  int rc = sqlite3_extended_result_codes(db, 1);
  if (rc != SQLITE_OK) return "extended result codes: " + describe(rc, db);
  rc = sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (rc != SQLITE_OK) return "busy timeout: " + describe(rc, db);
  // WAL: a commit appends to the log and never rewrites pages in place, so a crash during
  // a write cannot tear the previous state.
  SqlitePrefStore::Stmt st;
  rc = prepare(db, "PRAGMA journal_mode=WAL", st);
  if (rc != SQLITE_OK) return "journal mode: " + describe(rc, db);
  rc = sqlite3_step(st.get());
  if (rc != SQLITE_ROW) return "journal mode: " + describe(rc, db);
  const unsigned char* mode = sqlite3_column_text(st.get(), 0);
  const std::string modeName = mode != nullptr ? reinterpret_cast<const char*>(mode) : "";
  st.reset();
  if (modeName != "wal") {
    // Some file systems have no shared memory for the WAL index; the rollback journal with
    // synchronous=FULL is still durable, only slower.
    log::info("preferences: write-ahead log not available (journal mode " + modeName + "), using a rollback journal");
  }
  // FULL syncs the log at every commit: a committed setting survives a power cut.
  rc = exec(db, "PRAGMA synchronous=FULL");
  if (rc != SQLITE_OK) return "synchronous: " + describe(rc, db);
  return {};
}

int bindValue(sqlite3_stmt* st, const prefs::Value& v) {
  if (const int* i = std::get_if<int>(&v)) {
    const int rc = sqlite3_bind_int(st, 2, kKindInt);
    return rc != SQLITE_OK ? rc : sqlite3_bind_int(st, 3, *i);
  }
  if (const float* f = std::get_if<float>(&v)) {
    const int rc = sqlite3_bind_int(st, 2, kKindFloat);
    return rc != SQLITE_OK ? rc : sqlite3_bind_int64(st, 3, std::bit_cast<uint32_t>(*f));
  }
  const std::string& s = std::get<std::string>(v);
  const int rc = sqlite3_bind_int(st, 2, kKindString);
  return rc != SQLITE_OK ? rc : sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
}

// One row of the table; false for a row this version cannot read (left in the file).
bool decodeRow(sqlite3_stmt* st, std::string& key, prefs::Value& value) {
  if (sqlite3_column_type(st, 0) != SQLITE_TEXT || sqlite3_column_type(st, 1) != SQLITE_INTEGER) return false;
  const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  if (k == nullptr) return false;
  key.assign(k, static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
  const int type = sqlite3_column_type(st, 2);
  switch (sqlite3_column_int64(st, 1)) {
    case kKindInt: {
      if (type != SQLITE_INTEGER) return false;
      const sqlite3_int64 x = sqlite3_column_int64(st, 2);
      if (x < INT_MIN || x > INT_MAX) return false;
      value = static_cast<int>(x);
      return true;
    }
    case kKindFloat: {
      if (type != SQLITE_INTEGER) return false;
      const sqlite3_int64 x = sqlite3_column_int64(st, 2);
      if (x < 0 || x > static_cast<sqlite3_int64>(UINT32_MAX)) return false;
      value = std::bit_cast<float>(static_cast<uint32_t>(x));
      return true;
    }
    case kKindString: {
      if (type != SQLITE_TEXT) return false;
      const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      if (s == nullptr) return false;
      value = std::string(s, static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
      return true;
    }
    default:
      return false;
  }
}

// quick_check reports several lines per problem; the console gets one short line.
std::string oneLine(std::string text) {
  constexpr std::size_t kMaxChars = 160;  // enough to name the damaged tree and page
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  if (text.size() > kMaxChars) text = text.substr(0, kMaxChars) + "...";
  return text;
}

bool sameValues(const Values& a, const Values& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [key, v] : a) {
    auto it = b.find(key);
    if (it == b.end() || !prefs::same(v, it->second)) return false;
  }
  return true;
}

// What opening an existing file found.
struct Loaded {
  enum class State { Ok, Missing, Damaged, Unusable };
  State state = State::Missing;
  SqlitePrefStore::Db db;
  Values values;
  std::string reason;
  int unreadableRows = 0;
};

Loaded failed(Loaded&& out, int rc, const std::string& what) {
  out.state = meansDamaged(rc) ? Loaded::State::Damaged : Loaded::State::Unusable;
  out.reason = what + ": " + describe(rc, out.db.get());
  out.db.reset();
  return std::move(out);
}

// Opens an existing database and proves it readable: SQLite reports damage only at the first
// statement that touches a bad page, so every page is checked and every row read here.
Loaded load(const fs::path& file) {
  Loaded out;
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) return out;
  if (ec) {
    out.state = Loaded::State::Unusable;
    out.reason = ec.message();
    return out;
  }
  if (status.type() != fs::file_type::regular) {
    out.state = Loaded::State::Damaged;
    out.reason = status.type() == fs::file_type::directory ? "a directory is in its place" : "not a regular file";
    return out;
  }
  // SQLite takes an empty file for a new database, but we never leave one: it was cut short.
  if (fs::file_size(file, ec) == 0 && !ec) {
    out.state = Loaded::State::Damaged;
    out.reason = "the file is empty";
    return out;
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  out.db.reset(raw);
  if (rc != SQLITE_OK) return failed(std::move(out), rc, "cannot open");
  // Leave a damaged file as found: closing this handle must not checkpoint its log into it.
  rc = sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (rc != SQLITE_OK) return failed(std::move(out), rc, "configure");
  rc = sqlite3_extended_result_codes(raw, 1);
  if (rc != SQLITE_OK) return failed(std::move(out), rc, "configure");
  rc = sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  if (rc != SQLITE_OK) return failed(std::move(out), rc, "configure");
  if (sqlite3_db_readonly(raw, "main") == 1) return failed(std::move(out), SQLITE_READONLY, "cannot write");

  SqlitePrefStore::Stmt st;
  rc = prepare(raw, "PRAGMA quick_check", st);
  if (rc != SQLITE_OK) return failed(std::move(out), rc, "check");
  rc = sqlite3_step(st.get());
  if (rc != SQLITE_ROW) return failed(std::move(out), rc, "check");
  const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
  const std::string verdictText = verdict != nullptr ? verdict : "";
  if (verdictText != "ok") {
    out.state = Loaded::State::Damaged;
    out.reason = "check: " + oneLine(verdictText);
    out.db.reset();
    return out;
  }
  st.reset();

  rc = prepare(raw, "SELECT key, kind, value FROM prefs", st);
  if (rc != SQLITE_OK) return failed(std::move(out), rc, "read");
  std::string key;
  prefs::Value value;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    if (decodeRow(st.get(), key, value)) {
      out.values.insert_or_assign(key, std::move(value));
    } else {
      ++out.unreadableRows;
    }
  }
  if (rc != SQLITE_DONE) return failed(std::move(out), rc, "read");
  out.state = Loaded::State::Ok;
  return out;
}

std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char buf[32] = {};
  if (localtime_r(&now, &local) == nullptr || std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local) == 0) {
    return std::to_string(static_cast<long long>(now));
  }
  return buf;
}

bool anyExists(const fs::path& base) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(base, ec))) return true;
  for (const char* c : kCompanions) {
    if (fs::exists(fs::symlink_status(withSuffix(base, c), ec))) return true;
  }
  return false;
}

// Renames file (when moveFile) and its companions to file.corrupt-<time>[-n]: kept for a
// look later, never deleted. Returns the new path of the file, or empty with error set.
fs::path moveAside(const fs::path& file, bool moveFile, std::string& error) {
  const std::string stem = file.string() + ".corrupt-" + timestamp();
  fs::path target;
  for (int n = 1; n <= kMaxAsideNames && target.empty(); ++n) {
    const fs::path candidate(n == 1 ? stem : stem + "-" + std::to_string(n));
    if (!anyExists(candidate)) target = candidate;
  }
  if (target.empty()) {
    error = "no free name beside " + file.string();
    return {};
  }
  std::error_code ec;
  if (moveFile) {
    fs::rename(file, target, ec);
    if (ec) {
      error = "cannot rename " + file.string() + ": " + ec.message();
      return {};
    }
  }
  for (const char* c : kCompanions) {
    const fs::path from = withSuffix(file, c);
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    fs::rename(from, withSuffix(target, c), ec);
    if (ec) {
      // A log left beside a new file would be replayed into it: stop here.
      error = "cannot rename " + from.string() + ": " + ec.message();
      return {};
    }
  }
  return target;
}

std::string settingsCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " setting" : " settings"); }

}  // namespace

void SqlitePrefStore::DbCloser::operator()(sqlite3* db) const {
  // close_v2 waits for statements still alive (an early return while one is in scope).
  const int rc = sqlite3_close_v2(db);
  if (rc != SQLITE_OK) log::error("preferences: closing the database failed: " + describe(rc, db));
}

void SqlitePrefStore::StmtCloser::operator()(sqlite3_stmt* st) const {
  // The code returned repeats the last step's result, which was handled where it happened.
  const int rc = sqlite3_finalize(st);
  static_cast<void>(rc);
}

SqlitePrefStore::SqlitePrefStore(const fs::path& dir) : file_(dir / kFileName), backupFile_(dir / kBackupFileName) {}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const fs::path& dir) {
  if (dir.empty()) {
    log::error("preferences: no data directory");
    return nullptr;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    log::error("preferences: cannot use the data directory " + dir.string() + (ec ? ": " + ec.message() : ""));
    return nullptr;
  }
  std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(dir));
  if (!store->start()) return nullptr;
  return store;
}

// Finds a good store (the file, else the backup, else nothing), makes it the file, and brings
// the backup up to date with it.
bool SqlitePrefStore::start() {
  Loaded main = load(file_);
  if (main.state == Loaded::State::Unusable) {
    log::error("preferences: cannot use " + file_.string() + " (" + main.reason + ")");
    return false;
  }
  Loaded backup = load(backupFile_);

  const Values* current = nullptr;
  if (main.state == Loaded::State::Ok) {
    db_ = std::move(main.db);
    // This handle stays: let its close checkpoint the log into the file again.
    const int rc = sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (rc != SQLITE_OK) {
      log::error("preferences: cannot configure " + file_.string() + ": " + describe(rc, db_.get()));
      return false;
    }
    if (const std::string err = configure(db_.get()); !err.empty()) {
      log::error("preferences: cannot configure " + file_.string() + ": " + err);
      return false;
    }
    if (!prepareStatements()) return false;
    current = &main.values;
    if (main.unreadableRows > 0) {
      log::warn("preferences: ignored " + std::to_string(main.unreadableRows) + " unreadable entries in " +
                file_.string());
    }
  } else {
    std::string what;
    main.db.reset();
    if (main.state == Loaded::State::Damaged) {
      std::string err;
      const fs::path aside = moveAside(file_, true, err);
      if (aside.empty()) {
        log::error("preferences: " + file_.string() + " is damaged (" + main.reason + ") and cannot be moved aside (" +
                   err + ")");
        return false;
      }
      what = file_.string() + " was damaged (" + main.reason + "); moved it to " + aside.string();
    } else if (anyExists(file_)) {
      // A log or journal left without its file would be replayed into the new one.
      std::string err;
      const fs::path aside = moveAside(file_, false, err);
      if (aside.empty()) {
        log::error("preferences: cannot move aside files left by a missing " + file_.string() + " (" + err + ")");
        return false;
      }
      what = file_.string() + " was missing; moved the files left beside it to " + aside.string() + "-*";
    } else if (backup.state == Loaded::State::Ok) {
      what = file_.string() + " was missing";
    }
    static const Values kNone;
    const Values& source = backup.state == Loaded::State::Ok ? backup.values : kNone;
    if (!createFile(source)) return false;
    current = &source;
    if (!what.empty()) {
      log::warn("preferences: " + what +
                (backup.state == Loaded::State::Ok
                     ? "; restored " + settingsCount(source.size()) + " from " + backupFile_.string()
                     : "; no usable backup, starting with default settings"));
    }
  }

  entries_.clear();
  for (const auto& [key, value] : *current) entries_.emplace(key, Entry{value});

  if (backup.state == Loaded::State::Damaged) {
    backup.db.reset();
    std::string err;
    const fs::path aside = moveAside(backupFile_, true, err);
    if (aside.empty()) {
      log::error("preferences: the backup " + backupFile_.string() + " is damaged (" + backup.reason +
                 ") and cannot be moved aside (" + err + ")");
      backupFailing_ = true;
      return true;
    }
    log::warn("preferences: the backup " + backupFile_.string() + " was damaged (" + backup.reason +
              "); moved it to " + aside.string() + " and made a new one");
  } else if (backup.state == Loaded::State::Unusable) {
    log::error("preferences: cannot use the backup " + backupFile_.string() + " (" + backup.reason + ")");
  }
  if (backup.state == Loaded::State::Ok) {
    backupDb_ = std::move(backup.db);
    const int rc = sqlite3_db_config(backupDb_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (rc != SQLITE_OK || !configure(backupDb_.get()).empty()) backupDb_.reset();  // reopened below
    // A crash between a commit and its backup leaves the backup one change behind.
    if (backupDb_ && sameValues(backup.values, *current)) return true;
  }
  refreshBackup();
  return true;
}

// Makes a new store file holding values. The table and its rows are one transaction, so a
// crash leaves either nothing usable (found damaged, and the backup is still untouched) or all.
bool SqlitePrefStore::createFile(const Values& values) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db_.reset(raw);
  std::string err;
  if (rc != SQLITE_OK) {
    err = describe(rc, raw);
  } else if (err = configure(raw); err.empty()) {
    rc = exec(raw, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = exec(raw, kCreateTable);
    if (rc != SQLITE_OK) err = describe(rc, raw);
  }
  if (err.empty()) {
    if (!prepareStatements()) return false;
    entries_.clear();
    for (const auto& [key, value] : values) markDirty(entries_.emplace(key, Entry{value}).first->second);
    if (writeRows(err)) {
      rc = runOnce(commit_.get());
      if (rc != SQLITE_OK) err = describe(rc, raw);
    }
    clearPending();
  }
  if (!err.empty()) {
    log::error("preferences: cannot create " + file_.string() + ": " + err);
    return false;
  }
  return true;
}

bool SqlitePrefStore::prepareStatements() {
  struct Sql {
    Stmt* stmt;
    const char* text;
  };
  const Sql all[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"},
      {&erase_, "DELETE FROM prefs WHERE key = ?1"},
      {&eraseAll_, "DELETE FROM prefs"},
  };
  for (const Sql& s : all) {
    const int rc = prepare(db_.get(), s.text, *s.stmt, SQLITE_PREPARE_PERSISTENT);
    if (rc != SQLITE_OK) {
      log::error("preferences: cannot prepare \"" + std::string(s.text) + "\" on " + file_.string() + ": " +
                 describe(rc, db_.get()));
      return false;
    }
  }
  return true;
}

SqlitePrefStore::~SqlitePrefStore() {
  if (pending()) {
    save();
    if (pending()) log::error("preferences: changes that the disk refused are lost: " + file_.string());
  }
}

const prefs::Value* SqlitePrefStore::find(const std::string& key) const {
  auto it = entries_.find(key);
  return it == entries_.end() || it->second.deleted ? nullptr : &it->second.value;
}

int SqlitePrefStore::getInt(const std::string& key, int def) { return prefs::valueOr(find(key), def); }

float SqlitePrefStore::getFloat(const std::string& key, float def) { return prefs::valueOr(find(key), def); }

std::string SqlitePrefStore::getString(const std::string& key, const std::string& def) {
  return prefs::valueOr(find(key), def);
}

bool SqlitePrefStore::hasKey(const std::string& key) { return find(key) != nullptr; }

bool SqlitePrefStore::allSaved() const { return !pending() && !backupFailing_; }

void SqlitePrefStore::markDirty(Entry& e) {
  if (!e.dirty) ++dirtyCount_;
  e.dirty = true;
}

template <class T>
void SqlitePrefStore::put(const std::string& key, const T& value) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    it = entries_.emplace(key, Entry{value}).first;
  } else {
    Entry& e = it->second;
    const T* old = e.deleted ? nullptr : std::get_if<T>(&e.value);
    // Games write the same value every frame or on every screen; that needs no disk write.
    if (old != nullptr && prefs::same(*old, value) && !pending()) return;
    e.value = value;
    e.deleted = false;
  }
  markDirty(it->second);
  save();
}

void SqlitePrefStore::setInt(const std::string& key, int value) { put(key, value); }

void SqlitePrefStore::setFloat(const std::string& key, float value) { put(key, value); }

void SqlitePrefStore::setString(const std::string& key, const std::string& value) { put(key, value); }

void SqlitePrefStore::deleteKey(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end() || it->second.deleted) return;
  it->second.deleted = true;
  markDirty(it->second);
  save();
}

void SqlitePrefStore::deleteAll() {
  // The wipe covers every row, so no per-key deletions need remembering.
  entries_.clear();
  dirtyCount_ = 0;
  wipeAll_ = true;
  save();
}

void SqlitePrefStore::flush() {
  if (pending()) {
    save();
  } else if (backupFailing_) {
    refreshBackup();
  }
}

// The pending rows inside an open transaction.
bool SqlitePrefStore::writeRows(std::string& error) {
  int rc = SQLITE_OK;
  if (wipeAll_) rc = runOnce(eraseAll_.get());
  for (auto it = entries_.begin(); rc == SQLITE_OK && it != entries_.end(); ++it) {
    const std::string& key = it->first;
    const Entry& e = it->second;
    if (!e.dirty) continue;
    sqlite3_stmt* st = e.deleted ? erase_.get() : upsert_.get();
    rc = sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK && !e.deleted) rc = bindValue(st, e.value);
    if (rc == SQLITE_OK) rc = runOnce(st);
  }
  if (rc != SQLITE_OK) error = describe(rc, db_.get());
  return rc == SQLITE_OK;
}

// All pending changes as one transaction; on failure nothing of it is in the file.
bool SqlitePrefStore::commitPending(std::string& error) {
  int rc = runOnce(begin_.get());
  if (rc != SQLITE_OK) {
    error = describe(rc, db_.get());
    return false;
  }
  bool ok = writeRows(error);
  if (ok) {
    rc = runOnce(commit_.get());
    ok = rc == SQLITE_OK;
    if (!ok) error = describe(rc, db_.get());
  }
  // SQLite ends the transaction by itself after some errors; roll back only if it is open.
  if (!ok && sqlite3_get_autocommit(db_.get()) == 0) {
    rc = runOnce(rollback_.get());
    if (rc != SQLITE_OK) error += "; rollback failed: " + describe(rc, db_.get());
  }
  return ok;
}

void SqlitePrefStore::clearPending() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.deleted) {
      it = entries_.erase(it);
    } else {
      it->second.dirty = false;
      ++it;
    }
  }
  dirtyCount_ = 0;
  wipeAll_ = false;
}

// Commits what is pending, then refreshes the backup. A refused write keeps the change in
// memory (the game reads it back as usual) and is retried with the next change or flush; the
// console hears of it when saving stops working and again when it works again.
void SqlitePrefStore::save() {
  if (!pending()) return;
  std::string error;
  if (!commitPending(error)) {
    if (!writeFailing_) {
      log::error("preferences: cannot save to " + file_.string() + " (" + error +
                 "); keeping changes in memory and retrying with the next change");
    }
    writeFailing_ = true;
    return;
  }
  if (writeFailing_) log::info("preferences: saving to " + file_.string() + " works again; all changes are saved");
  writeFailing_ = false;
  clearPending();
  refreshBackup();
}

// Copies the whole store into the backup file with sqlite3_backup, inside one transaction on
// the backup: it holds either the previous or the new state, never a mix. The store is a few
// pages, so a full copy per (rare) write costs about as much as the commit's sync.
void SqlitePrefStore::refreshBackup() {
  std::string error;
  if (!backupDb_) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(backupFile_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    backupDb_.reset(raw);
    error = rc != SQLITE_OK ? describe(rc, raw) : configure(raw);
    if (!error.empty()) backupDb_.reset();
  }
  if (backupDb_) {
    sqlite3_backup* copy = sqlite3_backup_init(backupDb_.get(), "main", db_.get(), "main");
    if (copy == nullptr) {
      error = describe(sqlite3_extended_errcode(backupDb_.get()), backupDb_.get());
    } else {
      const int rc = sqlite3_backup_step(copy, -1);
      const int finishRc = sqlite3_backup_finish(copy);
      if (rc != SQLITE_DONE) {
        error = sqlite3_errstr(rc);
      } else if (finishRc != SQLITE_OK) {
        error = describe(finishRc, backupDb_.get());
      }
    }
  }
  if (!error.empty()) {
    if (!backupFailing_) {
      log::error("preferences: cannot refresh the backup " + backupFile_.string() + " (" + error +
                 "); retrying with the next change");
    }
    backupFailing_ = true;
    return;
  }
  if (backupFailing_) log::info("preferences: the backup " + backupFile_.string() + " is up to date again");
  backupFailing_ = false;
}

std::unique_ptr<PrefStore> openPrefStore(const fs::path& dir) {
  if (auto store = SqlitePrefStore::open(dir)) return store;
  log::warn("preferences: settings are kept in memory only and will not be saved this session");
  return std::make_unique<MemoryPrefStore>();
}

}  // namespace eng

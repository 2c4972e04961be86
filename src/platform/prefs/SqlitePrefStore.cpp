#include "platform/prefs/SqlitePrefStore.h"

#include <sqlite3.h>

#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/MemoryPrefStore.h"

namespace eng {

namespace fs = std::filesystem;
using prefs::Loaded;
using prefs::Values;
using State = Loaded::State;

namespace {

// A store without a usable file tries to open it again at a write at most this often (a
// game may write every frame while a slider moves); flush() tries at once.
constexpr auto kReopenEvery = std::chrono::seconds(1);

// Keys named on the console at most; the count says how many more there were.
constexpr std::size_t kKeysNamed = 6;

int prepare(sqlite3* db, const char* sql, prefs::Stmt& out, unsigned flags = 0) {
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
  prefs::Stmt st;
  const int rc = prepare(db, sql, st);
  if (rc != SQLITE_OK) return rc;
  return runOnce(st.get());
}

std::string settingsCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " setting" : " settings"); }

// A damaged key may hold any bytes; the console gets them printable.
std::string printable(const std::string& key) {
  std::string out;
  for (const char c : key) {
    const auto u = static_cast<unsigned char>(c);
    out += u < 0x20 || u == 0x7f ? '?' : c;
  }
  return "\"" + out + "\"";
}

std::string keyList(const std::vector<std::string>& keys) {
  std::string out;
  for (std::size_t i = 0; i < keys.size() && i < kKeysNamed; ++i) out += (i ? ", " : "") + printable(keys[i]);
  if (keys.size() > kKeysNamed) out += " and " + std::to_string(keys.size() - kKeysNamed) + " more";
  return out;
}

bool sameValues(const Values& a, const Values& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [key, v] : a) {
    auto it = b.find(key);
    if (it == b.end() || !prefs::same(v, it->second)) return false;
  }
  return true;
}

// The best value of every key from the two files.
struct Resolved {
  Values values;
  std::vector<std::string> bad;       // rows of the file that do not verify
  std::vector<std::string> restored;  // keys taken from the backup instead
  std::vector<std::string> lost;      // bad rows with no good copy anywhere
  std::vector<std::string> resum;     // rows an older version wrote without a checksum
  bool fromBackup = false;            // the file could not be read: everything is the backup's
};

// A row of the file that verifies is taken as it is, and so is one without a checksum that
// the backup holds alike (an older version of the game wrote both). Any other is taken from
// the backup when the backup's row verifies there, else it is lost. A file with bad rows may
// also have lost a row whose key was damaged, so then the keys only the backup has come back
// too; with no bad row, a key the file lacks was deleted after the backup was last made.
Resolved resolve(const Loaded& main, const Loaded& backup) {
  Resolved r;
  const bool haveBackup = backup.readable();
  if (!main.readable()) {
    if (haveBackup) r.values = backup.trustedValues();
    r.fromBackup = haveBackup;
    return r;
  }
  for (const prefs::Row& row : main.rows) {
    if (row.trusted) {
      r.values.insert_or_assign(row.key, *row.value);
      continue;
    }
    const prefs::Row* b = haveBackup ? backup.find(row.key) : nullptr;
    // An older version writes rows without a checksum into both files alike: not damage.
    if (row.unsummed && b != nullptr && b->value && (b->trusted || b->unsummed) && prefs::same(*row.value, *b->value)) {
      r.values.insert_or_assign(row.key, *row.value);
      r.resum.push_back(row.key);
      continue;
    }
    r.bad.push_back(row.key);
    const bool good = b != nullptr && b->value && b->trusted;
    if (good) {
      r.values.insert_or_assign(row.key, *b->value);
      r.restored.push_back(row.key);
    } else {
      r.lost.push_back(row.key);
    }
  }
  if (!r.bad.empty() && haveBackup) {
    for (const prefs::Row& row : backup.rows) {
      if (row.trusted && main.find(row.key) == nullptr && r.values.count(row.key) == 0) {
        r.values.emplace(row.key, *row.value);
        r.restored.push_back(row.key);
      }
    }
  }
  return r;
}

}  // namespace

SqlitePrefStore::SqlitePrefStore(const fs::path& dir)
    : dir_(dir), file_(dir / kFileName), backupFile_(dir / kBackupFileName) {}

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
  const DataDirLock::State lock = store->lock_.acquire(dir);
  if (lock == DataDirLock::State::Busy) {
    store->startInUse();
    return store;
  }
  if (lock == DataDirLock::State::Unsupported) {
    log::warn("preferences: " + store->lock_.error() + "; a second copy of the game on " + dir.string() +
              " would not be noticed");
  }
  store->attach();
  return store;
}

// Another copy has the folder: read it as it is and keep every change in memory.
void SqlitePrefStore::startInUse() {
  mode_ = Mode::InUse;
  Loaded main = prefs::load(file_, false);
  Loaded backup = prefs::load(backupFile_, false);
  adopt(resolve(main, backup).values, true);
  problem_ = "another copy of Redline is using the save folder";
  const pid_t holder = lock_.holder();
  log::warn("preferences: progress will not be saved: another copy of Redline" +
            (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) + " is using " +
            dir_.string() + "; this copy plays with the progress saved there and keeps its own changes in memory only");
}

// Finds the best values the two files hold and gets a writable store file that holds them
// all with rows that verify: the file as it is when it is good, else a new one built in its
// place. Changes made while no file could be written go on top and are committed. Returns
// false (with the trouble said once) when no file can be written now; nothing is moved then.
bool SqlitePrefStore::attach() {
  lastAttach_ = std::chrono::steady_clock::now();
  if (lock_.state() != DataDirLock::State::Held && lock_.state() != DataDirLock::State::Unsupported) {
    const DataDirLock::State lock = lock_.acquire(dir_);
    if (lock == DataDirLock::State::Busy) {
      // Someone started while this copy could not even open the lock file.
      startInUse();
      return false;
    }
    if (lock == DataDirLock::State::Failed) {
      // Without the lock another copy might be writing: read, never write.
      if (!haveValues_) adopt(resolve(prefs::load(file_, false), prefs::load(backupFile_, false)).values, true);
      enterTrouble(Mode::Detached, prefs::codeOfErrno(lock_.errorCode()), lock_.error());
      return false;
    }
  }

  Loaded main = prefs::load(file_, true);
  // Only read here: the backup is written (opened for writing) when it is refreshed.
  Loaded backup = prefs::load(backupFile_, false);
  Resolved r = resolve(main, backup);

  if (main.state == State::ReadOnly || main.state == State::Trouble) {
    if (!haveValues_) adopt(r.values, true);
    enterTrouble(Mode::Detached, main.troubleRc, file_.string() + ": " + main.reason);
    return false;
  }

  if (main.state == State::Ok && r.bad.empty()) {
    db_ = std::move(main.db);
    std::string err;
    // This handle stays: let its close checkpoint the log into the file again.
    int rc = sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (rc == SQLITE_OK) {
      rc = prefs::configure(db_.get(), err);
    } else {
      err = prefs::describe(rc, db_.get());
    }
    if (rc == SQLITE_OK && !main.checksummed) rc = upgradeInPlace(main.trustedValues(), err);
    if (rc == SQLITE_OK && !prepareStatements(err)) rc = SQLITE_ERROR;
    if (rc != SQLITE_OK) {
      detach();
      if (!haveValues_) adopt(r.values, true);
      enterTrouble(Mode::Detached, rc, file_.string() + ": " + err);
      return false;
    }
    adopt(r.values, true);
    for (const std::string& key : r.resum) {
      if (auto it = entries_.find(key); it != entries_.end()) markDirty(it->second);
    }
    mode_ = Mode::Saving;
    // A backup from before checksums is refreshed, so that it carries them too.
    const bool backupCurrent = noteBackup(backup) && backup.checksummed;
    if (pending()) {
      save(true);  // refreshes the backup when it commits
      return true;  // attached either way; a refused commit is retried at each change
    }
    leaveTrouble();
    if (!backupCurrent) refreshBackup();
    return true;
  }

  // The file is missing, damaged, or has rows that do not verify: build a new one. Not from
  // nothing while the backup, which may hold the progress, cannot be read now.
  if (backup.state == State::Trouble) {
    if (!haveValues_) adopt(r.values, true);
    enterTrouble(Mode::Detached, backup.troubleRc, backupFile_.string() + ": " + backup.reason);
    return false;
  }
  main.db.reset();
  adopt(r.values, true);  // the new file is built from every entry, changed or not
  Values now;
  for (const auto& [key, e] : entries_) {
    if (!e.deleted) now.emplace(key, e.value);
  }
  fs::path aside;
  if (!replaceFile(main, now, aside)) return false;
  clearPending();

  std::string what;
  if (main.state == State::Damaged) {
    what = file_.string() + " was damaged (" + main.reason + "); moved it to " + aside.string();
  } else if (main.state == State::Ok) {
    what = file_.string() + " had " + std::to_string(r.bad.size()) + " damaged " +
           (r.bad.size() == 1 ? "entry" : "entries") + " (" + keyList(r.bad) + "); moved it to " + aside.string();
  } else if (main.leftovers) {
    what = file_.string() + " was missing; moved the files left beside it to " + aside.string() + "-*";
  } else if (backup.readable()) {
    what = file_.string() + " was missing";
  }
  if (!what.empty()) {
    if (main.state == State::Ok) {
      if (!r.restored.empty()) what += "; took " + keyList(r.restored) + " from " + backupFile_.string();
      if (!r.lost.empty()) what += "; no good copy of " + keyList(r.lost) + ", which read as unset";
    } else if (r.fromBackup) {
      what += "; restored " + settingsCount(r.values.size()) + " from " + backupFile_.string();
    } else {
      what += "; no usable backup, starting with default settings";
    }
    log::warn("preferences: " + what);
  }
  mode_ = Mode::Saving;
  leaveTrouble();
  if (!noteBackup(backup)) refreshBackup();
  return true;
}

// Builds the new file beside the old one, and only once it reads back whole moves the old one
// (with its log) aside and renames the new one into its place. On failure every file is where
// it was, bar the half-built new one, which goes.
bool SqlitePrefStore::replaceFile(const Loaded& main, const Values& values, fs::path& aside) {
  const fs::path fresh = prefs::withSuffix(file_, ".new");
  std::string err;
  int rc = prefs::buildFile(fresh, values, err);
  if (rc != SQLITE_OK) {
    enterTrouble(Mode::Detached, rc, "cannot make a new " + file_.string() + ": " + err);
    return false;
  }
  if (main.state != State::Missing || main.leftovers) {
    aside = prefs::moveAside(file_, main.state != State::Missing, err);
    if (aside.empty()) {
      prefs::removeWithCompanions(fresh);
      enterTrouble(Mode::Detached, SQLITE_READONLY, err);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(fresh, file_, ec);
  if (ec) {
    // The file is aside and the backup untouched: the next open restores from the backup.
    prefs::removeWithCompanions(fresh);
    enterTrouble(Mode::Detached, prefs::codeOfErrno(ec.value()),
                 "cannot rename " + fresh.string() + " to " + file_.string() + ": " + ec.message());
    return false;
  }
  if (!prefs::syncDirectory(dir_, err)) log::warn("preferences: " + err);

  sqlite3* raw = nullptr;
  rc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  db_.reset(raw);
  if (rc == SQLITE_OK) {
    rc = prefs::configure(raw, err);
  } else {
    err = prefs::describe(rc, raw);
  }
  if (rc == SQLITE_OK && !prepareStatements(err)) rc = SQLITE_ERROR;
  if (rc != SQLITE_OK) {
    detach();
    enterTrouble(Mode::Detached, rc, file_.string() + ": " + err);
    return false;
  }
  return true;
}

// Gives a file written before checksums its checksum column and a checksum on every row, in
// one transaction: a crash leaves the old file as it was.
int SqlitePrefStore::upgradeInPlace(const Values& values, std::string& error) {
  sqlite3* db = db_.get();
  int rc = exec(db, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) rc = exec(db, prefs::kAddChecksumSql);
  prefs::Stmt insert;
  if (rc == SQLITE_OK) rc = prepare(db, prefs::kInsertRowSql, insert);
  for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it) {
    rc = prefs::bindRow(insert.get(), it->first, it->second);
    if (rc == SQLITE_OK) rc = runOnce(insert.get());
  }
  insert.reset();
  if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
  if (rc != SQLITE_OK) {
    error = "cannot add checksums: " + prefs::describe(rc, db);
    if (sqlite3_get_autocommit(db) == 0) static_cast<void>(exec(db, "ROLLBACK"));
  }
  return rc;
}

bool SqlitePrefStore::prepareStatements(std::string& error) {
  struct Sql {
    prefs::Stmt* stmt;
    const char* text;
  };
  const Sql all[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_, prefs::kInsertRowSql},
      {&erase_, "DELETE FROM prefs WHERE key = ?1"},
      {&eraseAll_, "DELETE FROM prefs"},
  };
  for (const Sql& s : all) {
    const int rc = prepare(db_.get(), s.text, *s.stmt, SQLITE_PREPARE_PERSISTENT);
    if (rc != SQLITE_OK) {
      error = "cannot prepare \"" + std::string(s.text) + "\": " + prefs::describe(rc, db_.get());
      return false;
    }
  }
  return true;
}

void SqlitePrefStore::detach() {
  for (prefs::Stmt* st : {&begin_, &commit_, &rollback_, &upsert_, &erase_, &eraseAll_}) st->reset();
  db_.reset();
}

// Makes base the store's values, with the changes not yet committed on top of it.
void SqlitePrefStore::adopt(const Values& base, bool committed) {
  std::unordered_map<std::string, Entry> next;
  if (!wipeAll_) {
    for (const auto& [key, value] : base) next.emplace(key, Entry{value, !committed, false});
  }
  for (auto& [key, e] : entries_) {
    if (e.dirty) next.insert_or_assign(key, std::move(e));
  }
  entries_ = std::move(next);
  dirtyCount_ = 0;
  for (const auto& [key, e] : entries_) dirtyCount_ += e.dirty ? 1 : 0;
  haveValues_ = true;
}

// Says once, when saving stops working, that progress will not be saved and why.
void SqlitePrefStore::enterTrouble(Mode mode, int rc, const std::string& detail) {
  const bool first = problem_.empty();
  mode_ = mode;
  problem_ = prefs::plainWords(rc);
  if (first) {
    log::error("preferences: progress will not be saved: " + problem_ + " (" + detail +
               "); changes are kept in memory and saved as soon as the disk allows");
  }
}

void SqlitePrefStore::leaveTrouble() {
  if (!problem_.empty()) log::info("preferences: saving to " + file_.string() + " works again; all changes are saved");
  problem_.clear();
  mode_ = Mode::Saving;
}

// Takes note of what the backup is (to refresh by copying, to replace, or out of reach for now).
// True when it already holds the store's values.
bool SqlitePrefStore::noteBackup(const Loaded& backup) {
  backupDb_.reset();
  backupFailing_ = false;
  backupNeedsReplace_ = false;
  backupWhy_.clear();
  switch (backup.state) {
    case State::Ok: {
      for (const prefs::Row& row : backup.rows) {
        // Rows an older version wrote without checksums are refreshed by the copy below.
        if (!row.trusted && !row.unsummed) {
          backupNeedsReplace_ = true;
          backupWhy_ = "some of its entries do not verify";
          return false;
        }
      }
      if (!backup.allTrusted()) return false;
      if (pending()) return false;
      // A crash between a commit and its backup leaves the backup one change behind.
      Values now;
      for (const auto& [key, e] : entries_) now.emplace(key, e.value);
      return sameValues(backup.trustedValues(), now);
    }
    case State::Missing:
      backupNeedsReplace_ = backup.leftovers;
      backupWhy_ = "it was missing, with its log left behind";
      return false;
    case State::Damaged:
      backupNeedsReplace_ = true;
      backupWhy_ = backup.reason;
      return false;
    case State::ReadOnly:
    case State::Trouble:
      log::error("preferences: cannot refresh the backup " + backupFile_.string() + " (" + backup.reason +
                 "); retrying with the next change");
      backupFailing_ = true;
      return false;
  }
  return false;
}

SqlitePrefStore::~SqlitePrefStore() {
  if (pending() && mode_ != Mode::InUse) save(true);
  if (pending()) {
    log::error("preferences: " + std::to_string(dirtyCount_ + (wipeAll_ ? 1 : 0)) +
               " changes were not saved and are lost (" + (problem_.empty() ? "not saved" : problem_) + "): " +
               file_.string());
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

bool SqlitePrefStore::allSaved() const { return !pending(); }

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
  save(false);
}

void SqlitePrefStore::setInt(const std::string& key, int value) { put(key, value); }

void SqlitePrefStore::setFloat(const std::string& key, float value) { put(key, value); }

void SqlitePrefStore::setString(const std::string& key, const std::string& value) { put(key, value); }

void SqlitePrefStore::deleteKey(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end() || it->second.deleted) return;
  it->second.deleted = true;
  markDirty(it->second);
  save(false);
}

void SqlitePrefStore::deleteAll() {
  // The wipe covers every row, so no per-key deletions need remembering.
  entries_.clear();
  dirtyCount_ = 0;
  wipeAll_ = true;
  save(false);
}

void SqlitePrefStore::flush() {
  switch (mode_) {
    case Mode::InUse:
      return;
    case Mode::Detached:
      attach();
      return;
    case Mode::Saving:
    case Mode::Refused:
      if (pending()) {
        save(true);
      } else if (backupFailing_ || backupNeedsReplace_) {
        refreshBackup();
      }
      return;
  }
}

// The pending rows inside an open transaction.
bool SqlitePrefStore::writeRows(std::string& error, int& rc) {
  rc = SQLITE_OK;
  if (wipeAll_) rc = runOnce(eraseAll_.get());
  for (auto it = entries_.begin(); rc == SQLITE_OK && it != entries_.end(); ++it) {
    const std::string& key = it->first;
    const Entry& e = it->second;
    if (!e.dirty) continue;
    if (e.deleted) {
      rc = sqlite3_bind_text(erase_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (rc == SQLITE_OK) rc = runOnce(erase_.get());
    } else {
      rc = prefs::bindRow(upsert_.get(), key, e.value);
      if (rc == SQLITE_OK) rc = runOnce(upsert_.get());
    }
  }
  if (rc != SQLITE_OK) error = prefs::describe(rc, db_.get());
  return rc == SQLITE_OK;
}

// All pending changes as one transaction; on failure nothing of it is in the file.
bool SqlitePrefStore::commitPending(std::string& error, int& rc) {
  rc = runOnce(begin_.get());
  if (rc != SQLITE_OK) {
    error = prefs::describe(rc, db_.get());
    return false;
  }
  bool ok = writeRows(error, rc);
  if (ok) {
    rc = runOnce(commit_.get());
    ok = rc == SQLITE_OK;
    if (!ok) error = prefs::describe(rc, db_.get());
  }
  // SQLite ends the transaction by itself after some errors; roll back only if it is open.
  if (!ok && sqlite3_get_autocommit(db_.get()) == 0) {
    const int rollbackRc = runOnce(rollback_.get());
    if (rollbackRc != SQLITE_OK) error += "; rollback failed: " + prefs::describe(rollbackRc, db_.get());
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
// memory (the game reads it back as usual) and is retried with the next change or flush.
// A store with no usable file tries to get one (now, or when it last tried a while ago).
void SqlitePrefStore::save(bool now) {
  if (!pending()) return;
  switch (mode_) {
    case Mode::InUse:
      return;
    case Mode::Detached:
      if (now || std::chrono::steady_clock::now() - lastAttach_ >= kReopenEvery) attach();
      return;
    case Mode::Saving:
    case Mode::Refused:
      break;
  }
  std::string error;
  int rc = SQLITE_OK;
  if (!commitPending(error, rc)) {
    if (prefs::meansDamage(rc)) {
      // The file went bad under us: let the next try rebuild it from the backup and memory.
      detach();
      enterTrouble(Mode::Detached, rc, "cannot save to " + file_.string() + ": " + error);
    } else {
      enterTrouble(Mode::Refused, rc, "cannot save to " + file_.string() + ": " + error);
    }
    return;
  }
  clearPending();
  leaveTrouble();
  refreshBackup();
}

// Copies the whole store into the backup file with sqlite3_backup, inside one transaction on
// the backup: it holds either the previous or the new state, never a mix. The store is a few
// pages, so a full copy per (rare) write costs about as much as the commit's sync. Only a
// store file that verifies and holds every change is copied.
void SqlitePrefStore::refreshBackup() {
  if (mode_ != Mode::Saving || pending() || !db_) return;
  if (backupNeedsReplace_) {
    replaceBackup();
    return;
  }
  std::string error;
  if (!backupDb_) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(backupFile_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    backupDb_.reset(raw);
    if (rc == SQLITE_OK) {
      rc = prefs::configure(raw, error);
    } else {
      error = prefs::describe(rc, raw);
    }
    if (rc != SQLITE_OK) backupDb_.reset();
  }
  if (backupDb_) {
    sqlite3_backup* copy = sqlite3_backup_init(backupDb_.get(), "main", db_.get(), "main");
    if (copy == nullptr) {
      error = prefs::describe(sqlite3_extended_errcode(backupDb_.get()), backupDb_.get());
    } else {
      const int rc = sqlite3_backup_step(copy, -1);
      const int finishRc = sqlite3_backup_finish(copy);
      if (rc != SQLITE_DONE) {
        error = sqlite3_errstr(rc);
      } else if (finishRc != SQLITE_OK) {
        error = prefs::describe(finishRc, backupDb_.get());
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

// A damaged backup is replaced as the store file is: a new one is built and read back before
// the old one is moved aside.
void SqlitePrefStore::replaceBackup() {
  Values now;
  for (const auto& [key, e] : entries_) now.emplace(key, e.value);
  const fs::path fresh = prefs::withSuffix(backupFile_, ".new");
  std::error_code existsEc;
  const bool exists = fs::exists(fs::symlink_status(backupFile_, existsEc));
  std::string err;
  fs::path aside;
  bool ok = prefs::buildFile(fresh, now, err) == SQLITE_OK;
  if (ok) {
    aside = prefs::moveAside(backupFile_, exists, err);
    ok = !aside.empty();
    if (!ok) prefs::removeWithCompanions(fresh);
  }
  if (ok) {
    std::error_code ec;
    fs::rename(fresh, backupFile_, ec);
    ok = !ec;
    if (!ok) {
      err = "cannot rename " + fresh.string() + ": " + ec.message();
      prefs::removeWithCompanions(fresh);
    }
  }
  if (!ok) {
    if (!backupFailing_) {
      log::error("preferences: the backup " + backupFile_.string() + " could not be used (" + backupWhy_ +
                 ") and cannot be replaced yet (" + err + "); retrying with the next change");
    }
    backupFailing_ = true;
    return;
  }
  if (!prefs::syncDirectory(dir_, err)) log::warn("preferences: " + err);
  log::warn("preferences: the backup " + backupFile_.string() + " could not be used (" + backupWhy_ +
            "); moved it to " + aside.string() + " and made a new one");
  backupNeedsReplace_ = false;
  backupFailing_ = false;
  backupDb_.reset();  // opened by the next refresh
}

std::unique_ptr<PrefStore> openPrefStore(const fs::path& dir) {
  if (auto store = SqlitePrefStore::open(dir)) return store;
  log::warn("preferences: progress will not be saved: settings are kept in memory only this session");
  return std::make_unique<MemoryPrefStore>("the save folder cannot be used");
}

}  // namespace eng

#include "platform/prefs/SqliteFiles.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"

namespace eng::prefs {

namespace fs = std::filesystem;

namespace {

// How a value's type is recorded in the kind column; these numbers are part of the file format.
enum Kind : int { kKindInt = 0, kKindFloat = 1, kKindString = 2 };

// Floats are stored as their 32-bit pattern in an INTEGER column: a REAL column would turn
// NaN into NULL and may store -0.0 as the integer 0, and the bits make the round trip exact.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value, checksum INTEGER) "
    "WITHOUT ROWID";
constexpr const char* kInsertRow = "INSERT OR REPLACE INTO prefs(key, kind, value, checksum) VALUES(?1, ?2, ?3, ?4)";

// Another program (an sqlite3 shell) may hold the write lock for a moment; wait rather than fail.
constexpr int kBusyTimeoutMs = 1000;

// Tries for a free name when several files are moved aside within the same second.
constexpr int kMaxAsideNames = 1000;

int prepare(sqlite3* db, const char* sql, Stmt& out) {
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  out.reset(st);
  return rc;
}

int exec(sqlite3* db, const char* sql) {
  Stmt st;
  const int rc = prepare(db, sql, st);
  if (rc != SQLITE_OK) return rc;
  const int step = sqlite3_step(st.get());
  return step == SQLITE_DONE || step == SQLITE_ROW ? SQLITE_OK : step;
}

bool decodeRow(sqlite3_stmt* st, std::string& key, std::optional<Value>& value) {
  value.reset();
  if (sqlite3_column_type(st, 0) != SQLITE_TEXT) return false;
  const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  if (k == nullptr) return false;
  key.assign(k, static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
  if (sqlite3_column_type(st, 1) != SQLITE_INTEGER) return false;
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

// A path as an SQLite URI ("file:..."), so that read-only and immutable opens can be asked for.
std::string uriOf(const fs::path& file, const char* query) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file:";
  for (const unsigned char c : file.string()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '.' || c == '_' || c == '-' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out + "?" + query;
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

// One attempt at reading a file through a connection opened with uri/flags.
enum class Verdict { Read, Damaged, Trouble };
struct Attempt {
  Verdict verdict = Verdict::Trouble;
  Db db;
  int rc = SQLITE_OK;
  std::string reason;
};

Attempt damaged(Attempt&& a, std::string reason) {
  a.verdict = Verdict::Damaged;
  a.reason = std::move(reason);
  a.db.reset();
  return std::move(a);
}

Attempt failed(Attempt&& a, int rc, const std::string& what) {
  if (meansDamage(rc)) return damaged(std::move(a), what + ": " + describe(rc, a.db.get()));
  a.verdict = Verdict::Trouble;
  a.rc = rc;
  a.reason = what + ": " + describe(rc, a.db.get());
  a.db.reset();
  return std::move(a);
}

// Opens the file and proves it a readable store: SQLite reports damage only at the first
// statement that touches a bad page, so every page is checked and every row read here.
Attempt readWith(const std::string& name, int flags, bool wantWritable, Loaded& out) {
  Attempt a;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  a.db.reset(raw);
  if (rc != SQLITE_OK) return failed(std::move(a), rc, "cannot open");
  // Leave the file as found: closing this handle must not checkpoint its log into it.
  rc = sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_extended_result_codes(raw, 1);
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  if (rc != SQLITE_OK) return failed(std::move(a), rc, "configure");
  if (wantWritable && sqlite3_db_readonly(raw, "main") == 1) {
    return failed(std::move(a), SQLITE_READONLY, "cannot write");
  }

  Stmt st;
  rc = prepare(raw, "PRAGMA quick_check", st);
  if (rc != SQLITE_OK) return failed(std::move(a), rc, "check");
  rc = sqlite3_step(st.get());
  if (rc != SQLITE_ROW) return failed(std::move(a), rc, "check");
  const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
  const std::string verdictText = verdict != nullptr ? verdict : "";
  if (verdictText != "ok") return damaged(std::move(a), "check: " + oneLine(verdictText));
  st.reset();

  // A missing table means this is not one of our stores (or it was cut short before its
  // first commit): that is damage, not trouble.
  rc = prepare(raw, "PRAGMA table_info(prefs)", st);
  if (rc != SQLITE_OK) return failed(std::move(a), rc, "read");
  bool hasKey = false, hasKind = false, hasValue = false, hasChecksum = false;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
    const std::string column = n != nullptr ? n : "";
    hasKey = hasKey || column == "key";
    hasKind = hasKind || column == "kind";
    hasValue = hasValue || column == "value";
    hasChecksum = hasChecksum || column == "checksum";
  }
  if (rc != SQLITE_DONE) return failed(std::move(a), rc, "read");
  st.reset();
  if (!hasKey && !hasKind && !hasValue) return damaged(std::move(a), "no preference table");
  if (!hasKey || !hasKind || !hasValue) return damaged(std::move(a), "not a preference table");

  rc = prepare(raw, hasChecksum ? "SELECT key, kind, value, checksum FROM prefs" : "SELECT key, kind, value FROM prefs",
               st);
  if (rc != SQLITE_OK) return failed(std::move(a), rc, "read");
  out.rows.clear();
  out.checksummed = hasChecksum;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    Row row;
    const bool decoded = decodeRow(st.get(), row.key, row.value);
    if (decoded && hasChecksum) {
      const int sumType = sqlite3_column_type(st.get(), 3);
      row.unsummed = sumType == SQLITE_NULL;
      row.trusted = sumType == SQLITE_INTEGER && sqlite3_column_int64(st.get(), 3) == rowChecksum(row.key, *row.value);
    } else {
      row.trusted = decoded;
    }
    out.rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) return failed(std::move(a), rc, "read");
  a.verdict = Verdict::Read;
  return a;
}

}  // namespace

void DbCloser::operator()(sqlite3* db) const {
  // close_v2 waits for statements still alive (an early return while one is in scope).
  const int rc = sqlite3_close_v2(db);
  if (rc != SQLITE_OK) log::error("preferences: closing the database failed: " + describe(rc, db));
}

void StmtCloser::operator()(sqlite3_stmt* st) const {
  // The code returned repeats the last step's result, which was handled where it happened.
  const int rc = sqlite3_finalize(st);
  static_cast<void>(rc);
}

fs::path withSuffix(const fs::path& p, const std::string& suffix) { return fs::path(p.string() + suffix); }

int64_t rowChecksum(const std::string& key, const Value& value) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a offset basis
  auto byte = [&h](uint8_t b) {
    h ^= b;
    h *= 0x100000001b3ull;  // FNV-1a 64-bit prime
  };
  auto word = [&byte](uint32_t w) {
    for (int i = 0; i < 4; ++i) byte(static_cast<uint8_t>(w >> (8 * i)));
  };
  auto text = [&](const std::string& s) {
    word(static_cast<uint32_t>(s.size()));
    for (const char c : s) byte(static_cast<uint8_t>(c));
  };
  text(key);
  byte(static_cast<uint8_t>(value.index()));
  if (const int* i = std::get_if<int>(&value)) {
    word(static_cast<uint32_t>(*i));
  } else if (const float* f = std::get_if<float>(&value)) {
    word(std::bit_cast<uint32_t>(*f));
  } else {
    text(std::get<std::string>(value));
  }
  return std::bit_cast<int64_t>(h);
}

bool meansDamage(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
      return true;
    default:
      return false;
  }
}

std::string plainWords(int rc) {
  if (rc == SQLITE_IOERR_SHMSIZE) return "the disk is full";  // no room for the log's index
  switch (rc & 0xff) {
    case SQLITE_FULL:
      return "the disk is full";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "the save files are read-only";
    case SQLITE_CANTOPEN:
      return "the save files cannot be opened";
    case SQLITE_IOERR:
      return "the disk reports errors";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "another program is using the save files";
    case SQLITE_NOMEM:
      return "out of memory";
    default:
      return "the save files cannot be written";
  }
}

std::string describe(int rc, sqlite3* db) {
  if (db != nullptr && sqlite3_extended_errcode(db) == rc) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

bool Loaded::allTrusted() const {
  for (const Row& r : rows) {
    if (!r.trusted) return false;
  }
  return true;
}

Values Loaded::trustedValues() const {
  Values out;
  for (const Row& r : rows) {
    if (r.trusted) out.insert_or_assign(r.key, *r.value);
  }
  return out;
}

const Row* Loaded::find(const std::string& key) const {
  for (const Row& r : rows) {
    if (r.key == key) return &r;
  }
  return nullptr;
}

Loaded load(const fs::path& file, bool mayWrite) {
  Loaded out;
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) {
    out.leftovers = anyExists(file);
    return out;
  }
  if (ec) {
    out.state = Loaded::State::Trouble;
    out.troubleRc = ec == std::errc::permission_denied ? SQLITE_PERM : SQLITE_IOERR;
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

  int troubleRc = 0;
  std::string troubleWhy;
  auto tryRead = [&](const std::string& name, int flags, bool writable) {
    Attempt a = readWith(name, flags, writable, out);
    if (a.verdict == Verdict::Trouble && troubleRc == 0) {
      troubleRc = a.rc;
      troubleWhy = a.reason;
    }
    return a;
  };
  // Opening makes the log and its index when they are missing; unless a writable connection
  // stays open on them, those empty files are ours to take away again.
  const fs::path wal = withSuffix(file, "-wal");
  const fs::path shm = withSuffix(file, "-shm");
  const bool hadLog = fs::exists(fs::symlink_status(wal, ec));
  const bool hadIndex = fs::exists(fs::symlink_status(shm, ec));
  auto tidy = [&] {
    std::error_code rmEc;
    if (!hadLog && fs::file_size(wal, rmEc) == 0 && !rmEc) fs::remove(wal, rmEc);
    if (!hadIndex) fs::remove(shm, rmEc);
  };

  if (mayWrite) {
    Attempt a = tryRead(file.string(), SQLITE_OPEN_READWRITE, true);
    if (a.verdict == Verdict::Read) {
      out.state = Loaded::State::Ok;
      out.db = std::move(a.db);
      return out;
    }
    if (a.verdict == Verdict::Damaged) {
      tidy();
      out.state = Loaded::State::Damaged;
      out.reason = a.reason;
      return out;
    }
  }
  // Read-only: a file owned by someone else, a read-only folder, a full disk, or a folder
  // that another copy of the game is writing.
  Attempt a = tryRead(uriOf(file, "mode=ro"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, false);
  if (a.verdict == Verdict::Trouble) {
    // Without room or rights for the log's index file even a reader fails; a file with no
    // log beside it holds everything itself and can be read as an immutable file.
    std::error_code walEc;
    const bool noLog = !fs::exists(wal, walEc) || fs::file_size(wal, walEc) == 0;
    if (noLog && !walEc) a = tryRead(uriOf(file, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, false);
  }
  a.db.reset();
  tidy();
  if (a.verdict == Verdict::Damaged) {
    out.state = Loaded::State::Damaged;
    out.reason = a.reason;
    return out;
  }
  if (a.verdict == Verdict::Read) {
    // Read as asked (Ok), or read although writing was refused (ReadOnly).
    out.state = mayWrite ? Loaded::State::ReadOnly : Loaded::State::Ok;
    out.troubleRc = troubleRc;
    out.reason = troubleWhy;
    return out;
  }
  out.state = Loaded::State::Trouble;
  out.troubleRc = troubleRc;
  out.reason = troubleWhy;
  out.rows.clear();
  return out;
}

int configure(sqlite3* db, std::string& error) {
  auto fail = [&](int rc, const char* what) {
    error = std::string(what) + ": " + describe(rc, db);
    return rc;
  };
  int rc = sqlite3_extended_result_codes(db, 1);
  if (rc != SQLITE_OK) return fail(rc, "extended result codes");
  rc = sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (rc != SQLITE_OK) return fail(rc, "busy timeout");
  // WAL: a commit appends to the log and never rewrites pages in place, so a crash during
  // a write cannot tear the previous state.
  Stmt st;
  rc = prepare(db, "PRAGMA journal_mode=WAL", st);
  if (rc != SQLITE_OK) return fail(rc, "journal mode");
  rc = sqlite3_step(st.get());
  if (rc != SQLITE_ROW) return fail(rc, "journal mode");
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
  if (rc != SQLITE_OK) return fail(rc, "synchronous");
  return SQLITE_OK;
}

int codeOfErrno(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
      return SQLITE_FULL;
    case EACCES:
    case EPERM:
    case EROFS:
      return SQLITE_READONLY;
    default:
      return SQLITE_IOERR;
  }
}

int bindRow(sqlite3_stmt* st, const std::string& key, const Value& v) {
  int rc = sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (rc != SQLITE_OK) return rc;
  if (const int* i = std::get_if<int>(&v)) {
    rc = sqlite3_bind_int(st, 2, kKindInt);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(st, 3, *i);
  } else if (const float* f = std::get_if<float>(&v)) {
    rc = sqlite3_bind_int(st, 2, kKindFloat);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(st, 3, std::bit_cast<uint32_t>(*f));
  } else {
    const std::string& s = std::get<std::string>(v);
    rc = sqlite3_bind_int(st, 2, kKindString);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
  }
  if (rc == SQLITE_OK) rc = sqlite3_bind_int64(st, 4, rowChecksum(key, v));
  return rc;
}

const char* const kInsertRowSql = kInsertRow;
const char* const kAddChecksumSql = "ALTER TABLE prefs ADD COLUMN checksum INTEGER";

int buildFile(const fs::path& file, const Values& values, std::string& error) {
  removeWithCompanions(file);
  int rc = SQLITE_OK;
  {
    sqlite3* raw = nullptr;
    rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db db(raw);
    if (rc == SQLITE_OK) rc = sqlite3_extended_result_codes(raw, 1);
    // The default rollback journal is gone once the transaction commits: the file stands alone
    // and can be renamed into place. FULL syncs it at the commit.
    if (rc == SQLITE_OK) rc = exec(raw, "PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK) rc = exec(raw, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = exec(raw, kCreateTable);
    Stmt insert;
    if (rc == SQLITE_OK) rc = prepare(raw, kInsertRow, insert);
    for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it) {
      rc = bindRow(insert.get(), it->first, it->second);
      if (rc == SQLITE_OK) {
        const int step = sqlite3_step(insert.get());
        rc = step == SQLITE_DONE ? sqlite3_reset(insert.get()) : step;
      }
    }
    insert.reset();
    if (rc == SQLITE_OK) rc = exec(raw, "COMMIT");
    if (rc != SQLITE_OK) error = describe(rc, raw);
    if (rc == SQLITE_OK) {
      rc = sqlite3_close(db.release());
      if (rc != SQLITE_OK) error = std::string("closing: ") + sqlite3_errstr(rc);
    }
  }
  if (rc == SQLITE_OK) {
    // Known good only once it reads back whole.
    Loaded check = load(file, false);
    bool same = check.readable() && check.allTrusted() && check.rows.size() == values.size();
    for (std::size_t i = 0; same && i < check.rows.size(); ++i) {
      auto it = values.find(check.rows[i].key);
      same = it != values.end() && prefs::same(it->second, *check.rows[i].value);
    }
    if (!same) {
      rc = check.troubleRc != 0 ? check.troubleRc : SQLITE_IOERR;
      error = "the new file does not read back" + (check.reason.empty() ? "" : " (" + check.reason + ")");
    }
  }
  if (rc != SQLITE_OK) removeWithCompanions(file);
  return rc;
}

fs::path asideName(const fs::path& file) {
  const std::string stem = file.string() + ".corrupt-" + timestamp();
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    const fs::path candidate(n == 1 ? stem : stem + "-" + std::to_string(n));
    if (!anyExists(candidate)) return candidate;
  }
  return {};
}

fs::path moveAside(const fs::path& file, bool moveFile, std::string& error) {
  const fs::path target = asideName(file);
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

void removeWithCompanions(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  for (const char* c : kCompanions) fs::remove(withSuffix(file, c), ec);
}

bool syncDirectory(const fs::path& dir, std::string& error) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + dir.string() + ": " + std::strerror(errno);
    return false;
  }
  const bool ok = ::fsync(fd) == 0;
  if (!ok) error = "cannot sync " + dir.string() + ": " + std::strerror(errno);
  ::close(fd);
  return ok;
}

}  // namespace eng::prefs

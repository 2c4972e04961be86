// The file side of the SQLite preference store: reading a store file into rows and telling
// damage from trouble, building a complete new file, checksums, moving a file aside.
// Used by SqlitePrefStore only.
//
// File format. One table, prefs(key TEXT PRIMARY KEY, kind INTEGER, value, checksum INTEGER)
// WITHOUT ROWID, with PRAGMA user_version 1. kind 0 is a 32-bit int, 1 a float kept as its
// 32-bit pattern in an INTEGER, 2 a string. checksum is rowChecksum() of the decoded row.
// Files written before checksums (user_version 0, no checksum column) are read as they are
// and given checksums at their first writable open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/prefs/PrefValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng::prefs {

using Values = std::unordered_map<std::string, Value>;

struct DbCloser {
  void operator()(sqlite3* db) const;
};
struct StmtCloser {
  void operator()(sqlite3_stmt* st) const;
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtCloser>;

// Files SQLite keeps beside a database; they belong to it and move with it.
inline constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// The checksum a row carries: 64-bit FNV-1a over the key, the kind and the value, each with
// its length. Any one changed byte changes it (each step of FNV-1a is a bijection of its
// state), so a single flipped byte in a key or a value is always found.
int64_t rowChecksum(const std::string& key, const Value& value);

// Result codes that say the file itself is not a store we can use: a failed check, not a
// database at all. Everything else (I/O errors, a full disk, read-only files, permissions,
// locks) is trouble that leaves the file alone.
bool meansDamage(int rc);
// A few words for the player on why saving fails ("the disk is full").
std::string plainWords(int rc);
// The connection's message when it matches rc, else SQLite's text for the code.
std::string describe(int rc, sqlite3* db);

// One row as found in a file.
struct Row {
  std::string key;
  std::optional<Value> value;  // nullopt: a row this version cannot decode
  bool trusted = false;        // decodes and its checksum matches (or the file predates them)
  bool unsummed = false;       // no checksum in a file that has them (written by an older version)
};

// What opening an existing store file found.
struct Loaded {
  enum class State {
    Ok,        // read; with mayWrite, db is a writable connection to it
    ReadOnly,  // read, but writing was asked for and cannot be done now (reason says why)
    Missing,   // no file (leftovers: its journal or log is there without it)
    Damaged,   // not a store we can use: it must be replaced
    Trouble,   // cannot be read now (I/O error, permissions); left as it is
  };
  State state = State::Missing;
  Db db;
  std::vector<Row> rows;
  std::string reason;
  int troubleRc = 0;          // the SQLite code behind ReadOnly and Trouble
  bool checksummed = false;   // the file has the checksum column
  bool leftovers = false;

  bool readable() const { return state == State::Ok || state == State::ReadOnly; }
  bool allTrusted() const;
  // The trusted rows as values.
  Values trustedValues() const;
  const Row* find(const std::string& key) const;
};

// Reads a store file. With mayWrite the file is opened for writing when it can be (state Ok);
// without, or when writing is refused, it is read through a read-only connection.
Loaded load(const std::filesystem::path& file, bool mayWrite);

// The statement that writes one row, and its binding (key, kind, value, checksum).
extern const char* const kInsertRowSql;
int bindRow(sqlite3_stmt* st, const std::string& key, const Value& value);
// Adds the checksum column to a store written before checksums.
extern const char* const kAddChecksumSql;

// Connection settings for a store being written: WAL with synchronous=FULL, extended codes,
// a busy timeout. Returns SQLITE_OK, else the failing code with error set.
int configure(sqlite3* db, std::string& error);

// Writes a complete store holding values to file (anything of that name is ours and goes) in
// one transaction with a rollback journal, so that the finished file stands alone with no log
// beside it, then reads it back. Returns SQLITE_OK, or the failing code after removing what
// it made, with error set.
int buildFile(const std::filesystem::path& file, const Values& values, std::string& error);

// The SQLite code closest to a system error (for plainWords).
int codeOfErrno(int err);

// Renames file (when moveFile) and its companions to file.corrupt-<time>[-n]: kept for a look
// later, never deleted. Returns the new path of the file, or empty with error set.
std::filesystem::path moveAside(const std::filesystem::path& file, bool moveFile, std::string& error);
// A free name file.corrupt-<time>[-n], or empty.
std::filesystem::path asideName(const std::filesystem::path& file);

// Removes a file of ours and its companions (a half-built new file).
void removeWithCompanions(const std::filesystem::path& file);
// Makes the renames in dir durable.
bool syncDirectory(const std::filesystem::path& dir, std::string& error);

std::filesystem::path withSuffix(const std::filesystem::path& p, const std::string& suffix);

}  // namespace eng::prefs

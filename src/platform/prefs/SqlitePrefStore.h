// The preference store on an SQLite file, with a backup copy that survives damage to the file.
//
// Files in the data directory: prefs.sqlite3 (the store), prefs.backup.sqlite3 (a copy
// refreshed after every committed write) and prefs.lock (held while a game has the folder).
// Every row carries a checksum (see SqliteFiles.h).
//
// Damage and trouble are told apart:
// - Damage (a failed integrity check, not a database, no table of ours, rows whose checksum
//   does not match) means the file must be replaced. A new file is built beside it from the
//   best copy of each row (the backup's where the file's is bad), read back, and only then is
//   the damaged file moved aside (to prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS, never deleted) and
//   the new one renamed into its place. Every move is said on the console.
// - Trouble (I/O errors, a full disk, read-only files or folder, permissions) leaves every
//   file where it is. The store reads what it can (read-only if it must), keeps changes in
//   memory, says once that progress will not be saved and why (saveProblem()), and tries
//   again at later writes and at flush().
// - A folder held by another copy of the game is read as it is and never written: that
//   copy's progress would be overwritten otherwise.
// The backup is refreshed only from a file whose rows all verify.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/prefs/DataDirLock.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefValue.h"
#include "platform/prefs/SqliteFiles.h"

namespace eng {

class SqlitePrefStore final : public PrefStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite3";
  static constexpr const char* kBackupFileName = "prefs.backup.sqlite3";

  // Opens the store in dir, creating the directory and the files as needed (see the rules
  // above). Returns nullptr, after a console line, only when dir cannot be a folder at all.
  static std::unique_ptr<SqlitePrefStore> open(const std::filesystem::path& dir);

  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;
  ~SqlitePrefStore() override;

  int getInt(const std::string& key, int def = 0) override;
  float getFloat(const std::string& key, float def = 0.0f) override;
  std::string getString(const std::string& key, const std::string& def = "") override;
  void setInt(const std::string& key, int value) override;
  void setFloat(const std::string& key, float value) override;
  void setString(const std::string& key, const std::string& value) override;
  bool hasKey(const std::string& key) override;
  void deleteKey(const std::string& key) override;
  void deleteAll() override;
  // Retries at once whatever the disk refused earlier (writes, the file, the backup copy).
  void flush() override;
  // Every change is committed to the store file (the backup may still lag: backupCurrent()).
  bool allSaved() const override;
  const std::string& saveProblem() const override { return problem_; }

  // The backup holds what the store file holds.
  bool backupCurrent() const { return !backupFailing_ && !backupNeedsReplace_ && !pending(); }
  // Another copy of the game holds the folder: this store never writes.
  bool inUseElsewhere() const { return mode_ == Mode::InUse; }
  const std::filesystem::path& file() const { return file_; }
  const std::filesystem::path& backupFile() const { return backupFile_; }

 private:
  // Every key's value is held here; the file is written through, never read back after open.
  struct Entry {
    prefs::Value value;
    bool dirty = false;    // not yet committed to the file
    bool deleted = false;  // a deletion waiting to be committed
  };
  enum class Mode {
    Saving,    // writes are committed as they come
    Refused,   // attached to the file, but its commits fail (full disk); retried at each change
    Detached,  // no usable file now (trouble at open); the open is retried
    InUse,     // another copy holds the folder: never written
  };

  explicit SqlitePrefStore(const std::filesystem::path& dir);
  void startInUse();
  bool attach();
  bool replaceFile(const prefs::Loaded& main, const prefs::Values& values, std::filesystem::path& aside);
  int upgradeInPlace(const prefs::Values& values, std::string& error);
  bool prepareStatements(std::string& error);
  void detach();
  bool noteBackup(const prefs::Loaded& backup);
  void adopt(const prefs::Values& base, bool committed);
  void enterTrouble(Mode mode, int rc, const std::string& detail);
  void leaveTrouble();
  const prefs::Value* find(const std::string& key) const;
  template <class T>
  void put(const std::string& key, const T& value);
  void markDirty(Entry& e);
  bool pending() const { return wipeAll_ || dirtyCount_ > 0; }
  void save(bool now);
  bool writeRows(std::string& error, int& rc);
  bool commitPending(std::string& error, int& rc);
  void clearPending();
  void refreshBackup();
  void replaceBackup();

  std::filesystem::path dir_;
  std::filesystem::path file_;
  std::filesystem::path backupFile_;
  DataDirLock lock_;
  // The connections outlive the statements prepared on them (members die in reverse order).
  prefs::Db db_;
  prefs::Db backupDb_;
  prefs::Stmt begin_, commit_, rollback_, upsert_, erase_, eraseAll_;
  std::unordered_map<std::string, Entry> entries_;
  std::size_t dirtyCount_ = 0;
  bool wipeAll_ = false;  // a deleteAll waiting to be committed
  Mode mode_ = Mode::Detached;
  bool haveValues_ = false;  // entries_ hold what the files held (as far as they could be read)
  std::string problem_;
  bool backupFailing_ = false;
  bool backupNeedsReplace_ = false;  // damaged or missing with leftovers: rebuilt, not copied into
  std::string backupWhy_;
  std::chrono::steady_clock::time_point lastAttach_{};
};

// The SQLite store for dir, or an in-memory store (said on the console) when dir cannot hold
// one, so the game always has somewhere to keep its settings.
std::unique_ptr<PrefStore> openPrefStore(const std::filesystem::path& dir);

}  // namespace eng

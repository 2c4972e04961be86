// The preference store on an SQLite file, with a backup copy that survives damage to the file.
//
// Files in the data directory: prefs.sqlite3 (the store) and prefs.backup.sqlite3 (a copy
// refreshed after every committed write). A damaged store is moved aside under
// prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS and rebuilt from the backup.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class SqlitePrefStore final : public PrefStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite3";
  static constexpr const char* kBackupFileName = "prefs.backup.sqlite3";

  // Opens the store in dir, creating the directory and the files as needed. A damaged or
  // unreadable store file is moved aside and restored from the backup (or started empty
  // when there is no usable backup), with one console line saying so. Returns nullptr,
  // after a console line, only when no database can be kept in dir at all.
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
  // Retries whatever the disk refused earlier (writes and the backup copy).
  void flush() override;

  // False while some change lives only in memory because the disk refused it.
  bool allSaved() const;
  const std::filesystem::path& file() const { return file_; }
  const std::filesystem::path& backupFile() const { return backupFile_; }

  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  struct StmtCloser {
    void operator()(sqlite3_stmt* st) const;
  };
  using Db = std::unique_ptr<sqlite3, DbCloser>;
  using Stmt = std::unique_ptr<sqlite3_stmt, StmtCloser>;

 private:
  // Every key's value is held here; the file is written through, never read back after open.
  struct Entry {
    prefs::Value value;
    bool dirty = false;    // not yet committed to the file
    bool deleted = false;  // a deletion waiting to be committed
  };

  explicit SqlitePrefStore(const std::filesystem::path& dir);
  bool start();
  bool createFile(const std::unordered_map<std::string, prefs::Value>& values);
  bool prepareStatements();
  const prefs::Value* find(const std::string& key) const;
  template <class T>
  void put(const std::string& key, const T& value);
  void markDirty(Entry& e);
  bool pending() const { return wipeAll_ || dirtyCount_ > 0; }
  void save();
  bool writeRows(std::string& error);
  bool commitPending(std::string& error);
  void clearPending();
  void refreshBackup();

  std::filesystem::path file_;
  std::filesystem::path backupFile_;
  // The connections outlive the statements prepared on them (members die in reverse order).
  Db db_;
  Db backupDb_;
  Stmt begin_, commit_, rollback_, upsert_, erase_, eraseAll_;
  std::unordered_map<std::string, Entry> entries_;
  std::size_t dirtyCount_ = 0;
  bool wipeAll_ = false;  // a deleteAll waiting to be committed
  bool writeFailing_ = false;
  bool backupFailing_ = false;
};

// The SQLite store for dir, or an in-memory store (said on the console) when dir cannot hold
// one, so the game always has somewhere to keep its settings.
std::unique_ptr<PrefStore> openPrefStore(const std::filesystem::path& dir);

}  // namespace eng

// The key-value preference store: the only thing the game persists.
// String keys; 32-bit integer, 32-bit float and string values; presence test; flush.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace eng {

class PrefStore {
 public:
  virtual ~PrefStore() = default;
  // A key stored with another type reads as that type's default.
  virtual int getInt(const std::string& key, int def = 0) = 0;
  virtual float getFloat(const std::string& key, float def = 0.0f) = 0;
  virtual std::string getString(const std::string& key, const std::string& def = "") = 0;
  // Each write is committed (durable) when it returns.
  virtual void setInt(const std::string& key, int value) = 0;
  virtual void setFloat(const std::string& key, float value) = 0;
  virtual void setString(const std::string& key, const std::string& value) = 0;
  virtual bool hasKey(const std::string& key) = 0;
  virtual void deleteKey(const std::string& key) = 0;
  virtual void deleteAll() = 0;
  // Writes are already durable; flush exists for callers that ask for it explicitly, and
  // retries what the disk refused earlier.
  virtual void flush() = 0;
  // True when every change made through this store is on disk, or when the store was never
  // meant to reach one (a test's in-memory store: the default).
  virtual bool allSaved() const { return true; }
  // Why changes are not reaching the disk, in a few plain words a player understands ("the
  // disk is full"); empty while saving works.
  virtual const std::string& saveProblem() const;
};

// The user data directory: $XDG_DATA_HOME/redline, else ~/.local/share/redline.
// Empty when no home directory can be found (use an in-memory store then).
std::filesystem::path defaultDataDir();

// Process-wide access to the store chosen at start-up (service locator). Not engine state:
// the program installs it before the engine and removes it after.
namespace Prefs {
PrefStore& get();
// Installs the store (not owned). nullptr installs an in-memory store.
void set(PrefStore* store);
}  // namespace Prefs

}  // namespace eng

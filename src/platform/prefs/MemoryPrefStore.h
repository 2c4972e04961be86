// A preference store that lives only in memory: the fallback when no data directory can be
// used (made with the reason, so the game can say that progress is not saved), and a clean
// store for tests of code that reads preferences.
#pragma once

#include <string>
#include <utility>
#include <unordered_map>

#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefValue.h"

namespace eng {

class MemoryPrefStore final : public PrefStore {
 public:
  MemoryPrefStore() = default;
  // A store standing in for one that could not be opened: saveProblem() says why, and any
  // change made to it counts as unsaved.
  explicit MemoryPrefStore(std::string notSavedBecause) : notSaved_(std::move(notSavedBecause)) {}

  int getInt(const std::string& key, int def = 0) override;
  float getFloat(const std::string& key, float def = 0.0f) override;
  std::string getString(const std::string& key, const std::string& def = "") override;
  void setInt(const std::string& key, int value) override;
  void setFloat(const std::string& key, float value) override;
  void setString(const std::string& key, const std::string& value) override;
  bool hasKey(const std::string& key) override;
  void deleteKey(const std::string& key) override;
  void deleteAll() override;
  void flush() override;
  bool allSaved() const override { return notSaved_.empty() || !changed_; }
  const std::string& saveProblem() const override { return notSaved_; }

 private:
  const prefs::Value* find(const std::string& key) const;

  std::unordered_map<std::string, prefs::Value> values_;
  std::string notSaved_;
  bool changed_ = false;
};

}  // namespace eng

/*
 * Preferences held in a hash map: reads copy out through find(), and writes or deletes that remove
 * something set changed_, which nothing here resets, so allSaved() stays false afterwards if the
 * store was given a reason.
 */
#include "platform/prefs/MemoryPrefStore.h"

namespace eng {

// The pointer aims into values_ and dangles once that key is erased.
const prefs::Value* MemoryPrefStore::find(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

int MemoryPrefStore::getInt(const std::string& key, int def) { return prefs::valueOr(find(key), def); }

float MemoryPrefStore::getFloat(const std::string& key, float def) { return prefs::valueOr(find(key), def); }

std::string MemoryPrefStore::getString(const std::string& key, const std::string& def) {
  return prefs::valueOr(find(key), def);
}

void MemoryPrefStore::setInt(const std::string& key, int value) {
  // Replaces the type too: after setInt over a string, getString returns its default.
  values_.insert_or_assign(key, value);
  changed_ = true;
}

void MemoryPrefStore::setFloat(const std::string& key, float value) {
  values_.insert_or_assign(key, value);
  changed_ = true;
}

void MemoryPrefStore::setString(const std::string& key, const std::string& value) {
  values_.insert_or_assign(key, value);
  changed_ = true;
}

bool MemoryPrefStore::hasKey(const std::string& key) { return values_.count(key) != 0; }

void MemoryPrefStore::deleteKey(const std::string& key) {
  if (values_.erase(key) != 0) changed_ = true;
}

void MemoryPrefStore::deleteAll() {
  // Tested before clear(), which would hide whether anything was removed.
  if (!values_.empty()) changed_ = true;
  values_.clear();
}

// Nothing to write: this store never reaches a disk.
void MemoryPrefStore::flush() {}

}  // namespace eng

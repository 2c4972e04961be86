// The localization service of the UI toolkit: a table of texts by language and key, read
// from a JSON file of the form {"English": {"label_go": "GO!", ...}, "Turkish": {...}}.
// get() is process-wide, not engine state: the table is content loaded with the
// registrations at start-up and the language is the player's setting (EngineServices.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

class Localization {
 public:
  static Localization& get();

  // Replaces the table with the file's. A missing, unreadable or malformed file logs what
  // is wrong and keeps the table (and language) it had. Returns whether it loaded.
  bool load(const std::filesystem::path& jsonFile);
  bool loadFromString(std::string_view json);

  // Switches to a language of the table; an unknown name logs and keeps the current one.
  void setLanguage(const std::string& name);
  const std::string& language() const { return language_; }
  // The table's languages, in name order.
  std::vector<std::string> languages() const;
  bool hasLanguage(const std::string& name) const { return table_.count(name) != 0; }

  // The key's text in the current language; failing that the English text; failing that
  // the key itself, so a missing text is visible but never blank.
  std::string text(const std::string& key) const;

  // Goes up whenever the table or the language changes, so labels bound to keys can refresh
  // their text only when it may have changed.
  uint64_t revision() const { return revision_; }

  static constexpr const char* kFallbackLanguage = "English";

 private:
  using Texts = std::unordered_map<std::string, std::string>;

  bool parseTable(std::string_view json, const std::string& source);
  bool replaceTable(std::map<std::string, Texts> table, const std::string& source);

  std::map<std::string, Texts> table_;
  std::string language_ = kFallbackLanguage;
  uint64_t revision_ = 1;
};

}  // namespace eng

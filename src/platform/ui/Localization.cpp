/*
 * Keeps a table of texts by language and key, filled from JSON, and looks texts up in it. Both
 * load functions pass their text to parseTable, which builds a separate table and hands it to
 * replaceTable only once each entry has been checked. Replacing the table and switching to another
 * language both raise the revision, which tells holders of looked-up texts to ask again.
 */
#include "platform/ui/Localization.h"

#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace eng {

Localization& Localization::get() {
  static Localization instance;
  return instance;
}

bool Localization::load(const std::filesystem::path& jsonFile) {
  std::ifstream in(jsonFile, std::ios::binary);
  if (!in) {
    log::error("Localization: cannot open " + jsonFile.string() + "; keeping the current texts");
    return false;
  }
  std::ostringstream content;
  content << in.rdbuf();
  // An empty file gets past this check and is turned down in parseTable, because empty text is not
  // valid JSON.
  if (in.bad()) {
    log::error("Localization: cannot read " + jsonFile.string() + "; keeping the current texts");
    return false;
  }
  return parseTable(content.str(), jsonFile.string());
}

bool Localization::loadFromString(std::string_view json) { return parseTable(json, "localization text"); }

// Validates the whole document before touching the table, so a bad file changes nothing.
bool Localization::parseTable(std::string_view json, const std::string& source) {
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    log::error("Localization: " + source + " is not valid JSON; keeping the current texts");
    return false;
  }
  // replaceTable may take the first language of the table, so a document without one must stop
  // here.
  if (!doc.is_object() || doc.empty()) {
    log::error("Localization: " + source + " must be an object of languages, each an object of "
               "key: text; keeping the current texts");
    return false;
  }
  std::map<std::string, Texts> table;
  for (const auto& [language, texts] : doc.items()) {
    if (!texts.is_object()) {
      log::error("Localization: " + source + ": language \"" + language +
                 "\" is not an object of key: text; keeping the current texts");
      return false;
    }
    // Creates the language even when its object holds no keys, so it still counts as known.
    Texts& target = table[language];
    for (const auto& [key, value] : texts.items()) {
      if (!value.is_string()) {
        log::error("Localization: " + source + ": \"" + language + "\" key \"" + key +
                   "\" is not a string; keeping the current texts");
        return false;
      }
      target.emplace(key, value.get<std::string>());
    }
  }
  return replaceTable(std::move(table), source);
}

bool Localization::replaceTable(std::map<std::string, Texts> table, const std::string& source) {
  table_ = std::move(table);
  // The player's language survives a reload if the new table has it. Otherwise the fallback is
  // taken, or else the first name in order: with "German" and "Turkish" loaded and "French"
  // current, that is "German".
  if (table_.count(language_) == 0) {
    std::string previous = language_;
    language_ = table_.count(kFallbackLanguage) != 0 ? std::string(kFallbackLanguage) : table_.begin()->first;
    log::info("Localization: " + source + " has no \"" + previous + "\"; using \"" + language_ + "\"");
  }
  ++revision_;
  return true;
}

void Localization::setLanguage(const std::string& name) {
  // Returning before the increment spares labels a refresh when nothing changed.
  if (name == language_) return;
  if (table_.count(name) == 0) {
    log::warn("Localization: unknown language \"" + name + "\"; staying with \"" + language_ + "\"");
    return;
  }
  language_ = name;
  ++revision_;
}

std::vector<std::string> Localization::languages() const {
  std::vector<std::string> names;
  names.reserve(table_.size());
  for (const auto& entry : table_) names.push_back(entry.first);
  return names;
}

std::string Localization::text(const std::string& key) const {
  static const std::string fallback = kFallbackLanguage;
  for (const std::string* lang : {&language_, &fallback}) {
    auto texts = table_.find(*lang);
    // Before the first successful load both lookups end here and the key comes back.
    if (texts == table_.end()) continue;
    auto found = texts->second.find(key);
    if (found != texts->second.end()) return found->second;
  }
  return key;
}

}  // namespace eng

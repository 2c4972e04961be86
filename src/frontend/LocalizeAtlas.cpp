/*
 * Picks the game's language and builds its translated texts. init takes the saved language, or on
 * a first run derives one from the system locale and saves it. The label functions then look up a
 * key in the eng::Localization service and fill its numbered placeholders through replaceAll. A
 * few functions return a key instead of a text, so their callers still have to pass it to text.
 */
#include "frontend/LocalizeAtlas.h"

#include <cctype>
#include <cstdlib>

#include "core/Saver.h"
#include "platform/ui/Localization.h"
#include "run/MUIGame.h"  // runtext::groupThousands

namespace LocalizeAtlas {
namespace {

eng::Localization& service() { return eng::Localization::get(); }

std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// For texts with a single price: %1 becomes the amount with its thousands grouped.
std::string withAmount(const std::string& key, long long amount) {
  return replaceAll(text(key), "%1", runtext::groupThousands(amount));
}

}  // namespace

std::string languageForLocale(const std::string& locale) {
  // "pt_BR.UTF-8@euro" -> "pt"; a plain name ("Portuguese") stays whole.
  const std::string lang = lower(locale.substr(0, locale.find_first_of("_.@-")));
  // Either the code or the English name matches, and table is the name the service knows. "pt_BR"
  // and "Portuguese" both give "Brazilian_Portuguese", while "en_US", "C" and an empty locale
  // match no entry and give "English". A table name is not valid input: "Brazilian_Portuguese"
  // would be cut to "brazilian" and end as "English".
  struct Entry {
    const char* code;
    const char* name;
    const char* table;
  };
  static const Entry entries[] = {
      {"nl", "dutch", "Dutch"},         {"fr", "french", "French"},   {"de", "german", "German"},
      {"hu", "hungarian", "Hungarian"}, {"it", "italian", "Italian"}, {"pl", "polish", "Polish"},
      {"pt", "portuguese", "Brazilian_Portuguese"},                   {"ru", "russian", "Russian"},
      {"es", "spanish", "Spanish"},     {"sv", "swedish", "Swedish"}, {"tr", "turkish", "Turkish"},
  };
  for (const Entry& e : entries)
    if (lang == e.code || lang == e.name) return e.table;
  return "English";
}

std::string systemLocale() {
  // This is the POSIX order of precedence, and a variable that is set but empty counts as unset.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return "";
}

void choose(const std::string& locale) {
  // Set ahead of the early return, because the cloud labels insert these names whichever way the
  // language is found.
  cloudName = "GOOGLE CLOUD";
  cloudAcc = "GOOGLE+";
  const std::string saved = Saver::getLanguage();
  // A saved language wins over the locale, so a later change of the system language has no effect
  // here.
  if (!saved.empty()) {
    service().setLanguage(saved);
    return;
  }
  service().setLanguage(languageForLocale(locale));
  // Saves what the service reports after the change, not the name that was asked for.
  Saver::setLanguage(service().language());
}

void init() { choose(systemLocale()); }

// An unknown name returns false and leaves both the running and the saved language unchanged.
bool select(const std::string& name) {
  if (!service().hasLanguage(name)) return false;
  service().setLanguage(name);
  Saver::setLanguage(name);
  return true;
}

std::string current() { return service().language(); }

// Placeholders are matched as plain text, so "%1" also matches the start of "%10"; templates
// should stay within %1 to %9.
std::string replaceAll(std::string s, const std::string& placeholder, const std::string& value) {
  // An empty placeholder is found at every position, and the loop below would not end.
  if (placeholder.empty()) return s;
  // The search goes on behind the inserted value, so a value that contains the placeholder is not
  // replaced again.
  for (size_t at = s.find(placeholder); at != std::string::npos; at = s.find(placeholder, at + value.size()))
    s.replace(at, placeholder.size(), value);
  return s;
}

std::string text(const std::string& key) { return service().text(key); }

std::string getTiltLabel() { return text("label_tilt"); }
std::string getTouchLabel() { return text("label_touch"); }
std::string getWheelLabel() { return text("label_analog"); }
std::string getBestLocalLabel() { return text("label_best_local"); }
std::string getBestGCLabel() { return text("label_best_gc"); }
std::string getCongratsLabel() { return text("label_congrats"); }
std::string getGameOverTimeText() { return text("label_time_is_up"); }
std::string getPleaseWaitLabel() { return text("label_please_wait"); }
std::string getGoLabel() { return text("label_go"); }
std::string getManualLabel() { return text("label_manual"); }
std::string getAutoLabel() { return text("label_auto"); }
std::string getCalibratedLabel() { return text("label_calibrated"); }
std::string getStartCalibrationLabel() { return text("label_start_calibration"); }
std::string getLoadingLabel() { return text("label_loading"); }
std::string getVungleNoRewardLabel() { return text("label_vungle_no_reward"); }
std::string getWaitingLabel() { return text("label_waiting"); }
std::string getWatchLabel() { return text("label_watch"); }
std::string getSuspectEscapedLabel() { return text("label_suspect_escaped"); }
std::string getBuyLabel() { return text("label_buy"); }
std::string getWhatsNewLabel() { return text("label_whats_new"); }
std::string getWhatsNewListLabel() { return text("label_whats_new_list"); }
std::string getGoogleCloudLoadFailedLabel() { return text("label_google_cloud_load_failed"); }
std::string getGoogleCloudSaveFailedLabel() { return text("label_google_cloud_save_failed"); }
std::string getGoogleCloudClearSuccessLabel() { return text("label_google_cloud_clear_success"); }
std::string getGoogleCloudClearFailedLabel() { return text("label_google_cloud_clear_failed"); }
std::string getLoadLabel() { return text("label_load"); }
std::string getSaveLabel() { return text("label_save"); }
std::string getDeleteLabel() { return text("label_delete"); }
std::string getNoDataLabel() { return text("label_no_data"); }

// Any quality other than 0 reads as high.
std::string getQualityLabel(int quality) { return text(quality != 0 ? "label_high" : "label_normal"); }
std::string getNeedMoreCashLabel(long long amount) { return withAmount("label_need_cash", amount); }
std::string getAreYouSureBuyCarLabel(long long amount) { return withAmount("label_buy_car", amount); }
std::string getAreYouSureBuyLocationLabel(long long amount) { return withAmount("label_buy_location", amount); }
std::string getAreYouSureBuyColorLabel(long long amount) { return withAmount("label_buy_color", amount); }
std::string getAreYouSureBuyWheelLabel(long long amount) { return withAmount("label_buy_wheel", amount); }
std::string getAreYouSureBuyVinylLabel(long long amount) { return withAmount("label_buy_vinyl", amount); }

// Returns the key, not the text, and an empty string for an unknown type. The comparison is
// case-sensitive.
std::string getUpgradeLabel(const std::string& upgradeType) {
  if (upgradeType == "SPEED") return "label_upg_speed";
  if (upgradeType == "BRAKING") return "label_upg_braking";
  if (upgradeType == "HANDLING") return "label_upg_handling";
  return "";
}

std::string getAreYouSureUpgradeCarLabel(const std::string& upgradeType, long long amount) {
  // The upgrade's name is translated first and then inserted, so it appears in the same language
  // as the sentence around it.
  std::string s = replaceAll(text("label_buy_upgrade"), "%1", text(getUpgradeLabel(upgradeType)));
  return replaceAll(std::move(s), "%2", runtext::groupThousands(amount));
}

// Prints plain digits, unlike the prices, which go through groupThousands.
std::string getRewardLabel(long long reward) { return replaceAll(text("label_reward"), "%1", std::to_string(reward)); }

// Returns a key. The two Endless names must match the strings GameModeOSDManager stores; any other
// mode, "Police Chase" and "Daily Bonus" included, gets the time trial key.
std::string getModeLabel(const std::string& mode) {
  if (mode == "Endless (One-Way)") return "label_endless_oneway";
  if (mode == "Endless (Two-Way)") return "label_endless_twoway";
  return "label_time_trial_small";
}

std::string getTypeMessageLabel() {
  // Only Turkish uses the table; other languages get this fixed English sentence without a lookup.
  return current() == "Turkish" ? text("label_type_message") : "Type your message here in English please";
}

std::string getMailSubjectLabel() {
  return current() == "Turkish" ? text("label_mail_subject") : "Suggestion/Bug Report from user:";
}

// The placeholders are filled one after another, so a date containing "%2" would have the money
// inserted into it. The numbers are printed without grouping.
std::string getDataSummaryLabel(const std::string& date, long long money, long long cars, long long locations) {
  std::string s = replaceAll(text("label_data_summary"), "%1", date);
  s = replaceAll(std::move(s), "%2", std::to_string(money));
  s = replaceAll(std::move(s), "%3", std::to_string(cars));
  return replaceAll(std::move(s), "%4", std::to_string(locations));
}

// This one inserts the account name cloudAcc, while the four below insert cloudName.
std::string getCloudDescLabel() { return replaceAll(text("label_google_cloud_desc"), "%1", cloudAcc); }
std::string getCloudLoadedSuccessLabel() { return replaceAll(text("label_google_cloud_loaded_success"), "%1", cloudName); }
std::string getCloudSavedSuccessLabel() { return replaceAll(text("label_google_cloud_saved_success"), "%1", cloudName); }
std::string getCloudClearWarningLabel() { return replaceAll(text("label_clear_cloud_warning"), "%1", cloudName); }
std::string getManageCloudLabel() { return replaceAll(text("label_manage_cloud"), "%1", cloudName); }
// A fixed text that follows neither cloudName nor the language.
std::string getCloudLabel() { return "CLOUD (GOOGLE+)"; }

// Lists the keys used by the functions above, including those that getUpgradeLabel and
// getModeLabel return without looking them up. It is kept by hand: a new label function needs its
// key added here as well.
std::vector<std::string> operationKeys() {
  return {"label_tilt", "label_touch", "label_analog", "label_best_local", "label_best_gc", "label_congrats",
          "label_time_is_up", "label_please_wait", "label_go", "label_manual", "label_auto", "label_calibrated",
          "label_start_calibration", "label_loading", "label_vungle_no_reward", "label_waiting", "label_watch",
          "label_suspect_escaped", "label_buy", "label_whats_new", "label_whats_new_list",
          "label_google_cloud_load_failed", "label_google_cloud_save_failed", "label_google_cloud_clear_success",
          "label_google_cloud_clear_failed", "label_load", "label_save", "label_delete", "label_no_data",
          "label_high", "label_normal", "label_need_cash", "label_buy_car", "label_buy_location", "label_buy_color",
          "label_buy_wheel", "label_buy_vinyl", "label_upg_speed", "label_upg_braking", "label_upg_handling",
          "label_buy_upgrade", "label_reward", "label_endless_oneway", "label_endless_twoway",
          "label_time_trial_small", "label_type_message", "label_mail_subject", "label_data_summary",
          "label_google_cloud_desc", "label_google_cloud_loaded_success", "label_google_cloud_saved_success",
          "label_clear_cloud_warning", "label_manage_cloud"};
}

}  // namespace LocalizeAtlas

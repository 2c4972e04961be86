// LocalizeAtlas: chooses the label language once and turns localization keys into texts of
// that language, filling the numbered placeholders.
//
// The language is the saved `Language` when there is one; otherwise the system language
// mapped onto the table's twelve languages (anything else is English), which is then saved
// so that later launches skip the lookup. Scene labels bound to keys (eng::Label::setKey)
// follow the language by themselves; these operations serve code that builds texts.
#pragma once

#include <string>
#include <vector>

namespace LocalizeAtlas {

// Language names of the localization table.
inline constexpr const char* kLanguages[] = {"English", "Dutch",  "French",  "German",  "Hungarian", "Italian",
                                             "Polish",  "Brazilian_Portuguese", "Russian", "Spanish", "Swedish",
                                             "Turkish"};

inline std::string cloudName;
inline std::string cloudAcc;

// The table's language for a system language: an ISO 639 code ("pt", "de") or a POSIX
// locale ("pt_BR.UTF-8", "de_DE@euro"); unknown, empty and "C"/"POSIX" locales are English.
std::string languageForLocale(const std::string& locale);
// The system's locale on this platform: LC_ALL, then LC_MESSAGES, then LANG, the first that
// is set and not empty; "" when none is.
std::string systemLocale();

// Chooses the language: the saved one, else the mapped system locale (`locale`), saved.
void choose(const std::string& locale);
// choose(systemLocale()).
void init();
// Sets a language of the table by name, now and for later launches (the settings page, the
// command line). An unknown name is refused: false, nothing changes.
bool select(const std::string& name);
// The current language's name.
std::string current();

// Replaces every occurrence of `placeholder` in `text`.
std::string replaceAll(std::string text, const std::string& placeholder, const std::string& value);

// Key lookups.
std::string text(const std::string& key);
std::string getTiltLabel();
std::string getTouchLabel();
std::string getWheelLabel();
std::string getBestLocalLabel();
std::string getBestGCLabel();
std::string getCongratsLabel();
std::string getGameOverTimeText();
std::string getPleaseWaitLabel();
std::string getGoLabel();
std::string getManualLabel();
std::string getAutoLabel();
std::string getCalibratedLabel();
std::string getStartCalibrationLabel();
std::string getLoadingLabel();
std::string getVungleNoRewardLabel();
std::string getWaitingLabel();
std::string getWatchLabel();
std::string getSuspectEscapedLabel();
std::string getBuyLabel();
std::string getWhatsNewLabel();
std::string getWhatsNewListLabel();
std::string getGoogleCloudLoadFailedLabel();
std::string getGoogleCloudSaveFailedLabel();
std::string getGoogleCloudClearSuccessLabel();
std::string getGoogleCloudClearFailedLabel();
std::string getLoadLabel();
std::string getSaveLabel();
std::string getDeleteLabel();
std::string getNoDataLabel();

// Operations with arguments.
std::string getQualityLabel(int quality);
std::string getNeedMoreCashLabel(long long amount);
std::string getAreYouSureBuyCarLabel(long long amount);
std::string getAreYouSureBuyLocationLabel(long long amount);
std::string getAreYouSureBuyColorLabel(long long amount);
std::string getAreYouSureBuyWheelLabel(long long amount);
std::string getAreYouSureBuyVinylLabel(long long amount);
// A key, not a text.
std::string getUpgradeLabel(const std::string& upgradeType);
std::string getAreYouSureUpgradeCarLabel(const std::string& upgradeType, long long amount);
std::string getRewardLabel(long long reward);
// A key, not a text.
std::string getModeLabel(const std::string& mode);
std::string getTypeMessageLabel();
std::string getMailSubjectLabel();
std::string getDataSummaryLabel(const std::string& date, long long money, long long cars, long long locations);
std::string getCloudDescLabel();
std::string getCloudLoadedSuccessLabel();
std::string getCloudSavedSuccessLabel();
std::string getCloudClearWarningLabel();
std::string getManageCloudLabel();
std::string getCloudLabel();

// Every key these operations read, for the table's completeness test.
std::vector<std::string> operationKeys();

}  // namespace LocalizeAtlas

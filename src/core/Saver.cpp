/*
 * Settings, progress, money, dates and per-car data are translated here between typed values and
 * the string-keyed preference store. Each accessor goes straight to the store and caches nothing,
 * so a getter reflects what the store holds at that moment. Booleans are kept as the integers 0
 * and 1, and dates as the decimal text of one packed 64-bit number. Per-car values get their key
 * built from the car id. Setters do not flush, so the caller decides when to call flush().
 */
#include "core/Saver.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace {

using std::int64_t;
using std::uint64_t;

// Looked up at each use instead of being held in a static, so no accessor depends on
// initialization order in this code.
eng::PrefStore& store() { return eng::Prefs::get(); }

// Narrows a 64-bit sum to int by saturating: 2,147,483,747 becomes 2,147,483,647. Callers must
// widen before adding, or the overflow has already happened.
int clampToInt(int64_t v) {
  return static_cast<int>(
      std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Global keys, spelled as existing installations hold them.
constexpr const char* kMusicVolume = "musicVolume";
constexpr const char* kSoundVolume = "soundVolume";
constexpr const char* kPlayedOnce = "playedOnce";
constexpr const char* kLastSelectedCarID = "lastSelectedCarID";
constexpr const char* kPlayedTutorial = "playedTutorial";
constexpr const char* kPlayedAutoAccTutorial = "playedAutoAccTutorial";
constexpr const char* kPlayedSpeedTutorial = "playedSpeedTutorial";
constexpr const char* kBestExtremeScoreNormal = "bestExtremeScoreNormal";
constexpr const char* kBestSprintScoreNormal = "bestSprintScoreNormal";
constexpr const char* kBestTimeAttackScoreNormal = "bestTimeAttackScoreNormal";
constexpr const char* kBestPoliceChaseScore = "bestPoliceChaseScore";
constexpr const char* kSteeringMode = "steeringMode";
constexpr const char* kAccelerationMode = "accelerationMode";
constexpr const char* kLanguage = "language";
constexpr const char* kTimesPlayedAtRateMe = "timesPlayedAtRateMe";
constexpr const char* kTimesPlayed = "timesPlayed";
constexpr const char* kInstagramFollowed = "instagramFollowed";
constexpr const char* kTwitterFollowed = "twitterFollowed";
constexpr const char* kRated = "rated";
constexpr const char* kRatedApp = "ratedApp";
constexpr const char* kYoutubeSubscribed = "youtubeSubscribed";
constexpr const char* kPrivacyAccepted = "privacyaccepted";
constexpr const char* kCalibrationOffset = "calibrationOffset";
constexpr const char* kVersionBundle = "VersionBundle";
constexpr const char* kLeftHandTrafficEnabled = "leftHandTrafficEnabled";
constexpr const char* kTrafficDensity = "trafficDensity";
constexpr const char* kShouldAuthGoogle = "shouldAuthGoogle";
constexpr const char* kTriedToMigrate = "triedToMigrate";
constexpr const char* kLocation3Available = "location3Available";
constexpr const char* kLocation4Available = "location4Available";
constexpr const char* kLocationRainyAvailable = "locationRainyAvailable";
constexpr const char* kLocationAutumnAvailable = "locationAutumnAvailable";
constexpr const char* kTotalMoney = "totalMoney";
constexpr const char* kAuthenticatedToGoogleOnce = "authenticatedToGoogleOnce";
constexpr const char* kGoogleFirstVersionPlayedOnce = "googleFirstVersionPlayedOnce";
constexpr const char* kGoogleGFXQuality = "googleGFXQuality";
// The text "firtPlayedDate" differs from the constant's name and must stay so; with another
// spelling the date already saved would no longer be found.
constexpr const char* kFirstPlayedDate = "firtPlayedDate";
constexpr const char* kNextDailyDate = "nextDailyDate";
constexpr const char* kStarterKitFirstSeeDate = "starterKitFirstSeeDate";

// Per-car keys: the colour keys put the id first, all others the literal "car".
std::string colorKey(int carID, char axis, const char* part) {
  // Car 7 with axis 'x' and part "body" gives "7thumbxbody". The axis is a char, appended as a
  // single letter.
  return std::to_string(carID) + "thumb" + axis + part;
}
// Car 7 with "SpeedLevel" gives "car7SpeedLevel".
std::string carKey(int carId, const char* suffix) { return "car" + std::to_string(carId) + suffix; }
std::string carItemKey(int carId, const char* item, int n) {
  // Car 7, item "_wheel" and number 3 give "car7_wheel3". The item text between the two numbers
  // keeps them apart, so car 1 with wheel 12 cannot collide with car 11 with wheel 2.
  return "car" + std::to_string(carId) + item + std::to_string(n);
}

// Reads a saved 2D thumb position as a Vec3 with z = 0. The fallback stands for the pair as a
// whole and is never mixed with a saved coordinate.
eng::Vec3 readThumb(int carID, const char* part, eng::Vec2 fallback) {
  const std::string xKey = colorKey(carID, 'x', part);
  // Presence is tested on x only: a lone y key still yields the default.
  if (!store().hasKey(xKey)) return {fallback.x, fallback.y, 0.0f};
  const float x = store().getFloat(xKey);
  const float y = store().getFloat(colorKey(carID, 'y', part));
  return {x, y, 0.0f};
}

// Writes both axes, because readThumb() takes the presence of x as the sign that a position was
// saved.
void writeThumb(int carID, const char* part, eng::Vec2 pos) {
  store().setFloat(colorKey(carID, 'x', part), pos.x);
  store().setFloat(colorKey(carID, 'y', part), pos.y);
}

constexpr eng::Vec2 kBodyThumbDefault{-244.0f, -48.0f};
constexpr eng::Vec2 kWheelThumbDefault{-244.0f, -48.0f};
constexpr eng::Vec2 kGlassThumbDefault{244.0f, -48.0f};

// Packed dates.
constexpr uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
// 2^62, one more than the largest value the tick bits can hold. Negative ticks are stored with
// this amount added.
constexpr int64_t kTicksCeiling = 0x4000'0000'0000'0000ll;
// The low 62 bits hold the ticks; the two bits above them hold the date kind.
constexpr int kKindShift = 62;
// A tick is 100 ns: 86,400 s a day times 10,000,000 ticks a second.
constexpr int64_t kTicksPerDay = 864'000'000'000ll;
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999ll;  // 9999-12-31 23:59:59.9999999

// Tick 0 of the packed form, 0001-01-01 00:00.
constexpr DateTime kTickZero =
    std::chrono::time_point_cast<DateTicks>(std::chrono::sys_days{std::chrono::year{1} / 1 / 1});

// Midnight on 1 January 1990 stands for "never saved", so callers always receive a usable date and
// can't tell a missing one from this exact value.
SavedDate defaultDate() {
  return {std::chrono::time_point_cast<DateTicks>(std::chrono::sys_days{std::chrono::year{1990} / 1 / 1}),
          DateKind::Unspecified};
}

// Parses the decimal text of a packed date; surrounding blanks and a '+' are accepted.
std::optional<int64_t> parseInt64(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Text made only of blanks has no number in it; returning here also keeps npos out of the
  // substr() arithmetic below.
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  // std::from_chars rejects a leading '+', so it is removed first. The check on the next character
  // keeps "+-5" invalid instead of letting it pass as -5, and a lone "+" is left to fail in the
  // parse.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12abc" parses 12 but stops early and is refused. A number
  // too large for 64 bits fails through ec.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A saved date, or nullopt when the key is absent or empty. A text that is no valid date is
// reported and treated as absent.
std::optional<SavedDate> readDate(const char* key) {
  const std::string text = store().getString(key);
  // An empty text is the ordinary "not set" case and returns without a warning.
  if (text.empty()) return std::nullopt;
  if (const auto packed = parseInt64(text)) {
    // A well-formed number can still be outside the date range; it then falls through to the same
    // warning as text that is no number.
    if (auto date = Saver::unpackDate(*packed)) return date;
  }
  eng::log::warn(std::string("Saved date \"") + key + "\" holds \"" + text +
                 "\", which is not a date; reading it as not set.");
  return std::nullopt;
}

}  // namespace

// Booleans --------------------------------------------------------------------------------

bool Saver::writeBool(const std::string& key, bool value) {
  // A store exception is logged and turned into false, so saving a flag does not throw for a
  // std::exception. The boolean setters below ignore the result; code that must know calls
  // writeBool() directly. The integer, float and text setters have no such guard.
  try {
    store().setInt(key, value ? 1 : 0);
    return true;
  } catch (const std::exception& e) {
    eng::log::error("Could not save \"" + key + "\": " + e.what());
    return false;
  }
}

// Only the value 1 counts as true; 2 or -1 reads as false.
bool Saver::readBool(const std::string& key) { return store().getInt(key) == 1; }

// Settings and progress -------------------------------------------------------------------

float Saver::getMusicVolume() { return store().getFloat(kMusicVolume); }
void Saver::setMusicVolume(float volume) { store().setFloat(kMusicVolume, volume); }
float Saver::getSoundVolume() { return store().getFloat(kSoundVolume); }
// Stored as given, with no limit on the range; keeping the volume sensible is up to the caller.
void Saver::setSoundVolume(float volume) { store().setFloat(kSoundVolume, volume); }
bool Saver::getPlayedOnce() { return readBool(kPlayedOnce); }
void Saver::setPlayedOnce(bool played) { writeBool(kPlayedOnce, played); }
int Saver::getLastSelectedCarID() { return store().getInt(kLastSelectedCarID); }
void Saver::setLastSelectedCarID(int carId) { store().setInt(kLastSelectedCarID, carId); }
bool Saver::getPlayedTutorial() { return readBool(kPlayedTutorial); }
void Saver::setPlayedTutorial(bool played) { writeBool(kPlayedTutorial, played); }
bool Saver::getPlayedAutoAccTutorial() { return readBool(kPlayedAutoAccTutorial); }
void Saver::setPlayedAutoAccTutorial(bool played) { writeBool(kPlayedAutoAccTutorial, played); }
bool Saver::getPlayedSpeedTutorial() { return readBool(kPlayedSpeedTutorial); }
void Saver::setPlayedSpeedTutorial(bool played) { writeBool(kPlayedSpeedTutorial, played); }
float Saver::getBestExtremeScoreNormal() { return store().getFloat(kBestExtremeScoreNormal); }
void Saver::setBestExtremeScoreNormal(float score) { store().setFloat(kBestExtremeScoreNormal, score); }
float Saver::getBestSprintScoreNormal() { return store().getFloat(kBestSprintScoreNormal); }
void Saver::setBestSprintScoreNormal(float score) { store().setFloat(kBestSprintScoreNormal, score); }
float Saver::getBestTimeAttackScoreNormal() { return store().getFloat(kBestTimeAttackScoreNormal); }
void Saver::setBestTimeAttackScoreNormal(float score) { store().setFloat(kBestTimeAttackScoreNormal, score); }
float Saver::getBestPoliceChaseScore() { return store().getFloat(kBestPoliceChaseScore); }
void Saver::setBestPoliceChaseScore(float score) { store().setFloat(kBestPoliceChaseScore, score); }
std::string Saver::getSteeringMode() { return store().getString(kSteeringMode); }
void Saver::setSteeringMode(const std::string& mode) { store().setString(kSteeringMode, mode); }
std::string Saver::getAccelerationMode() { return store().getString(kAccelerationMode); }
void Saver::setAccelerationMode(const std::string& mode) { store().setString(kAccelerationMode, mode); }
std::string Saver::getLanguage() { return store().getString(kLanguage); }
void Saver::setLanguage(const std::string& language) { store().setString(kLanguage, language); }
int Saver::getTimesPlayedAtRateMe() { return store().getInt(kTimesPlayedAtRateMe); }
// Replaces the stored count, unlike setTimesPlayed(), which adds to it.
void Saver::setTimesPlayedAtRateMe(int times) { store().setInt(kTimesPlayedAtRateMe, times); }
int Saver::getTimesPlayed() { return store().getInt(kTimesPlayed); }
// Adds to the saved count despite the "set" in its name: with 4 saved, setTimesPlayed(1) stores 5
// and setTimesPlayed(0) changes nothing. Passing the new total would count the earlier plays
// twice.
void Saver::setTimesPlayed(int increment) {
  // The count saturates rather than wrapping.
  store().setInt(kTimesPlayed, clampToInt(static_cast<int64_t>(getTimesPlayed()) + increment));
}
bool Saver::getInstagramFollowed() { return readBool(kInstagramFollowed); }
void Saver::setInstagramFollowed(bool followed) { writeBool(kInstagramFollowed, followed); }
bool Saver::getTwitterFollowed() { return readBool(kTwitterFollowed); }
void Saver::setTwitterFollowed(bool followed) { writeBool(kTwitterFollowed, followed); }
bool Saver::getRated() { return readBool(kRated); }
void Saver::setRated(bool rated) { writeBool(kRated, rated); }
// A separate integer under its own key, not another view of the boolean in getRated().
int Saver::getRatedApp() { return store().getInt(kRatedApp); }
void Saver::setRatedApp(int rated) { store().setInt(kRatedApp, rated); }
bool Saver::getYoutubeSubscribed() { return readBool(kYoutubeSubscribed); }
void Saver::setYoutubeSubscribed(bool subscribed) { writeBool(kYoutubeSubscribed, subscribed); }
bool Saver::getPrivacyAccepted() { return readBool(kPrivacyAccepted); }
void Saver::setPrivacyAccepted(bool accepted) { writeBool(kPrivacyAccepted, accepted); }
float Saver::getCalibrationOffset() { return store().getFloat(kCalibrationOffset); }
void Saver::setCalibrationOffset(float offset) { store().setFloat(kCalibrationOffset, offset); }
int Saver::getVersionBundle() { return store().getInt(kVersionBundle); }
void Saver::setVersionBundle(int version) { store().setInt(kVersionBundle, version); }
bool Saver::getLeftHandTrafficEnabled() { return readBool(kLeftHandTrafficEnabled); }
void Saver::setLeftHandTrafficEnabled(bool enabled) { writeBool(kLeftHandTrafficEnabled, enabled); }
// Kept as a float, while the registry's trafficDensity is an int, so copying one to the other
// converts.
float Saver::getTrafficDensity() { return store().getFloat(kTrafficDensity); }
void Saver::setTrafficDensity(float density) { store().setFloat(kTrafficDensity, density); }
bool Saver::getShouldAuthGoogle() { return readBool(kShouldAuthGoogle); }
void Saver::setShouldAuthGoogle(bool should) { writeBool(kShouldAuthGoogle, should); }
bool Saver::getTriedToMigrate() { return readBool(kTriedToMigrate); }
void Saver::setTriedToMigrate(bool tried) { writeBool(kTriedToMigrate, tried); }
bool Saver::getLocation3Available() { return readBool(kLocation3Available); }
void Saver::setLocation3Available(bool available) { writeBool(kLocation3Available, available); }
bool Saver::getLocation4Available() { return readBool(kLocation4Available); }
void Saver::setLocation4Available(bool available) { writeBool(kLocation4Available, available); }
bool Saver::getLocationRainyAvailable() { return readBool(kLocationRainyAvailable); }
void Saver::setLocationRainyAvailable(bool available) { writeBool(kLocationRainyAvailable, available); }
bool Saver::getLocationAutumnAvailable() { return readBool(kLocationAutumnAvailable); }
void Saver::setLocationAutumnAvailable(bool available) { writeBool(kLocationAutumnAvailable, available); }
int Saver::getTotalMoney() { return store().getInt(kTotalMoney); }
// The lower limit applies to every write of the balance, including those from
// increaseTotalMoney(). With 300 saved, adding -500 stores 0, so a caller that must refuse an
// unaffordable purchase has to compare the balance first.
void Saver::setTotalMoney(int money) { store().setInt(kTotalMoney, std::max(money, 0)); }
bool Saver::getAuthenticatedToGoogleOnce() { return readBool(kAuthenticatedToGoogleOnce); }
void Saver::setAuthenticatedToGoogleOnce(bool once) { writeBool(kAuthenticatedToGoogleOnce, once); }
bool Saver::getGoogleFirstVersionPlayedOnce() { return readBool(kGoogleFirstVersionPlayedOnce); }
void Saver::setGoogleFirstVersionPlayedOnce(bool once) { writeBool(kGoogleFirstVersionPlayedOnce, once); }
// Returns the raw integer; gfxQualityFromStored() turns it into the enumeration and deals with
// unexpected values.
int Saver::getGoogleGFXQuality() { return store().getInt(kGoogleGFXQuality); }
void Saver::setGoogleGFXQuality(int quality) { store().setInt(kGoogleGFXQuality, quality); }

void Saver::increaseTotalMoney(int moneyToAdd) {
  // Summed wide: a wrapped sum would turn a large balance negative and the clamp would then
  // wipe it to 0.
  setTotalMoney(clampToInt(static_cast<int64_t>(getTotalMoney()) + moneyToAdd));
}

void Saver::flush() { store().flush(); }

bool Saver::allSaved() { return store().allSaved(); }

// Hands back a reference, so copy the text if it has to be kept past later calls on the store.
const std::string& Saver::saveProblem() { return store().saveProblem(); }

// Dates -----------------------------------------------------------------------------------

int64_t Saver::packDate(const SavedDate& date) {
  // Counts from 0001-01-01, not from the clock's own epoch, so the result is negative for a moment
  // before that day.
  int64_t ticks = (date.time - kTickZero).count();
  // Moves a local time just before tick 0 into the unsigned range: one hour before gives
  // -36,000,000,000, stored as 2^62 - 36,000,000,000. unpackDate() recognises and reverses this.
  if (date.kind == DateKind::Local && ticks < 0) ticks += kTicksCeiling;
  const auto kindBits = static_cast<uint64_t>(date.kind) & 3u;
  // The work is done unsigned so that shifting the kind into the top two bits is well defined.
  // When the topmost bit is set the result is a negative number, which is why the saved text may
  // start with a minus sign.
  return static_cast<int64_t>((static_cast<uint64_t>(ticks) & kTicksMask) | (kindBits << kKindShift));
}

// Reverses packDate() and returns nullopt for ticks outside the calendar. The input is untrusted
// saved data, so the range is checked before a date is built from it.
std::optional<SavedDate> Saver::unpackDate(int64_t packed) {
  const auto bits = static_cast<uint64_t>(packed);
  const auto kindBits = bits >> kKindShift;
  auto ticks = static_cast<int64_t>(bits & kTicksMask);
  // Kind bits 2 and 3 both read as Local.
  if (kindBits >= 2) {
    // A local date near tick 0 has negative UTC ticks, stored wrapped; a time-zone offset is
    // always less than a day.
    if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
    // A local time may lie up to one day beyond either end of the calendar, since the offset is
    // not yet applied. Even the upper limit stays far below 2^62 minus a day, so a late date is
    // not mistaken for a wrapped negative one.
    if (ticks < -kTicksPerDay || ticks > kMaxTicks + kTicksPerDay) return std::nullopt;
    return SavedDate{kTickZero + DateTicks{ticks}, DateKind::Local};
  }
  // The other kinds carry no offset, so the limit is exact, and the masked ticks cannot be
  // negative.
  if (ticks > kMaxTicks) return std::nullopt;
  return SavedDate{kTickZero + DateTicks{ticks}, static_cast<DateKind>(kindBits)};
}

SavedDate Saver::FirstPlayedDateGet() { return readDate(kFirstPlayedDate).value_or(defaultDate()); }

// Falls back to 30 minutes after the first played date and keeps that date's kind. With neither
// date saved, the result is 1990-01-01 00:30. The fallback is computed on each call and not
// written back, so it follows the first played date until a daily date is saved.
SavedDate Saver::NextDailyDateGet() {
  if (auto date = readDate(kNextDailyDate)) return *date;
  SavedDate next = FirstPlayedDateGet();
  next.time += std::chrono::minutes{30};
  return next;
}

SavedDate Saver::StarterKitFirstSeeDateGet() { return readDate(kStarterKitFirstSeeDate).value_or(defaultDate()); }

// Per car ---------------------------------------------------------------------------------

void Saver::CarCustomColorBodySet(int carID, eng::Vec2 thumPos) { writeThumb(carID, "body", thumPos); }
// Body and wheel share the default (-244, -48); the glass default has x = +244 instead. Any car
// without a saved position gets these.
eng::Vec3 Saver::CarCustomColorBodyGet(int carID) { return readThumb(carID, "body", kBodyThumbDefault); }
void Saver::CarCustomColorWheelSet(int carID, eng::Vec2 thumPos) { writeThumb(carID, "wheel", thumPos); }
eng::Vec3 Saver::CarCustomColorWheelGet(int carID) { return readThumb(carID, "wheel", kWheelThumbDefault); }
void Saver::CarCustomColorGlassSet(int carID, eng::Vec2 thumPos) { writeThumb(carID, "glass", thumPos); }
eng::Vec3 Saver::CarCustomColorGlassGet(int carID) { return readThumb(carID, "glass", kGlassThumbDefault); }

int Saver::CarMaxSpeedLevelGet(int carId) { return store().getInt(carKey(carId, "SpeedLevel")); }
void Saver::CarMaxSpeedLevelSet(int carId, int level) { store().setInt(carKey(carId, "SpeedLevel"), level); }
int Saver::CarAccelerationLevelGet(int carId) { return store().getInt(carKey(carId, "AccelerationLevel")); }
void Saver::CarAccelerationLevelSet(int carId, int level) {
  store().setInt(carKey(carId, "AccelerationLevel"), level);
}
int Saver::CarHandlingLevelGet(int carId) { return store().getInt(carKey(carId, "HandlingLevel")); }
void Saver::CarHandlingLevelSet(int carId, int level) { store().setInt(carKey(carId, "HandlingLevel"), level); }
int Saver::CarBrakingLevelGet(int carId) { return store().getInt(carKey(carId, "BrakingLevel")); }
void Saver::CarBrakingLevelSet(int carId, int level) { store().setInt(carKey(carId, "BrakingLevel"), level); }
int Saver::CarCurWheelNoGet(int carId) { return store().getInt(carKey(carId, "CurWheel")); }
void Saver::CarCurWheelNoSet(int carId, int wheelNo) { store().setInt(carKey(carId, "CurWheel"), wheelNo); }
int Saver::CarCurVinylNoGet(int carId) { return store().getInt(carKey(carId, "CurVinyl")); }
void Saver::CarCurVinylNoSet(int carId, int vinylNo) { store().setInt(carKey(carId, "CurVinyl"), vinylNo); }
// The item number comes before the car id here, while carItemKey() takes the car id first. Both
// are plain ints, so a swapped call compiles and reads another car's flag.
bool Saver::CarWheelAvailableGet(int wheelNo, int carId) { return readBool(carItemKey(carId, "_wheel", wheelNo)); }
void Saver::CarWheelAvailableSet(int wheelNo, int carId, bool available) {
  writeBool(carItemKey(carId, "_wheel", wheelNo), available);
}
bool Saver::CarVinylAvailableGet(int vinylNo, int carId) { return readBool(carItemKey(carId, "_vinyl", vinylNo)); }
void Saver::CarVinylAvailableSet(int vinylNo, int carId, bool available) {
  writeBool(carItemKey(carId, "_vinyl", vinylNo), available);
}
// The id goes at the end of this key: car 7 gives "carAvailable7", so carKey() cannot build it.
bool Saver::CarAvailableGet(int carId) { return readBool("carAvailable" + std::to_string(carId)); }
void Saver::CarAvailableSet(int carId, bool available) {
  writeBool("carAvailable" + std::to_string(carId), available);
}

// Saved texts -----------------------------------------------------------------------------

std::optional<ControllerMode> Saver::steeringModeFromText(const std::string& text) {
  // Empty text is what a player without a saved choice has, so it means TILT and not an error. The
  // comparison is case-sensitive.
  if (text.empty() || text == "TILT") return ControllerMode::TILT;
  if (text == "TOUCH") return ControllerMode::TOUCH;
  if (text == "ANALOG") return ControllerMode::ANALOG;
  // Unknown text gives no mode, leaving the fallback to the caller.
  return std::nullopt;
}

// Has no failure result: any text other than "MANUAL" or an empty one, even "manual", reads as
// AUTO.
AccelerationMode Saver::accelerationModeFromText(const std::string& text) {
  return (text.empty() || text == "MANUAL") ? AccelerationMode::MANUAL : AccelerationMode::AUTO;
}

// Returns the same words that steeringModeFromText() accepts, so a saved mode reads back
// unchanged. Change both together.
const char* Saver::toText(ControllerMode mode) {
  switch (mode) {
    case ControllerMode::TILT: return "TILT";
    case ControllerMode::TOUCH: return "TOUCH";
    case ControllerMode::ANALOG: return "ANALOG";
  }
  // A value outside the enumeration is written as "TILT", the mode that empty text also gives.
  return "TILT";
}

const char* Saver::toText(AccelerationMode mode) {
  return mode == AccelerationMode::AUTO ? "AUTO" : "MANUAL";
}

// Only 0 gives LOW. A stored 7 is reported and becomes HIGH, as does a negative number; the stored
// value itself is not corrected, so the warning returns on the next read.
GfxQuality Saver::gfxQualityFromStored(int stored) {
  if (stored != 0 && stored != 1) {
    eng::log::warn("Saved graphics quality " + std::to_string(stored) + " is not 0 or 1; using HIGH.");
  }
  return stored == 0 ? GfxQuality::LOW : GfxQuality::HIGH;
}

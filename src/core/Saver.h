// Saver: the one way the game reads and writes what outlives the process (settings, coins,
// best scores, bought cars, per-car upgrades and paint). It keeps nothing itself: every
// accessor goes straight to the process preference store (eng::Prefs::get()), so callers
// keep their own copies.
//
// The key strings and encodings are the saved format of existing installations and must not
// change, misspellings included ("firtPlayedDate"):
//   - an absent key reads as 0, 0.0 or "";
//   - booleans are stored as the integers 1 and 0 and read true only for exactly 1;
//   - ids inside keys are plain decimal ("car-1SpeedLevel" for id -1);
//   - dates are the decimal text of a packed 64-bit value (see packDate).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ratio>
#include <string>

#include "core/Enums.h"
#include "platform/core/Math.h"

// The saved dates count 100-nanosecond ticks.
using DateTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using DateTime = std::chrono::time_point<std::chrono::system_clock, DateTicks>;

// The kind bits of a packed date.
enum class DateKind : std::int32_t { Unspecified = 0, Utc = 1, Local = 2 };

// A saved date. For Utc and Local dates `time` is the UTC instant (a Local date is packed
// from its UTC instant); for Unspecified dates it is the wall-clock reading as saved.
struct SavedDate {
  DateTime time{};
  DateKind kind = DateKind::Unspecified;
  bool operator==(const SavedDate&) const = default;
};

class Saver {
 public:
  Saver() = delete;

  // Settings and progress -------------------------------------------------------------------
  static float getMusicVolume();
  static void setMusicVolume(float volume);
  static float getSoundVolume();
  static void setSoundVolume(float volume);
  static bool getPlayedOnce();
  static void setPlayedOnce(bool played);
  static int getLastSelectedCarID();
  static void setLastSelectedCarID(int carId);
  static bool getPlayedTutorial();
  static void setPlayedTutorial(bool played);
  static bool getPlayedAutoAccTutorial();
  static void setPlayedAutoAccTutorial(bool played);
  static bool getPlayedSpeedTutorial();
  static void setPlayedSpeedTutorial(bool played);
  static float getBestExtremeScoreNormal();
  static void setBestExtremeScoreNormal(float score);
  static float getBestSprintScoreNormal();
  static void setBestSprintScoreNormal(float score);
  static float getBestTimeAttackScoreNormal();
  static void setBestTimeAttackScoreNormal(float score);
  static float getBestPoliceChaseScore();
  static void setBestPoliceChaseScore(float score);
  // "TILT", "TOUCH" or "ANALOG"; see steeringModeFromText.
  static std::string getSteeringMode();
  static void setSteeringMode(const std::string& mode);
  // "MANUAL" or "AUTO"; see accelerationModeFromText.
  static std::string getAccelerationMode();
  static void setAccelerationMode(const std::string& mode);
  // The label language by name ("English"); "" until one is chosen.
  static std::string getLanguage();
  static void setLanguage(const std::string& language);
  static int getTimesPlayedAtRateMe();
  static void setTimesPlayedAtRateMe(int times);
  static int getTimesPlayed();
  // Adds `increment` to the stored count (it is not a new total).
  static void setTimesPlayed(int increment);
  static bool getInstagramFollowed();
  static void setInstagramFollowed(bool followed);
  static bool getTwitterFollowed();
  static void setTwitterFollowed(bool followed);
  static bool getRated();
  static void setRated(bool rated);
  // A plain integer, not a boolean.
  static int getRatedApp();
  static void setRatedApp(int rated);
  static bool getYoutubeSubscribed();
  static void setYoutubeSubscribed(bool subscribed);
  static bool getPrivacyAccepted();
  static void setPrivacyAccepted(bool accepted);
  static float getCalibrationOffset();
  static void setCalibrationOffset(float offset);
  static int getVersionBundle();
  static void setVersionBundle(int version);
  static bool getLeftHandTrafficEnabled();
  static void setLeftHandTrafficEnabled(bool enabled);
  static float getTrafficDensity();
  static void setTrafficDensity(float density);
  static bool getShouldAuthGoogle();
  static void setShouldAuthGoogle(bool should);
  static bool getTriedToMigrate();
  static void setTriedToMigrate(bool tried);
  static bool getLocation3Available();
  static void setLocation3Available(bool available);
  static bool getLocation4Available();
  static void setLocation4Available(bool available);
  static bool getLocationRainyAvailable();
  static void setLocationRainyAvailable(bool available);
  static bool getLocationAutumnAvailable();
  static void setLocationAutumnAvailable(bool available);
  // The coin balance as stored (an old install may hold a negative one).
  static int getTotalMoney();
  // A negative balance is stored as 0.
  static void setTotalMoney(int money);
  static bool getAuthenticatedToGoogleOnce();
  static void setAuthenticatedToGoogleOnce(bool once);
  static bool getGoogleFirstVersionPlayedOnce();
  static void setGoogleFirstVersionPlayedOnce(bool once);
  // The graphics quality as a GfxQuality value; see gfxQualityFromStored.
  static int getGoogleGFXQuality();
  static void setGoogleGFXQuality(int quality);

  // Banks coins: the stored balance plus moneyToAdd, never below 0. A sum past the int range
  // stays at the largest balance instead of wrapping round to a negative (and so to 0).
  static void increaseTotalMoney(int moneyToAdd);

  // Asks the store to write to disk now (and to try again what the disk refused earlier).
  static void flush();
  // True when every change made this session is on disk.
  static bool allSaved();
  // Why progress is not being saved, in a few plain words for the player ("the disk is
  // full"); empty while saving works.
  static const std::string& saveProblem();

  // Dates -----------------------------------------------------------------------------------
  // 1990-01-01 00:00:00 when the key is absent or empty; a text that is not a valid packed
  // date is reported and reads as that default too (the stored text is left as it is).
  static SavedDate FirstPlayedDateGet();
  // FirstPlayedDateGet() plus half an hour when absent or empty.
  static SavedDate NextDailyDateGet();
  static SavedDate StarterKitFirstSeeDateGet();

  // The packed form: the low 62 bits count ticks since 0001-01-01 00:00, the top two bits
  // hold the kind (3, a local date in a repeated daylight-saving hour, reads as Local).
  // Local dates store their UTC ticks, wrapped into the 62 bits when negative.
  static std::int64_t packDate(const SavedDate& date);
  // nullopt when the ticks lie outside 0001-01-01 .. 9999-12-31.
  static std::optional<SavedDate> unpackDate(std::int64_t packed);

  // Per car ---------------------------------------------------------------------------------
  // The colour picker's thumb position from which the paint is rebuilt. The getters return
  // (x, y, 0); when the x key is absent the part's default: body and wheel (-244, -48),
  // glass (244, -48).
  static void CarCustomColorBodySet(int carID, eng::Vec2 thumPos);
  static eng::Vec3 CarCustomColorBodyGet(int carID);
  static void CarCustomColorWheelSet(int carID, eng::Vec2 thumPos);
  static eng::Vec3 CarCustomColorWheelGet(int carID);
  static void CarCustomColorGlassSet(int carID, eng::Vec2 thumPos);
  static eng::Vec3 CarCustomColorGlassGet(int carID);

  static int CarMaxSpeedLevelGet(int carId);
  static void CarMaxSpeedLevelSet(int carId, int level);
  static int CarAccelerationLevelGet(int carId);
  static void CarAccelerationLevelSet(int carId, int level);
  static int CarHandlingLevelGet(int carId);
  static void CarHandlingLevelSet(int carId, int level);
  static int CarBrakingLevelGet(int carId);
  static void CarBrakingLevelSet(int carId, int level);
  static int CarCurWheelNoGet(int carId);
  static void CarCurWheelNoSet(int carId, int wheelNo);
  static int CarCurVinylNoGet(int carId);
  static void CarCurVinylNoSet(int carId, int vinylNo);
  static bool CarWheelAvailableGet(int wheelNo, int carId);
  static void CarWheelAvailableSet(int wheelNo, int carId, bool available);
  static bool CarVinylAvailableGet(int vinylNo, int carId);
  static void CarVinylAvailableSet(int vinylNo, int carId, bool available);
  static bool CarAvailableGet(int carId);
  static void CarAvailableSet(int carId, bool available);

  // Saved texts and their registry values ---------------------------------------------------
  // "" and "TILT" are tilt, "TOUCH" and "ANALOG" the others; any other text selects no mode
  // (the reader keeps the one it has).
  static std::optional<ControllerMode> steeringModeFromText(const std::string& text);
  // "" and "MANUAL" are manual; anything else is automatic.
  static AccelerationMode accelerationModeFromText(const std::string& text);
  static const char* toText(ControllerMode mode);
  static const char* toText(AccelerationMode mode);
  // 0 is LOW; any other value is HIGH, as the settings screen shows it (a value other than
  // 0 or 1 is reported).
  static GfxQuality gfxQualityFromStored(int stored);

 private:
  // The boolean writer: stores 1 or 0; false if the store failed (reported, never thrown).
  static bool writeBool(const std::string& key, bool value);
  // True only when the key holds exactly 1.
  static bool readBool(const std::string& key);
};

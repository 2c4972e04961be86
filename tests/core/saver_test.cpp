// Saver against a fresh in-memory store: the stored key strings and encodings are the save
// format of existing installations, so the tests look at the raw store, not only at Saver.
#include "core/Saver.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace {

using namespace std::chrono;

// Fixture that swaps the global preference store for an empty in-memory one and collects log
// lines. Tests write through Saver and inspect store_, or plant raw values in store_ and read
// through Saver, so a wrong key or encoding cannot hide behind a setter and getter that merely
// agree with each other.
class SaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = &eng::Prefs::get();
    eng::Prefs::set(&store_);
    // The sink refers to this fixture's logged_, so TearDown must remove it before the fixture
    // goes away.
    previousSink_ = eng::log::setSink([this](eng::log::Level, const std::string& line) { logged_.push_back(line); });
  }
  void TearDown() override {
    eng::log::setSink(previousSink_);
    // Saver works through the global store, which must stop pointing at store_ before that member
    // is destroyed.
    eng::Prefs::set(previous_);
  }

  eng::MemoryPrefStore store_;
  std::vector<std::string> logged_;

 private:
  eng::PrefStore* previous_ = nullptr;
  eng::log::Sink previousSink_;
};

// Builds the expected value for dates that carry no time zone kind: a day plus an optional time of
// day, converted to DateTicks.
SavedDate unspecified(sys_days day, minutes time = minutes{0}) {
  return {time_point_cast<DateTicks>(day + time), DateKind::Unspecified};
}

// Booleans ---------------------------------------------------------------------------------

struct BoolKey {
  // The exact stored key, written out as a literal so that renaming a function cannot silently
  // change the save format.
  const char* key;
  void (*set)(bool);
  bool (*get)();
};

// One row per flag: key, setter, getter. All setters share one signature and so do all getters, so
// the compiler accepts a function paired with the wrong key; only the test run reveals it.
// Spellings such as the all-lower-case "privacyaccepted" are part of the format and must stay as
// they are.
const BoolKey kBoolKeys[] = {
    {"playedOnce", Saver::setPlayedOnce, Saver::getPlayedOnce},
    {"playedTutorial", Saver::setPlayedTutorial, Saver::getPlayedTutorial},
    {"playedAutoAccTutorial", Saver::setPlayedAutoAccTutorial, Saver::getPlayedAutoAccTutorial},
    {"playedSpeedTutorial", Saver::setPlayedSpeedTutorial, Saver::getPlayedSpeedTutorial},
    {"instagramFollowed", Saver::setInstagramFollowed, Saver::getInstagramFollowed},
    {"twitterFollowed", Saver::setTwitterFollowed, Saver::getTwitterFollowed},
    {"rated", Saver::setRated, Saver::getRated},
    {"youtubeSubscribed", Saver::setYoutubeSubscribed, Saver::getYoutubeSubscribed},
    {"privacyaccepted", Saver::setPrivacyAccepted, Saver::getPrivacyAccepted},
    {"leftHandTrafficEnabled", Saver::setLeftHandTrafficEnabled, Saver::getLeftHandTrafficEnabled},
    {"shouldAuthGoogle", Saver::setShouldAuthGoogle, Saver::getShouldAuthGoogle},
    {"triedToMigrate", Saver::setTriedToMigrate, Saver::getTriedToMigrate},
    {"location3Available", Saver::setLocation3Available, Saver::getLocation3Available},
    {"location4Available", Saver::setLocation4Available, Saver::getLocation4Available},
    {"locationRainyAvailable", Saver::setLocationRainyAvailable, Saver::getLocationRainyAvailable},
    {"locationAutumnAvailable", Saver::setLocationAutumnAvailable, Saver::getLocationAutumnAvailable},
    {"authenticatedToGoogleOnce", Saver::setAuthenticatedToGoogleOnce, Saver::getAuthenticatedToGoogleOnce},
    {"googleFirstVersionPlayedOnce", Saver::setGoogleFirstVersionPlayedOnce,
     Saver::getGoogleFirstVersionPlayedOnce},
};

// Takes every flag through the same steps: absent reads false, true is stored as 1, and false is
// stored as an explicit 0 without removing the key.
TEST_F(SaverTest, BooleansAreStoredAsOneAndZeroAndReadTrueOnlyForOne) {
  for (const BoolKey& k : kBoolKeys) {
    SCOPED_TRACE(k.key);
    EXPECT_FALSE(k.get()) << "fresh store";
    k.set(true);
    EXPECT_EQ(store_.getInt(k.key), 1);
    EXPECT_TRUE(k.get());
    k.set(false);
    EXPECT_TRUE(store_.hasKey(k.key));
    EXPECT_EQ(store_.getInt(k.key), 0);
    // Reading compares with exactly 1, so other non-zero numbers count as false.
    for (int stored : {2, -1}) {
      store_.setInt(k.key, stored);
      EXPECT_FALSE(k.get()) << "stored " << stored;
    }
    store_.setString(k.key, "1");  // the right text, the wrong type
    EXPECT_FALSE(k.get());
  }
}

// Plain values -----------------------------------------------------------------------------

struct FloatKey {
  const char* key;
  void (*set)(float);
  float (*get)();
};

// These settings and scores share one plain float encoding, so adding a value of this kind takes
// only a new row.
const FloatKey kFloatKeys[] = {
    {"musicVolume", Saver::setMusicVolume, Saver::getMusicVolume},
    {"soundVolume", Saver::setSoundVolume, Saver::getSoundVolume},
    {"bestExtremeScoreNormal", Saver::setBestExtremeScoreNormal, Saver::getBestExtremeScoreNormal},
    {"bestSprintScoreNormal", Saver::setBestSprintScoreNormal, Saver::getBestSprintScoreNormal},
    {"bestTimeAttackScoreNormal", Saver::setBestTimeAttackScoreNormal, Saver::getBestTimeAttackScoreNormal},
    {"bestPoliceChaseScore", Saver::setBestPoliceChaseScore, Saver::getBestPoliceChaseScore},
    {"calibrationOffset", Saver::setCalibrationOffset, Saver::getCalibrationOffset},
    {"trafficDensity", Saver::setTrafficDensity, Saver::getTrafficDensity},
};

struct IntKey {
  const char* key;
  void (*set)(int);
  int (*get)();
};

// timesPlayed is left out because its setter adds to the stored number, which the set-then-compare
// steps below would not fit. "ratedApp" here is an integer, separate from the boolean "rated"
// above.
const IntKey kIntKeys[] = {
    {"lastSelectedCarID", Saver::setLastSelectedCarID, Saver::getLastSelectedCarID},
    {"timesPlayedAtRateMe", Saver::setTimesPlayedAtRateMe, Saver::getTimesPlayedAtRateMe},
    {"ratedApp", Saver::setRatedApp, Saver::getRatedApp},
    {"VersionBundle", Saver::setVersionBundle, Saver::getVersionBundle},
    {"googleGFXQuality", Saver::setGoogleGFXQuality, Saver::getGoogleGFXQuality},
};

struct StringKey {
  const char* key;
  void (*set)(const std::string&);
  std::string (*get)();
};

const StringKey kStringKeys[] = {
    {"steeringMode", Saver::setSteeringMode, Saver::getSteeringMode},
    {"accelerationMode", Saver::setAccelerationMode, Saver::getAccelerationMode},
    {"language", Saver::setLanguage, Saver::getLanguage},
};

// Each row is checked in both directions: set through Saver and read raw, then written raw and
// read through Saver. A setter and getter sharing the same misspelt key would pass a plain round
// trip but fail here.
TEST_F(SaverTest, ValuesReadTheirDefaultOnAFreshStoreAndAreStoredUnderTheirKey) {
  for (const FloatKey& k : kFloatKeys) {
    SCOPED_TRACE(k.key);
    // An absent key reads as zero, or as empty text in the string loop below.
    EXPECT_EQ(k.get(), 0.0f);
    k.set(0.75f);
    EXPECT_EQ(store_.getFloat(k.key), 0.75f);
    // A negative number must come back unchanged even for the volumes, so the getters do no
    // clamping. Both 0.75 and -3.5 are exact in binary, which is why plain equality works.
    store_.setFloat(k.key, -3.5f);
    EXPECT_EQ(k.get(), -3.5f);
  }
  for (const IntKey& k : kIntKeys) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(k.get(), 0);
    k.set(-7);
    EXPECT_EQ(store_.getInt(k.key), -7);
    store_.setInt(k.key, 12);
    EXPECT_EQ(k.get(), 12);
  }
  for (const StringKey& k : kStringKeys) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(k.get(), "");
    // The same words are used for all three keys, language included: the setters store any text,
    // and the meaning of a mode word is worked out separately by steeringModeFromText and
    // accelerationModeFromText.
    k.set("TOUCH");
    EXPECT_EQ(store_.getString(k.key), "TOUCH");
    store_.setString(k.key, "English");
    EXPECT_EQ(k.get(), "English");
  }
}

// Coins and counters -----------------------------------------------------------------------

TEST_F(SaverTest, TotalMoneyIsNeverStoredBelowZeroAndBankingAdds) {
  struct Case {
    const char* what;
    int start;       // stored balance before
    int add;         // increaseTotalMoney argument
    int expected;    // stored after
  };
  const Case cases[] = {
      {"earning", 50, 250, 300},
      {"losing more than the balance", 50, -100, 0},
      {"an old negative balance", -40, 100, 60},
      {"past the int range stays at the top instead of wrapping to 0", INT_MAX - 10, 100, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written raw because setTotalMoney would turn the negative starting balance into 0.
    store_.setInt("totalMoney", c.start);
    Saver::increaseTotalMoney(c.add);
    EXPECT_EQ(store_.getInt("totalMoney"), c.expected);
    EXPECT_EQ(Saver::getTotalMoney(), c.expected);
  }

  // The lower limit applies to setting a balance directly as well as to banking.
  Saver::setTotalMoney(-5);
  EXPECT_EQ(store_.getInt("totalMoney"), 0);
  Saver::setTotalMoney(1234);
  EXPECT_EQ(store_.getInt("totalMoney"), 1234);
}

// Despite its name, setTimesPlayed adds its argument to the count: two calls with 1 give 2.
// Callers must pass the number of new runs, not the new total. At INT_MAX the count stays put
// instead of overflowing.
TEST_F(SaverTest, FreshStoreReadsNoMoneyAndTimesPlayedSetterAdds) {
  EXPECT_EQ(Saver::getTotalMoney(), 0);
  Saver::setTimesPlayed(1);
  Saver::setTimesPlayed(1);
  EXPECT_EQ(store_.getInt("timesPlayed"), 2);
  EXPECT_EQ(Saver::getTimesPlayed(), 2);
  store_.setInt("timesPlayed", INT_MAX);
  Saver::setTimesPlayed(1);
  EXPECT_EQ(Saver::getTimesPlayed(), INT_MAX);
}

// Per-car keys ------------------------------------------------------------------------------

TEST_F(SaverTest, PerCarKeysPutTheIdWhereTheSavedFormatHasIt) {
  struct Case {
    const char* key;
    // A captureless lambda converts to a plain function pointer, so the car and item numbers are
    // fixed inside each row and must match its key.
    void (*write)();  // writes 5, or true, for the car (and item) in the key
    int (*read)();    // reads it back, booleans as 0 or 1
    int stored;       // what the store holds after the write
  };
  const Case cases[] = {
      {"car7SpeedLevel", [] { Saver::CarMaxSpeedLevelSet(7, 5); }, [] { return Saver::CarMaxSpeedLevelGet(7); }, 5},
      {"car12SpeedLevel", [] { Saver::CarMaxSpeedLevelSet(12, 5); }, [] { return Saver::CarMaxSpeedLevelGet(12); },
       5},
      {"car-1SpeedLevel", [] { Saver::CarMaxSpeedLevelSet(-1, 5); }, [] { return Saver::CarMaxSpeedLevelGet(-1); },
       5},
      {"car7AccelerationLevel", [] { Saver::CarAccelerationLevelSet(7, 5); },
       [] { return Saver::CarAccelerationLevelGet(7); }, 5},
      {"car7HandlingLevel", [] { Saver::CarHandlingLevelSet(7, 5); }, [] { return Saver::CarHandlingLevelGet(7); },
       5},
      {"car7BrakingLevel", [] { Saver::CarBrakingLevelSet(7, 5); }, [] { return Saver::CarBrakingLevelGet(7); }, 5},
      {"car7CurWheel", [] { Saver::CarCurWheelNoSet(7, 5); }, [] { return Saver::CarCurWheelNoGet(7); }, 5},
      {"car7CurVinyl", [] { Saver::CarCurVinylNoSet(7, 5); }, [] { return Saver::CarCurVinylNoGet(7); }, 5},
      {"car7_wheel3", [] { Saver::CarWheelAvailableSet(3, 7, true); },
       [] { return int(Saver::CarWheelAvailableGet(3, 7)); }, 1},
      {"car7_vinyl3", [] { Saver::CarVinylAvailableSet(3, 7, true); },
       [] { return int(Saver::CarVinylAvailableGet(3, 7)); }, 1},
      {"carAvailable7", [] { Saver::CarAvailableSet(7, true); }, [] { return int(Saver::CarAvailableGet(7)); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Starts each row from an empty store, so the read of 0 and the key check concern this row's
    // write alone.
    store_.deleteAll();
    EXPECT_EQ(c.read(), 0) << "fresh store";
    c.write();
    EXPECT_TRUE(store_.hasKey(c.key));
    EXPECT_EQ(store_.getInt(c.key), c.stored);
    EXPECT_EQ(c.read(), c.stored);
  }

  // Car availability follows the same rule as the other booleans: only 1 means true.
  store_.setInt("carAvailable7", 2);
  EXPECT_FALSE(Saver::CarAvailableGet(7));
}

// The x key decides whether a position counts as saved. With y alone the stored 30 is ignored and
// the default (-244, -48) is returned; with x alone the missing y reads as 0, giving (12, 0), and
// the default y is not used. Glass has its own default, with x at +244.
TEST_F(SaverTest, ColourPositionsAreReadOnlyWhenTheXKeyIsPresent) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, float>> stored;
    eng::Vec3 (*get)(int);
    eng::Vec3 expected;
  };
  const Case cases[] = {
      {"body, nothing stored", {}, Saver::CarCustomColorBodyGet, {-244, -48, 0}},
      {"wheel, nothing stored", {}, Saver::CarCustomColorWheelGet, {-244, -48, 0}},
      {"glass, nothing stored", {}, Saver::CarCustomColorGlassGet, {244, -48, 0}},
      {"body, y alone", {{"7thumbybody", 30}}, Saver::CarCustomColorBodyGet, {-244, -48, 0}},
      {"body, x alone", {{"7thumbxbody", 12}}, Saver::CarCustomColorBodyGet, {12, 0, 0}},
      {"wheel, both", {{"7thumbxwheel", 1}, {"7thumbywheel", 2}}, Saver::CarCustomColorWheelGet, {1, 2, 0}},
      {"glass, both", {{"7thumbxglass", -3}, {"7thumbyglass", 4}}, Saver::CarCustomColorGlassGet, {-3, 4, 0}},
      {"another car's keys", {{"8thumbxbody", 5}, {"8thumbybody", 6}}, Saver::CarCustomColorBodyGet,
       {-244, -48, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store_.deleteAll();
    // Planted raw, because the Saver setters take both coordinates at once and could not leave
    // only one key behind.
    for (const auto& [key, value] : c.stored) store_.setFloat(key, value);
    EXPECT_EQ(c.get(7), c.expected);
  }

  // The writing direction: each setter must store both coordinates under its own part's pair of
  // keys, with the car id in front, even when the id is -1.
  store_.deleteAll();
  Saver::CarCustomColorBodySet(7, {10.5f, -20.25f});
  Saver::CarCustomColorWheelSet(7, {1, 2});
  Saver::CarCustomColorGlassSet(-1, {3, 4});
  EXPECT_EQ(store_.getFloat("7thumbxbody"), 10.5f);
  EXPECT_EQ(store_.getFloat("7thumbybody"), -20.25f);
  EXPECT_EQ(store_.getFloat("7thumbxwheel"), 1.0f);
  EXPECT_EQ(store_.getFloat("7thumbywheel"), 2.0f);
  EXPECT_EQ(store_.getFloat("-1thumbxglass"), 3.0f);
  EXPECT_EQ(store_.getFloat("-1thumbyglass"), 4.0f);
  // Only x and y are stored, so the third component comes back as 0.
  EXPECT_EQ(Saver::CarCustomColorBodyGet(7), eng::Vec3(10.5f, -20.25f, 0.0f));
}

// Dates --------------------------------------------------------------------------------------

constexpr sys_days kDay1990 = sys_days{year{1990} / 1 / 1};

// The daily date has no fixed default of its own; it is derived as the first-played date plus 30
// minutes. With nothing stored that is 1990-01-01 00:30, and with 2021-03-04 stored it is 00:30 on
// that day.
TEST_F(SaverTest, DatesDefaultTo1990AndTheDailyDateHalfAnHourLater) {
  EXPECT_EQ(Saver::FirstPlayedDateGet(), unspecified(kDay1990));
  EXPECT_EQ(Saver::StarterKitFirstSeeDateGet(), unspecified(kDay1990));
  EXPECT_EQ(Saver::NextDailyDateGet(), unspecified(kDay1990, minutes{30}));

  // An empty text is as absent; the daily date follows the stored first-played date.
  store_.setString("nextDailyDate", "");
  // The key is spelt "firtPlayedDate" in the saved format, and a corrected spelling would no
  // longer find existing dates.
  store_.setString("firtPlayedDate", std::to_string(Saver::packDate(unspecified(sys_days{year{2021} / 3 / 4}))));
  EXPECT_EQ(Saver::NextDailyDateGet(), unspecified(sys_days{year{2021} / 3 / 4}, minutes{30}));
  // An absent or empty date is an ordinary state and must not be logged, unlike the unreadable
  // texts tested further down.
  EXPECT_TRUE(logged_.empty());
}

// The text is a signed 64-bit decimal whose low 62 bits hold 100-nanosecond ticks and whose top
// two bits hold the kind. The Utc row is the 1990 tick count plus 2^62. The Local rows have the
// highest bit set, so they print as negative numbers. Spaces around the number and a leading plus
// sign are accepted.
TEST_F(SaverTest, DatesAreReadFromTheirPackedText) {
  // Expected back at 13:05 exactly as the stored ticks say: the Local kind is kept as a label and
  // no zone shift is applied on reading.
  const auto june15 = time_point_cast<DateTicks>(sys_days{year{2020} / 6 / 15} + hours{13} + minutes{5});
  struct Case {
    const char* text;
    SavedDate expected;
  };
  const Case cases[] = {
      // Ticks of 1990-01-01 counted from 0001-01-01.
      {"627667488000000000", unspecified(kDay1990)},
      {" +627667488000000000 ", unspecified(kDay1990)},
      {"5239353506427387904", {time_point_cast<DateTicks>(kDay1990), DateKind::Utc}},
      {"-8586093805854775808", {june15, DateKind::Local}},
      // A local date three hours before tick 0 in UTC, stored wrapped.
      {"-4611686126427387904", {time_point_cast<DateTicks>(sys_days{year{1} / 1 / 1} - hours{3}), DateKind::Local}},
  };
  // All three dates share one encoding, so every text is tried under every key, and the key picks
  // the getter to call.
  for (const char* key : {"firtPlayedDate", "starterKitFirstSeeDate", "nextDailyDate"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(key) + " = " + c.text);
      store_.setString(key, c.text);
      const SavedDate read = std::string(key) == "firtPlayedDate"      ? Saver::FirstPlayedDateGet()
                             : std::string(key) == "nextDailyDate"     ? Saver::NextDailyDateGet()
                                                                       : Saver::StarterKitFirstSeeDateGet();
      EXPECT_EQ(read, c.expected);
      // Packs the expected date, not the text, since the padded row would not reproduce its spaces
      // and plus sign.
      EXPECT_EQ(Saver::unpackDate(Saver::packDate(c.expected)), c.expected) << "round trip";
    }
    // The daily date falls back on the first-played one, so leftovers from one key could influence
    // the reads of the next.
    store_.deleteKey(key);
  }
  // A round trip would also succeed with any other reversible encoding; this fixes the packed
  // number itself.
  EXPECT_EQ(Saver::packDate(unspecified(kDay1990)), 627667488000000000ll);
  EXPECT_TRUE(logged_.empty());
}

// Four ways to be unreadable: no number at all, trailing letters, 2^63, which is one past the
// largest signed 64-bit value, and the tick count of 10000-01-01, one past the last tick of year
// 9999. The bad first-played text also reaches the daily date, which then reads as the default
// plus 30 minutes.
TEST_F(SaverTest, ABadDateTextIsReportedReadsAsTheDefaultAndIsKept) {
  for (const char* bad : {"yesterday", "12abc", "9223372036854775808", "3155378976000000000"}) {
    SCOPED_TRACE(bad);
    logged_.clear();
    store_.setString("firtPlayedDate", bad);
    EXPECT_EQ(Saver::FirstPlayedDateGet(), unspecified(kDay1990));
    EXPECT_EQ(Saver::NextDailyDateGet(), unspecified(kDay1990, minutes{30}));
    // ASSERT rather than EXPECT, because front() on an empty list would be undefined.
    ASSERT_FALSE(logged_.empty());
    EXPECT_NE(logged_.front().find("firtPlayedDate"), std::string::npos) << logged_.front();
    // Reading must not overwrite the text with the default, so the stored value survives for a
    // later look.
    EXPECT_EQ(store_.getString("firtPlayedDate"), bad);
  }
}

// Saved texts ----------------------------------------------------------------------------------

TEST_F(SaverTest, SavedModeTextsMapToRegistryValues) {
  struct Steering {
    const char* text;
    std::optional<ControllerMode> mode;
  };
  const Steering steering[] = {
      {"", ControllerMode::TILT},        {"TILT", ControllerMode::TILT}, {"TOUCH", ControllerMode::TOUCH},
      {"ANALOG", ControllerMode::ANALOG}, {"touch", std::nullopt},       {"JOYSTICK", std::nullopt},
  };
  for (const Steering& s : steering) EXPECT_EQ(Saver::steeringModeFromText(s.text), s.mode) << s.text;

  struct Acceleration {
    const char* text;
    AccelerationMode mode;
  };
  const Acceleration acceleration[] = {
      {"", AccelerationMode::MANUAL}, {"MANUAL", AccelerationMode::MANUAL},
      {"AUTO", AccelerationMode::AUTO}, {"manual", AccelerationMode::AUTO},
  };
  for (const Acceleration& a : acceleration) EXPECT_EQ(Saver::accelerationModeFromText(a.text), a.mode) << a.text;

  // Whatever toText writes must be read back as the same mode, or a saved choice would change on
  // the next start.
  for (ControllerMode m : {ControllerMode::TILT, ControllerMode::TOUCH, ControllerMode::ANALOG}) {
    EXPECT_EQ(Saver::steeringModeFromText(Saver::toText(m)), m);
  }
  for (AccelerationMode m : {AccelerationMode::MANUAL, AccelerationMode::AUTO}) {
    EXPECT_EQ(Saver::accelerationModeFromText(Saver::toText(m)), m);
  }

  EXPECT_EQ(Saver::gfxQualityFromStored(0), GfxQuality::LOW);
  EXPECT_EQ(Saver::gfxQualityFromStored(1), GfxQuality::HIGH);
  EXPECT_TRUE(logged_.empty());
  // An unexpected number still selects HIGH but leaves one log line; 0 and 1 passed silently
  // above.
  EXPECT_EQ(Saver::gfxQualityFromStored(7), GfxQuality::HIGH);
  EXPECT_EQ(logged_.size(), 1u);
}

// Saving that fails is said, not hidden: a run banked while another copy holds the save folder
// is reported unsaved with the reason, and the folder keeps the other copy's balance.
TEST(SaverSavingTest, CoinsBankedWhereTheyCannotBeSavedAreReportedUnsaved) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("redline-saver-" + std::to_string(getpid()));
  const eng::log::Sink previousSink = eng::log::setSink([](eng::log::Level, const std::string&) {});
  {
    // Opening order matters: the first store to open gets the folder. The second still opens, so
    // the game can run, but its changes stay in memory.
    auto holder = eng::SqlitePrefStore::open(dir);
    ASSERT_NE(holder, nullptr);
    // Written before the second store opens, so that store starts from 300 and 300 + 464 = 764
    // below.
    holder->setInt("totalMoney", 300);
    auto mine = eng::SqlitePrefStore::open(dir);
    ASSERT_NE(mine, nullptr);
    eng::PrefStore* previous = &eng::Prefs::get();
    eng::Prefs::set(mine.get());
    // Nothing has been changed through this store yet, so there is nothing unsaved to report, even
    // though the folder is already taken.
    EXPECT_TRUE(Saver::allSaved());
    Saver::increaseTotalMoney(464);
    // Forces the save attempt now, so the checks that follow see its outcome.
    Saver::flush();
    EXPECT_EQ(Saver::getTotalMoney(), 764) << "the game goes on with its own balance";
    EXPECT_FALSE(Saver::allSaved());
    EXPECT_EQ(Saver::saveProblem(), "another copy of Redline is using the save folder");
    // The global pointer must be moved off mine before the block ends and destroys that store.
    eng::Prefs::set(previous);
    EXPECT_EQ(holder->getInt("totalMoney"), 300);
  }
  {
    // Both stores are closed by now, so this reads what really reached the disk: the holder's 300,
    // untouched by the 764.
    auto again = eng::SqlitePrefStore::open(dir);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getInt("totalMoney"), 300);
  }
  eng::log::setSink(previousSink);
  // Comes after the last block, so no store still has the folder open when it is deleted.
  std::filesystem::remove_all(dir);
}

}  // namespace


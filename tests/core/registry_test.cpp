// The game registry's pure rules: stat formulas, scene names, flares, the start-up money
// rule, the run-scene resets and the menu debounce.
#include "core/GameRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Saver.h"
#include "platform/core/Log.h"
#include "platform/prefs/MemoryPrefStore.h"

namespace {


// Fixture that gives a test process-start registry values, an empty in-memory preference store in
// place of the global one, and a list of the log lines written. The registry, the store pointer
// and the log sink are process-wide, so whatever SetUp replaces, TearDown has to put back or the
// next test inherits it.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameRegistry();
    previous_ = &eng::Prefs::get();
    eng::Prefs::set(&store_);
    // The sink captures this, so it must not outlive the fixture; setSink hands back the old sink,
    // which TearDown reinstalls.
    previousSink_ = eng::log::setSink([this](eng::log::Level, const std::string& line) { logged_.push_back(line); });
  }
  void TearDown() override {
    eng::log::setSink(previousSink_);
    // The global pointer has to leave store_ before the fixture, and store_ with it, is destroyed.
    eng::Prefs::set(previous_);
    resetGameRegistry();
  }

  eng::MemoryPrefStore store_;
  std::vector<std::string> logged_;

 private:
  eng::PrefStore* previous_ = nullptr;
  eng::log::Sink previousSink_;
};

// The rows fit straight lines: top speed and acceleration are 9 + 1.7 × level, strafe is 710 +
// 2.95 × handling, braking is 40 + 1.35 × level. For level 55 that gives 9 + 93.5 = 102.5. The
// all-zero row isolates the constant terms, and the last row uses four different levels, so a
// formula reading the wrong field shows up.
TEST_F(RegistryTest, StatFormulasTurnLevelsIntoDrivingValues) {
  struct Case {
    const char* what;
    float maxspeed, acceleration, handling, braking;
    float topSpeed, accel, strafe, brake;
  };
  const Case cases[] = {
      {"process-start levels", 55, 55, 100, 50, 102.5f, 102.5f, 1005.0f, 107.5f},
      {"all zero", 0, 0, 0, 0, 9.0f, 9.0f, 710.0f, 40.0f},
      {"the daily-bonus car", 74, 74, 70, 45, 134.8f, 134.8f, 916.5f, 100.75f},
      {"a garage car, speed and acceleration +30", 30, 40, 10, 20, 60.0f, 77.0f, 739.5f, 67.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameStateManager.carMaxspeed = c.maxspeed;
    GameStateManager.carAcceleration = c.acceleration;
    GameStateManager.carHandling = c.handling;
    GameStateManager.carBraking = c.braking;
    EXPECT_FLOAT_EQ(GameStateManager.getMaxSpeed(), c.topSpeed);
    EXPECT_FLOAT_EQ(GameStateManager.getAcceleration(), c.accel);
    EXPECT_FLOAT_EQ(GameStateManager.getBaseStrafeSpeed(), c.strafe);
    EXPECT_FLOAT_EQ(GameStateManager.getBraking(), c.brake);
  }
}

// The two casts produce values outside the named levels, one above and one below; both must fall
// back to lvl1_yeni instead of failing.
TEST_F(RegistryTest, RunSceneFollowsTheSelectedLevel) {
  struct Case {
    Level level;
    const char* scene;
  };
  const Case cases[] = {
      {Level::SUBURB, "level6"},    {Level::DESERT, "lvl2_yeni"}, {Level::SNOW, "lvl3_yeni"},
      {Level::CITY_NIGHT, "lvl4_yeni"}, {Level::RAINY, "lvl5_yeni"}, {Level::AUTUMN, "lvl6_yeni"},
      {static_cast<Level>(6), "lvl1_yeni"}, {static_cast<Level>(-1), "lvl1_yeni"},
  };
  for (const Case& c : cases) {
    GameStateManager.selectedLevel = c.level;
    EXPECT_EQ(GameStateManager.getSelectedLevelName(), c.scene) << static_cast<int>(c.level);
  }
}

// Only the exact words "restart" and "game" defer to selectedLevel; other non-empty text is itself
// the scene name. The level4 row has SNOW selected, so a result of lvl3_yeni there would mean the
// selected level was wrongly consulted.
TEST_F(RegistryTest, LoaderGoesToTheRunSceneForGameAndRestartElseToTheNamedScene) {
  struct Case {
    const char* menuToLoad;
    Level level;
    const char* scene;
  };
  const Case cases[] = {
      {"restart", Level::SNOW, "lvl3_yeni"},  {"game", Level::DESERT, "lvl2_yeni"},
      {"game", Level::SUBURB, "level6"},      {"level4", Level::SNOW, "level4"},
      {"level6", Level::RAINY, "level6"},     {"carselect_new", Level::AUTUMN, "carselect_new"},
      {"Restart", Level::SNOW, "Restart"},  // the words are case-sensitive
  };
  for (const Case& c : cases) {
    GameStateManager.menuToLoad = c.menuToLoad;
    GameStateManager.selectedLevel = c.level;
    EXPECT_EQ(sceneAfterLoader(), c.scene) << c.menuToLoad;
  }
  // Checked before the empty case below, so the single line counted at the end can only come from
  // that case.
  EXPECT_TRUE(logged_.empty());

  // Nothing set: reported, and the player lands on the main menu rather than staying put.
  GameStateManager.menuToLoad.clear();
  EXPECT_EQ(sceneAfterLoader(), "level2");
  EXPECT_EQ(logged_.size(), 1u);
}

// Both conditions must hold: RAINY at LOW fails on quality, and CITY_NIGHT at HIGH fails on level.
TEST_F(RegistryTest, FlaresOnlyInTheRainAboveLowQuality) {
  struct Case {
    Level level;
    GfxQuality quality;
    bool flares;
  };
  const Case cases[] = {
      {Level::RAINY, GfxQuality::HIGH, true},       {Level::RAINY, GfxQuality::LOW, false},
      {Level::CITY_NIGHT, GfxQuality::HIGH, false}, {Level::CITY_NIGHT, GfxQuality::LOW, false},
      {Level::SUBURB, GfxQuality::HIGH, false},
  };
  for (const Case& c : cases) {
    GameStateManager.selectedLevel = c.level;
    GameStateManager.gfxQuality = c.quality;
    EXPECT_EQ(GameStateManager.canShowFlares(), c.flares) << static_cast<int>(c.level) << "/" << static_cast<int>(c.quality);
  }
}

// The grant replaces the balance and is not added to it: -999999 ends at START_MONEY_GRANT, just
// as -1 does. Zero is the boundary and gets nothing.
TEST_F(RegistryTest, StartupGrantsCoinsOnlyForANegativeSavedBalance) {
  struct Case {
    const char* what;
    bool stored;  // false: a fresh store
    int balance;
    int after;
    bool granted;
  };
  const Case cases[] = {
      {"fresh store", false, 0, 0, false},
      {"zero", true, 0, 0, false},
      {"positive", true, 500, 500, false},
      {"negative", true, -1, START_MONEY_GRANT, true},
      {"very negative", true, -999999, START_MONEY_GRANT, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears showFree100K from the previous row; otherwise a granted row would leave it true for
    // the next one.
    resetGameRegistry();
    store_.deleteAll();
    if (c.stored) store_.setInt("totalMoney", c.balance);
    loadStartupState();
    EXPECT_EQ(store_.getInt("totalMoney"), c.after);
    // A missing balance reads as 0, so the value check above cannot tell an absent key from a
    // written 0; this one can.
    EXPECT_EQ(store_.hasKey("totalMoney"), c.stored) << "a fresh store gets no write";
    EXPECT_EQ(GameStateManager.showFree100K, c.granted);
  }
  // The table compares against the constant itself, so the actual amount is pinned here.
  EXPECT_EQ(START_MONEY_GRANT, 100000);
}

// Loads twice: first from an empty store, giving false and LOW, then after saving true and 1. The
// second load must overwrite what the first one left in the globals.
TEST_F(RegistryTest, StartupCopiesTheFirstRunFlagAndGraphicsQuality) {
  loadStartupState();
  EXPECT_FALSE(Globals.playedOnce);
  EXPECT_EQ(GameStateManager.gfxQuality, GfxQuality::LOW);

  Saver::setPlayedOnce(true);
  Saver::setGoogleGFXQuality(1);
  loadStartupState();
  EXPECT_TRUE(Globals.playedOnce);
  EXPECT_EQ(GameStateManager.gfxQuality, GfxQuality::HIGH);
}

// The reset comes in two steps, with runSceneCreated handling the flare flag and the AI colours,
// and runSceneStarted handling the car, hit and game states and the extra life. Every field is
// first set to something other than its expected result, except aiColors, which is only compared
// afterwards.
TEST_F(RegistryTest, RunSceneResetsTheRunStateAndArmsTheExtraLife) {
  Globals.canHideFlares = true;
  GameStateManager.carState = CarState::CRASHED;
  GameStateManager.carHitState = CarHitState::TINY_HIT_SIDE;
  GameStateManager.gameState = GameState::FINISHED;
  GameStateManager.carHasExtraLife = true;
  GameStateManager.leftExtraLife = false;

  GameStateManager.runSceneCreated();
  EXPECT_FALSE(Globals.canHideFlares);
  // Five entries, each with zero in the first three components and 1 in the last.
  EXPECT_EQ(GameStateManager.aiColors, std::vector<eng::Vec4>(5, eng::Vec4(0, 0, 0, 1)));

  GameStateManager.runSceneStarted();
  EXPECT_EQ(GameStateManager.carState, CarState::GOING);
  EXPECT_EQ(GameStateManager.carHitState, CarHitState::NONE);
  EXPECT_EQ(GameStateManager.gameState, GameState::STARTING);
  EXPECT_TRUE(GameStateManager.leftExtraLife);

  // The opposite direction: leftExtraLife is copied from carHasExtraLife, not merely switched on,
  // so a leftover true must become false.
  GameStateManager.carHasExtraLife = false;
  GameStateManager.leftExtraLife = true;
  GameStateManager.runSceneStarted();
  EXPECT_FALSE(GameStateManager.leftExtraLife);
}

// Changes fields in all three globals before the reset, since a reset that skipped one of them
// would otherwise go unnoticed.
TEST_F(RegistryTest, ResetRestoresProcessStartValues) {
  GameStateManager.carMaxspeed = 1;
  GameStateManager.openGarageWithCarOrder = 32;
  GameStateManager.selectedCarNo = -1;
  GameStateManager.menuToLoad = "level4";
  GameStateManager.carMaterialNo = 3;
  Globals.PREMIUM_CAR1_ID = 0;
  GlobalMenuManager.menuTimer = 3;
  GlobalMenuManager.menuButtonMode = MenuButtonMode::Animating;
  resetGameRegistry();
  EXPECT_EQ(GameStateManager.carMaxspeed, 55.0f);
  EXPECT_EQ(GameStateManager.carAcceleration, 55.0f);
  EXPECT_EQ(GameStateManager.carHandling, 100.0f);
  EXPECT_EQ(GameStateManager.carBraking, 50.0f);
  EXPECT_EQ(GameStateManager.openGarageWithCarOrder, -1);
  EXPECT_EQ(GameStateManager.selectedCarNo, 0);
  EXPECT_TRUE(GameStateManager.menuToLoad.empty());
  EXPECT_EQ(GameStateManager.carMaterialNo, 1);
  EXPECT_EQ(GameStateManager.POLICE_ID, 26);
  EXPECT_EQ(Globals.PREMIUM_CAR1_ID, 30);
  // The debounce tests below choose their gaps around this 0.75 s delay.
  EXPECT_EQ(GlobalMenuManager.delay, 0.75f);
  EXPECT_EQ(GlobalMenuManager.menuTimer, 0.0f);
  EXPECT_EQ(GlobalMenuManager.menuButtonMode, MenuButtonMode::Ready);
}

// The debounce is fed the real-time clock; these runs tick it at 60 frames a second.
class RegistryDebounce : public RegistryTest {
 protected:
  // Simulated real time in seconds, carried across runFor calls so that the clock given to tick
  // does not run backwards within a run.
  double now_ = 0.0;
  // Advances the clock in whole frames, then adds one shorter tick if a remainder is left, so 0.5
  // s takes 30 frames. The 1e-9 allowance keeps accumulated rounding from dropping the last whole
  // frame. A length of 0 makes no tick at all.
  void runFor(double seconds) {
    const double end = now_ + seconds;
    while (now_ + 1.0 / 60.0 <= end + 1e-9) {
      now_ += 1.0 / 60.0;
      GlobalMenuManager.tick(now_);
    }
    if (now_ < end) {
      now_ = end;
      GlobalMenuManager.tick(now_);
    }
  }
};

// With the 0.75 s delay, gaps of 0.5 and 0.7 are refused and 0.8 is accepted. The rows starting at
// 3600 s repeat the same gaps after an hour of ticking, because the outcome must not depend on how
// large the clock value has grown.
TEST_F(RegistryDebounce, ASecondGuardedPressActsOnlyAfterTheDelay) {
  struct Case {
    double start;  // real time when the first press comes
    double gap;
    bool secondActs;
  };
  const Case cases[] = {
      {0.0, 0.5, false}, {0.0, 0.8, true}, {3600.0, 0.5, false}, {3600.0, 0.8, true}, {10.0, 0.7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << ", gap " << c.gap);
    resetGameRegistry();
    now_ = 0.0;
    runFor(c.start);
    // Guarantees at least one tick before the first press, which the rows starting at 0 would
    // otherwise lack.
    runFor(1.0 / 60.0);
    EXPECT_TRUE(GlobalMenuManager.guardPress());
    // No tick separates the two presses, so the first must block the second immediately, without
    // waiting for a frame.
    EXPECT_FALSE(GlobalMenuManager.guardPress()) << "same frame";
    runFor(c.gap);
    EXPECT_EQ(GlobalMenuManager.guardPress(), c.secondActs);
  }
}

// One tick jumps 0.8 s, past the 0.75 s delay, so the next press must act. A debounce that counted
// frames or capped the frame length would still refuse it.
TEST_F(RegistryDebounce, ALongFrameCountsItsWholeRealTime) {
  runFor(1.0);
  EXPECT_TRUE(GlobalMenuManager.guardPress());
  GlobalMenuManager.tick(now_ + 0.8);  // a single frame of 0.8 s, as when the game hitches
  EXPECT_TRUE(GlobalMenuManager.guardPress());
}

// Unlike guardPress, this variant leaves the mode at Ready; the following tick moves it to
// Animating. From then on both kinds of press are refused, until a further 0.8 s brings the mode
// back to Ready.
TEST_F(RegistryDebounce, ATimerOnlyPressRefusesFromTheNextTick) {
  runFor(1.0);
  EXPECT_TRUE(GlobalMenuManager.guardPressTimerOnly());
  EXPECT_EQ(GlobalMenuManager.menuButtonMode, MenuButtonMode::Ready);
  runFor(1.0 / 60.0);
  EXPECT_EQ(GlobalMenuManager.menuButtonMode, MenuButtonMode::Animating);
  EXPECT_FALSE(GlobalMenuManager.guardPress());
  EXPECT_FALSE(GlobalMenuManager.guardPressTimerOnly());
  runFor(0.8);
  EXPECT_EQ(GlobalMenuManager.menuButtonMode, MenuButtonMode::Ready);
  EXPECT_TRUE(GlobalMenuManager.guardPress());
}

}  // namespace

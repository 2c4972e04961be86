// The police-chase suspect's driver: lane changes around what the spawner reports ahead, the
// wander, and the swerve after a ram. The spawner is faked, so each case sets what every
// lane looks like.
#include <gtest/gtest.h>

#include <cmath>

#include "car_rig.h"

using namespace car_rig;

namespace {

constexpr float LANES[4] = {-31.5f, -10.5f, 10.5f, 31.5f};
constexpr float FREE = 9999.0f;
constexpr float TRAFFIC = TrafficSpawnerLink::BLOCKED_BY_TRAFFIC;

class OpponentDriver : public CarRig {
 protected:
  CarMover* ai = nullptr;

  void SetUp() override {
    buildCar();
    scene.beginBuild();
    eng::GameObject* root = scene.create("aiCar0");
    eng::GameObject* aiBody = scene.create("aiCarBody0", root);
    aiBody->setTag("npccontroller");
    ai = aiBody->add<CarMover>();
    ai->isAI = true;
    ai->setEnabled(false);
    scene.endBuild();
    frames(1);
    GameStateManager.curAINo = 1;
    GameStateManager.policeState = PoliceState::IDLE;
    GameStateManager.activeAIMover = ai;
    ai->myStart();
    ai->setEnabled(true);
  }
  void placeInLane(int lane) {
    eng::Vec3 p = ai->transform().position();
    p.x = LANES[lane];
    ai->transform().setPosition(p);
  }
};

TEST_F(OpponentDriver, StartsAtTheFirstSuspectsValues) {
  EXPECT_FLOAT_EQ(ai->curSpeed, 52.0f);
  EXPECT_FLOAT_EQ(ai->maxSpeed, 118.0f);
  EXPECT_NEAR(ai->maxAcceleration, 19.89f, 0.01f);
  EXPECT_FLOAT_EQ(ai->braking, 120.0f);
  EXPECT_FLOAT_EQ(ai->baseStrafeSpeed, 880.0f);
  EXPECT_FLOAT_EQ(ai->aiHealth, 100.0f);
  EXPECT_FLOAT_EQ(ai->seritDegistirmeUzakligi, 200.0f);
  EXPECT_TRUE(ai->canBurnOut);
}

// What tryToChangeLane does from a lane, given what the spawner says of every lane.
struct LaneCase {
  const char* name;
  int from;
  float lanes[4];   // isLaneEmptyV2 of each lane
  float ahead;      // the free distance ahead in the own lane
  int goesTo;       // -1: stays
  bool brakes;
  float threshold;  // seritDegistirmeUzakligi after (NAN: a new random one, 120..219)
};

class OpponentLanes : public OpponentDriver, public ::testing::WithParamInterface<LaneCase> {};

TEST_P(OpponentLanes, TakesTheFirstChoiceTheAlternativeOrWaits) {
  const LaneCase& c = GetParam();
  placeInLane(c.from);
  spawner->freeAhead.assign(std::begin(c.lanes), std::end(c.lanes));
  ai->seritDegistirmeUzakligi = 200.0f;
  ai->tryToChangeLane(c.ahead);
  EXPECT_EQ(ai->brakePressed, c.brakes);
  // Taking a lane puts the gas on, braking takes it off; waiting leaves the pedals alone.
  if (c.brakes || c.goesTo >= 0) {
    EXPECT_EQ(ai->gasPressed, !c.brakes);
  }
  if (std::isnan(c.threshold)) {
    EXPECT_GE(ai->seritDegistirmeUzakligi, 120.0f);
    EXPECT_LE(ai->seritDegistirmeUzakligi, 219.0f);
  } else {
    EXPECT_FLOAT_EQ(ai->seritDegistirmeUzakligi, c.threshold);
  }
  EXPECT_EQ(ai->strafing, c.goesTo >= 0);
  if (c.goesTo < 0) return;
  // The strafe steers over and lets go again near the lane.
  GameStateManager.gameState = GameState::RUNNING;
  for (int i = 0; i < 240 && ai->strafing; ++i) frames(1);
  EXPECT_FALSE(ai->strafing);
  EXPECT_EQ(ai->getCurLaneNo(), c.goesTo);
  EXPECT_FLOAT_EQ(ai->horizontal, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Suspect, OpponentLanes,
    ::testing::Values(
        LaneCase{"FirstChoice", 1, {FREE, 60.0f, FREE, FREE}, 60.0f, 2, false, NAN},
        LaneCase{"AlternativeWhenTheFirstIsBlocked", 1, {FREE, 60.0f, TRAFFIC, FREE}, 60.0f, 0, false, NAN},
        LaneCase{"NotIntoALaneNoFreerThanItsOwn", 2, {FREE, 40.0f, 50.0f, 30.0f}, 60.0f, -1, false, 196.0f},
        LaneCase{"FromTheEdgeWithTheInnerLaneBlockedItLowersItsThreshold", 3, {FREE, FREE, TRAFFIC, 50.0f},
                 50.0f, -1, false, 196.0f},
        LaneCase{"BoxedInBehindTrafficItBrakes", 3, {FREE, FREE, TRAFFIC, TRAFFIC}, TRAFFIC, -1, true, 200.0f},
        LaneCase{"ThePlayerBesideChangesNothing", 0, {TrafficSpawnerLink::BLOCKED_BY_PLAYER_BESIDE, TRAFFIC, FREE, FREE},
                 TrafficSpawnerLink::BLOCKED_BY_PLAYER_BESIDE, -1, false, 200.0f}),
    [](const ::testing::TestParamInfo<LaneCase>& p) { return std::string(p.param.name); });

TEST_F(OpponentDriver, TheThresholdFallsWhileNoLaneIsFreeAndWrapsToFifty) {
  placeInLane(3);
  spawner->freeAhead = {FREE, FREE, TRAFFIC, 50.0f};
  ai->seritDegistirmeUzakligi = 2.0f;
  ai->tryToChangeLane(50.0f);
  EXPECT_FLOAT_EQ(ai->seritDegistirmeUzakligi, 50.0f);
}

TEST_F(OpponentDriver, ARamOnTheLeftSwervesItRightThenBack) {
  GameStateManager.gameState = GameState::RUNNING;
  placeInLane(1);
  ai->hitToAIFromLeft();
  float most = 0.0f;
  for (int i = 0; i < 30; ++i) {
    frames(1);
    most = std::max(most, ai->horizontal);
  }
  EXPECT_GT(most, 0.3f) << "a hard swerve to the right";
  EXPECT_FALSE(ai->aiShouldReactToHit) << "the swerve is over in about 22 frames";
  EXPECT_EQ(ai->aiRandomState, AIRandomState::NONE);
  EXPECT_FLOAT_EQ(ai->horizontal, 0.0f);
}

TEST_F(OpponentDriver, AfterFiveQuietSecondsItWandersAndComesBack) {
  GameStateManager.gameState = GameState::RUNNING;
  placeInLane(1);
  runSeconds(5.1);
  EXPECT_NE(ai->aiRandomState, AIRandomState::NONE) << "a wander has begun";
  runSeconds(1.5);
  EXPECT_EQ(ai->aiRandomState, AIRandomState::NONE);
  EXPECT_LT(ai->aiRandomnessTimer, 1.5f) << "and the timer started again";
  EXPECT_EQ(ai->getCurLaneNo(), 1) << "it keeps to its lane";
}

}  // namespace

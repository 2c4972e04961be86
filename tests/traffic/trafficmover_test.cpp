// One traffic car: the close-pass test and its report, braking for the car ahead, the lane
// change with its ghost entry and signals, random speed changes, blink-out and recycling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "traffic_rig.h"

namespace {

using namespace traffic_rig;

// Scene for one car: the player held at (0, 1000); nothing is spawned by itself (the game is
// not RUNNING), so each test puts the cars it needs on the road.
class TrafficMoverFixture : public TrafficRig {
 protected:
  // Builds the scene with the full pool before each test. The player stands still, so the
  // close-pass check, which needs a fast player, stays quiet until a test places the player again
  // with speed.
  void SetUp() override {
    build();
    frames(10);  // warm-up over
    GameStateManager.carState = CarState::GOING;
    placePlayer(0.0f, 1000.0f, 0.0f);
  }
  // A car at an exact place.
  TrafficMover* at(const TestCar& c, int lane, float z, float speed, bool mayChangeLanes = false) {
    // The spawner takes a distance ahead of the player, and the offset assumes the player is still
    // at Z 1000. setPosZ then pins the car, so the tests can reckon noses and tails from an exact
    // Z. When the pool has no such car, spawn has already recorded a failure and null is passed
    // on.
    TrafficMover* tm = spawn(c, lane, z - 1000.0f, speed, mayChangeLanes);
    if (tm) tm->setPosZ(z);
    return tm;
  }
};

// --- Close pass ----------------------------------------------------------------------------------

struct PassCase {
  // Also becomes the suffix of the test's name, so it must be unique and made of letters and
  // digits only.
  const char* name;
  GameMode mode;
  float playerZ, playerSpeed;
  float distance;  // the car's Z minus the player's
  float carX;      // the player is at X 0
  // The value expected of both flags the car sets.
  bool close;
};

// Built on TrafficRig and not on TrafficMoverFixture, whose SetUp would build the cars before the
// case could set its game mode.
class TrafficMoverClosePass : public TrafficRig, public ::testing::WithParamInterface<PassCase> {};

// The sedan: front 16, half width 6.6; the player's half width 6.2. Close when the car is more
// than 15 behind, its nose within 25 behind, and X within 6.6 + 6.2 + 7 = 19.8.
const PassCase kPassCases[] = {
    {"exactly15Behind", GameMode::SPRINT, 1000.0f, 120.0f, -15.0f, 0.0f, false},
    {"justPast15", GameMode::SPRINT, 1000.0f, 120.0f, -15.5f, 0.0f, true},
    {"noseJustWithin25", GameMode::SPRINT, 1000.0f, 120.0f, -40.9f, 0.0f, true},
    {"noseBeyond25", GameMode::SPRINT, 1000.0f, 120.0f, -41.1f, 0.0f, false},
    {"sideGapJustUnder7", GameMode::SPRINT, 1000.0f, 120.0f, -20.0f, 19.7f, true},
    {"sideGapOver7OnTheLeft", GameMode::SPRINT, 1000.0f, 120.0f, -20.0f, -19.9f, false},
    {"playerAt100", GameMode::SPRINT, 1000.0f, 100.0f, -20.0f, 0.0f, false},
    {"playerOver100", GameMode::SPRINT, 1000.0f, 100.5f, -20.0f, 0.0f, true},
    {"dailyOver70", GameMode::DAILY, 1000.0f, 70.5f, -20.0f, 0.0f, true},
    {"dailyAt70", GameMode::DAILY, 1000.0f, 70.0f, -20.0f, 0.0f, false},
    {"relaxNever", GameMode::RELAX, 1000.0f, 150.0f, -20.0f, 0.0f, false},
    {"policeCounts", GameMode::POLICE, 1000.0f, 120.0f, -20.0f, 0.0f, true},
    {"carAtNegativeZ", GameMode::SPRINT, 10.0f, 120.0f, -20.0f, 0.0f, false},
};

TEST_P(TrafficMoverClosePass, IsDetectedOnlyInsideTheWindow) {
  const PassCase& c = GetParam();
  GameStateManager.gameMode = c.mode;  // read when the cars are made (DAILY lowers the speed)
  build();
  GameStateManager.carState = CarState::GOING;
  placePlayer(0.0f, c.playerZ, c.playerSpeed);
  TrafficMover* tm = spawn(SEDAN, 2, 100.0f, 10.0f);
  // The nose is what the 25 limit measures. In noseBeyond25 the car stands at 1000 - 41.1 = 958.9
  // and its nose at 974.9, which is 25.1 behind the player and so just outside.
  tm->setPosZ(c.playerZ + c.distance);
  tm->setPosX(c.carX);
  steps(1);
  // The frames inside build() last 1/60 s and not 0.02 s, so this makes sure that the frame ran
  // exactly one physics step and the flags come from a single check at the place set above.
  ASSERT_EQ(engine.lastFixedSteps(), 1);
  EXPECT_EQ(tm->yakinGecti, c.close);
  EXPECT_EQ(tm->gectiGitti, c.close);
}

INSTANTIATE_TEST_SUITE_P(TrafficMover, TrafficMoverClosePass, ::testing::ValuesIn(kPassCases),
                         [](const ::testing::TestParamInfo<PassCase>& i) { return std::string(i.param.name); });

class TrafficMoverPassReport : public TrafficMoverFixture {
 protected:
  // The player at 120 passes a sedan closely: 20 behind, then 36 behind.
  TrafficMover* passBy(float carX = 2.0f) {
    // A speed of 120 is over the 100 that a pass needs outside the daily mode.
    placePlayer(0.0f, 1000.0f, 120.0f);
    TrafficMover* tm = at(SEDAN, 2, 980.0f, 10.0f);
    tm->setPosX(carX);
    // The first step has to see the car inside the window to mark the pass. Its nose is at 980 +
    // 16 = 996, only 4 behind the player. The report waits for the second step, with the car at
    // 964.
    steps(1);
    EXPECT_TRUE(tm->yakinGecti);
    tm->setPosZ(964.0f);
    steps(1);
    return tm;
  }
};

TEST_F(TrafficMoverPassReport, IsReportedOnceWhenTheCarIsMoreThan35Behind) {
  placePlayer(0.0f, 1000.0f, 120.0f);
  TrafficMover* tm = at(SEDAN, 2, 980.0f, 10.0f);
  tm->setPosX(2.0f);
  steps(1);
  tm->setPosZ(965.5f);  // 34.5 behind: not yet
  steps(1);
  EXPECT_TRUE(score->wows.empty());
  EXPECT_EQ(sound->passes, 0);
  tm->setPosZ(964.0f);
  steps(1);
  ASSERT_EQ(score->wows.size(), 1u);
  // The report scales the car's X of 2 by 5.7, which gives 11.4.
  EXPECT_FLOAT_EQ(score->wows[0].posX, 2.0f * 5.7f);
  // The speed reported is the player's 120, not the 10 of the car that was passed.
  EXPECT_FLOAT_EQ(score->wows[0].carSpeed, 120.0f);
  EXPECT_EQ(sound->passes, 1);
  // The car is still close in X and its nose is only about 20 behind, so for 0.4 s the pass could
  // be found again. Only the marks kept on the car hold back a second report.
  steps(20);
  EXPECT_EQ(score->wows.size(), 1u) << "once per spawn";
  EXPECT_EQ(sound->passes, 1);

  // Recycled and spawned again: a new pass counts again.
  tm->reset();
  // The recorders are not cleared, so the counts go on from 1 to 2. They would stay at 1 if
  // reset() left the old pass marked as reported.
  passBy();
  EXPECT_EQ(score->wows.size(), 2u);
  EXPECT_EQ(sound->passes, 2);
}

TEST_F(TrafficMoverPassReport, IsHeldBackByAPlayerCrashAStruckCarAndInPoliceOnlyTheSoundPlays) {
  struct Case {
    const char* name;
    GameMode mode;
    CarState state;
    bool struck;
    int wows, passes;
  };
  const Case cases[] = {
      {"police", GameMode::POLICE, CarState::GOING, false, 0, 1},
      {"playerCrashed", GameMode::SPRINT, CarState::CRASHED, false, 0, 0},
      {"playerBlinking", GameMode::SPRINT, CarState::BLINKING, false, 0, 0},
      {"struckCar", GameMode::SPRINT, CarState::GOING, true, 0, 0},
      {"relax", GameMode::RELAX, CarState::GOING, false, 0, 0},
  };
  for (const Case& c : cases) {
    // The mode may change after the cars are built because no case here is DAILY, the one that
    // alters the speed limit when the cars are made.
    GameStateManager.gameMode = c.mode;
    GameStateManager.carState = c.state;
    placePlayer(0.0f, 1000.0f, 120.0f);
    TrafficMover* tm = at(SEDAN, 2, 980.0f, 30.0f);
    // Switched on before the first step, so the car counts as struck during the whole pass.
    if (c.struck) tm->get<TrafficCrashedMover>()->setEnabled(true);
    tm->setPosX(2.0f);
    steps(1);
    tm->setPosZ(964.0f);
    steps(3);
    EXPECT_EQ(static_cast<int>(score->wows.size()), c.wows) << c.name;
    EXPECT_EQ(sound->passes, c.passes) << c.name;
    // The next case takes the same sedan from the pool. Parking it and emptying the recorders
    // keeps one case from leaking into the next.
    tm->reset();
    sound->passes = 0;
    score->wows.clear();
  }
}

// --- The car ahead -------------------------------------------------------------------------------

class TrafficMoverBraking : public TrafficMoverFixture {};

TEST_F(TrafficMoverBraking, InsideTheCarAheadDropsToSixBelowIt) {
  TrafficMover* ahead = at(SEDAN, 2, 1100.0f, 40.0f);   // tail 1085
  TrafficMover* behind = at(HATCH, 2, 1074.0f, 70.0f);  // nose 1087
  steps(1);
  // The nose is 2 past the tail, so the speed is set at once to 40 - 6 = 34. Ordinary braking
  // would have taken less than 1 off the 70 in one step.
  EXPECT_FLOAT_EQ(behind->getSpeed(), 34.0f);
  EXPECT_FLOAT_EQ(ahead->getSpeed(), 40.0f);
}

TEST_F(TrafficMoverBraking, DecelerationIsBoundByTheHighestSpeedSoFar) {
  TrafficMover* ahead = at(SEDAN, 2, 1100.0f, 40.0f);
  TrafficMover* behind = at(HATCH, 2, 1050.0f, 80.0f);  // 22 short of the tail ahead
  steps(1);
  // 0.6 x 80 per second over one step.
  EXPECT_NEAR(behind->getSpeed(), 80.0f - 48.0f * 0.02f, 1e-4);
  // The flag and the lamp object are checked separately, since the flag alone would not show that
  // the lamps are lit.
  EXPECT_TRUE(behind->isStopsOn);
  EXPECT_TRUE(behind->gameObject().findChild("stop_lights")->activeSelf());
  // Slower now, it still brakes as hard as it did at 80 (not 0.6 x 50).
  behind->setPosZ(1050.0f);
  // The step moved both cars, so they are put back to restore the gap of 22.
  ahead->setPosZ(1100.0f);
  behind->setSpeed(50.0f);
  // Slowed as well, so that the car behind is still the faster one and has a reason to brake.
  ahead->setSpeed(10.0f);
  steps(1);
  // The braking rate stays at 0.6 x 80 = 48 a second, so one step gives 50 - 0.96 = 49.04. With
  // 0.6 x 50 = 30 a second it would be 49.4, far outside the tolerance.
  EXPECT_NEAR(behind->getSpeed(), 50.0f - 48.0f * 0.02f, 1e-4);
}

TEST_F(TrafficMoverBraking, NeverBrakesBelowThreeUnderTheCarAheadAndDarkensItsLampsOnceClear) {
  TrafficMover* ahead = at(SEDAN, 2, 1200.0f, 40.0f);
  TrafficMover* behind = at(HATCH, 2, 1060.0f, 80.0f);  // 125 short of the tail ahead
  float lowest = 1e9f;
  bool lit = false;
  for (int i = 0; i < 300; ++i) {
    ahead->setSpeed(40.0f);  // honked at, it would speed up
    steps(1);
    // Follows the lowest speed of the whole approach, so a dip under the floor shows up even if
    // the car recovers before the end.
    lowest = std::min(lowest, behind->getSpeed());
    lit = lit || behind->isStopsOn;
  }
  EXPECT_TRUE(lit);
  // The floor is 40 - 3 = 37. Braking at 48 a second covers the 43 from 80 in about 0.9 s, well
  // within the 6 s stepped here.
  EXPECT_NEAR(behind->getSpeed(), 37.0f, 1e-3);
  EXPECT_GE(lowest, 37.0f - 1e-3);
  // No slower than the car ahead any more: its lamps are dark.
  EXPECT_EQ(behind->aheadTraffic, ahead);
  EXPECT_FALSE(behind->isStopsOn);
  // And with nobody ahead they stay dark.
  ahead->setPosZ(behind->getPosZ() + 1000.0f);
  // Faster than the other car again, so an unchanged 60 shows that the car 1000 away is no longer
  // looked at, not that there was nothing to slow down for.
  behind->setSpeed(60.0f);
  steps(1);
  EXPECT_EQ(behind->aheadTraffic, nullptr);
  EXPECT_FLOAT_EQ(behind->getSpeed(), 60.0f);
  EXPECT_FALSE(behind->gameObject().findChild("stop_lights")->activeSelf());
}

TEST_F(TrafficMoverBraking, AnOncomingCarLooksTowardsMinusZ) {
  GameStateManager.difficultyMode = DifficultyMode::CIFT_YON;
  // The speed of 35 is above the other car's 25, so it would brake if it took that car to be
  // ahead. Both cars are in lane 0, so only the direction of looking decides.
  TrafficMover* me = at(HATCH, 0, 1300.0f, 35.0f);
  ASSERT_EQ(me->getDirection(), -1);
  TrafficMover* other = at(SEDAN, 0, 1400.0f, 25.0f);  // behind it, in its way of travel
  steps(1);
  EXPECT_FLOAT_EQ(me->getSpeed(), 35.0f);
  other->setPosZ(1200.0f);  // ahead of it towards -Z
  // The first step may have changed the speed and place of either car, so both are set again
  // before the second check.
  other->setSpeed(25.0f);
  me->setPosZ(1300.0f);
  steps(1);
  EXPECT_LT(me->getSpeed(), 35.0f);
  EXPECT_EQ(me->aheadTraffic, other);
}

// --- Lane change ---------------------------------------------------------------------------------

class TrafficMoverLaneChange : public TrafficMoverFixture {
 protected:
  SignalBlinker* signal(TrafficMover* tm, const char* name) {
    return tm->gameObject().findChild(name)->get<SignalBlinker>();
  }
};

TEST_F(TrafficMoverLaneChange, IsRefusedWhileTheTargetLaneIsTakenFrom55BehindTo110Ahead) {
  // The hatchback (front 13, back 12) at Z 1100 in lane 0 always aims for lane 1. The window
  // there runs from 1100 - 12 - 55 = 1033 to 1100 + 13 + 110 = 1223; the sedan in lane 1 has
  // front 16 and back 15.
  struct Case {
    float sedanZ;
    bool refused;
  };
  // The edges count as taken. At 1017 the sedan's nose is at 1033, right on the window's start,
  // and it blocks; at 1016.9 the nose is at 1032.9 and the lane is free. At the far end the tail
  // of 1238 - 15 = 1223 blocks and 1223.1 does not.
  for (const Case& c : {Case{1017.0f, true}, Case{1016.9f, false}, Case{1238.0f, true}, Case{1238.1f, false},
                        Case{1100.0f, true}}) {
    TrafficMover* sedan = at(SEDAN, 1, c.sedanZ, 40.0f);
    TrafficMover* tm = at(HATCH, 0, 1100.0f, 60.0f, true);
    steps(1);
    EXPECT_EQ(tm->laneSwitched, !c.refused) << c.sedanZ;
    EXPECT_EQ(tm->canSwitchLane, c.refused) << c.sedanZ << ": a refused car tries again";
    // Both cars go back to the pool, so the next case starts with the hatchback in lane 0 and its
    // lane change unused.
    tm->reset();
    sedan->reset();
  }
}

TEST_F(TrafficMoverLaneChange, MovesAcrossWithItsSignalAndLeavesTheOldLaneAt17) {
  placePlayer(31.5f, 1000.0f, 0.0f);  // far right, out of the lanes being asked about
  TrafficMover* tm = at(HATCH, 0, 1100.0f, 60.0f, true);
  SignalBlinker* right = signal(tm, "risignal");
  SignalBlinker* left = signal(tm, "lesignal");
  steps(1);
  ASSERT_TRUE(tm->laneSwitched);
  ASSERT_TRUE(right->signalOn);
  EXPECT_FALSE(left->signalOn);
  // Lane 0 is centred on X -31.5 and lane 1 on -10.5, so the change is 21 units to the right.
  const float startX = -31.5f;
  float lastX = tm->getCurPosX();
  bool lampFlipped = false;
  bool lampWas = right->lampShown();
  int framesMoving = 0;
  // The frame limit ends the loop with a failed count below, not a hang, if the change never
  // finishes.
  while (tm->laneSwitched && framesMoving < 1000) {
    frames(1);
    ++framesMoving;
    const float x = tm->getCurPosX();
    const float off = x - startX;
    // The frame that ends the change is left out of the speed check.
    if (tm->laneSwitched) {
      EXPECT_NEAR(x - lastX, 60.0f * 0.1f / 60.0f, 1e-3) << "6 units a second at 60";
    }
    lastX = x;
    lampFlipped = lampFlipped || right->lampShown() != lampWas;
    if (std::fabs(off - 4.5f) < 0.05f || std::fabs(off - 17.0f) < 0.05f) continue;  // rounding at the edges
    // Exactly one entry is asked for, so a car listed twice fails the checks made before 17 units.
    const bool ghost = std::count(spawner->ghostSwitchingTrafficList.begin(),
                                  spawner->ghostSwitchingTrafficList.end(), tm) == 1;
    // What a car asking about lane 0 or lane 1 at the same place and speed hears.
    const float lane0 = spawner->isLaneEmptyV2(0, tm->getPosZ(), -31.5f, 13.0f, tm->getSpeed());
    const float lane1 = spawner->isLaneEmptyV2(1, tm->getPosZ(), -10.5f, 13.0f, tm->getSpeed());
    // Up to 4.5 units the car still counts for its old lane only. It is already in the ghost list,
    // yet lane 1 reports nothing ahead.
    if (off <= 4.5f) {
      EXPECT_EQ(tm->getLaneNo(), 0) << off;
      EXPECT_TRUE(ghost) << off;
      EXPECT_FLOAT_EQ(lane1, RandomCarSpawner::NOTHING_AHEAD) << off;
    } else if (off <= 17.0f) {
      // Between 4.5 and 17 units the car holds both lanes: the new one through its lane number,
      // the old one through its ghost lane. Without the ghost, others could move into a lane it
      // has not left.
      EXPECT_EQ(tm->getLaneNo(), 1) << off;
      EXPECT_TRUE(ghost) << off;
      EXPECT_EQ(tm->getGhostLaneNo(), 0) << off;
      EXPECT_FLOAT_EQ(lane0, RandomCarSpawner::BLOCKED_BY_TRAFFIC) << off << ": still there as a ghost";
      EXPECT_FLOAT_EQ(lane1, RandomCarSpawner::BLOCKED_BY_TRAFFIC) << off;
    } else {
      EXPECT_FALSE(ghost) << off;
      // With the old lane given up, the ghost lane equals the car's own lane.
      EXPECT_EQ(tm->getGhostLaneNo(), 1) << off;
      EXPECT_FLOAT_EQ(lane0, RandomCarSpawner::NOTHING_AHEAD) << off;
    }
  }
  // 21 units at 6 a second.
  EXPECT_NEAR(framesMoving, 210, 3);
  // The car stops at the first frame that reaches the lane's centre. One frame moves it 0.1, so it
  // may end slightly past -10.5.
  EXPECT_GE(tm->getCurPosX(), -10.5f);
  EXPECT_LT(tm->getCurPosX(), -10.3f);
  EXPECT_FALSE(tm->canSwitchLane) << "one change per spawn";
  EXPECT_FALSE(right->signalOn);
  EXPECT_TRUE(lampFlipped);
  // The signal is switched off at once, but the lamp is given a few frames to go dark.
  frames(3);
  EXPECT_FALSE(right->lampShown());
  EXPECT_TRUE(spawner->ghostSwitchingTrafficList.empty());
  steps(100);
  EXPECT_EQ(tm->getLaneNo(), 1) << "no second change";
}

TEST_F(TrafficMoverLaneChange, AHurriedChangeIsFasterCountsTheHornAndIsUndoneByRecycling) {
  TrafficMover* tm = at(HATCH, 3, 1100.0f, 60.0f, true);
  tm->increaseSwitchLaneSpeed();
  steps(1);
  ASSERT_TRUE(tm->laneSwitched);
  EXPECT_EQ(Globals.timesHornUsed, 1);
  // Taken after the step that started the change, so only the ten frames below are measured: 10.8
  // / 60 x 10 = 1.8 units.
  const float x0 = tm->getCurPosX();
  frames(10);
  EXPECT_NEAR(tm->getCurPosX() - x0, -10.0f * 60.0f * 0.18f / 60.0f, 1e-3) << "10.8 a second, to the left";
  tm->reset();
  // Despite its name this is a value each car changes. If it stayed at 0.18, the pooled car would
  // hurry its lane changes after the next spawn too.
  EXPECT_FLOAT_EQ(tm->SWITCH_LANE_SPEED, 0.1f);
}

TEST_F(TrafficMoverLaneChange, RecyclingMidChangeLeavesNoGhostAndNoSignalInEitherDirection) {
  struct Case {
    int from;
    const char* signalName;
  };
  for (const Case& c : {Case{0, "risignal"}, Case{3, "lesignal"}}) {
    // The case before left the player far up the road, and at() reckons from Z 1000.
    placePlayer(0.0f, 1000.0f, 0.0f);
    TrafficMover* tm = at(HATCH, c.from, 1100.0f, 60.0f, true);
    SignalBlinker* sig = signal(tm, c.signalName);
    steps(1);
    frames(60);  // 6 units across: past the lane number, still a ghost
    ASSERT_TRUE(tm->laneSwitched) << c.from;
    ASSERT_EQ(spawner->ghostSwitchingTrafficList.size(), 1u) << c.from;
    ASSERT_TRUE(sig->signalOn) << c.from;
    // Moves the player and not the car, so the car recycles itself through its own check of more
    // than 140 behind, in the middle of the change.
    placePlayer(0.0f, tm->getPosZ() + 150.0f, 0.0f);  // the car is now 150 behind
    steps(1);
    EXPECT_TRUE(spawner->ghostSwitchingTrafficList.empty()) << c.from;
    EXPECT_TRUE(spawner->activeTrafficList.empty()) << c.from;
    EXPECT_FALSE(tm->laneSwitched) << c.from;
    EXPECT_FALSE(tm->changingLanes()) << c.from;
    frames(3);
    // Both signals are checked, so the one that was never used must be dark as well.
    for (const char* name : {"lesignal", "risignal"}) {
      EXPECT_FALSE(signal(tm, name)->signalOn) << c.from << " " << name;
      EXPECT_FALSE(signal(tm, name)->lampShown()) << c.from << " " << name;
    }
  }
}

TEST_F(TrafficMoverLaneChange, TheTargetLaneStaysOnTheCarsOwnSideOfTheRoad) {
  struct Case {
    DifficultyMode mode;
    bool leftHand;
    int lane;
    std::set<int> targets;
  };
  // With TEK_YON all four lanes are open and a car aims at most one lane to the side; an inner
  // lane may also draw itself, which means no change. With CIFT_YON lanes 2 and 3 swap with each
  // other, or 0 and 1 with left-hand traffic.
  const Case cases[] = {
      {DifficultyMode::TEK_YON, false, 0, {1}},         {DifficultyMode::TEK_YON, false, 3, {2}},
      {DifficultyMode::TEK_YON, false, 1, {0, 1, 2}},   {DifficultyMode::TEK_YON, false, 2, {1, 2, 3}},
      {DifficultyMode::CIFT_YON, false, 2, {3}},        {DifficultyMode::CIFT_YON, false, 3, {2}},
      {DifficultyMode::CIFT_YON, true, 1, {0}},         {DifficultyMode::CIFT_YON, true, 0, {1}},
  };
  // The car need not be on the road, because the choice is asked for directly and the lane number
  // is set by hand.
  TrafficMover* tm = poolCar(SEDAN);
  for (const Case& c : cases) {
    GameStateManager.difficultyMode = c.mode;
    GameStateManager.leftHandTrafficEnabled = c.leftHand;
    tm->setLaneNo(c.lane);
    std::set<int> seen;
    // The choice is random, so 60 draws are gathered in a set. It must hold every allowed lane and
    // no other.
    for (int i = 0; i < 60; ++i) seen.insert(tm->findLaneToSwitch());
    EXPECT_EQ(seen, c.targets) << "lane " << c.lane << " mode " << static_cast<int>(c.mode) << " left " << c.leftHand;
  }
}

// --- Speed changes -------------------------------------------------------------------------------

class TrafficMoverSpeedChange : public TrafficMoverFixture {};

TEST_F(TrafficMoverSpeedChange, FastCarsOnlySlowDownAndSlowCarsOnlySpeedUpByFive) {
  TrafficMover* tm = at(SEDAN, 2, 1300.0f, 110.0f);
  // A call may do nothing, since the change is random, so it is tried up to 40 times until one
  // takes.
  for (int i = 0; i < 40 && !tm->slowingDown; ++i) {
    tm->tryToChangeSpeed();
    EXPECT_LE(tm->getSpeed(), 110.0f);
  }
  ASSERT_TRUE(tm->slowingDown);
  EXPECT_TRUE(tm->isStopsOn) << "slowing down shows the stop lamps";
  steps(100);
  EXPECT_FLOAT_EQ(tm->getSpeed(), 105.0f);
  EXPECT_FALSE(tm->slowingDown);
  EXPECT_FALSE(tm->isStopsOn);

  tm->setSpeed(40.0f);
  for (int i = 0; i < 40 && tm->getSpeed() == 40.0f; ++i) {
    tm->tryToChangeSpeed();
    EXPECT_FALSE(tm->slowingDown);
  }
  // The call that takes effect adds 1 at once; the steps below bring the rest, up to 40 + 5 = 45.
  ASSERT_EQ(tm->getSpeed(), 41.0f);
  steps(100);
  EXPECT_FLOAT_EQ(tm->getSpeed(), 45.0f);
}

// --- Leaving the road ----------------------------------------------------------------------------

class TrafficMoverRecycle : public TrafficMoverFixture {};

TEST_F(TrafficMoverRecycle, FarBehindOrFarAheadIsParkedAtOnceWithoutBlinking) {
  struct Case {
    float distance;
    bool recycled;
  };
  for (const Case& c : {Case{-140.5f, true}, Case{-139.5f, false}, Case{1800.5f, true}, Case{1799.5f, false}}) {
    // The speed of 10 is above the 5 at which a car counts as stopped, so distance alone can
    // remove it.
    TrafficMover* tm = at(SEDAN, 2, 1000.0f + c.distance, 10.0f);
    steps(1);
    EXPECT_EQ(tm->enabled(), !c.recycled) << c.distance;
    EXPECT_EQ(inList(spawner->passiveTrafficList, tm), c.recycled) << c.distance;
    EXPECT_EQ(inList(spawner->activeTrafficList, tm), !c.recycled) << c.distance;
    if (c.recycled) {
      EXPECT_FLOAT_EQ(tm->getPosZ(), TrafficMover::PARKED_Z) << c.distance;
      EXPECT_FALSE(tm->blinkCarOn);
      EXPECT_TRUE(tm->gameObject().get<eng::MeshRenderer>()->enabled());
    } else {
      // A car that stayed on the road is parked by hand, so the next case starts clean.
      tm->reset();
    }
  }
}

TEST_F(TrafficMoverRecycle, AStoppedCarOrOneOffTheRoadBlinksTenTimesThenIsParked) {
  struct Case {
    float speed;
    float x;
    bool blinks;
  };
  // At 5 the car counts as stopped and at 5.5 it does not. The road ends between 39.5 and 40.5 on
  // the right, and a car past 40 on the left blinks too.
  for (const Case& c : {Case{5.0f, 10.5f, true}, Case{5.5f, 10.5f, false}, Case{60.0f, 40.5f, true},
                        Case{60.0f, -40.5f, true}, Case{60.0f, 39.5f, false}}) {
    TrafficMover* tm = at(SEDAN, 2, 1300.0f, c.speed);
    tm->setPosX(c.x);
    const eng::MeshRenderer* bodyRenderer = tm->gameObject().get<eng::MeshRenderer>();
    int stepsTaken = 0, hiddenSteps = 0;
    // Ends when the car is parked, which disables it, or after 100 steps (2 s) for a car that
    // stays.
    while (tm->enabled() && stepsTaken < 100) {
      steps(1);
      ++stepsTaken;
      hiddenSteps += bodyRenderer->enabled() ? 0 : 1;
    }
    if (c.blinks) {
      // Ten phases of a little over 0.1 s each.
      EXPECT_GE(stepsTaken, 50) << c.speed << " " << c.x;
      EXPECT_LE(stepsTaken, 70) << c.speed << " " << c.x;
      EXPECT_GT(hiddenSteps, 20) << "half the time hidden";
      EXPECT_FLOAT_EQ(tm->getPosZ(), TrafficMover::PARKED_Z);
      EXPECT_TRUE(bodyRenderer->enabled()) << "visible again when parked";
      EXPECT_TRUE(inList(spawner->passiveTrafficList, tm));
    } else {
      EXPECT_EQ(stepsTaken, 100) << c.speed << " " << c.x;
      EXPECT_EQ(hiddenSteps, 0);
      tm->reset();
    }
  }
}

TEST_F(TrafficMoverRecycle, ResetUndoesASpinOutAndKeepsTheOncomingFacing) {
  GameStateManager.difficultyMode = DifficultyMode::CIFT_YON;
  TrafficMover* tm = at(SEDAN, 1, 1300.0f, 30.0f);
  ASSERT_EQ(tm->getDirection(), -1);
  // Taken after the spawn, so it already holds the turn towards -Z that reset() has to bring back,
  // not the template's own rotation.
  const eng::Quat facing = tm->transform().rotation();
  auto* crashed = tm->get<TrafficCrashedMover>();
  crashed->setRotateRight(1);
  crashed->setEnabled(true);
  // Lights the lamps by hand, so that reset() has something to darken.
  crashed->turnStopsOn(true);
  steps(30);
  EXPECT_LT(tm->getSpeed(), 30.0f) << "the spin-out brakes the car";
  // The dot product of two unit quaternions is the cosine of half the angle between them, and its
  // sign means nothing because q and -q are the same rotation. Below 0.99999 the car has turned by
  // more than about half a degree.
  EXPECT_LT(std::fabs(glm::dot(tm->transform().rotation(), facing)), 0.99999f) << "and turns it";
  tm->reset();
  EXPECT_GT(std::fabs(glm::dot(tm->transform().rotation(), facing)), 0.99999f);
  EXPECT_FALSE(crashed->enabled());
  EXPECT_FALSE(tm->gameObject().findChild("stop_lights")->activeSelf());
  EXPECT_FLOAT_EQ(tm->getPosZ(), TrafficMover::PARKED_Z);
}

// --- Look: shadows and sirens --------------------------------------------------------------------

class TrafficMoverLook : public TrafficMoverFixture {};

TEST_F(TrafficMoverLook, AnOncomingShadowTakesTheFirstNonZeroOffsetOnly) {
  struct Case {
    // The order is X, Z, Y, the order in which the offsets are tried. The case with all three set
    // therefore changes X alone. An offset replaces the shadow's own coordinate and is not added
    // to it.
    float x, z, y;
    eng::Vec3 expected;
  };
  const eng::Vec3 orj(-0.9f, 0.2f, 0.0f);
  const Case cases[] = {
      {0.9f, 0.0f, 0.0f, {0.9f, 0.2f, 0.0f}},  {0.0f, 2.0f, 0.0f, {-0.9f, 0.2f, 2.0f}},
      {0.0f, 0.0f, 0.3f, {-0.9f, 0.3f, 0.0f}}, {0.9f, 2.0f, 0.3f, {0.9f, 0.2f, 0.0f}},
      {0.0f, 0.0f, 0.0f, orj},
  };
  TrafficMover* tm = poolCar(SEDAN);
  eng::Transform& shadow = tm->gameObject().findChild("shadow")->transform();
  for (const Case& c : cases) {
    tm->twoWayShadowPosX = c.x;
    tm->twoWayShadowPosZ = c.z;
    tm->twoWayShadowPosY = c.y;
    tm->setShadowPosTwoWay();
    EXPECT_EQ(shadow.localPosition(), c.expected) << c.x << " " << c.z << " " << c.y;
    // Puts the shadow back to its place in the template, so each case starts from the same
    // position.
    tm->setShadowPosOneWay();
    EXPECT_EQ(shadow.localPosition(), orj);
  }
}

TEST_F(TrafficMoverLook, AnAmbulanceRegistersItsSirenAndRunsItUntilRecycled) {
  TrafficMover* tm = poolCar(AMBULANCE);
  auto* source = tm->gameObject().findChild("siren")->get<eng::AudioSource>();
  // The source was handed over while the scene was built, so it is looked up among those recorded
  // since then.
  EXPECT_NE(std::find(sound->sirens.begin(), sound->sirens.end(), source), sound->sirens.end());
  auto* lights = tm->get<RecordingSiren>();
  tm = at(AMBULANCE, 2, 1300.0f, 40.0f);
  // Drops what was recorded up to here, so only the calls made by setSiren and reset count.
  lights->calls.clear();
  lights->loops = 0;
  tm->setSiren(true);
  EXPECT_EQ(lights->calls, std::vector<bool>{true});
  EXPECT_EQ(lights->loops, 1);
  EXPECT_TRUE(source->enabled());
  tm->reset();
  // Recycling adds a single call to switch off, which also lets the running light loop end.
  EXPECT_EQ(lights->calls, (std::vector<bool>{true, false}));
  EXPECT_FALSE(source->enabled());
}

}  // namespace

// The traffic spawner: its pool, the spawn rules, directions and speeds of new cars, and the
// lane queries traffic, the player and the police opponent ask.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "assets/traffic/TrafficCatalogue.h"
#include "scenes/TrafficCarPrefab.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Materials.h"
#include "traffic_rig.h"

namespace {

using namespace traffic_rig;

// --- The pool ----------------------------------------------------------------------------------

class SpawnerPool : public TrafficRig {};

TEST_F(SpawnerPool, BuildsOneParkedIdleCarPerTemplateAndWarmsUpOnlyInTheFirstRun) {
  build();
  ASSERT_EQ(spawner->passiveTrafficList.size(), 5u);
  EXPECT_TRUE(spawner->activeTrafficList.empty());
  for (TrafficMover* tm : spawner->passiveTrafficList) {
    EXPECT_FLOAT_EQ(tm->getPosZ(), TrafficMover::PARKED_Z);
    EXPECT_FALSE(tm->enabled()) << "an idle car stands still";
  }
  // The pool cars are distinct and carry their templates' settings.
  EXPECT_FLOAT_EQ(poolCar(TRUCK)->getBackLength(), 30.0f);
  EXPECT_TRUE(poolCar(SPORTS)->isSpeedy);
  EXPECT_TRUE(poolCar(AMBULANCE)->isAmbulance);

  // The warm-up shows one car a frame, off to the side, and parks it again; then it raises
  // the process-wide flag.
  EXPECT_FALSE(Globals.trafficWarmedUp);
  const std::vector<TrafficMover*> pool = spawner->passiveTrafficList;
  std::vector<size_t> shown;
  for (int f = 0; f < 8 && spawner->poolWarmingUp; ++f) {
    int beside = 0;
    for (size_t i = 0; i < pool.size(); ++i)
      if (pool[i]->getCurPosX() == -80.0f) {
        ++beside;
        if (shown.empty() || shown.back() != i) shown.push_back(i);
      }
    EXPECT_LE(beside, 1) << "one car at a time, frame " << f;
    frames(1);
  }
  EXPECT_FALSE(spawner->poolWarmingUp);
  EXPECT_TRUE(Globals.trafficWarmedUp);
  EXPECT_EQ(shown, (std::vector<size_t>{1, 2, 3, 4})) << "in pool order; the first had its frame in build()";
  for (TrafficMover* tm : pool) EXPECT_FLOAT_EQ(tm->getCurPosX(), 0.0f) << "parked again";
  // Parked cars do not move.
  frames(30);
  for (TrafficMover* tm : spawner->passiveTrafficList) EXPECT_FLOAT_EQ(tm->getPosZ(), TrafficMover::PARKED_Z);
}

// A later run shows nothing, but its warm-up takes the frames of the first, so that its
// count-in is as long.
TEST_F(SpawnerPool, ALaterRunSceneShowsNothingInTheSameFrames) {
  constexpr const char* kEmptyScene = "spawner_test_empty";
  auto warmUpFrames = [&] {
    build();
    int n = 0;
    for (; n < 20 && spawner->poolWarmingUp; ++n) {
      if (Globals.trafficWarmedUp) {
        for (TrafficMover* tm : spawner->passiveTrafficList) EXPECT_FLOAT_EQ(tm->getCurPosX(), 0.0f) << "frame " << n;
      }
      frames(1);
    }
    EXPECT_FALSE(spawner->poolWarmingUp);
    scene.loadNow(kEmptyScene);
    return n;
  };
  eng::Scene::registerScene(kEmptyScene, [](eng::Scene&) {});
  const int first = warmUpFrames();
  ASSERT_TRUE(Globals.trafficWarmedUp);
  EXPECT_GT(first, 0);
  EXPECT_EQ(warmUpFrames(), first);
}

TEST_F(SpawnerPool, TrafficSpeedsFollowThePlayersTopSpeed) {
  build();
  EXPECT_NEAR(spawner->trafficMinSpeed, 44.09f, 0.01f);
  EXPECT_NEAR(spawner->trafficMaxSpeed, 87.86f, 0.01f);
}

TEST_F(SpawnerPool, TheCapDependsOnTheMode) {
  struct Case {
    GameMode mode;
    int density;
    int cap;
  };
  for (const Case& c : {Case{GameMode::SPRINT, 9, 6}, Case{GameMode::TIME_ATTACK, 9, 6}, Case{GameMode::DAILY, 9, 6},
                        Case{GameMode::POLICE, 9, 4}, Case{GameMode::RELAX, 9, 9}}) {
    GameStateManager.gameMode = c.mode;
    GameStateManager.trafficDensity = c.density;
    eng::Engine e;
    auto* s = e.scene().create("RandomCarSpawner")->add<RandomCarSpawner>();
    EXPECT_EQ(s->MaxActiveTrafficNo(), c.cap) << static_cast<int>(c.mode);
  }
}

TEST_F(SpawnerPool, ABrokenTemplateOrTooFewLanesIsReportedAndTheRestStillWorks) {
  std::vector<std::string> lines;
  auto previous = eng::log::setSink([&](eng::log::Level, const std::string& l) { lines.push_back(l); });
  scene.beginBuild();
  scene.create("body")->setTag("vcontroller");
  body = eng::GameObject::findWithTag("vcontroller");
  player = body->add<CarMover>();
  player->setEnabled(false);
  spawner = scene.create("RandomCarSpawner")->add<RandomCarSpawner>();
  spawner->traffics = {testTemplate(SEDAN), "test_traffic/no_such_car", testTemplate(HATCH)};
  spawner->lanes = {-10.0f, 10.0f};
  scene.endBuild();
  frames(2);
  eng::log::setSink(previous);

  EXPECT_EQ(spawner->passiveTrafficList.size(), 2u);
  ASSERT_EQ(spawner->getLanes().size(), 4u);
  EXPECT_FLOAT_EQ(spawner->getLanes()[0], -31.5f);
  const auto mentions = [&](const char* what) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; });
  };
  EXPECT_TRUE(mentions("no_such_car"));
  EXPECT_TRUE(mentions("four are needed"));
}

TEST_F(SpawnerPool, TheNightLevelDressesEveryPoolCarInItsNightMaterial) {
  scenes::traffic::registerTrafficTemplates();
  const int n = tr::trafficTemplateCount();
  ASSERT_GT(n, 3);
  for (Level level : {Level::CITY_NIGHT, Level::SUBURB}) {
    GameStateManager.selectedLevel = level;
    eng::Engine e;
    eng::Scene& s = e.scene();
    s.beginBuild();
    s.create("body")->setTag("vcontroller");
    s.findWithTag("vcontroller")->add<CarMover>()->setEnabled(false);
    auto* sp = s.create("RandomCarSpawner")->add<RandomCarSpawner>();  // every registered template
    s.endBuild();
    e.frame(kFrame);
    ASSERT_EQ(static_cast<int>(sp->passiveTrafficList.size()), n);
    for (int i = 0; i < n; ++i) {
      const eng::MeshRenderer* r = sp->passiveTrafficList[static_cast<size_t>(i)]->gameObject().get<eng::MeshRenderer>();
      ASSERT_NE(r, nullptr);
      const bool night = r->materials[0] == eng::Materials::get(tr::trafficNightMaterialPath(i));
      EXPECT_EQ(night, level == Level::CITY_NIGHT) << "car " << i;
    }
  }
}

// --- Spawning ------------------------------------------------------------------------------------

class SpawnerSite : public TrafficRig {};

TEST_F(SpawnerSite, ASiteWithinFiveUnitsOfACarInTheSameLaneIsRefused) {
  build();
  placePlayer(0.0f, 0.0f, 0.0f);
  // A sedan (front 16, back 15) at Z 1200 in lane 1; the hatchback (front 13, back 12) asks.
  TrafficMover* there = spawn(SEDAN, 1, 1200.0f, 40.0f);
  const TrafficMover* asking = poolCar(HATCH);
  struct Case {
    int lane;
    float checkZ;
    bool empty;
  };
  // Ahead of it: our tail (checkZ - 12) within 1200 + 16 + 5.  Behind it: our nose (checkZ + 13)
  // within 1200 - 15 - 5.
  const Case cases[] = {
      {1, 1233.0f, false}, {1, 1233.1f, true}, {1, 1167.0f, false}, {1, 1166.9f, true},
      {1, 1200.0f, false}, {0, 1200.0f, true}, {2, 1200.0f, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(spawner->isAreaEmpty(c.lane, c.checkZ, asking), c.empty) << "lane " << c.lane << " z " << c.checkZ;
  // A car leaving lane 1 in a lane change no longer blocks it for a spawn.
  there->setLaneNo(2);
  spawner->addTrafficToGhost(there);
  EXPECT_TRUE(spawner->isAreaEmpty(1, 1200.0f, asking));
}

class SpawnerDirection : public TrafficRig {};

TEST_F(SpawnerDirection, LanesCarryOncomingTrafficByTheSideTrafficKeepsTo) {
  struct Case {
    DifficultyMode mode;
    bool leftHand;
    int lane;
    int direction;
  };
  const Case cases[] = {
      {DifficultyMode::TEK_YON, false, 0, 1},  {DifficultyMode::TEK_YON, false, 3, 1},
      {DifficultyMode::TEK_YON, true, 0, 1},   {DifficultyMode::TEK_YON, true, 3, 1},
      {DifficultyMode::CIFT_YON, false, 0, -1}, {DifficultyMode::CIFT_YON, false, 1, -1},
      {DifficultyMode::CIFT_YON, false, 2, 1},  {DifficultyMode::CIFT_YON, false, 3, 1},
      {DifficultyMode::CIFT_YON, true, 0, 1},   {DifficultyMode::CIFT_YON, true, 1, 1},
      {DifficultyMode::CIFT_YON, true, 2, -1},  {DifficultyMode::CIFT_YON, true, 3, -1},
  };
  GameStateManager.selectedLevel = Level::RAINY;
  GameStateManager.gfxQuality = GfxQuality::HIGH;  // the flares show
  build();
  placePlayer(0.0f, 0.0f, 0.0f);
  TrafficMover* tm = poolCar(SEDAN);
  eng::GameObject& car = tm->gameObject();
  for (const Case& c : cases) {
    GameStateManager.difficultyMode = c.mode;
    GameStateManager.leftHandTrafficEnabled = c.leftHand;
    car.findChild("front_leftFlare")->setActive(false);
    car.findChild("leftFlare")->setActive(false);
    spawner->SpawnCar(tm, c.lane, 60.0f, 1200.0f);
    const std::string what = "mode " + std::to_string(static_cast<int>(c.mode)) + " left " +
                             std::to_string(c.leftHand) + " lane " + std::to_string(c.lane);
    EXPECT_EQ(tm->getDirection(), c.direction) << what;
    EXPECT_FLOAT_EQ(tm->getCurPosX(), spawner->getLanes()[static_cast<size_t>(c.lane)]) << what;
    EXPECT_FLOAT_EQ(tm->getPosZ(), 1200.0f) << what;
    EXPECT_GT(tm->transform().forward().z * static_cast<float>(c.direction), 0.99f) << what << ": faces its way";
    if (c.direction == -1) {
      EXPECT_FLOAT_EQ(tm->getSpeed(), 35.0f) << what << ": oncoming at 25..35";
      EXPECT_FALSE(tm->canSwitchLane) << what;
      EXPECT_TRUE(car.findChild("front_leftFlare")->activeSelf()) << what;
    } else {
      EXPECT_FLOAT_EQ(tm->getSpeed(), 60.0f) << what;
      EXPECT_TRUE(car.findChild("leftFlare")->activeSelf()) << what;
    }
    tm->reset();
  }
}

TEST_F(SpawnerDirection, SpeedyCarsRunAt105WithThePlayerAndOncomingSpeedsAreClamped) {
  GameStateManager.difficultyMode = DifficultyMode::CIFT_YON;
  build();
  placePlayer(0.0f, 0.0f, 0.0f);
  struct Case {
    TestCar car;
    int lane;
    float drawn;
    float speed;
  };
  const Case cases[] = {
      {SPORTS, 2, 60.0f, 105.0f}, {SPORTS, 0, 60.0f, 35.0f}, {SEDAN, 0, 20.0f, 25.0f},
      {SEDAN, 1, 30.0f, 30.0f},   {SEDAN, 3, 50.0f, 50.0f},
  };
  for (const Case& c : cases) {
    TrafficMover* tm = poolCar(c.car);
    spawner->SpawnCar(tm, c.lane, c.drawn, 1200.0f);
    EXPECT_FLOAT_EQ(tm->getSpeed(), c.speed) << c.car.name << " lane " << c.lane;
    tm->reset();
  }
}

TEST_F(SpawnerDirection, OnlyNarrowCarsWithThePlayerMayChangeLanes) {
  build();
  placePlayer(0.0f, 0.0f, 0.0f);
  int sedanMay = 0, truckMay = 0;
  for (int i = 0; i < 70; ++i) {
    for (const TestCar& c : {SEDAN, TRUCK}) {
      TrafficMover* tm = poolCar(c);
      spawner->SpawnCar(tm, 1, 50.0f, 1200.0f);
      (c.name == SEDAN.name ? sedanMay : truckMay) += tm->canSwitchLane ? 1 : 0;
      tm->reset();
    }
  }
  EXPECT_EQ(truckMay, 0) << "wide vehicles never change lanes";
  EXPECT_GT(sedanMay, 2) << "about one in seven";
  EXPECT_LT(sedanMay, 25);
}

class SpawnerCap : public TrafficRig {
 protected:
  // A pool with no speedy car; traffic crawls so that nothing leaves the road meanwhile.
  void SetUp() override {
    build({testTemplate(SEDAN), testTemplate(HATCH), testTemplate(TRUCK), testTemplate(AMBULANCE)});
    frames(10);  // warm-up
    placePlayer(0.0f, 0.0f, 0.0f);
    spawner->trafficMinSpeed = spawner->trafficMaxSpeed = 10.0f;
  }
};

TEST_F(SpawnerCap, SpawnsEveryFifthOfASecondUpToTheCapAndNotAfterItIsLowered) {
  GameStateManager.gameState = GameState::RUNNING;
  spawner->setMaxActiveTrafficNo(3);
  std::vector<double> spawnTimes;
  size_t before = 0;
  for (int i = 0; i < 300; ++i) {
    steps(1);
    ASSERT_LE(spawner->activeTrafficList.size(), 3u);
    if (spawner->activeTrafficList.size() > before) spawnTimes.push_back(eng::Time::time());
    before = spawner->activeTrafficList.size();
  }
  ASSERT_EQ(spawnTimes.size(), 3u);
  for (size_t i = 1; i < spawnTimes.size(); ++i) EXPECT_GT(spawnTimes[i] - spawnTimes[i - 1], 0.2 - 1e-6);
  for (TrafficMover* tm : spawner->activeTrafficList) {
    EXPECT_GE(tm->getPosZ(), 1100.0f);
    EXPECT_LT(tm->getPosZ(), 1325.0f + 300 * 0.02f * 10.0f * 3.23f);
  }

  // Lowered below the number on the road: nobody is removed and nobody new comes.
  spawner->setMaxActiveTrafficNo(1);
  steps(100);
  EXPECT_EQ(spawner->activeTrafficList.size(), 3u);
  // Once the count drops under the cap, spawning resumes, up to the new cap.
  for (TrafficMover* tm : std::vector<TrafficMover*>(spawner->activeTrafficList)) tm->reset();
  EXPECT_TRUE(spawner->activeTrafficList.empty());
  steps(100);
  EXPECT_EQ(spawner->activeTrafficList.size(), 1u);
}

TEST_F(SpawnerCap, NothingIsSpawnedOutsideARunningGameOrFromAnEmptyPool) {
  spawner->setMaxActiveTrafficNo(10);
  for (GameState s : {GameState::STARTING, GameState::PAUSED, GameState::FINISHED}) {
    GameStateManager.gameState = s;
    steps(50);
    EXPECT_TRUE(spawner->activeTrafficList.empty()) << static_cast<int>(s);
  }
  GameStateManager.gameState = GameState::RUNNING;
  steps(300);
  EXPECT_EQ(spawner->activeTrafficList.size(), 4u) << "the whole pool";
  EXPECT_TRUE(spawner->passiveTrafficList.empty());
}

// --- Queries -------------------------------------------------------------------------------------

class SpawnerAhead : public TrafficRig {
 protected:
  void SetUp() override {
    build();
    placePlayer(0.0f, -5000.0f, 0.0f);  // far behind, out of every query
  }
  // Puts a pool car at an exact Z in a lane.
  TrafficMover* at(const TestCar& c, int lane, float z, float speed = 40.0f) {
    TrafficMover* tm = spawn(c, lane, z + 5000.0f, speed);
    tm->setPosZ(z);
    return tm;
  }
};

TEST_F(SpawnerAhead, FindsTheNearestTailWithinTheWindowOfTheSameLane) {
  // Asking: a car at Z 100 with front 10 and back 10 in lane 1.
  TrafficMover* sedan = at(SEDAN, 1, 300.0f, 41.0f);  // tail 285
  TrafficMover* hatch = at(HATCH, 1, 260.0f, 42.0f);  // tail 248
  at(TRUCK, 2, 150.0f);                               // neighbouring lane
  EXPECT_EQ(spawner->getTrafficAhead(1, 100.0f, 10.0f, 10.0f, 1.0f, 140.0f), hatch);
  EXPECT_EQ(spawner->getTrafficAhead(1, 100.0f, 10.0f, 10.0f, 1.0f, 137.0f), nullptr) << "248 > 110 + 137";
  EXPECT_EQ(spawner->getTrafficAhead(1, 100.0f, 10.0f, 10.0f, 1.0f, 138.0f), hatch) << "248 = 110 + 138";
  hatch->setPosZ(400.0f);
  EXPECT_EQ(spawner->getTrafficAhead(1, 100.0f, 10.0f, 10.0f, 1.0f, 500.0f), sedan);
  EXPECT_FLOAT_EQ(spawner->getTrafficSpeedAheadV2(1, 100.0f, 10.0f, 10.0f, 1.0f, 500.0f), 41.0f);
  EXPECT_FLOAT_EQ(spawner->getTrafficSpeedAheadV2(0, 100.0f, 10.0f, 10.0f, 1.0f, 500.0f), -1.0f);
}

TEST_F(SpawnerAhead, TheStartPointIsTheNoseOrForANegativeFromTheTail) {
  TrafficMover* hatch = at(HATCH, 1, 80.0f);  // nose 93, tail 68
  // Asking car at Z 120, front 10, back 10: nose 130, tail 110.
  struct Case {
    float from;
    bool found;
  };
  // from >= 0: start = 130 + from; from < 0: start = 110 + from. Found when start <= 93.
  for (const Case& c : {Case{0.0f, false}, Case{-17.0f, true}, Case{-16.9f, false}, Case{-55.0f, true}})
    EXPECT_EQ(spawner->getTrafficAhead(1, 120.0f, 10.0f, 10.0f, c.from, 140.0f) == hatch, c.found) << c.from;
}

TEST_F(SpawnerAhead, ACandidateWhoseTailIsAtNegativeZIsIgnored) {
  at(SEDAN, 1, 10.0f);  // tail -5
  EXPECT_EQ(spawner->getTrafficAhead(1, -50.0f, 10.0f, 10.0f, 1.0f, 140.0f), nullptr);
  TrafficMover* sedan = poolCar(SEDAN);
  sedan->setPosZ(15.0f);  // tail 0
  EXPECT_EQ(spawner->getTrafficAhead(1, -50.0f, 10.0f, 10.0f, 1.0f, 140.0f), sedan);
}

TEST_F(SpawnerAhead, OncomingCarsLookTowardsMinusZ) {
  GameStateManager.difficultyMode = DifficultyMode::CIFT_YON;
  TrafficMover* asking = at(SEDAN, 0, 500.0f);  // nose towards -Z at 484
  TrafficMover* near = at(HATCH, 0, 400.0f);    // tail (its +Z end) 412
  TrafficMover* far = at(TRUCK, 0, 320.0f);     // tail 350
  at(SPORTS, 0, 600.0f);                        // behind the asking car
  ASSERT_EQ(asking->getDirection(), -1);
  EXPECT_EQ(spawner->getTrafficAhead_Karsi_Yon(0, asking, 1.0f, 140.0f), near);
  near->setPosZ(200.0f);
  EXPECT_EQ(spawner->getTrafficAhead_Karsi_Yon(0, asking, 1.0f, 140.0f), far) << "350 >= 484 - 140";
  far->setPosZ(100.0f);
  EXPECT_EQ(spawner->getTrafficAhead_Karsi_Yon(0, asking, 1.0f, 140.0f), nullptr);
  EXPECT_EQ(spawner->getTrafficAhead_Karsi_Yon(1, asking, 1.0f, 1000.0f), nullptr) << "other lane";
}

class SpawnerLaneEmpty : public TrafficRig {
 protected:
  void SetUp() override { build(); }
};

TEST_F(SpawnerLaneEmpty, TrafficInTheLaneBlocksOrLeavesAFreeDistance) {
  placePlayer(0.0f, -5000.0f, 0.0f);
  // The asking car: Z 1000, front 16, speed 50; its extent 972 .. 1026.
  TrafficMover* tm = spawn(HATCH, 2, 6000.0f, 50.0f);  // front 13, back 12; same speed: no drift
  struct Case {
    float z;
    float expected;
  };
  const float k = 3.23f * (1.0f - 0.0016f * 150.0f) / 2.5f;
  ASSERT_NEAR(k, 0.982f, 0.001f);
  const Case cases[] = {
      {1038.0f, RandomCarSpawner::BLOCKED_BY_TRAFFIC},  // tail 1026: touches our front
      {1038.5f, 0.5f},                                 // free, 0.5 ahead of our front
      {959.0f, RandomCarSpawner::BLOCKED_BY_TRAFFIC},   // nose 972: touches our back
      {958.5f, RandomCarSpawner::NOTHING_AHEAD},        // behind us
  };
  for (const Case& c : cases) {
    tm->setPosZ(c.z);
    EXPECT_NEAR(spawner->isLaneEmptyV2(2, 1000.0f, 31.5f, 16.0f, 50.0f), c.expected, 1e-3) << c.z;
  }
  // Speed difference: a car at 60 is predicted k * 10 further on, and its tail 10 more.
  tm->setSpeed(60.0f);
  tm->setPosZ(1020.0f);  // tail predicted at 1020 + 9.82 - 12 + 10 = 1027.82
  EXPECT_NEAR(spawner->isLaneEmptyV2(2, 1000.0f, 31.5f, 16.0f, 50.0f), 1.82f, 1e-2);
}

TEST_F(SpawnerLaneEmpty, ACarLeavingTheLaneStillCountsThroughItsGhostEntry) {
  placePlayer(0.0f, -5000.0f, 0.0f);
  TrafficMover* tm = spawn(HATCH, 2, 6000.0f, 50.0f);
  tm->setPosZ(1000.0f);
  tm->setLaneNo(3);
  EXPECT_NEAR(spawner->isLaneEmptyV2(2, 1000.0f, 10.5f, 16.0f, 50.0f), RandomCarSpawner::NOTHING_AHEAD, 1e-3);
  tm->ghostLaneNo = 2;
  spawner->addTrafficToGhost(tm);
  EXPECT_FLOAT_EQ(spawner->isLaneEmptyV2(2, 1000.0f, 10.5f, 16.0f, 50.0f), RandomCarSpawner::BLOCKED_BY_TRAFFIC);
  spawner->removeTrafficFromGhost(tm);
  EXPECT_NEAR(spawner->isLaneEmptyV2(2, 1000.0f, 10.5f, 16.0f, 50.0f), RandomCarSpawner::NOTHING_AHEAD, 1e-3);
}

TEST_F(SpawnerLaneEmpty, ThePlayerCarBlocksWithinItsBandAheadOrAlongside) {
  // The asking car (the police opponent) at X 31.5, Z 1000, front 16, speed 80: its extent is
  // 972 .. 1026. The player (front 17.2) drives at 80 too, so its prediction is where it is.
  // Lanes at -31.5 -10.5 10.5 31.5.
  struct Case {
    float playerX, playerZ, steer, pedal;
    int lane;
    float expected;
  };
  const Case cases[] = {
      // Alongside: blocked, and the player's Z is below 1000 + 16.
      {10.5f, 1000.0f, 0.0f, 0.0f, 2, RandomCarSpawner::BLOCKED_BY_PLAYER_BESIDE},
      // Close ahead (Z 1020 >= 1016): blocked by the player ahead.
      {10.5f, 1020.0f, 0.0f, 0.0f, 2, RandomCarSpawner::BLOCKED_BY_PLAYER_AHEAD},
      // Far ahead: free, up to its tail (2000 - 17.2) - 1026.
      {10.5f, 2000.0f, 0.0f, 0.0f, 2, 956.8f},
      // The band is 15 either side: lane 3 at 31.5 is out of reach of a player at X 12 ...
      {12.0f, 1000.0f, 0.0f, 0.0f, 3, RandomCarSpawner::NOTHING_AHEAD},
      // ... until the steering adds 5 to its right edge.
      {12.0f, 1000.0f, -1.0f, 0.0f, 3, RandomCarSpawner::BLOCKED_BY_PLAYER_BESIDE},
      // Within 27 lengthwise the band widens by 20 away from the asking car (to the left):
      // lane 0 at -31.5 is then reached from X -3.
      {-3.0f, 1026.0f, 0.0f, 0.0f, 0, RandomCarSpawner::BLOCKED_BY_PLAYER_AHEAD},
      {-3.0f, 1028.0f, 0.0f, 0.0f, 0, RandomCarSpawner::NOTHING_AHEAD},
      // Braking lengthens the margin from 18 to 31: a player 70 behind blocks only then.
      {10.5f, 930.0f, 0.0f, 0.0f, 2, RandomCarSpawner::NOTHING_AHEAD},
      {10.5f, 930.0f, 0.0f, -1.0f, 2, RandomCarSpawner::BLOCKED_BY_PLAYER_BESIDE},
  };
  for (const Case& c : cases) {
    placePlayer(c.playerX, c.playerZ, 80.0f);
    player->horizontal = c.steer;
    player->vertical = c.pedal;
    EXPECT_NEAR(spawner->isLaneEmptyV2(c.lane, 1000.0f, 31.5f, 16.0f, 80.0f), c.expected, 1e-2)
        << "player at " << c.playerX << ", " << c.playerZ << " lane " << c.lane << " steer " << c.steer
        << " pedal " << c.pedal;
  }
}

// --- A whole run -----------------------------------------------------------------------------------

// Five game minutes of a two-way run with the real traffic templates at the full cap of 11,
// the player on auto gas weaving across its own side of the road. At every frame each pool car
// is in exactly one list, the ghosts are cars on the road, and each car keeps to its side.
TEST(SpawnerRun, FiveMinutesOfTwoWayTrafficKeepThePoolInvariants) {
  resetGameRegistry();
  scenes::traffic::registerTrafficTemplates();
  eng::Random::seed(5150);
  GameStateManager.gameMode = GameMode::SPRINT;
  GameStateManager.difficultyMode = DifficultyMode::CIFT_YON;
  GameStateManager.selectedLevel = Level::SUBURB;
  GameStateManager.accelerationMode = AccelerationMode::AUTO;
  GameStateManager.controllerMode = ControllerMode::TOUCH;
  GameStateManager.carMaxspeed = 100.0f;  // top speed 179: close passes need more than 100

  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  scene.beginBuild();
  eng::GameObject* root = scene.create("car");
  root->setTag("vparent");
  eng::GameObject* body = scene.create("body", root);
  body->setTag("vcontroller");
  body->transform().setPosition({10.5f, 0.0f, 0.0f});
  CarMover* player = body->add<CarMover>();
  auto* sound = scene.create("SoundManager")->add<RecordingSound>();
  auto* score = scene.create("MUIGame")->add<RecordingScore>();
  auto* spawner = scene.create("RandomCarSpawner")->add<RandomCarSpawner>();  // every template
  scene.endBuild();

  for (int i = 0; i < 60 && !Globals.trafficWarmedUp; ++i) engine.frame(1.0 / 60.0);
  ASSERT_TRUE(Globals.trafficWarmedUp);
  const std::vector<TrafficMover*> pool = spawner->passiveTrafficList;
  ASSERT_GE(pool.size(), 12u);
  GameStateManager.gameState = GameState::RUNNING;
  GameStateManager.carState = CarState::GOING;
  spawner->setMaxActiveTrafficNo(11);

  size_t spawned = 0, recycled = 0, mostOnRoad = 0, framesWithGhosts = 0;
  std::vector<bool> wasOnRoad(pool.size(), false);
  const int kFrames = 5 * 60 * 60;
  for (int f = 0; f < kFrames; ++f) {
    // Weave: a short steer to the right, later one to the left, every few seconds.
    const int phase = f % 400;
    player->setRightPressed(phase < 25 && (f / 400) % 2 == 0);
    player->setLeftPressed(phase < 25 && (f / 400) % 2 == 1);
    engine.frame(1.0 / 60.0);

    const auto& active = spawner->activeTrafficList;
    const auto& passive = spawner->passiveTrafficList;
    const auto& ghosts = spawner->ghostSwitchingTrafficList;
    ASSERT_LE(active.size(), 11u) << "frame " << f;
    ASSERT_EQ(active.size() + passive.size(), pool.size()) << "frame " << f;
    mostOnRoad = std::max(mostOnRoad, active.size());
    framesWithGhosts += ghosts.empty() ? 0 : 1;
    for (size_t i = 0; i < pool.size(); ++i) {
      TrafficMover* tm = pool[i];
      const auto inActive = std::count(active.begin(), active.end(), tm);
      const auto inPassive = std::count(passive.begin(), passive.end(), tm);
      ASSERT_EQ(inActive + inPassive, 1) << "car " << i << " frame " << f;
      const bool onRoad = inActive == 1;
      ASSERT_EQ(tm->enabled(), onRoad) << "car " << i << " frame " << f;
      if (!onRoad) {
        ASSERT_FLOAT_EQ(tm->getPosZ(), TrafficMover::PARKED_Z) << "car " << i << " frame " << f;
      } else if (tm->getDirection() == -1) {
        ASSERT_LE(tm->getLaneNo(), 1) << "oncoming car " << i << " frame " << f;
        ASSERT_FALSE(tm->getLaneSwitched()) << "oncoming cars never change lanes";
      } else {
        ASSERT_GE(tm->getLaneNo(), 2) << "car " << i << " frame " << f << " left its side";
      }
      if (onRoad && !wasOnRoad[i]) ++spawned;
      if (!onRoad && wasOnRoad[i]) ++recycled;
      wasOnRoad[i] = onRoad;
    }
    for (TrafficMover* g : ghosts) {
      ASSERT_EQ(std::count(active.begin(), active.end(), g), 1) << "a ghost off the road, frame " << f;
      ASSERT_EQ(std::count(ghosts.begin(), ghosts.end(), g), 1) << "a ghost twice, frame " << f;
    }
  }
  EXPECT_EQ(mostOnRoad, 11u);
  EXPECT_GT(spawned, 100u);
  EXPECT_GT(recycled, 90u);
  EXPECT_GT(framesWithGhosts, 0u) << "some cars changed lanes";
  EXPECT_GT(player->getSpeed(), 100.0f);
  EXPECT_GT(score->wows.size(), 0u);
  EXPECT_EQ(static_cast<int>(score->wows.size()), sound->passes);
  resetGameRegistry();
}

}  // namespace

// What a crash looks like, in the real run scenes (headless): the chase camera runs on at the
// car's last speed over the crash and its eye never goes into a vehicle, and the crashed car,
// carried along by the car it hit, is held at that car's surface instead of sinking into it.
// The road is emptied first and the struck vehicle put in the player's way.
#include <gtest/gtest.h>

#include <string>

#include "car/CameraShakerMover.h"
#include "car/CarCrashedMover.h"
#include "car/CarMover.h"
#include "platform/core/GameObject.h"
#include "platform/render/Components.h"
#include "../support/autoplay_drive.h"
#include "traffic/RandomCarSpawner.h"
#include "traffic/TrafficCrashedMover.h"
#include "traffic/TrafficMover.h"

namespace {

bool inside(const eng::Vec3& p, const eng::Bounds& b) {
  return p.x > b.min.x && p.x < b.max.x && p.y > b.min.y && p.y < b.max.y && p.z > b.min.z && p.z < b.max.z;
}
bool overFootprint(const eng::Vec3& p, const eng::Bounds& b) {
  return p.x > b.min.x && p.x < b.max.x && p.z > b.min.z && p.z < b.max.z;
}
// Deeper than rounding in every direction.
bool overlap(const eng::Bounds& a, const eng::Bounds& b) {
  constexpr float e = 1e-3f;
  return a.min.x < b.max.x - e && b.min.x < a.max.x - e && a.min.y < b.max.y - e && b.min.y < a.max.y - e &&
         a.min.z < b.max.z - e && b.min.z < a.max.z - e;
}
eng::Bounds bodyBox(const eng::Component& c) { return c.get<eng::MeshRenderer>()->worldBounds(); }

const char* levelName(Level l) {
  switch (l) {
    case Level::SUBURB: return "suburb";
    case Level::DESERT: return "desert";
    case Level::SNOW: return "snow";
    case Level::CITY_NIGHT: return "city night";
    case Level::RAINY: return "rainy";
    case Level::AUTUMN: return "autumn";
  }
  return "?";
}

// A run scene under way with an empty road.
class CrashRun {
 public:
  test_support::AutoplayDrive run;
  RandomCarSpawner* spawner = nullptr;
  CarMover* car = nullptr;
  CarCrashedMover* carrier = nullptr;
  eng::Transform* eye = nullptr;

  bool start(Level level, DifficultyMode traffic) {
    eng::Random::seed(11);
    app::AutoplayTarget t;
    t.level = level;
    t.difficulty = traffic;
    if (!run.engine.scene().loadNow(app::prepareAutoplay(t))) return false;
    for (int i = 0; i < 900 && GameStateManager.gameState != GameState::RUNNING; ++i) run.frame();
    if (GameStateManager.gameState != GameState::RUNNING) return false;
    eng::GameObject* body = eng::GameObject::findWithTag("vcontroller");
    eng::GameObject* spawnerObject = eng::GameObject::find("RandomCarSpawner");
    if (!body || !spawnerObject || !eng::Camera::main()) return false;
    car = body->get<CarMover>();
    carrier = body->get<CarCrashedMover>();
    spawner = spawnerObject->get<RandomCarSpawner>();
    eye = &eng::Camera::main()->transform();
    if (!car || !carrier || !spawner || !eye->gameObject().get<CameraShakerMover>()) return false;
    GameStateManager.accelerationMode = AccelerationMode::AUTO;
    spawner->nextSpawnTime = 1e12;
    while (!spawner->activeTrafficList.empty()) spawner->activeTrafficList.front()->reset();
    return true;
  }

  TrafficMover* idleCar(const std::string& name) {
    for (TrafficMover* tm : spawner->passiveTrafficList)
      if (tm->gameObject().name().ends_with(" " + name)) return tm;
    return nullptr;
  }

  void placeCar(float x, float speed) {
    eng::Vec3 p = car->transform().position();
    p.x = x;
    car->transform().setPosition(p);
    car->curSpeed = speed;
  }

  // Frames until the car has crashed (false: it did not within `seconds`).
  bool driveUntilCrash(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
      run.frame();
      if (GameStateManager.carState == CarState::CRASHED) return true;
    }
    return false;
  }

  // The camera's eye is outside every vehicle: each car on the road and the player's own.
  void expectEyeOutsideVehicles(int frame) const {
    const eng::Vec3 e = eye->position();
    for (const TrafficMover* tm : spawner->activeTrafficList)
      EXPECT_FALSE(inside(e, bodyBox(*tm))) << "frame " << frame << ": eye (" << e.x << ", " << e.y << ", " << e.z
                                            << ") in " << tm->gameObject().name();
    EXPECT_FALSE(inside(e, bodyBox(*car))) << "frame " << frame << ": eye in the player's car";
  }
};

class HeadOnCrash : public ::testing::TestWithParam<Level> {};

// Into an oncoming articulated truck (the tallest vehicle) and an oncoming bus, the truck
// spinning towards the middle of the road, where the camera runs: over the crash and the
// carry the eye stays out of every vehicle, and it does go over the struck one. The player's
// car is held nose to nose with the vehicle it hit, never inside it.
TEST_P(HeadOnCrash, CameraRisesOverTheVehicleItRunsInto) {
  for (const char* vehicle : {"articulated truck", "bus"}) {
    SCOPED_TRACE(testing::Message() << levelName(GetParam()) << ", " << vehicle);
    CrashRun r;
    ASSERT_TRUE(r.start(GetParam(), DifficultyMode::CIFT_YON));
    ASSERT_FALSE(GameStateManager.leftHandTrafficEnabled);
    const int lane = 1;  // the oncoming lane by the centre line
    TrafficMover* struck = r.idleCar(vehicle);
    ASSERT_NE(struck, nullptr);
    r.placeCar(r.spawner->lanes[lane], 100.0f);
    r.spawner->SpawnCar(struck, lane, 60.0f, 250.0f);
    ASSERT_EQ(struck->getDirection(), -1);
    struck->trafficCrashedMover->setRotateRight(1);  // its slide carries it towards +X, the middle
    ASSERT_TRUE(r.driveUntilCrash(2.0));
    EXPECT_EQ(r.carrier->struckVehicle(), static_cast<const void*>(struck));

    int framesOver = 0;
    for (int i = 0; i < 150; ++i) {  // the carry, the end of the run and the frozen game over
      r.run.frame();
      r.expectEyeOutsideVehicles(i);
      if (overFootprint(r.eye->position(), bodyBox(*struck))) ++framesOver;
      const eng::Bounds mine = bodyBox(*r.car), theirs = bodyBox(*struck);
      EXPECT_FALSE(overlap(mine, theirs)) << "frame " << i;
      EXPECT_NEAR(theirs.min.z - mine.max.z, 0.0f, 0.1f) << "frame " << i << ": nose to nose";
    }
    EXPECT_GT(framesOver, 3) << "the camera ran on over the struck vehicle";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLocation, HeadOnCrash,
                         ::testing::Values(Level::SUBURB, Level::DESERT, Level::SNOW, Level::CITY_NIGHT, Level::RAINY,
                                           Level::AUTUMN),
                         [](const ::testing::TestParamInfo<Level>& p) {
                           std::string n = levelName(p.param);
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

// Running into the back of a slower bus or truck at 60 more: the struck vehicle brakes as it
// spins out, and the player's car, carried on at the speed it had, is held against its tail
// (touching, never inside) while it is carried, moving along with it. (The first carried
// frame may leave a gap: touching a tail shoves the car ahead a little.) The camera runs
// over both.
TEST(RearEndCrash, CarIsHeldAtTheTailOfTheVehicleItHit) {
  for (const char* vehicle : {"bus", "box truck", "articulated truck"}) {
    SCOPED_TRACE(vehicle);
    CrashRun r;
    ASSERT_TRUE(r.start(Level::SUBURB, DifficultyMode::TEK_YON));
    const int lane = 2;
    TrafficMover* struck = r.idleCar(vehicle);
    ASSERT_NE(struck, nullptr);
    r.placeCar(r.spawner->lanes[lane], 110.0f);
    r.spawner->SpawnCar(struck, lane, 50.0f, 200.0f);
    ASSERT_TRUE(r.driveUntilCrash(3.0));
    ASSERT_EQ(r.carrier->struckVehicle(), static_cast<const void*>(struck));

    int carried = 0;
    float lastZ = r.car->getPosZ();
    for (int i = 0; i < 150; ++i) {
      r.run.frame();
      r.expectEyeOutsideVehicles(i);
      if (!r.carrier->enabled() || eng::Time::deltaTime() < 1e-4f) continue;  // put back, or the game over froze it
      const eng::Bounds mine = bodyBox(*r.car), theirs = bodyBox(*struck);
      EXPECT_FALSE(overlap(mine, theirs)) << "frame " << i << ": nose " << mine.max.z << ", tail " << theirs.min.z;
      if (i > 0) {
        EXPECT_NEAR(theirs.min.z - mine.max.z, 0.0f, 0.1f) << "frame " << i << ": held at the tail";
      }
      EXPECT_GT(r.car->getPosZ(), lastZ) << "frame " << i << ": carried along";
      lastZ = r.car->getPosZ();
      ++carried;
    }
    EXPECT_GT(carried, 30);
  }
}

}  // namespace

// The chase camera: the follow distance from speed and yaw, the pitch, yaw and roll towards
// the car, the shake forms and the box the shakes stay in, the high-speed vibration, the
// speed lines by graphics quality, the camera running on during a crash, and the eye kept out
// of other vehicles. A small scene: a car body carried along at its speed (its own mover
// off), the main camera behind it and, where a test needs them, vehicle boxes that move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "car/CameraShakerMover.h"
#include "car/CarMover.h"
#include "core/GameRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
const eng::Vec3 kCameraHome{0.0f, 19.0f, -62.0f};

// Carries the body forward at the car's speed, as the car's own motion does.
class RollAlong : public eng::Component {
 public:
  CarMover* car = nullptr;
  void update() override {
    transform().translate(eng::Vec3(0.0f, 0.0f, car->curSpeed * car->speedFactor * eng::Time::deltaTime()));
  }
};

// Stands in for the traffic spawner: vehicle boxes moving at set velocities, every one of
// them reported as near.
class MovingBoxes : public eng::Component, public TrafficSpawnerLink {
 public:
  struct Mover {
    VehicleBox box;
    eng::Vec3 velocity{0.0f};
  };
  std::vector<Mover> movers;
  std::vector<float> lanes{-31.5f, -10.5f, 10.5f, 31.5f};

  void update() override {
    const float dt = eng::Time::deltaTime();
    for (Mover& m : movers) {
      m.box.min += m.velocity * dt;
      m.box.max += m.velocity * dt;
    }
  }
  const std::vector<float>& getLanes() const override { return lanes; }
  TrafficCarLink* getTrafficAhead(int, float, float, float, float, float) override { return nullptr; }
  float isLaneEmptyV2(int, float, float, float, float) const override { return 9999.0f; }
  void getVehicleBoxesNear(const eng::Vec3&, float, float, std::vector<VehicleBox>& out) const override {
    out.clear();
    for (const Mover& m : movers) out.push_back(m.box);
  }
};

bool inside(const eng::Vec3& p, const VehicleBox& b) {
  return p.x > b.min.x && p.x < b.max.x && p.y > b.min.y && p.y < b.max.y && p.z > b.min.z && p.z < b.max.z;
}
bool overFootprint(const eng::Vec3& p, const VehicleBox& b) {
  return p.x > b.min.x && p.x < b.max.x && p.z > b.min.z && p.z < b.max.z;
}

struct ChaseScene {
  explicit ChaseScene(float extraCameraDistance = 0.0f, bool withBoxes = false) {
    scene.beginBuild();
    eng::GameObject* root = scene.create("car");
    root->setTag("vparent");
    body = scene.create("body", root);
    body->setTag("vcontroller");
    car = body->add<CarMover>();
    car->extraCameraDistance = extraCameraDistance;
    car->curSpeed = 50.0f;
    car->setEnabled(false);  // the test sets its speed and place
    roll = body->add<RollAlong>();
    roll->car = car;
    eng::GameObject* camObject = scene.create("Main Camera");
    camObject->transform().setPosition(kCameraHome);
    camObject->add<eng::Camera>();
    cam = camObject->add<CameraShakerMover>();
    if (withBoxes) boxes = scene.create("RandomCarSpawner")->add<MovingBoxes>();
    scene.endBuild();
  }
  // A box about the camera's place: x and z spans relative to it, from the road to `top`.
  VehicleBox boxAroundCamera(float x0, float x1, float z0, float z1, float top) const {
    const eng::Vec3 c = camPos();
    return {nullptr, {c.x + x0, 0.05f, c.z + z0}, {c.x + x1, top, c.z + z1}};
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
  void setCarX(float x) {
    eng::Vec3 p = body->transform().position();
    p.x = x;
    body->transform().setPosition(p);
  }
  float distance() const { return car->getPosZ() - cam->getPosZ(); }
  eng::Vec3 camPos() const { return cam->transform().position(); }

  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::GameObject* body = nullptr;
  CarMover* car = nullptr;
  RollAlong* roll = nullptr;
  CameraShakerMover* cam = nullptr;
  MovingBoxes* boxes = nullptr;
};

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameRegistry();
    eng::Random::seed(77);
  }
  void TearDown() override { resetGameRegistry(); }
};

// The wanted distance is the minimum at 50 and below, grows by 1 per 18 speed units and stops
// 5 further at 140; the car's extra distance moves both limits. The camera settles at it.
TEST_F(CameraTest, FollowDistanceGrowsWithSpeedBetweenTheLimits) {
  struct Case {
    float extra, speed, want;
  };
  const Case cases[] = {
      {0, 25, 60}, {0, 50, 60}, {0, 95, 62.5f}, {0, 140, 65}, {0, 200, 65}, {4, 50, 64}, {4, 140, 69},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "extra " << c.extra << ", speed " << c.speed);
    ChaseScene s(c.extra);
    s.car->curSpeed = c.speed;
    s.seconds(4.0);
    EXPECT_NEAR(s.cam->carCameraDistanceToBe, c.want, 1e-3f);
    EXPECT_NEAR(s.distance(), c.want, 0.05f);
  }
}

// No yaw inside +-3; beyond, one degree per (44.46 - 6.2) / 24 units of car X up to 21, a roll
// of half the yaw the other way, and 1 more unit of distance per 5.5 degrees. The camera
// turns to that orientation but never moves sideways after the car.
TEST_F(CameraTest, YawsAndRollsTowardsTheCarNearTheEdges) {
  struct Case {
    float carX, yaw;
  };
  const float perDegree = (44.46f - 6.2f) / 24.0f;
  const Case cases[] = {
      {2.9f, 0.0f},     {-2.9f, 0.0f},     {3.0f, 3.0f / perDegree}, {-3.0f, -3.0f / perDegree},
      {20.0f, 20.0f / perDegree}, {36.05f, 21.0f}, {-36.05f, -21.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "car at X " << c.carX);
    ChaseScene s;
    s.setCarX(c.carX);
    float widest = 0.0f;
    for (int i = 0; i < 8 * 60; ++i) {
      s.frames(1);
      widest = std::max(widest, std::abs(s.camPos().x - kCameraHome.x));
    }
    EXPECT_NEAR(s.cam->posXConstant, perDegree, 1e-5f);
    EXPECT_NEAR(s.cam->targetAngleY, c.yaw, 1e-3f);
    EXPECT_NEAR(s.cam->targetAngleZ, -0.5f * c.yaw, 1e-3f);
    EXPECT_NEAR(s.cam->carCameraDistanceToBe, 60.0f + std::abs(c.yaw) / 5.5f, 1e-3f);
    EXPECT_NEAR(s.distance(), 60.0f + std::abs(c.yaw) / 5.5f, 0.05f);
    const eng::Vec3 e = s.cam->transform().eulerAngles();
    EXPECT_NEAR(eng::wrapAngle180(e.x), 5.3f, 0.05f);
    EXPECT_NEAR(eng::wrapAngle180(e.y), c.yaw, 0.05f);
    EXPECT_NEAR(eng::wrapAngle180(e.z), -0.5f * c.yaw, 0.05f);
    EXPECT_LE(widest, 0.25f + 1e-4f) << "the camera follows the car sideways";
  }
}

// The pitch is 5.5 + (50 - speed) / 63.5, held between 2 and 5.3 degrees.
TEST_F(CameraTest, LooksDownLessAtHigherSpeed) {
  struct Case {
    float speed, pitch;
  };
  const Case cases[] = {{25, 5.3f}, {50, 5.3f}, {100, 5.5f - 50.0f / 63.5f}, {200, 5.5f - 150.0f / 63.5f}, {300, 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed);
    ChaseScene s;
    s.car->curSpeed = c.speed;
    s.seconds(8.0);
    EXPECT_NEAR(s.cam->targetAngleX, c.pitch, 1e-4f);
    EXPECT_NEAR(eng::wrapAngle180(s.cam->transform().eulerAngles().x), c.pitch, 0.05f);
  }
}

// A shake while one runs keeps the stronger amount and the longer time left; a shake after
// the last one ended starts from its own values; time is capped at 0.9 s and amount at 100.
TEST_F(CameraTest, ShakesCombineAndAreCapped) {
  struct Step {
    int framesBefore;
    float siddet, amount, duration;
  };
  const Step steps[] = {
      {1, 30, 30, 0.45f},                            // idle: 30 / 120 + 0.2
      {12, 12, 30, 0.3f},                            // 0.25 s left < 0.3: the longer one wins
      {0, 60, 60, 0.7f},                             // stronger and longer
      {0, 200, 100, 0.9f},                           // both capped
      {70, 12, 12, 0.3f},                            // the shake ended: a weak one stands alone
  };
  ChaseScene s;
  for (const Step& st : steps) {
    SCOPED_TRACE(testing::Message() << "strength " << st.siddet << " after " << st.framesBefore << " frames");
    s.frames(st.framesBefore);
    s.cam->shakeWithDurationAndAmount(st.siddet);
    EXPECT_TRUE(s.cam->isShaking);
    EXPECT_NEAR(s.cam->shakeAmount, st.amount, 1e-4f);
    EXPECT_NEAR(s.cam->shakeDuration, st.duration, 1e-4f);
  }
  s.seconds(0.35);
  EXPECT_FALSE(s.cam->isShaking);
  EXPECT_LT(s.cam->shakeDuration, 0.0f);
}

// The road-edge, light-hit and car-driven forms set the amount and the time directly.
TEST_F(CameraTest, OtherShakeFormsSetAmountAndTime) {
  ChaseScene s;
  s.frames(1);
  s.cam->shakeWithSpeed(150.0f);
  EXPECT_FLOAT_EQ(s.cam->shakeAmount, 7.0f);
  EXPECT_FLOAT_EQ(s.cam->shakeDuration, 0.55f);
  s.cam->shakeWithDuration(0.5f);
  EXPECT_FLOAT_EQ(s.cam->shakeAmount, 3.5f);
  EXPECT_FLOAT_EQ(s.cam->shakeDuration, 0.5f);
  ChaseCameraLink* link = s.cam;
  link->setShake(7.0f, 0.9f);
  EXPECT_FLOAT_EQ(s.cam->shakeAmount, 7.0f);
  EXPECT_FLOAT_EQ(s.cam->shakeDuration, 0.9f);
  EXPECT_FLOAT_EQ(link->getPosZ(), s.cam->transform().position().z);
}

// A hit shake wanders over the whole box of +-0.25 across and +-0.5 up around the place the
// scene put the camera, never beyond it, and the camera stays where the shake left it.
TEST_F(CameraTest, HitShakeWandersInsideItsBoxAndStaysPut) {
  ChaseScene s;
  s.car->curSpeed = 150.0f;
  s.frames(1);
  s.cam->shakeWithDurationAndAmount(100.0f);
  eng::Vec3 lo = s.camPos(), hi = s.camPos();
  while (s.cam->isShaking) {
    s.frames(1);
    lo = glm::min(lo, s.camPos());
    hi = glm::max(hi, s.camPos());
  }
  EXPECT_GE(lo.x, kCameraHome.x - 0.25f - 1e-4f);
  EXPECT_LE(hi.x, kCameraHome.x + 0.25f + 1e-4f);
  EXPECT_GE(lo.y, kCameraHome.y - 0.5f - 1e-4f);
  EXPECT_LE(hi.y, kCameraHome.y + 0.5f + 1e-4f);
  EXPECT_GT(hi.x - lo.x, 0.4f) << "the shake hardly moved the camera";
  EXPECT_GT(hi.y - lo.y, 0.8f);
  const eng::Vec3 left = s.camPos();
  s.seconds(1.0);
  EXPECT_FLOAT_EQ(s.camPos().x, left.x);
  EXPECT_FLOAT_EQ(s.camPos().y, left.y);
}

// Above LOW quality the camera vibrates within +-0.15 above speed 160 (not while crashed),
// and the speed lines are shown, streaming at high speed only.
TEST_F(CameraTest, HighSpeedVibrationAndSpeedLinesNeedHighQuality) {
  struct Case {
    GfxQuality quality;
    float speed;
    CarState state;
    bool vibrates, linesShown, linesStreaming;
  };
  const Case cases[] = {
      {GfxQuality::HIGH, 170, CarState::GOING, true, true, true},
      {GfxQuality::HIGH, 150, CarState::GOING, false, true, true},
      {GfxQuality::HIGH, 100, CarState::GOING, false, true, false},
      {GfxQuality::LOW, 170, CarState::GOING, false, false, false},
      {GfxQuality::HIGH, 170, CarState::CRASHED, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "quality " << static_cast<int>(c.quality) << ", speed " << c.speed
                                    << ", state " << static_cast<int>(c.state));
    GameStateManager.gfxQuality = c.quality;
    GameStateManager.carState = c.state;
    ChaseScene s;
    s.car->curSpeed = c.speed;
    s.frames(2);  // past the start and the first frame's shake step
    const eng::Vec3 before = s.camPos();
    eng::Vec3 lo = before, hi = before;
    for (int i = 0; i < 60; ++i) {
      s.frames(1);
      lo = glm::min(lo, s.camPos());
      hi = glm::max(hi, s.camPos());
    }
    if (c.vibrates) {
      EXPECT_GT(hi.x - lo.x, 0.05f);
      EXPECT_GT(hi.y - lo.y, 0.05f);
      EXPECT_GE(lo.x, kCameraHome.x - 0.15f - 1e-4f);
      EXPECT_LE(hi.x, kCameraHome.x + 0.15f + 1e-4f);
      EXPECT_GE(lo.y, kCameraHome.y - 0.15f - 1e-4f);
      EXPECT_LE(hi.y, kCameraHome.y + 0.15f + 1e-4f);
    } else {
      EXPECT_FLOAT_EQ(hi.x, lo.x);
      EXPECT_FLOAT_EQ(hi.y, lo.y);
    }
    ASSERT_NE(s.cam->speedLinesObject(), nullptr);
    EXPECT_EQ(s.cam->speedLinesObject()->activeInHierarchy(), c.linesShown);
    ASSERT_FALSE(s.cam->speedLineEmitters().empty());
    for (const eng::ParticleSystem* p : s.cam->speedLineEmitters())
      EXPECT_EQ(p->emissionRate > 0.0f, c.linesStreaming);
  }
}

// While crashed the camera stops correcting the distance and goes on at the car's speed: a
// car that stopped moving falls back towards and past it.
TEST_F(CameraTest, RunsOnAtTheCarsSpeedWhileCrashed) {
  ChaseScene s;
  s.car->curSpeed = 100.0f;
  s.seconds(3.0);
  const float settled = s.distance();
  GameStateManager.carState = CarState::CRASHED;
  s.roll->setEnabled(false);  // the crashed car is held in place
  const float camZ = s.cam->getPosZ();
  s.seconds(1.0);
  EXPECT_NEAR(s.cam->getPosZ() - camZ, 100.0f * 3.23f, 0.5f);
  EXPECT_NEAR(s.distance(), settled - 100.0f * 3.23f, 0.5f);
}

// Ordinary driving is left as it was: a truck overtaken in the next lane (its side 1.6 from
// the camera's line) and a car below the eye's height dead ahead change nothing; the
// camera's path is the same, frame by frame, as with an empty road.
TEST_F(CameraTest, VehiclesBesideOrBelowTheEyeLeaveTheCameraAlone) {
  auto drive = [](bool traffic) {
    eng::Random::seed(77);
    ChaseScene s(0.0f, true);
    s.car->curSpeed = 120.0f;
    s.frames(1);
    s.cam->shakeWithDuration(0.5f);  // a light hit on the way
    if (traffic) {
      const int truck = 0, car = 1;
      s.boxes->movers.push_back({s.boxAroundCamera(1.6f, 19.4f, 150.0f, 244.0f, 27.5f), {0.0f, 0.0f, 60.0f * 3.23f}});
      s.boxes->movers.push_back({s.boxAroundCamera(-6.2f, 6.2f, 300.0f, 324.0f, 10.6f), {0.0f, 0.0f, 50.0f * 3.23f}});
      s.boxes->movers[truck].box.vehicle = &s.boxes->movers[truck];
      s.boxes->movers[car].box.vehicle = &s.boxes->movers[car];
    }
    std::vector<eng::Vec3> path;
    for (int i = 0; i < 240; ++i) {
      s.frames(1);
      path.push_back(s.camPos());
    }
    if (traffic) {
      EXPECT_LT(s.boxes->movers[0].box.max.z, s.camPos().z) << "the camera went past the truck";
      EXPECT_LT(s.boxes->movers[1].box.max.z, s.camPos().z) << "and over the car";
    }
    return path;
  };
  const std::vector<eng::Vec3> empty = drive(false), busy = drive(true);
  ASSERT_EQ(empty.size(), busy.size());
  for (size_t i = 0; i < empty.size(); ++i) {
    ASSERT_EQ(busy[i].x, empty[i].x) << "frame " << i;
    ASSERT_EQ(busy[i].y, empty[i].y) << "frame " << i;
    ASSERT_EQ(busy[i].z, empty[i].z) << "frame " << i;
  }
}

// A tall vehicle drifting sideways into the eye's path (a struck truck spinning out
// alongside): the eye rises from rest without a jolt, is over the roof by the time the box
// reaches it, stays out of it while over it, and settles back down smoothly once past. Its
// X and Z are those of the camera's own motion throughout.
TEST_F(CameraTest, EyeRisesSmoothlyOverAVehicleDriftingIntoItsPath) {
  struct Case {
    const char* name;
    float driftSpeed;  // across, units per second
    float side;        // X of its near side, from the eye
    int framesOver;    // at least this long under the eye
  };
  const Case cases[] = {{"slow drift", 6.0f, -6.0f, 60}, {"fast drift", 30.0f, -20.0f, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChaseScene s(0.0f, true);
    s.car->curSpeed = 100.0f;
    s.frames(30);
    GameStateManager.carState = CarState::CRASHED;  // the camera runs on at 100
    s.frames(1);
    const float runSpeed = 100.0f * 3.23f;
    // Alongside, at the camera's speed: 94 long, 17.8 wide, 27.5 tall.
    s.boxes->movers.push_back(
        {s.boxAroundCamera(c.side - 17.8f, c.side, -40.0f, 54.0f, 27.5f), {c.driftSpeed, 0.0f, runSpeed}});
    s.boxes->movers[0].box.vehicle = &s.boxes->movers[0];
    const VehicleBox& box = s.boxes->movers[0].box;

    std::vector<float> heights{s.camPos().y};
    int framesOver = 0;
    float lastZ = s.camPos().z;
    for (int i = 0; i < 240; ++i) {
      if (i == 150) s.boxes->movers[0].velocity = {0.0f, 0.0f, 0.0f};  // it stops: the camera runs on past it
      s.frames(1);
      const eng::Vec3 eye = s.camPos();
      ASSERT_FALSE(inside(eye, box)) << "frame " << i << ": eye at " << eye.y << " under the roof at " << box.max.y;
      if (overFootprint(eye, box)) {
        ++framesOver;
        EXPECT_GE(eye.y, box.max.y + CameraShakerMover::ROOF_CLEARANCE - 1e-3f) << "frame " << i;
      }
      EXPECT_NEAR(eye.z - lastZ, runSpeed * static_cast<float>(kFrame), 1e-2f) << "the camera runs on as before";
      EXPECT_NEAR(eye.x, kCameraHome.x, 0.25f + 1e-4f);
      lastZ = eye.z;
      heights.push_back(eye.y);
    }
    EXPECT_GT(framesOver, c.framesOver) << "the box came under the eye";
    float steepest = 0.0f, sharpest = 0.0f;
    for (size_t i = 1; i < heights.size(); ++i) steepest = std::max(steepest, std::abs(heights[i] - heights[i - 1]));
    for (size_t i = 2; i < heights.size(); ++i)
      sharpest = std::max(sharpest, std::abs(heights[i] - 2.0f * heights[i - 1] + heights[i - 2]));
    EXPECT_LT(steepest, 1.0f) << "units per frame";
    EXPECT_LT(sharpest, 0.15f) << "change of the climb per frame";
    EXPECT_LE(heights.back(), kCameraHome.y + 0.5f) << "back down after passing";
    EXPECT_GT(*std::max_element(heights.begin(), heights.end()), box.max.y + CameraShakerMover::ROOF_CLEARANCE - 1e-3f);
  }
}

}  // namespace

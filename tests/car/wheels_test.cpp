// Wheels, shadow and skid marks: the wheel holders after the body's markers (player and
// suspect), the shadow and the night ground glow lying flat under their markers, and the skid
// strips: when they grow, the speed they cost, the skid sounds, the marks left on the road
// and the fresh strips of the next skid. A small player car laid out like the game's (markers
// on the body, holders and shadow beside it) with its mover off: the tests set its speed and
// skid requests, and a helper carries it along the road at its speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "audio/SoundManager.h"
#include "car/CarMover.h"
#include "car/ShadowMover.h"
#include "car/SkidManager.h"
#include "car/WheelMover.h"
#include "core/GameRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "platform/render/MeshBuilder.h"

namespace {

using eng::Vec3;
// One frame per physics step, so that steps can be counted.
constexpr double kStep = 0.02;
constexpr float kWorldPerSpeed = 3.23f;

constexpr float kWheelX = 5.2f;
constexpr float kAxleFront = 10.5f;
constexpr float kAxleRear = -9.5f;
constexpr float kWheelRestY = 2.4f;
constexpr float kMarkHalfWidth = 1.0f;
const Vec3 kShadowMarker{-0.9f, 0.0f, 0.5f};
constexpr float kShadowRestAngleX = 10.0f;  // so that keeping it is visible

// Carries the body forward at the car's speed, as the car's own motion does.
class RollAlong : public eng::Component {
 public:
  CarMover* car = nullptr;
  void update() override {
    transform().translate(Vec3(0.0f, 0.0f, car->curSpeed * car->speedFactor * eng::Time::deltaTime()));
  }
};

class RecordingSound : public SoundManager {
 public:
  int skids = 0;
  int launchSkids = 0;
  void playSkidAudio() override { ++skids; }
  void playLaunchSkidAudio() override { ++launchSkids; }
};

std::shared_ptr<eng::Mesh> markMesh() {
  auto m = std::make_shared<eng::Mesh>();
  eng::MeshBuilder(*m).plane({0.0f, 0.0f, -0.2f}, {2.0f * kMarkHalfWidth, 0.4f}, 1, 1);
  return m;
}

eng::GameObject* part(eng::Scene& s, const char* name, eng::GameObject* parent, Vec3 at) {
  eng::GameObject* o = s.create(name, parent);
  o->transform().setLocalPosition(at);
  return o;
}

const char* const kMarkers[4] = {"FL_ref", "FR_ref", "RL_ref", "RR_ref"};
const char* const kHolders[4] = {"_FL", "_FR", "_RL", "_RR"};
enum { FL, FR, RL, RR };

struct PlayerCar {
  PlayerCar() {
    scene.beginBuild();
    sound = scene.create("SoundManager")->add<RecordingSound>();
    root = scene.create("car");
    root->setTag("vparent");
    body = part(scene, "body", root, {});
    body->setTag("vcontroller");
    car = body->add<CarMover>();
    car->setEnabled(false);
    roll = body->add<RollAlong>();
    roll->car = car;
    const float side[4] = {-kWheelX, kWheelX, -kWheelX, kWheelX};
    const float axle[4] = {kAxleFront, kAxleFront, kAxleRear, kAxleRear};
    for (int i = 0; i < 4; ++i) {
      markers[i] = part(scene, kMarkers[i], body, {side[i], 0.0f, axle[i]});
      holders[i] = part(scene, kHolders[i], root, {side[i], 0.0f, axle[i]});
      wheels[i] = part(scene, "wheel", holders[i], {0.0f, kWheelRestY, 0.0f});
    }
    shadowMarker = part(scene, "shadow_ref", body, kShadowMarker);
    shadow = part(scene, "shadow", root, kShadowMarker + Vec3(0.0f, 0.2f, 0.0f));
    shadow->transform().setLocalEulerAngles({kShadowRestAngleX, 0.0f, 0.0f});
    for (auto [name, x] : {std::pair{"skidmark_left", -kWheelX}, std::pair{"skidmark_right", kWheelX}}) {
      eng::GameObject* mark = part(scene, name, body, {x, 0.22f, kAxleRear});
      mark->add<eng::MeshRenderer>()->mesh = markMesh();
    }
    wheelMover = body->add<WheelMover>();
    skids = body->add<SkidManager>();
    scene.endBuild();
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kStep);
  }
  void setBodyRotation(const eng::Quat& q) { body->transform().setLocalRotation(q); }
  float carZ() const { return car->getPosZ(); }

  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  RecordingSound* sound = nullptr;
  eng::GameObject* root = nullptr;
  eng::GameObject* body = nullptr;
  CarMover* car = nullptr;
  RollAlong* roll = nullptr;
  eng::GameObject* markers[4] = {};
  eng::GameObject* holders[4] = {};
  eng::GameObject* wheels[4] = {};
  eng::GameObject* shadowMarker = nullptr;
  eng::GameObject* shadow = nullptr;
  WheelMover* wheelMover = nullptr;
  SkidManager* skids = nullptr;
};

class WheelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameRegistry();
    eng::Random::seed(5);
  }
  void TearDown() override { resetGameRegistry(); }
};

// A body orientation with exactly these y and z components.
eng::Quat bodyQuat(float y, float z) { return eng::Quat(std::sqrt(1.0f - y * y - z * z), 0.0f, y, z); }

// --- Wheels and shadow --------------------------------------------------------------------

// Each holder sits at its marker's road position; a front wheel slides out by 2 x q.z and
// leans back by 0.75 x q.z on the side the body rolls towards, and steers 2.1 times the yaw;
// a rear wheel leans a third of the roll on its own side. The player's wheels on the low side
// drop 5 x q.z below the rest height of the wheels opposite.
TEST_F(WheelsTest, HoldersFollowTheMarkersWithDampedLeanAndSteer) {
  struct Case {
    const char* what;
    eng::Quat body;
    float slideX[4];  // holder X minus marker X
    float qy[4], qz[4];
    float wheelY[4];  // local Y of each holder's wheel
  };
  const eng::Quat rollPlus = bodyQuat(0.0f, 0.05f), rollMinus = bodyQuat(0.0f, -0.05f), yaw = bodyQuat(0.05f, 0.0f);
  const float r = kWheelRestY;
  // Per wheel, in the order FL, FR, RL, RR.
  const Case cases[] = {
      {"roll +0.05", rollPlus,
       {0.1f, 0, 0, 0}, {0, 0, 0, 0}, {-0.0375f, 0, -0.05f / 3.0f, 0}, {r - 0.25f, r, r - 0.25f, r}},
      {"roll -0.05", rollMinus,
       {0, -0.1f, 0, 0}, {0, 0, 0, 0}, {0, 0.0375f, 0, 0.05f / 3.0f}, {r, r - 0.25f, r, r - 0.25f}},
      {"yaw 0.05", yaw,
       {0, 0, 0, 0}, {0.105f, 0.105f, 0.05f, 0.05f}, {0, 0, 0, 0}, {r, r, r, r}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerCar pc;
    pc.setBodyRotation(c.body);
    pc.car->curSpeed = 100.0f;
    pc.steps(5);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(kHolders[i]);
      const Vec3 m = pc.markers[i]->transform().position();
      const Vec3 h = pc.holders[i]->transform().position();
      const eng::Quat q = pc.holders[i]->transform().rotation();
      EXPECT_NEAR(h.x - m.x, c.slideX[i], 1e-4f);
      EXPECT_NEAR(h.z, m.z, 1e-3f);
      EXPECT_FLOAT_EQ(h.y, 0.0f) << "holders stay on the road";
      EXPECT_NEAR(q.y, c.qy[i], 1e-5f);
      EXPECT_NEAR(q.z, c.qz[i], 1e-5f);
      EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
      EXPECT_NEAR(pc.wheels[i]->transform().localPosition().y, c.wheelY[i], 1e-5f);
    }
  }
}

// The shadow takes the marker's road position and yaw and keeps its own tilt; neither the
// body's pitch nor its roll reach it.
TEST_F(WheelsTest, ShadowLiesFlatUnderItsMarker) {
  PlayerCar pc;
  pc.body->transform().setPosition({12.0f, 0.0f, 300.0f});
  pc.setBodyRotation(eng::quatFromEuler({3.0f, 8.0f, 4.0f}));
  pc.steps(2);
  const Vec3 m = pc.shadowMarker->transform().position();
  const Vec3 p = pc.shadow->transform().position();
  EXPECT_NEAR(p.x, m.x, 1e-3f);
  EXPECT_NEAR(p.z, m.z, 1e-3f);
  EXPECT_FLOAT_EQ(p.y, 0.2f);
  const Vec3 e = pc.shadow->transform().eulerAngles();
  EXPECT_NEAR(eng::wrapAngle180(e.x), kShadowRestAngleX, 1e-3f);
  EXPECT_NEAR(eng::wrapAngle180(e.y), 8.0f, 1e-3f);
  EXPECT_NEAR(eng::wrapAngle180(e.z), 0.0f, 1e-3f);
}

// A suspect is given its parts by name under its body and the body's parent; its holders
// follow the same rules, but its wheels never drop.
TEST_F(WheelsTest, SuspectWheelsFollowTheirOwnMarkers) {
  eng::Engine engine;
  eng::Scene& s = engine.scene();
  s.beginBuild();
  eng::GameObject* suspect = s.create("aiCar1");
  eng::GameObject* body = s.create("aiCarBody1", suspect);
  body->setTag("npccontroller");
  auto* mover = body->add<CarMover>();
  mover->isAI = true;
  mover->setEnabled(false);
  const char* const markerNames[4] = {"front_left_dummy_opponent", "front_right_dummy_opponent",
                                      "rear_left_dummy_opponent", "rear_right_dummy_opponent"};
  const char* const holderNames[4] = {"front_left_opponent", "front_right_opponent", "rear_left_opponent",
                                      "rear_right_opponent"};
  const float side[4] = {-kWheelX, kWheelX, -kWheelX, kWheelX};
  const float axle[4] = {kAxleFront, kAxleFront, kAxleRear, kAxleRear};
  eng::GameObject* markers[4];
  eng::GameObject* holders[4];
  eng::GameObject* wheels[4];
  for (int i = 0; i < 4; ++i) {
    markers[i] = part(s, markerNames[i], body, {side[i], 0.0f, axle[i]});
    holders[i] = part(s, holderNames[i], suspect, {side[i], 0.0f, axle[i]});
    wheels[i] = part(s, "wheel", holders[i], {0.0f, kWheelRestY, 0.0f});
  }
  eng::GameObject* shadowMarker = part(s, "shadow_dummy_opponent", body, kShadowMarker);
  eng::GameObject* shadow = part(s, "shadow_car_opponent", suspect, kShadowMarker);
  auto* wm = body->add<WheelMover>();
  wm->isAI = true;
  wm->setEnabled(false);
  s.endBuild();
  engine.frame(kStep);

  GameStateManager.activeAIMover = mover;
  wm->initWheelsForAI();
  wm->setEnabled(true);
  body->transform().setPosition({-20.0f, 0.0f, 500.0f});
  body->transform().setLocalRotation(bodyQuat(0.03f, 0.05f));
  engine.frame(kStep);
  engine.frame(kStep);

  const Vec3 fl = markers[FL]->transform().position();
  EXPECT_NEAR(holders[FL]->transform().position().x, fl.x + 0.1f, 1e-4f);
  EXPECT_NEAR(holders[FL]->transform().position().z, fl.z, 1e-3f);
  EXPECT_NEAR(holders[FL]->transform().rotation().z, -0.0375f, 1e-5f);
  EXPECT_NEAR(holders[FL]->transform().rotation().y, 2.1f * body->transform().rotation().y, 1e-5f);
  for (int i = 1; i < 4; ++i) {
    EXPECT_NEAR(holders[i]->transform().position().x, markers[i]->transform().position().x, 1e-4f) << holderNames[i];
    EXPECT_NEAR(holders[i]->transform().position().z, markers[i]->transform().position().z, 1e-3f) << holderNames[i];
  }
  for (int i = 0; i < 4; ++i)
    EXPECT_FLOAT_EQ(wheels[i]->transform().localPosition().y, kWheelRestY) << "a suspect's wheel dropped";
  EXPECT_NEAR(shadow->transform().position().x, shadowMarker->transform().position().x, 1e-3f);
  EXPECT_NEAR(shadow->transform().position().z, shadowMarker->transform().position().z, 1e-3f);
}

// At night the car copies its ground glow and gives the copy's follower the copied anchor;
// the glow then lies flat under the anchor as the car drives and turns.
TEST_F(WheelsTest, NightGroundGlowFollowsItsAnchor) {
  GameStateManager.selectedLevel = Level::CITY_NIGHT;
  eng::Engine engine;
  eng::Scene& s = engine.scene();
  s.beginBuild();
  eng::GameObject* root = s.create("car");
  eng::GameObject* body = s.create("body", root);
  body->setTag("vcontroller");
  eng::GameObject* glow = part(s, "light_ground", root, {0.0f, 0.24f, 17.0f});
  glow->add<eng::MeshRenderer>();
  glow->add<ShadowMover>();
  glow->setActive(false);
  eng::GameObject* anchor = part(s, "light_ground_dummy", body, {0.0f, 0.0f, 17.0f});
  auto* car = body->add<CarMover>();
  car->lightGround = glow;
  car->lightGroundDummy = anchor;
  s.endBuild();
  engine.frame(kStep);  // the car starts and makes its night copies

  ASSERT_NE(car->cloneLightGround, nullptr);
  ASSERT_NE(car->cloneLightGroundDummy, nullptr);
  auto* follower = car->cloneLightGround->get<ShadowMover>();
  ASSERT_NE(follower, nullptr);
  EXPECT_EQ(static_cast<GlowFollowerLink*>(follower), car->cloneShadowMover);
  EXPECT_EQ(follower->dummyToFollow, &car->cloneLightGroundDummy->transform());

  body->transform().setLocalRotation(eng::quatFromEuler({2.0f, 6.0f, 5.0f}));
  body->transform().setPosition({9.0f, 0.0f, 250.0f});
  car->setEnabled(false);  // hold the body where the test put it
  engine.frame(kStep);
  const Vec3 a = car->cloneLightGroundDummy->transform().position();
  const Vec3 g = car->cloneLightGround->transform().position();
  EXPECT_NEAR(g.x, a.x, 1e-3f);
  EXPECT_NEAR(g.z, a.z, 1e-3f);
  EXPECT_FLOAT_EQ(g.y, 0.24f);
  const Vec3 e = car->cloneLightGround->transform().eulerAngles();
  EXPECT_NEAR(eng::wrapAngle180(e.x), 0.0f, 1e-3f);
  EXPECT_NEAR(eng::wrapAngle180(e.y), 6.0f, 1e-3f);
  EXPECT_NEAR(eng::wrapAngle180(e.z), 0.0f, 1e-3f);
}

// --- Skid marks ---------------------------------------------------------------------------

class WheelsSkidTest : public WheelsTest {
 protected:
  void SetUp() override {
    WheelsTest::SetUp();
    GameStateManager.gameState = GameState::RUNNING;
  }
  static float length(const PlayerCar& pc, const eng::GameObject* strip) { return pc.skids->markLength(strip); }
  static const eng::Bounds& bounds(const eng::GameObject* strip) {
    return strip->get<eng::MeshRenderer>()->mesh->bounds;
  }
};

// Braking marks both wheels above 80; a full steer marks the outer wheel above 100; a launch
// marks both at any speed and plays the launch squeal; nothing is drawn unless running. A
// growing strip reaches from 0.4 behind where the wheel was at the first skidding step to the
// wheel now, and smoke rises from the wheels that draw.
TEST_F(WheelsSkidTest, SkidThresholdsPickTheStrips) {
  enum Request { BRAKE, STEER_RIGHT, STEER_LEFT, LAUNCH };
  struct Case {
    Request request;
    float speed;
    GameState state;
    bool left, right;
    int skidSounds, launchSounds;
  };
  const Case cases[] = {
      {BRAKE, 70, GameState::RUNNING, false, false, 0, 0},
      {BRAKE, 90, GameState::RUNNING, true, true, 1, 0},
      {STEER_RIGHT, 95, GameState::RUNNING, false, false, 0, 0},
      {STEER_RIGHT, 110, GameState::RUNNING, true, false, 1, 0},  // full right steer: leftToSkid
      {STEER_LEFT, 110, GameState::RUNNING, false, true, 1, 0},
      {LAUNCH, 30, GameState::RUNNING, true, true, 0, 1},
      {BRAKE, 90, GameState::STARTING, false, false, 0, 0},
  };
  constexpr int kSteps = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "request " << c.request << " at " << c.speed << ", state "
                                    << static_cast<int>(c.state));
    GameStateManager.gameState = c.state;
    PlayerCar pc;
    pc.car->curSpeed = c.speed;
    pc.car->brakeToSkid = c.request == BRAKE;
    pc.car->leftToSkid = c.request == STEER_RIGHT;
    pc.car->rightToSkid = c.request == STEER_LEFT;
    pc.car->atLaunchToSkid = c.request == LAUNCH;
    const float startZ = pc.carZ();
    pc.steps(kSteps);
    // The last step saw the car one frame short of where it is now.
    const float stepMove = c.speed * kWorldPerSpeed * static_cast<float>(kStep);
    const float drawn = pc.carZ() - startZ - stepMove + 0.4f;
    ASSERT_NE(pc.skids->skidLeft, nullptr);
    ASSERT_NE(pc.skids->skidRight, nullptr);
    EXPECT_EQ(pc.skids->skidLeft->activeSelf(), c.left);
    EXPECT_EQ(pc.skids->skidRight->activeSelf(), c.right);
    EXPECT_NEAR(length(pc, pc.skids->skidLeft), c.left ? drawn : 0.0f, 1e-2f);
    EXPECT_NEAR(length(pc, pc.skids->skidRight), c.right ? drawn : 0.0f, 1e-2f);
    if (c.left) {
      const eng::Bounds& b = bounds(pc.skids->skidLeft);
      EXPECT_NEAR(b.max.z, pc.carZ() - stepMove + kAxleRear, 1e-2f) << "the strip does not reach the wheel";
      EXPECT_NEAR(b.max.x - b.min.x, 2.0f * kMarkHalfWidth, 1e-3f);
      EXPECT_NEAR(b.min.y, 0.22f, 1e-4f);
    }
    EXPECT_EQ(pc.skids->particleSmokeLeft->isPlaying(), c.left);
    EXPECT_EQ(pc.skids->particleSmokeRight->isPlaying(), c.right);
    EXPECT_EQ(pc.sound->skids, c.skidSounds);
    EXPECT_EQ(pc.sound->launchSkids, c.launchSounds);
  }
}

// Skidding costs 12 speed units per second above 120 up to 200 and 20 above 200.
TEST_F(WheelsSkidTest, SkiddingFastCostsSpeed) {
  struct Case {
    float speed, lossPerSecond;
  };
  const Case cases[] = {{110, 0}, {120, 0}, {150, 12}, {200, 12}, {210, 20}, {260, 20}};
  constexpr int kSteps = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed);
    PlayerCar pc;
    pc.car->curSpeed = c.speed;
    pc.car->atLaunchToSkid = true;
    pc.steps(kSteps);
    EXPECT_NEAR(pc.car->curSpeed, c.speed - c.lossPerSecond * kSteps * static_cast<float>(kStep), 1e-3f);
  }
}

// When a skid ends its marks stay where they lie as the car drives on; the next skid draws
// fresh strips from under the car. The pool's strips come round again after POOL_PAIRS skids,
// and skidding makes no new objects.
TEST_F(WheelsSkidTest, MarksStayOnTheRoadAndTheNextSkidStartsFresh) {
  PlayerCar pc;
  pc.car->curSpeed = 90.0f;
  pc.steps(1);
  const size_t objects = pc.scene.objectCount();
  std::set<const eng::GameObject*> seen;
  eng::GameObject* firstLeft = nullptr;
  for (int skid = 0; skid <= SkidManager::POOL_PAIRS; ++skid) {
    SCOPED_TRACE(testing::Message() << "skid " << skid);
    const float wheelZ = pc.carZ() + kAxleRear;
    pc.car->brakeToSkid = true;
    pc.steps(15);
    eng::GameObject* left = pc.skids->skidLeft;
    eng::GameObject* right = pc.skids->skidRight;
    EXPECT_TRUE(left->activeSelf());
    EXPECT_TRUE(right->activeSelf());
    EXPECT_NEAR(bounds(left).min.z, wheelZ - 0.4f, 1e-2f) << "not a fresh strip from under the car";
    EXPECT_NEAR(bounds(right).min.z, wheelZ - 0.4f, 1e-2f);
    if (skid == 0) firstLeft = left;
    if (skid < SkidManager::POOL_PAIRS) {
      EXPECT_TRUE(seen.insert(left).second) << "a strip still lying on the road was taken";
      EXPECT_TRUE(seen.insert(right).second);
    } else {
      EXPECT_EQ(left, firstLeft) << "the pool does not come round";
    }

    pc.car->brakeToSkid = false;
    pc.steps(1);  // the skid ends
    const eng::Bounds lying = bounds(left);
    const float lyingLength = length(pc, left);
    pc.steps(25);
    EXPECT_TRUE(left->activeSelf()) << "the mark vanished";
    EXPECT_FLOAT_EQ(bounds(left).min.z, lying.min.z);
    EXPECT_FLOAT_EQ(bounds(left).max.z, lying.max.z);
    EXPECT_FLOAT_EQ(length(pc, left), lyingLength);
    EXPECT_GT(pc.carZ() + kAxleRear, lying.max.z + 100.0f) << "the car did not drive on";
  }
  EXPECT_EQ(pc.scene.objectCount(), objects);
}

// Side skids and the skid sound follow the smoke gate, 0.5 s open and 0.5 s shut: two seconds
// of full steer at 110 draw two dashes of half a second, each a fresh strip, with one squeal
// each.
TEST_F(WheelsSkidTest, LongSideSkidDrawsHalfSecondDashes) {
  PlayerCar pc;
  pc.car->curSpeed = 110.0f;
  pc.car->leftToSkid = true;  // full right steer marks the left wheel
  std::set<const eng::GameObject*> dashes;
  for (int i = 0; i < 100; ++i) {
    pc.steps(1);
    if (pc.skids->skidding) dashes.insert(pc.skids->skidLeft);
  }
  ASSERT_EQ(dashes.size(), 2u);
  const float dash = 24.0f * 110.0f * kWorldPerSpeed * static_cast<float>(kStep) + 0.4f;
  for (const eng::GameObject* d : dashes) EXPECT_NEAR(length(pc, d), dash, 0.05f);
  EXPECT_EQ(pc.sound->skids, 2);
  EXPECT_FALSE(pc.skids->skidRight->activeSelf());
  EXPECT_FLOAT_EQ(pc.car->curSpeed, 110.0f);
}

// A side skid that bends follows the wheel's path instead of swinging with the car, and lies
// on the road however far the body rolls.
TEST_F(WheelsSkidTest, MarkFollowsTheWheelsPathSideways) {
  PlayerCar pc;
  pc.car->curSpeed = 110.0f;
  pc.car->leftToSkid = true;
  pc.setBodyRotation(bodyQuat(0.0f, 0.08f));
  pc.steps(1);
  const float startX = pc.body->findChild("skidmark_left")->transform().position().x;
  for (int i = 0; i < 20; ++i) {
    pc.body->transform().translate({0.6f, 0.0f, 0.0f});  // drifting right
    pc.steps(1);
  }
  const eng::Bounds& b = bounds(pc.skids->skidLeft);
  EXPECT_NEAR(b.min.x, startX - kMarkHalfWidth, 0.1f) << "the start of the mark moved with the car";
  EXPECT_GT(b.max.x, startX + 11.0f) << "the mark does not reach the drifting wheel";
  EXPECT_NEAR(b.min.y, 0.22f, 1e-4f) << "the roll lifted or sank the mark";
  EXPECT_NEAR(b.max.y, 0.22f, 1e-4f);
}

// A suspect's copy loses the speed and squeals but draws nothing and leaves the player's
// marks alone.
TEST_F(WheelsSkidTest, SuspectSkidsWithoutMarks) {
  PlayerCar pc;
  eng::GameObject* suspectBody = pc.scene.create("aiCarBody1");
  auto* suspect = suspectBody->add<CarMover>();
  suspect->isAI = true;
  suspect->setEnabled(false);
  suspect->curSpeed = 150.0f;
  suspect->brakeToSkid = true;
  GameStateManager.activeAIMover = suspect;
  auto* ai = suspectBody->add<SkidManager>();
  ai->isAI = true;
  pc.steps(12);
  EXPECT_EQ(ai->carMover, suspect);
  EXPECT_NEAR(suspect->curSpeed, 150.0f - 12.0f * 12.0f * static_cast<float>(kStep), 1e-3f);
  EXPECT_TRUE(ai->poolStrips().empty());
  EXPECT_EQ(pc.sound->skids, 1);
  EXPECT_FALSE(pc.skids->skidLeft->activeSelf());
  EXPECT_FALSE(pc.skids->skidRight->activeSelf());
}

}  // namespace

// The player car's collisions: light hits, crashes with their smoke, the hold behind a slower
// car, the crash reset with its blink, and the crawl reset. A tiny scene: the player car (a
// trigger box the size of the real car's, its mover standing on a treadmill so that only the
// test moves it) and one traffic car whose volumes the test puts against the player's box.
// Frames are stepped by hand, one physics step each.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "../support/recording_bank.h"
#include "car/CarCollisionDetector.h"
#include "car/CarCollisionDetectorAI.h"
#include "car/CarCrashedMover.h"
#include "car/CarLinks.h"
#include "car/CarMover.h"
#include "assets/cars/CarDesign.h"
#include "scenes/CarPrefabs.h"
#include "world/Effects.h"
#include "scenes/effects/Effects.h"
#include "assets/traffic/TrafficCar.h"
#include "core/GameRegistry.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Physics.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/render/Components.h"
#include "traffic/AmbulanceController.h"
#include "scenes/TrafficCarPrefab.h"
#include "traffic/TrafficCrashedMover.h"
#include "traffic/TrafficMover.h"

namespace {

using eng::Vec3;

constexpr double kStep = 0.02;  // one frame, one physics step
constexpr const char* LEFT = "collision_left";
constexpr const char* RIGHT = "collision_right";
constexpr const char* BACK = "collision_back";
constexpr const char* FRONT = "collision_front";

// The player car's size (the mover's defaults) and the traffic car's.
constexpr float PLAYER_FRONT = 17.2f;
constexpr float PLAYER_HALF = 6.2f;
constexpr float T_FRONT = 16.0f;
constexpr float T_BACK = 15.0f;
constexpr float T_HALF = 6.0f;

using test_support::namedClip;
using test_support::RecordingBank;

// The run's sound manager with the sources the collisions use, each with one named clip.
SoundManager* addSounds(eng::Scene& scene) {
  eng::GameObject* o = scene.create("SoundManager");
  auto* sm = o->add<SoundManager>();
  auto source = [&](const char* name) {
    auto* a = scene.create(name, o)->add<eng::AudioSource>();
    a->setPlayOnAwake(false);
    return a;
  };
  sm->audioHits = source("hits");
  sm->audioHorns = source("horns");
  sm->audioCrash = source("crash");
  sm->hitSounds = {namedClip("hit")};
  sm->carHornSounds = {namedClip("car horn")};
  sm->minibusHornSounds = {namedClip("minibus horn")};
  sm->truckHornSounds = {namedClip("truck horn")};
  sm->crashSounds = {namedClip("crash")};
  return sm;
}

class FakeCamera : public eng::Component, public ChaseCameraLink {
 public:
  struct Shake {
    float amount, duration;
  };
  float posZ = -500.0f;
  std::vector<Shake> shakes;
  float getPosZ() const override { return posZ; }
  void setShake(float amount, float duration) override { shakes.push_back({amount, duration}); }
  std::vector<float> severities;
  void shakeWithDurationAndAmount(float siddet) override { severities.push_back(siddet); }
};


class CollisionRig : public ::testing::Test {
 protected:
  CollisionRig() {
    resetGameRegistry();
    auto owned = std::make_unique<RecordingBank>(eng::audio::kDefaultSources);
    bank = owned.get();
    eng::Audio::use(std::make_unique<eng::AudioDevice>(std::move(owned)));
    eng::Random::seed(5150);
    scenes::effects::registerCrashEffects();
    build();
  }
  ~CollisionRig() override {
    resetGameRegistry();
    eng::Audio::shutdown();
  }

  void build() {
    scene.beginBuild();
    eng::GameObject* root = scene.create("car");
    root->setTag("vparent");
    body = scene.create("body", root);
    body->setTag("vcontroller");
    bodyRenderer = body->add<eng::MeshRenderer>();
    box = body->add<eng::BoxCollider>();
    box->center = {0.0f, 4.0f, 0.0f};
    box->size = {2.0f * PLAYER_HALF, 8.0f, 2.0f * PLAYER_FRONT};
    body->add<eng::Rigidbody>();
    car = body->add<CarMover>();
    car->speedFactor = 0.0f;  // a treadmill: the car keeps its place whatever its speed
    wheel = scene.create("wheel", root)->add<eng::MeshRenderer>();
    farLights = scene.create("far_lights", body)->add<eng::MeshRenderer>();
    farLights->setEnabled(false);
    stopLeft = scene.create("stop_left", body)->add<eng::MeshRenderer>();
    sirenBar = scene.create("left_siren_obj", body);  // a police car: the blink hides the bar
    scenes::cars::addCollisionComponents(*body);
    detector = body->get<CarCollisionDetector>();
    detector->setEnabled(true);  // as the run does when it starts
    crashedMover = body->get<CarCrashedMover>();

    addSounds(scene);
    eng::GameObject* cam = scene.create("Main Camera");
    cam->add<eng::Camera>();
    camera = cam->add<FakeCamera>();

    traffic = makeTraffic();
    scene.endBuild();
    GameStateManager.carState = CarState::GOING;
    GameStateManager.gameState = GameState::RUNNING;
    GameStateManager.gameMode = GameMode::SPRINT;
    park();
    step();  // everything starts
    placePlayer(0.0f, 100.0f);
    bank->started.clear();
  }

  // The sounds started since the last call.
  std::vector<std::string> sounds() {
    std::vector<std::string> s = std::move(bank->started);
    bank->started.clear();
    return s;
  }

  // A traffic car with the volumes of the car templates: sides between the tail and the nose,
  // the back inside the sides, a nose volume; its behaviour off as in the spawner's pool.
  TrafficMover* makeTraffic() {
    eng::GameObject* t = scene.create("traffic car");
    t->setTag("traffic");
    t->add<eng::Rigidbody>();
    stopLamps = scene.create("stop_lights", t);
    stopLamps->setActive(false);
    auto volume = [&](const char* name, const char* tag, Vec3 centre, Vec3 size) {
      eng::GameObject* o = scene.create(name, t);
      o->setTag(tag);
      o->transform().setLocalPosition(centre);
      o->add<eng::BoxCollider>()->size = size;
    };
    const float len = T_FRONT + T_BACK, midZ = (T_FRONT - T_BACK) * 0.5f;
    volume(LEFT, LEFT, {-(T_HALF - 0.8f), 4.5f, midZ + 0.5f}, {2.0f, 8.0f, len - 5.5f});
    volume(RIGHT, RIGHT, {T_HALF - 0.8f, 4.5f, midZ + 0.5f}, {2.0f, 8.0f, len - 5.5f});
    volume(BACK, BACK, {0.0f, 4.5f, -T_BACK + 1.1f}, {2.0f * T_HALF - 2.6f, 8.0f, 2.4f});
    volume("front_trigger", FRONT, {0.0f, 4.5f, T_FRONT - 0.7f}, {2.0f * T_HALF - 2.6f, 8.0f, 1.8f});
    auto* tm = t->add<TrafficMover>();
    tm->frontLength = T_FRONT;
    tm->backLength = T_BACK;
    tm->halfWidth = T_HALF;
    t->add<TrafficCrashedMover>()->setEnabled(false);
    return tm;
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kStep);
  }
  void step() { steps(1); }
  void runSeconds(double s) { steps(static_cast<int>(std::lround(s / kStep))); }

  void placePlayer(float x, float z) { body->transform().setPosition({x, 0.0f, z}); }
  Vec3 playerPos() const { return body->transform().position(); }
  void park() {
    traffic->setPosX(0.0f);
    traffic->setPosZ(5000.0f);
  }

  // Puts the traffic car (driving with the player, or oncoming) so that the player's box
  // overlaps only its volume `tag`; dx: the player's X less the traffic car's, for the back.
  void touch(const std::string& tag, float dx = 0.0f) {
    float ox = 0.0f, oz = 0.0f;  // traffic car less player, for a car driving with the player
    if (tag == BACK) {
      ox = -dx;
      oz = PLAYER_FRONT + T_BACK - 1.0f;  // the player's nose 1 into the tail volume
    } else if (tag == FRONT) {
      oz = -(PLAYER_FRONT + T_FRONT - 1.0f);  // the car's nose 1 into the player's tail
    } else if (tag == LEFT) {
      ox = PLAYER_HALF + T_HALF - 0.7f;  // the player on the car's left, 0.9 into the volume
    } else if (tag == RIGHT) {
      ox = -(PLAYER_HALF + T_HALF - 0.7f);
    }
    if (traffic->getDirection() < 0) {  // turned round: its left is on the world's right
      ox = -ox;
      oz = -oz;
    }
    const Vec3 p = playerPos();
    traffic->setPosX(p.x + ox);
    traffic->setPosZ(p.z + oz);
  }

  // Sets both speeds and lets the contact happen in the next physics step.
  void hit(const std::string& tag, float v, float s, int direction = 1, float dx = 0.0f) {
    traffic->setDirection(direction);
    traffic->setSpeed(s);
    car->curSpeed = v;
    touch(tag, dx);
    step();
  }

  TrafficCrashedMover* struck() const { return traffic->get<TrafficCrashedMover>(); }
  // The player's mover stops changing speed on its own (no drag): the speed is the hits'.
  void holdMover() { car->setEnabled(false); }

  RecordingBank* bank = nullptr;
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::GameObject* body = nullptr;
  eng::MeshRenderer* bodyRenderer = nullptr;
  eng::BoxCollider* box = nullptr;
  CarMover* car = nullptr;
  eng::MeshRenderer* wheel = nullptr;
  eng::MeshRenderer* farLights = nullptr;
  eng::MeshRenderer* stopLeft = nullptr;
  eng::GameObject* sirenBar = nullptr;
  CarCollisionDetector* detector = nullptr;
  CarCrashedMover* crashedMover = nullptr;
  FakeCamera* camera = nullptr;
  TrafficMover* traffic = nullptr;
  eng::GameObject* stopLamps = nullptr;
};

// --- Light hit or crash ----------------------------------------------------------------------

enum class Outcome { Light, Crash, Nothing };

struct HitCase {
  const char* name;
  float v, s;  // player and traffic speed
  int direction;
  const char* tag;
  Outcome outcome;
};

std::ostream& operator<<(std::ostream& os, const HitCase& c) { return os << c.name; }

const HitCase kHits[] = {
    {"BackAtDifference30IsLight", 90.0f, 60.0f, 1, BACK, Outcome::Light},
    {"BackAtDifference34IsLight", 94.0f, 60.0f, 1, BACK, Outcome::Light},
    {"BackAtDifference35Crashes", 95.0f, 60.0f, 1, BACK, Outcome::Crash},
    {"BackAtDifference40Crashes", 100.0f, 60.0f, 1, BACK, Outcome::Crash},
    {"SideAtDifference20IsLight", 80.0f, 60.0f, 1, LEFT, Outcome::Light},
    {"SideAtDifference40Crashes", 100.0f, 60.0f, 1, RIGHT, Outcome::Crash},
    {"OncomingSideAtEqualSpeedsCrashes", 60.0f, 60.0f, -1, LEFT, Outcome::Crash},
    {"OncomingBackWhileSlowerCrashes", 40.0f, 60.0f, -1, BACK, Outcome::Crash},
    {"OncomingNoseCrashes", 30.0f, 80.0f, -1, FRONT, Outcome::Crash},
    {"NoseOfAFasterCarBehindIsNoHit", 40.0f, 60.0f, 1, FRONT, Outcome::Nothing},
};

class CollisionHit : public CollisionRig, public ::testing::WithParamInterface<HitCase> {};

TEST_P(CollisionHit, DecidesBetweenLightHitAndCrash) {
  const HitCase& c = GetParam();
  hit(c.tag, c.v, c.s, c.direction);

  const bool crash = c.outcome == Outcome::Crash;
  EXPECT_EQ(GameStateManager.carState, crash ? CarState::CRASHED : CarState::GOING);
  EXPECT_EQ(car->enabled(), !crash) << "a crashed car stops driving";
  EXPECT_EQ(crashedMover->enabled(), crash) << "and is carried by the car it hit";
  EXPECT_EQ(GameStateManager.timesCrashed, crash ? 1 : 0);
  EXPECT_EQ(GameStateManager.crashedOnce, crash);
  EXPECT_EQ(detector->lastSmoke() != nullptr, crash);
  // Every hit makes the struck car spin out with its lamps on; a touch of its nose does not.
  EXPECT_EQ(struck()->enabled(), c.outcome != Outcome::Nothing);
  EXPECT_EQ(stopLamps->activeSelf(), c.outcome != Outcome::Nothing);
  using Sounds = std::vector<std::string>;
  switch (c.outcome) {
    case Outcome::Crash:
      EXPECT_EQ(sounds(), Sounds{"crash"});
      EXPECT_FLOAT_EQ(crashedMover->crashedTrafficSpeed, c.s * static_cast<float>(c.direction));
      ASSERT_EQ(camera->shakes.size(), 1u);
      EXPECT_FLOAT_EQ(camera->shakes[0].amount, 7.0f);
      EXPECT_NEAR(camera->shakes[0].duration, c.v * 3.0f / 1000.0f + 0.4f, 1e-5f);
      break;
    case Outcome::Light:
      EXPECT_EQ(sounds(), (Sounds{"car horn", "hit"})) << "the struck car honks";
      ASSERT_EQ(camera->shakes.size(), 1u);
      EXPECT_FLOAT_EQ(camera->shakes[0].amount, 3.5f);
      EXPECT_FLOAT_EQ(camera->shakes[0].duration, 0.5f);
      break;
    case Outcome::Nothing:
      EXPECT_TRUE(sounds().empty());
      EXPECT_TRUE(camera->shakes.empty());
      EXPECT_NEAR(car->curSpeed, c.v, 0.05f) << "no loss beyond the drag";
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(, CollisionHit, ::testing::ValuesIn(kHits),
                         [](const ::testing::TestParamInfo<HitCase>& i) { return std::string(i.param.name); });

// The smoke sits just inside the nose (17.2 - 1.5 = 15.7 ahead of the origin), shifted
// towards the side of the other car, and rides on the player car.
TEST_F(CollisionRig, CrashSmokeSitsAtTheNoseTowardsTheHitSide) {
  struct Case {
    const char* tag;
    float dx;
  };
  for (const Case& c : {Case{LEFT, 5.0f}, Case{RIGHT, -5.0f}, Case{BACK, 0.0f}}) {
    SCOPED_TRACE(c.tag);
    resetGameRegistry();
    GameStateManager.carState = CarState::GOING;
    GameStateManager.gameState = GameState::FINISHED;  // the car stays where it crashed
    car->setEnabled(true);
    crashedMover->setEnabled(false);
    placePlayer(3.0f, 100.0f);
    hit(c.tag, 100.0f, 60.0f);
    eng::GameObject* smoke = detector->lastSmoke();
    ASSERT_NE(smoke, nullptr);
    const Vec3 crashPos = playerPos();
    EXPECT_NEAR(smoke->transform().position().x, crashPos.x + c.dx, 1e-4f);
    EXPECT_NEAR(smoke->transform().position().z, crashPos.z + 15.7f, 1e-4f);
    EXPECT_EQ(smoke->parent(), body);
    park();
    step();
  }
}

TEST_F(CollisionRig, CrashSmokeDiesAwayAndRemovesItself) {
  hit(BACK, 100.0f, 60.0f);
  park();
  ASSERT_NE(detector->lastSmoke(), nullptr);
  runSeconds(1.0);
  EXPECT_NE(detector->lastSmoke(), nullptr) << "still smoking while the car is carried";
  runSeconds(3.0);
  EXPECT_EQ(detector->lastSmoke(), nullptr);
  EXPECT_EQ(body->findChild("crash_smoke"), nullptr);
}

// --- Light hits -----------------------------------------------------------------------------------

// 90 into the back of a car doing 60: a light hit that costs no speed by itself; while the
// two touch, the player is held one under the car ahead, which brakes as it spins out.
TEST_F(CollisionRig, HeldJustUnderTheCarAheadWhileTouchingItsBack) {
  holdMover();
  hit(BACK, 90.0f, 60.0f);
  EXPECT_EQ(GameStateManager.carState, CarState::GOING);
  EXPECT_FLOAT_EQ(car->curSpeed, 90.0f);
  EXPECT_EQ(GameStateManager.carHitState, CarHitState::TINY_HIT);
  for (int i = 0; i < 5; ++i) {
    const float ahead = traffic->getSpeed();
    step();
    EXPECT_FLOAT_EQ(car->curSpeed, ahead - 1.0f) << "step " << i;
  }
  EXPECT_LT(traffic->getSpeed(), 60.0f) << "the struck car brakes";
  runSeconds(0.6);
  EXPECT_EQ(GameStateManager.carHitState, CarHitState::NONE) << "the front hit lasts 0.5 s";
}

// From behind, the struck car turns away from the player only when the player is more than
// 5 off its centre line.
TEST_F(CollisionRig, BackHitSpinsTheCarAwayFromAnOffCentrePlayer) {
  struct Case {
    float dx;
    int rotateRight;
  };
  for (const Case& c : {Case{6.0f, -1}, Case{-6.0f, 1}, Case{4.0f, 0}, Case{-4.0f, 0}}) {
    SCOPED_TRACE(c.dx);
    struck()->setEnabled(false);
    struck()->setRotateRight(7);  // neither answer
    hit(BACK, 80.0f, 60.0f, 1, c.dx);
    EXPECT_TRUE(struck()->enabled());
    EXPECT_EQ(struck()->rotateRight, c.rotateRight);
    park();
    step();
  }
}

// The struck car honks with the horn of its family (none for a silent one) over the hit.
TEST_F(CollisionRig, LightHitPlaysTheStruckCarsHornAndAHit) {
  struct Case {
    int hornType;
    std::vector<std::string> sounds;
  };
  const Case cases[] = {{1, {"car horn", "hit"}}, {2, {"minibus horn", "hit"}}, {3, {"truck horn", "hit"}},
                        {0, {"hit"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hornType);
    struck()->setEnabled(false);
    traffic->hornType = c.hornType;
    hit(BACK, 80.0f, 60.0f);
    EXPECT_EQ(sounds(), c.sounds);
    park();
    step();
  }
}

TEST_F(CollisionRig, SideHitCostsTenAndHoldsTheBodyStraightUntilLeft) {
  struct Case {
    const char* tag;
    int rotateRight;
  };
  for (const Case& c : {Case{LEFT, 1}, Case{RIGHT, -1}}) {
    SCOPED_TRACE(c.tag);
    holdMover();
    struck()->setEnabled(false);
    car->curStrafeSpeed = 110.0f;
    hit(c.tag, 90.0f, 60.0f);
    EXPECT_NEAR(car->curSpeed, 90.0f - 10.0f - 5.0f * 0.02f, 1e-4f);
    EXPECT_EQ(GameStateManager.carHitState, CarHitState::TINY_HIT_SIDE);
    EXPECT_EQ(struck()->rotateRight, c.rotateRight) << "the struck car swerves away";
    // Scraping along: 5 a second.
    for (int i = 0; i < 3; ++i) {
      touch(c.tag);
      step();
    }
    EXPECT_NEAR(car->curSpeed, 90.0f - 10.0f - 4 * 5.0f * 0.02f, 1e-4f);
    EXPECT_EQ(GameStateManager.carHitState, CarHitState::TINY_HIT_SIDE);
    park();
    step();
    EXPECT_EQ(GameStateManager.carHitState, CarHitState::NONE);
    EXPECT_FLOAT_EQ(car->curStrafeSpeed, car->baseStrafeSpeed);
  }
}

// A car already spinning out costs another 10 when hit again, with no new swerve or shake.
TEST_F(CollisionRig, SecondSideHitOnAStruckCarCostsTenAndNothingElse) {
  holdMover();
  hit(LEFT, 90.0f, 60.0f);
  ASSERT_EQ(camera->shakes.size(), 1u);
  park();
  step();
  struck()->setRotateRight(5);
  sounds();
  const float before = car->curSpeed;
  hit(RIGHT, before, traffic->getSpeed());
  EXPECT_TRUE(sounds().empty()) << "no horn and no hit sound";
  EXPECT_NEAR(car->curSpeed, before - 10.0f - 5.0f * 0.02f, 1e-4f);
  EXPECT_EQ(camera->shakes.size(), 1u) << "no shake for a car already struck";
  EXPECT_EQ(struck()->rotateRight, 5) << "its spin is left alone";
  EXPECT_EQ(GameStateManager.carHitState, CarHitState::TINY_HIT_SIDE);
}

// --- Crash, reset and blink ----------------------------------------------------------------

TEST_F(CollisionRig, CrashedCarRidesWithTheStruckCarThenIsPutBackAfter18s) {
  GameStateManager.leftExtraLife = true;
  hit(BACK, 100.0f, 60.0f);
  park();
  ASSERT_EQ(GameStateManager.carState, CarState::CRASHED);
  const float crashZ = playerPos().z;
  runSeconds(1.0);
  // Carried along at the struck car's 60 (3.23 units a second each).
  EXPECT_NEAR(playerPos().z - crashZ, 60.0f * 3.23f * 1.0f, 0.5f);
  runSeconds(0.7);
  EXPECT_EQ(GameStateManager.carState, CarState::CRASHED) << "1.7 s after the crash";
  runSeconds(0.2);
  EXPECT_EQ(GameStateManager.carState, CarState::BLINKING) << "1.9 s after the crash";
  EXPECT_TRUE(car->enabled());
  EXPECT_FALSE(crashedMover->enabled());
  EXPECT_FLOAT_EQ(playerPos().x, 0.0f);
  EXPECT_FLOAT_EQ(playerPos().z, camera->posZ + 78.0f);
  EXPECT_FLOAT_EQ(car->curSpeed, car->baseSpeed);
  EXPECT_EQ(car->curGear, 1);
  EXPECT_EQ(GameStateManager.carHitState, CarHitState::NONE);
  EXPECT_FALSE(GameStateManager.leftExtraLife);
  EXPECT_TRUE(detector->blinkCarOn);
}

// After the reset the body blinks: ten toggles of everything but the lamps and glows, about
// a second; the trigger box stays on but contacts count for nothing until the car is GOING.
TEST_F(CollisionRig, ResetBlinksTenTimesAndCannotBeHitMeanwhile) {
  hit(BACK, 100.0f, 60.0f);
  park();
  runSeconds(1.7);
  for (int guard = 0; GameStateManager.carState != CarState::BLINKING && guard < 20; ++guard) step();
  ASSERT_EQ(GameStateManager.carState, CarState::BLINKING);
  EXPECT_FALSE(sirenBar->activeSelf()) << "the siren bar hides while the body blinks";

  int toggles = 0, steps = 0;
  bool wheelOn = wheel->enabled();
  while (GameStateManager.carState != CarState::GOING && steps < 200) {
    if (steps == 2) {  // a car touched from behind at 40 more than its speed
      traffic->setSpeed(60.0f);
      car->curSpeed = 100.0f;
      touch(BACK);
    }
    if (steps == 3) {
      EXPECT_EQ(GameStateManager.carState, CarState::BLINKING) << "no crash while blinking";
      EXPECT_EQ(GameStateManager.timesCrashed, 1);
      EXPECT_EQ(GameStateManager.carHitState, CarHitState::NONE) << "nor a light hit";
      EXPECT_EQ(camera->shakes.size(), 1u);
      park();
    }
    step();
    ++steps;
    if (wheel->enabled() != wheelOn) ++toggles;
    wheelOn = wheel->enabled();
    EXPECT_FALSE(farLights->enabled()) << "the far lights keep their own state";
    EXPECT_TRUE(stopLeft->enabled()) << "so do the brake lamps";
    EXPECT_TRUE(box->enabled());
  }
  EXPECT_EQ(toggles, 10);
  EXPECT_GT(steps * kStep, 0.9);
  EXPECT_LT(steps * kStep, 1.5);
  EXPECT_TRUE(wheel->enabled());
  EXPECT_TRUE(bodyRenderer->enabled());
  EXPECT_FALSE(detector->blinkCarOn);
  EXPECT_TRUE(sirenBar->activeSelf());
}

// The reset puts the car back unless the run has finished meanwhile; the daily run always
// goes on.
TEST_F(CollisionRig, ResetLeavesTheCarCrashedOnceTheRunHasFinished) {
  struct Case {
    GameMode mode;
    GameState state;
    bool putBack;
  };
  const Case cases[] = {{GameMode::SPRINT, GameState::FINISHED, false},
                        {GameMode::TIME_ATTACK, GameState::FINISHED, false},
                        {GameMode::DAILY, GameState::FINISHED, true},
                        {GameMode::SPRINT, GameState::RUNNING, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode) * 10 + static_cast<int>(c.state));
    GameStateManager.carState = CarState::GOING;
    GameStateManager.gameState = GameState::RUNNING;
    GameStateManager.gameMode = c.mode;
    car->setEnabled(true);
    detector->blinkCarOn = false;
    hit(BACK, 100.0f, 60.0f);
    park();
    ASSERT_EQ(GameStateManager.carState, CarState::CRASHED);
    GameStateManager.gameState = c.state;
    runSeconds(2.0);
    EXPECT_EQ(GameStateManager.carState, c.putBack ? CarState::BLINKING : CarState::CRASHED);
    EXPECT_EQ(car->enabled(), c.putBack);
    EXPECT_EQ(crashedMover->enabled(), !c.putBack);
    crashedMover->setEnabled(false);
    runSeconds(1.5);  // any blink ends
  }
}

// Stuck behind a car doing 9: held at 8, below 10 the car is put back at X 0 at its base
// speed and blinks with its trigger box off; its state stays GOING.
TEST_F(CollisionRig, CrawlBehindASlowCarResetsTheCar) {
  holdMover();
  placePlayer(3.0f, 100.0f);
  hit(BACK, 20.0f, 9.0f, 1, 3.0f);
  const float ahead = traffic->getSpeed();
  step();
  EXPECT_FLOAT_EQ(car->curSpeed, ahead - 1.0f);
  ASSERT_LT(car->curSpeed, 10.0f);
  step();
  EXPECT_FLOAT_EQ(playerPos().x, 0.0f);
  EXPECT_FLOAT_EQ(car->curSpeed, car->baseSpeed);
  EXPECT_FALSE(box->enabled());
  EXPECT_TRUE(detector->blinkCarOn);
  EXPECT_EQ(GameStateManager.carState, CarState::GOING);
  EXPECT_FALSE(sirenBar->activeSelf());
  runSeconds(1.5);
  EXPECT_FALSE(detector->blinkCarOn);
  EXPECT_TRUE(sirenBar->activeSelf());
  EXPECT_TRUE(box->enabled()) << "the box comes back with the end of the blink";
  EXPECT_TRUE(wheel->enabled());
}

// --- The police-chase opponent --------------------------------------------------------------------

// A suspect beside or ahead of the player: its body (tagged "npccontroller") with its mover
// and one trigger volume of the given side.
class OpponentRig : public CollisionRig {
 protected:
  CarMover* suspect = nullptr;
  eng::GameObject* npc = nullptr;

  void buildSuspect(const char* side, float speed) {
    scene.beginBuild();
    npc = scene.create("aiCarBody0");
    npc->setTag("npccontroller");
    npc->add<eng::Rigidbody>();
    suspect = npc->add<CarMover>();
    suspect->isAI = true;
    suspect->setEnabled(false);  // held: the test places it
    eng::GameObject* volume = scene.create(side, npc);
    volume->setTag(side);
    volume->add<eng::BoxCollider>()->size = {2.0f, 8.0f, 20.0f};
    scene.endBuild();
    suspect->curSpeed = speed;
    GameStateManager.curAINo = 1;
    GameStateManager.policeState = PoliceState::IDLE;
    holdMover();
  }
  // Touches the volume for two steps, then leaves it.
  void ram(Vec3 at) {
    npc->transform().setPosition(at);
    steps(2);
    npc->transform().setPosition({0.0f, 0.0f, 9000.0f});
    step();
  }
  // The player's sideways speed: the body's roll (quaternion z) times the strafe speed.
  void sideways(float speed) {
    car->curStrafeSpeed = 1000.0f;
    const float z = speed / car->curStrafeSpeed;
    body->transform().setLocalRotation(eng::Quat(std::sqrt(1.0f - z * z), 0.0f, 0.0f, z));
  }
};

TEST_F(OpponentRig, SideRamsCostHealthBySeverityAndThreeNeutralizeTheFirstSuspect) {
  buildSuspect(LEFT, 100.0f);
  car->curSpeed = 100.0f;
  const float health[] = {61.0f, 22.0f, -17.0f};
  for (float expected : health) {
    SCOPED_TRACE(expected);
    sideways(500.0f);
    ASSERT_NEAR(car->getStrafeSpeed(), 500.0f, 0.5f);
    ram({0.0f, 0.0f, playerPos().z});  // the rolled body's box leans left: meet it at the middle
    // Severity 100 (500 / 5), clamped to 30, times 1.3 for the first suspect.
    EXPECT_NEAR(suspect->aiHealth, expected, 0.2f);
    ASSERT_FALSE(camera->severities.empty());
    EXPECT_NEAR(camera->severities.back(), 100.0f, 0.2f);
    EXPECT_TRUE(suspect->aiShouldReactToHit);
    EXPECT_EQ(suspect->aiRandomState, AIRandomState::START_RIGHT) << "rammed on its left, it swerves right";
    runSeconds(0.3);  // past the 0.25 s in which another ram costs nothing
  }
  EXPECT_EQ(GameStateManager.policeState, PoliceState::DEAD);
  EXPECT_FLOAT_EQ(suspect->baseSpeed, 0.0f);
  EXPECT_EQ(GameStateManager.carState, CarState::GOING) << "the traffic rules are not applied to it";
  EXPECT_FLOAT_EQ(car->curStrafeSpeed, car->baseStrafeSpeed) << "leaving any contact restores the strafe";

  // Once it is neutralized, touching it does nothing.
  const float before = suspect->aiHealth;
  const size_t shakes = camera->severities.size();
  car->curSpeed = 100.0f;
  ram({PLAYER_HALF + 0.5f, 0.0f, playerPos().z});
  EXPECT_FLOAT_EQ(suspect->aiHealth, before);
  EXPECT_EQ(camera->severities.size(), shakes);
  EXPECT_FLOAT_EQ(car->curSpeed, 100.0f);
}

TEST_F(OpponentRig, RearRamSlowsThePlayerUnderTheSuspectAndTwoRamsInAQuarterSecondCountOnce) {
  buildSuspect(BACK, 100.0f);
  car->curSpeed = 110.0f;
  ram({0.0f, 0.0f, playerPos().z + PLAYER_FRONT + 0.5f});
  // Severity (110 - 100) x 0.85 = 8.5; damage 8.5 x 1.3 = 11.05; the player drops to 100 - 8.
  EXPECT_NEAR(suspect->aiHealth, 100.0f - 11.05f, 0.01f);
  EXPECT_FLOAT_EQ(car->curSpeed, 92.0f);
  EXPECT_EQ(GameStateManager.aiCarHitState, CarHitState::TINY_HIT_FROM_BACK);

  car->curSpeed = 110.0f;
  ram({0.0f, 0.0f, playerPos().z + PLAYER_FRONT + 0.5f});
  EXPECT_NEAR(suspect->aiHealth, 100.0f - 11.05f, 0.01f) << "within 0.25 s of the first ram";
  runSeconds(0.5);
  EXPECT_EQ(GameStateManager.aiCarHitState, CarHitState::NONE);
}

TEST_F(CollisionRig, AIDetectorTakesTheSummonedOpponent) {
  scene.beginBuild();
  eng::GameObject* npc = scene.create("suspect");
  auto* mover = npc->add<CarMover>();
  mover->isAI = true;
  auto* ai = npc->add<CarCollisionDetectorAI>();
  scene.endBuild();
  GameStateManager.activeAIMover = mover;
  step();
  EXPECT_EQ(ai->carMover, mover);
  EXPECT_EQ(ai->carTransform, &npc->transform());
  EXPECT_NE(ai->soundManager, nullptr);
  EXPECT_EQ(ai->smokeSprite, effects::CRASH_SMOKE);
}

// --- Assembly --------------------------------------------------------------------------------------

TEST(CollisionAssembly, PlayerCarGetsItsCollisionPartsOffAndThePoliceCarItsSirens) {
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  scene.beginBuild();
  eng::GameObject* plain = scene.create("body");
  eng::GameObject* police = scene.create("body");
  eng::GameObject* bar = scene.create("left_siren_obj", police);
  scene.create("left_siren", bar)->setActive(false);
  scene.create("right_siren_obj", police);
  scenes::cars::addCollisionComponents(*plain);
  scenes::cars::addCollisionComponents(*police);
  scenes::cars::addCollisionComponents(*police);  // again: nothing doubles
  scene.endBuild();

  for (eng::GameObject* b : {plain, police}) {
    ASSERT_NE(b->get<CarCollisionDetector>(), nullptr);
    EXPECT_FALSE(b->get<CarCollisionDetector>()->enabled()) << "the run starts it";
    ASSERT_NE(b->get<CarCrashedMover>(), nullptr);
    EXPECT_FALSE(b->get<CarCrashedMover>()->enabled()) << "only a crash starts it";
  }
  EXPECT_EQ(police->getAll<CarCollisionDetector>().size(), 1u);
  EXPECT_EQ(plain->get<AmbulanceController>(), nullptr);
  auto* siren = police->get<AmbulanceController>();
  ASSERT_NE(siren, nullptr);
  EXPECT_TRUE(siren->isPolice);
  EXPECT_EQ(siren->left_siren_obj, bar);
  EXPECT_NE(siren->leftSiren, nullptr);
}

// The real car models against the real traffic models: squarely behind, a touch reaches the
// tail volume first, never a side.
TEST(CollisionRealCars, SquarelyBehindATrafficCarIsABackHit) {
  scenes::cars::registerPlayerCars();
  scenes::effects::registerEffects();
  scenes::traffic::registerTrafficTemplates();
  scenes::effects::registerCrashEffects();
  struct Case {
    float v;
    bool crash;
  };
  for (const Case& c : {Case{80.0f, false}, Case{100.0f, true}}) {
    SCOPED_TRACE(c.v);
    resetGameRegistry();
    eng::Engine engine;
    eng::Scene& scene = engine.scene();
    scene.beginBuild();
    eng::GameObject* root = scenes::cars::buildCar(scene, assets::cars::allDesigns().front());
    eng::GameObject* body = root->findChild(assets::cars::part::BODY);
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->compareTag(assets::cars::part::BODY_TAG));
    body->get<CarCollisionDetector>()->setEnabled(true);
    eng::GameObject* t = scenes::traffic::buildTrafficCar(scene, 2, 0);
    ASSERT_NE(t, nullptr);
    TrafficMover* tm = t->get<TrafficMover>();
    ASSERT_NE(tm, nullptr);
    scene.endBuild();
    GameStateManager.carState = CarState::GOING;
    auto* car = body->get<CarMover>();
    car->speedFactor = 0.0f;
    car->setEnabled(true);
    tm->setPosZ(500.0f);
    engine.frame(kStep);

    // The player's nose 1 into the tail volume.
    eng::BoxCollider* playerBox = body->get<eng::BoxCollider>();
    eng::BoxCollider* tail = t->findChild(assets::traffic::names::COLLISION_BACK)->get<eng::BoxCollider>();
    Vec3 pMin, pMax, tMin, tMax;
    playerBox->worldBounds(pMin, pMax);
    tail->worldBounds(tMin, tMax);
    Vec3 p = body->transform().position();
    p.z += tMin.z + 1.0f - pMax.z;
    body->transform().setPosition(p);
    tm->setSpeed(60.0f);
    car->curSpeed = c.v;
    engine.frame(kStep);

    EXPECT_EQ(GameStateManager.carState, c.crash ? CarState::CRASHED : CarState::GOING);
    if (!c.crash) {
      EXPECT_EQ(GameStateManager.carHitState, CarHitState::TINY_HIT) << "a hit from behind, not a side";
    }
    EXPECT_TRUE(t->get<TrafficCrashedMover>()->enabled());
  }
  resetGameRegistry();
}

}  // namespace

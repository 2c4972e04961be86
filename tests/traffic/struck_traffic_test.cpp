// Struck traffic and its small parts: the nose and tail volumes that turn a touch into a spin,
// a push or a speed change, the spin-out itself, the siren lights of emergency vehicles and
// the police radio. The traffic cars are the real templates, given their behaviour as the
// spawner gives it; the player car is a trigger box with a mover that stands still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "../support/recording_bank.h"
#include "car/CarCollisionDetector.h"
#include "car/CarMover.h"
#include "assets/traffic/TrafficCatalogue.h"
#include "scenes/CarPrefabs.h"
#include "scenes/TrafficCarPrefab.h"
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
#include "traffic/AmbulanceController.h"
#include "traffic/BackTrigger.h"
#include "traffic/FrontTrigger.h"
#include "traffic/PoliceRadioController.h"
#include "traffic/TrafficCrashedMover.h"
#include "traffic/TrafficMover.h"

namespace {

using eng::Vec3;
namespace tr = assets::traffic;

constexpr double kStep = 0.02;  // one frame, one physics step

int templateOf(tr::VehicleKind kind) {
  for (int i = 0; i < tr::trafficTemplateCount(); ++i)
    if (tr::trafficSpec(i).kind == kind) return i;
  return -1;
}

using test_support::namedClip;
using test_support::RecordingBank;

struct Box {
  Vec3 min, max;
};

Box boundsOf(const eng::GameObject& o) {
  Box b;
  o.get<eng::BoxCollider>()->worldBounds(b.min, b.max);
  return b;
}

class StruckTrafficRig : public ::testing::Test {
 protected:
  StruckTrafficRig() {
    resetGameRegistry();
    eng::Random::seed(4242);
    scenes::traffic::registerTrafficTemplates();
    GameStateManager.carState = CarState::GOING;
    auto owned = std::make_unique<RecordingBank>(eng::audio::kDefaultSources);
    bank = owned.get();
    eng::Audio::use(std::make_unique<eng::AudioDevice>(std::move(owned)));
  }
  ~StruckTrafficRig() override {
    resetGameRegistry();
    eng::Audio::shutdown();
  }

  // The sound manager with the sources used here, each with one named clip.
  void addSounds() {
    eng::GameObject* o = scene.create("SoundManager");
    auto* sm = o->add<SoundManager>();
    auto source = [&](const char* name) {
      auto* a = scene.create(name, o)->add<eng::AudioSource>();
      a->setPlayOnAwake(false);
      return a;
    };
    sm->audioHits = source("hits");
    sm->audioHorns = source("horns");
    sm->audioPoliceRadio = source("radio");
    sm->hitSounds = {namedClip("hit")};
    sm->carHornSounds = {namedClip("car horn")};
    sm->minibusHornSounds = {namedClip("minibus horn")};
    sm->truckHornSounds = {namedClip("truck horn")};
    sm->policeRadioSounds = {namedClip("radio")};
  }

  // The sounds started since the last call.
  std::vector<std::string> sounds() {
    std::vector<std::string> s = std::move(bank->started);
    bank->started.clear();
    return s;
  }

  // The player car, the sound manager and one car of each kind asked for; the first frame
  // starts them.
  void build(std::vector<tr::VehicleKind> kinds) {
    scene.beginBuild();
    eng::GameObject* root = scene.create("car");
    root->setTag("vparent");
    body = scene.create("body", root);
    body->setTag("vcontroller");
    auto* box = body->add<eng::BoxCollider>();
    box->center = {0.0f, 4.0f, 0.0f};
    box->size = {12.4f, 8.0f, 34.4f};
    body->add<eng::Rigidbody>();
    player = body->add<CarMover>();
    player->setEnabled(false);  // the tests set its speed and place it
    addSounds();
    for (tr::VehicleKind k : kinds) {
      eng::GameObject* car = scenes::traffic::buildTrafficCar(scene, templateOf(k), 0);
      EXPECT_NE(car, nullptr);
      TrafficMover* tm = car->get<TrafficMover>();
      cars.push_back(tm);
    }
    scene.endBuild();
    for (size_t i = 0; i < cars.size(); ++i) {
      cars[i]->setPosX(200.0f * static_cast<float>(i + 1));
      cars[i]->setPosZ(3000.0f);
    }
    step();
    bank->started.clear();
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kStep);
  }
  void step() { steps(1); }
  void runSeconds(double s) { steps(static_cast<int>(std::lround(s / kStep))); }

  // Moves `mover` along Z (and to `x`) so that the box of `mine` overlaps the box of
  // `theirs` by `depth`: `mine` reaching into `theirs` from behind (ahead = false) or from
  // ahead.
  static void reachInto(eng::Transform& mover, const eng::GameObject& mine, const eng::GameObject& theirs, float depth,
                        bool fromAhead, float x) {
    Vec3 p = mover.position();
    p.x = x;
    mover.setPosition(p);
    const Box a = boundsOf(mine), b = boundsOf(theirs);
    p.z += fromAhead ? (b.max.z - depth) - a.min.z : (b.min.z + depth) - a.max.z;
    mover.setPosition(p);
  }

  eng::GameObject* part(TrafficMover* tm, const char* name) const { return tm->gameObject().findDeep(name); }
  TrafficCrashedMover* struck(TrafficMover* tm) const { return tm->get<TrafficCrashedMover>(); }

  RecordingBank* bank = nullptr;
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::GameObject* body = nullptr;
  CarMover* player = nullptr;
  std::vector<TrafficMover*> cars;
};

// --- The nose volume of a traffic car -------------------------------------------------------------

// The traffic car catches the player from behind: it spins away from the player, is knocked
// back by one unit and drops to 2 under the player's speed.
TEST_F(StruckTrafficRig, NoseSpinsAwayFromThePlayerAndDropsUnderItsSpeed) {
  struct Case {
    float playerX;  // the car is at X 0
    float playerSpeed;
    int rotateRight;
    float carSpeed;
  };
  const Case cases[] = {{-3.0f, 50.0f, 1, 48.0f}, {0.0f, 50.0f, 1, 48.0f}, {3.0f, 50.0f, -1, 48.0f},
                        {0.0f, 1.0f, 1, 0.0f}};
  // A car of its own for each case: a struck car brakes from the next frame on.
  build(std::vector<tr::VehicleKind>(std::size(cases), tr::VehicleKind::Sedan));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    TrafficMover* tm = cars[i];
    struck(tm)->setRotateRight(7);
    tm->setPosX(0.0f);
    tm->setPosZ(500.0f);
    tm->setSpeed(70.0f);
    player->curSpeed = c.playerSpeed;
    reachInto(body->transform(), *body, *part(tm, tr::names::FRONT_TRIGGER), 0.5f, true, c.playerX);
    step();
    EXPECT_TRUE(struck(tm)->enabled());
    EXPECT_EQ(struck(tm)->rotateRight, c.rotateRight);
    EXPECT_FLOAT_EQ(tm->getPosZ(), 499.0f);
    EXPECT_FLOAT_EQ(tm->getSpeed(), c.carSpeed);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"car horn", "hit"}));
    tm->setPosZ(-2000.0f);
    body->transform().setPosition({0.0f, 0.0f, -3000.0f});
    step();
  }
}

TEST_F(StruckTrafficRig, NoseIgnoresACrashedPlayerAndOtherCars) {
  build({tr::VehicleKind::Sedan, tr::VehicleKind::Hatchback});
  TrafficMover* tm = cars[0];
  tm->setPosX(0.0f);
  tm->setPosZ(500.0f);
  tm->setSpeed(70.0f);

  GameStateManager.carState = CarState::CRASHED;
  player->curSpeed = 50.0f;
  sounds();
  reachInto(body->transform(), *body, *part(tm, tr::names::FRONT_TRIGGER), 0.5f, true, 0.0f);
  step();
  EXPECT_TRUE(sounds().empty());
  EXPECT_FALSE(struck(tm)->enabled());
  EXPECT_FLOAT_EQ(tm->getSpeed(), 70.0f);
  EXPECT_FLOAT_EQ(tm->getPosZ(), 500.0f);

  // Another traffic car's tail in front of its nose is not the player.
  body->transform().setPosition({0.0f, 0.0f, -3000.0f});
  GameStateManager.carState = CarState::GOING;
  step();
  TrafficMover* other = cars[1];
  other->setPosX(0.0f);
  reachInto(other->transform(), *part(other, tr::names::COLLISION_BACK), *part(tm, tr::names::FRONT_TRIGGER), 0.5f,
            true, 0.0f);
  step();
  EXPECT_FALSE(struck(tm)->enabled());
  EXPECT_FLOAT_EQ(tm->getSpeed(), 70.0f);
}

// --- The tail volume --------------------------------------------------------------------------------

// What runs into a car's tail pushes it ahead by what the pusher covers in one physics step.
TEST_F(StruckTrafficRig, TailIsPushedAheadByThePlayer) {
  build({tr::VehicleKind::Sedan});
  TrafficMover* tm = cars[0];
  for (float speed : {50.0f, 100.0f}) {
    SCOPED_TRACE(speed);
    tm->setPosX(0.0f);
    tm->setPosZ(500.0f);
    player->curSpeed = speed;
    reachInto(body->transform(), *body, *part(tm, tr::names::BACK_TRIGGER), 0.3f, false, 0.0f);
    step();
    EXPECT_NEAR(tm->getPosZ(), 500.0f + speed * 0.02f, 1e-4f);
    step();
    EXPECT_NEAR(tm->getPosZ(), 500.0f + speed * 0.02f, 1e-4f) << "once per touch";
    body->transform().setPosition({0.0f, 0.0f, -3000.0f});
    step();
  }
}

// The police opponent: a small car tagged "npccontroller" with a nose volume and a tail volume.
class StruckTrafficOpponent : public StruckTrafficRig {
 protected:
  void buildWithOpponent(float opponentSpeed) {
    build({tr::VehicleKind::Sedan});
    scene.beginBuild();
    suspect = scene.create("suspect");
    suspect->setTag("npccontroller");
    suspect->add<eng::Rigidbody>();
    opponent = suspect->add<CarMover>();
    opponent->isAI = true;
    opponent->setEnabled(false);
    opponent->curSpeed = opponentSpeed;
    nose = scene.create("front_trigger", suspect);
    nose->setTag("collision_front");
    nose->transform().setLocalPosition({0.0f, 4.5f, 15.0f});
    nose->add<eng::BoxCollider>()->size = {9.0f, 8.0f, 1.8f};
    noseTrigger = nose->add<FrontTrigger>();
    noseTrigger->isAI = true;
    tail = scene.create("back_trigger", suspect);
    tail->transform().setLocalPosition({0.0f, 4.5f, -15.5f});
    tail->add<eng::BoxCollider>()->size = {9.0f, 8.0f, 1.1f};
    tail->add<BackTrigger>();
    scene.endBuild();
    suspect->transform().setPosition({-300.0f, 0.0f, 0.0f});
    GameStateManager.activeAIMover = opponent;
    GameStateManager.policeState = PoliceState::ACTIVE;
    step();
  }

  eng::GameObject* suspect = nullptr;
  eng::GameObject* nose = nullptr;
  eng::GameObject* tail = nullptr;
  CarMover* opponent = nullptr;
  FrontTrigger* noseTrigger = nullptr;
};

TEST_F(StruckTrafficOpponent, TailIsPushedByTheOpponentsNose) {
  buildWithOpponent(80.0f);
  TrafficMover* tm = cars[0];
  tm->setPosX(0.0f);
  tm->setPosZ(500.0f);
  tm->setSpeed(60.0f);
  reachInto(suspect->transform(), *nose, *part(tm, tr::names::BACK_TRIGGER), 0.3f, false, 0.0f);
  step();
  EXPECT_NEAR(tm->getPosZ(), 500.0f + 80.0f * 0.02f, 1e-4f);
  EXPECT_FLOAT_EQ(opponent->curSpeed, 60.0f - 4.0f) << "the opponent drops under the car it ran into";
}

// A traffic car running into the opponent's tail is held 5 under the opponent and knocked
// back by one unit.
TEST_F(StruckTrafficOpponent, RunningIntoTheOpponentsTailIsHeldUnderIt) {
  buildWithOpponent(50.0f);
  TrafficMover* tm = cars[0];
  tm->setPosX(0.0f);
  tm->setPosZ(500.0f);
  tm->setSpeed(70.0f);
  reachInto(suspect->transform(), *tail, *part(tm, tr::names::FRONT_TRIGGER), 0.3f, true, 0.0f);
  step();
  EXPECT_FLOAT_EQ(tm->getSpeed(), 45.0f);
  EXPECT_FLOAT_EQ(tm->getPosZ(), 499.0f);
  EXPECT_FALSE(struck(tm)->enabled()) << "the opponent is not the player";
}

TEST_F(StruckTrafficOpponent, OpponentNoseHoldsItBehindThePlayer) {
  buildWithOpponent(90.0f);
  player->curSpeed = 70.0f;
  body->transform().setPosition({0.0f, 0.0f, 200.0f});
  reachInto(suspect->transform(), *nose, *body, 0.5f, false, 0.0f);
  step();
  EXPECT_FLOAT_EQ(opponent->curSpeed, 68.0f) << "entering: 2 under the player";
  EXPECT_EQ(sounds(), std::vector<std::string>{"hit"});
  step();
  EXPECT_FLOAT_EQ(opponent->curSpeed, 65.0f) << "staying: 5 under the player";

  GameStateManager.policeState = PoliceState::DEAD;
  opponent->curSpeed = 90.0f;
  step();
  EXPECT_FLOAT_EQ(opponent->curSpeed, 90.0f) << "a defeated opponent is left alone";
}

// --- The spin-out --------------------------------------------------------------------------------------

// A struck car at 60 comes to rest after 3 s, having turned 15 degrees and slid 18 sideways.
TEST_F(StruckTrafficRig, SpinsOutToRestIn3s) {
  build({tr::VehicleKind::Sedan});
  TrafficMover* tm = cars[0];
  tm->setPosX(0.0f);
  tm->setPosZ(500.0f);
  tm->setSpeed(60.0f);
  struck(tm)->setRotateRight(1);
  struck(tm)->setEnabled(true);
  runSeconds(3.1);
  auto yaw = [&] {
    const Vec3 f = tm->transform().rotation() * Vec3(0.0f, 0.0f, 1.0f);
    return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
  };
  EXPECT_FLOAT_EQ(tm->getSpeed(), 0.0f);
  EXPECT_NEAR(std::fabs(yaw()), 15.0f, 0.3f);
  EXPECT_NEAR(tm->getCurPosX(), 18.0f, 0.2f);
  const float x = tm->getCurPosX(), turned = yaw();
  runSeconds(1.0);
  EXPECT_FLOAT_EQ(tm->getCurPosX(), x) << "once stopped it no longer moves";
  EXPECT_FLOAT_EQ(yaw(), turned);
}

// --- Sirens --------------------------------------------------------------------------------------------

struct SirenCase {
  const char* name;
  Level level;
  bool poolsFollow;
};

std::ostream& operator<<(std::ostream& os, const SirenCase& c) { return os << c.name; }

class StruckTrafficSiren : public StruckTrafficRig, public ::testing::WithParamInterface<SirenCase> {};

// An ambulance spawned with its siren on alternates its lights every 0.5 s until it is
// recycled; the light pools on the road follow the lights on the night and rainy levels only.
TEST_P(StruckTrafficSiren, AlternatesEveryHalfSecondUntilRecycled) {
  GameStateManager.selectedLevel = GetParam().level;
  build({tr::VehicleKind::Ambulance});
  TrafficMover* tm = cars[0];
  auto* siren = tm->get<AmbulanceController>();
  ASSERT_NE(siren, nullptr);
  EXPECT_EQ(tm->ambulanceController, siren) << "the car drives its siren through it";
  eng::GameObject* left = part(tm, tr::names::LEFT_SIREN);
  eng::GameObject* right = part(tm, tr::names::RIGHT_SIREN);
  eng::GameObject* leftPool = part(tm, tr::names::LEFT_SIREN_GROUND);
  eng::GameObject* rightPool = part(tm, tr::names::RIGHT_SIREN_GROUND);

  tm->setSiren(true);
  bool leftLit = true;
  for (int phase = 0; phase < 6; ++phase) {
    SCOPED_TRACE(phase);
    // Sampled in the middle of each half second.
    runSeconds(phase == 0 ? 0.2 : 0.5);
    EXPECT_EQ(left->activeSelf(), leftLit);
    EXPECT_EQ(right->activeSelf(), !leftLit);
    EXPECT_EQ(leftPool->activeSelf(), GetParam().poolsFollow && leftLit);
    EXPECT_EQ(rightPool->activeSelf(), GetParam().poolsFollow && !leftLit);
    leftLit = !leftLit;
  }
  tm->reset();  // recycling switches the siren off
  EXPECT_FALSE(left->activeSelf());
  EXPECT_FALSE(right->activeSelf());
  EXPECT_FALSE(leftPool->activeSelf());
  EXPECT_FALSE(rightPool->activeSelf());
  runSeconds(1.0);
  EXPECT_FALSE(siren->isRunning);
  EXPECT_FALSE(left->activeSelf() || right->activeSelf()) << "the loop has ended";
}

const SirenCase kSirens[] = {{"Suburb", Level::SUBURB, false},
                             {"CityNight", Level::CITY_NIGHT, true},
                             {"Rainy", Level::RAINY, true}};

INSTANTIATE_TEST_SUITE_P(, StruckTrafficSiren, ::testing::ValuesIn(kSirens),
                         [](const ::testing::TestParamInfo<SirenCase>& i) { return std::string(i.param.name); });

// The siren's real lights stay dark when the player drives the police car, except at night.
TEST_F(StruckTrafficRig, SirenLightsDarkWhenThePlayerIsThePolice) {
  struct Case {
    int car;
    Level level;
    bool lit;
  };
  const Case cases[] = {{GameStateManager.POLICE_ID, Level::SUBURB, false},
                        {GameStateManager.POLICE_ID, Level::CITY_NIGHT, true},
                        {GameStateManager.POLICE_ID + 1, Level::SUBURB, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.car * 10 + static_cast<int>(c.level));
    resetGameRegistry();
    GameStateManager.selectedCarNo = c.car;
    GameStateManager.selectedLevel = c.level;
    eng::Engine local;
    local.scene().beginBuild();
    eng::GameObject* car = scenes::traffic::buildTrafficCar(local.scene(), templateOf(tr::VehicleKind::Police), 0);
    ASSERT_NE(car, nullptr);
    local.scene().endBuild();
    local.frame(kStep);
    for (const char* light :
         {tr::names::LEFT_SIREN_LIGHT, tr::names::RIGHT_SIREN_LIGHT, tr::names::LEFT_SIREN_LIGHT_ALT})
      EXPECT_EQ(car->findDeep(light)->activeSelf(), c.lit) << light;
  }
}

// With the police car's blue livery the traffic police flash blue on both sides.
TEST_F(StruckTrafficRig, PoliceUsesTheBlueLeftLightWithTheBlueLivery) {
  GameStateManager.selectedCarNo = GameStateManager.POLICE_ID;
  GameStateManager.carMaterialNo = AmbulanceController::BLUE_LIVERY;
  build({tr::VehicleKind::Police});
  TrafficMover* tm = cars[0];
  ASSERT_TRUE(tm->get<AmbulanceController>()->isPolice);
  tm->setSiren(true);
  step();
  EXPECT_TRUE(part(tm, tr::names::LEFT_SIREN_ALT)->activeSelf());
  EXPECT_FALSE(part(tm, tr::names::LEFT_SIREN)->activeSelf());
  runSeconds(0.5);
  EXPECT_FALSE(part(tm, tr::names::LEFT_SIREN_ALT)->activeSelf());
  EXPECT_TRUE(part(tm, tr::names::RIGHT_SIREN)->activeSelf());
  EXPECT_FALSE(part(tm, tr::names::LEFT_SIREN)->activeSelf()) << "the red light stays off";
}

// The player's police car hides its siren bar while its body blinks after a crash.
TEST_F(StruckTrafficRig, PlayerSirenBarHidesDuringTheCrashBlink) {
  build({});
  scene.beginBuild();
  eng::GameObject* leftBar = scene.create("left_siren_obj", body);
  eng::GameObject* rightBar = scene.create("right_siren_obj", body);
  scenes::cars::addCollisionComponents(*body);
  scene.endBuild();
  auto* siren = body->get<AmbulanceController>();
  ASSERT_NE(siren, nullptr);
  siren->blinkStarted();
  EXPECT_FALSE(leftBar->activeSelf());
  EXPECT_FALSE(rightBar->activeSelf());
  siren->blinkFinished();
  EXPECT_TRUE(leftBar->activeSelf());
  EXPECT_TRUE(rightBar->activeSelf());
}

// --- The police radio ---------------------------------------------------------------------------------

TEST_F(StruckTrafficRig, PoliceRadioSpeaksAt11sThenEvery14To21s) {
  GameStateManager.gameMode = GameMode::POLICE;
  build({});
  scene.beginBuild();
  auto* radio = scene.create("PoliceRadio")->add<PoliceRadioController>();
  scene.endBuild();
  step();
  runSeconds(10.9);
  EXPECT_FLOAT_EQ(radio->radioInterval, 11.0f) << "not yet spoken";
  EXPECT_GT(radio->radioTimer, 10.8f);
  int extra = 0;
  for (float last = radio->radioTimer; extra < 20; ++extra) {
    step();
    if (radio->radioTimer < last) break;
    last = radio->radioTimer;
  }
  EXPECT_LE(extra, 5) << "spoke about 11 s in";
  EXPECT_EQ(sounds(), std::vector<std::string>{"radio"});
  // Each later message comes once the drawn interval has passed (the timer must exceed it).
  std::vector<float> intervals;
  for (int i = 0; i < 30; ++i) {
    const float interval = radio->radioInterval;
    intervals.push_back(interval);
    EXPECT_GE(interval, 14.0f);
    EXPECT_LE(interval, 21.0f);
    EXPECT_FLOAT_EQ(interval, std::round(interval)) << "whole seconds";
    int n = 0;
    for (float last = radio->radioTimer; n < 1200; ++n) {
      step();
      if (radio->radioTimer < last) break;
      last = radio->radioTimer;
    }
    EXPECT_NEAR(n * kStep, interval, 0.05) << "message " << i;
    EXPECT_EQ(sounds(), std::vector<std::string>{"radio"});
  }
  EXPECT_NE(*std::min_element(intervals.begin(), intervals.end()),
            *std::max_element(intervals.begin(), intervals.end()));
}

TEST_F(StruckTrafficRig, PoliceRadioIsSilentOutsideThePoliceChase) {
  GameStateManager.gameMode = GameMode::SPRINT;
  build({});
  scene.beginBuild();
  auto* radio = scene.create("PoliceRadio")->add<PoliceRadioController>();
  scene.endBuild();
  runSeconds(12.0);
  EXPECT_TRUE(sounds().empty());
  EXPECT_FALSE(radio->enabled());
  EXPECT_FLOAT_EQ(radio->radioTimer, 0.0f);
}

}  // namespace

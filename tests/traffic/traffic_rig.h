// A small run scene for the traffic tests: a player car (its CarMover held still unless a test
// drives it), the sound manager and run controller recording what traffic tells them, and the
// spawner with a pool of small test cars whose sizes the tests know. Frames are stepped by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "car/CarMover.h"
#include "assets/traffic/TrafficCatalogue.h"
#include "scenes/TrafficCarPrefab.h"
#include "core/GameRegistry.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/render/Components.h"
#include "traffic/RandomCarSpawner.h"
#include "traffic/SignalBlinker.h"
#include "traffic/TrafficCrashedMover.h"
#include "traffic/TrafficLinks.h"
#include "traffic/TrafficMover.h"

namespace traffic_rig {

namespace tr = assets::traffic;

class RecordingSound : public SoundManager {
 public:
  int passes = 0;
  std::vector<eng::AudioSource*> sirens;
  void playTrafficPass() override { ++passes; }
  void setAudioAmbulanceSiren(eng::AudioSource* s) override { sirens.push_back(s); }
};

class RecordingScore : public eng::Component, public RunScoreLink {
 public:
  struct Wow {
    float posX, carSpeed;
  };
  std::vector<Wow> wows;
  void playWow(float posX, float carSpeed) override { wows.push_back({posX, carSpeed}); }
};

// Siren lights that record what the car asks of them.
class RecordingSiren : public eng::Component, public SirenLink {
 public:
  std::vector<bool> calls;
  int loops = 0;
  bool on = false;
  void setSirenOn(bool turnOn) override {
    calls.push_back(turnOn);
    on = turnOn;
  }
  eng::Routine runSiren() override {
    ++loops;
    while (on) co_await eng::seconds(0.5);
  }
};

// The test cars: name, front, back, half width, flags.
struct TestCar {
  const char* name;
  float front, back, halfWidth;
  bool speedy = false;
  bool ambulance = false;
};
inline const TestCar SEDAN{"sedan", 16.0f, 15.0f, 6.6f};
inline const TestCar HATCH{"hatch", 13.0f, 12.0f, 6.3f};
inline const TestCar TRUCK{"truck", 22.0f, 30.0f, 8.9f};
inline const TestCar SPORTS{"sports", 15.0f, 14.0f, 6.9f, true};
inline const TestCar AMBULANCE{"ambulance", 20.0f, 20.0f, 7.9f, false, true};

inline std::string testTemplate(const TestCar& c) { return std::string("test_traffic/") + c.name; }

// Registers a template with the tree the traffic behaviour looks for (body renderer, shadow,
// stop lamps, two signals, eight flares, a siren child on emergency vehicles) and the settings
// block the real templates carry.
inline void registerTestCar(const TestCar& c) {
  eng::Resources::registerTemplate(testTemplate(c), [c](eng::Scene& s) {
    eng::GameObject* root = s.create(std::string("traffic ") + c.name);
    root->add<eng::MeshRenderer>();
    auto* data = root->add<tr::TrafficCarData>();
    data->carSpec.name = c.name;
    data->carSpec.frontLength = c.front;
    data->carSpec.backLength = c.back;
    data->carSpec.halfWidth = c.halfWidth;
    data->carSpec.isSpeedy = c.speedy;
    data->carSpec.isAmbulance = c.ambulance;
    data->carSpec.isWide = c.halfWidth > tr::WIDE_HALF_WIDTH;
    eng::GameObject* shadow = s.create("shadow", root);
    shadow->transform().setLocalPosition({-0.9f, 0.2f, 0.0f});
    shadow->add<eng::MeshRenderer>();
    s.create("stop_lights", root)->setActive(false);
    for (const char* sig : {"lesignal", "risignal"}) {
      eng::GameObject* o = s.create(sig, root);
      o->add<eng::MeshRenderer>()->setEnabled(false);
      s.create("signal_mirror", o)->setActive(false);
    }
    for (const char* f : {"leftFlare", "rightFlare", "leftFlareMirror", "rightFlareMirror", "front_leftFlare",
                          "front_rightFlare", "front_leftFlareMirror", "front_rightFlareMirror"})
      s.create(f, root)->setActive(false);
    if (c.ambulance) {
      auto* audio = s.create("siren", root)->add<eng::AudioSource>();
      audio->setEnabled(false);
      root->add<RecordingSiren>();
    }
    scenes::traffic::addTrafficBehaviour(*root);
    return root;
  });
}

class TrafficRig : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;
  static constexpr double kStep = 0.02;  // one frame, one physics step

  TrafficRig() {
    resetGameRegistry();
    eng::Random::seed(77031);
    for (const TestCar& c : {SEDAN, HATCH, TRUCK, SPORTS, AMBULANCE}) registerTestCar(c);
  }
  ~TrafficRig() override { resetGameRegistry(); }

  // Builds the scene; the pool is made in the first frame, the cars settle in the second.
  void build(std::vector<std::string> templates = {testTemplate(SEDAN), testTemplate(HATCH), testTemplate(TRUCK),
                                                   testTemplate(SPORTS), testTemplate(AMBULANCE)},
             bool holdPlayer = true) {
    scene.beginBuild();
    eng::GameObject* root = scene.create("car");
    root->setTag("vparent");
    body = scene.create("body", root);
    body->setTag("vcontroller");
    player = body->add<CarMover>();
    player->maxSpeed = 200.0f;
    // Held: no input, no motion; the tests set its speed and place it.
    if (holdPlayer) player->setEnabled(false);
    sound = scene.create("SoundManager")->add<RecordingSound>();
    score = scene.create("MUIGame")->add<RecordingScore>();
    spawner = scene.create("RandomCarSpawner")->add<RandomCarSpawner>();
    spawner->traffics = std::move(templates);
    scene.endBuild();
    frames(2);
  }

  void frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  // Frames of exactly one physics step each.
  void steps(int n) { frames(n, kStep); }

  void placePlayer(float x, float z, float speed) {
    body->transform().setPosition({x, 0.0f, z});
    player->curSpeed = speed;
  }

  // The pool car built from template `name`.
  TrafficMover* poolCar(const TestCar& c) {
    for (TrafficMover* tm : spawner->passiveTrafficList)
      if (tm->get<tr::TrafficCarData>()->carSpec.name == c.name) return tm;
    for (TrafficMover* tm : spawner->activeTrafficList)
      if (tm->get<tr::TrafficCarData>()->carSpec.name == c.name) return tm;
    return nullptr;
  }

  // Puts a car of the pool on the road `ahead` of the player in `lane`, at `speed`, with lane
  // changes off unless asked for.
  TrafficMover* spawn(const TestCar& c, int lane, float ahead, float speed, bool mayChangeLanes = false) {
    TrafficMover* tm = poolCar(c);
    EXPECT_NE(tm, nullptr) << c.name;
    if (!tm) return nullptr;
    spawner->SpawnCar(tm, lane, speed, ahead);
    tm->setInitSpeed(speed);
    tm->setCanSwitchLane(mayChangeLanes ? 0 : 5);
    return tm;
  }

  bool inList(const std::vector<TrafficMover*>& list, const TrafficMover* tm) const {
    for (const TrafficMover* t : list)
      if (t == tm) return true;
    return false;
  }

  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::GameObject* body = nullptr;
  CarMover* player = nullptr;
  RecordingSound* sound = nullptr;
  RecordingScore* score = nullptr;
  RandomCarSpawner* spawner = nullptr;
};

}  // namespace traffic_rig

// A tiny run scene around the player car for the car tests: the car tree (root tagged
// "vparent", body tagged "vcontroller" with its brake lights and wheels), the sound manager,
// and stand-ins for the run HUD, the chase camera and the traffic spawner that record what
// the car asks of them. Frames are stepped by hand at 60 per second.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "car/CarLinks.h"
#include "car/CarMover.h"
#include "car/SteeringController.h"
#include "core/GameRegistry.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/render/Components.h"
#include "../support/feed_input.h"

namespace car_rig {

// Gives each car test a fresh engine and a small scene in which the car's outgoing calls land in
// fakes that the test can read or preset. A test first sets the registry values it needs, then
// calls buildCar, then steps frames; the car takes its driving values from the registry in its
// first frame, so later changes to those levels come too late. The registry, the random generator
// and the screen size are global, so the fixture sets them up before each test and puts the
// registry and screen size back afterwards.
constexpr double kFrame = 1.0 / 60.0;

using test_support::FeedInput;

class FakeHud : public eng::Component, public RunHudLink {
 public:
  std::vector<std::string> calls;
  int combosBroken = 0;
  // Runs inside the car's own call, so a test can capture speed, position and rotation at the
  // moment of the hit, before the car takes off its speed loss.
  std::function<void()> onBreakCombo;

  void breakCombo() override {
    ++combosBroken;
    if (onBreakCombo) onBreakCombo();
  }
  void PressedGas(bool p) override { record("gas", p); }
  void PressedBrake(bool p) override { record("brake", p); }
  void PressedLeft(bool p) override { record("left", p); }
  void PressedRight(bool p) override { record("right", p); }
  void PressedSelector(bool p) override { record("selector", p); }

 private:
  // Keeps presses and releases of all buttons in one list, so their relative order can be checked;
  // a gas press followed by its release gives "gas:down", "gas:up".
  void record(const char* what, bool p) { calls.push_back(std::string(what) + (p ? ":down" : ":up")); }
};

class FakeCamera : public eng::Component, public ChaseCameraLink {
 public:
  struct Shake {
    float amount, duration;
  };
  float posZ = 0.0f;
  std::vector<Shake> shakes;
  float getPosZ() const override { return posZ; }
  void setShake(float amount, float duration) override { shakes.push_back({amount, duration}); }
  std::vector<float> severities;
  void shakeWithDurationAndAmount(float siddet) override { severities.push_back(siddet); }
};

// Not a component, so the scene does not own it. The test must keep it alive while frames run,
// because the car calls it back 0.3 to 0.5 s after the flash.
class FakeTraffic : public TrafficCarLink {
 public:
  bool laneSwitched = false;
  int speedUps = 0;
  std::vector<int> canSwitch;
  bool getLaneSwitched() const override { return laneSwitched; }
  void increaseSwitchLaneSpeed() override { ++speedUps; }
  void setCanSwitchLane(int c) override { canSwitch.push_back(c); }
};

class FakeSpawner : public eng::Component, public TrafficSpawnerLink {
 public:
  struct Ask {
    int lane;
    float posZ, frontLength, backLength, from, to;
  };
  std::vector<float> lanes{-31.5f, -10.5f, 10.5f, 31.5f};
  // Null means that no car is ahead; the request is recorded in asks either way.
  FakeTraffic* ahead = nullptr;
  std::vector<Ask> asks;
  const std::vector<float>& getLanes() const override { return lanes; }
  // No traffic drives in the rig.
  void getVehicleBoxesNear(const eng::Vec3&, float, float, std::vector<VehicleBox>& out) const override {
    // Empties the caller's list, so boxes left from an earlier query do not count as traffic.
    out.clear();
  }
  TrafficCarLink* getTrafficAhead(int laneNo, float ourPosZ, float frontLength, float backLength, float from,
                                  float to) override {
    asks.push_back({laneNo, ourPosZ, frontLength, backLength, from, to});
    return ahead;
  }
  // What isLaneEmptyV2 answers for each lane (free distance or a blocked code).
  std::vector<float> freeAhead{9999.0f, 9999.0f, 9999.0f, 9999.0f};
  // A lane outside freeAhead, such as -1 or 4 with the default four entries, answers 9999.
  float isLaneEmptyV2(int laneNo, float, float, float, float) const override {
    return laneNo >= 0 && static_cast<size_t>(laneNo) < freeAhead.size() ? freeAhead[static_cast<size_t>(laneNo)]
                                                                         : 9999.0f;
  }
};

// Stands in for the shadow follower on the ground glow.
class FakeGlowFollower : public eng::Component, public GlowFollowerLink {
 public:
  eng::Transform* dummy = nullptr;
  void setDummy(eng::Transform* d) override { dummy = d; }
};

class CarRig : public ::testing::Test {
 protected:
  CarRig() {
    resetGameRegistry();
    // A fixed seed makes random delays and skid lengths repeat from run to run.
    eng::Random::seed(20240611);
    // The size must be read before setSize overwrites it, or the destructor would restore the
    // rig's own 1080 x 1920.
    savedWidth_ = eng::Screen::width();
    savedHeight_ = eng::Screen::height();
    eng::Screen::setSize(1080, 1920);
    engine.setInputSource(&input);
  }
  ~CarRig() override {
    eng::Screen::setSize(savedWidth_, savedHeight_);
    resetGameRegistry();
  }

  // Builds the run scene; the car starts in the first frame.
  CarMover* buildCar() {
    scene.beginBuild();
    eng::GameObject* root = scene.create("car");
    root->setTag("vparent");
    body = scene.create("body", root);
    body->setTag("vcontroller");
    stopLights = scene.create("stop_lights", body);
    stopMiddle = scene.create("stop_middle", body);
    farLights = scene.create("far_lights", body);
    farLights->transform().setLocalPosition({0.0f, 1.0f, 18.0f});
    // The far lights start dark through their renderer while the object stays active; the ground
    // glow below is the reverse, with its renderer on and its object inactive. Tests check each in
    // its own way.
    farLights->add<eng::MeshRenderer>()->setEnabled(false);
    lightGround = scene.create("light_ground", body);
    lightGround->add<eng::MeshRenderer>();
    lightGround->add<FakeGlowFollower>();
    lightGround->setActive(false);
    glowAnchor = scene.create("light_ground_dummy", body);
    glowAnchor->transform().setLocalPosition({0.0f, 0.0f, 10.0f});
    spot = scene.create("spot", body)->add<eng::Light>();
    spot->setEnabled(false);
    car = body->add<CarMover>();
    car->farLights = farLights;
    car->lightGround = lightGround;
    car->lightGroundDummy = glowAnchor;
    car->spotLight = spot;
    // Base values for the spot: the night beams scale them to 2.0 x 2.6 = 5.2 and 100 x 1.75 =
    // 175, then return to them.
    car->originalSpotLightIntensity = 2.0f;
    car->originalSpotLightRange = 100.0f;
    // The wheels must exist before the lookups below, which dereference the result of findChild
    // without a check.
    for (const char* w : {"wheel_fl", "wheel_fr", "wheel_rl", "wheel_rr"}) scene.create(w, body)->setTag("wheel");
    car->wheelFL = &body->findChild("wheel_fl")->transform();
    car->wheelFR = &body->findChild("wheel_fr")->transform();
    car->wheelRL = &body->findChild("wheel_rl")->transform();
    car->wheelRR = &body->findChild("wheel_rr")->transform();

    scene.create("SoundManager")->add<SoundManager>();
    hud = scene.create("MUIGame")->add<FakeHud>();
    spawner = scene.create("RandomCarSpawner")->add<FakeSpawner>();
    eng::GameObject* cam = scene.create("Main Camera");
    cam->add<eng::Camera>();
    camera = cam->add<FakeCamera>();
    stick = scene.create("SteeringController")->add<SteeringController>();
    scene.endBuild();
    return car;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  // Rounds to the nearest whole frame: 0.28 s is 16.8, so 17 frames run. The 60.0 has to match
  // kFrame.
  void runSeconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

  float carX() const { return car->getPosX(); }
  // Moves the body directly, without steering, and keeps its height and distance along the road.
  void setCarX(float x) {
    eng::Vec3 p = body->transform().position();
    p.x = x;
    body->transform().setPosition(p);
  }

  // Declared before the engine, which is given its address, so it is destroyed after the engine.
  // The scene reference in turn needs the engine to be constructed first.
  FeedInput input;
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  // This pointer and those below stay null until buildCar fills them, so helpers such as carX and
  // setCarX may be called only after it.
  eng::GameObject* body = nullptr;
  eng::GameObject* stopLights = nullptr;
  eng::GameObject* stopMiddle = nullptr;
  eng::GameObject* farLights = nullptr;
  eng::GameObject* lightGround = nullptr;
  eng::GameObject* glowAnchor = nullptr;
  eng::Light* spot = nullptr;
  CarMover* car = nullptr;
  FakeHud* hud = nullptr;
  FakeSpawner* spawner = nullptr;
  FakeCamera* camera = nullptr;
  SteeringController* stick = nullptr;

 private:
  int savedWidth_ = 0, savedHeight_ = 0;
};

}  // namespace car_rig

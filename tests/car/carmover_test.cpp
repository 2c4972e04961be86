// The player car's motion: gears, acceleration, braking, drag, the launch skid, the road
// edges, lanes and the flash button, on a small run scene with recording stand-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "car/SpriteManager.h"
#include "platform/core/Weak.h"
#include "platform/render/RenderTypes.h"
#include "car_rig.h"

using namespace car_rig;

namespace {

// Bottom speed of each gear (index = gear) with powerConstant 1.
constexpr float kGearBottom[] = {0.0f, 25.0f, 50.0f, 82.0f, 105.0f, 130.0f, 150.0f, 175.0f};

class CarMoverTest : public CarRig {
 protected:
  // A running car driven by the steer buttons' mode (no tilt, no touch pedals).
  CarMover* runningCar() {
    GameStateManager.gameState = GameState::RUNNING;
    GameStateManager.controllerMode = ControllerMode::TOUCH;
    buildCar();
    frames(1);  // start: the driving values come from the registry levels
    return car;
  }
};

// Default levels (top speed and acceleration 102.5): 102.5^2 / 700 = 15.01 per second less
// 1.5 of drag takes first gear from 25 to 50 in about 1.85 s; 102.5 is below 105, so the car
// tops out in third.
TEST_F(CarMoverTest, DefaultLevelsLeaveFirstGearAfter185sAndTopOutInThird) {
  runningCar();
  EXPECT_FLOAT_EQ(car->maxSpeed, 102.5f);
  EXPECT_NEAR(car->maxAcceleration, 102.5f * 102.5f / 700.0f, 1e-4f);
  car->setGasPressed(true);
  double t = kFrame;  // the start frame already accelerated
  double secondGearAt = -1.0;
  int gearAt10s = 0;
  for (int i = 0; i < 40 * 60; ++i) {
    frames(1);
    t += kFrame;
    if (secondGearAt < 0.0 && car->curGear == 2) secondGearAt = t;
    if (i == 10 * 60 - 2) gearAt10s = car->curGear;
    ASSERT_GE(car->curSpeed, car->baseSpeed) << "at " << t << " s";
    ASSERT_LE(car->curSpeed, car->maxSpeed) << "at " << t << " s";
    ASSERT_GE(car->curGear, 1);
    ASSERT_LE(car->curGear, 7);
  }
  EXPECT_NEAR(secondGearAt, 1.85, 2 * kFrame);
  EXPECT_EQ(gearAt10s, 3);
  EXPECT_EQ(car->curGear, 3) << "after 40 s of gas";
  EXPECT_NEAR(car->curSpeed, 102.5f, 0.05f);
}

// Moves between gears at the table's speeds, and the exhaust flash fires only on upshifts
// into 3, 4, 5 and downshifts into 2, 5, 6. Coasting loses 1.5 speed units per second.
TEST_F(CarMoverTest, GearChangesFireTheExhaustFlashWhereTheTableSays) {
  struct Case {
    int gear;
    float speed;
    bool gas;
    int toGear;
    bool flash;
  };
  const Case cases[] = {
      {2, 80.0f, false, 1, false},  // 20 s of coasting down to 50
      {3, 83.0f, false, 2, true},   {4, 106.0f, false, 3, false}, {5, 131.0f, false, 4, false},
      {6, 151.0f, false, 5, true},  {7, 176.0f, false, 6, true},  {1, 49.5f, true, 2, false},
      {2, 81.8f, true, 3, true},    {3, 104.9f, true, 4, true},   {4, 129.9f, true, 5, true},
      {5, 149.9f, true, 6, false},  {6, 174.9f, true, 7, false},
  };
  GameStateManager.carMaxspeed = 120.0f;      // top speed 213, room for seventh gear
  GameStateManager.carAcceleration = 100.0f;  // enough to gain speed against the drag in sixth gear
  runningCar();
  eng::GameObject* flame = scene.create("flame");
  auto* muzzle = flame->add<SpriteManager>();
  muzzle->column = 4;
  muzzle->fps = 60.0f;
  muzzle->destroyable = false;
  car->muzzle_manager = muzzle;
  frames(10);
  ASSERT_FALSE(muzzle->isPlaying()) << "the flame's own first play is over";

  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gear " << c.gear << " at " << c.speed);
    car->curGear = c.gear;
    car->curSpeed = c.speed;
    car->setGasPressed(c.gas);
    bool flashed = false;
    double t = 0.0;
    while (car->curGear == c.gear && t < 30.0) {
      frames(1);
      t += kFrame;
      flashed = flashed || muzzle->isPlaying();
    }
    EXPECT_EQ(car->curGear, c.toGear);
    frames(2);
    flashed = flashed || muzzle->isPlaying();
    EXPECT_EQ(flashed, c.flash);
    if (!c.gas) {
      EXPECT_NEAR(t, (c.speed - kGearBottom[c.gear]) / 1.5, 2 * kFrame) << "drag of 1.5 per second";
    }
    car->setGasPressed(false);
    while (car->changingGear || muzzle->isPlaying()) frames(1);
  }
}

// The player's brake bites with getBraking() x baseSpeed / max(speed / 2, baseSpeed): 53.75
// at 100 and the full 107.5 from 50 down. The brake lights come on above baseSpeed unless the
// car is blinking after a crash.
TEST_F(CarMoverTest, BrakingDependsOnSpeedAndWorksTheBrakeLights) {
  struct Case {
    float speed;
    int gear;
    CarState state;
    float braking;
    bool lights;
    float vertical;
  };
  const Case cases[] = {
      {100.0f, 3, CarState::GOING, 53.75f, true, -1.0f},
      {60.0f, 2, CarState::BLINKING, 107.5f * 25.0f / 30.0f, false, -1.0f},
      {40.0f, 1, CarState::GOING, 107.5f, true, -1.0f},
      {25.0f, 1, CarState::GOING, 107.5f, false, 0.0f},  // at baseSpeed: nothing to brake, braking kept
  };
  runningCar();
  EXPECT_FALSE(stopLights->activeSelf()) << "hidden at start";
  const float dt = static_cast<float>(kFrame);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.speed);
    car->curSpeed = c.speed;
    car->curGear = c.gear;
    GameStateManager.carState = c.state;
    car->setBrakePressed(true);
    frames(1);
    EXPECT_NEAR(car->braking, c.braking, 1e-3f);
    const float braked = std::max(c.speed - c.braking * dt, 25.0f);
    const float expected = braked > 25.0f ? braked - 1.5f * dt : braked;  // drag above baseSpeed
    EXPECT_NEAR(car->curSpeed, expected, 1e-4f);
    EXPECT_EQ(stopLights->activeSelf(), c.lights);
    EXPECT_EQ(stopMiddle->activeSelf(), c.lights);
    EXPECT_EQ(car->vertical, c.vertical);
    car->setBrakePressed(false);
    frames(1);
    EXPECT_FALSE(stopLights->activeSelf()) << "off once the brake is released";
  }
  // Braking never takes the car below baseSpeed.
  car->curSpeed = 26.0f;
  car->setBrakePressed(true);
  runSeconds(1.0);
  EXPECT_FLOAT_EQ(car->curSpeed, 25.0f);
}

// A car whose acceleration level is above 84 spins its rear wheels after 0.65 s of gas in
// first gear, for 0.22 to 0.45 s, and again after every further 0.65 s while in first gear.
struct LaunchCase {
  float accelerationLevel;
  bool skids;
};
void PrintTo(const LaunchCase& c, std::ostream* os) { *os << "acceleration level " << c.accelerationLevel; }
class CarMoverLaunchTest : public CarRig, public testing::WithParamInterface<LaunchCase> {};

TEST_P(CarMoverLaunchTest, HardLaunchSkidsInACycleWhileInFirstGear) {
  GameStateManager.carAcceleration = GetParam().accelerationLevel;
  GameStateManager.carMaxspeed = 20.0f;  // top speed 43: the car never leaves first gear
  GameStateManager.gameState = GameState::RUNNING;
  GameStateManager.controllerMode = ControllerMode::TOUCH;
  buildCar();
  car->setGasPressed(true);
  std::vector<double> onsets, ends;
  bool was = false;
  double t = 0.0;
  for (int i = 0; i < 6 * 60; ++i) {
    frames(1);
    t += kFrame;
    if (car->atLaunchToSkid && !was) onsets.push_back(t);
    if (!car->atLaunchToSkid && was) ends.push_back(t);
    was = car->atLaunchToSkid;
    ASSERT_EQ(car->curGear, 1);
  }
  if (!GetParam().skids) {
    EXPECT_TRUE(onsets.empty());
    return;
  }
  ASSERT_GE(onsets.size(), 4u);
  EXPECT_GE(onsets[0], 0.65);
  EXPECT_LE(onsets[0], 0.65 + 3 * kFrame);
  for (size_t i = 0; i < ends.size(); ++i) {
    EXPECT_GE(ends[i] - onsets[i], 0.22 - 1e-9);
    EXPECT_LE(ends[i] - onsets[i], 0.45 + 2 * kFrame);
    if (i + 1 < onsets.size()) {
      EXPECT_GE(onsets[i + 1] - ends[i], 0.65);
      EXPECT_LE(onsets[i + 1] - ends[i], 0.65 + 3 * kFrame);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CarMover, CarMoverLaunchTest,
                         testing::Values(LaunchCase{84.0f, false}, LaunchCase{85.0f, true}),
                         [](const testing::TestParamInfo<LaunchCase>& p) {
                           return "AccelerationLevel" + std::to_string(static_cast<int>(p.param.accelerationLevel));
                         });

// Steering hard into an edge: the car stops at 42.25 - 6.2 = 36.05 from the centre line,
// snaps upright and reports one hit (HUD combo broken, camera shaken with 7 for
// speed / 1000 + 0.4 s) and loses 13 speed units, not below 25. Staying against the edge
// reports nothing more; coming back more than 1.5 inside arms the next hit.
TEST_F(CarMoverTest, RoadEdgeHitIsReportedOncePerExcursion) {
  struct Case {
    float side;
    float speed;
  };
  const Case cases[] = {{1.0f, 60.0f}, {-1.0f, 60.0f}, {1.0f, 30.0f}};
  GameStateManager.gameState = GameState::STARTING;  // no pedals: only drag changes the speed
  GameStateManager.controllerMode = ControllerMode::TOUCH;
  buildCar();
  frames(1);
  ASSERT_FLOAT_EQ(car->YOL_KENARINA_MESAFE, 36.05f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " at " << c.speed);
    setCarX(0.0f);
    car->resetRotation();
    car->horizontal = 0.0f;
    car->curSpeed = c.speed;
    hud->combosBroken = 0;
    camera->shakes.clear();
    float speedAtHit = 0.0f, xAtHit = 0.0f;
    eng::Quat rotationAtHit{0.0f, 0.0f, 0.0f, 0.0f};
    hud->onBreakCombo = [&] {
      speedAtHit = car->curSpeed;
      xAtHit = carX();
      rotationAtHit = body->transform().localRotation();
    };
    auto steer = [&](float side) {
      car->setRightPressed(side > 0.0f);
      car->setLeftPressed(side < 0.0f);
    };
    steer(c.side);
    for (int i = 0; i < 5 * 60 && hud->combosBroken == 0; ++i) frames(1);
    ASSERT_EQ(hud->combosBroken, 1);
    EXPECT_FLOAT_EQ(xAtHit, c.side * 36.05f);
    EXPECT_EQ(rotationAtHit, eng::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(car->curSpeed, std::max(speedAtHit - 13.0f, 25.0f));
    ASSERT_EQ(camera->shakes.size(), 1u);
    EXPECT_FLOAT_EQ(camera->shakes[0].amount, 7.0f);
    EXPECT_FLOAT_EQ(camera->shakes[0].duration, speedAtHit / 1000.0f + 0.4f);

    runSeconds(2.0);
    EXPECT_EQ(hud->combosBroken, 1) << "pressing against the edge is one hit";
    EXPECT_FLOAT_EQ(carX(), c.side * 36.05f);

    // Back off the edge, upright and not steering for a frame, then into the edge again.
    auto backOffTo = [&](float x) {
      steer(0.0f);
      car->horizontal = 0.0f;
      car->resetRotation();
      setCarX(c.side * x);
      frames(1);
      steer(c.side);
      for (int i = 0; i < 3 * 60 && std::abs(carX()) < 36.05f; ++i) frames(1);
    };
    backOffTo(34.6f);  // inside by less than 1.5
    EXPECT_FLOAT_EQ(carX(), c.side * 36.05f);
    EXPECT_EQ(hud->combosBroken, 1) << "a bounce of less than 1.5 off the edge is the same hit";
    backOffTo(34.5f);  // inside by more than 1.5
    EXPECT_EQ(hud->combosBroken, 2) << "back inside by more than 1.5, the next touch is a new hit";
    steer(0.0f);
    hud->onBreakCombo = nullptr;
  }
}

TEST_F(CarMoverTest, CurrentLaneIsTheNearestWithTiesToTheLowerIndex) {
  struct Case {
    std::vector<float> lanes;  // empty: the scene has no spawner
    float x;
    int lane;
  };
  const std::vector<float> spawned = {-30.0f, -10.0f, 10.0f, 30.0f};
  const Case cases[] = {
      {spawned, 0.0f, 1},   {spawned, 20.0f, 2},        {spawned, -20.0f, 0},  {spawned, 9.9f, 2},
      {spawned, -9.9f, 1},  {spawned, 36.0f, 3},        {spawned, -36.0f, 0},  {{2000.0f, 1200.0f}, 0.0f, 0},
      {{}, 0.0f, 1},        {{}, 21.0f, 2},             {{}, 21.1f, 3},
  };
  runningCar();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << (c.lanes.empty() ? " without spawner" : ""));
    car->randomCarSpawner = c.lanes.empty() ? nullptr : spawner;
    spawner->lanes = c.lanes;
    setCarX(c.x);
    EXPECT_EQ(car->getCurLaneNo(), c.lane);
  }
}

// The flash button shows the high beams while held and asks the spawner for the car ahead in
// our lane; 0.3 to 0.5 s later that car is allowed to change lanes at its raised speed, unless
// it already has.
TEST_F(CarMoverTest, FlashAsksTheCarAheadToMakeWay) {
  GameStateManager.selektorEnabled = true;
  runningCar();
  FakeTraffic ahead;
  spawner->ahead = &ahead;
  setCarX(10.0f);
  auto* beams = farLights->get<eng::MeshRenderer>();

  car->turnSelektorOn(true);
  EXPECT_TRUE(beams->enabled());
  ASSERT_EQ(spawner->asks.size(), 1u);
  const FakeSpawner::Ask& ask = spawner->asks[0];
  EXPECT_EQ(ask.lane, 2);
  EXPECT_FLOAT_EQ(ask.posZ, car->getPosZ());
  EXPECT_FLOAT_EQ(ask.frontLength, 17.2f);
  EXPECT_FLOAT_EQ(ask.backLength, 10.0f);
  EXPECT_FLOAT_EQ(ask.from, 1.0f);
  EXPECT_FLOAT_EQ(ask.to, 180.0f);
  runSeconds(0.28);
  EXPECT_EQ(ahead.speedUps, 0) << "the other driver reacts after 0.3 s at the earliest";
  runSeconds(0.25);
  EXPECT_EQ(ahead.speedUps, 1);
  EXPECT_EQ(ahead.canSwitch, std::vector<int>{0});

  car->turnSelektorOn(false);
  EXPECT_FALSE(beams->enabled());
  EXPECT_EQ(spawner->asks.size(), 1u) << "releasing asks nobody";

  ahead.laneSwitched = true;
  car->turnSelektorOn(true);
  runSeconds(1.0);
  EXPECT_EQ(spawner->asks.size(), 2u);
  EXPECT_EQ(ahead.speedUps, 1) << "a car that has changed lane is left alone";
}

// A crash or a crawl puts the car back 78 ahead of the camera on the centre line, in first
// gear at cruising speed, with the brake lights off and no hit pending.
TEST_F(CarMoverTest, ResetPutsTheCarBackAheadOfTheCamera) {
  runningCar();
  camera->posZ = 500.0f;
  setCarX(20.0f);
  car->curGear = 4;
  car->curSpeed = 120.0f;
  car->curStrafeSpeed = 110.0f;
  car->turnStopsOn(true);
  GameStateManager.carHitState = CarHitState::TINY_HIT_SIDE;
  car->resetCar();
  EXPECT_FLOAT_EQ(car->getPosX(), 0.0f);
  EXPECT_FLOAT_EQ(car->getPosZ(), 578.0f);
  EXPECT_EQ(car->curGear, 1);
  EXPECT_FLOAT_EQ(car->curSpeed, 25.0f);
  EXPECT_FLOAT_EQ(car->curStrafeSpeed, car->baseStrafeSpeed);
  EXPECT_FALSE(stopLights->activeSelf());
  EXPECT_EQ(GameStateManager.carHitState, CarHitState::NONE);
}

// The exhaust flame: a 4 x 4 sheet at 20 frames per second shows its 16 frames 0.05 s apart,
// top row first, then hides and removes its object 2 s later; Play restarts it.
TEST_F(CarMoverTest, ExhaustFlameFlipsItsSheetOnce) {
  scene.beginBuild();
  eng::GameObject* flame = scene.create("muzzle");
  auto* renderer = flame->add<eng::MeshRenderer>();
  renderer->materials.push_back(std::make_shared<eng::Material>());
  auto* sheet = flame->add<SpriteManager>();
  sheet->row = 4;
  sheet->column = 4;
  sheet->fps = 20.0f;
  scene.endBuild();
  const eng::Weak<eng::GameObject> alive(flame);

  std::vector<eng::Vec2> shown;
  std::vector<double> at;
  double t = 0.0, hiddenAt = -1.0;
  for (int i = 0; i < 120 && hiddenAt < 0.0; ++i) {
    frames(1);
    t += kFrame;
    if (!renderer->enabled()) {
      hiddenAt = t;
      break;
    }
    const eng::Vec2 offset = renderer->material()->textureOffset;
    if (shown.empty() || offset != shown.back()) {
      shown.push_back(offset);
      at.push_back(t);
    }
    if (i == 20) {  // a restart half way through goes back to the first frame
      sheet->Play();
      EXPECT_EQ(renderer->material()->textureOffset, eng::Vec2(0.0f, 0.0f));
      shown.clear();
      at.clear();
      shown.push_back(eng::Vec2(0.0f));
      at.push_back(t);
    }
  }
  ASSERT_EQ(shown.size(), 16u);
  for (size_t k = 0; k < shown.size(); ++k) {
    // Our textures have v = 0 on the sheet's top row.
    EXPECT_FLOAT_EQ(shown[k].x, 0.25f * static_cast<float>(k % 4)) << "frame " << k;
    EXPECT_FLOAT_EQ(shown[k].y, 0.25f * static_cast<float>(k / 4)) << "frame " << k;
    if (k > 1) {  // the first step after a restart keeps the running frame clock
      EXPECT_NEAR(at[k] - at[k - 1], 0.05, kFrame + 1e-9) << "frame " << k;
    }
  }
  ASSERT_GT(hiddenAt, 0.0);
  runSeconds(1.9);
  EXPECT_TRUE(alive) << "still there, hidden";
  runSeconds(0.2);
  EXPECT_FALSE(alive) << "removed 2 s after the last frame";
}

// With the registry's flash option on, the flash button works the high beams: by day the
// far lights, the ground glow and the spot; at night (and in rain above low quality) copies
// of the far lights and the glow made at start, and a brighter, longer spot.
struct BeamCase {
  Level level;
  GfxQuality quality;
  bool night;
};
void PrintTo(const BeamCase& c, std::ostream* os) {
  *os << "level " << static_cast<int>(c.level) << ", quality " << static_cast<int>(c.quality);
}
class CarMoverBeamsTest : public CarRig, public testing::WithParamInterface<BeamCase> {};

TEST_P(CarMoverBeamsTest, FlashSwitchesTheHighBeams) {
  const BeamCase& c = GetParam();
  GameStateManager.selectedLevel = c.level;
  GameStateManager.gfxQuality = c.quality;
  GameStateManager.selektorEnabled = true;
  GameStateManager.gameState = GameState::RUNNING;
  buildCar();
  frames(1);
  auto* beams = farLights->get<eng::MeshRenderer>();
  if (!c.night) {
    EXPECT_EQ(car->cloneFarLights, nullptr);
    car->turnSelektorOn(true);
    EXPECT_TRUE(beams->enabled());
    EXPECT_TRUE(lightGround->activeSelf());
    EXPECT_TRUE(spot->enabled());
    car->turnSelektorOn(false);
    EXPECT_FALSE(beams->enabled());
    EXPECT_FALSE(lightGround->activeSelf());
    EXPECT_FALSE(spot->enabled());
    return;
  }
  ASSERT_NE(car->cloneFarLights, nullptr);
  ASSERT_NE(car->cloneLightGround, nullptr);
  ASSERT_NE(car->cloneLightGroundDummy, nullptr);
  EXPECT_EQ(car->cloneFarLights->parent(), body);
  EXPECT_EQ(car->cloneFarLights->transform().localPosition(), farLights->transform().localPosition());
  EXPECT_EQ(car->cloneLightGround->parent(), nullptr) << "the glow copy stays on the road, not on the car";
  EXPECT_TRUE(car->cloneLightGround->activeSelf()) << "shown and hidden by its renderer, though the original is off";
  EXPECT_FLOAT_EQ(car->cloneLightGround->transform().localScale().x, 1.35f);
  EXPECT_FLOAT_EQ(car->cloneLightGroundDummy->transform().localPosition().z, 17.0f);
  EXPECT_EQ(car->cloneLightGround->get<FakeGlowFollower>()->dummy, &car->cloneLightGroundDummy->transform());
  auto* cloneBeams = car->cloneFarLights->get<eng::MeshRenderer>();
  auto* cloneGlow = car->cloneLightGround->get<eng::MeshRenderer>();
  EXPECT_FALSE(cloneBeams->enabled());
  EXPECT_FALSE(cloneGlow->enabled());
  car->turnSelektorOn(true);
  EXPECT_TRUE(cloneBeams->enabled());
  EXPECT_TRUE(cloneGlow->enabled());
  EXPECT_FLOAT_EQ(spot->intensity, 2.0f * 2.6f);
  EXPECT_FLOAT_EQ(spot->range, 100.0f * 1.75f);
  EXPECT_FALSE(beams->enabled()) << "the originals stay as they are";
  car->turnSelektorOn(false);
  EXPECT_FALSE(cloneBeams->enabled());
  EXPECT_FALSE(cloneGlow->enabled());
  EXPECT_FLOAT_EQ(spot->intensity, 2.0f);
  EXPECT_FLOAT_EQ(spot->range, 100.0f);
}

INSTANTIATE_TEST_SUITE_P(CarMover, CarMoverBeamsTest,
                         testing::Values(BeamCase{Level::SUBURB, GfxQuality::HIGH, false},
                                         BeamCase{Level::RAINY, GfxQuality::LOW, false},
                                         BeamCase{Level::CITY_NIGHT, GfxQuality::LOW, true},
                                         BeamCase{Level::RAINY, GfxQuality::HIGH, true}));

}  // namespace

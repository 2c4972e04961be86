// Driving input: the tilt-mode touch pedals, tilt, the steer buttons' ramp, the on-screen
// stick, arrow keys, the game controller and the HUD buttons, on a 1080 x 1920 screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "car/HudButtons.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"
#include "car_rig.h"

using namespace car_rig;
using eng::Input;
using eng::Vec2;

namespace {

class DrivingInputTest : public CarRig {
 protected:
  CarMover* startCar(ControllerMode mode) {
    GameStateManager.controllerMode = mode;
    buildCar();
    frames(1);
    return car;
  }
  // Runs enough frames for at least two physics steps.
  void steps() { frames(3); }
};

// Tilt mode with manual gas: the lower-left 35 % of the screen's height is the brake pedal,
// the lower-right 40 % the gas pedal; the middle line presses neither. With automatic gas
// the gas is always held and the pedals are off.
TEST_F(DrivingInputTest, TiltModeTouchPedals) {
  struct Case {
    AccelerationMode mode;
    Vec2 touch;
    bool gas;
    bool brake;
  };
  const Case cases[] = {
      {AccelerationMode::MANUAL, {300, 600}, false, true},  {AccelerationMode::MANUAL, {300, 700}, false, false},
      {AccelerationMode::MANUAL, {800, 700}, true, false},  {AccelerationMode::MANUAL, {540, 100}, false, false},
      {AccelerationMode::MANUAL, {300, 672}, false, false}, {AccelerationMode::MANUAL, {800, 767}, true, false},
      {AccelerationMode::MANUAL, {800, 768}, false, false}, {AccelerationMode::AUTO, {300, 600}, true, false},
      {AccelerationMode::AUTO, {1000, 1800}, true, false},
  };
  GameStateManager.gameState = GameState::RUNNING;
  startCar(ControllerMode::TILT);
  EXPECT_FLOAT_EQ(car->halfScreenWidth, 540.0f);
  EXPECT_FLOAT_EQ(car->halfScreenHeightForBrake, 672.0f);
  EXPECT_FLOAT_EQ(car->halfScreenHeightForGas, 768.0f);
  int finger = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "touch at " << c.touch.x << ", " << c.touch.y
                                    << (c.mode == AccelerationMode::AUTO ? " AUTO" : " MANUAL"));
    GameStateManager.accelerationMode = c.mode;
    const int before = GameStateManager.timesBrakePressed;
    const int id = ++finger;
    input.next.push_back([=] { Input::touchDown(id, c.touch); });
    steps();
    steps();
    EXPECT_EQ(car->gasPressed, c.gas);
    EXPECT_EQ(car->brakePressed, c.brake);
    EXPECT_EQ(GameStateManager.timesBrakePressed - before, c.brake ? 1 : 0) << "one press, however long it is held";
    input.next.push_back([=] { Input::touchUp(id, c.touch); });
    engine.frame(0.04);  // physics steps see the touch only as ended
    if (c.mode == AccelerationMode::MANUAL) {
      EXPECT_FALSE(car->gasPressed) << "lifted";
      EXPECT_FALSE(car->brakePressed) << "lifted";
    }
    car->setGasPressed(false);
  }
}

TEST_F(DrivingInputTest, TiltSteersBySensitivityAroundTheCalibration) {
  struct Case {
    float calibration;
    float accelerationX;
    float horizontal;
  };
  const Case cases[] = {
      {0.0f, 0.1f, 0.6f}, {0.0f, 0.2f, 1.0f}, {0.0f, -0.3f, -1.0f}, {0.05f, 0.1f, 0.3f}, {-0.1f, -0.1f, 0.0f},
  };
  GameStateManager.accOffset = 0.05f;
  startCar(ControllerMode::TILT);
  EXPECT_FLOAT_EQ(car->calibOffset, 0.05f) << "the registry's calibration, taken at creation";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "calibration " << c.calibration << ", tilt " << c.accelerationX);
    car->calibOffset = c.calibration;
    input.next.push_back([=] { Input::setAcceleration({c.accelerationX, 0.0f, -1.0f}); });
    frames(1);
    EXPECT_NEAR(car->horizontal, c.horizontal, 1e-5f);
  }
}

// The steer buttons move the steer by 6 per second: 0.6 after 0.1 s, back to 0 in another
// 0.1 s without crossing it; holding on ends at (or one step beyond) full lock and stays.
TEST_F(DrivingInputTest, TouchSteeringRampsAtSixPerSecond) {
  startCar(ControllerMode::TOUCH);
  for (float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side > 0 ? "right" : "left");
    car->setRightPressed(side > 0);
    car->setLeftPressed(side < 0);
    frames(6);
    EXPECT_NEAR(car->horizontal, 0.6f * side, 1e-5f);
    car->setRightPressed(false);
    car->setLeftPressed(false);
    frames(6);
    EXPECT_NEAR(car->horizontal, 0.0f, 1e-5f);
    for (int i = 0; i < 10; ++i) {
      frames(1);
      EXPECT_EQ(car->horizontal, 0.0f) << "released steer settles on 0";
    }
    car->setRightPressed(side > 0);
    car->setLeftPressed(side < 0);
    runSeconds(1.0);
    const float held = car->horizontal;
    EXPECT_GE(held * side, 1.0f - 1e-5f);
    EXPECT_LE(held * side, 1.0f + 0.1f + 1e-5f);
    frames(10);
    EXPECT_EQ(car->horizontal, held);
    // Both buttons together count as neither.
    car->setRightPressed(true);
    car->setLeftPressed(true);
    frames(6);
    EXPECT_NEAR(car->horizontal, held - 0.6f * side, 1e-5f);
    runSeconds(1.0);
    EXPECT_EQ(car->horizontal, 0.0f);
    car->setRightPressed(false);
    car->setLeftPressed(false);
  }
}

// Any arrow key press or release drives the matching flag and switches to the steer
// buttons' mode for good.
TEST_F(DrivingInputTest, ArrowKeysDriveTheCarAndSwitchToTouchSteering) {
  struct Case {
    eng::Key key;
    bool CarMover::*flag;
  };
  const Case cases[] = {{eng::Key::Left, &CarMover::leftPressed},
                        {eng::Key::Right, &CarMover::rightPressed},
                        {eng::Key::Up, &CarMover::gasPressed},
                        {eng::Key::Down, &CarMover::brakePressed}};
  startCar(ControllerMode::ANALOG);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << n++);
    GameStateManager.controllerMode = ControllerMode::ANALOG;
    input.next.push_back([=] { Input::keyDown(c.key); });
    frames(1);
    EXPECT_TRUE(car->*c.flag);
    EXPECT_EQ(GameStateManager.controllerMode, ControllerMode::TOUCH);
    GameStateManager.controllerMode = ControllerMode::ANALOG;
    input.next.push_back([=] { Input::keyUp(c.key); });
    frames(1);
    EXPECT_FALSE(car->*c.flag);
    EXPECT_EQ(GameStateManager.controllerMode, ControllerMode::TOUCH);
  }
}

// With a controller connected its buttons and axis drive the car whatever the steering
// mode, and its horn button works the flash (high beams here).
TEST_F(DrivingInputTest, GameControllerDrivesTheCarAndFlashes) {
  GameStateManager.selektorEnabled = true;
  startCar(ControllerMode::TILT);
  auto* beams = farLights->get<eng::MeshRenderer>();
  input.next.push_back([] {
    Input::setConnectedControllers(1);
    Input::setButton("Gas", true);
    Input::setAxis("Horizontal", -0.4f);
    Input::setAcceleration({0.5f, 0.0f, -1.0f});  // the tilt is ignored
  });
  frames(1);
  EXPECT_TRUE(GameStateManager.joystickConnected);
  EXPECT_TRUE(car->gasPressed);
  EXPECT_FALSE(car->brakePressed);
  EXPECT_FLOAT_EQ(car->horizontal, -0.4f);
  input.next.push_back([] {
    Input::setButton("Gas", false);
    Input::setButton("Brake2", true);
  });
  frames(1);
  EXPECT_FALSE(car->gasPressed);
  EXPECT_TRUE(car->brakePressed);

  input.next.push_back([] { Input::setButton("Horn", true); });
  frames(1);
  EXPECT_TRUE(beams->enabled());
  frames(5);
  EXPECT_TRUE(beams->enabled()) << "on while the horn button is held";
  input.next.push_back([] { Input::setButton("Horn", false); });
  frames(1);
  EXPECT_FALSE(beams->enabled());
}

// A pad plugged in mid-run takes over in the same frame: its gas trigger (the "Gas" button)
// drives the car up from its cruising speed and its stick steers. Pulled out, the flag
// clears, the pedal it held is let go and the car is back on its own controls (the steer
// buttons here, none held). Before the pad counts, its buttons do nothing.
TEST_F(DrivingInputTest, PadPluggedInMidRunDrivesTheCarUntilPulledOut) {
  eng::ScriptedInput pad;
  engine.setInputSource(&pad);
  GameStateManager.gameState = GameState::RUNNING;
  GameStateManager.carAcceleration = 100.0f;
  GameStateManager.carMaxspeed = 100.0f;
  startCar(ControllerMode::TOUCH);
  ASSERT_EQ(GameStateManager.accelerationMode, AccelerationMode::MANUAL);
  uint64_t now = eng::Time::frameCount();
  pad.button(now + 1, "Gas", true);
  pad.axis(now + 1, "Horizontal", 0.5f);
  runSeconds(1.0);
  EXPECT_FALSE(GameStateManager.joystickConnected);
  EXPECT_FALSE(car->gasPressed);
  EXPECT_FLOAT_EQ(car->getSpeed(), car->baseSpeed);
  EXPECT_EQ(car->horizontal, 0.0f);

  now = eng::Time::frameCount();
  pad.controllers(now + 1, 1);
  frames(1);
  EXPECT_TRUE(GameStateManager.joystickConnected);
  EXPECT_TRUE(car->gasPressed);
  EXPECT_FLOAT_EQ(car->horizontal, 0.5f);
  runSeconds(3.0);
  const float driven = car->getSpeed();
  EXPECT_GT(driven, car->baseSpeed + 20.0f) << "the trigger is the gas";

  now = eng::Time::frameCount();
  pad.controllers(now + 1, 0);
  frames(1);
  EXPECT_FALSE(GameStateManager.joystickConnected);
  EXPECT_FALSE(car->gasPressed) << "the trigger is still held on the pad that went away";
  runSeconds(1.0);
  EXPECT_LT(car->getSpeed(), driven);
  EXPECT_EQ(car->horizontal, 0.0f) << "the steer buttons' mode, none held, steers straight";

  // Plugged in again, it drives again.
  now = eng::Time::frameCount();
  pad.controllers(now + 1, 1);
  frames(1);
  EXPECT_TRUE(GameStateManager.joystickConnected);
  EXPECT_TRUE(car->gasPressed);
}

// The stick: centre at a quarter of the width (270), full deflection 150 pixels away; only
// touches in the lower-left area count, the last of them wins; untouched, the output decays
// by the factor (1 - 7 x frame time) each frame.
TEST_F(DrivingInputTest, AnalogStickOnA1080WideScreen) {
  struct Case {
    std::vector<Vec2> touches;
    float axis;
  };
  const Case cases[] = {
      {{{420, 300}}, 1.0f},           {{{300, 300}}, 0.2f},   {{{100, 300}}, -1.0f},
      {{{270, 300}}, 0.0f},           {{{195, 300}}, -0.5f},  {{{300, 700}}, 0.0f},  // above the area
      {{{600, 300}}, 0.0f},                                                          // right half
      {{{300, 300}, {420, 300}}, 1.0f}, {{{420, 300}, {600, 300}}, 1.0f},
  };
  startCar(ControllerMode::ANALOG);
  EXPECT_FLOAT_EQ(stick->screenJoystickStartPoint, 270.0f);
  int finger = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first touch at " << c.touches[0].x << ", " << c.touches[0].y);
    std::vector<int> ids;
    for (Vec2 p : c.touches) {
      const int id = ++finger;
      ids.push_back(id);
      input.next.push_back([=] { Input::touchDown(id, p); });
    }
    frames(2);
    EXPECT_NEAR(stick->getHorizontal(), c.axis, 1e-5f);
    EXPECT_NEAR(car->horizontal, c.axis, 1e-5f) << "the car steers by the stick";
    for (size_t i = 0; i < ids.size(); ++i) {
      const int id = ids[i];
      const Vec2 p = c.touches[i];
      input.next.push_back([=] { Input::touchUp(id, p); });
    }
    frames(2);  // the lifted touches leave the list
    const float factor = 1.0f - 7.0f * static_cast<float>(kFrame);
    float expected = stick->getHorizontal();
    for (int i = 0; i < 3; ++i) {
      frames(1);
      expected *= factor;
      EXPECT_NEAR(stick->getHorizontal(), expected, 1e-5f);
    }
    stick->horizontalAxis = 0.0f;
  }
}

// A finger goes down on one steer button, slides onto the other and is lifted: the first is
// released as the second is pressed, and the lift releases both. Sliding off both releases
// both. Mirrored for a finger that starts on the right button.
TEST_F(DrivingInputTest, SlidingBetweenTheSteerButtons) {
  scene.beginBuild();
  hud = scene.create("MUIGame")->add<FakeHud>();
  eng::GameObject* leftWidget = scene.create("button_left");
  eng::GameObject* rightWidget = scene.create("button_right");
  eng::GameObject* rightLabel = scene.create("label", rightWidget);
  eng::GameObject* leftLabel = scene.create("label", leftWidget);
  auto* left = leftWidget->add<ButtonLeft>();
  auto* right = rightWidget->add<ButtonRight>();
  left->buttonRight = rightWidget;
  right->buttonLeft = leftWidget;
  scene.endBuild();

  struct Case {
    const char* from;
    const char* to;
    std::function<void(bool)> press;
    std::function<void(const eng::GameObject*)> drag;
    eng::GameObject* self;
    eng::GameObject* otherLabel;
  };
  const Case cases[] = {
      {"left", "right", [&](bool p) { left->OnPress(p); }, [&](const eng::GameObject* u) { left->OnDrag(u); },
       leftWidget, rightLabel},
      {"right", "left", [&](bool p) { right->OnPress(p); }, [&](const eng::GameObject* u) { right->OnDrag(u); },
       rightWidget, leftLabel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    const std::string from = c.from, to = c.to;
    hud->calls.clear();
    c.press(true);
    c.drag(c.self);
    c.drag(c.self);           // still on it: nothing new
    c.drag(c.otherLabel);     // onto the other button (its label counts as the button)
    c.drag(c.otherLabel);     // still there: nothing new
    c.press(false);           // lifted over the other button
    EXPECT_EQ(hud->calls, (std::vector<std::string>{from + ":down", from + ":down", to + ":up", to + ":down",
                                                    from + ":up", from + ":up", to + ":up"}));
    hud->calls.clear();
    c.press(true);
    c.drag(c.self);
    c.drag(nullptr);  // off both
    c.press(false);
    EXPECT_EQ(hud->calls, (std::vector<std::string>{from + ":down", from + ":down", to + ":up", to + ":up",
                                                    from + ":up", from + ":up"}));
  }
}

// The same slide with real touches routed by the UI root: down on the left button, moved
// onto the right one, lifted there.
TEST_F(DrivingInputTest, SteerButtonsFollowAFingerRoutedByTheUiRoot) {
  scene.beginBuild();
  hud = scene.create("MUIGame")->add<FakeHud>();
  eng::GameObject* ui = scene.create("hud_root");
  ui->add<eng::UIRoot>();
  auto widget = [&](const char* name, float x) {
    eng::GameObject* o = scene.create(name, ui);
    o->transform().setLocalPosition({x, -200.0f, 0.0f});
    auto* sprite = o->add<eng::Sprite>();
    sprite->size = {100.0f, 100.0f};
    sprite->raycastTarget = true;
    return o;
  };
  eng::GameObject* leftWidget = widget("button_left", -60.0f);
  eng::GameObject* rightWidget = widget("button_right", 60.0f);
  leftWidget->add<ButtonLeft>()->buttonRight = rightWidget;
  rightWidget->add<ButtonRight>()->buttonLeft = leftWidget;
  scene.endBuild();
  frames(1);

  // Virtual (x, -200) on a 1080 x 1920 screen: 720 virtual pixels fill 1920.
  const float scale = 1920.0f / 720.0f;
  auto onScreen = [&](float x) { return Vec2(540.0f + x * scale, 960.0f - 200.0f * scale); };
  input.next.push_back([&] { Input::touchDown(1, onScreen(-60.0f)); });
  frames(1);
  EXPECT_EQ(hud->calls, std::vector<std::string>{"left:down"});
  input.next.push_back([&] { Input::touchMove(1, onScreen(60.0f)); });
  frames(1);
  EXPECT_EQ(hud->calls, (std::vector<std::string>{"left:down", "right:down", "left:up"}));
  input.next.push_back([&] { Input::touchUp(1, onScreen(60.0f)); });
  frames(1);
  EXPECT_EQ(hud->calls, (std::vector<std::string>{"left:down", "right:down", "left:up", "left:up", "right:up"}));
}

TEST_F(DrivingInputTest, HudButtonsPassTheirPressesToTheRunHud) {
  scene.beginBuild();
  hud = scene.create("MUIGame")->add<FakeHud>();
  auto* gas = scene.create("gas")->add<ButtonGas>();
  auto* brake = scene.create("brake")->add<ButtonBrake>();
  auto* blink = scene.create("blink")->add<ButtonBlink>();
  scene.endBuild();
  struct Case {
    HudButton* button;
    const char* handler;
  };
  for (const Case& c : {Case{gas, "gas"}, Case{brake, "brake"}, Case{blink, "selector"}}) {
    hud->calls.clear();
    c.button->OnPress(true);
    c.button->OnPress(false);
    const std::string h = c.handler;
    EXPECT_EQ(hud->calls, (std::vector<std::string>{h + ":down", h + ":up"}));
  }
}

}  // namespace

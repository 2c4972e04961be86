// The run controller's flow: the countdown, pausing by button, back key and focus loss, the
// options page, the steering panels, the game-over screens and the post-run offers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "car/HudButtons.h"
#include "platform/core/App.h"
#include "platform/ui/UIRoot.h"
#include "run/HUDManagerNoUI.h"
#include "run/OptionsSliderManager.h"
#include "run_rig.h"

namespace {


// Tests steer a run through mui, saved settings and simulated time, then read panel positions,
// active flags and shared state. That state sits in process-wide objects such as GameStateManager
// and Globals, so table tests call fresh() before each row. Throughout, mui->curMenu is -1 with no
// page open, 0 on the pause page and 1 on the options page. Times are cumulative: every seconds()
// or frames() call moves the same run further, so changing one wait shifts all the checks after
// it.
class RunFlowTest : public run_rig::RunRig {
 protected:
  static constexpr float kPaused = eng::Time::kPausedScale;
  std::string text(const eng::Label* l) const { return l ? l->text() : "<none>"; }
  // The parked height is 880. A plain pause slides the buttons down by 880 to y = 0; with the
  // cross-promotion panel they travel only 740 and stop at 140, their laid-out place.
  float parkedButtonsY() const { return 140.0f + 740.0f; }  // laid out at 140, parked 740 above
};

TEST_F(RunFlowTest, CountdownWaitsForTheTrafficWarmUp) {
  // Set before build() so that the run begins with the pool still warming; later the flag is
  // cleared on the spawner itself, which is what the waiting countdown looks at.
  poolWarmingUp = true;
  build();
  EXPECT_EQ(GameStateManager.gameState, GameState::STARTING);
  // Three seconds is longer than a whole count-in, so a countdown that ignored the warm-up would
  // already have reached GO! here.
  seconds(3.0);
  EXPECT_EQ(GameStateManager.gameState, GameState::STARTING);
  EXPECT_FALSE(active(&mui->countDownText->gameObject()));
  EXPECT_TRUE(active(&mui->sprite_black_fader->gameObject()));
  EXPECT_FALSE(active(mui->hudPanel));

  spawner->poolWarmingUp = false;
  seconds(0.5);  // the flag is seen within 0.1 s, then 0.2 s to the "3"
  EXPECT_EQ(text(mui->countDownText), "3");
  // Now 1.7 s after the warm-up ended. The "3" came at 0.2 to 0.3 s, so the last digit is showing
  // and GO! is still ahead; the next 0.4 s carries the run past it.
  seconds(1.2);
  EXPECT_EQ(text(mui->countDownText), "1");
  EXPECT_EQ(GameStateManager.gameState, GameState::STARTING);
  seconds(0.4);
  EXPECT_EQ(text(mui->countDownText), "GO!");
  EXPECT_EQ(GameStateManager.gameState, GameState::RUNNING);
  EXPECT_TRUE(active(mui->hudPanel));
  seconds(0.8);
  EXPECT_FALSE(active(&mui->countDownText->gameObject()));
  EXPECT_TRUE(Globals.canHideFlares);
  EXPECT_FALSE(active(&mui->sprite_black_fader->gameObject())) << "the fader is gone after its 2 s";
}

// Checks the places the slides start from. Each parked value is written as laid-out place plus
// offset: the result panel waits at -15 - 910 = -925 and the money panel at 488 + 384 = 872. The
// crash test later expects the same panels at -15 and 488, so both tests must change together if
// the layout moves.
TEST_F(RunFlowTest, StartingLayoutParksEveryPanel) {
  build();
  EXPECT_NEAR(y(mui->buttonsPanel), parkedButtonsY(), 0.01f);
  EXPECT_NEAR(y(mui->optionsPanel), 910.0f, 0.01f);
  EXPECT_NEAR(y(mui->gameOver_Result), -15.0f - 910.0f, 0.01f);
  EXPECT_NEAR(x(mui->gameOver_Right_Money), 488.0f + 384.0f, 0.01f);
  EXPECT_NEAR(x(mui->combo_panel), mui->comboHiddenX(), 0.01f);
  EXPECT_NEAR(x(mui->high_speed_panel), mui->topSpeedHiddenX(), 0.01f);
  for (const eng::GameObject* o : {mui->buttonsPanel, mui->optionsPanel, mui->gameOver_All, mui->combo_panel,
                                   mui->panel_reward_info, mui->gover_miles_driven})
    EXPECT_FALSE(active(o)) << o->name();
  // These labels are checked by position and not by active flag: they wait far off to the side at
  // x = 5000.
  for (const eng::Label* l : mui->wowTexts) EXPECT_EQ(l->transform().localPosition().x, 5000.0f);
}

TEST_F(RunFlowTest, BackDuringTheCountdownDoesNothing) {
  build();
  ASSERT_EQ(GameStateManager.gameState, GameState::STARTING);
  pressBack();
  // At 50 frames a second this is 0.6 s, enough for a pause slide to finish if the key had wrongly
  // started one.
  frames(30);
  EXPECT_EQ(mui->curMenu, -1);
  EXPECT_FALSE(mui->paused);
  EXPECT_FALSE(active(mui->buttonsPanel));
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_TRUE(mui->exitButtonReady);
}

// Opening has two stages: the press switches the page and hides the HUD at once, but time freezes
// only when the slide has ended. Closing also has two: the page is left at once, while paused
// stays true until GO!.
TEST_F(RunFlowTest, TwoBackPressesOpenAndCloseThePause) {
  startRun();
  pressBack();
  EXPECT_EQ(mui->curMenu, 0);
  EXPECT_TRUE(active(mui->buttonsPanel));
  EXPECT_FALSE(active(mui->hudPanel));
  EXPECT_FALSE(mui->paused) << "the game freezes when the buttons are in";
  seconds(0.4);
  EXPECT_TRUE(mui->paused);
  EXPECT_EQ(eng::Time::timeScale(), kPaused);
  EXPECT_NEAR(y(mui->buttonsPanel), parkedButtonsY() - 880.0f, 0.01f);

  pressBack();
  EXPECT_EQ(mui->curMenu, -1);
  EXPECT_EQ(text(mui->countDownText), "3");
  EXPECT_TRUE(mui->paused) << "frozen until the resume countdown's GO!";
  // The resume count-in shows "3" on the press itself and reaches GO! between 1.4 and 1.6 s, so
  // these two waits bracket the moment the game unfreezes.
  seconds(1.4);
  EXPECT_TRUE(mui->paused);
  seconds(0.2);
  EXPECT_EQ(text(mui->countDownText), "GO!");
  EXPECT_FALSE(mui->paused);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_TRUE(active(mui->hudPanel));
  EXPECT_FALSE(active(mui->buttonsPanel));
  EXPECT_NEAR(y(mui->buttonsPanel), parkedButtonsY(), 0.01f);
  // The back key stays disarmed at GO! and is ready again only once the GO! text has gone, within
  // the next 0.8 s.
  EXPECT_FALSE(mui->exitButtonReady);
  seconds(0.8);
  EXPECT_TRUE(mui->exitButtonReady);
  EXPECT_FALSE(active(&mui->countDownText->gameObject()));
}

// No frame is run between the loss of focus and the checks, so the pause has to be complete inside
// the setFocus() call: time frozen, buttons already at y = 0, fader fully black. A slide would
// need frames that may not come while the window is away.
TEST_F(RunFlowTest, FocusLossPausesAtOnce) {
  startRun();
  seconds(0.5);
  // Taken just before the focus goes, so that the two seconds afterwards can be compared with it.
  const float runTime = mui->curTime;
  engine().setFocus(false);
  EXPECT_TRUE(mui->paused);
  EXPECT_EQ(eng::Time::timeScale(), kPaused);
  EXPECT_EQ(mui->curMenu, 0);
  EXPECT_TRUE(active(mui->buttonsPanel));
  EXPECT_NEAR(y(mui->buttonsPanel), parkedButtonsY() - 880.0f, 0.01f);
  EXPECT_FALSE(active(mui->hudPanel));
  EXPECT_TRUE(active(&mui->sprite_black_fader->gameObject()));
  EXPECT_EQ(mui->sprite_black_fader->color.a, 1.0f);
  seconds(2.0);
  EXPECT_NEAR(mui->curTime, runTime, 1e-4f) << "game time stands still";
  engine().setFocus(true);
  EXPECT_TRUE(mui->paused) << "coming back keeps the pause screen up";
}

// The second press lands 3 frames, or 0.06 s, into the slide. It must be ignored: taken as a
// toggle it would close the pause, and starting the slide again would leave the buttons at the
// wrong height.
TEST_F(RunFlowTest, PauseOpensOnceWhilePressesComeQuickly) {
  startRun();
  mui->PressedPause();  // the button...
  frames(3);
  pressBack();          // ...and the key, before the slide is over
  seconds(1.0);
  EXPECT_TRUE(mui->paused);
  EXPECT_EQ(eng::Time::timeScale(), kPaused);
  EXPECT_NEAR(y(mui->buttonsPanel), parkedButtonsY() - 880.0f, 0.01f);
}

// Here the pause that comes at once overtakes a slide 0.1 s old. The extra second lets anything
// left of that slide run out, which must neither move the buttons from their place nor undo the
// freeze.
TEST_F(RunFlowTest, FocusLossDuringThePauseSlideLeavesOnePause) {
  startRun();
  mui->PressedPause();
  frames(5);
  engine().setFocus(false);
  seconds(1.0);
  EXPECT_TRUE(mui->paused);
  EXPECT_EQ(eng::Time::timeScale(), kPaused);
  EXPECT_NEAR(y(mui->buttonsPanel), parkedButtonsY() - 880.0f, 0.01f);
}

// Focus lost just before the run would start or go on. While the window is away the run
// never goes live (running at full time scale); coming back shows the pause page with every
// pause panel where it belongs, and from there the run starts or resumes as usual.
TEST_F(RunFlowTest, FocusLossNeverStartsOrResumesTheRunInTheBackground) {
  // One row for each moment at which focus can go. The reach function brings a fresh run to that
  // moment and withXpr tells which layout the last pause of the row should have.
  struct Case {
    const char* moment;
    bool withXpr;
    std::function<void()> reach;  // the focus goes right after
    bool pausePage;               // false: the screens stay as they were (the game is over)
  };
  const Case cases[] = {
      {"traffic warm-up (done while away)", false,
       [this] {
         // Holds the first count-in back. The loop below sets the flag to true after the focus has
         // gone, so the warm-up ends with nobody watching.
         Globals.trafficWarmedUp = false;
         build();
         seconds(0.5);
       },
       true},
      {"count-in at 0.5 s", false,
       [this] {
         build();
         seconds(0.5);
       },
       true},
      {"count-in just before GO!", false,
       [this] {
         build();
         // Still "1" at 1.64 s, only a few frames before GO!, which makes this the tightest row:
         // the pending GO! must not fire while the window is away.
         seconds(1.64);
         ASSERT_EQ(text(mui->countDownText), "1");
       },
       true},
      {"resume count-in", false,
       [this] {
         startRun();
         pressBack();
         seconds(0.4);
         pressBack();  // closes: the resume count-in runs
         seconds(0.7);
         ASSERT_EQ(text(mui->countDownText), "2");
       },
       true},
      {"tally", false,
       [this] {
         startRun();
         // Driving fast for three seconds gives the tally something to count. After the crash the
         // result needs 0.9 s, then 0.2 s, then 0.3 s of slides, 1.4 s in all, so at 1.6 s the
         // tally has begun but the money is not banked yet.
         setSpeed(110.0f);
         seconds(3.0);
         GameStateManager.carState = CarState::CRASHED;
         GameStateManager.leftExtraLife = false;
         seconds(1.6);
         ASSERT_TRUE(mui->tallyStarted());
         ASSERT_FALSE(mui->banked());
       },
       false},
      {"pause slide", false,
       [this] {
         startRun();
         mui->PressedPause();
         frames(5);
       },
       true},
      {"pause slide with the cross-promotion", true,
       [this] {
         // The second argument brings up the cross-promotion panel beside the pause buttons; the
         // assertion below makes sure the row really tests that layout.
         startRun(false, true);
         mui->PressedPause();
         frames(5);
         ASSERT_TRUE(active(mui->moreGamesPanel));
       },
       true},
  };
  // This panel parks at -980, below the screen centre, and so slides in the opposite direction to
  // the buttons.
  const float moreGamesParkedY = -240.0f - 740.0f;  // laid out at -240, parked 740 below
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    fresh();
    c.reach();
    // An ASSERT inside a reach lambda returns only from that lambda. Without this check the row
    // would go on from a moment it never reached.
    if (HasFatalFailure()) return;
    // STARTING in the count-in rows, RUNNING in the pause and resume rows, FINISHED in the tally
    // row; the same value must still stand after three seconds away.
    const GameState before = GameStateManager.gameState;
    engine().setFocus(false);
    Globals.trafficWarmedUp = true;  // the warm-up ends while the window is away
    int liveAfter = 0;  // frames away until the run went live; 0: never
    for (int i = 1; i <= 150 && liveAfter == 0; ++i) {  // 3 s away
      frames(1);
      // Both conditions are needed. A paused run is RUNNING with time frozen, and a run in its
      // count-in may have full time scale while still STARTING; only the two together mean the car
      // is driving.
      if (GameStateManager.gameState == GameState::RUNNING && eng::Time::timeScale() >= 1.0f) liveAfter = i;
    }
    EXPECT_EQ(liveAfter, 0) << "the run went live in the background";
    // Once the run has gone live, the remaining checks of the row would fail as a consequence and
    // hide the cause.
    if (liveAfter != 0) continue;
    EXPECT_EQ(GameStateManager.gameState, before) << "nothing starts or ends while away";
    engine().setFocus(true);
    frames(1);

    if (!c.pausePage) {
      EXPECT_EQ(mui->curMenu, -1);
      EXPECT_FALSE(active(mui->buttonsPanel));
      // The tally goes on to the end although time scale stays at its paused value, so it must not
      // depend on scaled game time.
      seconds(8.0);
      EXPECT_TRUE(mui->banked());
      EXPECT_NEAR(y(mui->gameOver_Buttons), -288.0f, 0.01f);
      EXPECT_EQ(eng::Time::timeScale(), kPaused) << "the endless run stays frozen under its result";
      continue;
    }
    EXPECT_TRUE(mui->paused);
    EXPECT_EQ(eng::Time::timeScale(), kPaused);
    EXPECT_EQ(mui->curMenu, 0);
    EXPECT_TRUE(active(mui->buttonsPanel));
    EXPECT_NEAR(y(mui->buttonsPanel), parkedButtonsY() - 880.0f, 0.01f);
    EXPECT_FALSE(active(mui->moreGamesPanel));
    EXPECT_NEAR(y(mui->moreGamesPanel), moreGamesParkedY, 0.01f);
    EXPECT_FALSE(active(mui->optionsPanel));
    EXPECT_FALSE(active(mui->hudPanel));
    EXPECT_FALSE(active(&mui->countDownText->gameObject()));
    EXPECT_TRUE(active(&mui->sprite_black_fader->gameObject()));
    EXPECT_EQ(mui->sprite_black_fader->color.a, 1.0f);

    // The back key closes the page; the run starts (or goes on) at the count-in's GO!.
    pressBack();
    EXPECT_EQ(mui->curMenu, -1);
    // The same 1.4 s and 0.2 s bracket as for an ordinary resume, even in the rows where the run
    // had never started: leaving the page is what leads them to RUNNING.
    seconds(1.4);
    EXPECT_TRUE(mui->paused);
    seconds(0.2);
    EXPECT_EQ(GameStateManager.gameState, GameState::RUNNING);
    EXPECT_FALSE(mui->paused);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_TRUE(active(mui->hudPanel));
    seconds(0.8);
    EXPECT_FALSE(active(&mui->countDownText->gameObject()));
    EXPECT_TRUE(Globals.canHideFlares);
    EXPECT_NEAR(y(mui->buttonsPanel), parkedButtonsY(), 0.01f);
    EXPECT_NEAR(y(mui->moreGamesPanel), moreGamesParkedY, 0.01f);

    // The next pause slides both panels in to their places.
    mui->PressedPause();
    seconds(0.4);
    EXPECT_TRUE(mui->paused);
    if (c.withXpr) {
      EXPECT_NEAR(y(mui->buttonsPanel), parkedButtonsY() - 740.0f, 0.01f);
      EXPECT_TRUE(active(mui->moreGamesPanel));
      EXPECT_NEAR(y(mui->moreGamesPanel), -240.0f, 0.01f);
    } else {
      EXPECT_NEAR(y(mui->buttonsPanel), parkedButtonsY() - 880.0f, 0.01f);
    }
  }
}

// The black fader blocks touches while it covers the screen or darkens it, and lets them
// through as soon as it starts to fade out.
TEST_F(RunFlowTest, FaderTakesTouchesOnlyWhileItDoesNotFadeOut) {
  struct Case {
    const char* moment;
    std::function<void()> reach;
    bool blocks;
  };
  const Case cases[] = {
      {"GO! (the opening fade has 0.3 s to go)", [] {}, false},
      {"pause fading in",
       [this] {
         mui->PressedPause();
         frames(3);
       },
       true},
      {"focus-loss pause", [this] { engine().setFocus(false); }, true},
      {"pause fading out",
       [this] {
         mui->PressedPause();
         seconds(0.4);
         mui->PressedPause();
         frames(3);
       },
       false},
      {"game over fading in",
       [this] {
         // At GO! the opening fade has 0.3 s left; waiting it out ensures that the alpha seen
         // below belongs to the game-over fade.
         seconds(1.0);  // the opening fade is over
         GameStateManager.gameState = GameState::FINISHED;
         mui->playGameOverScreen();
         frames(3);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    fresh();
    // Touch steering with manual gas is the choice that puts the gas button on screen. The modes
    // must be saved before startRun(), which picks the panels from them.
    Saver::setSteeringMode("TOUCH");
    Saver::setAccelerationMode("MANUAL");
    startRun();
    c.reach();
    // The fader has to be visible in every row, also in those that let touches through; a hidden
    // fader would pass those without showing anything.
    ASSERT_TRUE(active(&mui->sprite_black_fader->gameObject()));
    ASSERT_GT(mui->sprite_black_fader->color.a, 0.0f);
    const eng::Widget* gas = mui->touchGasBrakePanel->findChild("button_gas")->get<eng::Button>();
    // Asks the UI root which widget a touch at the centre of the gas button would hit, so drawing
    // order and touch blocking both take part in the answer.
    eng::Widget* top = mui->gameObject().get<eng::UIRoot>()->widgetAt(gas->worldRect().center());
    EXPECT_EQ(top == mui->sprite_black_fader, c.blocks);
  }
}

// At GO! the pedals answer the first touch, while the opening fade is still on screen.
TEST_F(RunFlowTest, PedalsWorkFromGo) {
  Saver::setSteeringMode("TOUCH");
  Saver::setAccelerationMode("MANUAL");
  startRun();
  ASSERT_GT(mui->sprite_black_fader->color.a, 0.0f) << "the fade is still running";
  const eng::Vec2 at = screenPointOf(*mui->touchGasBrakePanel->findChild("button_gas")->get<eng::Button>());
  touchDown(at);
  EXPECT_TRUE(car->gasPressed);
  touchUp(at);
  EXPECT_FALSE(car->gasPressed);
}

// SPRINT opens the pause right at GO!. TIME_ATTACK at 0 s and DAILY at 0.5 s refuse it, while
// TIME_ATTACK and POLICE accept it at 1.1 s, just past the one-second limit.
TEST_F(RunFlowTest, PauseButtonInTimedModesWaitsForASecondOfRunning) {
  struct Case {
    GameMode mode;
    double after;
    bool opens;
  };
  for (const Case& c : {Case{GameMode::SPRINT, 0.0, true}, Case{GameMode::TIME_ATTACK, 0.0, false},
                        Case{GameMode::TIME_ATTACK, 1.1, true}, Case{GameMode::DAILY, 0.5, false},
                        Case{GameMode::POLICE, 1.1, true}}) {
    fresh();
    GameStateManager.gameMode = c.mode;
    startRun();
    setSpeed(50.0f);
    seconds(c.after);
    mui->PressedPause();
    EXPECT_EQ(mui->curMenu == 0, c.opens) << static_cast<int>(c.mode) << " after " << c.after;
  }
}

TEST_F(RunFlowTest, SteeringPanelsFollowTheSavedModes) {
  struct Case {
    const char* steering;
    const char* acceleration;
    ControllerMode mode;
    AccelerationMode accel;
    // The rows follow a pattern: the gas and brake panel goes with manual gas under touch or
    // analog steering, the tilt panel with tilt and manual gas, and the single brake button with
    // every automatic mode. Its helper appears only for analog with automatic gas.
    bool touchSteer, gasBrake, touchAuto, tilt, analog, brakeForAuto, helper;
  };
  for (const Case& c :
       {Case{"", "", ControllerMode::TILT, AccelerationMode::MANUAL, false, false, false, true, false, false, false},
        Case{"TILT", "AUTO", ControllerMode::TILT, AccelerationMode::AUTO, false, false, false, false, false, true,
             false},
        Case{"TOUCH", "MANUAL", ControllerMode::TOUCH, AccelerationMode::MANUAL, true, true, false, false, false,
             false, false},
        Case{"TOUCH", "AUTO", ControllerMode::TOUCH, AccelerationMode::AUTO, false, false, true, false, false, true,
             false},
        Case{"ANALOG", "MANUAL", ControllerMode::ANALOG, AccelerationMode::MANUAL, false, true, false, false, true,
             false, false},
        Case{"ANALOG", "AUTO", ControllerMode::ANALOG, AccelerationMode::AUTO, false, false, false, false, true, true,
             true}}) {
    fresh();
    Saver::setSteeringMode(c.steering);
    Saver::setAccelerationMode(c.acceleration);
    startRun();  // the HUD is up
    const std::string at = std::string(c.steering) + "/" + c.acceleration;
    EXPECT_EQ(GameStateManager.controllerMode, c.mode) << at;
    EXPECT_EQ(GameStateManager.accelerationMode, c.accel) << at;
    EXPECT_EQ(active(mui->touchSteerPanel), c.touchSteer) << at;
    EXPECT_EQ(active(mui->touchGasBrakePanel), c.gasBrake) << at;
    EXPECT_EQ(active(mui->touchSteerAutoAccPanel), c.touchAuto) << at;
    EXPECT_EQ(active(mui->tiltSteerPanel), c.tilt) << at;
    EXPECT_EQ(active(mui->analogSteerPanel), c.analog) << at;
    EXPECT_EQ(active(mui->button_brakeForAuto), c.brakeForAuto) << at;
    EXPECT_EQ(active(mui->button_brakeForAuto_Helper), c.helper) << at;
  }
}

// The mode changes in mid-run, without a new start or the options page, so the controller has to
// notice it by itself within one frame. Swapping the panels must not release a pedal that is held
// down.
TEST_F(RunFlowTest, PanelsFollowAnArrowKeySwitchToTouch) {
  startRun();  // tilt with manual gas: the pedal zones show
  ASSERT_TRUE(active(mui->tiltSteerPanel));
  car->gasPressed = true;  // the Up key, as the car reads it, switches to touch steering
  GameStateManager.controllerMode = ControllerMode::TOUCH;
  frames(1);
  EXPECT_FALSE(active(mui->tiltSteerPanel));
  EXPECT_TRUE(active(mui->touchSteerPanel));
  EXPECT_TRUE(active(mui->touchGasBrakePanel));
  EXPECT_TRUE(car->gasPressed) << "the key still holds the gas";
}

TEST_F(RunFlowTest, HudButtonsDriveTheCar) {
  startRun();
  auto* gas = mui->touchGasBrakePanel->findChild("button_gas")->get<ButtonGas>();
  ASSERT_NE(gas, nullptr);
  EXPECT_EQ(gas->muiGame, static_cast<RunHudLink*>(mui));
  mui->PressedGas(true);
  EXPECT_TRUE(car->gasPressed);
  // The counter is compared with its value before the press, so only this one brake press matters.
  const int brakes = GameStateManager.timesBrakePressed;
  mui->PressedBrake(true);
  EXPECT_TRUE(car->brakePressed);
  EXPECT_EQ(GameStateManager.timesBrakePressed, brakes + 1);
  mui->PressedBrake(false);
  mui->PressedLeft(true);
  EXPECT_TRUE(car->leftPressed);
}

TEST_F(RunFlowTest, OptionsPageSavesTheSettingsOnClose) {
  Saver::setSteeringMode("TILT");
  Saver::setAccelerationMode("MANUAL");
  startRun();
  seconds(1.0);  // the volume controls take changes from a second after the start
  mui->PressedPause();
  seconds(0.4);
  mui->PressedOptions();
  EXPECT_EQ(mui->curMenu, 1);
  seconds(0.4);
  EXPECT_NEAR(y(mui->optionsPanel), 0.0f, 0.01f);
  EXPECT_FALSE(active(mui->buttonsPanel));
  mui->PressedSteeringType();
  EXPECT_EQ(text(mui->label_steering_type), "TOUCH");
  mui->PressedAccelerationType();
  EXPECT_EQ(text(mui->label_acceleration_type), "AUTO");
  // The controls are set through the widgets, as a player would, and what they save is read back
  // after the page closes. Muting is stored as a music volume of 0, and the music slider is hidden
  // meanwhile.
  OptionsSliderManager* sliders = mui->optionsSliderManager;
  ASSERT_TRUE(sliders->initialized());
  sliders->soundSlider->setValue(0.3f);
  sliders->musicCheckBox->setValue(false);  // mutes the music
  EXPECT_FALSE(active(&sliders->musicSlider->gameObject()));

  mui->PressedOptionsOK();
  // OK skips the pause page and goes straight into the resume count-in; the 2.5 s below cover its
  // 1.6 s and the closing slide.
  EXPECT_EQ(mui->curMenu, -1);
  EXPECT_EQ(Saver::getSteeringMode(), "TOUCH");
  EXPECT_EQ(Saver::getAccelerationMode(), "AUTO");
  EXPECT_NEAR(Saver::getSoundVolume(), 0.3f, 1e-6f);
  EXPECT_EQ(Saver::getMusicVolume(), 0.0f);
  seconds(2.5);
  EXPECT_FALSE(mui->paused);
  EXPECT_FALSE(active(mui->optionsPanel));
  EXPECT_TRUE(active(mui->touchSteerAutoAccPanel)) << "the new steering is up after the resume";

  // Unmuting brings the music back to where it was.
  sliders->musicCheckBox->setValue(true);
  EXPECT_GT(SoundManager::musicVolume, 0.0f);
}

TEST_F(RunFlowTest, CrashEndsTheEndlessRunAndBanksIt) {
  startRun();
  setSpeed(110.0f);
  seconds(3.0);
  // Set after the start so that the balance before banking is known; the run's earnings must be
  // added to these 50 and not replace them.
  Saver::setTotalMoney(50);
  GameStateManager.carState = CarState::CRASHED;
  GameStateManager.leftExtraLife = false;
  frames(1);
  EXPECT_EQ(GameStateManager.gameState, GameState::FINISHED);
  EXPECT_FALSE(active(mui->button_pause));
  EXPECT_FALSE(mui->exitButtonReady);
  EXPECT_TRUE(mui->runStats().over);
  EXPECT_EQ(mui->runStats().crashes, 1);
  // The waits bracket each stage after the crash: nothing at 0.8 s, the game-over root at 1.0 s
  // but no result yet, and at 1.6 s the slides are over, as 0.9 + 0.2 + 0.3 = 1.4.
  seconds(0.8);
  EXPECT_FALSE(active(mui->gameOver_All)) << "game over waits 0.9 s";
  seconds(0.2);
  EXPECT_TRUE(active(mui->gameOver_All));
  EXPECT_FALSE(active(mui->gameOver_Result));
  seconds(0.6);  // 0.2 s, then the 0.3 s slides
  EXPECT_NEAR(y(mui->gameOver_Result), -15.0f, 0.01f);
  EXPECT_NEAR(y(mui->gameOver_LevelScore), 262.0f, 0.01f);
  EXPECT_TRUE(active(mui->finalScore ? &mui->finalScore->gameObject() : nullptr));
  EXPECT_TRUE(mui->paused) << "the endless run freezes under its result";
  EXPECT_TRUE(mui->tallyStarted());
  seconds(8.0);
  EXPECT_TRUE(mui->banked());
  const int total = mui->totalMoney;
  EXPECT_GT(total, 0);
  EXPECT_EQ(Saver::getTotalMoney(), 50 + total);
  EXPECT_EQ(mui->runStats().coinsBanked, total);
  EXPECT_NEAR(x(mui->gameOver_Right_Money), 488.0f, 0.01f);
  EXPECT_EQ(text(mui->label_top_right_money), runtext::groupThousands(50 + total));
  EXPECT_NEAR(y(mui->gameOver_Buttons), -288.0f, 0.01f);
  EXPECT_FALSE(active(mui->gameover_collider_helper));
  // The back key now leaves for the main menu.
  pressBack();
  EXPECT_EQ(GameStateManager.menuToLoad, "level2");
  EXPECT_EQ(scene().name(), "level3");
  EXPECT_TRUE(GameStateManager.isBackFromGame);
  // Leaving must undo the freeze of the result screen, or the next scene would begin with time
  // standing still.
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

TEST_F(RunFlowTest, SlowDrivingEndsTheRunExceptInRelax) {
  struct Case {
    GameMode mode;
    bool ends;
  };
  for (const Case& c : {Case{GameMode::TIME_ATTACK, true}, Case{GameMode::RELAX, false}}) {
    fresh();
    GameStateManager.gameMode = c.mode;
    startRun();
    setSpeed(20.0f);
    // The limit is three minutes: at 179.9 s the run still goes on, and 0.2 s later, at 180.1 s,
    // the time attack has ended while the relax run continues.
    seconds(179.9);
    EXPECT_EQ(GameStateManager.gameState, GameState::RUNNING) << static_cast<int>(c.mode);
    seconds(0.2);
    EXPECT_EQ(GameStateManager.gameState == GameState::FINISHED, c.ends) << static_cast<int>(c.mode);
    EXPECT_EQ(active(mui->gameOver_All), c.ends);
    EXPECT_EQ(active(mui->hudPanel), !c.ends);
  }
}

// The end sequence still runs to its last step, with banked() and lastButtonSetPlayed both true,
// but a daily run leaves the saved 700 untouched and shows no end buttons, so the back key is the
// way out tested here.
TEST_F(RunFlowTest, DailyHidesTheScoreAndTheBalance) {
  GameStateManager.gameMode = GameMode::DAILY;
  startRun();
  Saver::setTotalMoney(700);
  MUIGame::curScore = 999.0f;
  GameStateManager.gameState = GameState::FINISHED;
  mui->playGameOverScreen();
  seconds(6.0);
  EXPECT_TRUE(mui->banked());
  EXPECT_FALSE(active(&mui->finalScore->gameObject()));
  EXPECT_FALSE(active(mui->gameOver_Right_Money));
  EXPECT_FALSE(active(mui->gameOver_Buttons));
  EXPECT_TRUE(mui->lastButtonSetPlayed);
  EXPECT_EQ(Saver::getTotalMoney(), 700);
  pressBack();
  EXPECT_EQ(GameStateManager.menuToLoad, "level2");
  EXPECT_EQ(scene().name(), "level3");
}

// The reward equals the run total up to 3000. Earning 600 gives a total and a reward of 1200,
// offered as double coins. Earning 1501 gives a total of 3002, so the reward stops at 3000 and the
// text names the amount, as it is no longer a doubling. At 1500 the total is exactly 3000 and
// still counts as doubled.
TEST_F(RunFlowTest, RewardOfferAndItsDialog) {
  struct Case {
    int earned;  // the rows' sum: the run total is twice it
    int reward;
    const char* offer;
  };
  for (const Case& c : {Case{1501, 3000, "WATCH A VIDEO\nTO EARN\n[E6FF00FF]3,000 COINS[-]"},
                        Case{1500, 3000, "WATCH A VIDEO\nTO EARN\n[E6FF00FF]DOUBLE COINS[-]"},
                        Case{600, 1200, "WATCH A VIDEO\nTO EARN\n[E6FF00FF]DOUBLE COINS[-]"}}) {
    fresh();
    // With true, the run uses the rig's video object as its service, so the test decides whether
    // the video completes, is skipped or is not ready.
    startRun(true);
    Saver::setTotalMoney(10000);
    GameStateManager.gameState = GameState::FINISHED;
    mui->totalMoney = c.earned;
    mui->playGameOverScreen();
    seconds(4.0);  // tally, balance panel, end buttons, offers
    const int total = 2 * c.earned;
    ASSERT_EQ(mui->totalMoney, total);
    EXPECT_EQ(Saver::getTotalMoney(), 10000 + total);
    EXPECT_EQ(mui->reward_watch, c.reward);
    EXPECT_EQ(text(mui->gameover_watch_video_label), c.offer);
    EXPECT_TRUE(active(mui->gameover_watch_video));
    EXPECT_NEAR(x(mui->gameover_watch_video), 488.0f, 0.01f);

    mui->PressedWatchVideo();
    EXPECT_EQ(video.shown, 1);
    EXPECT_FALSE(active(mui->gameover_watch_video));
    // Exactly one listener, since a second one would pay the reward twice.
    ASSERT_EQ(video.listeners.size(), 1u);
    video.complete();
    // For 600 earned this is 10000 + 1200 + 1200 = 12400: the run was banked by the tally already,
    // and the video adds only its reward.
    const int balance = 10000 + total + c.reward;
    EXPECT_EQ(Saver::getTotalMoney(), balance);
    EXPECT_EQ(text(mui->label_top_right_money), runtext::groupThousands(balance));
    EXPECT_EQ(text(mui->value_total_money), std::to_string(total + c.reward));
    EXPECT_EQ(text(mui->label_reward_info),
              "CONGRATULATIONS!  YOU HAVE WON [E6FF00FF]" + std::to_string(c.reward) + "[-] COINS");
    EXPECT_TRUE(active(mui->panel_reward_info));
    // The fader's panel rises to depth 50 while the dialog is open and must return to 6 on
    // closing, or it would stay above panels it normally lies under.
    EXPECT_EQ(mui->sprite_black_fader->gameObject().get<eng::Panel>()->depth, 50);
    mui->PressedDisplayRewardDialogBack();
    EXPECT_FALSE(active(mui->panel_reward_info));
    EXPECT_EQ(mui->sprite_black_fader->gameObject().get<eng::Panel>()->depth, 6);
  }
}

TEST_F(RunFlowTest, SkippedVideoPaysNothing) {
  startRun(true);
  GameStateManager.gameState = GameState::FINISHED;
  mui->playGameOverScreen();
  seconds(4.0);
  // Read after the tally has banked the run, so that any later change could come only from the
  // video.
  const int balance = Saver::getTotalMoney();
  mui->PressedWatchVideo();
  video.skip();
  EXPECT_EQ(Saver::getTotalMoney(), balance);
  EXPECT_EQ(text(mui->label_reward_info), "YOU NEED TO WATCH THE WHOLE VIDEO FOR REWARD");
  EXPECT_TRUE(active(mui->panel_reward_info));
}

TEST_F(RunFlowTest, NoVideoReadyNoOffer) {
  // Must be set before the run starts. Without an offer the end sequence has one step less, and it
  // still has to bring in the buttons.
  video.ready = false;
  startRun(true);
  GameStateManager.gameState = GameState::FINISHED;
  mui->playGameOverScreen();
  seconds(4.0);
  EXPECT_TRUE(mui->lastButtonSetPlayed);
  EXPECT_FALSE(active(mui->gameover_watch_video));
  EXPECT_NEAR(y(mui->gameOver_Buttons), -288.0f, 0.01f);
}

TEST_F(RunFlowTest, SponsoredBreakCompletesOrSkips) {
  startRun();  // the HUD's own service: the sponsored break
  auto* brk = dynamic_cast<services::SponsoredBreak*>(mui->rewardedVideo);
  ASSERT_NE(brk, nullptr);
  Saver::setTotalMoney(0);
  mui->totalMoney = 500;
  mui->ShowXPRAndWatchVideo();
  mui->PressedWatchVideo();
  EXPECT_TRUE(brk->showing());
  EXPECT_FALSE(brk->isReady());
  // The break has to count real time: on scaled time it would never end under a frozen result. The
  // waits stop 0.5 s before its end and 0.1 s after it.
  eng::Time::setTimeScale(kPaused);  // frozen, as under an endless run's result
  seconds(brk->duration - 0.5f);
  EXPECT_TRUE(brk->showing());
  EXPECT_EQ(Saver::getTotalMoney(), 0);
  seconds(0.6);
  EXPECT_FALSE(brk->showing());
  EXPECT_EQ(Saver::getTotalMoney(), 500);

  mui->PressedDisplayRewardDialogBack();
  // A second showing, closed after one second, proves that an earlier completed break does not
  // make a skipped one pay.
  brk->show();
  seconds(1.0);
  brk->skip();
  EXPECT_FALSE(brk->showing());
  EXPECT_EQ(Saver::getTotalMoney(), 500);
  EXPECT_EQ(text(mui->label_reward_info), "YOU NEED TO WATCH THE WHOLE VIDEO FOR REWARD");
}

TEST_F(RunFlowTest, EndButtonsLeaveThroughTheLoader) {
  struct Case {
    int button;  // 0 restart, 1 garage, 2 main menu
    const char* target;
    bool backFromGame;
  };
  const Case cases[] = {{0, "restart", false}, {1, "level4", false}, {2, "level2", true}};
  for (const Case& c : cases) {
    fresh();
    startRun();
    // Starts from frozen time, as after an endless run; each button has to restore it before the
    // loader scene, level3, takes over and reads menuToLoad.
    eng::Time::setTimeScale(kPaused);
    if (c.button == 0) mui->PressedRestart();
    if (c.button == 1) mui->PressedGarage();
    if (c.button == 2) mui->PressedMainMenu();
    EXPECT_EQ(eng::Time::timeScale(), 1.0f) << c.target;
    EXPECT_EQ(GameStateManager.menuToLoad, c.target);
    EXPECT_EQ(scene().pendingLoad(), "level3");
    EXPECT_EQ(GameStateManager.isBackFromGame, c.backFromGame) << c.target;
  }
}

// The back key's pending dialog action is process-wide: a run left with a dialog up must not
// hand it to the next run.
TEST_F(RunFlowTest, ANewRunStartsWithNoDialogActionLeftFromTheLastRun) {
  MUIGame::closeDialogCallback = "wait";  // as a run left while a panel slid leaves it
  // The start has to clear the action. A leftover "wait" would swallow the first back press, and
  // the run would not pause.
  startRun();
  pressBack();
  EXPECT_EQ(mui->curMenu, 0) << "the first press pauses";
}

TEST_F(RunFlowTest, BackKeyCallsTheNamedDialogAction) {
  startRun();
  mui->RewardedAdSkippedHandler();  // the reward dialog is up
  // The action is stored by name, and one back press uses it up: the dialog closes, the string is
  // emptied and the pause stays shut.
  MUIGame::closeDialogCallback = "PressedDisplayRewardDialogBack";
  pressBack();
  EXPECT_FALSE(active(mui->panel_reward_info));
  EXPECT_TRUE(MUIGame::closeDialogCallback.empty());
  EXPECT_EQ(mui->curMenu, -1) << "the key went to the dialog, not to the pause";
  // "wait" holds the key while a panel slides; the next press is the usual one again.
  MUIGame::closeDialogCallback = "wait";
  pressBack();
  EXPECT_EQ(mui->curMenu, -1);
  pressBack();
  EXPECT_EQ(mui->curMenu, 0);
}

// --- The controller without UI ----------------------------------------------------------------

class RunFlowNoUI : public run_rig::RunRig {
 protected:
  // Builds the smallest scene this controller runs in: a tagged body with a disabled CarMover, and
  // the controller itself. The body exists before the controller does, and the single frame at the
  // end lets the controller start, so callers can check its state straight away.
  HUDManagerNoUI* buildNoUI() {
    eng::Scene& s = scene();
    s.beginBuild();
    eng::GameObject* body = s.create("body");
    body->setTag("vcontroller");
    car = body->add<CarMover>();
    car->setEnabled(false);
    auto* hud = s.create("HUDManagerNoUI")->add<HUDManagerNoUI>();
    s.endBuild();
    frames(1);
    return hud;
  }
};

// There is no count-in: one frame after the build the run is RUNNING. A stored ANALOG falls back
// to TOUCH, as this controller has only the two modes.
TEST_F(RunFlowNoUI, StartsAtOnceWithTiltOrTouch) {
  struct Case {
    const char* stored;
    ControllerMode mode;
  };
  for (const Case& c : {Case{"", ControllerMode::TILT}, Case{"TILT", ControllerMode::TILT},
                        Case{"TOUCH", ControllerMode::TOUCH}, Case{"ANALOG", ControllerMode::TOUCH}}) {
    fresh();
    Saver::setSteeringMode(c.stored);
    Saver::setAccelerationMode("AUTO");
    buildNoUI();
    EXPECT_EQ(GameStateManager.gameState, GameState::RUNNING) << c.stored;
    EXPECT_EQ(GameStateManager.controllerMode, c.mode) << c.stored;
    EXPECT_EQ(GameStateManager.accelerationMode, AccelerationMode::AUTO);
  }
}

TEST_F(RunFlowNoUI, CrashCountsTheFinishedRun) {
  buildNoUI();
  GameStateManager.gameMode = GameMode::SPRINT;
  GameStateManager.carState = CarState::CRASHED;
  GameStateManager.leftExtraLife = false;
  frames(1);
  EXPECT_EQ(GameStateManager.gameState, GameState::FINISHED);
  // The finished run is counted between 0.8 and 1.0 s after the crash. The two further seconds
  // make sure that it is counted once and not again on later frames.
  seconds(0.8);
  EXPECT_EQ(Saver::getTimesPlayed(), 0);
  seconds(0.2);
  EXPECT_EQ(Saver::getTimesPlayed(), 1);
  seconds(2.0);
  EXPECT_EQ(Saver::getTimesPlayed(), 1);
}

}  // namespace

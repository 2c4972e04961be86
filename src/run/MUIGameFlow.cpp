// MUIGame, flow half: the run start and its countdown, the steering panels, pausing and the
// in-run options, the game-over screens, the post-run offers and the buttons that leave the
// run. The scoring half is in MUIGame.cpp.
#include <algorithm>
#include <cmath>
#include <utility>

#include "car/CarMover.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Widgets.h"
#include "run/MUIGame.h"
#include "run/OptionsSliderManager.h"
#include "traffic/RandomCarSpawner.h"
#include "world/WarmUpGraphics.h"


namespace {

// A localization key's text in the current language.
std::string word(const char* key) { return eng::Localization::get().text(key); }

// Panels are laid out where they show and parked off screen by these offsets.
constexpr float DIALOG_OFFSET = 740.0f;
constexpr float PAGE_OFFSET = 910.0f;
constexpr float SIDE_OFFSET = 384.0f;
constexpr float PAUSE_BUTTONS_ALONE = 880.0f;  // the pause buttons without the cross-promotion below
// The fader's resting depth, put back when the reward dialog closes.
constexpr int FADER_DEPTH = 6;
// Used while the reward dialog is up, so that the fader also darkens the results under it.
constexpr int FADER_DEPTH_OVER_RESULTS = 50;
// Seconds, shared by the fade, the sound fade and the panel slide of an opening pause, and by the
// fade and the sound's return on resume.
constexpr float PAUSE_FADE = 0.35f;

// Takes a null object and does nothing, so callers need not check whether a panel is set.
void setActive(eng::GameObject* o, bool on) {
  if (o) o->setActive(on);
}

void setText(eng::Label* l, const std::string& text) {
  if (l) l->setText(text);
}

// The shift is relative, so each call adds to the last: laying out the same panel twice would park
// it twice as far away.
void moveBy(eng::GameObject* o, eng::Vec3 by) {
  if (o) o->transform().setLocalPosition(o->transform().localPosition() + by);
}

// The modes in which the pause has to wait for the first second of curTime; see pauseGateOpen().
bool timedMode() {
  return GameStateManager.gameMode == GameMode::TIME_ATTACK || GameStateManager.gameMode == GameMode::DAILY ||
         GameStateManager.gameMode == GameMode::POLICE;
}

}  // namespace

// --- Run start -------------------------------------------------------------------------------

void MUIGame::onEnable() {
  // subscribed_ pairs one addListener with one removeListener however often the object is enabled.
  // Without a rewardedVideo nothing is registered, and onDisable then has nothing to undo.
  if (rewardedVideo && !subscribed_) {
    rewardedVideo->addListener(this);
    subscribed_ = true;
  }
}

void MUIGame::onDisable() {
  if (rewardedVideo && subscribed_) {
    rewardedVideo->removeListener(this);
    subscribed_ = false;
  }
}

void MUIGame::start() {
  // The lookups by name only fill in references that are not already set.
  if (!soundManager)
    if (eng::GameObject* o = eng::GameObject::find("SoundManager")) soundManager = o->get<SoundManager>();
  if (!randomCarSpawner)
    if (eng::GameObject* o = eng::GameObject::find("RandomCarSpawner")) randomCarSpawner = o->get<RandomCarSpawner>();
  if (!xpr)
    if (eng::GameObject* o = eng::GameObject::find("XPR_Manager")) xpr = o->get<CrossPromoLink>();
  if (!warmUpGraphics)
    if (eng::GameObject* o = eng::GameObject::find("WarmUpGraphics")) warmUpGraphics = o->get<WarmUpGraphics>();

  // Has to come before the count-in starts: holding the start opens the pause page from the parked
  // positions recorded here.
  layOutStart();
  GameStateManager.crashedOnce = false;
  buttonsPanelOpenedWithXPR = false;
  if (xpr) xpr->RefreshBanners(0, 1, false);
  reward_watch = 0;
  eng::Screen::setSleepAllowed(false);
  // Needed before the steering switch below, which releases the pedals through carMover.
  if (!carMover)
    if (eng::GameObject* body = eng::GameObject::findWithTag("vcontroller")) carMover = body->get<CarMover>();
  fadeOutMenuMusic();

  resetRunStats();
  curTime = 0.0f;
  paused = false;
  exitButtonReady = true;
  closeDialogCallback.clear();  // process-wide: no dialog of the last run is up in this one
  for (eng::Label* l : wowTexts)
    if (l) l->transform().setLocalPosition({5000.0f, 0.0f, 0.0f});
  if (wowDouble) {
    wowDouble->transform().setLocalPosition({5000.0f, 0.0f, 0.0f});
    wowDouble->setText("+2000");
  }
  // The handle is kept because a lost window stops the count-in through it.
  countdownRoutine_ = startRoutine(countdown());

  // An unknown saved steering text keeps the mode the registry has.
  const ControllerMode steering = Saver::steeringModeFromText(Saver::getSteeringMode()).value_or(GameStateManager.controllerMode);
  SwitchSteeringPanelTo(steering, Saver::accelerationModeFromText(Saver::getAccelerationMode()));

  // The HUD stays hidden until GO!, when the opening count-in, or the resume count-in of a held
  // start, shows it.
  setActive(gameOver_All, false);
  setActive(optionsPanel, false);
  setActive(buttonsPanel, false);
  setActive(moreGamesPanel, false);
  setActive(hudPanel, false);
}

void MUIGame::fadeOutMenuMusic() {
  eng::GameObject* music = eng::GameObject::find("MenuMusic");
  if (!music) return;
  eng::AudioSource* source = music->get<eng::AudioSource>();
  // With nothing to fade it, the menu music goes at once rather than play on into the run.
  if (soundManager && source) soundManager->fadeoutAndDestroy(1.0f, source);
  else eng::GameObject::destroy(music);
}

// Parks every panel off screen (or hidden) from where the layout shows it.
void MUIGame::layOutStart() {
  // The shown x is read before the shift below; afterwards the object only holds its parked
  // position.
  if (combo_panel) comboShownX_ = combo_panel->transform().localPosition().x;
  if (opposite_panel) oppositeShownX_ = opposite_panel->transform().localPosition().x;
  if (high_speed_panel) topSpeedShownX_ = high_speed_panel->transform().localPosition().x;
  moveBy(combo_panel, {-BONUS_PANEL_SHIFT, 0, 0});
  moveBy(opposite_panel, {-BONUS_PANEL_SHIFT, 0, 0});
  moveBy(high_speed_panel, {BONUS_PANEL_SHIFT, 0, 0});
  setActive(combo_panel, false);
  setActive(opposite_panel, false);
  setActive(high_speed_panel, false);

  // Parked 740 above the layout. With the cross-promotion the panel slides back down 740 to its
  // layout place; alone it slides 880 and so rests 140 lower.
  moveBy(buttonsPanel, {0, DIALOG_OFFSET, 0});
  // The parked y values let PauseOpenFast place the panels absolutely, even when a slide was cut
  // off halfway.
  if (buttonsPanel) buttonsParkedY_ = buttonsPanel->transform().localPosition().y;
  moveBy(moreGamesPanel, {0, -DIALOG_OFFSET, 0});
  if (moreGamesPanel) moreGamesParkedY_ = moreGamesPanel->transform().localPosition().y;
  moveBy(optionsPanel, {0, PAGE_OFFSET, 0});
  if (optionsPanel) optionsParkedY_ = optionsPanel->transform().localPosition().y;
  // The game-over parts are shifted by the same amounts that gameOverSlideIn, TotalMoneyComplete
  // and ShowXPRAndWatchVideo later slide them back, so each pair of distances must stay equal and
  // opposite.
  moveBy(gameOver_Result, {0, -PAGE_OFFSET, 0});
  moveBy(gameOver_LevelScore, {0, PAGE_OFFSET, 0});
  moveBy(gameOver_Buttons, {0, -PAGE_OFFSET, 0});
  moveBy(gameOver_Right_Money, {SIDE_OFFSET, 0, 0});
  moveBy(gameover_xpr, {-DIALOG_OFFSET, 0, 0});
  moveBy(gameover_watch_video, {DIALOG_OFFSET, 0, 0});
  for (eng::GameObject* o : {buttonsPanel, moreGamesPanel, optionsPanel, gameOver_Result, gameOver_LevelScore,
                             gameOver_Buttons, gameOver_Right_Money, gameover_xpr, gameover_watch_video,
                             panel_reward_info, gover_miles_driven, gover_close_overtakes, gover_time_at_top_speed,
                             gover_time_at_opposite, gover_neutralized_suspects, gover_close_chase_time,
                             gover_no_crash_bonus})
    setActive(o, false);
}

// A null text hides the label, which is how a count-in ends or is cut off.
void MUIGame::setCountdown(const char* text) {
  if (!countDownText) return;
  countDownText->gameObject().setActive(text != nullptr);
  if (!text) return;
  countDownText->setText(text);
  // Each step pops in slightly larger and settles.
  eng::GameObject& o = countDownText->gameObject();
  o.transform().setLocalScale({1.35f, 1.35f, 1.0f});
  eng::TweenParams p;
  p.time = 0.25f;
  p.ease = eng::Ease::OutQuad;
  // The resume count-in shows its steps while the game is frozen, so the pop cannot run on game
  // time.
  p.realTime = true;
  eng::tweenScale(&o, {1.0f, 1.0f, 1.0f}, std::move(p));
}

eng::Routine MUIGame::countdown() {
  GameStateManager.gameState = GameState::STARTING;
  // The traffic pool warms up in front of the camera first (a scene without traffic skips it).
  while (randomCarSpawner && randomCarSpawner->poolWarmingUp) co_await eng::seconds(0.1);
  // The scenery warm-up moves road pieces beside the car for a frame each: keep that behind
  // the black screen.
  while (warmUpGraphics && warmUpGraphics->warmingUp()) co_await eng::nextFrame();
  // The window went away during the warm-up: the count-in waits behind the pause page.
  if (!eng::Application::isFocused()) {
    // Called from inside this routine, so the routine ends itself with co_return; endCountIns
    // leaves it alone because the state is still STARTING.
    holdStart();
    co_return;
  }
  // Marks the stretch in which onApplicationPause may stop this routine and hold the start. During
  // the warm-up it is false, and the focus check above does that job instead.
  countingIn_ = true;
  BackgroundFader(2.0f, 1.0f, 0.0f, false);
  co_await eng::seconds(0.2);
  setCountdown("3");
  co_await eng::seconds(0.5);
  setCountdown("2");
  co_await eng::seconds(0.5);
  setCountdown("1");
  co_await eng::seconds(0.5);
  setCountdown(eng::Localization::get().text("label_go").c_str());
  // From here a lost window is handled as the pause of a running run, no longer as a held start.
  countingIn_ = false;
  GameStateManager.gameState = GameState::RUNNING;
  setActive(hudPanel, true);
  co_await eng::seconds(0.7);
  // If a pause cuts the routine off before this point, endCountIns hides the label and sets the
  // flag in its place.
  setCountdown(nullptr);
  Globals.canHideFlares = true;
}

void MUIGame::update() {
  moveWowLabels(eng::Time::deltaTime());
  // An arrow key switches the steering to touch (the car does that): the panels follow, and
  // the pedals stay as the keys hold them.
  if (GameStateManager.controllerMode != shownControllerMode_) showSteeringPanels(GameStateManager.controllerMode, GameStateManager.accelerationMode);
  const GameState state = GameStateManager.gameState;
  // A start held behind the pause page takes the key like a running run's pause.
  if ((state == GameState::RUNNING || state == GameState::FINISHED || startHeld_) &&
      eng::Input::getKeyDown(eng::Key::Back)) {
    // The back key tries three things in order: a named dialog action, leaving for the main menu
    // once the last buttons have been played, and only then the pause.
    if (!closeDialogCallback.empty()) {
      // The name is cleared before the call, so it serves one key press and the action is free to
      // register another.
      const std::string method = std::exchange(closeDialogCallback, std::string());
      callNamed(method);
    } else if (lastButtonSetPlayed) {
      PressedMainMenu();
    } else if (exitButtonReady) {
      PressedPause();
      exitButtonReady = false;
    }
  }
}

// Maps the text in closeDialogCallback to a method. An unknown name is logged and returns false;
// update() ignores the result, so the key press is simply used up.
bool MUIGame::callNamed(const std::string& method) {
  if (method == "wait") return true;  // a panel is sliding: the key waits
  if (method == "PressedPause") PressedPause();
  else if (method == "PressedOptionsOK") PressedOptionsOK();
  else if (method == "PressedMainMenu") PressedMainMenu();
  else if (method == "PressedDisplayRewardDialogBack") PressedDisplayRewardDialogBack();
  else {
    eng::log::warn("MUIGame: the back key has no action named \"" + method + "\"");
    return false;
  }
  return true;
}

// --- Driving input ---------------------------------------------------------------------------

void MUIGame::PressedGas(bool isPressed) {
  if (carMover) carMover->setGasPressed(isPressed);
}

void MUIGame::PressedBrake(bool isPressed) {
  if (carMover) carMover->setBrakePressed(isPressed);
  // Only presses during a running run count. The release that SwitchSteeringPanelTo sends through
  // here leaves the count alone.
  if (isPressed && GameStateManager.gameState == GameState::RUNNING) ++GameStateManager.timesBrakePressed;
}

void MUIGame::PressedLeft(bool isPressed) {
  if (carMover) carMover->setLeftPressed(isPressed);
}

void MUIGame::PressedRight(bool isPressed) {
  if (carMover) carMover->setRightPressed(isPressed);
}

void MUIGame::PressedSelector(bool isPressed) {
  if (carMover) carMover->turnSelektorOn(isPressed);
}

// --- Steering panels -----------------------------------------------------------------------

void MUIGame::SwitchSteeringPanelTo(ControllerMode controllerMode, AccelerationMode accelerationMode) {
  // Changes the mode for real: panels, registry and pedals. The choice is not saved here;
  // PauseClose writes it when the options page is left.
  const bool manual = accelerationMode == AccelerationMode::MANUAL;
  showSteeringPanels(controllerMode, accelerationMode);
  GameStateManager.controllerMode = controllerMode;
  if (manual) {
    GameStateManager.accelerationMode = AccelerationMode::MANUAL;
    // Manual driving starts with the gas up, so a press from before the switch does not carry
    // over.
    if (carMover) carMover->setGasPressed(false);
  } else {
    GameStateManager.accelerationMode = AccelerationMode::AUTO;
  }
  // Releases the brake in both modes, since the panel that held it may just have been hidden.
  PressedBrake(false);
}

// The panels and the option labels of a steering and gas mode.
void MUIGame::showSteeringPanels(ControllerMode controllerMode, AccelerationMode accelerationMode) {
  // Touches neither the registry nor the pedals, which is why update() can call it while arrow
  // keys are held. All panels go off first, then the mode's own come on: touch with manual gas
  // shows touchSteerPanel and touchGasBrakePanel, touch with automatic gas only
  // touchSteerAutoAccPanel.
  const bool manual = accelerationMode == AccelerationMode::MANUAL;
  for (eng::GameObject* p : {touchSteerPanel, touchGasBrakePanel, touchSteerAutoAccPanel, tiltSteerPanel,
                             analogSteerPanel})
    setActive(p, false);
  switch (controllerMode) {
    case ControllerMode::ANALOG:
      setText(label_steering_type, word("label_analog"));
      setActive(analogSteerPanel, true);
      if (manual) setActive(touchGasBrakePanel, true);
      break;
    case ControllerMode::TOUCH:
      setText(label_steering_type, word("label_touch"));
      if (manual) {
        setActive(touchSteerPanel, true);
        setActive(touchGasBrakePanel, true);
      } else {
        setActive(touchSteerAutoAccPanel, true);
      }
      break;
    case ControllerMode::TILT:
      setText(label_steering_type, word("label_tilt"));
      if (manual) setActive(tiltSteerPanel, true);  // the screen halves are the pedals
      break;
  }
  if (manual) {
    setText(label_acceleration_type, word("label_manual"));
    setActive(button_brakeForAuto, false);
    setActive(button_brakeForAuto_Helper, false);
  } else {
    setText(label_acceleration_type, word("label_auto"));
    setActive(tiltSteerPanel, false);
    setActive(button_brakeForAuto, true);
    // With automatic gas the brake button shows in all three steering modes, its helper only with
    // analog steering.
    setActive(button_brakeForAuto_Helper, controllerMode == ControllerMode::ANALOG);
  }
  // Recorded so that the comparison in update() settles; otherwise the panels would be rebuilt
  // every frame.
  shownControllerMode_ = controllerMode;
}

// Cycles tilt, touch, analog and back to tilt, keeping the acceleration mode.
void MUIGame::PressedSteeringType() {
  ControllerMode next = ControllerMode::TILT;
  switch (GameStateManager.controllerMode) {
    case ControllerMode::TILT: next = ControllerMode::TOUCH; break;
    case ControllerMode::TOUCH: next = ControllerMode::ANALOG; break;
    case ControllerMode::ANALOG: next = ControllerMode::TILT; break;
  }
  SwitchSteeringPanelTo(next, GameStateManager.accelerationMode);
}

void MUIGame::PressedAccelerationType() {
  const AccelerationMode next =
      GameStateManager.accelerationMode == AccelerationMode::MANUAL ? AccelerationMode::AUTO : AccelerationMode::MANUAL;
  SwitchSteeringPanelTo(GameStateManager.controllerMode, next);
}

// --- Slides and the fader ---------------------------------------------------------------------

void MUIGame::slideY(eng::GameObject* panel, float by, float time, bool realTime, std::function<void()> onComplete) {
  // With no panel nothing slides and onComplete is not run, so whatever is chained to the slide
  // does not happen either.
  if (!panel) return;
  eng::TweenParams p;
  p.time = time;
  p.ease = eng::Ease::InQuad;
  p.realTime = realTime;
  p.onComplete = std::move(onComplete);
  // The target is measured from where the panel is now, so the panel should be at rest. A slide of
  // -740 begun 100 short of the parked place would also end 100 off.
  scene().tweens().moveLocal(panel, panel->transform().localPosition() + eng::Vec3(0, by, 0), std::move(p));
}

void MUIGame::slideX(eng::GameObject* panel, float by, float time, bool realTime, std::function<void()> onComplete) {
  if (!panel) return;
  eng::TweenParams p;
  p.time = time;
  p.ease = eng::Ease::InQuad;
  p.realTime = realTime;
  p.onComplete = std::move(onComplete);
  scene().tweens().moveLocal(panel, panel->transform().localPosition() + eng::Vec3(by, 0, 0), std::move(p));
}

// With fadeInOut true the fader is switched on and stays on at the end, as a backdrop. With false
// it fades and then switches itself off; it is not switched on first, so a fade-out expects it to
// be showing already.
void MUIGame::BackgroundFader(float time, float from, float to, bool fadeInOut) {
  if (!sprite_black_fader) return;
  eng::Sprite* fader = sprite_black_fader;
  eng::GameObject* o = &fader->gameObject();
  scene().tweens().cancelAll(o);  // a new fade replaces the one running
  if (fadeInOut) {
    o->setActive(true);
    fader->setEnabled(true);
  }
  // Only a fader that covers or darkens the screen takes touches: one that fades out lets
  // them through at once, so the pedals work from the start of the run's opening fade.
  fader->raycastTarget = to >= from;
  eng::TweenParams p;
  p.time = time;
  // Fading out has to run on real time because PauseClose starts it while the game is still
  // frozen.
  p.realTime = !fadeInOut;
  if (!fadeInOut)
    p.onComplete = [fader, o] {
      fader->setEnabled(false);
      o->setActive(false);
    };
  // Set at once, so the fader does not show its old colour before the first tween step.
  fader->color = {0.0f, 0.0f, 0.0f, from};
  scene().tweens().value(o, from, to, std::move(p), [fader](float v) { fader->color = {0.0f, 0.0f, 0.0f, v}; });
}

bool MUIGame::faderOn() const {
  return sprite_black_fader && sprite_black_fader->gameObject().activeInHierarchy() && sprite_black_fader->enabled();
}

// When the fader's object carries a panel, the depth is set there; otherwise it goes on the sprite
// itself.
void MUIGame::setFaderDepth(int depth) {
  if (!sprite_black_fader) return;
  if (auto* panel = sprite_black_fader->gameObject().get<eng::Panel>()) panel->depth = depth;
  else sprite_black_fader->depth = depth;
}

// --- Pausing ---------------------------------------------------------------------------------

void MUIGame::pauseWithAdmob() {
  // A toggle: the same call freezes when the pause slide ends and unfreezes at the resume GO!. The
  // flag and the time scale are flipped separately, the scale by its present value, so the two
  // must agree before the call and calls must come in pairs.
  paused = !paused;
  eng::Time::setTimeScale(eng::Time::timeScale() >= 1.0f ? eng::Time::kPausedScale : 1.0f);
  // Only freezing readies the back key here; after a resume it becomes ready at the end of the
  // count-in.
  if (paused) exitButtonReady = true;
}

void MUIGame::forcePause(bool /*showBanner*/) {
  // Sets both values instead of flipping them, so calling it on a paused game changes nothing.
  paused = true;
  eng::Time::setTimeScale(eng::Time::kPausedScale);
  exitButtonReady = true;
}

bool MUIGame::pauseGateOpen() const { return !timedMode() || curTime >= 1.0f; }

// paused and curMenu together give the phase. Not paused with a menu set means the page is still
// sliding open; paused with curMenu at -1 means a resume is counting in. Presses in both phases
// are ignored.
void MUIGame::PressedPause() {
  if (!paused) {
    // Only a running run pauses, once: not while the pause is still sliding open, and not
    // over the game-over screens.
    if (GameStateManager.gameState != GameState::RUNNING || curMenu != -1 || !pauseGateOpen()) return;
    PauseOpen();
  } else if (curMenu != -1) {
    // Closes from the options page as well as from the pause buttons, since either leaves curMenu
    // other than -1.
    PauseClose();
  }
}

void MUIGame::PauseOpen() {
  setActive(hudPanel, false);
  setActive(buttonsPanel, true);
  if (soundManager) soundManager->fadeOutAll(PAUSE_FADE);
  BackgroundFader(PAUSE_FADE, 0.0f, 1.0f, true);
  if (soundManager) soundManager->playGUIFuuyt();
  // The cross-promotion joins the page only if all three of its slots are ready; the game-over
  // offer needs just the first.
  if (xpr && xpr->IsAdReady(0, 1, 0) && xpr->IsAdReady(0, 1, 1) && xpr->IsAdReady(0, 1, 2)) {
    setActive(moreGamesPanel, true);
    buttonsPanelOpenedWithXPR = true;
    // The game is frozen by the slide's completion, so it runs on for the 0.35 seconds the page
    // takes to open.
    slideY(buttonsPanel, -DIALOG_OFFSET, PAUSE_FADE, true, [this] { pauseWithAdmob(); });
    slideY(moreGamesPanel, DIALOG_OFFSET, PAUSE_FADE, true);
  } else {
    buttonsPanelOpenedWithXPR = false;
    slideY(buttonsPanel, -PAUSE_BUTTONS_ALONE, PAUSE_FADE, true, [this] { pauseWithAdmob(); });
  }
  // Set at once, before paused turns true, so a second press during the slide cannot start another
  // opening.
  curMenu = 0;
}

void MUIGame::PauseOpenFast() {
  endCountIns();
  // The page is placed without the cross-promotion, so closing it must use the 880 distance; this
  // flag selects it.
  buttonsPanelOpenedWithXPR = false;
  // At once: slides under way are dropped (a pause slide with its pause toggle) and every
  // pause panel is put where the page without the cross-promotion has it.
  if (buttonsPanel) {
    scene().tweens().cancelAll(buttonsPanel);
    buttonsPanel->setActive(true);
    eng::Vec3 p = buttonsPanel->transform().localPosition();
    // The same place PauseOpen's slide reaches: with a layout y of 0 the panel is parked at 740
    // and shown at 740 - 880 = -140.
    p.y = buttonsParkedY_ - PAUSE_BUTTONS_ALONE;
    buttonsPanel->transform().setLocalPosition(p);
  }
  if (moreGamesPanel) {
    scene().tweens().cancelAll(moreGamesPanel);
    eng::Vec3 p = moreGamesPanel->transform().localPosition();
    p.y = moreGamesParkedY_;
    moreGamesPanel->transform().setLocalPosition(p);
    if (moreGamesPanel->activeSelf()) deactivateMoreGames();
  }
  if (optionsPanel) {
    scene().tweens().cancelAll(optionsPanel);
    optionsPanel->setActive(false);
    eng::Vec3 p = optionsPanel->transform().localPosition();
    p.y = optionsParkedY_;
    optionsPanel->transform().setLocalPosition(p);
  }
  if (sprite_black_fader) {
    // A fade-out still running would otherwise end by switching the fader off behind the open
    // page.
    scene().tweens().cancelAll(&sprite_black_fader->gameObject());
    sprite_black_fader->gameObject().setActive(true);
    sprite_black_fader->setEnabled(true);
    sprite_black_fader->color = {0.0f, 0.0f, 0.0f, 1.0f};
    sprite_black_fader->raycastTarget = true;
  }
  setActive(hudPanel, false);
  curMenu = 0;
  // Frozen at once; a resume count-in that was cut off leaves the game frozen as it was.
  if (!paused) pauseWithAdmob();
  else exitButtonReady = true;
}

// Stops a count-in that is running: the resume count-in, or the tail of the opening one
// after its GO!. Whatever the count-in still had to do for a started run is done here.
void MUIGame::endCountIns() {
  bool stopped = false;
  if (routineRunning(resumeRoutine_)) {
    stopRoutine(resumeRoutine_);
    stopped = true;
  }
  if (GameStateManager.gameState == GameState::RUNNING && routineRunning(countdownRoutine_)) {
    stopRoutine(countdownRoutine_);
    stopped = true;
  }
  if (!stopped) return;
  setCountdown(nullptr);
  if (GameStateManager.gameState == GameState::RUNNING) Globals.canHideFlares = true;
}

// The window is away before the run has started: instead of counting in unattended, the run
// waits frozen behind the pause page, and closing the page counts it in (the resume count-in,
// whose GO! starts the run).
void MUIGame::holdStart() {
  // Cleared so that a further pause event does not hold the same start again.
  countingIn_ = false;
  // Lets update() accept the back key although the state is still STARTING, and tells the resume
  // count-in that its GO! must start the run.
  startHeld_ = true;
  setCountdown(nullptr);
  PauseOpenFast();
  if (soundManager) {
    soundManager->stopAllSounds();
    soundManager->stopMusic();
  }
}

void MUIGame::deactivateMoreGames() {
  // Clears the flag only when the panel is put away: slidePauseButtonsAway has to read it first to
  // choose its distance.
  setActive(moreGamesPanel, false);
  if (xpr) xpr->RefreshBanners(0, 1, false);
  buttonsPanelOpenedWithXPR = false;
}

// Undoes exactly the distance of the opening, 740 with the cross-promotion and 880 without. Mixing
// them would park the buttons 140 off, and every later opening would be off by as much.
void MUIGame::slidePauseButtonsAway(float time) {
  eng::GameObject* buttons = buttonsPanel;
  if (buttonsPanelOpenedWithXPR) {
    slideY(buttons, DIALOG_OFFSET, time, true, [buttons] { setActive(buttons, false); });
    slideY(moreGamesPanel, -DIALOG_OFFSET, time, true, [this] { deactivateMoreGames(); });
  } else {
    slideY(buttons, PAUSE_BUTTONS_ALONE, time, true, [buttons] { setActive(buttons, false); });
  }
}

void MUIGame::PressedOptions() {
  // Options open only from the pause buttons, so a second tap does not slide the page twice.
  if (curMenu != 0) return;
  curMenu = 1;
  setActive(optionsPanel, true);
  if (optionsSliderManager) optionsSliderManager->initSliders();
  if (soundManager) soundManager->playGUIFuuyt();
  slideY(optionsPanel, -PAGE_OFFSET, 0.3f, true);
  slidePauseButtonsAway(0.3f);
}

void MUIGame::PauseClose() {
  // A resume count-in still finishing (its GO! shown) gives way to the new one.
  if (routineRunning(resumeRoutine_)) stopRoutine(resumeRoutine_);
  // The panels leave during the first count step: their slides take 0.3 seconds and the "3" stands
  // for 0.5, after which the count-in switches the panels off in any case.
  resumeRoutine_ = startRoutine(resumeCountdown());
  BackgroundFader(PAUSE_FADE, 1.0f, 0.0f, false);
  if (curMenu == 1) {
    if (soundManager) soundManager->playGUIFuuyt();
    eng::GameObject* options = optionsPanel;
    slideY(options, PAGE_OFFSET, 0.3f, true, [options] { setActive(options, false); });
    // Volumes and steering are stored only here, on leaving the options page, whether by OK or by
    // the back key.
    Saver::setSoundVolume(SoundManager::soundVolume);
    Saver::setMusicVolume(SoundManager::musicVolume);
    Saver::setSteeringMode(Saver::toText(GameStateManager.controllerMode));
    Saver::setAccelerationMode(Saver::toText(GameStateManager.accelerationMode));
    eng::Screen::setSleepAllowed(false);
  }
  if (curMenu == 0) {
    if (soundManager) soundManager->playGUIFuuyt();
    slidePauseButtonsAway(0.3f);
  }
  // paused stays true until GO!, so this value is what marks the resume as under way.
  curMenu = -1;
}

void MUIGame::PressedOptionsOK() {
  if (curMenu != 1) return;
  // Before PauseClose, which plays the slide sound; the other way round that sound would be cut
  // off.
  if (soundManager) soundManager->stopAllSounds();
  PauseClose();
}

// Waits on real time because the game is frozen until GO!, 1.5 seconds in. Stopped before that, it
// leaves the game paused and a held start still held.
eng::Routine MUIGame::resumeCountdown() {
  setCountdown("3");
  co_await eng::realSeconds(0.5);
  setCountdown("2");
  setActive(buttonsPanel, false);
  if (moreGamesPanel && moreGamesPanel->activeSelf()) deactivateMoreGames();
  setActive(optionsPanel, false);
  co_await eng::realSeconds(0.5);
  setCountdown("1");
  co_await eng::realSeconds(0.5);
  setCountdown(eng::Localization::get().text("label_go").c_str());
  pauseWithAdmob();
  // A start held behind the pause page begins here.
  const bool starts = std::exchange(startHeld_, false);
  if (starts) GameStateManager.gameState = GameState::RUNNING;
  setActive(hudPanel, true);
  // Restores the panels and releases the pedals, so a press from before the pause does not drive
  // the car on.
  SwitchSteeringPanelTo(GameStateManager.controllerMode, GameStateManager.accelerationMode);
  if (soundManager) soundManager->fadeInAll(PAUSE_FADE);
  co_await eng::realSeconds(0.7);
  setCountdown(nullptr);
  exitButtonReady = true;
  if (starts) Globals.canHideFlares = true;
}

void MUIGame::onApplicationPause(bool isPaused) {
  // Taken once at the top. Holding the start leaves the state at STARTING, so the running-run
  // block below is not entered as well.
  const GameState state = GameStateManager.gameState;
  if (isPaused) {
    // Neither the opening count-in nor the resume count-in may reach its GO! while the window
    // is away: the run would drive on unattended.
    if (state == GameState::STARTING && countingIn_) {
      stopRoutine(countdownRoutine_);
      holdStart();
    } else if (state == GameState::RUNNING && paused && routineRunning(resumeRoutine_)) {
      PauseOpenFast();
    }
  }
  // A pause that was already open is left as it is. After GO! paused is false again, so the tail
  // of a count-in also comes here, and PauseOpenFast ends it.
  if (state == GameState::RUNNING && !paused) {
    if (isPaused) PauseOpenFast();
    if (soundManager) {
      soundManager->stopAllSounds();
      soundManager->stopMusic();
    }
  }
  if (!isPaused) eng::Screen::setSleepAllowed(false);
}

// --- Leaving the run -------------------------------------------------------------------------

void MUIGame::PressedRestart() {
  // The buttons can be pressed from the frozen pause page, and the time scale would otherwise stay
  // paused for the next scene.
  eng::Time::setTimeScale(1.0f);
  // The scene loaded is LOADER; the actual destination is passed along in the registry. Unlike the
  // two exits below, a restart leaves the screen kept awake.
  GameStateManager.menuToLoad = SceneNames::RESTART;
  scene().load(SceneNames::LOADER);
}

void MUIGame::PressedGarage() {
  eng::Time::setTimeScale(1.0f);
  // Undoes the block that start() put on the screen's sleep.
  eng::Screen::setSleepAllowed(true);
  GameStateManager.menuToLoad = SceneNames::GARAGE;
  scene().load(SceneNames::LOADER);
}

void MUIGame::PressedMainMenu() {
  eng::Time::setTimeScale(1.0f);
  GameStateManager.isBackFromGame = true;
  eng::Screen::setSleepAllowed(true);
  GameStateManager.menuToLoad = SceneNames::MAIN_MENU;
  scene().load(SceneNames::LOADER);
}

// --- Game over -------------------------------------------------------------------------------

void MUIGame::waitAndOver() {
  // Set at once, 0.9 seconds before any screen shows.
  gameOverStarted_ = true;
  startRoutine(waitAndOverRoutine());
}

eng::Routine MUIGame::waitAndOverRoutine() {
  // The fade starts at 0.9 seconds and the panels at 1.1, landing at 1.4, so the screen is mostly
  // dark when they arrive.
  co_await eng::seconds(0.9);
  gameOverShow();
  co_await eng::seconds(0.2);
  gameOverSlideIn(0.3f);
}

void MUIGame::playGameOverScreen() {
  // The same steps as waitAndOverRoutine without the waits; the slide takes 0.35 seconds to match
  // the fade.
  gameOverStarted_ = true;
  gameOverShow();
  gameOverSlideIn(0.35f);
}

void MUIGame::gameOverShow() {
  setActive(gameOver_All, true);
  // A fader that is already on is left alone, since a new fade would begin from transparent and
  // flash the scene.
  if (!faderOn()) BackgroundFader(0.35f, 0.0f, 1.0f, true);
  finalizedScore = roundHalfEven(curScore);
  if (finalScore) {
    const bool daily = GameStateManager.gameMode == GameMode::DAILY;
    // The daily mode shows no final score, though finalizedScore is set for it too.
    finalScore->gameObject().setActive(!daily);
    if (!daily) finalScore->setText(runtext::groupThousands(finalizedScore));
  }
  if (soundManager) soundManager->fadeOutAllSounds(0.35f);
}

void MUIGame::gameOverSlideIn(float time) {
  setActive(gameOver_Result, true);
  if (soundManager) soundManager->playGUIFuuyt();
  setActive(gameOver_LevelScore, true);
  slideY(gameOver_LevelScore, -PAGE_OFFSET, time, false);
  // The scoring goes on from here only when the result panel has landed.
  slideY(gameOver_Result, PAGE_OFFSET, time, false, [this] { setNewScore(); });
  setActive(hudPanel, false);
}

void MUIGame::TotalMoneyComplete() {
  // Three steps, each started by the end of the one before: the money panel, the buttons, then the
  // offers. The daily mode skips them all.
  if (GameStateManager.gameMode != GameMode::DAILY) {
    setActive(gameOver_Right_Money, true);
    setText(label_top_right_money, runtext::groupThousands(Saver::getTotalMoney()));
    if (soundManager) soundManager->playGUIFuuyt();
    slideX(gameOver_Right_Money, -SIDE_OFFSET, 0.2f, true, [this] {
      // On while the buttons slide in, and switched off again by ShowXPRAndWatchVideo.
      setActive(gameover_collider_helper, true);
      setActive(gameOver_Buttons, true);
      if (soundManager) soundManager->playGUIFuuyt();
      slideY(gameOver_Buttons, PAGE_OFFSET, 0.2f, true, [this] { ShowXPRAndWatchVideo(); });
    });
  }
  // Set without waiting for the slides, so the back key leads to the main menu from this moment,
  // in the daily mode too.
  lastButtonSetPlayed = true;
}

void MUIGame::ShowXPRAndWatchVideo() {
  const bool a = xpr && xpr->IsAdReady(0, 1, 0);
  const bool b = rewardedVideo && rewardedVideo->isReady();
  // The reward equals the run's money up to 3000: 1800 gives 1800, which doubles it, while 5000
  // gives 3000. The label below follows the same limit, so at exactly 3000 it still speaks of
  // doubling.
  reward_watch = std::min(totalMoney, 3000);
  if (a || b) if (soundManager) soundManager->playGUIFuuyt();
  if (a) {
    setActive(gameover_xpr, true);
    slideX(gameover_xpr, DIALOG_OFFSET, 0.2f, true);
  }
  if (b) {
    setText(gameover_watch_video_label, totalMoney > 3000 ? runtext::filled("label_run_watch_coins", runtext::groupThousands(3000))
                                                          : word("label_run_watch_double"));
    setActive(gameover_watch_video, true);
    slideX(gameover_watch_video, -DIALOG_OFFSET, 0.2f, true);
  }
  setActive(gameover_collider_helper, false);
  if (storeReview && storeReview->canRequest()) storeReview->request();
}

void MUIGame::PressedWatchVideo() {
  // Hidden first, so the offer can be taken once; readiness is asked again because time has passed
  // since the offer appeared.
  setActive(gameover_watch_video, false);
  if (rewardedVideo && rewardedVideo->isReady()) rewardedVideo->show();
}

void MUIGame::RewardedAdCompletedHandler() {
  // Saved before the labels are set, because the top right one reads the saved total back.
  Saver::increaseTotalMoney(reward_watch);
  // totalMoney itself is not changed; only the label shows the sum, for example 1800 + 1800 =
  // 3600.
  setText(value_total_money, std::to_string(totalMoney + reward_watch));
  setText(label_top_right_money, runtext::groupThousands(Saver::getTotalMoney()));
  displayRewardDialog(true);
}

void MUIGame::RewardedAdSkippedHandler() { displayRewardDialog(false); }

void MUIGame::displayRewardDialog(bool won) {
  setFaderDepth(FADER_DEPTH_OVER_RESULTS);
  if (won) {
    setText(label_reward_info,
            [this] {
              std::string t = runtext::filled("label_run_reward_won", std::to_string(reward_watch));
              // The text's second placeholder takes the coin word that fits the amount. A
              // translation without it is used as it is.
              const size_t at = t.find("%2");
              return at == std::string::npos ? t : t.replace(at, 2, runtext::coinWord(reward_watch));
            }());
  } else {
    setText(label_reward_info, word("label_vungle_no_reward"));
  }
  setActive(panel_reward_info, true);
}

void MUIGame::PressedDisplayRewardDialogBack() {
  setActive(panel_reward_info, false);
  // Brings the fader back behind the results, undoing what displayRewardDialog did.
  setFaderDepth(FADER_DEPTH);
}

/*
 * Runs the main menu: it loads the saved settings, parks the panels off-screen and then opens and
 * closes them as dialogs. An opening handler turns exitButtonReady off, raises the backdrop and
 * starts a slide; the slide's completion method, found by name through callNamed, turns it on
 * again and records in closeDialogCallback what the back key should do. Closing runs the same path
 * in reverse while fadeIn removes the backdrop. The back key works only when both escButtonReady,
 * which follows the start-up and the fade, and exitButtonReady, which follows the slides, are
 * true.
 */
#include "frontend/MUIMain.h"

#include <algorithm>
#include <iterator>

#include "audio/SoundManager.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "frontend/LocalizeAtlas.h"
#include "frontend/MenuLinks.h"
#include "platform/core/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Widgets.h"

namespace {

void setActive(eng::GameObject* o, bool on) {
  if (o) o->setActive(on);
}

// The shift is relative, so it must be applied once per panel; a second call would park it twice
// as far away.
void moveBy(eng::GameObject* o, eng::Vec3 by) {
  if (o) o->transform().setLocalPosition(o->transform().localPosition() + by);
}

// Key of the steering label for a mode.
const char* steeringKey(ControllerMode m) {
  // TILT leaves the switch and takes the return below, which also covers a value outside the enum.
  switch (m) {
    case ControllerMode::TOUCH: return "label_touch";
    case ControllerMode::ANALOG: return "label_steer_analog";
    case ControllerMode::TILT: break;
  }
  return "label_tilt";
}

}  // namespace

// --- start-up ---------------------------------------------------------------------------------

void MUIMain::awake() {
  if (sprite_background) sprite_background->gameObject().setActive(false);
  // Stays false until setMenuInitialized has finished, so the back key does nothing during the
  // first half second.
  escButtonReady = false;
  exitOpenedWithXPR = false;
  exitButtonReady = true;
  // The string is static and outlives the menu object; without this a name left from an earlier
  // visit would be called by the first back key press.
  closeDialogCallback.clear();
  loadedTimesPlayed = Saver::getTimesPlayed();
}

void MUIMain::start() {
  // A reference set by the scene wins, then the named object is searched, and the services fall
  // back to the menulinks defaults. From here on xpr and analytics are not null, which is why
  // start uses them unchecked below.
  if (!soundManager)
    if (eng::GameObject* o = eng::GameObject::find("SoundManager")) soundManager = o->get<SoundManager>();
  if (!xpr)
    if (eng::GameObject* o = eng::GameObject::find("XPR_Manager")) xpr = o->get<CrossPromoLink>();
  if (!xpr) xpr = &menulinks::noAdverts();
  if (!analytics) analytics = &menulinks::noAnalytics();
  if (!links) links = &menulinks::consoleLinks();
  if (!consent) consent = &menulinks::localConsent();

  // Drawn once per start: a value below 10 gives 1 and showXprPanel uses panel_xpr_game2,
  // otherwise it uses panel_xpr_game1.
  xpr_decider = eng::Random::range(0, 20) < 10 ? 1 : 0;
  xpr->RefreshBanners(0, 1, false);
  privacy_accepted = Saver::getPrivacyAccepted();
  setActive(button_back_settings, false);
  setActive(button_back_about_us, false);
  setActive(button_continue_privacy, false);

  // Both flags are one-shot: each is cleared as it is read, so a later start does not take it for
  // a new return.
  if (GameStateManager.isBackFromCarSelect) {
    curMenuNo = 0;
    GameStateManager.isBackFromCarSelect = false;
  } else if (GameStateManager.isBackFromGame) {
    GameStateManager.isBackFromGame = false;
  }

  // An unknown saved steering text keeps the registry's mode and the scene's label.
  if (auto steering = Saver::steeringModeFromText(Saver::getSteeringMode())) {
    GameStateManager.controllerMode = *steering;
    showSteering(*steering);
  }
  GameStateManager.accelerationMode = Saver::accelerationModeFromText(Saver::getAccelerationMode());
  showAcceleration(GameStateManager.accelerationMode);

  GameStateManager.leftHandTrafficEnabled = Saver::getLeftHandTrafficEnabled();
  if (leftHandTrafficCheckbox) leftHandTrafficCheckbox->setValue(GameStateManager.leftHandTrafficEnabled, false);

  const int quality = Saver::getGoogleGFXQuality();
  // The label is chosen from the stored number, not from the converted quality: 0 shows
  // "label_normal", any other value "label_high".
  GameStateManager.gfxQuality = Saver::gfxQualityFromStored(quality);
  if (label_selected_gfx_quality) label_selected_gfx_quality->setKey(quality != 0 ? "label_high" : "label_normal");
  showLanguage();

  // Every panel is laid out at its on-screen place and parked off-screen until it opens.
  moveBy(panel_settings, {0, PAGE_OFFSET, 0});
  moveBy(panel_about_us, {0, PAGE_OFFSET, 0});
  moveBy(panel_exit, {0, DIALOG_OFFSET, 0});
  moveBy(panel_exit_with_ads_top, {0, EXIT_TOP_OFFSET, 0});
  moveBy(panel_exit_with_ads_down, {0, -EXIT_DOWN_OFFSET, 0});
  moveBy(panel_privacy, {0, PAGE_OFFSET, 0});
  moveBy(panel_xpr_game1, {-SIDE_OFFSET, 0, 0});
  moveBy(panel_xpr_game2, {SIDE_OFFSET, 0, 0});
  // Hidden only after the moves. panel_exit_with_ads itself is not shifted; its top and down
  // panels have their own offsets, and opening the dialog switches on all three.
  for (eng::GameObject* o : {panel_settings, panel_about_us, panel_exit, panel_exit_with_ads_top,
                             panel_exit_with_ads_down, panel_privacy, panel_xpr_game1, panel_xpr_game2,
                             panel_exit_with_ads})
    setActive(o, false);

  // If the adverts are not ready yet, they are looked for after 1 second and then every 3 seconds
  // until XPRReadyProcess shows the panel and cancels the repeat.
  if (CheckXPRReady())
    showXprPanel();
  else
    invokeRepeating("XPRReadyProcess", 1.0, 3.0, [this] { XPRReadyProcess(); });

  startRoutine(setMenuInitialized());
  analytics->screen("MainMenu - StartScreen");
}

// Ends the start-up phase after half a second. The privacy panel opens only if consent is neither
// saved nor already offered in this process. The back key is enabled last, and PrivacyOpen still
// holds it off through exitButtonReady until its slide ends.
eng::Routine MUIMain::setMenuInitialized() {
  co_await eng::seconds(0.5);
  menuInitialized = true;
  if (privacy_accepted || GameStateManager.privacy_accepted)
    ModalLevel(MODAL_LEVEL_MAIN);
  else
    PrivacyOpen();
  escButtonReady = true;
}

// --- the backdrop -----------------------------------------------------------------------------

void MUIMain::ModalLevel(int to) {
  if (collider_helper) collider_helper->depth = to;
  if (sprite_background) sprite_background->depth = to;
}

// Puts the backdrop up at full strength at once, without a fade, so it already covers the main
// page while the panel slides in.
void MUIMain::backdropOn() {
  // A dialog opening while the backdrop still fades away keeps it up (and the back key on).
  if (fade_ && routineRunning(fade_)) {
    stopRoutine(fade_);
    // The stopped fadeIn never reaches its own line that turns the key back on, so it is done
    // here; otherwise the back key would stay dead.
    escButtonReady = true;
  }
  fade_ = {};
  if (!sprite_background) return;
  sprite_background->gameObject().setActive(true);
  ModalLevel(MODAL_LEVEL_OPTIONS);
  sprite_background->alpha = 1.0f;
}

// Fades the backdrop away, showing the menu again. The time argument is a speed, not a duration:
// alpha falls by time / 1.9 per second, so from 1 a value of 2.0 takes 0.95 seconds and 2.44 about
// 0.78.
eng::Routine MUIMain::fadeIn(float time, int modal) {
  // The back key is off for the whole fade, but buttons are not, so a dialog can still open
  // meanwhile; backdropOn handles that case.
  escButtonReady = false;
  while (sprite_background && sprite_background->alpha > 0.0f) {
    sprite_background->alpha = std::max(0.0f, sprite_background->alpha - time * eng::Time::deltaTime() / 1.9f);
    co_await eng::nextFrame();
  }
  escButtonReady = true;
  // The depth drops only after alpha has reached 0, so the backdrop and the input blocker stay
  // above the main page while the fade is visible.
  ModalLevel(modal);
  if (sprite_background) sprite_background->gameObject().setActive(false);
  fade_ = {};
}

eng::Routine MUIMain::fadeOut(float time, int modal) {
  if (sprite_background) sprite_background->gameObject().setActive(true);
  ModalLevel(modal);
  while (sprite_background && sprite_background->alpha < 1.0f) {
    sprite_background->alpha = std::min(1.0f, sprite_background->alpha + time * eng::Time::deltaTime() / 1.9f);
    co_await eng::nextFrame();
  }
}

// --- slides -----------------------------------------------------------------------------------

void MUIMain::slide(eng::GameObject* panel, eng::Vec3 by, float time, float delay, const std::string& oncomplete,
                    bool withOnComplete) {
  // A missing panel gets no slide, and so its completion method is not called either.
  if (!panel) return;
  eng::TweenParams p;
  p.time = time;
  p.delay = delay;
  p.ease = eng::Ease::InOutExpo;
  if (withOnComplete && !oncomplete.empty()) p.onComplete = [this, oncomplete] { callNamed(oncomplete); };
  // The target is the panel's position at this moment plus the shift, not a fixed place. A slide
  // started while another still moves the panel would therefore end off its mark, which is why
  // exitButtonReady guards the dialogs.
  scene().tweens().moveLocal(panel, panel->transform().localPosition() + by, std::move(p));
}

void MUIMain::slideVertical(eng::GameObject* panel, float amount, float time, float delay,
                            const std::string& oncomplete, bool withOnComplete) {
  slide(panel, {0, amount, 0}, time, delay, oncomplete, withOnComplete);
}

void MUIMain::slideHorizontal(eng::GameObject* panel, float amount, float time, float delay,
                              const std::string& oncomplete, bool withOnComplete) {
  slide(panel, {amount, 0, 0}, time, delay, oncomplete, withOnComplete);
}

// Turns a name into a call. A method named as a slide's completion or in closeDialogCallback must
// be listed here: otherwise only a warning is logged, and an exitButtonReady waiting for that
// completion stays false.
bool MUIMain::callNamed(const std::string& method) {
  if (method == "pressedSettingsBack") pressedSettingsBack();
  else if (method == "PressedAboutUsBack") PressedAboutUsBack();
  else if (method == "PressedExitNo") PressedExitNo();
  else if (method == "bringBack") bringBack();
  else if (method == "slideFinishToMenu") slideFinishToMenu();
  else if (method == "OC_ExitOpened") OC_ExitOpened();
  else if (method == "OC_ExitClosed") OC_ExitClosed();
  else if (method == "OC_AboutUs") OC_AboutUs();
  else if (method == "OC_AboutUsBack") OC_AboutUsBack();
  else if (method == "OC_PrivacyOpen") OC_PrivacyOpen();
  else if (method == "OC_PressedPrivacyContinue") OC_PressedPrivacyContinue();
  else {
    eng::log::warn("MUIMain: no method named \"" + method + "\"");
    return false;
  }
  return true;
}

// --- the back key -----------------------------------------------------------------------------

void MUIMain::update() {
  // A press is dropped, not kept for later, while the menu starts, a panel slides or the backdrop
  // fades.
  if (!escButtonReady || !exitButtonReady || !eng::Input::getKeyDown(eng::Key::Back)) return;
  // Set while the privacy panel is open, so the back key can neither close it nor open the exit
  // dialog over it.
  if (closeDialogCallback == "wait") return;
  if (!closeDialogCallback.empty()) {
    const std::string method = closeDialogCallback;  // the call may change it
    callNamed(method);
  } else if (exitOpened) {
    PressedExitNo();
  } else {
    PressedExitOpen();
  }
}

// --- cross-promotion --------------------------------------------------------------------------

bool MUIMain::CheckXPRReady() {
  // All three adverts, 0 to 2, must be ready; the exit dialog asks this again each time it opens.
  if (!xpr) return false;
  return xpr->IsAdReady(0, 1, 0) && xpr->IsAdReady(0, 1, 1) && xpr->IsAdReady(0, 1, 2);
}

// Slides the chosen panel back by the distance it was parked at in start: panel_xpr_game2 comes in
// from the right, panel_xpr_game1 from the left.
void MUIMain::showXprPanel() {
  if (xpr_decider == 1) {
    setActive(panel_xpr_game2, true);
    slideHorizontal(panel_xpr_game2, -SIDE_OFFSET, 0.4f, 0.0f, "", false);
  } else {
    setActive(panel_xpr_game1, true);
    slideHorizontal(panel_xpr_game1, SIDE_OFFSET, 0.4f, 0.0f, "", false);
  }
}

void MUIMain::XPRReadyProcess() {
  if (!CheckXPRReady()) return;
  showXprPanel();
  // Ends the repeat after the first success; another run would shift the panel by SIDE_OFFSET
  // again.
  cancelInvoke("XPRReadyProcess");
}

// --- play -------------------------------------------------------------------------------------

void MUIMain::pressedPlay() {
  event("MainMenu Buttons", "Play");
  // Must be set before the load: the scene loaded next is LOADER, and the real destination is left
  // for it in the registry.
  GameStateManager.menuToLoad = SceneNames::GARAGE;
  scene().load(SceneNames::LOADER);
}

// --- settings ---------------------------------------------------------------------------------

void MUIMain::pressedSettings() {
  backdropOn();
  // curMenuNo is 0 on the main page, -100 while the settings slide in and -1 once they are open.
  // Only 0 starts a slide, so a second press cannot move the panel by another 910.
  if (curMenuNo == 0) {
    exitButtonReady = false;
    setActive(panel_settings, true);
    slideVertical(panel_settings, -PAGE_OFFSET, 0.4f, 0.0f, "bringBack", true);
    curMenuNo = -100;
  }
  event("MainMenu Buttons", "Options");
}

// Runs when the settings page has arrived; only now do its back button and the back key become
// able to close it.
void MUIMain::bringBack() {
  curMenuNo = -1;
  setActive(button_back_settings, true);
  closeDialogCallback = "pressedSettingsBack";
  exitButtonReady = true;
}

void MUIMain::pressedSteeringType() {
  // The order is tilt, touch, analog and round again; ANALOG keeps these starting values, which
  // lead back to tilt.
  ControllerMode next = ControllerMode::TILT;
  const char* action = "Tilt";
  switch (GameStateManager.controllerMode) {
    case ControllerMode::TILT:
      next = ControllerMode::TOUCH;
      action = "Touch";
      break;
    case ControllerMode::TOUCH:
      next = ControllerMode::ANALOG;
      action = "Analog";
      break;
    case ControllerMode::ANALOG: break;
  }
  GameStateManager.controllerMode = next;
  showSteering(next);
  event("Steering Type", action);
}

void MUIMain::pressedAccelerationType() {
  const bool toAuto = GameStateManager.accelerationMode == AccelerationMode::MANUAL;
  GameStateManager.accelerationMode = toAuto ? AccelerationMode::AUTO : AccelerationMode::MANUAL;
  showAcceleration(GameStateManager.accelerationMode);
  event("Acceleration Type", toAuto ? "Auto" : "Manual");
}

void MUIMain::pressedLeftHandTrafficActivated() {
  // Changes of the checkbox before the menu is ready are ignored, so they cannot overwrite the
  // loaded setting.
  if (!menuInitialized || !leftHandTrafficCheckbox) return;
  GameStateManager.leftHandTrafficEnabled = leftHandTrafficCheckbox->value();
}

void MUIMain::pressedLanguage() {
  const eng::Localization& loc = eng::Localization::get();
  const auto* first = std::begin(LocalizeAtlas::kLanguages);
  const auto* last = std::end(LocalizeAtlas::kLanguages);
  // A current language missing from the table gives last, and the loop then begins with the first
  // entry.
  const auto* at = std::find(first, last, loc.language());
  // The twelve languages in their list order, round again after the last.
  for (size_t n = 0; n < std::size(LocalizeAtlas::kLanguages); ++n) {
    at = (at == last || at + 1 == last) ? first : at + 1;
    // A language that select refuses is passed over and the next one is tried. The loop makes one
    // try per table entry, so it ends even if all are refused.
    if (LocalizeAtlas::select(*at)) break;
  }
  showLanguage();
}

void MUIMain::pressedSettingsBack() {
  // Holds the back key off until slideFinishToMenu, while the fade and the slide run side by side.
  exitButtonReady = false;
  fade_ = startRoutine(fadeIn(2.0f, MODAL_LEVEL_MAIN));
  slideVertical(panel_settings, PAGE_OFFSET, 0.4f, 0.0f, "slideFinishToMenu", true);
  setActive(button_back_settings, false);
  curMenuNo = 0;
  // The volumes are read from SoundManager's static values, the other settings from the registry,
  // which the handlers of this page have kept up to date.
  Saver::setSoundVolume(SoundManager::soundVolume);
  Saver::setMusicVolume(SoundManager::musicVolume);
  Saver::setSteeringMode(Saver::toText(GameStateManager.controllerMode));
  Saver::setAccelerationMode(GameStateManager.accelerationMode != AccelerationMode::MANUAL ? "AUTO" : "MANUAL");
  Saver::setLeftHandTrafficEnabled(GameStateManager.leftHandTrafficEnabled);
  // With no method recorded, the next accepted back key press opens the exit dialog.
  closeDialogCallback.clear();
  event("MainMenu Buttons", "Options Back");
}

void MUIMain::slideFinishToMenu() {
  curMenuNo = 0;
  setActive(panel_settings, false);
  exitButtonReady = true;
}

void MUIMain::showSteering(ControllerMode mode) {
  if (label_steering_type) label_steering_type->setKey(steeringKey(mode));
}

void MUIMain::showAcceleration(AccelerationMode mode) {
  if (label_acceleration_type)
    label_acceleration_type->setKey(mode == AccelerationMode::MANUAL ? "label_manual" : "label_auto");
}

void MUIMain::showLanguage() {
  if (label_language) label_language->setKey("label_language_name");
}

// --- exit -------------------------------------------------------------------------------------

void MUIMain::PressedExitOpen() {
  exitButtonReady = false;
  exitOpened = true;
  backdropOn();
  // Readiness is decided here once and kept in exitOpenedWithXPR, so closing moves the same panels
  // that were opened even if the adverts' state changes meanwhile.
  if (CheckXPRReady()) {
    exitOpenedWithXPR = true;
    setActive(panel_exit_with_ads, true);
    setActive(panel_exit_with_ads_top, true);
    setActive(panel_exit_with_ads_down, true);
    slideVertical(panel_exit_with_ads_top, -EXIT_TOP_OFFSET, 0.45f, 0.0f, "", false);
    // Only the lower panel reports completion because it arrives last: 0.2 + 0.6 = 0.8 seconds
    // against 0.45 for the upper one.
    slideVertical(panel_exit_with_ads_down, EXIT_DOWN_OFFSET, 0.6f, 0.2f, "OC_ExitOpened", true);
  } else {
    exitOpenedWithXPR = false;
    setActive(panel_exit, true);
    slideVertical(panel_exit, -DIALOG_OFFSET, 0.6f, 0.0f, "OC_ExitOpened", true);
  }
}

void MUIMain::OC_ExitOpened() {
  exitButtonReady = true;
  closeDialogCallback = "PressedExitNo";
  event("MainMenu Buttons", "Quit");
}

void MUIMain::PressedExitNo() {
  // Ignores a press during a slide or a second press on the button; either would start another
  // slide from the wrong place.
  if (!exitButtonReady) return;
  exitButtonReady = false;
  fade_ = startRoutine(fadeIn(2.44f, MODAL_LEVEL_MAIN));
  if (exitOpenedWithXPR) {
    slideVertical(panel_exit_with_ads_top, EXIT_TOP_OFFSET, 0.45f, 0.0f, "", false);
    // Closing has no delay, but 0.6 seconds is still longer than 0.45, so OC_ExitClosed runs after
    // both panels have left.
    slideVertical(panel_exit_with_ads_down, -EXIT_DOWN_OFFSET, 0.6f, 0.0f, "OC_ExitClosed", true);
  } else {
    slideVertical(panel_exit, DIALOG_OFFSET, 0.6f, 0.0f, "OC_ExitClosed", true);
  }
  closeDialogCallback.clear();
}

// Panels are switched off only after sliding out. exitOpenedWithXPR selects which ones, so it must
// not be reset before that.
void MUIMain::OC_ExitClosed() {
  exitButtonReady = true;
  exitOpened = false;
  if (exitOpenedWithXPR) {
    setActive(panel_exit_with_ads_top, false);
    setActive(panel_exit_with_ads_down, false);
    setActive(panel_exit_with_ads, false);
  } else {
    setActive(panel_exit, false);
  }
  exitOpenedWithXPR = false;
  event("Quit Buttons", "No");
}

void MUIMain::PressedExitYes() {
  // The event is sent before quit, while the application is still running.
  event("Quit Buttons", "Yes");
  eng::Application::quit();
}

void MUIMain::PressedExitRate() {
  if (links) links->goToAppPage();
  event("Quit Buttons", "Rate");
}

// --- about ------------------------------------------------------------------------------------

void MUIMain::PressedAboutUs() {
  // Stays false until OC_AboutUs, so the back key cannot start the exit dialog or a closing slide
  // while the page comes in.
  exitButtonReady = false;
  backdropOn();
  setActive(panel_about_us, true);
  slideVertical(panel_about_us, -PAGE_OFFSET, 0.4f, 0.0f, "OC_AboutUs", true);
}

void MUIMain::OC_AboutUs() {
  setActive(button_back_about_us, true);
  closeDialogCallback = "PressedAboutUsBack";
  exitButtonReady = true;
  event("MainMenu Buttons", "About");
}

// The method is cleared at once, but the panel stays active until OC_AboutUsBack so that its slide
// out can be seen.
void MUIMain::PressedAboutUsBack() {
  exitButtonReady = false;
  fade_ = startRoutine(fadeIn(2.0f, MODAL_LEVEL_MAIN));
  slideVertical(panel_about_us, PAGE_OFFSET, 0.4f, 0.0f, "OC_AboutUsBack", true);
  setActive(button_back_about_us, false);
  closeDialogCallback.clear();
}

void MUIMain::OC_AboutUsBack() {
  setActive(panel_about_us, false);
  exitButtonReady = true;
  event("MainMenu Buttons", "About Back");
}

void MUIMain::PressedInstagram() {
  if (links) links->OpenInstagramPage();
  event("About Buttons", "Instagram");
}

void MUIMain::PressedYoutube() {
  if (links) links->OpenYoutubePage();
  event("About Buttons", "Youtube");
}

void MUIMain::PressedTwitter() {
  if (links) links->OpenTwitterPage();
  event("About Buttons", "Twitter");
}

void MUIMain::PressedMoreGames() {
  if (links) links->goToMoreGames();
  event("MainMenu Buttons", "More Games");
}

// --- privacy ----------------------------------------------------------------------------------

void MUIMain::PrivacyOpen() {
  exitButtonReady = false;
  backdropOn();
  setActive(panel_privacy, true);
  GameStateManager.privacy_accepted = true;  // offered at most once per process
  slideVertical(panel_privacy, -PAGE_OFFSET, 0.65f, 0.0f, "OC_PrivacyOpen", true);
}

// The continue and manage controls appear only after the slide, so the player cannot answer while
// the panel is still moving.
void MUIMain::OC_PrivacyOpen() {
  setActive(button_continue_privacy, true);
  setActive(panel_privacy_preferences_manage, true);
  closeDialogCallback = "wait";
  exitButtonReady = true;
}

// The checkbox is shown and hidden through alpha alone, while the manage and close objects swap
// their active state; PressedPreferencesClose undoes all three.
void MUIMain::PressedPreferencesManage() {
  if (widget_checkbox) widget_checkbox->alpha = 1.0f;
  setActive(panel_privacy_preferences_manage, false);
  setActive(panel_privacy_preferences_close, true);
}

void MUIMain::PressedPreferencesClose() {
  if (widget_checkbox) widget_checkbox->alpha = 0.0f;
  setActive(panel_privacy_preferences_close, false);
  setActive(panel_privacy_preferences_manage, true);
}

void MUIMain::PrivacyToggleChanged() {
  // Without a toggle the choice counts as refused.
  const bool on = privacy_toggle && privacy_toggle->value();
  setActive(privacy_label_reject, !on);
  setActive(privacy_label_check_false, !on);
  setActive(privacy_label_accept, on);
  setActive(privacy_label_check_true, on);
  if (privacy_continue_background) privacy_continue_background->color = on ? privacy_color_accept : privacy_color_reject;
  // The choice is held only in memory here; PressedPrivacyContinue saves it and passes it to the
  // consent service.
  privacy_accepted = on;
}

void MUIMain::PressedPrivacyContinue() {
  exitButtonReady = false;
  if (privacy_accepted) {
    if (consent) consent->grantConsent();
    Saver::setPrivacyAccepted(true);
  } else {
    if (consent) consent->revokeConsent();
    Saver::setPrivacyAccepted(false);
  }
  // Comes after the grant or revoke, so the service already has the player's answer when it is
  // initialized; one that is already running only gets the new answer.
  if (consent && !consent->isInitialized()) consent->initialize();
  fade_ = startRoutine(fadeIn(2.0f, MODAL_LEVEL_MAIN));
  slideVertical(panel_privacy, PAGE_OFFSET, 0.4f, 0.0f, "OC_PressedPrivacyContinue", true);
  setActive(button_continue_privacy, false);
  // Either of the two may be showing, depending on whether the preferences were left open, so both
  // are switched off.
  setActive(panel_privacy_preferences_manage, false);
  setActive(panel_privacy_preferences_close, false);
  closeDialogCallback.clear();
}

// Reached when the panel is off-screen; the back key then works again as soon as the backdrop's
// fade is over too.
void MUIMain::OC_PressedPrivacyContinue() {
  setActive(panel_privacy, false);
  exitButtonReady = true;
}

// --- analytics --------------------------------------------------------------------------------

void MUIMain::event(const std::string& category, const std::string& action) {
  if (analytics) analytics->event(category, action, "", 0);
}

/*
 * Runs the mode and location pages of the menu. The button handlers write the choice into
 * GameStateManager, then slide the pages or load the next scene. awake keeps a copy of the
 * garage's car, because the daily bonus puts its own car in the registry and restoreCar has to
 * undo that. While a slide runs, openingNextMenu is set, which keeps a second slide from starting.
 * closeDialogCallback names the method the back key calls, and it also decides whether the
 * keyboard focus belongs to the dialog or to the page.
 */
#include "frontend/GameModeOSDManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Saver.h"
#include "frontend/MenuEffects.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"
#include "run/MUIGame.h"

namespace {

// The fixed car of the daily bonus run; selectedCarNo -1 tells the run to build it.
constexpr float DAILY_MAXSPEED = 74.0f;
constexpr float DAILY_ACCELERATION = 74.0f;
constexpr float DAILY_HANDLING = 70.0f;
constexpr float DAILY_BRAKING = 45.0f;
constexpr int DAILY_CAR_NO = -1;

// A label that is not wired is skipped, so a scene may leave out the score or mode texts.
void setLabel(eng::Label* label, const std::string& text) {
  if (label) label->setText(text);
}

bool shown(const eng::GameObject* o) { return o && o->activeInHierarchy(); }

}  // namespace

// The rounding goes through long long because std::to_string on the float itself would print six
// decimals.
std::string bestScoreText(float score) { return std::to_string(std::llround(static_cast<double>(score))); }

// The copy must be taken before dailyBonusPressed can overwrite the registry; restoreCar writes
// these five values back.
void GameModeOSDManager::awake() {
  oldCarMaxspeed = GameStateManager.carMaxspeed;
  oldCarAcceleration = GameStateManager.carAcceleration;
  oldcarHandling = GameStateManager.carHandling;
  oldCarBraking = GameStateManager.carBraking;
  oldSelectedCarNo = GameStateManager.selectedCarNo;
  // The callback is static and outlives the scene. needPoliceCarGaragePressed leaves its name set,
  // so without this the first back press here would go to a dialog that is not open.
  closeDialogCallback.clear();
}

void GameModeOSDManager::start() {
  fillScoresFromStore();
  if (backPanel) backPanel->setActive(true);
  if (panel_locations) {
    // The position is read first so that y and z keep the values the scene gave them.
    eng::Vec3 p = panel_locations->transform().localPosition();
    p.x = menuDiff;  // page 1 waits off screen to the right
    panel_locations->transform().setLocalPosition(p);
  }
  if (xpr) xpr->RefreshBanners(0, 1, false);
  refreshFocusFrames();
}

void GameModeOSDManager::update() {
  // An open dialog takes the back key before the page does.
  if (eng::Input::getKeyDown(eng::Key::Back)) {
    if (!closeDialogCallback.empty()) callNamed(closeDialogCallback);
    else prevMenu();
  }
  // Up is +y, the same sense in which moveFocus compares button centres. Moves come before Enter,
  // so an arrow and Enter in one frame press the newly reached button.
  if (eng::Input::getKeyDown(eng::Key::Left)) moveFocus({-1, 0});
  if (eng::Input::getKeyDown(eng::Key::Right)) moveFocus({1, 0});
  if (eng::Input::getKeyDown(eng::Key::Up)) moveFocus({0, 1});
  if (eng::Input::getKeyDown(eng::Key::Down)) moveFocus({0, -1});
  if (eng::Input::getKeyDown(eng::Key::Enter)) pressFocused();
  // Done each frame and not just after a key, because slides, page changes and dialogs also change
  // which buttons can hold the focus.
  refreshFocusFrames();
}

// The argument can be closeDialogCallback itself, which the called methods clear. The name must
// therefore not be read again after one of those calls.
bool GameModeOSDManager::callNamed(const std::string& method) {
  if (method == "wait") return true;  // a panel is sliding: the key waits
  if (method == "trafficDensityCancelPressed") trafficDensityCancelPressed();
  else if (method == "needPoliceCarCancelPressed") needPoliceCarCancelPressed();
  else if (method == "popupAreYouSureToBuyNoPressed") popupAreYouSureToBuyNoPressed();
  else {
    eng::log::warn("GameModeOSDManager: the back key has no action named \"" + method + "\"");
    return false;
  }
  return true;
}

// --- Modes -------------------------------------------------------------------------------------

void GameModeOSDManager::chooseMode(GameMode mode, DifficultyMode difficulty, const char* name) {
  GameStateManager.gameMode = mode;
  GameStateManager.difficultyMode = difficulty;
  GameStateManager.gameModeStr = name;
  setLabel(chosenModeLabel, name);
  // During a slide the choice is still stored, so the last mode pressed wins, but the pages do not
  // move a second time.
  if (!openingNextMenu) nextMenu();
}

// The garage's car again, in place of the daily bonus car.
void GameModeOSDManager::restoreCar() {
  GameStateManager.carMaxspeed = oldCarMaxspeed;
  GameStateManager.carAcceleration = oldCarAcceleration;
  GameStateManager.carHandling = oldcarHandling;
  GameStateManager.carBraking = oldCarBraking;
  GameStateManager.selectedCarNo = oldSelectedCarNo;
}

// Another mode pressed while the page slides after the daily bonus must not keep its car.
void GameModeOSDManager::sprintPressed() {
  restoreCar();
  // LocalizeAtlas::getModeLabel compares against the exact spelling of the two Endless names, so a
  // change here needs the same change there.
  chooseMode(GameMode::SPRINT, DifficultyMode::TEK_YON, "Endless (One-Way)");
}

void GameModeOSDManager::twoWayPressed() {
  restoreCar();
  chooseMode(GameMode::SPRINT, DifficultyMode::CIFT_YON, "Endless (Two-Way)");
}

void GameModeOSDManager::timeAttackPressed() {
  restoreCar();
  chooseMode(GameMode::TIME_ATTACK, DifficultyMode::TEK_YON, "Time Trial");
}

void GameModeOSDManager::dailyBonusPressed() {
  // The car is written before chooseMode, so mode and car stay a pair even when a running slide
  // makes chooseMode skip the page change.
  GameStateManager.carMaxspeed = DAILY_MAXSPEED;
  GameStateManager.carAcceleration = DAILY_ACCELERATION;
  GameStateManager.carHandling = DAILY_HANDLING;
  GameStateManager.carBraking = DAILY_BRAKING;
  GameStateManager.selectedCarNo = DAILY_CAR_NO;
  chooseMode(GameMode::DAILY, DifficultyMode::TEK_YON, "Daily Bonus");
}

// Reads the car that is in the registry now, so the daily car would count as "another car". Owning
// the police car is enough to pass: this screen then leaves the garage's car selected.
bool GameModeOSDManager::needsPoliceCar() {
  const int police = GameStateManager.POLICE_ID;
  return GameStateManager.selectedCarNo != police && !Saver::CarAvailableGet(police);
}

void GameModeOSDManager::policeChasePressed() {
  // Checked against the garage's car: the daily car of a press just before does not count.
  const int selected = GameStateManager.selectedCarNo;
  GameStateManager.selectedCarNo = oldSelectedCarNo;
  const bool blocked = needsPoliceCar();
  // Put back before the result is used: a blocked press must leave the mode and car of an earlier
  // press as they were.
  GameStateManager.selectedCarNo = selected;
  if (blocked) {
    // No dialog opens over a moving page; the press is dropped.
    if (!openingNextMenu) openNeedPoliceCarDialog();
    return;
  }
  restoreCar();
  chooseMode(GameMode::POLICE, DifficultyMode::TEK_YON, "Police Chase");
}

// --- Locations ---------------------------------------------------------------------------------

void GameModeOSDManager::chooseLocation(Level level) {
  // Stored ahead of the load in both branches, so the level is in the registry when the loader
  // takes over.
  GameStateManager.selectedLevel = level;
  // The suburb's button names its run scene; the others ask the loader for "the game".
  if (level == Level::SUBURB) {
    GameStateManager.menuToLoad = runSceneFor(Level::SUBURB);
    scene().load(SceneNames::LOADER);
  } else {
    GameStateManager.menuToLoad = SceneNames::GAME;
    scene().load(SceneNames::MENU_LOADER);
  }
}

void GameModeOSDManager::location1Pressed() { chooseLocation(Level::SUBURB); }
void GameModeOSDManager::location2Pressed() { chooseLocation(Level::DESERT); }
void GameModeOSDManager::location3Pressed() { chooseLocation(Level::SNOW); }
void GameModeOSDManager::location4Pressed() { chooseLocation(Level::CITY_NIGHT); }
void GameModeOSDManager::locationRainyPressed() { chooseLocation(Level::RAINY); }
void GameModeOSDManager::locationAutumnPressed() { chooseLocation(Level::AUTUMN); }

// --- Pages -------------------------------------------------------------------------------------

void GameModeOSDManager::slide(float amount, eng::GameObject* target) {
  // A missing page returns before openingNextMenu is set, since no tween would finish and clear it
  // again.
  if (!target) return;
  openingNextMenu = true;
  if (backPanel) backPanel->setActive(false);
  eng::TweenParams p;
  p.time = static_cast<float>(SLIDE_TIME);
  p.ease = eng::Ease::InOutExpo;
  // The tween may finish after this component is gone; the weak handle then gives null and the
  // callback does nothing.
  const eng::Weak<GameModeOSDManager> self(this);
  p.onComplete = [self] {
    if (GameModeOSDManager* m = self.get()) m->bringBack();
  };
  // The target is counted from where the page is now. The locations page goes from 1600 to 1600 -
  // 1600 = 0, and back to 0 + 1600. A slide started halfway through another would stop off its
  // place, which is why callers check openingNextMenu first.
  eng::Vec3 to = target->transform().localPosition();
  to.x += amount;
  scene().tweens().moveLocal(target, to, p);
}

// Runs once for each page that slid, so normally twice per page change; the second run changes
// nothing.
void GameModeOSDManager::bringBack() {
  if (backPanel) backPanel->setActive(true);
  openingNextMenu = false;
}

// Has no guard of its own: call it from page 0 with no slide running. curMenuNo changes at once,
// so the focus moves to the location buttons while the pages are still sliding.
void GameModeOSDManager::nextMenu() {
  slide(-menuDiff, panel_game_mode);
  slide(-menuDiff, panel_locations);
  curMenuNo += 1;
}

void GameModeOSDManager::prevMenu() {
  // Page 0 leaves for the garage even during a slide, while page 1 waits until the slide has
  // ended.
  if (curMenuNo == 0) {
    // A daily bonus pressed while the page slid back would otherwise leave with its car.
    restoreCar();
    GameStateManager.menuToLoad = SceneNames::GARAGE;
    scene().load(SceneNames::LOADER);
    return;
  }
  if (openingNextMenu) return;
  slide(menuDiff, panel_game_mode);
  slide(menuDiff, panel_locations);
  curMenuNo -= 1;
  restoreCar();
}

// --- Best scores -------------------------------------------------------------------------------

void GameModeOSDManager::fillScoresFromStore() {
  setLabel(bestSprintScoreNormal, bestScoreText(Saver::getBestSprintScoreNormal()));
  setLabel(bestTimeAttackScoreNormal, bestScoreText(Saver::getBestTimeAttackScoreNormal()));
  setLabel(bestExtremeScoreNormal, bestScoreText(Saver::getBestExtremeScoreNormal()));
}

void GameModeOSDManager::sprintScoreRetrieved(int score) { setLabel(bestSprintScoreNormal, std::to_string(score)); }
void GameModeOSDManager::timeTrialScoreRetrieved(int score) {
  setLabel(bestTimeAttackScoreNormal, std::to_string(score));
}
void GameModeOSDManager::extremeScoreRetrieved(int score) { setLabel(bestExtremeScoreNormal, std::to_string(score)); }
// Writes the saved scores over whatever an earlier answer had put in the labels.
void GameModeOSDManager::retrieveScoresFailed() { fillScoresFromStore(); }

// --- Dialogs -----------------------------------------------------------------------------------

void GameModeOSDManager::trafficDensityDialogOpened() { closeDialogCallback = "trafficDensityCancelPressed"; }
void GameModeOSDManager::needPoliceCarDialogOpened() { closeDialogCallback = "needPoliceCarCancelPressed"; }

void GameModeOSDManager::closeDialog(eng::GameObject* dialog) {
  // Cleared even when the dialog is missing or hidden, so the next back press reaches prevMenu.
  closeDialogCallback.clear();
  if (!shown(dialog)) return;
  if (auto* pop = dialog->get<MenuItemShower>()) {
    pop->Close(0.0f, true);
    // The pop leaves the dialog tiny, not gone: take it away once it has shrunk.
    const eng::Weak<eng::GameObject> d(dialog);
    // The name is what openNeedPoliceCarDialog cancels by, so the two strings must stay equal.
    invoke("closeDialog", pop->animationDuration, [d] {
      if (eng::GameObject* o = d.get()) o->setActive(false);
    });
    // Its buttons stop taking presses at once.
    for (eng::Button* b : dialog->getAllInChildren<eng::Button>()) b->isEnabled = false;
  } else {
    dialog->setActive(false);
  }
}

// Without a close here the back key would stay on a dialog that has no other way out.
void GameModeOSDManager::trafficDensityCancelPressed() { closeDialog(trafficDensityDialog); }
void GameModeOSDManager::needPoliceCarCancelPressed() { closeDialog(needPoliceCarDialog); }

void GameModeOSDManager::openNeedPoliceCarDialog() {
  // Without a dialog object just the callback is set; the next back press clears it and does
  // nothing else.
  if (!needPoliceCarDialog) {
    needPoliceCarDialogOpened();
    return;
  }
  // A dialog reopened while it still shrinks has a hide pending from closeDialog, which would
  // switch it off again shortly after. Its buttons were disabled there too, so they are enabled
  // again below.
  cancelInvoke("closeDialog");
  for (eng::Button* b : needPoliceCarDialog->getAllInChildren<eng::Button>(true)) b->isEnabled = true;
  if (auto* pop = needPoliceCarDialog->get<MenuItemShower>()) pop->Show(0.0f, true, true);
  else needPoliceCarDialog->setActive(true);
  needPoliceCarDialogOpened();
}

void GameModeOSDManager::needPoliceCarGaragePressed() {
  GameStateManager.openGarageWithCarOrder = GameStateManagerState::POLICE_GARAGE_LOCATION;
  GameStateManager.menuToLoad = SceneNames::GARAGE_AT_CAR;
  scene().load(SceneNames::MENU_LOADER);
}

void GameModeOSDManager::prepareAreYouSureToBuyPanel(int /*amount*/) {
  closeDialogCallback = "popupAreYouSureToBuyNoPressed";
  if (muiShop) {
    muiShop->turnModalOn();
    muiShop->setModalLevel(ModeSelectWallet::MODAL_LEVEL_1);
  }
}

void GameModeOSDManager::showAreYouSureToBuyPanel() { closeDialogCallback = "popupAreYouSureToBuyNoPressed"; }

void GameModeOSDManager::disableAreYouSureToBuyPanel() {
  if (muiShop) muiShop->turnModalOff();
}

void GameModeOSDManager::popupAreYouSureToBuyNoPressed() {
  // A press outside Ready is dropped with the callback kept, so the back key can try again later.
  if (GlobalMenuManager.menuButtonMode != MenuButtonMode::Ready) return;
  GlobalMenuManager.menuButtonMode = MenuButtonMode::Animating;
  GlobalMenuManager.menuTimer = GlobalMenuManager.delay;
  closeDialogCallback.clear();
}

void GameModeOSDManager::openLocation3() { Saver::setLocation3Available(true); }
void GameModeOSDManager::openLocation4() { Saver::setLocation4Available(true); }
void GameModeOSDManager::openLocationRainy() { Saver::setLocationRainyAvailable(true); }
void GameModeOSDManager::openLocationAutumn() { Saver::setLocationAutumnAvailable(true); }

void GameModeOSDManager::PressedNeedCoinNo() {
  if (muiShop) muiShop->PressedNeedCoinNo();
}

// --- Keyboard focus ----------------------------------------------------------------------------

std::vector<eng::Button*> GameModeOSDManager::focusSet() const {
  std::vector<eng::Button*> set;
  // Inactive and disabled buttons are left out, so neither the arrows nor Enter can reach them.
  const auto addShown = [&set](eng::Button* b) {
    if (b && b->gameObject().activeInHierarchy() && b->isEnabled) set.push_back(b);
  };
  // The callback is checked as well because a closing dialog stays active until it has shrunk.
  // closeDialog clears the name first, which gives the focus back to the page at once.
  if (shown(needPoliceCarDialog) && closeDialogCallback == "needPoliceCarCancelPressed") {
    for (eng::Button* b : dialogButtons) addShown(b);
    return set;
  }
  for (eng::Button* b : curMenuNo == 0 ? modeButtons : locationButtons) addShown(b);
  addShown(backButton);
  return set;
}

// The remembered button counts only while it is in the current set; otherwise the first of the set
// has the focus. The search compares pointers and does not touch a button that has dropped out.
eng::Button* GameModeOSDManager::focused() const {
  const std::vector<eng::Button*> set = focusSet();
  if (std::find(set.begin(), set.end(), focus_) != set.end()) return focus_;
  return set.empty() ? nullptr : set.front();
}

void GameModeOSDManager::setFocus(eng::Button* b) { focus_ = b; }

// Expects a direction along one axis. When two buttons score the same, the earlier one in the set
// wins.
void GameModeOSDManager::moveFocus(eng::Vec2 direction) {
  eng::Button* from = focused();
  if (!from) return;
  const std::vector<eng::Button*> set = focusSet();
  const eng::Vec2 at = from->worldRect().center();
  eng::Button* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (eng::Button* b : set) {
    if (b == from) continue;
    const eng::Vec2 d = b->worldRect().center() - at;
    const float along = glm::dot(d, direction);
    // Leaves out buttons behind the current one or level with it.
    if (along <= 1.0f) continue;
    // For a move right, a button at (300, 0) from here scores 300 and one at (100, 120) scores 100
    // + 2 * 120 = 340, so the first is taken although the second is closer.
    const float across = std::abs(direction.x != 0.0f ? d.y : d.x);
    // Straight ahead first: a button off to the side counts as twice as far.
    const float score = along + 2.0f * across;
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  if (best) setFocus(best);
  else setFocus(from);
}

void GameModeOSDManager::pressFocused() {
  if (eng::Button* b = focused()) eng::UIRoot::sendClick(&b->gameObject());
}

void GameModeOSDManager::refreshFocusFrames() {
  const eng::Button* f = focused();
  const auto show = [f](eng::Button* b) {
    // Tested before the comparison below, since with no focus f is null too and would match an
    // empty entry.
    if (!b) return;
    eng::GameObject* frame = b->gameObject().findChild("focus_frame");
    const bool on = b == f;
    // Acts on a change only; otherwise the pulse would start anew each frame.
    if (!frame || frame->activeSelf() == on) return;
    frame->setActive(on);
    // A frame that comes on starts breathing from its rest size.
    auto* element = frame->get<GUIElement>();
    auto* pulse = frame->get<Pulsate>();
    if (on && element && pulse) {
      frame->transform().setLocalScale(pulse->finalSize);
      element->startRoutine(element->spawn());
    }
  };
  for (eng::Button* b : modeButtons) show(b);
  for (eng::Button* b : locationButtons) show(b);
  for (eng::Button* b : dialogButtons) show(b);
  show(backButton);
}

/*
 * Runs the garage screen: browsing, buying, upgrading and painting cars, and viewing them in the
 * showroom. curCar_ is the shared position in carProperties and in the lists of cars, platforms
 * and body materials beside it; coins go through muiShop. A press that opens or closes a panel
 * usually sets closeDialogCallback to "wait", starts a slide or fade, and leaves the rest to an
 * OC_ method called by name at the end. That method stores the name Back should call next, or
 * clears it when nothing is open. start() comes first, as it sets the car count and parks the
 * panels.
 */
#include "frontend/MUICarSelect.h"

#include <algorithm>
#include <sstream>

#include "assets/cars/CarMaterials.h"
#include "audio/SoundManager.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "frontend/CarProperties.h"
#include "frontend/MUIColorPicker.h"
#include "frontend/MUIFrees.h"
#include "frontend/MUIShop.h"
#include "frontend/MoneyText.h"
#include "frontend/Slides.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "platform/ui/Widgets.h"
#include "run/MUIGame.h"

namespace {

// The helpers here skip a null object, so callers can pass scene references that were left unset.
void show(eng::GameObject* o, bool on) {
  if (o) o->setActive(on);
}
void enable(eng::Button* b, bool on) {
  if (b) b->isEnabled = on;
}
void showButton(eng::Button* b, bool on) {
  if (b) b->gameObject().setActive(on);
}
void setText(eng::Label* l, const std::string& t) {
  if (l) l->setText(t);
}

// A float as the general format writes it: 110 for 110.0, 112.5 for 112.5.
std::string general(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

void moveLocal(eng::GameObject* o, eng::Vec3 by) {
  if (o) o->transform().setLocalPosition(o->transform().localPosition() + by);
}

// The engine's approximate vector equality.
bool roughlyEqual(eng::Vec3 a, eng::Vec3 b) {
  const eng::Vec3 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

// choosePaint() casts these numbers to PaintType, so they must stay in step with that enum.
constexpr int kBody = 1, kWheel = 2, kGlass = 3;

}  // namespace

// --- Opening ---------------------------------------------------------------------------------

void MUICarSelect::awake() { closeDialogCallback.clear(); }

void MUICarSelect::start() {
  // Counted first, because ShowOrHideButtons(), showPosition() and step() check against it.
  NUMBER_OF_CARS = static_cast<int>(carProperties.size());
  // A position of 0 or more is a one-time request to open on that car. It is reset to -1, so the
  // next opening goes back to the saved car.
  if (GameStateManager.openGarageWithCarOrder >= 0) {
    curCar_ = GameStateManager.openGarageWithCarOrder;
    GameStateManager.openGarageWithCarOrder = -1;
  } else {
    curCar_ = getCarPositionByID(Saver::getLastSelectedCarID());
  }
  // A saved position or id the catalogue no longer has opens on the first car.
  if (curCar_ < 0 || curCar_ >= NUMBER_OF_CARS) curCar_ = 0;
  ShowOrHideButtons();
  showPosition(curCar_);
  startLensFlare(curCar_);
  UpdateGUI();
  UpdateIsNewCarBadge();
  if (xpr) xpr->RefreshBanners(0, 1, false);

  // Each of these panels is parked away from its place by the same offset its opening slide later
  // takes back, then hidden. The two must match, or the panel would come to rest beside its place.
  if (panel_are_you_sure_to_buy) {
    moveLocal(panel_are_you_sure_to_buy, {0.0f, -frontend::kDialogOffset, 0.0f});
    panel_are_you_sure_to_buy->setActive(false);
  }
  if (panel_customize_paint) {
    moveLocal(panel_customize_paint, {-frontend::kSideOffset, 0.0f, 0.0f});
    panel_customize_paint->setActive(false);
  }
  if (panel_upgrade) {
    moveLocal(panel_upgrade, {0.0f, frontend::kSideOffset, 0.0f});
    panel_upgrade->setActive(false);
  }
  // The picker is moved away but not deactivated; SetActivateColorPicker() brings it back by
  // position alone.
  moveLocal(panel_color_picker, {0.0f, -frontend::kPickerOffset, 0.0f});
  SetThumbPositionOffline();
}

void MUICarSelect::showPosition(int position) {
  if (position < 0 || position >= NUMBER_OF_CARS) return;
  // The optional preparation hook runs before the platform is shown. step() also calls it
  // directly, so on a step it runs twice for the same position.
  if (preparePosition) preparePosition(position);
  if (static_cast<size_t>(position) < platforms.size()) show(platforms[static_cast<size_t>(position)], true);
}

CarProperties* MUICarSelect::current() const {
  // Checks the list itself rather than NUMBER_OF_CARS, so it also holds before start(). Null means
  // there is no car at this position, and callers have to test for it.
  if (curCar_ < 0 || curCar_ >= static_cast<int>(carProperties.size())) return nullptr;
  return carProperties[static_cast<size_t>(curCar_)];
}

int MUICarSelect::getCurCarID() const {
  const CarProperties* c = current();
  return c ? c->carID : 0;
}

int MUICarSelect::getCarPositionByID(int carID) const {
  for (size_t i = 0; i < carProperties.size(); ++i)
    if (carProperties[i] && carProperties[i]->carID == carID) return static_cast<int>(i);
  return -1;
}

void MUICarSelect::PremiumCar1Buyed() {
  for (CarProperties* c : carProperties)
    if (c && c->carID == Globals.PREMIUM_CAR1_ID) c->available = true;
  UpdateGUI();
}

// --- Keys --------------------------------------------------------------------------------------

void MUICarSelect::update() {
  // An empty name means nothing is open and Back leaves the garage; "wait" means a panel is moving
  // and Back is ignored; another value names the method that closes what is open.
  if (eng::Input::getKeyDown(eng::Key::Back) && closeDialogCallback != "wait") {
    if (closeDialogCallback.empty()) PressedBack();
    else callNamed(closeDialogCallback);
    return;
  }
  // The desktop's keys act only where the buttons would: nothing is open and the button is
  // shown and enabled.
  if (!closeDialogCallback.empty()) return;
  auto usable = [](const eng::Button* b) { return b && b->isEnabled && b->gameObject().activeInHierarchy(); };
  if (eng::Input::getKeyDown(eng::Key::Left) && usable(prevCarButton)) PressedLeft();
  else if (eng::Input::getKeyDown(eng::Key::Right) && usable(nextCarButton)) PressedRight();
  else if (eng::Input::getKeyDown(eng::Key::Enter) && usable(playButton)) PressedPlay_WithADS();
}

// Turns a stored name into a call. A new closing or OC_ method needs its own branch here, else its
// name ends in the warning and the panel it should finish stays half done. "freeStuffBackPressed"
// also lands there while muiFrees is null.
bool MUICarSelect::callNamed(const std::string& m) {
  if (m == "wait") return true;
  if (m == "CloseAreYouSurePanel") CloseAreYouSurePanel();
  else if (m == "PressedUpgradeCancel") PressedUpgradeCancel();
  else if (m == "PressedShowroomClose") PressedShowroomClose();
  else if (m == "PressedNeedCoinNo") PressedNeedCoinNo();
  else if (m == "PressedCustomizePaintCancel") PressedCustomizePaintCancel();
  else if (m == "PressedPurchaseCompletedBack") PressedPurchaseCompletedBack();
  else if (m == "freeStuffBackPressed" && muiFrees) muiFrees->freeStuffBackPressed();
  else if (m == "DeactivateAreYouSurePanel") DeactivateAreYouSurePanel();
  else if (m == "OC_UpgradeOpen") OC_UpgradeOpen();
  else if (m == "OC_UpgradeCancel") OC_UpgradeCancel();
  else if (m == "OC_ShowroomOpen") OC_ShowroomOpen();
  else if (m == "OC_ShowroomClose") OC_ShowroomClose();
  else if (m == "OC_CustomizePaint") OC_CustomizePaint();
  else if (m == "OC_CustomizePaintCancel") OC_CustomizePaintCancel();
  else {
    eng::log::warn("MUICarSelect: no method named \"" + m + "\"");
    return false;
  }
  return true;
}

std::function<void()> MUICarSelect::named(const std::string& method) {
  // A slide or fade may outlast this screen, so its callback holds a weak reference and does
  // nothing once the object is gone.
  eng::Weak<MUICarSelect> self(this);
  return [self, method] {
    if (MUICarSelect* s = self.get()) s->callNamed(method);
  };
}

void MUICarSelect::slideVertical(eng::Ease ease, eng::GameObject* panel, float amount, float time, float delay,
                                 bool ignoreTimeScale, bool withOnComplete, const std::string& oncomplete) {
  // The amount is relative to where the panel stands, so an opening and a closing slide need
  // opposite values. The name in oncomplete counts only when withOnComplete is true.
  frontend::slideBy(panel, {0.0f, amount}, time, delay, ease, ignoreTimeScale,
                    withOnComplete ? named(oncomplete) : std::function<void()>());
}

void MUICarSelect::slideHorizontal(eng::Ease ease, eng::GameObject* panel, float amount, float time, float delay,
                                   bool ignoreTimeScale, bool withOnComplete, const std::string& oncomplete) {
  frontend::slideBy(panel, {amount, 0.0f}, time, delay, ease, ignoreTimeScale,
                    withOnComplete ? named(oncomplete) : std::function<void()>());
}

// --- Stepping --------------------------------------------------------------------------------

void MUICarSelect::ShowOrHideButtons() {
  // The arrows are disabled at the ends of the list; with 5 cars the next button is off at
  // position 4.
  enable(prevCarButton, curCar_ != 0);
  enable(nextCarButton, curCar_ != NUMBER_OF_CARS - 1);
}

void MUICarSelect::PressedLeft() { step(-1); }
void MUICarSelect::PressedRight() { step(1); }

void MUICarSelect::step(int by) {
  const int next = curCar_ + by;
  if (next < 0 || next >= NUMBER_OF_CARS) return;
  // The flares, platform and far lens of the old car are switched off while curCar_ still points
  // to it; after the assignment below, these lookups would hit the new car.
  if (static_cast<size_t>(curCar_) < cars.size())
    if (eng::GameObject* car = cars[static_cast<size_t>(curCar_)]) {
      show(car->findChild("leflare"), false);
      show(car->findChild("riflare"), false);
    }
  if (static_cast<size_t>(curCar_) < platforms.size()) show(platforms[static_cast<size_t>(curCar_)], false);
  if (CarProperties* c = current()) c->enableFarLens(false);
  curCar_ = next;
  if (preparePosition) preparePosition(curCar_);
  SetThumbPositionOffline();
  showPosition(curCar_);
  ShowOrHideButtons();
  startLensFlare(curCar_);
  UpdateGUI();
  UpdateIsNewCarBadge();
}

void MUICarSelect::startLensFlare(int position) { startRoutine(lensFlareRoutine(position)); }

eng::Routine MUICarSelect::lensFlareRoutine(int position) {
  if (GameStateManager.gfxQuality != GfxQuality::HIGH) co_await eng::nextFrame();
  co_await eng::seconds(0.5);
  // The player may have stepped on during the half second. Earlier routines are not stopped, so
  // each one checks that its car is still the current one before lighting it.
  if (curCar_ == position && static_cast<size_t>(position) < cars.size())
    if (eng::GameObject* car = cars[static_cast<size_t>(position)]) {
      show(car->findChild("leflare"), true);
      show(car->findChild("riflare"), true);
    }
  co_await eng::nextFrame();
}

// --- Refresh ---------------------------------------------------------------------------------

void MUICarSelect::UpdateGUI() {
  UpdateCarLock();
  for (Stat s : {MAXSPEED, ACCELERATION, HANDLING, BRAKING}) UpdateStatCostAndGUI(s);
}

void MUICarSelect::UpdateIsNewCarBadge() {
  const CarProperties* c = current();
  show(sprite_new_red, c && c->isNew());
}

void MUICarSelect::UpdateCarLock() {
  const CarProperties* c = current();
  if (!c) return;
  // Both branches set the same five widgets, so stepping between an owned and a locked car leaves
  // nothing over from the one before. The price is written just for a locked car.
  if (c->available) {
    show(button_buy_car_game_money, false);
    show(panel_car_lock, false);
    show(panel_buttons_customize_upgrade, true);
    enable(button_showroom_open, true);
    enable(playButton, true);
  } else {
    enable(playButton, false);
    enable(button_showroom_open, false);
    show(panel_buttons_customize_upgrade, false);
    show(button_buy_car_game_money, true);
    show(panel_car_lock, true);
    setText(label_car_cost, frontend::IntToStr(c->cost));
  }
}

void MUICarSelect::UpdateStatCostAndGUI(Stat s) {
  const CarProperties* c = current();
  if (!c) return;
  StatRow& row = stats[s];
  int level = 0;
  float highest = 0.0f, base = 0.0f, cur = 0.0f, top = 0.0f;
  switch (s) {
    case MAXSPEED:
      level = c->getMaxSpeedLevel(), highest = c->maxMaxSpeedUpgradeLevel, base = c->baseMaxSpeed;
      cur = c->getCurMaxSpeed(), top = c->getMaxMaxSpeedUpgradeValue();
      break;
    case ACCELERATION:
      level = c->getAccelerationLevel(), highest = c->maxAccelerationUpgradeLevel, base = c->baseAcceleration;
      cur = c->getCurAcceleration(), top = c->getMaxAccelerationUpgradeValue();
      break;
    case HANDLING:
      level = c->getHandlingLevel(), highest = c->maxHandlingUpgradeLevel, base = c->baseHandling;
      cur = c->getCurHandling(), top = c->getMaxHandlingUpgradeValue();
      break;
    case BRAKING:
      level = c->getBrakingLevel(), highest = c->maxBrakingUpgradeLevel, base = c->baseBraking;
      cur = c->getCurBraking(), top = c->getMaxBrakingUpgradeValue();
      break;
  }
  if (c->available) {
    setText(row.value_level, std::to_string(level) + "/" + general(highest));
    // At the top level there is no next price, so upgradeCostAt() is not asked and the other panel
    // replaces the price.
    const bool atMax = static_cast<float>(level) >= highest;
    enable(row.button_upgrade, !atMax);
    show(row.panel_upgrade_not_max, !atMax);
    show(row.panel_upgrade_max, atMax);
    if (!atMax) {
      // pressedUpgradeStat() charges this stored number, so the price shown and the price taken
      // are the same.
      row.cur_upgrade_cost = c->upgradeCostAt(level);
      setText(row.label_upgrade_cost, std::to_string(row.cur_upgrade_cost));
    }
  }
  // Dividing by STAT_SCALE turns the stat into a fraction for the slider: a stat equal to
  // STAT_SCALE gives 1.
  if (row.slider_base) row.slider_base->setValue(base / STAT_SCALE);
  if (row.slider_upgraded) row.slider_upgraded->setValue(cur / STAT_SCALE);
  setText(row.value_cur, general(cur));
  if (row.sprite_base_indicator) {
    const eng::Vec3 at = row.sprite_base_indicator->transform().localPosition();
    // The same fraction places the marker: 0 puts it at MARKER_LEFT, 1 at MARKER_LEFT +
    // MARKER_SPAN. The maximum marker takes y and z from the base marker, so both stay on one
    // line.
    row.sprite_base_indicator->transform().setLocalPosition({base / STAT_SCALE * MARKER_SPAN + MARKER_LEFT, at.y, at.z});
    if (row.sprite_max_indicator)
      row.sprite_max_indicator->transform().setLocalPosition({top / STAT_SCALE * MARKER_SPAN + MARKER_LEFT, at.y, at.z});
  }
}

// --- Upgrades ----------------------------------------------------------------------------------

void MUICarSelect::pressedUpgradeStat(Stat s) {
  CarProperties* c = current();
  if (!c || !muiShop) return;
  const int price = stats[s].cur_upgrade_cost;
  // The shop is told the missing amount, not the price: with 350 coins and a price of 500 it gets
  // 150.
  if (muiShop->getTotalMoney() < price) {
    muiShop->OpenNeedCoinPanel(price - muiShop->getTotalMoney());
    return;
  }
  switch (s) {
    case MAXSPEED: c->setMaxSpeedLevel(); break;
    case ACCELERATION: c->setAccelerationLevel(); break;
    case HANDLING: c->setHandlingLevel(); break;
    case BRAKING: c->setBrakingLevel(); break;
  }
  muiShop->addMoney(-price);
  // Redrawn after the level was set, to work out the price of the next one for a following press.
  UpdateStatCostAndGUI(s);
  if (soundManager) soundManager->playGUIPurchaseSuccess();
}

void MUICarSelect::PressedUpgrade() {
  // "wait" blocks Back and the desktop's keys until OC_UpgradeOpen() runs, and the buttons are
  // switched off so that a second press does not start something else during the slide.
  closeDialogCallback = "wait";
  show(panel_buttons_customize_upgrade, false);
  for (eng::Button* b : {playButton, backButton, button_showroom_open, prevCarButton, nextCarButton}) enable(b, false);
  show(panel_upgrade, true);
  slideVertical(eng::Ease::InQuad, panel_upgrade, -frontend::kSideOffset, frontend::kSlideTime, 0.0f, false, true,
                "OC_UpgradeOpen");
}

void MUICarSelect::OC_UpgradeOpen() {
  // The cancel panel appears once the slide has ended, at the moment Back gets its new meaning.
  show(panel_cancel_upgrade, true);
  closeDialogCallback = "PressedUpgradeCancel";
}

void MUICarSelect::PressedUpgradeCancel() {
  closeDialogCallback = "wait";
  show(panel_cancel_upgrade, false);
  slideVertical(eng::Ease::InQuad, panel_upgrade, frontend::kSideOffset, frontend::kSlideTime, 0.0f, false, true,
                "OC_UpgradeCancel");
}

void MUICarSelect::OC_UpgradeCancel() {
  enable(button_showroom_open, true);
  // The arrows go back by position rather than both on, as the car may be at an end of the list.
  ShowOrHideButtons();
  enable(playButton, true);
  enable(backButton, true);
  show(panel_upgrade, false);
  show(panel_buttons_customize_upgrade, true);
  closeDialogCallback.clear();
}

// --- Buying ----------------------------------------------------------------------------------

void MUICarSelect::PressedBuy() {
  const CarProperties* c = current();
  if (!c || !muiShop) return;
  const int price = c->cost;
  if (muiShop->getTotalMoney() < price) {
    muiShop->OpenNeedCoinPanel(price - muiShop->getTotalMoney());
    return;
  }
  setText(label_are_you_sure_to_buy,
          "DO YOU WANT TO BUY THIS CAR FOR [88BB33]" + frontend::IntToStr(price) + "[-] COIN?");
  show(panel_are_you_sure_to_buy, true);
  // This slide has no completion step, so Back is bound to closing right away instead of passing
  // through "wait".
  slideVertical(eng::Ease::InQuad, panel_are_you_sure_to_buy, frontend::kDialogOffset, frontend::kSlideTime, 0.0f,
                false, false, "");
  closeDialogCallback = "CloseAreYouSurePanel";
  // Modal mode stays on until DeactivateAreYouSurePanel() runs at the end of the closing slide.
  muiShop->turnModalOn();
  muiShop->setModalLevel(MUIShop::MODAL_LEVEL_1);
}

void MUICarSelect::PressedAreYouSureToBuyNo() { answerConfirmation(false); }
void MUICarSelect::PressedAreYouSureToBuyYes() { answerConfirmation(true); }

void MUICarSelect::answerConfirmation(bool yes) {
  // A refused press changes nothing: the dialog stays open and nothing is bought.
  if (!GlobalMenuManager.guardPress()) return;
  slideVertical(eng::Ease::InQuad, panel_are_you_sure_to_buy, -frontend::kDialogOffset, frontend::kSlideTime, 0.0f,
                false, true, "DeactivateAreYouSurePanel");
  closeDialogCallback.clear();
  if (!yes) return;
  CarProperties* c = current();
  if (!c) return;
  // Ownership is saved before the coins go, so no stop in between can take the coins and
  // leave the car locked.
  c->available = true;
  Saver::CarAvailableSet(c->carID, true);
  if (muiShop) muiShop->addMoney(static_cast<int>(-static_cast<float>(c->cost)));
  if (soundManager) soundManager->playGUIPurchaseSuccess();
  UpdateGUI();
  UpdateIsNewCarBadge();
}

// Back's way out of the dialog: the same as answering no, but without guardPress().
void MUICarSelect::CloseAreYouSurePanel() {
  slideVertical(eng::Ease::InQuad, panel_are_you_sure_to_buy, -frontend::kDialogOffset, frontend::kSlideTime, 0.0f,
                false, true, "DeactivateAreYouSurePanel");
  closeDialogCallback.clear();
}

void MUICarSelect::DeactivateAreYouSurePanel() {
  show(panel_are_you_sure_to_buy, false);
  if (muiShop) muiShop->turnModalOff();
}

// Forwarded so that callNamed() can close the shop's dialog when Back is pressed.
void MUICarSelect::PressedNeedCoinNo() {
  if (muiShop) muiShop->PressedNeedCoinNo();
}

void MUICarSelect::PressedPurchaseCompletedBack() {
  if (muiShop) muiShop->PressedPurchaseCompletedBack();
}

// --- Showroom --------------------------------------------------------------------------------

void MUICarSelect::PressedShowroomOpen() {
  closeDialogCallback = "wait";
  show(showroom_blocker, true);
  // The arrows are hidden, not disabled, so isEnabled keeps the end-of-list state that
  // ShowOrHideButtons() set, and OC_ShowroomClose() just has to show them again.
  showButton(prevCarButton, false);
  showButton(nextCarButton, false);
  enable(playButton, false);
  enable(backButton, false);
  enable(button_showroom_back, false);
  // Active before the fade begins, as OnUpdate_ShowroomOpen() fades it in while the other panel
  // fades out.
  if (panel_showroom_opened) panel_showroom_opened->gameObject().setActive(true);
  eng::Weak<MUICarSelect> self(this);
  frontend::fadeValue(&gameObject(), 1.0f, 0.0f, 1.0f, 0.0f,
                      [self](float v) {
                        if (MUICarSelect* s = self.get()) s->OnUpdate_ShowroomOpen(v);
                      },
                      named("OC_ShowroomOpen"));
  // Stops a zoom still under way, so that zoomIn() and zoomOut() do not pull the camera both ways.
  stopRoutine(zoom_);
  zoom_ = startRoutine(zoomIn());
}

void MUICarSelect::OnUpdate_ShowroomOpen(float v) {
  // One falling value drives both panels: at v = 0.25 the closed-state panel has alpha 0.25 and
  // the opened one 0.75.
  if (panel_showroom_closed) panel_showroom_closed->alpha = v;
  if (panel_showroom_opened) panel_showroom_opened->alpha = 1.0f - v;
}

void MUICarSelect::OC_ShowroomOpen() {
  if (panel_showroom_closed) panel_showroom_closed->gameObject().setActive(false);
  show(showroom_blocker, false);
  enable(button_showroom_back, true);
  closeDialogCallback = "PressedShowroomClose";
}

void MUICarSelect::PressedShowroomClose() {
  closeDialogCallback = "wait";
  show(showroom_blocker, true);
  if (panel_showroom_closed) panel_showroom_closed->gameObject().setActive(true);
  eng::Weak<MUICarSelect> self(this);
  frontend::fadeValue(&gameObject(), 1.0f, 0.0f, 1.0f, 0.0f,
                      [self](float v) {
                        if (MUICarSelect* s = self.get()) s->OnUpdate_ShowroomClose(v);
                      },
                      named("OC_ShowroomClose"));
  stopRoutine(zoom_);
  zoom_ = startRoutine(zoomOut());
}

void MUICarSelect::OnUpdate_ShowroomClose(float v) {
  if (panel_showroom_opened) panel_showroom_opened->alpha = v;
  if (panel_showroom_closed) panel_showroom_closed->alpha = 1.0f - v;
}

void MUICarSelect::OC_ShowroomClose() {
  enable(playButton, true);
  enable(backButton, true);
  showButton(prevCarButton, true);
  showButton(nextCarButton, true);
  if (panel_showroom_opened) panel_showroom_opened->gameObject().setActive(false);
  show(showroom_blocker, false);
  closeDialogCallback.clear();
}

eng::Routine MUICarSelect::zoomIn() {
  const float target = zoomTargetFor(getCurCarID());
  float speed = 26.0f, multiplier = 30.0f;
  while (garageCamera && garageCamera->fieldOfView > target) {
    const float dt = eng::Time::deltaTime();
    // The speed falls quickly at first and then more gently, because its own rate of change
    // shrinks too. With dt = 0.1 the first step gives multiplier 28.25 and speed 23.175, and takes
    // 2.3175 off the field of view. The floors of 0.5 and 1 keep the camera moving until it
    // reaches the target.
    multiplier = std::max(0.5f, multiplier - 17.5f * dt);
    speed = std::max(1.0f, speed - multiplier * dt);
    garageCamera->fieldOfView -= speed * dt;
    co_await eng::nextFrame();
  }
}

eng::Routine MUICarSelect::zoomOut() {
  float speed = 26.0f, multiplier = 30.0f;
  while (garageCamera && garageCamera->fieldOfView < ZOOMED_OUT_FOV) {
    const float dt = eng::Time::deltaTime();
    multiplier = std::max(0.5f, multiplier - 17.5f * dt);
    speed = std::max(1.0f, speed - multiplier * dt);
    garageCamera->fieldOfView += speed * dt;
    co_await eng::nextFrame();
  }
}

// --- Play and Back -----------------------------------------------------------------------------

void MUICarSelect::PressedPlay() {
  const CarProperties* c = current();
  if (!c) return;
  // The run gets 30 more than the garage shows for speed and acceleration, so 110 becomes 140;
  // handling and braking go over unchanged.
  GameStateManager.carMaxspeed = c->getCurMaxSpeed() + 30.0f;
  GameStateManager.carAcceleration = c->getCurAcceleration() + 30.0f;
  GameStateManager.carHandling = c->getCurHandling();
  GameStateManager.carBraking = c->getCurBraking();
  GameStateManager.selectedCarNo = c->carID;
  Saver::setLastSelectedCarID(c->carID);
  // The scene loaded here is the loader; the destination goes into menuToLoad, so it is set first.
  GameStateManager.menuToLoad = SceneNames::MODE_SELECT;
  scene().load(SceneNames::LOADER);
}

void MUICarSelect::PressedBack() {
  // A locked car that is just being looked at is not remembered, so the earlier saved choice
  // stays.
  if (const CarProperties* c = current(); c && c->available) Saver::setLastSelectedCarID(c->carID);
  GameStateManager.isBackFromCarSelect = true;
  GameStateManager.menuToLoad = SceneNames::MAIN_MENU;
  scene().load(SceneNames::LOADER);
}

// --- Paint -------------------------------------------------------------------------------------

eng::Material* MUICarSelect::bodyMaterial() const {
  if (curCar_ < 0 || static_cast<size_t>(curCar_) >= mat_cars_body.size()) return nullptr;
  return mat_cars_body[static_cast<size_t>(curCar_)].get();
}

eng::Material* MUICarSelect::wheelMaterial() const {
  const CarProperties* c = current();
  // Wheel materials go by wheel number, not by car, so cars with the same number share one, and
  // painting it changes it for all of them.
  const int no = c ? c->getCurWheelNo() : 0;
  if (no < 0 || static_cast<size_t>(no) >= mat_wheels.size()) return nullptr;
  return mat_wheels[static_cast<size_t>(no)].get();
}

void MUICarSelect::SetThumbPositionOffline() {
  const CarProperties* c = current();
  if (!muiColorPicker || !c) return;
  // Gives the picker the car's stored positions part by part. Ending on NONE leaves no part
  // selected, so OnMultiColorChangeOffline() and SetThumbPosition() change nothing until one is
  // chosen.
  muiColorPicker->SetThumbPositionOffline(c->getCurCustomColorBodyPos(), PaintType::BODY);
  muiColorPicker->SetThumbPositionOffline(c->getCurCustomColorWheelPos(), PaintType::WHEEL);
  muiColorPicker->SetThumbPositionOffline(c->getCurCustomColorGlassPos(), PaintType::GLASS);
  muiColorPicker->paintType = PaintType::NONE;
}

void MUICarSelect::OnMultiColorChangeOffline() {
  if (!muiColorPicker) return;
  const eng::Vec4 c = muiColorPicker->mValue;
  // Unlike previewColor(), this paints without offering anything for sale, and the picker's
  // paintType decides the part.
  switch (muiColorPicker->paintType) {
    case PaintType::GLASS:
      if (mat_glass) assets::cars::paintMaterial(*mat_glass, c);
      GameStateManager.car_color_glass = c;
      break;
    case PaintType::WHEEL:
      if (eng::Material* m = wheelMaterial()) assets::cars::paintMaterial(*m, c);
      GameStateManager.car_color_wheel = c;
      break;
    case PaintType::BODY:
      if (eng::Material* m = bodyMaterial()) assets::cars::paintMaterial(*m, c);
      GameStateManager.car_color_body = c;
      break;
    case PaintType::NONE: break;
  }
}

void MUICarSelect::previewColor(int type) {
  const CarProperties* c = current();
  if (!muiColorPicker || !c) return;
  const eng::Vec4 color = muiColorPicker->mValue;
  eng::GameObject* apply = nullptr;
  eng::Label* price = nullptr;
  eng::Vec3 stored{0.0f};
  int cost = 0;
  // Shows the colour on the car at once, before it is paid for, and collects the part's apply
  // panel, price label, cost and stored position for the offer below.
  if (type == kBody) {
    if (eng::Material* m = bodyMaterial()) assets::cars::paintMaterial(*m, color);
    GameStateManager.car_color_body = color;
    apply = panel_apply_color_body, price = label_cost_apply_color_body;
    stored = c->getCurCustomColorBodyPos(), cost = c->paintBodyCost;
  } else if (type == kWheel) {
    if (eng::Material* m = wheelMaterial()) assets::cars::paintMaterial(*m, color);
    GameStateManager.car_color_wheel = color;
    apply = panel_apply_color_wheel, price = label_cost_apply_color_wheel;
    stored = c->getCurCustomColorWheelPos(), cost = c->paintWheelCost;
  } else {
    if (mat_glass) assets::cars::paintMaterial(*mat_glass, color);
    GameStateManager.car_color_glass = color;
    apply = panel_apply_color_glass, price = label_cost_apply_color_glass;
    stored = c->getCurCustomColorGlassPos(), cost = c->paintGlassCost;
  }
  if (apply && apply->activeSelf()) return;
  // A thumb on the stored position means the colour the car already has, so there is nothing to
  // sell. Otherwise the offer takes the place of the cancel panel.
  if (!roughlyEqual(muiColorPicker->GetThumbPosition(), stored)) {
    show(panel_cancel_customize_paint, false);
    setText(price, std::to_string(cost));
    show(apply, true);
  }
}

void MUICarSelect::OnMultiColorChangeBody() { previewColor(kBody); }
void MUICarSelect::OnMultiColorChangeWheel() { previewColor(kWheel); }
void MUICarSelect::OnMultiColorChangeGlass() { previewColor(kGlass); }

void MUICarSelect::SetThumbPosition() {
  const CarProperties* c = current();
  if (!muiColorPicker || !c) return;
  // Goes by the selected part, so paintType has to be set before the call; under NONE nothing
  // moves.
  switch (muiColorPicker->paintType) {
    case PaintType::BODY: muiColorPicker->SetThumbPosition(c->getCurCustomColorBodyPos()); break;
    case PaintType::WHEEL: muiColorPicker->SetThumbPosition(c->getCurCustomColorWheelPos()); break;
    case PaintType::GLASS: muiColorPicker->SetThumbPosition(c->getCurCustomColorGlassPos()); break;
    case PaintType::NONE: break;
  }
}

void MUICarSelect::SetActivateColorPicker(bool value) {
  // A relative move: true and false have to alternate, as two calls with the same value would
  // shift the picker twice. start() made the first move away.
  moveLocal(panel_color_picker, {0.0f, value ? frontend::kPickerOffset : -frontend::kPickerOffset, 0.0f});
}

void MUICarSelect::PressedCustomizePaint() {
  closeDialogCallback = "wait";
  show(panel_buttons_customize_upgrade, false);
  enable(playButton, false);
  enable(backButton, false);
  enable(button_showroom_open, false);
  showButton(prevCarButton, false);
  showButton(nextCarButton, false);
  // Painting opens on the body. The part is set here because OC_CustomizePaint() places the thumb
  // by it after the slide.
  if (muiColorPicker) muiColorPicker->paintType = PaintType::BODY;
  enable(button_customize_paint_body, false);
  enable(button_customize_paint_glass, true);
  enable(button_customize_paint_wheel, true);
  show(panel_customize_paint, true);
  slideHorizontal(eng::Ease::InQuad, panel_customize_paint, frontend::kSideOffset, frontend::kSlideTime, 0.0f, false,
                  true, "OC_CustomizePaint");
  show(panel_car_properties, false);
}

void MUICarSelect::OC_CustomizePaint() {
  SetActivateColorPicker(true);
  SetThumbPosition();
  show(panel_cancel_customize_paint, true);
  closeDialogCallback = "PressedCustomizePaintCancel";
}

void MUICarSelect::choosePaint(int type) {
  if (!muiColorPicker) return;
  SetThumbPosition();  // the part still selected goes back to its stored colour
  // The call above still works on the old part, this assignment switches over, and the call below
  // places the thumb for the new part.
  muiColorPicker->paintType = static_cast<PaintType>(type);
  SetThumbPosition();
  enable(button_customize_paint_body, type != kBody);
  enable(button_customize_paint_wheel, type != kWheel);
  enable(button_customize_paint_glass, type != kGlass);
  // An offer for another part is withdrawn, and the cancel panel returns in case previewColor()
  // had hidden it.
  if (type != kBody) show(panel_apply_color_body, false);
  if (type != kWheel) show(panel_apply_color_wheel, false);
  if (type != kGlass) show(panel_apply_color_glass, false);
  show(panel_cancel_customize_paint, true);
}

void MUICarSelect::PressedPaintBody() { choosePaint(kBody); }
void MUICarSelect::PressedPaintWheel() { choosePaint(kWheel); }
void MUICarSelect::PressedPaintGlass() { choosePaint(kGlass); }

void MUICarSelect::applyColor(int type) {
  CarProperties* c = current();
  if (!c || !muiShop || !muiColorPicker) return;
  const int price = type == kBody ? c->paintBodyCost : type == kWheel ? c->paintWheelCost : c->paintGlassCost;
  if (muiShop->getTotalMoney() < price) {
    muiShop->OpenNeedCoinPanel(price - muiShop->getTotalMoney());
    return;
  }
  // What is saved is the thumb's position, not the colour; the material was already painted by
  // previewColor().
  const eng::Vec3 at = muiColorPicker->GetThumbPosition();
  if (type == kBody) c->setCurCustomColorBodyPos(at), show(panel_apply_color_body, false);
  else if (type == kWheel) c->setCurCustomColorWheelPos(at), show(panel_apply_color_wheel, false);
  else c->setCurCustomColorGlassPos(at), show(panel_apply_color_glass, false);
  show(panel_cancel_customize_paint, true);
  muiShop->addMoney(-price);
  if (soundManager) soundManager->playGUIPurchaseSuccess();
}

void MUICarSelect::PressedApplyColorBody() { applyColor(kBody); }
void MUICarSelect::PressedApplyColorWheel() { applyColor(kWheel); }
void MUICarSelect::PressedApplyColorGlass() { applyColor(kGlass); }

void MUICarSelect::PressedCustomizePaintCancel() {
  closeDialogCallback = "wait";
  // Has to come while the part is still selected: it puts the thumb back on the stored position
  // before OC_CustomizePaintCancel() sets NONE.
  SetThumbPosition();
  SetActivateColorPicker(false);
  show(panel_cancel_customize_paint, false);
  show(panel_apply_color_body, false);
  show(panel_apply_color_wheel, false);
  show(panel_apply_color_glass, false);
  slideHorizontal(eng::Ease::InQuad, panel_customize_paint, -frontend::kSideOffset, frontend::kSlideTime, 0.0f, false,
                  true, "OC_CustomizePaintCancel");
}

void MUICarSelect::OC_CustomizePaintCancel() {
  if (muiColorPicker) muiColorPicker->paintType = PaintType::NONE;
  show(panel_customize_paint, false);
  show(panel_car_properties, true);
  show(panel_buttons_customize_upgrade, true);
  enable(playButton, true);
  enable(backButton, true);
  enable(button_showroom_open, true);
  showButton(prevCarButton, true);
  showButton(nextCarButton, true);
  closeDialogCallback.clear();
}

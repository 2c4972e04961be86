/*
 * Keeps the coin total in step with the saved progress and its label, and runs the need-coin panel
 * and the backdrop behind it. The start step parks the panel below its place, so opening and
 * closing are equal and opposite relative slides that have to alternate. Raising the backdrop
 * switches the orbit camera off and dropping it switches the camera back on. Closing ends in a
 * second stage, when the finished slide calls a method here by its name.
 */
#include "frontend/MUIShop.h"

#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "frontend/MUICarSelect.h"
#include "frontend/MoneyText.h"
#include "frontend/RTSCam.h"
#include "frontend/Slides.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Components.h"
#include "platform/ui/Widgets.h"

void MUIShop::awake() {
  if (!rtsCam)
    if (eng::Camera* cam = eng::Camera::main()) rtsCam = cam->get<RTSCam>();
  totalMoney_ = Saver::getTotalMoney();
  showTotal();
  if (sprite_modal_background) sprite_modal_background->gameObject().setActive(false);
  if (muiCarSelect) muiCarSelect->PremiumCar1Buyed();
}

void MUIShop::start() {
  if (panel_popup_warning) {
    // The panel waits one dialog offset below its laid-out place: laid out at y = 0, it rests at
    // -kDialogOffset, and the opening slide by +kDialogOffset brings it back to 0.
    eng::Vec3 p = panel_popup_warning->transform().localPosition();
    p.y -= frontend::kDialogOffset;
    panel_popup_warning->transform().setLocalPosition(p);
    panel_popup_warning->setActive(false);
  }
  if (panel_purchase_success) panel_purchase_success->setActive(false);
}

void MUIShop::showTotal() {
  if (totalMoneyLabel) totalMoneyLabel->setText(frontend::IntToStr(totalMoney_));
}

void MUIShop::addMoney(int amount) {
  totalMoney_ += amount;
  Saver::setTotalMoney(totalMoney_);
  showTotal();
}

void MUIShop::setModalLevel(float to) {
  if (sprite_modal_background) sprite_modal_background->depth = static_cast<int>(to);
}

void MUIShop::turnModalOn() {
  if (sprite_modal_background) sprite_modal_background->gameObject().setActive(true);
  if (rtsCam) rtsCam->setEnabled(false);
}

void MUIShop::turnModalOff() {
  if (sprite_modal_background) sprite_modal_background->gameObject().setActive(false);
  if (rtsCam) rtsCam->setEnabled(true);
}

void MUIShop::setScreensCallback(const std::string& method) {
  MUICarSelect::closeDialogCallback = method;
  if (modeSelectCloseDialogCallback) *modeSelectCloseDialogCallback = method;
}

void MUIShop::OpenNeedCoinPanel(int amount) {
  if (label_need_cash)
    label_need_cash->setText("YOU STILL NEED [FFA400]" + frontend::IntToStr(amount) + "[-] MORE COIN TO GET THIS.");
  if (panel_popup_warning) panel_popup_warning->setActive(true);
  // No completion is asked for on the way in, so the empty name is never looked up.
  slideVertical(eng::Ease::InQuad, panel_popup_warning, frontend::kDialogOffset, frontend::kSlideTime, 0.0f, false,
                false, "");
  setScreensCallback("PressedNeedCoinNo");
  turnModalOn();
  setModalLevel(MODAL_LEVEL_1);
}

void MUIShop::PressedNeedCoinNo() {
  if (GlobalMenuManager.menuButtonMode == MenuButtonMode::Animating) return;
  GlobalMenuManager.menuTimer = GlobalMenuManager.delay;
  CloseNeedCoinPanel(true);
}

// The flag picks the completion: true hides the panel and drops the backdrop, false hides the
// panel and leaves the backdrop up. The back key is released at once, not when the slide ends.
void MUIShop::CloseNeedCoinPanel(bool turnModalOff) {
  slideVertical(eng::Ease::InQuad, panel_popup_warning, -frontend::kDialogOffset, frontend::kSlideTime, 0.0f, false,
                true, turnModalOff ? "DeactivateNeedCoinPanel" : "DeactivateNeedCoinPanelOnly");
  setScreensCallback("");
}

void MUIShop::DeactivateNeedCoinPanel() {
  if (panel_popup_warning) panel_popup_warning->setActive(false);
  turnModalOff();
}

void MUIShop::DeactivateNeedCoinPanelOnly() {
  if (panel_popup_warning) panel_popup_warning->setActive(false);
}

void MUIShop::PressedPurchaseCompletedBack() {
  if (panel_purchase_success) panel_purchase_success->setActive(false);
  // The flag works once: it is cleared here, so the next press keeps the backdrop unless the flag
  // is set again.
  if (shouldTurnOffModal_) {
    shouldTurnOffModal_ = false;
    turnModalOff();
    MUICarSelect::closeDialogCallback.clear();
    return;
  }
  setModalLevel(MODAL_LEVEL_1);
  setScreensCallback("freeStuffBackPressed");
}

// Names are matched by hand, so a new completion method has to be added here too, or its slide
// ends with just a warning.
bool MUIShop::callNamed(const std::string& method) {
  if (method == "DeactivateNeedCoinPanel") DeactivateNeedCoinPanel();
  else if (method == "DeactivateNeedCoinPanelOnly") DeactivateNeedCoinPanelOnly();
  else {
    eng::log::warn("MUIShop: no method named \"" + method + "\"");
    return false;
  }
  return true;
}

void MUIShop::slideVertical(eng::Ease etype, eng::GameObject* panel, float amount, float time, float delay,
                            bool ignoreTimeScale, bool withOnComplete, const std::string& oncomplete) {
  std::function<void()> done;
  if (withOnComplete) {
    // The shop may be gone before the slide ends; the weak reference then makes the callback do
    // nothing.
    eng::Weak<MUIShop> self(this);
    done = [self, oncomplete] {
      if (MUIShop* s = self.get()) s->callNamed(oncomplete);
    };
  }
  frontend::slideBy(panel, {0.0f, amount}, time, delay, etype, ignoreTimeScale, std::move(done));
}

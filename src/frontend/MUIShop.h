// The wallet of the garage and of mode select: the coin total and its label, every change
// written to the saved progress at once; the modal backdrop behind dialogs and its depth; the
// need-coin panel; the message panel the free-coins rewards speak through.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Tween.h"

namespace eng {
class GameObject;
class Label;
class Panel;
}  // namespace eng

class RTSCam;
class MUICarSelect;

class MUIShop : public eng::Component {
 public:
  // Backdrop depths: a message over an open panel, and a dialog.
  static constexpr float MODAL_LEVEL_2 = 100.0f;
  static constexpr float MODAL_LEVEL_1 = 50.0f;

  // The back-key target of mode select, when that screen is up (it points the wallet at its
  // own); the garage's is MUICarSelect::closeDialogCallback.
  static inline std::string* modeSelectCloseDialogCallback = nullptr;

  RTSCam* rtsCam = nullptr;             // the main camera's orbit, looked up when not set
  MUICarSelect* muiCarSelect = nullptr;  // the garage, when the wallet is in it
  eng::Panel* sprite_modal_background = nullptr;
  eng::Label* totalMoneyLabel = nullptr;  // optional
  eng::GameObject* panel_purchase_success = nullptr;
  eng::GameObject* panel_popup_warning = nullptr;
  eng::Label* label_purchase_success = nullptr;
  eng::Label* label_need_cash = nullptr;

  void awake() override;
  void start() override;

  int getTotalMoney() const { return totalMoney_; }
  // Adds (negative spends). The saved total is written before the label shows it, so a
  // purchase the player saw is always a purchase kept.
  void addMoney(int amount);

  void setModalLevel(float to);
  void turnModalOn();
  void turnModalOff();

  void OpenNeedCoinPanel(int amount);
  void PressedNeedCoinNo();
  void CloseNeedCoinPanel(bool turnModalOff);
  void DeactivateNeedCoinPanel();
  void DeactivateNeedCoinPanelOnly();
  void PressedPurchaseCompletedBack();
  void setShouldTurnOffModal() { shouldTurnOffModal_ = true; }

  void slideVertical(eng::Ease etype, eng::GameObject* panel, float amount, float time, float delay,
                     bool ignoreTimeScale, bool withOnComplete, const std::string& oncomplete);

  // Points the back key of both menu screens at a method (empty: the screen's own back).
  static void setScreensCallback(const std::string& method);

 private:
  void showTotal();
  bool callNamed(const std::string& method);

  int totalMoney_ = 0;
  bool shouldTurnOffModal_ = false;
};

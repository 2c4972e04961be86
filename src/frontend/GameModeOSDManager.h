// Mode and location select ("level5"): page 0 offers the game modes, page 1 the locations.
// A mode button stores the mode in the registry and slides both pages one page width to the
// left; a location button stores the location and loads its run. The back key (and the back
// button) goes from page 1 to page 0, undoing the daily-bonus car, and from page 0 to the
// garage. Arrow keys move a visible focus between the buttons, Enter presses the focused one.
#pragma once

#include <string>
#include <vector>

#include "core/GameRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {
class Button;
class GameObject;
class Label;
}  // namespace eng
class CrossPromoLink;
class MenuItemShower;

// The wallet's modal backdrop and its not-enough-coins panel, as mode select reaches them.
// Missing (nullptr) means skipped.
class ModeSelectWallet {
 public:
  static constexpr int MODAL_LEVEL_1 = 50;
  virtual ~ModeSelectWallet() = default;
  virtual void turnModalOn() = 0;
  virtual void turnModalOff() = 0;
  virtual void setModalLevel(int level) = 0;
  virtual void PressedNeedCoinNo() = 0;
};

// Text of a stored best score: whole number, halves away from zero (812.6 -> "813").
std::string bestScoreText(float score);

class GameModeOSDManager : public eng::Component {
 public:
  // The method the back key calls while a dialog is open (see callNamed); empty: none.
  static inline std::string closeDialogCallback;

  ModeSelectWallet* muiShop = nullptr;
  CrossPromoLink* xpr = nullptr;  // the cross-promotion banners; nullptr: none
  eng::GameObject* panel_game_mode = nullptr;
  eng::GameObject* panel_locations = nullptr;
  eng::GameObject* backPanel = nullptr;
  eng::Label* bestSprintScoreNormal = nullptr;
  eng::Label* bestTimeAttackScoreNormal = nullptr;
  eng::Label* bestExtremeScoreNormal = nullptr;
  static constexpr float menuDiff = 1600.0f;  // page width: how far a page slides
  static constexpr float menuVerticalDiff = 750.0f;
  static constexpr double SLIDE_TIME = 0.4;
  int curMenuNo = 0;
  std::string curBuyingLocation;
  bool openingNextMenu = false;
  float oldCarMaxspeed = 0.0f;
  float oldCarAcceleration = 0.0f;
  float oldcarHandling = 0.0f;
  float oldCarBraking = 0.0f;
  int oldSelectedCarNo = 0;

  // Scene wiring for the dialogs and the keyboard focus.
  eng::GameObject* needPoliceCarDialog = nullptr;     // its MenuItemShower pops it
  eng::GameObject* trafficDensityDialog = nullptr;    // none in this game's scene
  eng::Label* chosenModeLabel = nullptr;              // the location page's mode line
  std::vector<eng::Button*> modeButtons;              // page 0, in focus order
  std::vector<eng::Button*> locationButtons;          // page 1
  std::vector<eng::Button*> dialogButtons;            // the need-police-car dialog
  eng::Button* backButton = nullptr;

  void awake() override;
  void start() override;
  void update() override;

  // Modes.
  void sprintPressed();
  void twoWayPressed();
  void timeAttackPressed();
  void dailyBonusPressed();
  void policeChasePressed();
  void relaxPressed() {}
  void policeChaseHiddenPressed() {}

  // Locations.
  void location1Pressed();
  void location2Pressed();
  void location3Pressed();
  void location4Pressed();
  void locationRainyPressed();
  void locationAutumnPressed();

  void nextMenu();
  void prevMenu();
  void backPressed() { prevMenu(); }
  void slide(float amount, eng::GameObject* target);
  void bringBack();

  // Leaderboard answers; the labels show the local values, as no leaderboard is asked.
  void sprintScoreRetrieved(int score);
  void timeTrialScoreRetrieved(int score);
  void extremeScoreRetrieved(int score);
  void policeChaseScoreRetrieved(int) {}
  void retrieveScoresFailed();
  void setScoreTypeLabelLocal() {}
  void setScoreTypeLabelGC() {}

  // Dialogs.
  void trafficDensityDialogOpened();
  void needPoliceCarDialogOpened();
  void trafficDensityOkPressed() {}
  void trafficDensityCancelPressed();
  void trafficDensitySliderChanged() {}
  void needPoliceCarCancelPressed();
  void needPoliceCarGaragePressed();

  // Location purchase confirmation.
  void prepareAreYouSureToBuyPanel(int amount);
  void showAreYouSureToBuyPanel();
  void disableAreYouSureToBuyPanel();
  void popupAreYouSureToBuyNoPressed();
  void hideAreYouSureToBuyPanel() {}
  void buyLocation3Pressed() {}
  void buyLocation4Pressed() {}
  void buyLocationRainyPressed() {}
  void buyLocationAutumnPressed() {}

  // Unlocks (saved; every location is selectable either way).
  void openLocation3();
  void openLocation4();
  void openLocationRainy();
  void openLocationAutumn();

  void PressedNeedCoinNo();

  // The police chase is driven in the police car: choosing it with another car, when the
  // police car has not been bought, opens the need-police-car dialog instead of the page.
  static bool needsPoliceCar();
  // Calls the method named by the back key's callback; false for an unknown name.
  bool callNamed(const std::string& method);

  // Keyboard focus: the button the arrows have reached (nullptr: none), and a move by an
  // arrow (dx, dy in -1..1) to the nearest button in that direction.
  eng::Button* focused() const;
  void moveFocus(eng::Vec2 direction);
  void pressFocused();

 private:
  void chooseMode(GameMode mode, DifficultyMode difficulty, const char* name);
  void restoreCar();
  void chooseLocation(Level level);
  void fillScoresFromStore();
  void openNeedPoliceCarDialog();
  void closeDialog(eng::GameObject* dialog);
  // The buttons the arrows move between now: the open dialog's, else the page's and back.
  std::vector<eng::Button*> focusSet() const;
  void setFocus(eng::Button* b);
  void refreshFocusFrames();

  eng::Button* focus_ = nullptr;
};

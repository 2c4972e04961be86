// The garage: one car at a time on its platform. The player steps through the catalogue,
// buys a locked car, raises the four driving stats of an owned one, opens the close-up
// showroom, paints body, wheels and glass on the colour picker, and goes on with the chosen
// car (its final stats and colours into the registry). Everything bought is saved at once.
//
// Panels are laid out where they show and parked off screen when the garage opens (740 for
// the buy dialog, 384 for the side panels, 2000 for the picker); their slides and the
// device back key's target (closeDialogCallback) carry the garage's modes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/core/Tween.h"

namespace eng {
class Button;
class Camera;
class GameObject;
class Label;
class Panel;
class ProgressBar;
struct Material;
}  // namespace eng

class CarProperties;
class CrossPromoLink;
class MUIColorPicker;
class MUIFrees;
class MUIShop;
class SoundManager;

class MUICarSelect : public eng::Component {
 public:
  // The method the device back key runs while a dialog is open; empty: none (the back key
  // leaves the garage); "wait": a panel is moving and the key is ignored.
  static inline std::string closeDialogCallback;

  SoundManager* soundManager = nullptr;
  MUIFrees* muiFrees = nullptr;
  MUIShop* muiShop = nullptr;
  MUIColorPicker* muiColorPicker = nullptr;
  eng::GameObject* sprite_background = nullptr;
  eng::Button* nextCarButton = nullptr;
  eng::Button* prevCarButton = nullptr;
  eng::Button* playButton = nullptr;
  eng::Button* backButton = nullptr;
  eng::GameObject* panel_car_properties = nullptr;
  eng::GameObject* panel_are_you_sure_to_buy = nullptr;
  eng::Label* label_are_you_sure_to_buy = nullptr;

  // Paint materials: the body of each position, the glass all cars share, one per wheel no.
  std::vector<std::shared_ptr<eng::Material>> mat_cars_body;
  std::shared_ptr<eng::Material> mat_glass;
  std::vector<std::shared_ptr<eng::Material>> mat_wheels;

  // Parallel, by garage position (the catalogue order, not car ids).
  std::vector<eng::GameObject*> cars;
  std::vector<CarProperties*> carProperties;
  std::vector<eng::GameObject*> platforms;

  eng::GameObject* panel_buttons_customize_upgrade = nullptr;
  eng::GameObject* panel_upgrade = nullptr;
  eng::GameObject* panel_customize_paint = nullptr;
  eng::GameObject* panel_customize_wheels = nullptr;  // no flow opens these two
  eng::GameObject* panel_customize_decals = nullptr;
  eng::GameObject* panel_cancel_customize_paint = nullptr;
  eng::GameObject* panel_cancel_upgrade = nullptr;
  eng::GameObject* panel_color_picker = nullptr;
  eng::GameObject* color_picker_thumb = nullptr;
  eng::Button* button_customize_paint_body = nullptr;
  eng::Button* button_customize_paint_wheel = nullptr;
  eng::Button* button_customize_paint_glass = nullptr;
  eng::GameObject* panel_apply_color_body = nullptr;
  eng::Label* label_cost_apply_color_body = nullptr;
  eng::GameObject* panel_apply_color_wheel = nullptr;
  eng::Label* label_cost_apply_color_wheel = nullptr;
  eng::GameObject* panel_apply_color_glass = nullptr;
  eng::Label* label_cost_apply_color_glass = nullptr;

  // The widgets of one stat (max speed, acceleration, handling, braking).
  struct StatRow {
    eng::Label* value_level = nullptr;  // "level/highest"
    eng::Label* value_cur = nullptr;
    eng::ProgressBar* slider_base = nullptr;
    eng::ProgressBar* slider_upgraded = nullptr;
    eng::GameObject* panel_upgrade_not_max = nullptr;
    eng::GameObject* panel_upgrade_max = nullptr;
    eng::Button* button_upgrade = nullptr;
    eng::Label* label_upgrade_cost = nullptr;
    eng::GameObject* sprite_base_indicator = nullptr;
    eng::GameObject* sprite_max_indicator = nullptr;
    int cur_upgrade_cost = 0;  // the next level's price
  };
  enum Stat { MAXSPEED = 0, ACCELERATION = 1, HANDLING = 2, BRAKING = 3 };
  StatRow stats[4];

  eng::GameObject* button_buy_car_game_money = nullptr;
  eng::GameObject* panel_car_lock = nullptr;
  eng::Label* label_car_cost = nullptr;
  eng::GameObject* sprite_new_red = nullptr;
  eng::GameObject* showroom_blocker = nullptr;
  eng::Panel* panel_showroom_closed = nullptr;
  eng::Panel* panel_showroom_opened = nullptr;
  eng::Button* button_showroom_open = nullptr;
  eng::Button* button_showroom_back = nullptr;

  eng::Camera* garageCamera = nullptr;  // the camera the showroom zooms
  CrossPromoLink* xpr = nullptr;
  // Called before a position is shown, so its car can be built when first needed.
  std::function<void(int position)> preparePosition;

  // Full scale of every stat bar, and the markers' travel along it.
  static constexpr float STAT_SCALE = 151.0f;
  static constexpr float MARKER_SPAN = 250.0f;
  static constexpr float MARKER_LEFT = -92.0f;
  static constexpr float ZOOMED_OUT_FOV = 45.0f;

  void awake() override;
  void start() override;
  void update() override;

  // Buttons.
  void PressedLeft();
  void PressedRight();
  void PressedBuy();
  void PressedAreYouSureToBuyYes();
  void PressedAreYouSureToBuyNo();
  void PressedUpgrade();
  void PressedUpgradeCancel();
  void PressedUpgradeMaxSpeed() { pressedUpgradeStat(MAXSPEED); }
  void PressedUpgradeAcceleration() { pressedUpgradeStat(ACCELERATION); }
  void PressedUpgradeHandling() { pressedUpgradeStat(HANDLING); }
  void PressedUpgradeBraking() { pressedUpgradeStat(BRAKING); }
  void PressedShowroomOpen();
  void PressedShowroomClose();
  void PressedPlay();
  void PressedPlay_WithADS() { PressedPlay(); }
  void PressedBack();
  void PressedNeedCoinNo();
  void PressedPurchaseCompletedBack();

  // Paint.
  void PressedCustomizePaint();
  void OC_CustomizePaint();
  void PressedCustomizePaintCancel();
  void OC_CustomizePaintCancel();
  void PressedPaintBody();
  void PressedPaintWheel();
  void PressedPaintGlass();
  void PressedApplyColorBody();
  void PressedApplyColorWheel();
  void PressedApplyColorGlass();
  void SetThumbPosition();
  void SetThumbPositionOffline();
  void SetActivateColorPicker(bool value);
  void OnMultiColorChangeOffline();
  void OnMultiColorChangeBody();
  void OnMultiColorChangeWheel();
  void OnMultiColorChangeGlass();

  void PremiumCar1Buyed();
  int getCurCarID() const;
  int getCarPositionByID(int carID) const;
  int curCarPosition() const { return curCar_; }
  CarProperties* current() const;

  void UpdateGUI();
  void ShowOrHideButtons();
  void UpdateIsNewCarBadge();
  void UpdateLocks() {}
  void UpdateCarLock();
  void UpdateStatCostAndGUI(Stat s);

  void CloseAreYouSurePanel();
  void DeactivateAreYouSurePanel();
  void OC_UpgradeOpen();
  void OC_UpgradeCancel();
  void OC_ShowroomOpen();
  void OC_ShowroomClose();
  void OnUpdate_ShowroomOpen(float v);
  void OnUpdate_ShowroomClose(float v);

  // Runs a method by its name (the back key's targets); false when there is none.
  bool callNamed(const std::string& method);

  void slideVertical(eng::Ease ease, eng::GameObject* panel, float amount, float time, float delay,
                     bool ignoreTimeScale, bool withOnComplete, const std::string& oncomplete);
  void slideHorizontal(eng::Ease ease, eng::GameObject* panel, float amount, float time, float delay,
                       bool ignoreTimeScale, bool withOnComplete, const std::string& oncomplete);

  // The field-of-view target of the showroom's close-up for a car id.
  static float zoomTargetFor(int carID) { return carID == 12 ? 40.0f : 30.0f; }

 private:
  void pressedUpgradeStat(Stat s);
  void step(int by);
  void showPosition(int position);
  void startLensFlare(int position);
  eng::Routine lensFlareRoutine(int position);
  eng::Routine zoomIn();
  eng::Routine zoomOut();
  void answerConfirmation(bool yes);
  void choosePaint(int type);
  void applyColor(int type);
  void previewColor(int type);
  std::function<void()> named(const std::string& method);
  eng::Material* bodyMaterial() const;
  eng::Material* wheelMaterial() const;

  int curCar_ = 0;
  int NUMBER_OF_CARS = 0;
  eng::RoutineHandle zoom_;
};

// MUIMain: the main menu's controller on the scene object "MUIMain" ("level2").
//
// The menu is one of: starting (its first half second, when the back key is off), the
// privacy consent panel, the main page, the settings page, the About page or the exit
// dialog. Each dialog slides in and out; while it slides, exitButtonReady holds the exit and
// back actions off. Behind an open dialog the backdrop (a full-screen dimmer) and an input
// blocker sit at depth MODAL_LEVEL_OPTIONS, above the main page; when the dialog closes the
// backdrop fades away and both go back to MODAL_LEVEL_MAIN, under the main page.
//
// Settings changed on the settings page take effect in the registry at once and are saved
// only when the page is closed with its back button (or the back key).
//
// The widgets are built by scenes::buildMainMenu, which sets the scene references below.
#pragma once

#include <string>

#include "core/Enums.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class CrossPromoLink;
class MenuAnalytics;
class OutboundLinks;
class ConsentService;
class SoundManager;
namespace eng {
class GameObject;
class Label;
class Sprite;
class Toggle;
class Widget;
}  // namespace eng

class MUIMain : public eng::Component {
 public:
  static constexpr int MODAL_LEVEL_MAIN = 0;
  static constexpr int MODAL_LEVEL_OPTIONS = 10;
  // How far each panel is parked from its on-screen place.
  static constexpr float PAGE_OFFSET = 910.0f;
  static constexpr float DIALOG_OFFSET = 740.0f;
  static constexpr float EXIT_TOP_OFFSET = 584.0f;
  static constexpr float EXIT_DOWN_OFFSET = 633.0f;
  static constexpr float SIDE_OFFSET = 384.0f;

  // The method the back key calls while a dialog is open; empty: none; "wait": the key is
  // ignored.
  static inline std::string closeDialogCallback;

  // Scene references (scenes::buildMainMenu) ------------------------------------------------
  SoundManager* soundManager = nullptr;
  eng::Sprite* sprite_background = nullptr;  // the backdrop
  eng::Widget* collider_helper = nullptr;    // the input blocker at the backdrop's depth
  eng::GameObject* panel_about_us = nullptr;
  eng::GameObject* panel_exit = nullptr;
  eng::GameObject* panel_exit_with_ads = nullptr;
  eng::GameObject* panel_exit_with_ads_top = nullptr;
  eng::GameObject* panel_exit_with_ads_down = nullptr;
  eng::GameObject* panel_privacy = nullptr;
  eng::GameObject* button_back_about_us = nullptr;
  eng::GameObject* button_continue_privacy = nullptr;
  eng::GameObject* panel_xpr_game1 = nullptr;
  eng::GameObject* panel_xpr_game2 = nullptr;
  eng::Widget* widget_checkbox = nullptr;
  eng::GameObject* panel_privacy_preferences_manage = nullptr;
  eng::GameObject* panel_privacy_preferences_close = nullptr;
  eng::Toggle* privacy_toggle = nullptr;
  eng::GameObject* privacy_label_accept = nullptr;
  eng::GameObject* privacy_label_reject = nullptr;
  eng::GameObject* privacy_label_check_true = nullptr;
  eng::GameObject* privacy_label_check_false = nullptr;
  eng::Sprite* privacy_continue_background = nullptr;
  eng::Vec4 privacy_color_accept{0.25f, 0.7f, 0.3f, 1.0f};
  eng::Vec4 privacy_color_reject{0.3f, 0.33f, 0.41f, 1.0f};
  eng::GameObject* panel_settings = nullptr;
  eng::GameObject* button_back_settings = nullptr;
  eng::Label* label_steering_type = nullptr;
  eng::Label* label_acceleration_type = nullptr;
  eng::Label* label_selected_gfx_quality = nullptr;
  eng::Label* label_language = nullptr;  // the language choice of the settings page
  eng::Toggle* leftHandTrafficCheckbox = nullptr;

  // Services; the no-op stand-ins of frontend/MenuLinks.h when not set.
  CrossPromoLink* xpr = nullptr;  // found on the object "XPR_Manager" when not set
  MenuAnalytics* analytics = nullptr;
  OutboundLinks* links = nullptr;
  ConsentService* consent = nullptr;

  // Engine hooks ----------------------------------------------------------------------------
  void awake() override;
  void start() override;
  void update() override;

  // Button handlers -------------------------------------------------------------------------
  void pressedPlay();
  void pressedSettings();
  void pressedSettings_WithADS() { pressedSettings(); }
  void pressedSettingsBack();
  void pressedSteeringType();
  void pressedAccelerationType();
  void pressedLeftHandTrafficActivated();
  // The settings page's language choice: the next language of the table, applied and saved.
  void pressedLanguage();
  void PressedExitOpen();
  void PressedExitNo();
  void PressedExitYes();
  void PressedExitRate();
  void PressedAboutUs();
  void PressedAboutUsBack();
  void PressedInstagram();
  void PressedYoutube();
  void PressedTwitter();
  void PressedMoreGames();
  void PressedPrivacyContinue();
  void PressedPreferencesManage();
  void PressedPreferencesClose();
  void PrivacyToggleChanged();

  // Completion callbacks --------------------------------------------------------------------
  void bringBack();
  void slideFinishToMenu();
  void OC_ExitOpened();
  void OC_ExitClosed();
  void OC_AboutUs();
  void OC_AboutUsBack();
  void OC_PrivacyOpen();
  void OC_PressedPrivacyContinue();
  void XPRReadyProcess();

  // Other operations ------------------------------------------------------------------------
  void PrivacyOpen();
  bool CheckXPRReady();
  void ModalLevel(int to);
  // Invokes the menu method of that name (the back key's dialog callback); false if unknown.
  bool callNamed(const std::string& method);
  // An analytics event with an empty label and value 0 (also for the volume controls).
  void event(const std::string& category, const std::string& action);

  // State, read by tests --------------------------------------------------------------------
  int curMenuNo = 0;
  bool menuInitialized = false;
  bool exitOpened = false;
  bool exitOpenedWithXPR = false;
  bool exitButtonReady = true;
  bool escButtonReady = false;
  int loadedTimesPlayed = 0;
  int xpr_decider = 0;
  bool privacy_accepted = false;

 private:
  eng::Routine setMenuInitialized();
  eng::Routine fadeIn(float time, int modal);
  eng::Routine fadeOut(float time, int modal);
  void backdropOn();
  void showXprPanel();
  void slideVertical(eng::GameObject* panel, float amount, float time, float delay, const std::string& oncomplete,
                     bool withOnComplete);
  void slideHorizontal(eng::GameObject* panel, float amount, float time, float delay, const std::string& oncomplete,
                       bool withOnComplete);
  void slide(eng::GameObject* panel, eng::Vec3 by, float time, float delay, const std::string& oncomplete,
             bool withOnComplete);
  void showSteering(ControllerMode mode);
  void showAcceleration(AccelerationMode mode);
  void showLanguage();

  eng::RoutineHandle fade_{};
};

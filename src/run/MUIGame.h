// MUIGame: the in-run controller on the scene object "MUIGame", one per run scene.
//
// Scoring (MUIGame.cpp): every physics step it counts distance, speed score, top-speed and
// opposite-lane bonuses, ramps the traffic cap and checks the end conditions; traffic reports
// close overtakes to playWow; at game over the tally turns the run into coins and banks them
// once. Flow (MUIGameFlow.cpp): the starting layout, the 3-2-1 countdown, the steering panels,
// pausing (button, back key, the window losing focus), the in-run options, the game-over
// screens, the post-run rewarded video and the buttons that leave the run.
//
// Time: the run step, the countdown and the game-over slides follow game time; the pause
// screens, the resume countdown and the tally follow real time, so they run while the game is
// frozen (time scale eng::Time::kPausedScale).
//
// Focus: a run never starts or goes on while the window is away. Losing the focus while
// running, during the opening count-in or during the resume count-in brings the pause page up
// at once with the game frozen; the run starts or resumes at the GO! of the count-in that
// closing the page begins.
//
// The widgets are built by scenes::buildRunHud, which sets the scene references below.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "audio/SoundManager.h"
#include "car/CarLinks.h"
#include "core/Enums.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "run/RunStats.h"
#include "traffic/TrafficLinks.h"

class CarMover;
class RandomCarSpawner;
class WarmUpGraphics;
class OptionsSliderManager;
namespace eng {
class AudioSource;
class Label;
class Sprite;
}  // namespace eng

// Platform services the run reaches. Each one is optional: a run without it offers nothing
// that needs it.

// Told when a rewarded video ends.
class RewardedVideoListener {
 public:
  virtual ~RewardedVideoListener() = default;
  virtual void RewardedAdCompletedHandler() = 0;
  virtual void RewardedAdSkippedHandler() = 0;
};

// The rewarded-video advert service (on desktop, a short sponsored break).
class RewardedVideoService {
 public:
  virtual ~RewardedVideoService() = default;
  virtual bool isReady() const = 0;
  virtual void show() = 0;
  virtual void addListener(RewardedVideoListener* l) = 0;
  virtual void removeListener(RewardedVideoListener* l) = 0;
};

// The store's rating request.
class StoreReviewService {
 public:
  virtual ~StoreReviewService() = default;
  virtual bool canRequest() const = 0;
  virtual void request() = 0;
};

// The maker's cross-promotion adverts (the "XPR_Manager" object), as the run screens ask.
class CrossPromoLink {
 public:
  virtual ~CrossPromoLink() = default;
  virtual bool IsAdReady(int jsonFileId, int wantedSlotInt, int offset) = 0;
  virtual void RefreshBanners(int jsonFileId, int wantedSlotInt, bool forceChangeActive) = 0;
};

// Text formats of the run's labels.
namespace runtext {
// Thousands grouping, as coin and score labels show numbers: 1234567 -> "1,234,567".
std::string groupThousands(long long value);
// A whole number, rounded half away from zero; 0 shows as empty text (the speed label).
std::string wholeOrEmpty(float value);
// Fixed decimals, as "f1" and "f2" print.
std::string fixed(float value, int decimals);
// The localization key's text in the current language with "%1" replaced by `value`.
std::string filled(const char* key, const std::string& value);
// A time in seconds with one decimal and the language's unit: "4.9 s".
std::string seconds(float value);
// The language's word for a number of coins: "COIN" for one, "COINS" otherwise.
std::string coinWord(long long count);
}  // namespace runtext

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int roundHalfEven(float value);

class MUIGame : public eng::Component,
                public RunHudLink,
                public RunScoreLink,
                public RunStatsSource,
                public RewardedVideoListener {
 public:
  // Income: coins per unit of each run statistic ------------------------------------------
  float MONEY_PER_MILES = 163.68f;
  float MONEY_PER_OVERTAKE = 14.77f;
  float MONEY_PER_SPEED = 7.96f;      // per second at top speed
  float MONEY_PER_OPPOSITE = 13.746f; // per second in the opposite lane
  float MONEY_PER_NEUTRALIZED_SUSPECTS = 200.0f;
  float MONEY_PER_NEUTRALIZED_SUSPECTS_INCREMENT = 100.0f;
  float MONEY_PER_CLOSE_CHASE = 12.0f;
  float MONEY_NO_CRASH_BONUS = 250.0f;
  float _multiplier = 2.0f;  // every earned amount is shown "2 x ..." and the total doubled

  // Thresholds of the run step.
  static constexpr float TOP_SPEED = 100.0f;        // top-speed and opposite-lane bonuses
  static constexpr float SPEED_SCORE_ABOVE = 60.0f;
  static constexpr float SLOW_SPEED = 26.0f;        // below it the slow-driving clock runs
  static constexpr float SLOW_DRIVING_LIMIT = 180.0f;
  static constexpr float OPPOSITE_LANE_X = 5.45f;   // beyond the centre line, for the bonus
  static constexpr float OPPOSITE_SIDE_X = 1.0f;    // for doubled close-overtake points
  static constexpr float HUD_REFRESH = 0.15f;
  static constexpr float SECONDS_PER_TRAFFIC_CAR = 13.0f;
  static constexpr int TRAFFIC_RAMP_LAST = 10;      // the last increase takes 10 to 11
  static constexpr float BONUS_PANEL_SHIFT = 256.0f;
  static constexpr float COMBO_TIME = 4.0f;
  static constexpr float WOW_TIME = 0.15f;
  static constexpr int DOUBLE_WOW_BONUS = 2000;
  // Police chase: a close chase is the suspect within this distance, ahead or behind.
  static constexpr float CLOSE_CHASE_DISTANCE = 120.0f;

  // Run state -----------------------------------------------------------------------------
  float curWowingPosX = 0.0f;
  bool isWowing = false;
  int curWowTextNo = 0;
  static inline float curScore = 0.0f;
  float curMiles = 0.0f;
  float curCloseChaseTime = 0.0f;
  float totalCloseChaseTime = 0.0f;
  int curNumNeutralizedSuspects = 0;
  int totalMoney = 0;
  int curCloseOvertakes = 0;
  float totalTimeAtTopSpeed = 0.0f;
  float totalTimeAtOpposite = 0.0f;
  int finalizedScore = 0;
  bool topSpeedIndicatorActive = false;
  bool comboIndicatorActive = false;
  bool oppositeIndicatorActive = false;
  float curOppositeTimer = 0.0f;
  float curTopSpeedTimer = 0.0f;
  int curOverTakeCombos = 0;
  float comboTimer = 0.0f;
  int curScoreModifier = 0;
  float speed = 0.0f;
  float carPosX = 0.0f;
  bool canUpdateGUITexts = false;
  float canUpdateGUITextsTimer = 0.0f;
  float activeTrafficNoTimer = 0.0f;
  int activeTrafficNo = 0;
  bool karsiSeritBonusuAlabilir = false;
  int totalMoneyFromSuspects = 0;
  float noGasPressedTimer = 0.0f;

  // Colours of the score and wow labels.
  eng::Vec4 wowYellow{1.0f, 0.78f, 0.0f, 1.0f};
  eng::Vec4 yellow{1.0f, 0.73f, 0.0f, 1.0f};
  eng::Vec4 white{1.0f, 1.0f, 1.0f, 1.0f};
  eng::Vec4 green{0.33f, 0.72f, 0.17f, 1.0f};

  // Flow state ----------------------------------------------------------------------------
  // The method the back key calls while a dialog is open (see callNamed); empty: none.
  static inline std::string closeDialogCallback;
  int curMenu = -1;          // open pause screen: -1 none, 0 the pause buttons, 1 the options
  float curTime = 0.0f;      // game seconds of RUNNING; pausing in some modes waits for 1 s
  bool paused = false;
  bool buttonsPanelOpenedWithXPR = false;
  int reward_watch = 0;      // coins offered for the post-run video
  bool exitButtonReady = false;
  bool lastButtonSetPlayed = false;

  // Scene references (scenes::buildRunHud) -------------------------------------------------
  // HUD
  eng::GameObject* hudPanel = nullptr;
  eng::GameObject* button_pause = nullptr;
  eng::Label* scoreText = nullptr;
  eng::Label* speedText = nullptr;
  eng::Label* distanceText = nullptr;
  eng::Label* countDownText = nullptr;
  eng::GameObject* combo_panel = nullptr;
  eng::GameObject* opposite_panel = nullptr;
  eng::GameObject* high_speed_panel = nullptr;
  eng::Label* combo_text = nullptr;
  eng::Label* opposite_text = nullptr;
  eng::Label* high_speed_text = nullptr;
  std::array<eng::Label*, 4> wowTexts{};
  eng::Label* wowDouble = nullptr;
  // Steering
  eng::GameObject* touchSteerPanel = nullptr;
  eng::GameObject* touchGasBrakePanel = nullptr;
  eng::GameObject* touchSteerAutoAccPanel = nullptr;
  eng::GameObject* tiltSteerPanel = nullptr;
  eng::GameObject* analogSteerPanel = nullptr;
  eng::GameObject* button_brakeForAuto = nullptr;
  eng::GameObject* button_brakeForAuto_Helper = nullptr;
  eng::Label* label_steering_type = nullptr;
  eng::Label* label_acceleration_type = nullptr;
  // Pause
  eng::GameObject* buttonsPanel = nullptr;
  eng::GameObject* moreGamesPanel = nullptr;
  eng::GameObject* optionsPanel = nullptr;
  eng::Sprite* sprite_black_fader = nullptr;  // its object carries the Panel whose depth it uses
  OptionsSliderManager* optionsSliderManager = nullptr;
  // Game over
  eng::GameObject* gameOver_All = nullptr;
  eng::GameObject* gameOver_LevelScore = nullptr;
  eng::Label* finalScore = nullptr;
  eng::GameObject* gameOver_Result = nullptr;
  eng::GameObject* gover_miles_driven = nullptr;
  eng::GameObject* gover_close_overtakes = nullptr;
  eng::GameObject* gover_time_at_top_speed = nullptr;
  eng::GameObject* gover_time_at_opposite = nullptr;
  eng::GameObject* gover_neutralized_suspects = nullptr;
  eng::GameObject* gover_close_chase_time = nullptr;
  eng::GameObject* gover_no_crash_bonus = nullptr;
  eng::Label* value_miles_driven = nullptr;
  eng::Label* value_close_overtakes = nullptr;
  eng::Label* value_time_at_top_speed = nullptr;
  eng::Label* value_time_at_opposite_direction = nullptr;
  eng::Label* value_neutralized_suspects = nullptr;
  eng::Label* value_close_chase_time = nullptr;
  eng::Label* value_earned_miles_driven = nullptr;
  eng::Label* value_earned_close_overtakes = nullptr;
  eng::Label* value_earned_time_at_top_speed = nullptr;
  eng::Label* value_earned_time_at_opposite_direction = nullptr;
  eng::Label* value_earned_neutralized_suspects = nullptr;
  eng::Label* value_earned_close_chase_time = nullptr;
  eng::Label* value_earned_no_crash_bonus = nullptr;
  eng::Label* value_total_money = nullptr;
  eng::GameObject* gameOver_Right_Money = nullptr;
  eng::Label* label_top_right_money = nullptr;
  eng::GameObject* gameOver_Buttons = nullptr;
  eng::GameObject* gameover_collider_helper = nullptr;
  // Post-run offers
  eng::GameObject* gameover_xpr = nullptr;
  eng::GameObject* gameover_watch_video = nullptr;
  eng::Label* gameover_watch_video_label = nullptr;
  eng::GameObject* panel_reward_info = nullptr;
  eng::Label* label_reward_info = nullptr;
  // Components (found at start when the scene does not set them)
  CarMover* carMover = nullptr;
  SoundManager* soundManager = nullptr;
  RandomCarSpawner* randomCarSpawner = nullptr;
  WarmUpGraphics* warmUpGraphics = nullptr;
  // Services (optional)
  RewardedVideoService* rewardedVideo = nullptr;
  StoreReviewService* storeReview = nullptr;
  CrossPromoLink* xpr = nullptr;  // found on the object "XPR_Manager" when not set

  // Engine hooks ------------------------------------------------------------------------------
  void start() override;
  void fixedUpdate() override;
  void update() override;
  void onEnable() override;
  void onDisable() override;
  void onApplicationPause(bool isPaused) override;

  // Scoring -----------------------------------------------------------------------------------
  void playWow(float posX, float carSpeed) override;
  void breakCombo() override;
  // Stores a better best score and starts the tally (the result panel has slid in).
  void setNewScore();
  void Finish();
  void increaseScoreModifier();
  void decreaseScoreModifier();
  // Counting time of one tally row, in seconds.
  static float CoinTime(int money);

  // Bonus panels
  void showComboPanel();
  void deactivateComboPanel();
  void activateOppositePanel();
  void deactivateOppositePanel();
  void activateTopSpeedPanel();
  void deactivateTopSpeedPanel();
  // Where each bonus panel rests when shown (its laid-out x) and when hidden.
  float comboShownX() const { return comboShownX_; }
  float comboHiddenX() const { return comboShownX_ - BONUS_PANEL_SHIFT; }
  float oppositeShownX() const { return oppositeShownX_; }
  float oppositeHiddenX() const { return oppositeShownX_ - BONUS_PANEL_SHIFT; }
  float topSpeedShownX() const { return topSpeedShownX_; }
  float topSpeedHiddenX() const { return topSpeedShownX_ + BONUS_PANEL_SHIFT; }

  // Police chase: the chase's counters, fed by the run step from the registry's suspect.
  void suspectNeutralized();

  // Driving input (the HUD buttons) --------------------------------------------------------
  void PressedGas(bool isPressed) override;
  void PressedBrake(bool isPressed) override;
  void PressedLeft(bool isPressed) override;
  void PressedRight(bool isPressed) override;
  void PressedSelector(bool isPressed) override;

  // Flow --------------------------------------------------------------------------------------
  void SwitchSteeringPanelTo(ControllerMode controllerMode, AccelerationMode accelerationMode);
  void PressedSteeringType();
  void PressedAccelerationType();
  void PressedPause();
  void PauseOpen();
  // The pause page at once, every pause panel in its place and the game frozen (the window
  // went away).
  void PauseOpenFast();
  void PauseClose();
  void PressedOptions();
  void PressedOptions_WithAds() { PressedOptions(); }
  void PressedOptionsOK();
  void PressedRestart();
  void PressedRestart_WithAds() { PressedRestart(); }
  void PressedGarage();
  void PressedGarage_WithAds() { PressedGarage(); }
  void PressedMainMenu();
  void PressedMainMenu_WithAds() { PressedMainMenu(); }
  void PressedWatchVideo();
  void PressedDisplayRewardDialogBack();
  void forcePause(bool showBanner);
  // The pause toggle: paused and the time scale flip together.
  void pauseWithAdmob();
  void pauseWithoutAdmob() { pauseWithAdmob(); }
  // Game over: at once (slow driving) or after the crash delay.
  void playGameOverScreen();
  void waitAndOver();
  void TotalMoneyComplete();
  void ShowXPRAndWatchVideo();
  void RewardedAdCompletedHandler() override;
  void RewardedAdSkippedHandler() override;
  // The full-screen black fader: a value tween of its alpha. fadeInOut: shown first and left
  // on, following game time; otherwise real time, hidden at the end.
  void BackgroundFader(float time, float from, float to, bool fadeInOut);
  // Calls the method named by a back-key callback; false for an unknown name.
  bool callNamed(const std::string& method);

  // What the run has earned so far (the autoplay summary).
  RunStats runStats() const override;
  bool tallyStarted() const { return tallyStarted_; }
  bool banked() const { return banked_; }

 private:
  // Scoring
  void runStep(float dt);
  void updatePoliceChase(float dt);
  void refreshHudTexts();
  bool restsAt(const eng::GameObject* panel, float x) const;
  void slidePanelX(eng::GameObject* panel, float by, float time, bool deactivateAfter);
  void playWowLabel(int index, const std::string& text, eng::Vec4 color, float x, float startY);
  void moveWowLabels(float dt);
  eng::Routine wowStarted(float posX);
  void startTally();
  eng::Routine tally();
  eng::Routine countRow(eng::GameObject* row, eng::Label* earned, int amount, int before, bool first,
                        bool blendToTotal);
  eng::Routine countNoCrashBonus(int before);
  std::string earnedText(float amount) const;
  void resetRunStats();

  // Flow
  void layOutStart();
  eng::Routine countdown();
  eng::Routine resumeCountdown();
  eng::Routine waitAndOverRoutine();
  void gameOverShow();
  void gameOverSlideIn(float time);
  void slideY(eng::GameObject* panel, float by, float time, bool realTime, std::function<void()> onComplete = {});
  void slideX(eng::GameObject* panel, float by, float time, bool realTime, std::function<void()> onComplete = {});
  void slidePauseButtonsAway(float time);
  void showSteeringPanels(ControllerMode controllerMode, AccelerationMode accelerationMode);
  void deactivateMoreGames();
  void displayRewardDialog(bool won);
  void setFaderDepth(int depth);
  bool faderOn() const;
  void setCountdown(const char* text);
  void endCountIns();
  void holdStart();
  bool pauseGateOpen() const;
  void fadeOutMenuMusic();

  float comboShownX_ = 0.0f, oppositeShownX_ = 0.0f, topSpeedShownX_ = 0.0f;
  float buttonsParkedY_ = 0.0f, moreGamesParkedY_ = 0.0f, optionsParkedY_ = 0.0f;
  eng::RoutineHandle countdownRoutine_, resumeRoutine_;
  bool countingIn_ = false;  // the opening count-in is past the warm-up and before its GO!
  bool startHeld_ = false;   // the window went away before GO!: the run waits behind the pause page
  ControllerMode shownControllerMode_ = ControllerMode::TILT;
  struct WowMotion {
    bool moving = false;
    float startY = 0.0f;
  };
  std::array<WowMotion, 5> wowMotion_{};  // the four wow labels, then the double wow
  bool tallyStarted_ = false;
  bool banked_ = false;
  int coinsBanked_ = 0;
  int crashes_ = 0;
  CarState lastCarState_ = CarState::GOING;
  bool gameOverStarted_ = false;
  PoliceState lastPoliceState_ = PoliceState::IDLE;
  bool subscribed_ = false;
};

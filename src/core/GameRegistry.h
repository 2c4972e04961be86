// The game registry: process-wide state that every scene reads and writes. It lives for the
// whole process, survives every scene load and is never saved (saved progress is Saver's);
// each component resets the fields it owns when its scene starts.
//
// The whole registry is one struct, GameRegistry, whose member initialisers are the
// process-start values; putting it back is one assignment. Its three groups keep the names
// components reach them by (GameStateManager.gameState, Globals.trafficWarmedUp,
// GlobalMenuManager.menuTimer). References to scene objects are weak handles: they read as
// null once their scene is gone.
#pragma once

#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/core/Math.h"
#include "platform/core/Weak.h"

class CarMover;
namespace eng {
class GameObject;
}

// Scene names the game loads.
namespace SceneNames {
inline constexpr const char* MAIN_MENU = "level2";
inline constexpr const char* LOADER = "level3";
inline constexpr const char* MENU_LOADER = "menu_loader";
inline constexpr const char* GARAGE = "level4";
inline constexpr const char* GARAGE_AT_CAR = "carselect_new";  // opens at openGarageWithCarOrder
inline constexpr const char* MODE_SELECT = "level5";
// Words a menu may leave in menuToLoad instead of a scene name; both mean the run scene of
// the selected location.
inline constexpr const char* GAME = "game";
inline constexpr const char* RESTART = "restart";
}  // namespace SceneNames

struct GameStateManagerState {
  // Car catalogue and police car.
  int MAX_CAR_ID = 39;  // bound of the car catalogue
  static constexpr int POLICE_GARAGE_LOCATION = 32;
  int POLICE_ID = 26;

  // Police chase: suspects summoned so far; the one on the road is aiCars[(curAINo - 1) % 5].
  int curAINo = 0;
  bool privacy_accepted = false;  // consent given since the process started
  eng::Weak<CarMover> activeAIMover;
  eng::Weak<eng::GameObject> activeAICar;
  std::vector<eng::Weak<eng::GameObject>> aiCars;  // empty until a chase builds them

  // -1: the garage opens normally; else at this garage position (the garage sets it back).
  int openGarageWithCarOrder = -1;
  int BRAKE_REMINDER_FREQUENCY = 2;
  float money_top_right_panel_x = 0.0f;
  float money_top_right_panel_y = 0.0f;
  bool iCloudEnabled = false;
  int trafficDensity = 0;  // active-traffic cap in RELAX mode
  bool joystickConnected = false;
  bool selektorEnabled = false;  // the flash button also switches the far lights
  bool hornEnabled = false;      // the flash button also sounds the horn
  bool showFree100K = false;     // the start-up coin grant was made
  // The scene the next loading scene goes on to (see sceneAfterLoader); empty for none.
  std::string menuToLoad;
  bool leftHandTrafficEnabled = false;
  CameraAngle cameraAngle = CameraAngle::THIRD_PERSON;
  GfxQuality gfxQuality = GfxQuality::LOW;
  bool isMediumDevice = false;
  int timesBrakePressed = 0;  // over the process, while RUNNING
  int timesCrashed = 0;       // over the process
  bool crashedOnce = false;   // in the current run
  bool isBackFromCarSelect = false;
  bool isBackFromGame = false;
  ControllerMode controllerMode = ControllerMode::TILT;
  AccelerationMode accelerationMode = AccelerationMode::MANUAL;
  CarState aiCarState = CarState::BLINKING;
  CarState carState = CarState::BLINKING;
  CarHitState carHitState = CarHitState::NONE;
  CarHitState aiCarHitState = CarHitState::NONE;
  PoliceState policeState = PoliceState::IDLE;
  GameState gameState = GameState::MAIN_MENU;
  GameMode gameMode = GameMode::SPRINT;
  std::string gameModeStr;  // the mode's display name
  DifficultyMode difficultyMode = DifficultyMode::TEK_YON;
  int selectedCarNo = 0;  // -1 in DAILY mode
  Level selectedLevel = Level::SUBURB;
  // Paint of the selected car, r g b a.
  eng::Vec4 car_color_body{0.0f};
  eng::Vec4 car_color_wheel{0.0f};
  eng::Vec4 car_color_glass{0.0f};
  int carMaterialNo = 1;  // livery variant of the police car
  int carWheelNo = 0;
  int carVinylNo = 0;
  // Upgrade levels of the selected car; the get* formulas below turn them into driving values.
  float carMaxspeed = 55.0f;
  float carAcceleration = 55.0f;
  float carHandling = 100.0f;
  float carBraking = 50.0f;
  bool carHasExtraLife = false;
  bool leftExtraLife = false;  // still available in this run
  int lastPlayedMusicNo = 0;
  bool graphicsWarmedUp = false;
  bool isFirstTimeUser = false;
  float accOffset = 0.0f;  // tilt calibration handed to the player car
  std::vector<eng::Vec4> aiColors;  // not read; refilled when a run scene starts

  // Driving values from the upgrade levels, in the car's speed units.
  float getMaxSpeed() const { return carMaxspeed * 1.7f + 9.0f; }
  float getAcceleration() const { return carAcceleration * 1.7f + 9.0f; }
  float getBaseStrafeSpeed() const { return carHandling * 2.95f + 710.0f; }
  float getBraking() const { return carBraking * 1.35f + 40.0f; }

  // The run scene of selectedLevel.
  std::string getSelectedLevelName() const;
  // Rain flares only at RAINY, and only above LOW quality.
  bool canShowFlares() const;

  // The registry part of a run scene's state component. At creation: hides nothing yet
  // (Globals::canHideFlares false) and refills aiColors. When first active: the player car is
  // GOING with no hit, the run is STARTING, and the extra life is armed if the car has one.
  void runSceneCreated();
  void runSceneStarted();
};

struct GlobalsState {
  int shouldUnlockFreeCarPos = 0;  // -1 for none
  bool isCriticalLowDevice = false;
  bool playedOnce = false;  // the saved PlayedOnce as read at start-up
  int timesHornUsed = 0;
  bool canHideFlares = false;
  bool trafficWarmedUp = false;  // the traffic warm-up has run in this process
  int timesGamePlayedSinceStart = 0;
  int PREMIUM_CAR1_ID = 30;  // counts as owned
  int SCIROC_CAR_ID = 20;
};

// The menu debounce: after a guarded press, further guarded presses are refused for `delay`
// seconds of real time, so pausing the game clock neither shortens nor lengthens it.
struct GlobalMenuManagerState {
  float delay = 0.75f;
  float menuTimer = 0.0f;  // remaining refusal time
  // Real time at the last tick. Kept in double: a float drifts by its rounding every frame
  // once the process has run for hours.
  double lastRealTime = 0.0;
  MenuButtonMode menuButtonMode = MenuButtonMode::Ready;

  // Once per frame, with the real (unscaled) time since process start.
  void tick(double realTimeSinceStartup);
  // A guarded press: false (do nothing) while Animating; else starts the refusal and
  // returns true (act).
  bool guardPress();
  // The variant some presses use: sets only the timer, so Animating starts with the next tick.
  bool guardPressTimerOnly();
};

// The registry: every field above at its process-start value.
struct GameRegistry {
  GameStateManagerState gameStateManager;
  GlobalsState globals;
  GlobalMenuManagerState globalMenuManager;
};

inline GameRegistry gameRegistry;
// The names the game's components use for the three groups.
inline GameStateManagerState& GameStateManager = gameRegistry.gameStateManager;
inline GlobalsState& Globals = gameRegistry.globals;
inline GlobalMenuManagerState& GlobalMenuManager = gameRegistry.globalMenuManager;

// The run scene of a location; "lvl1_yeni" for a value outside the enumeration.
const char* runSceneFor(Level level);

// The scene a loading scene goes on to: the run scene of `level` for "game" and "restart",
// else the scene named. An empty name (nothing was set) is reported and goes to the main
// menu, so the player is never left on the loading screen.
std::string sceneAfterLoader(const std::string& menuToLoad, Level level);
// The same from the registry's menuToLoad and selectedLevel.
std::string sceneAfterLoader();

// Coins granted at start-up when the saved balance is negative.
inline constexpr int START_MONEY_GRANT = 100000;

// The start-up scene's registry work before the main menu loads: the first-run flag into
// Globals::playedOnce; a negative saved balance replaced by START_MONEY_GRANT (and
// showFree100K set); the saved graphics quality into gfxQuality.
void loadStartupState();

// Puts every registry field back to its process-start value. The game never does this (the
// registry lives for the whole process); tests do, so that each case starts clean.
inline void resetGameRegistry() { gameRegistry = GameRegistry{}; }

// The game registry: process-wide state that every scene reads and writes. It lives for the
// whole process, survives every scene load and is never saved (saved progress is Saver's);
// each component resets the fields it owns when its scene starts.
//
// The fields are class-level (static) members of GameStateManager, Globals and
// GlobalMenuManager, so that any component reaches them by class name. References to scene
// objects are weak handles: they read as null once their scene is gone.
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

class GameStateManager {
 public:
  // Car catalogue and police car.
  static inline int MAX_CAR_ID = 39;  // bound of the car catalogue
  static constexpr int POLICE_GARAGE_LOCATION = 32;
  static inline int POLICE_ID = 26;

  // Police chase: suspects summoned so far; the one on the road is aiCars[(curAINo - 1) % 5].
  static inline int curAINo = 0;
  static inline bool privacy_accepted = false;  // consent given since the process started
  static inline eng::Weak<CarMover> activeAIMover;
  static inline eng::Weak<eng::GameObject> activeAICar;
  static inline std::vector<eng::Weak<eng::GameObject>> aiCars;  // empty until a chase builds them

  // -1: the garage opens normally; else at this garage position (the garage sets it back).
  static inline int openGarageWithCarOrder = -1;
  static inline int BRAKE_REMINDER_FREQUENCY = 2;
  static inline float money_top_right_panel_x = 0.0f;
  static inline float money_top_right_panel_y = 0.0f;
  static inline bool iCloudEnabled = false;
  static inline int trafficDensity = 0;  // active-traffic cap in RELAX mode
  static inline bool joystickConnected = false;
  static inline bool selektorEnabled = false;  // the flash button also switches the far lights
  static inline bool hornEnabled = false;      // the flash button also sounds the horn
  static inline bool showFree100K = false;     // the start-up coin grant was made
  // The scene the next loading scene goes on to (see sceneAfterLoader); empty for none.
  static inline std::string menuToLoad;
  static inline bool leftHandTrafficEnabled = false;
  static inline CameraAngle cameraAngle = CameraAngle::THIRD_PERSON;
  static inline GfxQuality gfxQuality = GfxQuality::LOW;
  static inline bool isMediumDevice = false;
  static inline int timesBrakePressed = 0;  // over the process, while RUNNING
  static inline int timesCrashed = 0;       // over the process
  static inline bool crashedOnce = false;   // in the current run
  static inline bool isBackFromCarSelect = false;
  static inline bool isBackFromGame = false;
  static inline ControllerMode controllerMode = ControllerMode::TILT;
  static inline AccelerationMode accelerationMode = AccelerationMode::MANUAL;
  static inline CarState aiCarState = CarState::BLINKING;
  static inline CarState carState = CarState::BLINKING;
  static inline CarHitState carHitState = CarHitState::NONE;
  static inline CarHitState aiCarHitState = CarHitState::NONE;
  static inline PoliceState policeState = PoliceState::IDLE;
  static inline GameState gameState = GameState::MAIN_MENU;
  static inline GameMode gameMode = GameMode::SPRINT;
  static inline std::string gameModeStr;  // the mode's display name
  static inline DifficultyMode difficultyMode = DifficultyMode::TEK_YON;
  static inline int selectedCarNo = 0;  // -1 in DAILY mode
  static inline Level selectedLevel = Level::SUBURB;
  // Paint of the selected car, r g b a.
  static inline eng::Vec4 car_color_body{0.0f};
  static inline eng::Vec4 car_color_wheel{0.0f};
  static inline eng::Vec4 car_color_glass{0.0f};
  static inline int carMaterialNo = 1;  // livery variant of the police car
  static inline int carWheelNo = 0;
  static inline int carVinylNo = 0;
  // Upgrade levels of the selected car; the get* formulas below turn them into driving values.
  static inline float carMaxspeed = 55.0f;
  static inline float carAcceleration = 55.0f;
  static inline float carHandling = 100.0f;
  static inline float carBraking = 50.0f;
  static inline bool carHasExtraLife = false;
  static inline bool leftExtraLife = false;  // still available in this run
  static inline int lastPlayedMusicNo = 0;
  static inline bool graphicsWarmedUp = false;
  static inline bool isFirstTimeUser = false;
  static inline float accOffset = 0.0f;  // tilt calibration handed to the player car
  static inline std::vector<eng::Vec4> aiColors;  // not read; refilled when a run scene starts

  // Driving values from the upgrade levels, in the car's speed units.
  static float getMaxSpeed() { return carMaxspeed * 1.7f + 9.0f; }
  static float getAcceleration() { return carAcceleration * 1.7f + 9.0f; }
  static float getBaseStrafeSpeed() { return carHandling * 2.95f + 710.0f; }
  static float getBraking() { return carBraking * 1.35f + 40.0f; }

  // The run scene of selectedLevel.
  static std::string getSelectedLevelName();
  // Rain flares only at RAINY, and only above LOW quality.
  static bool canShowFlares();

  // The registry part of a run scene's state component. At creation: hides nothing yet
  // (Globals::canHideFlares false) and refills aiColors. When first active: the player car is
  // GOING with no hit, the run is STARTING, and the extra life is armed if the car has one.
  static void runSceneCreated();
  static void runSceneStarted();
};

class Globals {
 public:
  static inline int shouldUnlockFreeCarPos = 0;  // -1 for none
  static inline bool isCriticalLowDevice = false;
  static inline bool playedOnce = false;  // the saved PlayedOnce as read at start-up
  static inline int timesHornUsed = 0;
  static inline bool canHideFlares = false;
  static inline bool trafficWarmedUp = false;  // the traffic warm-up has run in this process
  static inline int timesGamePlayedSinceStart = 0;
  static inline int PREMIUM_CAR1_ID = 30;  // counts as owned
  static inline int SCIROC_CAR_ID = 20;
};

// The menu debounce: after a guarded press, further guarded presses are refused for `delay`
// seconds of real time, so pausing the game clock neither shortens nor lengthens it.
class GlobalMenuManager {
 public:
  static inline float delay = 0.75f;
  static inline float menuTimer = 0.0f;  // remaining refusal time
  // Real time at the last tick. Kept in double: a float drifts by its rounding every frame
  // once the process has run for hours.
  static inline double lastRealTime = 0.0;
  static inline MenuButtonMode menuButtonMode = MenuButtonMode::Ready;

  // Once per frame, with the real (unscaled) time since process start.
  static void tick(double realTimeSinceStartup);
  // A guarded press: false (do nothing) while Animating; else starts the refusal and
  // returns true (act).
  static bool guardPress();
  // The variant some presses use: sets only the timer, so Animating starts with the next tick.
  static bool guardPressTimerOnly();
};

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
void resetGameRegistry();

#include "core/GameRegistry.h"

#include "core/Saver.h"
#include "platform/core/Log.h"

namespace {
constexpr int AI_CAR_COUNT = 5;  // the suspects of a police chase
}

std::string GameStateManager::getSelectedLevelName() { return runSceneFor(selectedLevel); }

bool GameStateManager::canShowFlares() {
  return selectedLevel == Level::RAINY && gfxQuality != GfxQuality::LOW;
}

void GameStateManager::runSceneCreated() {
  Globals::canHideFlares = false;
  aiColors.assign(AI_CAR_COUNT, eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f});
}

void GameStateManager::runSceneStarted() {
  carState = CarState::GOING;
  carHitState = CarHitState::NONE;
  gameState = GameState::STARTING;
  leftExtraLife = carHasExtraLife;
}

void GlobalMenuManager::tick(double realTimeSinceStartup) {
  menuTimer -= static_cast<float>(realTimeSinceStartup - lastRealTime);
  menuButtonMode = menuTimer >= 0.0f ? MenuButtonMode::Animating : MenuButtonMode::Ready;
  lastRealTime = realTimeSinceStartup;
}

bool GlobalMenuManager::guardPress() {
  if (menuButtonMode == MenuButtonMode::Animating) return false;
  menuButtonMode = MenuButtonMode::Animating;
  menuTimer = delay;
  return true;
}

bool GlobalMenuManager::guardPressTimerOnly() {
  if (menuButtonMode == MenuButtonMode::Animating) return false;
  menuTimer = delay;
  return true;
}

const char* runSceneFor(Level level) {
  switch (level) {
    case Level::SUBURB: return "level6";
    case Level::DESERT: return "lvl2_yeni";
    case Level::SNOW: return "lvl3_yeni";
    case Level::CITY_NIGHT: return "lvl4_yeni";
    case Level::RAINY: return "lvl5_yeni";
    case Level::AUTUMN: return "lvl6_yeni";
  }
  return "lvl1_yeni";
}

std::string sceneAfterLoader(const std::string& menuToLoad, Level level) {
  if (menuToLoad == SceneNames::GAME || menuToLoad == SceneNames::RESTART) return runSceneFor(level);
  if (menuToLoad.empty()) {
    eng::log::warn("The loading scene was given no scene to go on to; going to the main menu.");
    return SceneNames::MAIN_MENU;
  }
  return menuToLoad;
}

std::string sceneAfterLoader() {
  return sceneAfterLoader(GameStateManager::menuToLoad, GameStateManager::selectedLevel);
}

void loadStartupState() {
  Globals::playedOnce = Saver::getPlayedOnce();
  if (Saver::getTotalMoney() < 0) {
    Saver::setTotalMoney(START_MONEY_GRANT);
    GameStateManager::showFree100K = true;
  }
  GameStateManager::gfxQuality = Saver::gfxQualityFromStored(Saver::getGoogleGFXQuality());
}

void resetGameRegistry() {
  using G = GameStateManager;
  G::MAX_CAR_ID = 39;
  G::POLICE_ID = 26;
  G::curAINo = 0;
  G::privacy_accepted = false;
  G::activeAIMover.reset();
  G::activeAICar.reset();
  G::aiCars.clear();
  G::openGarageWithCarOrder = -1;
  G::BRAKE_REMINDER_FREQUENCY = 2;
  G::money_top_right_panel_x = 0.0f;
  G::money_top_right_panel_y = 0.0f;
  G::iCloudEnabled = false;
  G::trafficDensity = 0;
  G::joystickConnected = false;
  G::selektorEnabled = false;
  G::hornEnabled = false;
  G::showFree100K = false;
  G::menuToLoad.clear();
  G::leftHandTrafficEnabled = false;
  G::cameraAngle = CameraAngle::THIRD_PERSON;
  G::gfxQuality = GfxQuality::LOW;
  G::isMediumDevice = false;
  G::timesBrakePressed = 0;
  G::timesCrashed = 0;
  G::crashedOnce = false;
  G::isBackFromCarSelect = false;
  G::isBackFromGame = false;
  G::controllerMode = ControllerMode::TILT;
  G::accelerationMode = AccelerationMode::MANUAL;
  G::aiCarState = CarState::BLINKING;
  G::carState = CarState::BLINKING;
  G::carHitState = CarHitState::NONE;
  G::aiCarHitState = CarHitState::NONE;
  G::policeState = PoliceState::IDLE;
  G::gameState = GameState::MAIN_MENU;
  G::gameMode = GameMode::SPRINT;
  G::gameModeStr.clear();
  G::difficultyMode = DifficultyMode::TEK_YON;
  G::selectedCarNo = 0;
  G::selectedLevel = Level::SUBURB;
  G::car_color_body = eng::Vec4{0.0f};
  G::car_color_wheel = eng::Vec4{0.0f};
  G::car_color_glass = eng::Vec4{0.0f};
  G::carMaterialNo = 1;
  G::carWheelNo = 0;
  G::carVinylNo = 0;
  G::carMaxspeed = 55.0f;
  G::carAcceleration = 55.0f;
  G::carHandling = 100.0f;
  G::carBraking = 50.0f;
  G::carHasExtraLife = false;
  G::leftExtraLife = false;
  G::lastPlayedMusicNo = 0;
  G::graphicsWarmedUp = false;
  G::isFirstTimeUser = false;
  G::accOffset = 0.0f;
  G::aiColors.clear();

  Globals::shouldUnlockFreeCarPos = 0;
  Globals::isCriticalLowDevice = false;
  Globals::playedOnce = false;
  Globals::timesHornUsed = 0;
  Globals::canHideFlares = false;
  Globals::trafficWarmedUp = false;
  Globals::timesGamePlayedSinceStart = 0;
  Globals::PREMIUM_CAR1_ID = 30;
  Globals::SCIROC_CAR_ID = 20;

  GlobalMenuManager::delay = 0.75f;
  GlobalMenuManager::menuTimer = 0.0f;
  GlobalMenuManager::lastRealTime = 0.0;
  GlobalMenuManager::menuButtonMode = MenuButtonMode::Ready;
}

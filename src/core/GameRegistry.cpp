/*
 * Scene changes and run starts update the process-wide registry through these functions. Start-up
 * copies saved values into it, creating and starting a run scene reset the per-run fields, and the
 * loader functions turn a menu's request into a scene name. The menu guard depends on tick()
 * running each frame, since that is what lets presses through again.
 */
#include "core/GameRegistry.h"

#include "core/Saver.h"
#include "platform/core/Log.h"

namespace {
constexpr int AI_CAR_COUNT = 5;  // the suspects of a police chase
}

std::string GameStateManagerState::getSelectedLevelName() const { return runSceneFor(selectedLevel); }

bool GameStateManagerState::canShowFlares() const {
  return selectedLevel == Level::RAINY && gfxQuality != GfxQuality::LOW;
}

void GameStateManagerState::runSceneCreated() {
  gameRegistry.globals.canHideFlares = false;
  // assign() replaces the whole list, so repeated runs keep exactly five entries.
  aiColors.assign(AI_CAR_COUNT, eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f});
}

void GameStateManagerState::runSceneStarted() {
  carState = CarState::GOING;
  carHitState = CarHitState::NONE;
  gameState = GameState::STARTING;
  leftExtraLife = carHasExtraLife;
}

void GlobalMenuManagerState::tick(double realTimeSinceStartup) {
  menuTimer -= static_cast<float>(realTimeSinceStartup - lastRealTime);
  // With 0.75 s set, a tick 0.5 s later leaves 0.25 and still refuses; another 0.5 s gives -0.25
  // and Ready. Exactly 0 still refuses.
  menuButtonMode = menuTimer >= 0.0f ? MenuButtonMode::Animating : MenuButtonMode::Ready;
  lastRealTime = realTimeSinceStartup;
}

bool GlobalMenuManagerState::guardPress() {
  if (menuButtonMode == MenuButtonMode::Animating) return false;
  menuButtonMode = MenuButtonMode::Animating;
  menuTimer = delay;
  return true;
}

// Because the mode is unchanged until tick(), a second press in the same frame also passes.
bool GlobalMenuManagerState::guardPressTimerOnly() {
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
  // Reached only by values outside the enumeration; without a default label, compilers can warn
  // about an unhandled location.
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
  return sceneAfterLoader(GameStateManager.menuToLoad, GameStateManager.selectedLevel);
}

void loadStartupState() {
  Globals.playedOnce = Saver::getPlayedOnce();
  // setTotalMoney() never stores a negative balance, so once the grant is stored this condition no
  // longer holds.
  if (Saver::getTotalMoney() < 0) {
    Saver::setTotalMoney(START_MONEY_GRANT);
    GameStateManager.showFree100K = true;
  }
  GameStateManager.gfxQuality = Saver::gfxQualityFromStored(Saver::getGoogleGFXQuality());
}

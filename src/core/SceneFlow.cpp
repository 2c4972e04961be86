/*
 * Runs the timed scene changes: each routine waits a moment and then loads the next scene, while a
 * separate component feeds the clock to the menu debounce.
 */
#include "core/SceneFlow.h"

#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "platform/core/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

void StartInitialize::awake() { eng::Application::setQualityLevel(0); }

void StartInitialize::start() { startRoutine(run()); }

void StartInitialize::Init() {
  loadStartupState();
  eng::Application::setTargetFrameRate(60);
}

eng::Routine StartInitialize::run() {
  Init();
  co_await eng::seconds(START_DELAY);
  scene().load(SceneNames::MAIN_MENU);
}

void MenuLoader::start() { startRoutine(run()); }

eng::Routine MenuLoader::run() {
  co_await eng::seconds(LOAD_DELAY);
  // The destination is asked for after the wait, so the registry's latest value counts.
  scene().load(sceneAfterLoader());
}

void GlobalMenuManagerTicker::update() { GlobalMenuManager.tick(eng::Time::realtimeSinceStartup()); }

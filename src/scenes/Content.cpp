/*
 * Registers the game's texts, scenes and templates in one call and names the scene to open first.
 */
#include "scenes/Content.h"

#include "assets/EmbeddedData.h"
#include "scenes/CarPrefabs.h"
#include "scenes/GetawayCarPrefab.h"
#include "scenes/TrafficCarPrefab.h"
#include "scenes/effects/Effects.h"
#include "platform/ui/Localization.h"

namespace scenes {

void registerAll() {
  static bool done = false;
  if (done) return;
  // Set before the work starts, so a repeated call registers nothing twice.
  done = true;
  eng::Localization::get().loadFromString(assets::localizationJson());
  registerSampleScene();
  registerShowcaseScene();
  registerFlowScenes();
  registerModeSelectScene();
  registerMainMenuScene();
  registerRunScenes();
  cars::registerPlayerCars();
  suspects::registerSuspectCars();
  traffic::registerTrafficTemplates();
  effects::registerEffects();
  effects::registerCrashEffects();
  effects::registerWeatherEffects();
}

// Must match the name under which registerFlowScenes registers the start-up scene.
std::string startScene() { return "startup"; }

}  // namespace scenes

#include "content/Content.h"

#include "content/EmbeddedData.h"
#include "content/cars/CarPrefabs.h"
#include "content/effects/Effects.h"
#include "content/traffic/TrafficCar.h"
#include "platform/ui/Localization.h"

namespace content {

void registerAll() {
  static bool done = false;
  if (done) return;
  done = true;
  eng::Localization::get().loadFromString(localizationJson());
  registerSampleScene();
  registerShowcaseScene();
  registerFlowScenes();
  registerRunScenes();
  cars::registerPlayerCars();
  traffic::registerTrafficTemplates();
  effects::registerEffects();
}

std::string startScene() { return "startup"; }

}  // namespace content

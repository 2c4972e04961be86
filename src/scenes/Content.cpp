#include "scenes/Content.h"

#include "assets/EmbeddedData.h"
#include "audio/CarSounds.h"
#include "car/CarCollisionDetector.h"
#include "car/ShadowMover.h"
#include "platform/core/GameObject.h"
#include "car/SkidManager.h"
#include "car/WheelMover.h"
#include "scenes/CarPrefabs.h"
#include "scenes/effects/Effects.h"
#include "scenes/effects/WeatherEffects.h"
#include "assets/traffic/TrafficCar.h"
#include "platform/ui/Localization.h"

namespace scenes {

void registerAll() {
  static bool done = false;
  if (done) return;
  done = true;
  eng::Localization::get().loadFromString(assets::localizationJson());
  registerSampleScene();
  registerShowcaseScene();
  registerFlowScenes();
  registerRunScenes();
  assets::cars::registerPlayerCars();
  // The player car's parts that keep it on the road: wheels, shadow, skid marks, glow.
  assets::cars::addRigHook([](const assets::cars::CarRig& r) {
    r.body->add<WheelMover>();
    r.body->add<SkidManager>();
    if (r.lightGround) r.lightGround->add<ShadowMover>();
  });
  assets::traffic::registerTrafficTemplates();
  audio::addCarSoundHook();
  registerCollisionComponents();
  scenes::effects::registerEffects();
  scenes::effects::registerWeatherEffects();
}

std::string startScene() { return "startup"; }

}  // namespace scenes

/*
 * Loads the localization text, then runs the registration steps for scenes, cars, traffic, sounds,
 * collisions and effects, and names the scene to start with.
 */
#include "content/Content.h"

#include "content/EmbeddedData.h"
#include "audio/CarSounds.h"
#include "car/CarCollisionDetector.h"
#include "car/ShadowMover.h"
#include "platform/core/GameObject.h"
#include "car/SkidManager.h"
#include "car/WheelMover.h"
#include "content/cars/CarPrefabs.h"
#include "content/effects/Effects.h"
#include "content/effects/WeatherEffects.h"
#include "content/traffic/TrafficCar.h"
#include "platform/ui/Localization.h"

namespace content {

// A second call returns at once, so the rig hook below is added a single time; added twice, it
// would give one body two WheelMovers.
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
  // The player car's parts that keep it on the road: wheels, shadow, skid marks, glow.
  cars::addRigHook([](const cars::CarRig& r) {
    r.body->add<WheelMover>();
    r.body->add<SkidManager>();
    // A rig without a ground light gets no ShadowMover.
    if (r.lightGround) r.lightGround->add<ShadowMover>();
  });
  traffic::registerTrafficTemplates();
  audio::addCarSoundHook();
  registerCollisionComponents();
  effects::registerEffects();
  effects::registerWeatherEffects();
}

std::string startScene() { return "startup"; }

}  // namespace content

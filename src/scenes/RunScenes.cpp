// The six run scenes, one per location: the player car, the road and the ambient light, the
// camera, the sound manager, the graphics warm-up, the HUD and its driving buttons.
#include <string>

#include "assets/scenery/LocationLook.h"
#include "scenes/SoundManagerPrefab.h"
#include "car/CameraShakerMover.h"
#include "scenes/Content.h"
#include "scenes/RunHud.h"
#include "scenes/Road.h"
#include "core/GameRegistry.h"
#include "run/GameStateManagerComponent.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/render/Components.h"
#include "traffic/PoliceRadioController.h"
#include "traffic/RandomCarSpawner.h"
#include "world/AmbientLight.h"
#include "world/CarSnowManager.h"
#include "world/LightningFlash.h"
#include "world/WarmUpGraphics.h"
#include "world/YolManager2.h"

namespace scenes {
namespace {

// The location's ambient light and sky, kept up while the run lasts.
void addAmbientLight(eng::Scene& s, Level level) {
  const scenery::LocationLook& look = scenery::locationLook(level);
  auto* light = s.create("AmbientLight")->add<AmbientLight>();
  light->ambient = look.ambient;
  light->skyMat = SkyMaterial{look.skyTop,        look.skyHorizon, look.skyBottom,
                              look.discDirection, look.discColor,  look.discSize};
}

void buildRun(eng::Scene& s, Level level) {
  eng::Random::beginRun();  // before anything of the run draws
  GameStateManager.selectedLevel = level;
  world::applyLocationLook(level);

  eng::GameObject* cam = s.create("Main Camera");
  cam->setTag("MainCamera");
  auto* c = cam->add<eng::Camera>();
  c->fieldOfView = 60.0f;
  c->farClip = 2000.0f;
  // The chase camera's box is centred where it starts: behind and above the car's start.
  cam->transform().setPosition({0.0f, 19.0f, -62.0f});
  cam->add<CameraShakerMover>();

  addSoundManager(s);
  YolManager2* road = world::buildRoad(s, level, GameStateManager.difficultyMode == DifficultyMode::CIFT_YON, cam);
  addAmbientLight(s, level);
  // The second road set waits out of sight until it is first laid; show each of its pieces to
  // the camera once behind the opening fade, so that meeting it later costs no hitch.
  auto* warmUp = s.create("WarmUpGraphics")->add<WarmUpGraphics>();
  for (size_t set = 1; set < road->yolSetleri.size(); ++set)
    for (eng::Transform* piece : road->yolSetleri[set]->yolParcalari) warmUp->objects.push_back(piece);
  s.create("GameStateManager")->add<GameStateManagerComponent>();
  s.create("RandomCarSpawner")->add<RandomCarSpawner>();
  s.create("PoliceRadioController")->add<PoliceRadioController>();
  s.create("CarSnowManager")->add<CarSnowManager>();
  if (level == Level::RAINY) s.create("LightningFlash")->add<LightningFlash>();
  buildRunHud(s);
}

}  // namespace

void registerRunScenes() {
  for (Level l : {Level::SUBURB, Level::DESERT, Level::SNOW, Level::CITY_NIGHT, Level::RAINY, Level::AUTUMN})
    eng::Scene::registerScene(runSceneFor(l), [l](eng::Scene& s) { buildRun(s, l); });
}

}  // namespace scenes

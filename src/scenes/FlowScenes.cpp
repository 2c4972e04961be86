// The start-up scene and the two loading scenes. The menus have scenes of their own: the main
// menu (MainMenuScene.cpp), the garage (GarageScene.cpp) and mode select (ModeSelectScene.cpp).
#include <string>

#include "audio/AudioWarmUp.h"
#include "scenes/Content.h"
#include "scenes/GarageScene.h"
#include "scenes/MenuKit.h"
#include "scenes/SaveNotice.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "core/SceneFlow.h"
#include "platform/core/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "platform/ui/Widgets.h"

namespace scenes {
namespace {

using eng::Vec2;
using eng::Vec4;

const Vec4 kDeep{0.05f, 0.07f, 0.12f, 1.0f};
const Vec4 kNight{0.12f, 0.16f, 0.28f, 1.0f};

void camera(eng::Scene& s) {
  eng::GameObject* cam = s.create("Main Camera");
  cam->setTag("MainCamera");
  auto* c = cam->add<eng::Camera>();
  c->clearColor = kDeep;
  eng::EnvironmentData& env = eng::RenderSettings::environment();
  env = eng::EnvironmentData{};
  env.skyEnabled = false;
}

void buildStartup(eng::Scene& s) {
  camera(s);
  // Clips and music are made in the background from here on, so no later scene waits.
  audio::prefetchAudio();
  s.create("StartInitialize")->add<StartInitialize>();
  addSaveNotice(s);
  eng::GameObject* root = menu::screen(s, kNight, kDeep);
  menu::text(s, root, "[FFA400]RED[-]LINE", {0, 20}, 96);
}

void buildLoader(eng::Scene& s) {
  // Every run is entered through a loader: the game clock starts afresh here, so the run
  // after it starts at the same time on the same physics step whatever ran before.
  eng::Time::restartGameClock();
  camera(s);
  s.create("MenuLoader")->add<MenuLoader>();
  addSaveNotice(s);  // every move between scenes comes through here
  eng::GameObject* root = menu::screen(s, kDeep, kDeep);
  menu::text(s, root, "LOADING...", {0, 0}, 36)->setKey("label_loading");
}

}  // namespace

void registerFlowScenes() {
  eng::Scene::registerScene("startup", buildStartup);
  eng::Scene::registerScene(SceneNames::LOADER, buildLoader);
  eng::Scene::registerScene(SceneNames::MENU_LOADER, buildLoader);
  registerGarageScenes();
}

}  // namespace scenes

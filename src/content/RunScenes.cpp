// The six run scenes, one per location: the player car, the road, the camera, the sound
// manager, the HUD and its driving buttons.
#include <string>

#include "audio/SoundScene.h"
#include "car/CameraShakerMover.h"
#include "car/HudButtons.h"
#include "car/SteeringController.h"
#include "content/Content.h"
#include "content/MenuKit.h"
#include "content/RunStandIns.h"
#include "content/world/Road.h"
#include "core/GameRegistry.h"
#include "core/GameStateManagerComponent.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Components.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"
#include "traffic/PoliceRadioController.h"
#include "traffic/RandomCarSpawner.h"
#include "world/CarSnowManager.h"
#include "world/LightningFlash.h"
#include "world/YolManager2.h"

namespace content {
namespace {

using eng::Vec2;
using eng::Vec4;

// Switches the driving buttons to the steering mode in use (the arrow keys switch to touch).
class SteeringPanels : public eng::Component {
 public:
  eng::GameObject* touchPanel = nullptr;   // left / right buttons
  eng::GameObject* pedalPanel = nullptr;   // gas and brake
  // Compares each panel's own active flag with the wanted one, so setActive runs on a change of
  // mode and not on every frame. In ANALOG mode both flags are false: the left and right buttons
  // are hidden, the pedals stay, and SteeringController does the steering.
  void update() override {
    const bool touch = GameStateManager::controllerMode == ControllerMode::TOUCH;
    const bool tilt = GameStateManager::controllerMode == ControllerMode::TILT;
    if (touchPanel && touchPanel->activeSelf() != touch) touchPanel->setActive(touch);
    // In tilt mode the screen halves are the pedals.
    if (pedalPanel && pedalPanel->activeSelf() == tilt) pedalPanel->setActive(!tilt);
  }
};

template <class T>
T* hudButton(eng::Scene& s, eng::GameObject* parent, const std::string& name, Vec2 pos, Vec2 size,
             const std::string& caption, Vec4 color, eng::Anchor anchor) {
  // The button logic T goes on the same object as its face, and is returned so that the caller can
  // link it to other buttons.
  eng::GameObject* o = s.create(name, parent);
  o->transform().setLocalPosition({pos.x, pos.y, 0});
  auto* face = o->add<eng::Sprite>();
  face->size = size;
  face->color = color;
  face->cornerRadius = 18.0f;
  face->raycastTarget = true;
  face->depth = 20;
  face->anchor = anchor;
  menu::text(s, o, caption, {0, 0}, 30, 21);
  return o->add<T>();
}

void buildHud(eng::Scene& s) {
  eng::GameObject* root = s.create("UIRoot");
  root->add<eng::UIRoot>();
  eng::GameObject* mui = s.create("MUIGame");
  auto* stand = mui->add<RunControllerStandIn>();
  // Both labels start empty: RunControllerStandIn writes the speed on its updates, and the
  // count-in fills and finally hides the other.
  stand->speedLabel = menu::text(s, root, "", {0, 320}, 30, 10);
  stand->countdownLabel = menu::text(s, root, "", {0, 120}, 96, 10);

  const Vec4 pad{0.05f, 0.06f, 0.08f, 0.45f};
  // Both steering buttons hang under one panel, so a single setActive shows or hides the pair.
  eng::GameObject* touch = s.create("panel_steer_touch", root);
  auto* left = hudButton<ButtonLeft>(s, touch, "button_left", {-540, -250}, {170, 170}, "<", pad, eng::Anchor::Left);
  auto* right = hudButton<ButtonRight>(s, touch, "button_right", {-340, -250}, {170, 170}, ">", pad, eng::Anchor::Left);
  // Each button holds the other's object, so both must exist before the links are made.
  left->buttonRight = &right->gameObject();
  right->buttonLeft = &left->gameObject();
  eng::GameObject* pedals = s.create("panel_pedals", root);
  hudButton<ButtonBrake>(s, pedals, "button_brake", {340, -250}, {170, 170}, "BRAKE", pad, eng::Anchor::Right);
  hudButton<ButtonGas>(s, pedals, "button_gas", {540, -250}, {170, 170}, "GAS", Vec4(0.1f, 0.35f, 0.12f, 0.5f),
                       eng::Anchor::Right);
  // Hangs on the root and not on a panel, so a change of steering mode leaves it shown.
  hudButton<ButtonBlink>(s, root, "button_blink", {560, 260}, {110, 80}, "FLASH", pad, eng::Anchor::Right);
  // Sits on MUIGame and not on a panel it switches, so it goes on updating while they are
  // inactive.
  auto* panels = mui->add<SteeringPanels>();
  panels->touchPanel = touch;
  panels->pedalPanel = pedals;

  // Created whatever the steering mode is; its update returns early unless the mode is ANALOG.
  s.create("SteeringController")->add<SteeringController>();
}

void buildRun(eng::Scene& s, Level level) {
  // Set before anything is built, so that set-up code reading the registry finds the level of this
  // run.
  GameStateManager::selectedLevel = level;
  world::applyLocationLook(level);

  // Comes before the road, because buildRoad takes the camera as an argument.
  eng::GameObject* cam = s.create("Main Camera");
  cam->setTag("MainCamera");
  auto* c = cam->add<eng::Camera>();
  c->fieldOfView = 60.0f;
  c->farClip = 2000.0f;
  // The chase camera's box is centred where it starts: behind and above the car's start.
  cam->transform().setPosition({0.0f, 19.0f, -62.0f});
  cam->add<CameraShakerMover>();

  audio::addSoundManager(s);
  world::buildRoad(s, level, GameStateManager::difficultyMode == DifficultyMode::CIFT_YON, cam);
  s.create("GameStateManager")->add<GameStateManagerComponent>();
  // RunControllerStandIn finds this object by its name. Under another name its spawner stays null:
  // the count-in would not wait for the traffic warm-up and the traffic limit would not grow.
  s.create("RandomCarSpawner")->add<RandomCarSpawner>();
  s.create("PoliceRadioController")->add<PoliceRadioController>();
  s.create("CarSnowManager")->add<CarSnowManager>();
  if (level == Level::RAINY) s.create("LightningFlash")->add<LightningFlash>();
  buildHud(s);
}

}  // namespace

void registerRunScenes() {
  // The level is captured by value because the builder runs after this loop has ended. A new
  // location has to be added to this list too, or its scene is not registered.
  for (Level l : {Level::SUBURB, Level::DESERT, Level::SNOW, Level::CITY_NIGHT, Level::RAINY, Level::AUTUMN})
    eng::Scene::registerScene(runSceneFor(l), [l](eng::Scene& s) { buildRun(s, l); });
}

}  // namespace content

// The start-up scene, the two loading scenes and, for now, stand-in menus.
//
// TEMPORARY: "level4" (garage) below is a small stand-in so that every run can be reached;
// the garage issue replaces it with the real screen. It keeps to the real flow: every move
// goes through a loader. The main menu is MainMenuScene.cpp, mode select ModeSelectScene.cpp.
#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <memory>
#include <string>

#include "assets/cars/CarDesign.h"
#include "audio/AudioWarmUp.h"
#include "scenes/SoundManagerPrefab.h"
#include "scenes/Content.h"
#include "scenes/MenuKit.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "core/SceneFlow.h"
#include "platform/core/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "platform/ui/Widgets.h"
#include "run/MUIGame.h"

namespace scenes {
namespace {

using eng::Vec2;
using eng::Vec4;

const Vec4 kDeep{0.05f, 0.07f, 0.12f, 1.0f};
const Vec4 kNight{0.12f, 0.16f, 0.28f, 1.0f};
const Vec4 kGreen{0.22f, 0.72f, 0.32f, 1.0f};
const Vec4 kBlue{0.18f, 0.42f, 0.8f, 1.0f};
const Vec4 kGrey{0.3f, 0.32f, 0.38f, 1.0f};

void camera(eng::Scene& s) {
  eng::GameObject* cam = s.create("Main Camera");
  cam->setTag("MainCamera");
  auto* c = cam->add<eng::Camera>();
  c->clearColor = kDeep;
  eng::EnvironmentData& env = eng::RenderSettings::environment();
  env = eng::EnvironmentData{};
  env.skyEnabled = false;
}

// Moves on through a loading scene, as every menu move does. `first` runs only when the press
// is taken (not refused by the menu debounce), before the move.
void goTo(const std::string& target, const char* loader = SceneNames::LOADER, const std::function<void()>& first = {}) {
  if (!GlobalMenuManager.guardPress()) return;
  if (first) first();
  GameStateManager.menuToLoad = target;
  eng::Scene::current()->load(loader);
}

eng::GameObject* menuScreen(eng::Scene& s, const std::string& title) {
  camera(s);
  addSoundManager(s);
  s.create("GlobalMenuManager")->add<GlobalMenuManagerTicker>();
  eng::GameObject* root = menu::screen(s, kNight, kDeep);
  menu::text(s, root, title, {0, 300}, 44);
  const int coins = Saver::getTotalMoney();
  menu::text(s, root, "[FFA400]" + runtext::groupThousands(coins) + "[-] " + runtext::coinWord(coins), {480, 300},
             26);
  return root;
}

void buildStartup(eng::Scene& s) {
  camera(s);
  // Clips and music are made in the background from here on, so no later scene waits.
  audio::prefetchAudio();
  s.create("StartInitialize")->add<StartInitialize>();
  eng::GameObject* root = menu::screen(s, kNight, kDeep);
  menu::text(s, root, "[FFA400]RED[-]LINE", {0, 20}, 96);
}

void buildLoader(eng::Scene& s) {
  // Every run is entered through a loader: the game clock starts afresh here, so the run
  // after it starts at the same time on the same physics step whatever ran before.
  eng::Time::restartGameClock();
  camera(s);
  s.create("MenuLoader")->add<MenuLoader>();
  eng::GameObject* root = menu::screen(s, kDeep, kDeep);
  menu::text(s, root, "LOADING...", {0, 0}, 36)->setKey("label_loading");
}

// What the garage's Play hands the run: each stat as base + 5 x the level bought, top speed and
// acceleration 30 more.
constexpr float PLAY_SPEED_BONUS = 30.0f;

// A car's stats with the levels bought so far: top speed, acceleration, handling, braking.
std::array<float, 4> boughtStats(const assets::cars::CarDesign& d) {
  using assets::cars::statAtLevel;
  return {statAtLevel(d.baseMaxSpeed, Saver::CarMaxSpeedLevelGet(d.id), d.maxMaxSpeedUpgradeLevel),
          statAtLevel(d.baseAcceleration, Saver::CarAccelerationLevelGet(d.id), d.maxAccelerationUpgradeLevel),
          statAtLevel(d.baseHandling, Saver::CarHandlingLevelGet(d.id), d.maxHandlingUpgradeLevel),
          statAtLevel(d.baseBraking, Saver::CarBrakingLevelGet(d.id), d.maxBrakingUpgradeLevel)};
}

void playCar(const assets::cars::CarDesign& d) {
  const std::array<float, 4> stats = boughtStats(d);
  GameStateManager.carMaxspeed = stats[0] + PLAY_SPEED_BONUS;
  GameStateManager.carAcceleration = stats[1] + PLAY_SPEED_BONUS;
  GameStateManager.carHandling = stats[2];
  GameStateManager.carBraking = stats[3];
  GameStateManager.selectedCarNo = d.id;
  Saver::setLastSelectedCarID(d.id);
}

// The stand-in garage's state: the car shown and the widgets that show it.
struct GarageView {
  std::vector<const assets::cars::CarDesign*> cars;  // by garage position
  int curCar = 0;
  eng::Label* position = nullptr;
  eng::Label* name = nullptr;
  std::array<eng::Sprite*, 4> bars{};
  std::array<eng::Label*, 4> values{};
  eng::Button* prev = nullptr;
  eng::Button* next = nullptr;

  const assets::cars::CarDesign& car() const { return *cars[static_cast<size_t>(curCar)]; }

  void show() {
    const assets::cars::CarDesign& d = car();
    position->setText(std::to_string(curCar + 1) + " / " + std::to_string(cars.size()));
    std::string upper = d.name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    name->setText(upper);
    const std::array<float, 4> stats = boughtStats(d);
    for (size_t k = 0; k < stats.size(); ++k) {
      bars[k]->fillAmount = stats[k] / assets::cars::STAT_BAR_FULL;
      values[k]->setText(std::to_string(static_cast<int>(stats[k])));
    }
    prev->isEnabled = curCar > 0;
    next->isEnabled = curCar + 1 < static_cast<int>(cars.size());
  }
  void step(int by) {
    curCar = std::clamp(curCar + by, 0, static_cast<int>(cars.size()) - 1);
    show();
  }
};

// Where the garage opens: the position the registry asks for (the field is used up), else the
// last car driven, else the first.
int openingPosition(const std::vector<const assets::cars::CarDesign*>& cars) {
  const int count = static_cast<int>(cars.size());
  const int asked = GameStateManager.openGarageWithCarOrder;
  GameStateManager.openGarageWithCarOrder = -1;
  if (asked >= 0 && asked < count) return asked;
  const int last = Saver::getLastSelectedCarID();
  for (int p = 0; p < count; ++p)
    if (cars[static_cast<size_t>(p)]->id == last) return p;
  return 0;
}

eng::Sprite* bar(eng::Scene& s, eng::GameObject* parent, eng::Vec2 pos, eng::Vec2 size, eng::Vec4 color, int depth) {
  eng::GameObject* o = s.create("bar", parent);
  o->transform().setLocalPosition({pos.x, pos.y, 0});
  auto* sp = o->add<eng::Sprite>();
  sp->size = size;
  sp->color = color;
  sp->cornerRadius = size.y * 0.5f;
  sp->depth = depth;
  return sp;
}

// TEMPORARY garage: one car at a time, its stats, and Play.
void buildGarage(eng::Scene& s) {
  eng::GameObject* root = menuScreen(s, "GARAGE");
  auto view = std::make_shared<GarageView>();
  for (int id : assets::cars::garageCarIds())
    if (const assets::cars::CarDesign* d = assets::cars::findDesign(std::to_string(id))) view->cars.push_back(d);
  if (view->cars.empty()) {
    menu::text(s, root, "no cars registered", {0, 100}, 28);
    return;
  }
  view->curCar = openingPosition(view->cars);
  view->position = menu::text(s, root, "", {0, 225}, 24);
  view->position->color = {0.74f, 0.79f, 0.9f, 1.0f};
  view->name = menu::text(s, root, "", {0, 170}, 56);

  static const char* const captions[] = {"TOP SPEED", "ACCELERATION", "HANDLING", "BRAKING"};
  for (size_t k = 0; k < view->bars.size(); ++k) {
    const float y = 80.0f - static_cast<float>(k) * 58.0f;
    eng::Label* caption = menu::text(s, root, captions[k], {-370, y}, 28);
    caption->align = eng::TextAlign::Left;
    caption->pivot = {0.0f, 0.5f};
    bar(s, root, {100, y}, {360, 20}, {0.0f, 0.0f, 0.0f, 0.45f}, 5);
    view->bars[k] = bar(s, root, {100, y}, {360, 20}, {1.0f, 0.64f, 0.0f, 1.0f}, 6);
    view->values[k] = menu::text(s, root, "", {340, y}, 28);
  }
  view->prev = menu::button(s, root, "button_prev", "<", {-560, 20}, {100, 160}, kBlue, [view] { view->step(-1); });
  view->next = menu::button(s, root, "button_next", ">", {560, 20}, {100, 160}, kBlue, [view] { view->step(1); });
  menu::button(s, root, "button_play", "PLAY", {0, -200}, {320, 100}, kGreen,
               [view] { goTo(SceneNames::MODE_SELECT, SceneNames::LOADER, [view] { playCar(view->car()); }); });
  menu::button(s, root, "button_back", "BACK", {-500, -300}, {180, 70}, kGrey, [view] {
    goTo(SceneNames::MAIN_MENU, SceneNames::LOADER, [view] {
      Saver::setLastSelectedCarID(view->car().id);
      GameStateManager.isBackFromCarSelect = true;
    });
  });
  view->show();
}

}  // namespace

void registerFlowScenes() {
  eng::Scene::registerScene("startup", buildStartup);
  eng::Scene::registerScene(SceneNames::LOADER, buildLoader);
  eng::Scene::registerScene(SceneNames::MENU_LOADER, buildLoader);
  eng::Scene::registerScene(SceneNames::GARAGE, buildGarage);
  eng::Scene::registerScene(SceneNames::GARAGE_AT_CAR, buildGarage);
}

}  // namespace scenes

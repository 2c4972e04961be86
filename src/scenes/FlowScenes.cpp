// The start-up scene, the two loading scenes and, for now, stand-in menus.
//
// TEMPORARY: "level2" (main menu), "level4" (garage) and "level5" (mode and location select)
// below are small stand-ins so that every run can be reached; the menu issues replace them
// with the real screens. They keep to the real flow: every move goes through a loader.
#include <string>

#include "audio/AudioWarmUp.h"
#include "audio/SoundScene.h"
#include "scenes/Content.h"
#include "scenes/MenuKit.h"
#include "scenes/SaveNotice.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "core/SceneFlow.h"
#include "platform/core/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/render/Components.h"
#include "platform/ui/Widgets.h"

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

// Moves on through a loading scene, as every menu move does.
void goTo(const std::string& target, const char* loader = SceneNames::LOADER) {
  if (!GlobalMenuManager.guardPress()) return;
  GameStateManager.menuToLoad = target;
  eng::Scene::current()->load(loader);
}

eng::GameObject* menuScreen(eng::Scene& s, const std::string& title) {
  camera(s);
  audio::addSoundManager(s);
  s.create("GlobalMenuManager")->add<GlobalMenuManagerTicker>();
  eng::GameObject* root = menu::screen(s, kNight, kDeep);
  menu::text(s, root, title, {0, 300}, 44);
  menu::text(s, root, "[FFA400]" + std::to_string(Saver::getTotalMoney()) + "[-] coins", {480, 300}, 26);
  return root;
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
  camera(s);
  s.create("MenuLoader")->add<MenuLoader>();
  addSaveNotice(s);  // every move between scenes comes through here
  eng::GameObject* root = menu::screen(s, kDeep, kDeep);
  menu::text(s, root, "LOADING...", {0, 0}, 36);
}

// TEMPORARY main menu.
void buildMainMenu(eng::Scene& s) {
  // The saved steering choice, as the settings screen keeps it.
  if (auto mode = Saver::steeringModeFromText(Saver::getSteeringMode())) GameStateManager.controllerMode = *mode;
  eng::GameObject* root = menuScreen(s, "[FFA400]RED[-]LINE");
  menu::button(s, root, "button_play", "PLAY", {0, 0}, {300, 100}, kGreen, [] { goTo(SceneNames::GARAGE); });
  menu::button(s, root, "button_exit", "EXIT", {0, -140}, {220, 70}, kGrey, [] { eng::Application::quit(); });
}

// The player car ids the stand-in garage offers: every registered car model.
std::vector<int> garageCars() {
  std::vector<int> ids;
  for (int k = 0; k <= GameStateManager.MAX_CAR_ID; ++k)
    if (eng::Resources::hasTemplate("carsprefabs/car" + std::to_string(k))) ids.push_back(k);
  return ids;
}

// Copies a garage car's saved levels and colours into the registry, as the garage's Play does.
void selectCar(int id) {
  GameStateManager.selectedCarNo = id;
  GameStateManager.carMaxspeed = static_cast<float>(Saver::CarMaxSpeedLevelGet(id));
  GameStateManager.carAcceleration = static_cast<float>(Saver::CarAccelerationLevelGet(id));
  GameStateManager.carHandling = static_cast<float>(Saver::CarHandlingLevelGet(id));
  GameStateManager.carBraking = static_cast<float>(Saver::CarBrakingLevelGet(id));
}

// TEMPORARY garage: choose one of the models and go on.
void buildGarage(eng::Scene& s) {
  eng::GameObject* root = menuScreen(s, "CHOOSE YOUR CAR");
  const std::vector<int> ids = garageCars();
  if (ids.empty()) menu::text(s, root, "no cars registered", {0, 100}, 28);
  for (size_t i = 0; i < ids.size(); ++i) {
    const int id = ids[i];
    const float x = -450.0f + static_cast<float>(i % 4) * 300.0f;
    const float y = 150.0f - static_cast<float>(i / 4) * 120.0f;
    menu::button(s, root, "button_car" + std::to_string(id), "CAR " + std::to_string(id), {x, y}, {260, 90}, kBlue,
                 [id] {
                   selectCar(id);
                   goTo(SceneNames::MODE_SELECT);
                 });
  }
  menu::button(s, root, "button_back", "BACK", {-500, -300}, {180, 70}, kGrey, [] { goTo(SceneNames::MAIN_MENU); });
}

// TEMPORARY mode and location select on one page.
void buildModeSelect(eng::Scene& s) {
  eng::GameObject* root = menuScreen(s, "MODE AND LOCATION");
  struct ModeChoice {
    const char* caption;
    GameMode mode;
    DifficultyMode difficulty;
    const char* displayName;
  };
  static const ModeChoice modes[] = {
      {"ONE-WAY", GameMode::SPRINT, DifficultyMode::TEK_YON, "Endless (One-Way)"},
      {"TWO-WAY", GameMode::SPRINT, DifficultyMode::CIFT_YON, "Endless (Two-Way)"},
      {"TIME TRIAL", GameMode::TIME_ATTACK, DifficultyMode::TEK_YON, "Time Trial"},
      {"DAILY", GameMode::DAILY, DifficultyMode::TEK_YON, "Daily Bonus"},
      {"POLICE", GameMode::POLICE, DifficultyMode::TEK_YON, "Police Chase"},
  };
  if (GameStateManager.gameModeStr.empty()) GameStateManager.gameModeStr = modes[0].displayName;
  eng::Label* chosen = menu::text(s, root, "Mode: " + GameStateManager.gameModeStr, {0, 230}, 26);
  for (size_t i = 0; i < std::size(modes); ++i) {
    const ModeChoice m = modes[i];
    menu::button(s, root, std::string("button_mode") + std::to_string(i), m.caption,
                 {-480.0f + static_cast<float>(i) * 240.0f, 140}, {220, 70}, kBlue, [m, chosen] {
                   GameStateManager.gameMode = m.mode;
                   GameStateManager.difficultyMode = m.difficulty;
                   GameStateManager.gameModeStr = m.displayName;
                   if (m.mode == GameMode::DAILY) {
                     GameStateManager.carMaxspeed = 74;
                     GameStateManager.carAcceleration = 74;
                     GameStateManager.carHandling = 70;
                     GameStateManager.carBraking = 45;
                     GameStateManager.selectedCarNo = -1;
                   }
                   chosen->setText(std::string("Mode: ") + m.displayName);
                 });
  }
  struct Place {
    const char* caption;
    Level level;
  };
  static const Place places[] = {{"SUBURB", Level::SUBURB},         {"DESERT", Level::DESERT},
                                 {"SNOW", Level::SNOW},             {"CITY NIGHT", Level::CITY_NIGHT},
                                 {"RAINY", Level::RAINY},           {"AUTUMN", Level::AUTUMN}};
  for (size_t i = 0; i < std::size(places); ++i) {
    const Place p = places[i];
    menu::button(s, root, std::string("button_location") + std::to_string(i), p.caption,
                 {-400.0f + static_cast<float>(i % 3) * 400.0f, -20.0f - static_cast<float>(i / 3) * 130.0f},
                 {320, 100}, kGreen, [p] {
                   GameStateManager.selectedLevel = p.level;
                   // The suburb button names its scene; the others ask for "the game".
                   if (p.level == Level::SUBURB)
                     goTo(runSceneFor(Level::SUBURB), SceneNames::LOADER);
                   else
                     goTo(SceneNames::GAME, SceneNames::MENU_LOADER);
                 });
  }
  menu::button(s, root, "button_back", "BACK", {-500, -300}, {180, 70}, kGrey, [] { goTo(SceneNames::GARAGE); });

  // Steering: tilt (Q/E or the right mouse button on desktop), on-screen buttons, or the stick.
  struct Steering {
    const char* caption;
    ControllerMode mode;
  };
  static const Steering steerings[] = {
      {"TILT", ControllerMode::TILT}, {"BUTTONS", ControllerMode::TOUCH}, {"STICK", ControllerMode::ANALOG}};
  eng::Label* steerLabel = menu::text(s, root, std::string("Steering: ") + Saver::toText(GameStateManager.controllerMode),
                                      {-100, -300}, 24);
  for (size_t i = 0; i < std::size(steerings); ++i) {
    const Steering st = steerings[i];
    menu::button(s, root, std::string("button_steer") + std::to_string(i), st.caption,
                 {120.0f + static_cast<float>(i) * 180.0f, -300}, {160, 60}, kGrey, [st, steerLabel] {
                   GameStateManager.controllerMode = st.mode;
                   Saver::setSteeringMode(Saver::toText(st.mode));
                   steerLabel->setText(std::string("Steering: ") + Saver::toText(st.mode));
                 });
  }
}

}  // namespace

void registerFlowScenes() {
  eng::Scene::registerScene("startup", buildStartup);
  eng::Scene::registerScene(SceneNames::LOADER, buildLoader);
  eng::Scene::registerScene(SceneNames::MENU_LOADER, buildLoader);
  eng::Scene::registerScene(SceneNames::MAIN_MENU, buildMainMenu);
  eng::Scene::registerScene(SceneNames::GARAGE, buildGarage);
  eng::Scene::registerScene(SceneNames::GARAGE_AT_CAR, buildGarage);
  eng::Scene::registerScene(SceneNames::MODE_SELECT, buildModeSelect);
}

}  // namespace scenes

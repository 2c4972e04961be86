// The way from the garage to the road as a new player takes it: a fresh data folder, the
// garage's Play, the mode screen and a run, driven through the game's input path. Also the
// garage's opening position and the mode screen's daily car.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "assets/cars/CarDesign.h"
#include "car/CarMover.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/render/Components.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"
#include "assets/cars/GarageCatalogue.h"
#include "run/MUIGame.h"
#include "scenes/CarPrefabs.h"
#include "scenes/Content.h"

namespace {

namespace cars = assets::cars;
namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kEmptyRoad = "garage_test_empty_road";

// The garage's entry at a position, and the model it shows.
const cars::GarageEntry& entryAt(int garagePosition) {
  return cars::garageCatalogue().at(static_cast<size_t>(garagePosition));
}
const cars::CarDesign& designAt(int garagePosition) {
  return *cars::findDesign(std::to_string(entryAt(garagePosition).carID));
}

class GarageToRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "redline-garage-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dataDir_ = tmpl;
    store_ = eng::openPrefStore(dataDir_);
    eng::Prefs::set(store_.get());
    eng::Application::setHeadless(true);
    scenes::registerAll();
    if (!eng::Scene::hasScene(kEmptyRoad)) eng::Scene::registerScene(kEmptyRoad, [](eng::Scene&) {});
    resetGameRegistry();
    eng::Random::seed(3);
    engine_ = std::make_unique<eng::Engine>();
    engine_->setInputSource(&driver_);
  }
  void TearDown() override {
    engine_.reset();
    eng::Prefs::set(nullptr);
    store_.reset();
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
    resetGameRegistry();
  }

  eng::Scene& scene() { return engine_->scene(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->frame(kFrame);
  }
  // Frames until the named scene is up (through its loader); false after five seconds.
  bool reach(const std::string& name) {
    for (int i = 0; i < 300 && scene().name() != name; ++i) frames(1);
    return scene().name() == name;
  }
  // A press on a menu button as the UI root delivers it, after the menu debounce of the
  // previous press has run out.
  void click(const std::string& button) {
    frames(50);
    eng::GameObject* o = eng::GameObject::find(button);
    ASSERT_NE(o, nullptr) << button << " in " << scene().name();
    eng::UIRoot::sendClick(o);
    frames(1);
  }
  // Whether the screen shows a label with exactly this text.
  static bool shows(const std::string& text) {
    for (eng::Label* l : eng::GameObject::find("UIRoot")->getAllInChildren<eng::Label>())
      if (l->text() == text) return true;
    return false;
  }

  app::AutoDriver driver_;  // presses keys only while a run is on
  fs::path dataDir_;
  std::unique_ptr<eng::PrefStore> store_;
  std::unique_ptr<eng::Engine> engine_;
};

// PLAY on the main menu, the garage's Play on the car it opens with, one-way in the suburb,
// driven by the autoplay driver through the arrow keys (it brakes behind traffic when boxed
// in): the car pulls away from 25, reaches the top speed its stats give within four minutes
// and stays ahead of the camera all the while.
TEST_F(GarageToRunTest, FreshProfileDrivesItsFirstCarUpToTopSpeed) {
  ASSERT_TRUE(scene().loadNow(scenes::startScene()));
  ASSERT_TRUE(reach(SceneNames::MAIN_MENU));
  click("button_play");
  ASSERT_TRUE(reach(SceneNames::GARAGE));
  click("button_play");
  ASSERT_TRUE(reach(SceneNames::MODE_SELECT));

  const cars::GarageEntry& first = entryAt(0);
  EXPECT_EQ(GameStateManager.selectedCarNo, first.carID);
  EXPECT_FLOAT_EQ(GameStateManager.carMaxspeed, first.baseMaxSpeed + 30.0f);
  EXPECT_FLOAT_EQ(GameStateManager.carAcceleration, first.baseAcceleration + 30.0f);
  EXPECT_FLOAT_EQ(GameStateManager.carHandling, first.baseHandling);
  EXPECT_FLOAT_EQ(GameStateManager.carBraking, first.baseBraking);
  EXPECT_EQ(Saver::getLastSelectedCarID(), first.carID);

  click("button_mode_2");      // time trial: a crash puts the car back; the location page slides in meanwhile
  click("button_location_0");  // suburb
  ASSERT_TRUE(reach("level6"));
  eng::GameObject* body = eng::GameObject::findWithTag("vcontroller");
  ASSERT_NE(body, nullptr);
  CarMover* car = body->get<CarMover>();
  ASSERT_NE(car, nullptr);
  for (int i = 0; i < 600 && GameStateManager.gameState != GameState::RUNNING; ++i) frames(1);
  ASSERT_EQ(GameStateManager.gameState, GameState::RUNNING);

  const float top = car->getMaxSpeed();
  EXPECT_FLOAT_EQ(top, GameStateManager.getMaxSpeed());
  EXPECT_GT(top, MUIGame::TOP_SPEED) << "a first car earns the top-speed bonus";
  float fastest = 0.0f;
  double reachedAt = -1.0;
  for (int i = 0; i < 240 * 60 && reachedAt < 0.0; ++i) {
    frames(1);
    ASSERT_EQ(GameStateManager.gameState, GameState::RUNNING) << "at " << i * kFrame << " s";
    fastest = std::max(fastest, car->getSpeed());
    if (car->getSpeed() >= top - 0.1f) reachedAt = i * kFrame;
    // The camera runs on past a crashed car (it is put back ahead of it): only a car that
    // drives must stay ahead of the camera.
    if (GameStateManager.carState == CarState::GOING) {
      ASSERT_GT(car->getPosZ(), eng::Camera::main()->transform().position().z) << "at " << i * kFrame << " s";
    }
  }
  EXPECT_GT(fastest, car->baseSpeed + 50.0f);
  EXPECT_GE(reachedAt, 0.0) << "fastest " << fastest << " of " << top;
  for (int i = 0; i < 240 && GameStateManager.carState != CarState::GOING; ++i) frames(1);
  frames(120);
  EXPECT_GT(car->getPosZ(), eng::Camera::main()->transform().position().z);
}

// Every car of the garage, fresh and with every level bought, gets from Play the stats the
// garage shows plus 30 on top speed and acceleration, and with the gas held reaches that top
// speed, above the top-speed bonus, within 45 s.
TEST_F(GarageToRunTest, EveryGarageCarFreshOrUpgradedReachesItsTopSpeed) {
  const int count = static_cast<int>(cars::garageCatalogue().size());
  for (int p = 0; p < count; ++p) {
    const cars::CarDesign& d = designAt(p);
    const cars::GarageEntry& e = entryAt(p);
    Saver::CarAvailableSet(d.id, true);  // bought: Play takes only owned cars
    for (bool upgraded : {false, true}) {
      SCOPED_TRACE(d.name + (upgraded ? " upgraded" : " fresh"));
      // A stored level past the highest counts as the highest.
      const int stored = upgraded ? 99 : 0;
      Saver::CarMaxSpeedLevelSet(d.id, stored);
      Saver::CarAccelerationLevelSet(d.id, stored);
      Saver::CarHandlingLevelSet(d.id, stored);
      Saver::CarBrakingLevelSet(d.id, stored);
      GameStateManager.openGarageWithCarOrder = p;
      ASSERT_TRUE(scene().loadNow(SceneNames::GARAGE));
      click("button_play");
      ASSERT_EQ(GameStateManager.selectedCarNo, d.id);
      auto expected = [upgraded](float base, float highest) { return base + (upgraded ? 5.0f * highest : 0.0f); };
      EXPECT_FLOAT_EQ(GameStateManager.carMaxspeed, expected(e.baseMaxSpeed, e.maxMaxSpeedUpgradeLevel) + 30.0f);
      EXPECT_FLOAT_EQ(GameStateManager.carAcceleration,
                      expected(e.baseAcceleration, e.maxAccelerationUpgradeLevel) + 30.0f);
      EXPECT_FLOAT_EQ(GameStateManager.carHandling, expected(e.baseHandling, e.maxHandlingUpgradeLevel));
      EXPECT_FLOAT_EQ(GameStateManager.carBraking, expected(e.baseBraking, e.maxBrakingUpgradeLevel));

      // The car itself on an empty road, the gas held on the steer buttons' mode (no touch
      // pedals to let go of it).
      ASSERT_TRUE(scene().loadNow(kEmptyRoad));
      scene().beginBuild();
      eng::GameObject* root = eng::Resources::instantiateIn(scene(), cars::prefabPath(d.key));
      scene().endBuild();
      ASSERT_NE(root, nullptr);
      CarMover* car = root->getInChildren<CarMover>(true);
      ASSERT_NE(car, nullptr);
      car->setEnabled(true);
      GameStateManager.gameState = GameState::RUNNING;
      GameStateManager.controllerMode = ControllerMode::TOUCH;
      frames(1);
      car->setGasPressed(true);
      const float top = car->getMaxSpeed();
      EXPECT_FLOAT_EQ(top, GameStateManager.getMaxSpeed());
      EXPECT_GT(top, MUIGame::TOP_SPEED);
      double t = 0.0;
      while (car->getSpeed() < top - 0.1f && t < 45.0) {
        frames(1);
        t += kFrame;
      }
      EXPECT_GE(car->getSpeed(), top - 0.1f) << "after " << t << " s";
      GameStateManager.gameState = GameState::MAIN_MENU;
    }
  }
}

}  // namespace

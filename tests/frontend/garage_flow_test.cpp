// From the garage into a run: the bought, upgraded and painted car is the one the run builds,
// with its stats and colours, and all of it is still there after a restart.
#include <gtest/gtest.h>

#include "car/CarMover.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "frontend/CarProperties.h"
#include "frontend/MUICarSelect.h"
#include "frontend/MUIColorPicker.h"
#include "frontend/MUIShop.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Components.h"
#include "scenes/Content.h"

namespace {

class GarageFlowTest : public ::testing::Test {
 protected:
  eng::MemoryPrefStore prefs;
  void SetUp() override {
    resetGameRegistry();
    eng::Prefs::set(&prefs);
    eng::Application::setHeadless(true);
    scenes::registerAll();
  }
  void TearDown() override {
    eng::Prefs::set(nullptr);
    resetGameRegistry();
    MUICarSelect::closeDialogCallback.clear();
  }
};

TEST_F(GarageFlowTest, TheBoughtUpgradedPaintedCarDrivesTheRun) {
  Saver::setTotalMoney(20000);
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
  };
  ASSERT_TRUE(scene.loadNow("level4"));
  frames(2);
  MUICarSelect* garage = scene.findObjectOfType<MUICarSelect>();
  ASSERT_NE(garage, nullptr);
  garage->PressedRight();
  garage->PressedRight();  // the first car to buy
  const int id = garage->getCurCarID();
  garage->PressedBuy();
  frames(20);
  garage->PressedAreYouSureToBuyYes();
  frames(20);
  garage->PressedUpgradeMaxSpeed();
  garage->PressedUpgradeMaxSpeed();
  CarProperties* car = garage->current();
  const float topSpeed = car->getCurMaxSpeed();
  EXPECT_EQ(topSpeed, car->baseMaxSpeed + 10.0f);
  garage->PressedCustomizePaint();
  frames(20);
  garage->muiColorPicker->SetThumbPosition({150.0f, 10.0f, 0.0f});  // a colour, as a drag would
  garage->PressedApplyColorBody();
  const eng::Vec4 paint = GameStateManager.car_color_body;
  const int left = garage->muiShop->getTotalMoney();
  EXPECT_EQ(left, 20000 - car->cost - 500 - 1000 - car->paintBodyCost);
  garage->PressedCustomizePaintCancel();
  frames(20);

  garage->PressedPlay();
  EXPECT_EQ(GameStateManager.selectedCarNo, id);
  EXPECT_FLOAT_EQ(GameStateManager.carMaxspeed, topSpeed + 30.0f);
  // Mode select's choice, then the run.
  GameStateManager.gameMode = GameMode::SPRINT;
  GameStateManager.selectedLevel = Level::SUBURB;
  GameStateManager.menuToLoad = "level6";
  scene.load("level3");
  frames(20);
  ASSERT_EQ(scene.name(), "level6");
  eng::GameObject* body = eng::GameObject::findWithTag("vcontroller");
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->get<CarMover>()->getMaxSpeed(), (topSpeed + 30.0f) * 1.7f + 9.0f);
  bool painted = false;
  for (const auto& m : body->get<eng::MeshRenderer>()->materials)
    if (m && m->name.find("body") != std::string::npos) painted = m->color == paint;
  EXPECT_TRUE(painted) << "the body wears the garage's paint";

  // A new launch: the garage opens on that car, bought, upgraded and painted.
  resetGameRegistry();
  ASSERT_TRUE(scene.loadNow("level4"));
  frames(2);
  garage = scene.findObjectOfType<MUICarSelect>();
  EXPECT_EQ(garage->getCurCarID(), id);
  EXPECT_TRUE(garage->current()->available);
  EXPECT_EQ(garage->current()->getMaxSpeedLevel(), 2);
  EXPECT_EQ(GameStateManager.car_color_body, paint);
  EXPECT_EQ(garage->muiShop->getTotalMoney(), left);
}

}  // namespace

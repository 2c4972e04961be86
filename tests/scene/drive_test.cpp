// A player's path from start-up to the road: the start-up scene, the main menu, a loader and
// a one-way endless run, driven with the keyboard.
#include <gtest/gtest.h>

#include "car/CarMover.h"
#include "scenes/Content.h"
#include "core/GameRegistry.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/render/Components.h"

namespace {

class DriveTest : public ::testing::Test {
 protected:
  eng::MemoryPrefStore prefs;
  void SetUp() override {
    resetGameRegistry();
    eng::Prefs::set(&prefs);
    eng::Application::setHeadless(true);
    scenes::registerAll();
  }
  void TearDown() override { eng::Prefs::set(nullptr); }
};

TEST_F(DriveTest, StartUpToASprintRunThatReachesThirdGearBetweenTheEdges) {
  eng::Engine engine;
  eng::ScriptedInput input;
  engine.setInputSource(&input);
  eng::Scene& scene = engine.scene();
  ASSERT_TRUE(scene.loadNow(scenes::startScene()));
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
  };
  frames(36);  // the start-up scene waits 0.5 s
  EXPECT_EQ(scene.name(), "level2");

  // What the mode and location screens leave behind for a one-way run in the suburb.
  GameStateManager.gameMode = GameMode::SPRINT;
  GameStateManager.difficultyMode = DifficultyMode::TEK_YON;
  GameStateManager.selectedLevel = Level::SUBURB;
  GameStateManager.menuToLoad = "level6";
  scene.load("level3");
  frames(2);
  EXPECT_EQ(scene.name(), "level3");
  frames(15);  // the loader waits 0.2 s
  ASSERT_EQ(scene.name(), "level6");

  eng::GameObject* body = eng::GameObject::findWithTag("vcontroller");
  ASSERT_NE(body, nullptr);
  CarMover* car = body->get<CarMover>();
  ASSERT_NE(car, nullptr);
  frames(180);  // the count-in
  ASSERT_EQ(GameStateManager.gameState, GameState::RUNNING);
  EXPECT_FLOAT_EQ(car->getSpeed(), car->baseSpeed);

  const uint64_t now = eng::Time::frameCount();
  input.keyDown(now + 1, eng::Key::Up);
  frames(600);  // ten seconds of gas
  EXPECT_EQ(GameStateManager.controllerMode, ControllerMode::TOUCH) << "the arrow keys switch to touch steering";
  EXPECT_EQ(car->curGear, 3);
  EXPECT_GT(car->getSpeed(), 75.0f);
  EXPECT_LE(std::abs(car->getPosX()), 42.25f - car->getHalfWidth());
  // The camera follows: the car is still in front of it.
  EXPECT_GT(car->getPosZ(), eng::Camera::main()->transform().position().z);
}

}  // namespace

// Thirty game minutes of a run at speed: the road ahead never ends before the fog does.
#include <gtest/gtest.h>

#include "app/Autoplay.h"
#include "content/Content.h"
#include "core/GameRegistry.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/render/Components.h"
#include "world/YolManager2.h"

namespace {

TEST(LongDriveTest, TheNextRoadPieceIsAlwaysAheadOfTheCamera) {
  eng::MemoryPrefStore prefs;
  eng::Prefs::set(&prefs);
  eng::Application::setHeadless(true);
  content::registerAll();
  resetGameRegistry();
  eng::Random::seed(21);
  app::AutoplayTarget t;
  t.mode = GameMode::TIME_ATTACK;  // a crash only resets the car: the drive goes the distance
  t.level = Level::DESERT;
  eng::Engine engine;
  app::AutoDriver driver;
  engine.setInputSource(&driver);
  ASSERT_TRUE(engine.scene().loadNow(app::prepareAutoplay(t)));
  for (int i = 0; i < 60 && engine.scene().name() != "lvl2_yeni"; ++i) engine.frame(1.0 / 60.0);
  ASSERT_EQ(engine.scene().name(), "lvl2_yeni");
  YolManager2* yol = eng::GameObject::find("YolManager2")->get<YolManager2>();
  ASSERT_NE(yol, nullptr);
  const float fogEnd = eng::RenderSettings::environment().fogEnd;
  float nearest = 1e9f;
  float travelled = 0.0f;
  const float startZ = eng::Camera::main()->transform().position().z;
  for (int f = 0; f < 60 * 60 * 30; ++f) {
    engine.frame(1.0 / 60.0);
    const float camZ = eng::Camera::main()->transform().position().z;
    nearest = std::min(nearest, yol->farEndZ() - camZ);
    ASSERT_GT(yol->farEndZ() - camZ, fogEnd) << "the road ends in sight at frame " << f;
    travelled = camZ - startZ;
  }
  // Far enough to have gone round both road sets many times.
  EXPECT_GT(travelled, 100000.0f);
  EXPECT_GT(nearest, fogEnd);
  eng::Prefs::set(nullptr);
}

}  // namespace

// The static scenery of every run scene: each road piece merged into one mesh per material
// set, the waiting road set shown to the camera behind the opening fade and put back, and the
// night level's parked cars.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/render/Components.h"
#include "../support/autoplay_drive.h"
#include "world/MeshCombiner.h"
#include "world/WarmUpGraphics.h"
#include "world/YolManager2.h"

namespace {

class RunSceneryTest : public ::testing::TestWithParam<Level> {
 protected:
  test_support::AutoplayDrive game;  // only its set-up: the scene is loaded directly
  void SetUp() override {
    GameStateManager.gameMode = GameMode::SPRINT;
    GameStateManager.selectedLevel = GetParam();
    ASSERT_TRUE(game.engine.scene().loadNow(runSceneFor(GetParam())));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) game.frame();
  }
  YolManager2* road() const { return eng::GameObject::find("YolManager2")->get<YolManager2>(); }
};

TEST_P(RunSceneryTest, EveryRoadPieceDrawsOneMeshPerMaterialSet) {
  const auto& sets = road()->yolSetleri;
  ASSERT_EQ(sets.size(), 2u);
  for (const YolSet* set : sets)
    for (eng::Transform* piece : set->yolParcalari) {
      SCOPED_TRACE(piece->gameObject().name());
      eng::GameObject* fixed = piece->gameObject().findChild("static");
      ASSERT_NE(fixed, nullptr);
      const MeshCombiner* combiner = fixed->get<MeshCombiner>();
      ASSERT_NE(combiner, nullptr);
      EXPECT_FALSE(combiner->Enabled) << "merged at load";
      // What still draws under the piece: only the merged targets, one per material set.
      std::vector<const eng::MeshRenderer*> drawn;
      for (const eng::MeshRenderer* r : fixed->getAllInChildren<eng::MeshRenderer>(false))
        if (r->enabled()) drawn.push_back(r);
      ASSERT_FALSE(drawn.empty());
      EXPECT_EQ(drawn.size(), combiner->MergedObjects.size());
      for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(&drawn[i]->gameObject(), combiner->MergedObjects[i]);
        EXPECT_FALSE(drawn[i]->mesh->indices.empty());
        for (size_t j = 0; j < i; ++j)
          EXPECT_FALSE(MeshCombiner::sameSet(drawn[i]->materials, drawn[j]->materials)) << i << " and " << j;
      }
      // The merged asphalt still lies under the piece: from its near end to its far end.
      const eng::Bounds b = drawn[0]->worldBounds();
      EXPECT_NEAR(b.min.z, piece->position().z, 1.0f);
      EXPECT_GE(b.max.z, piece->position().z + 399.0f);
    }
}

TEST_P(RunSceneryTest, TheWaitingRoadSetIsWarmedUpBeforeTheFadeAndPutBack) {
  auto* warm = eng::GameObject::find("WarmUpGraphics")->get<WarmUpGraphics>();
  ASSERT_NE(warm, nullptr);
  const auto& waiting = road()->yolSetleri[1]->yolParcalari;
  ASSERT_EQ(warm->objects, waiting);
  std::map<eng::Transform*, eng::Vec3> home;
  for (eng::Transform* t : waiting) home[t] = t->position();
  const eng::Transform& car = eng::GameObject::findWithTag("vcontroller")->transform();

  // Each piece is shown beside the car for one frame, in order.
  std::vector<size_t> shown;
  for (int f = 0; f < 30 && !GameStateManager.graphicsWarmedUp; ++f) {
    frames(1);
    for (size_t i = 0; i < waiting.size(); ++i)
      if (waiting[i]->position().x == WarmUpGraphics::SHOW_X) {
        EXPECT_NEAR(waiting[i]->position().z, car.position().z, 3.0f) << "where the car was a frame ago";
        shown.push_back(i);
      }
    EXPECT_EQ(GameStateManager.gameState, GameState::STARTING);
  }
  ASSERT_TRUE(GameStateManager.graphicsWarmedUp);
  EXPECT_EQ(shown, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
  for (eng::Transform* t : waiting) EXPECT_EQ(t->position(), home[t]) << t->gameObject().name();
  frames(200);  // the count-in goes on as usual
  EXPECT_EQ(GameStateManager.gameState, GameState::RUNNING);
}

INSTANTIATE_TEST_SUITE_P(Locations, RunSceneryTest,
                         ::testing::Values(Level::SUBURB, Level::DESERT, Level::SNOW, Level::CITY_NIGHT,
                                           Level::RAINY, Level::AUTUMN));

TEST(NightCarsTest, OneParkedCarPerSideStandsOnTheNightLevelAndTheRestWaitOutOfSight) {
  test_support::AutoplayDrive game;
  for (Level level : {Level::SUBURB, Level::CITY_NIGHT}) {
    SCOPED_TRACE(static_cast<int>(level));
    GameStateManager.selectedLevel = level;
    ASSERT_TRUE(game.engine.scene().loadNow(runSceneFor(level)));
    game.frame();
    YolManager2* yol = eng::GameObject::find("YolManager2")->get<YolManager2>();
    if (level != Level::CITY_NIGHT) {
      EXPECT_TRUE(yol->leftCars.empty());
      EXPECT_TRUE(yol->rightCars.empty());
      continue;
    }
    for (const auto* cars : {&yol->leftCars, &yol->rightCars}) {
      ASSERT_GE(cars->size(), 2u);
      const eng::Vec3 spot = cars == &yol->leftCars ? yol->leftCarPosition : yol->rightCarPosition;
      int standing = 0;
      for (eng::Transform* t : *cars) {
        EXPECT_FALSE(t->gameObject().getAllInChildren<eng::MeshRenderer>().empty());
        if (t->localPosition() == spot) ++standing;
        else EXPECT_EQ(t->localPosition(), eng::Vec3(0.0f, 0.0f, -10000.0f));
      }
      EXPECT_EQ(standing, 1);
      // Beside the road, not on it.
      EXPECT_GT(std::abs(spot.x), 50.0f);
    }
  }
}

// The parked cars change only where nobody can see it: behind the camera or beyond the fog.
TEST(NightCarsTest, TheParkedCarsChangeOutOfSight) {
  test_support::AutoplayDrive drive;
  // Time trial: a crash only resets the car, so the drive goes on.
  ASSERT_TRUE(drive.start(GameMode::TIME_ATTACK, Level::CITY_NIGHT, 5));
  YolManager2* yol = eng::GameObject::find("YolManager2")->get<YolManager2>();
  const float fogEnd = eng::RenderSettings::environment().fogEnd;
  auto standing = [](const std::vector<eng::Transform*>& cars, eng::Vec3 spot) -> eng::Transform* {
    for (eng::Transform* c : cars)
      if (c->localPosition() == spot) return c;
    return nullptr;
  };
  auto outOfSight = [&](const eng::Transform* car) {
    const float ahead = car->position().z - eng::Camera::main()->transform().position().z;
    return ahead < -40.0f || ahead > fogEnd + 20.0f;  // a car is about 31 long
  };
  eng::Transform* left = standing(yol->leftCars, yol->leftCarPosition);
  eng::Transform* right = standing(yol->rightCars, yol->rightCarPosition);
  int changes = 0;
  for (int f = 0; f < 60 * 240; ++f) {
    drive.frame();
    for (auto [shown, cars, spot] : {std::tuple{&left, &yol->leftCars, yol->leftCarPosition},
                                     std::tuple{&right, &yol->rightCars, yol->rightCarPosition}}) {
      eng::Transform* now = standing(*cars, spot);
      ASSERT_NE(now, nullptr) << "one car stands on each side at frame " << f;
      if (now == *shown) continue;
      ++changes;
      EXPECT_TRUE(outOfSight(now)) << "frame " << f;
      *shown = now;
    }
  }
  EXPECT_GE(changes, 4) << "several cycles of the road were driven";
}

}  // namespace

// The road treadmill: order of recycling, set changes, weather emitters and thunder timing.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "world/YolManager2.h"

using namespace eng;

namespace {

class YolTest : public ::testing::Test {
 protected:
  Engine engine;
  Scene& scene = engine.scene();
  YolManager2* yol = nullptr;
  std::vector<Transform*> setA, setB;

  // A 3-piece set repeated twice, then a 4-piece set once; pieces 100 apart.
  void build(std::vector<int> repeats = {2, 1}) {
    scene.beginBuild();
    auto makeSet = [&](const char* name, int n, std::vector<Transform*>& out) {
      GameObject* s = scene.create(name);
      auto* ys = s->add<YolSet>();
      for (int i = 0; i < n; ++i) {
        GameObject* p = scene.create(std::string(name) + std::to_string(i), s);
        p->transform().setPosition({5.0f, 0.0f, -5000.0f});  // anywhere: the manager lays them
        ys->yolParcalari.push_back(&p->transform());
        out.push_back(&p->transform());
      }
      return ys;
    };
    YolSet* a = makeSet("a", 3, setA);
    YolSet* b = makeSet("b", 4, setB);
    setA[0]->setPosition({0, 0, 0});
    yol = scene.create("YolManager2")->add<YolManager2>();
    yol->yolSetleri = {a, b};
    yol->yolRepeats = repeats;
    yol->yollarArasiFark = 100.0f;
    yol->yolFarkToPass = 50.0f;
    scene.endBuild();
  }
  // Drives the camera forward and records which pieces end up where.
  void driveTo(float z) {
    for (float c = 0; c <= z; c += 5.0f) yol->recycle(c);
  }
  static std::vector<float> zs(const std::vector<Transform*>& ts) {
    std::vector<float> out;
    for (Transform* t : ts) out.push_back(t->position().z);
    return out;
  }
};

TEST_F(YolTest, FirstRepetitionMovesEachPassedPieceToTheFarEnd) {
  build();
  EXPECT_EQ(zs(setA), (std::vector<float>{0, 100, 200}));
  driveTo(50);  // past piece 0
  EXPECT_EQ(zs(setA), (std::vector<float>{300, 100, 200}));
  driveTo(250);
  EXPECT_EQ(zs(setA), (std::vector<float>{300, 400, 500}));
  EXPECT_EQ(yol->curYolRepeat, 2);
}

TEST_F(YolTest, LastRepetitionLaysTheNextSetAndThenCyclesBack) {
  build();
  driveTo(250);  // first repetition done: a at 300, 400, 500
  driveTo(350);  // passing piece 0 of the last repetition lays set b behind the farthest piece
  EXPECT_EQ(zs(setB), (std::vector<float>{600, 700, 800, 900}));
  EXPECT_EQ(zs(setA), (std::vector<float>{300, 400, 500})) << "the last repetition stays put";
  driveTo(550);  // after the third piece, b becomes current
  EXPECT_EQ(yol->activeYolSetNo, 1);
  // b is repeated once: passing its piece 0 lays a again after it, b never recycles.
  driveTo(650);
  EXPECT_EQ(zs(setA), (std::vector<float>{1000, 1100, 1200}));
  EXPECT_EQ(zs(setB), (std::vector<float>{600, 700, 800, 900}));
  driveTo(950);
  EXPECT_EQ(yol->activeYolSetNo, 0);
}

TEST_F(YolTest, TheRoadIsAlwaysAheadOfTheCameraOnALongDrive) {
  build({3, 2});
  yol->cameraTransform = nullptr;
  // At most one piece per step, camera moving at top speed: 200 * 3.23 * 0.02 ≈ 13 units a step.
  for (float c = 0; c < 200000.0f; c += 13.0f) {
    yol->recycle(c);
    ASSERT_GT(yol->farEndZ(), c + 250.0f) << "at camera z " << c;
  }
}

TEST_F(YolTest, WeatherEmittersLeapfrogAndThunderKeepsItsRhythm) {
  build();
  scene.beginBuild();
  GameObject* fx0 = scene.create("fx0");
  GameObject* fx1 = scene.create("fx1");
  scene.endBuild();
  yol->fxParticles[0] = fx0;
  yol->fxParticles[1] = fx1;
  yol->initParticlePositions();
  EXPECT_FLOAT_EQ(fx0->transform().position().z, 0.0f);
  EXPECT_FLOAT_EQ(fx1->transform().position().z, 100.0f);
  GameObject* cam = scene.create("cam");
  yol->cameraTransform = &cam->transform();
  yol->rainOn = true;
  cam->transform().setPosition({0, 0, 60});
  engine.frame(0.02);
  engine.frame(0.02);
  EXPECT_FLOAT_EQ(fx0->transform().position().z, 200.0f) << "the nearer emitter jumps ahead of the other";
  EXPECT_EQ(yol->activefxNo, 1);

  // Thunder: the first after about 10 s (plus its 0.75 s sound delay), then 4..19 s apart.
  Random::seed(5);
  cam->transform().setPosition({0, 0, -1000});  // stop the treadmill
  std::vector<double> times;
  int seen = 0;
  for (int f = 0; f < 60 * 120; ++f) {
    engine.frame(1.0 / 60.0);
    if (yol->thundersPlayed > seen) {
      seen = yol->thundersPlayed;
      times.push_back(Time::time());
    }
  }
  ASSERT_GE(times.size(), 5u);
  EXPECT_NEAR(times[0], 10.75, 0.1);
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 4.0 - 0.05);
    EXPECT_LE(times[i] - times[i - 1], 19.0 + 0.1);
  }
}

}  // namespace

// The ambient light and sky of a level: applied when first active, both put back on a frame
// the sky is not the level's; and every run scene has one with its location's look.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "../support/autoplay_drive.h"
#include "assets/scenery/LocationLook.h"
#include "core/GameRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Components.h"
#include "world/AmbientLight.h"

using eng::EnvironmentData;
using eng::RenderSettings;
using eng::Vec3;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The six values stand in the order used for the run scenes below: top, horizon, bottom, disc
// direction, disc colour, disc size. The disc size is not zero, so the case that sets it to zero
// is a real change.
const SkyMaterial kSky{{0.1f, 0.2f, 0.9f}, {0.7f, 0.8f, 0.9f}, {0.5f, 0.5f, 0.6f},
                       {0.0f, 0.4f, 0.9f}, {1.0f, 0.9f, 0.8f}, 2.5f};
const Vec3 kAmbient{0.3f, 0.35f, 0.4f};

// The environment is global and outlives a test, so it is reset on both sides. Without that, an
// ambient or sky left by one test would be the starting state of the next.
class AmbientLightTest : public ::testing::Test {
 protected:
  eng::Engine engine;
  void SetUp() override { RenderSettings::reset(); }
  void TearDown() override { RenderSettings::reset(); }

  // The fields are filled in before endBuild(), so the component has its values by the time it can
  // become active. Nothing shows in the environment until the caller runs a frame.
  AmbientLight* build(std::optional<SkyMaterial> sky) {
    eng::Scene& s = engine.scene();
    s.beginBuild();
    auto* light = s.create("AmbientLight")->add<AmbientLight>();
    light->ambient = kAmbient;
    light->skyMat = sky;
    s.endBuild();
    return light;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
};

TEST_F(AmbientLightTest, AppliesTheAmbientAndTheSkyWhenFirstActive) {
  EnvironmentData& env = RenderSettings::environment();
  env.skyEnabled = false;
  build(kSky);
  EXPECT_NE(env.ambient, kAmbient) << "nothing before the component is active";
  frames(1);
  EXPECT_EQ(env.ambient, kAmbient);
  EXPECT_EQ(SkyMaterial::of(env), kSky);
}

// Each case applies the light with one frame, changes the environment, then lets a second frame
// react. The ambient is changed in all cases, so only the sky change decides whether it comes
// back.
TEST_F(AmbientLightTest, PutsBothBackWhenTheSkyChanges) {
  struct Case {
    const char* change;
    std::function<void(EnvironmentData&)> apply;
    // Refers to the ambient only. The sky must equal kSky after the second frame in every case,
    // since the last case never altered it.
    bool putBack;
  };
  const Case cases[] = {
      {"sky colour", [](EnvironmentData& e) { e.skyTop = Vec3(1.0f, 0.0f, 0.0f); }, true},
      {"horizon", [](EnvironmentData& e) { e.skyHorizon = Vec3(0.0f); }, true},
      {"sky off", [](EnvironmentData& e) { e.skyEnabled = false; }, true},
      {"disc", [](EnvironmentData& e) { e.skyDiscSize = 0.0f; }, true},
      // The sky is what is watched: an ambient changed alone stays.
      {"ambient alone", [](EnvironmentData&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    RenderSettings::reset();
    AmbientLight* light = build(kSky);
    frames(1);
    EnvironmentData& env = RenderSettings::environment();
    const Vec3 otherAmbient{0.9f, 0.1f, 0.1f};
    env.ambient = otherAmbient;
    c.apply(env);
    frames(1);
    EXPECT_EQ(env.ambient, c.putBack ? kAmbient : otherAmbient);
    EXPECT_EQ(SkyMaterial::of(env), kSky);
    // All cases share one engine, so the light is destroyed and a frame run before the next case
    // builds its own. A light left over would also write to the environment.
    eng::GameObject::destroy(&light->gameObject());
    frames(1);
  }
}

TEST_F(AmbientLightTest, WithoutASkyTheSceneKeepsItsOwn) {
  EnvironmentData& env = RenderSettings::environment();
  env.skyTop = Vec3(0.2f, 0.9f, 0.2f);
  // Taken before the light exists, so the later comparisons are with the scene's sky and not with
  // something the light wrote.
  const std::optional<SkyMaterial> sceneSky = SkyMaterial::of(env);
  build(std::nullopt);
  frames(1);
  EXPECT_EQ(env.ambient, kAmbient);
  EXPECT_EQ(SkyMaterial::of(env), sceneSky);
  // Its sky is not "none", so the ambient is held every frame.
  env.ambient = Vec3(0.0f);
  frames(1);
  EXPECT_EQ(env.ambient, kAmbient);
  EXPECT_EQ(SkyMaterial::of(env), sceneSky);
}

// --- The run scenes --------------------------------------------------------------------------

class RunSceneAmbientTest : public ::testing::TestWithParam<Level> {
 protected:
  test_support::AutoplayDrive game;  // only its set-up: the scene is loaded directly
  void SetUp() override {
    GameStateManager.gameMode = GameMode::SPRINT;
    GameStateManager.selectedLevel = GetParam();
    // A fatal failure in SetUp makes the framework skip the test body, so the body can rely on a
    // loaded scene. The mode and level are set before the load.
    ASSERT_TRUE(game.engine.scene().loadNow(runSceneFor(GetParam())));
  }
  void TearDown() override { RenderSettings::reset(); }
};

TEST_P(RunSceneAmbientTest, HasOneAmbientLightWithItsLocationsLookAndPutsTheSkyBack) {
  const scenery::LocationLook& look = scenery::locationLook(GetParam());
  const SkyMaterial lookSky{look.skyTop,        look.skyHorizon, look.skyBottom,
                            look.discDirection, look.discColor,  look.discSize};
  int count = 0;
  AmbientLight* light = nullptr;
  for (const auto& o : game.engine.scene().objects())
    for (AmbientLight* a : o->getAll<AmbientLight>()) {
      ++count;
      light = a;
    }
  // Must be fatal: with no light found the pointer is still null and the next line reads through
  // it.
  ASSERT_EQ(count, 1);
  EXPECT_EQ(light->ambient, look.ambient);
  EXPECT_EQ(light->skyMat, lookSky);

  game.frame();
  EnvironmentData& env = RenderSettings::environment();
  // A copy, while env is a reference to the live settings. The last check needs the values from
  // before the change.
  const EnvironmentData shown = env;
  EXPECT_EQ(env.ambient, look.ambient);
  EXPECT_EQ(SkyMaterial::of(env), lookSky);
  // The location keeps its light and fog as the scene set them.
  EXPECT_EQ(env.fogColor, look.fogColor);
  EXPECT_EQ(env.sunColor, look.sunColor);

  env.skyTop = Vec3(1.0f, 0.0f, 1.0f);
  env.ambient = Vec3(0.0f);
  game.frame();
  EXPECT_EQ(SkyMaterial::of(env), lookSky);
  EXPECT_EQ(env.ambient, look.ambient);
  EXPECT_EQ(env.skyTop, shown.skyTop);
}

INSTANTIATE_TEST_SUITE_P(Locations, RunSceneAmbientTest, ::testing::ValuesIn(scenery::allLevels()),
                         [](const ::testing::TestParamInfo<Level>& i) {
                           // The name becomes part of the test name, so each location needs a
                           // unique one made of letters, digits or underscores.
                           return std::string(scenery::locationLook(i.param).name);
                         });

}  // namespace

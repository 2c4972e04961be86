// Weather and spray: the four effect templates, the wheel spray per level and device, the
// lightning that comes before its thunder, and the graphics warm-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scenes/CarPrefabs.h"
#include "scenes/effects/Effects.h"
#include "world/Effects.h"
#include "core/GameRegistry.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/render/Components.h"
#include "world/CarSnowManager.h"
#include "world/LightningFlash.h"
#include "world/WarmUpGraphics.h"
#include "world/YolManager2.h"

using namespace eng;
namespace fx = ::effects;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Keeps the process-wide state the weather reads (registry, headless flag, environment)
// from leaking between cases.
class WeatherFixture : public ::testing::Test {
 protected:
  // Declaration order matters here: `scene` binds to `engine.scene()`, so `engine` has to be
  // constructed first. `wasHeadless` is read at construction, before a test can change the flag,
  // and TearDown writes it back.
  Engine engine;
  Scene& scene = engine.scene();
  bool wasHeadless = Application::headless();

  void SetUp() override {
    resetGameRegistry();
    RenderSettings::reset();
    // Tests create effects by path through `make`, so the registration has to come before the
    // first `make` call.
    scenes::effects::registerWeatherEffects();
  }
  void TearDown() override {
    resetGameRegistry();
    RenderSettings::reset();
    Application::setHeadless(wasHeadless);
  }
  // EXPECT is used because gtest's fatal ASSERT macros only work in functions returning void. A
  // failed load is reported here but still returns null, so callers that dereference the result
  // check it themselves.
  GameObject* make(const std::string& path) {
    GameObject* o = Resources::instantiateIn(scene, path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  // A null object gives an empty list, so a template that failed to load counts as a budget of 0
  // in the quality test, where 0 < 0 then fails.
  static std::vector<ParticleSystem*> systems(GameObject* o) {
    return o ? o->getAllInChildren<ParticleSystem>(true) : std::vector<ParticleSystem*>{};
  }
  // Reads the particles back through the billboards handed to the renderer, so positions are
  // tested as they would be drawn, with the emitter's own position already included.
  static std::vector<Billboard> particles(ParticleSystem* ps) {
    BillboardBatch b;
    ps->appendBillboards(b);
    return b.billboards;
  }
};

// --- the templates -------------------------------------------------------------------------

using WeatherEffects = WeatherFixture;

TEST_F(WeatherEffects, WeatherVolumesFillTheirStretchOfRoadAheadOfTheEmitter) {
  Application::setHeadless(true);  // no pre-warming: the test fills them itself
  for (const char* path : {fx::SNOW_FX, fx::RAIN_FX}) {
    SCOPED_TRACE(path);
    GameObject* root = make(path);
    ASSERT_NE(root, nullptr);
    // The emitter stands at z 1000 rather than at the origin, so particles that ignored its
    // position would miss the expected range. The loop below subtracts the same 1000 from z, while
    // y stays absolute because the height limits are world heights.
    root->transform().setPosition({0.0f, YolManager2::WEATHER_HEIGHT, 1000.0f});
    ParticleSystem* main = systems(root).front();
    EXPECT_FALSE(main->worldSpace) << "the flakes must jump with the emitter";
    main->play();
    main->simulate(main->lifetime * 1.25f);  // as long as the oldest flake lives
    const std::vector<Billboard> ps = particles(main);
    ASSERT_GT(ps.size(), static_cast<size_t>(main->maxParticles) / 3) << "it emits";
    // The extremes start far outside any expected position, so the first particle replaces all
    // four. The size check above guarantees there is at least one.
    float minZ = 1e9f, maxZ = -1e9f, maxY = -1e9f, minY = 1e9f;
    for (const Billboard& b : ps) {
      minZ = std::min(minZ, b.position.z - 1000.0f);
      maxZ = std::max(maxZ, b.position.z - 1000.0f);
      minY = std::min(minY, b.position.y);
      maxY = std::max(maxY, b.position.y);
    }
    // The emitter's stretch and no more (a little drift), with its near and far ends filled.
    EXPECT_GT(minZ, fx::kWeatherBoxStart - 25.0f);
    EXPECT_LT(minZ, fx::kWeatherBoxStart + 20.0f);
    EXPECT_LT(maxZ, fx::kWeatherBoxStart + fx::kWeatherBoxLength + 25.0f);
    EXPECT_GT(maxZ, fx::kWeatherBoxStart + fx::kWeatherBoxLength - 20.0f);
    // Falling from above the chase camera's view down past the road (the camera is 19 up).
    EXPECT_GT(maxY, 60.0f);
    EXPECT_LT(minY, 19.0f);
  }
}

TEST_F(WeatherEffects, WeatherIsReadyWhenTheRunStartsAndCostsNothingHeadless) {
  for (bool headless : {false, true}) {
    // The flag has to be set before `make`, because the filling under test happens while the
    // effect is being created: neither `play` nor `simulate` is called in this test.
    Application::setHeadless(headless);
    for (const char* path : {fx::SNOW_FX, fx::RAIN_FX}) {
      SCOPED_TRACE(std::string(path) + (headless ? " headless" : " windowed"));
      ParticleSystem* main = systems(make(path)).front();
      if (headless)
        EXPECT_EQ(main->particleCount(), 0);
      else
        EXPECT_GT(main->particleCount(), main->maxParticles / 2) << "already falling at the start";
    }
  }
}

TEST_F(WeatherEffects, ParticleBudgetIsBoundedAndSmallerAtLowQuality) {
  Application::setHeadless(true);
  for (const char* path : {fx::SNOW_FX, fx::RAIN_FX, fx::SNOW_SPLASH_FX, fx::SNOW_SMOKE_FX}) {
    SCOPED_TRACE(path);
    // Quality is set before the effect is made because the particle limit is read straight after
    // creation. The sum covers every system in the hierarchy, so a template split into several
    // systems is still measured as a whole.
    auto budget = [&](GfxQuality q) {
      GameStateManager.gfxQuality = q;
      int total = 0;
      for (ParticleSystem* ps : systems(make(path))) total += ps->maxParticles;
      return total;
    };
    const int high = budget(GfxQuality::HIGH);
    const int low = budget(GfxQuality::LOW);
    EXPECT_LT(low, high);
    EXPECT_GT(low, 0);
    EXPECT_LE(high, 3000) << "two of these are on screen at once";
  }
}

// The wheel effects emit with the wheel's speed: nothing while the car stands at the start.
TEST_F(WeatherEffects, SprayEmitsWithTheWheelsSpeed) {
  struct Case {
    float unitsPerSecond;
    float rateFraction;
  };
  // The rate grows with speed up to 194 units per second and is capped from there: 97 / 194 gives
  // 0.5 of the base rate, while 485 would give 2.5 and stays at 1.
  const Case cases[] = {{0.0f, 0.0f}, {97.0f, 0.5f}, {194.0f, 1.0f}, {485.0f, 1.0f}};
  for (const char* path : {fx::SNOW_SPLASH_FX, fx::SNOW_SMOKE_FX}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(path) + " at " + std::to_string(c.unitsPerSecond));
      GameObject* o = make(path);
      ASSERT_NE(o, nullptr);
      auto* follow = o->get<fx::SprayBySpeed>();
      ParticleSystem* ps = o->get<ParticleSystem>();
      ASSERT_NE(follow, nullptr);
      ASSERT_NE(ps, nullptr);
      EXPECT_TRUE(ps->worldSpace) << "the spray stays on the road behind the car";
      // `follow` takes the distance moved and the time it took, not a speed. At 97 units per
      // second the step is 97 * 0.02 = 1.94 units, which divided by 0.02 s gives 97 again.
      follow->follow(Vec3(0.0f, 0.0f, c.unitsPerSecond * 0.02f), 0.02f);
      // The tolerance is 1% of the base rate rather than of the expected value, so it still leaves
      // some room when the expected rate is 0.
      EXPECT_NEAR(ps->emissionRate, follow->baseRate * c.rateFraction, follow->baseRate * 0.01f);
      ps->play();
      ps->simulate(0.2f);
      if (c.rateFraction == 0.0f)
        EXPECT_EQ(ps->particleCount(), 0);
      else
        EXPECT_GT(ps->particleCount(), 0);
      // A frame without time (the pause) keeps the rate instead of dividing by zero.
      const float rate = ps->emissionRate;
      follow->follow(Vec3(0.0f), 0.0f);
      EXPECT_EQ(ps->emissionRate, rate);
    }
  }
}

TEST_F(WeatherEffects, SprayIsDraggedAlongBehindAFastWheel) {
  GameObject* o = make(fx::SNOW_SMOKE_FX);
  auto* follow = o->get<fx::SprayBySpeed>();
  ParticleSystem* ps = o->get<ParticleSystem>();
  follow->follow(Vec3(0.0f, 0.0f, 485.0f * 0.02f), 0.02f);
  EXPECT_GT(ps->velocity.z, 0.0f) << "moving with the car for a moment";
  EXPECT_LT(ps->velocity.z, 485.0f) << "but slower, so it trails behind";
  // A jump (the car put back after a crash) does not fling the spray across the map.
  follow->follow(Vec3(0.0f, 0.0f, 5000.0f), 0.02f);
  // Taken literally, 5000 units in 0.02 s would be 250000 units per second, so this bound holds
  // only if the jump is limited or ignored.
  EXPECT_LT(ps->velocity.z, 800.0f);
}

// --- the car spray ---------------------------------------------------------------------------

class WeatherCarSpray : public WeatherFixture {
 protected:
  // Index order is shared with the manager's `splashes` and `smokes`: 0 and 1 are the front
  // wheels, 2 and 3 the rear, with 0 being FL, 2 RL and 3 RR.
  GameObject* anchors[4] = {};
  CarSnowManager* manager = nullptr;

  // Set `selectedLevel` before calling this, since the manager chooses its effects during the
  // frames run at the end. Those two frames let its startup finish before a test looks at the
  // results.
  void build() {
    Application::setHeadless(true);
    scene.beginBuild();
    GameObject* car = scene.create("car");
    car->transform().setPosition({10.0f, 0.0f, 500.0f});
    for (int i = 0; i < 4; ++i) {
      anchors[i] = scene.create(assets::cars::part::SNOW_ANCHORS[i], car);
      // Odd indices go to +x and the first two to the front, so index 0 lands at (-5, 0.3, 12) and
      // index 3 at (5, 0.3, -10). Four distinct places expose an effect attached to the wrong
      // wheel.
      anchors[i]->transform().setLocalPosition({i % 2 ? 5.0f : -5.0f, 0.3f, i < 2 ? 12.0f : -10.0f});
      // The anchors are turned by 0, 7, 14 and 21 degrees. An effect that ignored its anchor's
      // rotation would show up from index 1 on, as cos 7° is about 0.9925, below the 0.9999 the
      // pose test asks for.
      anchors[i]->transform().setLocalEulerAngles({0.0f, 7.0f * static_cast<float>(i), 0.0f});
    }
    manager = scene.create("CarSnowManager")->add<CarSnowManager>();
    scene.endBuild();
    engine.frame(kFrame);
    engine.frame(kFrame);
  }
  static bool shown(GameObject* o) { return o && o->activeInHierarchy(); }
};

TEST_F(WeatherCarSpray, SprayByLevelQualityAndDevice) {
  struct Case {
    Level level;
    GfxQuality quality;
    bool medium;
    bool made;     // any effect created
    bool rain;     // the rain variant: grey rear spray only
  };
  // Snow sprays at both qualities, rain only at high, and a medium device gets nothing even at
  // high quality. The remaining four levels have no spray at all.
  const Case cases[] = {
      {Level::SNOW, GfxQuality::LOW, false, true, false},
      {Level::SNOW, GfxQuality::HIGH, false, true, false},
      {Level::RAINY, GfxQuality::HIGH, false, true, true},
      {Level::RAINY, GfxQuality::LOW, false, false, false},
      {Level::SNOW, GfxQuality::HIGH, true, false, false},
      {Level::RAINY, GfxQuality::HIGH, true, false, false},
      {Level::SUBURB, GfxQuality::HIGH, false, false, false},
      {Level::DESERT, GfxQuality::HIGH, false, false, false},
      {Level::CITY_NIGHT, GfxQuality::HIGH, false, false, false},
      {Level::AUTUMN, GfxQuality::HIGH, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(static_cast<int>(c.level)) + " quality " +
                 std::to_string(static_cast<int>(c.quality)) + (c.medium ? " medium device" : ""));
    Engine local;  // a fresh scene per case
    Scene& s = local.scene();
    // The registry is process-wide, so a new engine does not clear it. The reset must come before
    // the three assignments below, or it would wipe the case's settings.
    resetGameRegistry();
    GameStateManager.selectedLevel = c.level;
    GameStateManager.gfxQuality = c.quality;
    GameStateManager.isMediumDevice = c.medium;
    s.beginBuild();
    GameObject* a[4];
    for (int i = 0; i < 4; ++i) a[i] = s.create(assets::cars::part::SNOW_ANCHORS[i]);
    auto* m = s.create("CarSnowManager")->add<CarSnowManager>();
    s.endBuild();
    local.frame(kFrame);
    local.frame(kFrame);

    // The anchors are expected to be found in every case, including those where no effect is made.
    // Here they have no car as parent, so the lookup must not depend on one.
    EXPECT_EQ(m->snow_splash_dummy_FL, a[0]);
    EXPECT_EQ(m->snow_splash_dummy_RR, a[3]);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(m->splashes[i] != nullptr, c.made) << "splash " << i;
      EXPECT_EQ(m->smokes[i] != nullptr, c.made) << "smoke " << i;
    }
    if (!c.made) {
      // Counting children catches an effect that was attached to an anchor without being stored in
      // the manager's arrays.
      for (GameObject* anchor : a) EXPECT_EQ(anchor->transform().childCount(), 0);
      // Everything below dereferences the effects, which are null in these cases.
      continue;
    }
    for (int i = 0; i < 4; ++i) {
      // In rain all eight effects exist, but the splashes and the two front smokes are inactive.
      // Only smokes 2 and 3 are visible.
      EXPECT_EQ(shown(m->splashes[i]), !c.rain) << "splash " << i;
      EXPECT_EQ(shown(m->smokes[i]), !c.rain || i >= 2) << "smoke " << i;
    }
    const Vec4 rear = m->smokes[2]->get<ParticleSystem>()->startColor;
    const Vec4 front = m->smokes[0]->get<ParticleSystem>()->startColor;
    if (c.rain) {
      EXPECT_EQ(rear, Vec4(0.45f, 0.45f, 0.45f, 1.0f));
      EXPECT_EQ(m->smokes[3]->get<ParticleSystem>()->startColor, Vec4(0.45f, 0.45f, 0.45f, 1.0f));
      // The front smoke is hidden in rain but still exists, so its colour can be read to show that
      // the grey was applied to the rear pair alone.
      EXPECT_NE(front, Vec4(0.45f, 0.45f, 0.45f, 1.0f)) << "only the rear spray turns grey";
    } else {
      EXPECT_EQ(rear, front) << "all eight stay white on snow";
      EXPECT_GT(rear.r, 0.9f);
    }
  }
}

TEST_F(WeatherCarSpray, EffectsRideOnTheirAnchorsAtTheAnchorsPose) {
  GameStateManager.selectedLevel = Level::SNOW;
  build();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    for (GameObject* e : {manager->splashes[i], manager->smokes[i]}) {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->transform().parent(), &anchors[i]->transform());
      const Vec3 d = e->transform().position() - anchors[i]->transform().position();
      EXPECT_LT(glm::length(d), 1e-3f);
      EXPECT_GT(glm::dot(e->transform().forward(), anchors[i]->transform().forward()), 0.9999f);
    }
  }
  // They follow the car.
  anchors[0]->transform().parent()->setPosition({10.0f, 0.0f, 900.0f});
  // No frame runs between moving the car and this check, so the effect has to follow through its
  // parent transform and not through an update.
  EXPECT_NEAR(manager->splashes[0]->transform().position().z, anchors[0]->transform().position().z, 1e-3f);
}

TEST_F(WeatherCarSpray, MissingAnchorsAreSkipped) {
  GameStateManager.selectedLevel = Level::SNOW;
  scene.beginBuild();
  scene.create("snow_splash_dummy_RL");
  auto* m = scene.create("CarSnowManager")->add<CarSnowManager>();
  scene.endBuild();
  engine.frame(kFrame);
  engine.frame(kFrame);
  // Each slot depends only on its own anchor. With RL alone present, index 2 gets both effects and
  // the slots checked for the absent wheels stay null.
  EXPECT_EQ(m->splashes[0], nullptr);
  EXPECT_NE(m->splashes[2], nullptr);
  EXPECT_NE(m->smokes[2], nullptr);
  EXPECT_EQ(m->smokes[3], nullptr);
}

// --- lightning ---------------------------------------------------------------------------------

class WeatherLightning : public WeatherFixture {
 protected:
  YolManager2* yol = nullptr;
  LightningFlash* flash = nullptr;

  void build(bool rain) {
    // A fixed seed makes the random gaps between strikes the same on each run.
    Random::seed(11);
    scene.beginBuild();
    GameObject* cam = scene.create("cam");
    yol = scene.create("YolManager2")->add<YolManager2>();
    yol->rainOn = rain;
    yol->cameraTransform = &cam->transform();
    flash = scene.create("Lightning")->add<LightningFlash>();
    scene.endBuild();
  }
};

TEST_F(WeatherLightning, EachFlashComesBeforeItsThunder) {
  build(true);
  struct Seen {
    // A value of -1 means not seen yet. A strike near the end of the run can keep it for the
    // sound, which the final loop uses to skip that entry.
    double flashAt = -1.0, darkAgainAt = -1.0, soundAt = -1.0;
  };
  std::vector<Seen> seen;
  bool lit = false;
  int sounds = 0;
  // 3600 frames of 1/60 s make one simulated minute.
  for (int f = 0; f < 60 * 60; ++f) {
    engine.frame(kFrame);
    const float now = RenderSettings::environment().flash;
    // Only the change from dark to lit opens a new entry, so a flash lasting several frames counts
    // once. The change back to dark closes the same entry, and `lit` must be updated after both
    // tests.
    if (now > 0.0f && !lit) seen.push_back({Time::time()});
    if (now == 0.0f && lit && !seen.empty()) seen.back().darkAgainAt = Time::time();
    lit = now > 0.0f;
    // The counter rising means a thunder sounded during this frame. It is credited to the latest
    // flash, which works as long as the sound delay is shorter than the gap between strikes.
    if (yol->thundersPlayed > sounds) {
      sounds = yol->thundersPlayed;
      ASSERT_FALSE(seen.empty()) << "thunder with no lightning at " << Time::time();
      seen.back().soundAt = Time::time();
    }
  }
  ASSERT_GE(seen.size(), 3u);
  EXPECT_NEAR(seen[0].flashAt, YolManager2::FIRST_THUNDER, 0.05) << "the first strike is the first thunder timer";
  for (const Seen& s : seen) {
    if (s.soundAt < 0) continue;  // the last one may still be on its way
    EXPECT_NEAR(s.soundAt - s.flashAt, YolManager2::THUNDER_SOUND_DELAY, 0.05);
    EXPECT_GT(s.darkAgainAt, s.flashAt);
    EXPECT_LE(s.darkAgainAt, s.soundAt) << "the light is over by the time the sound comes";
  }
  // The strike count must equal the number of dark-to-lit changes seen, so two strikes merging
  // into one long flash would fail here.
  EXPECT_EQ(flash->strikes(), static_cast<int>(seen.size()));
}

TEST_F(WeatherLightning, AFlashIsBrightThenGoneEvenWhenThePauseCatchesIt) {
  build(true);
  flash->strike();
  engine.frame(kFrame);
  EXPECT_GT(RenderSettings::environment().flash, 0.5f);
  // The flash must still go out within 60 frames at the paused scale, so its fading cannot rely on
  // scaled time. The scale is set back to 1 before the second strike.
  Time::setTimeScale(Time::kPausedScale);
  for (int f = 0; f < 60; ++f) engine.frame(kFrame);
  EXPECT_EQ(RenderSettings::environment().flash, 0.0f);
  EXPECT_FALSE(flash->flashing());
  Time::setTimeScale(1.0f);
  // Turned off mid-flash, it leaves the scene unlit.
  flash->strike();
  engine.frame(kFrame);
  flash->setEnabled(false);
  // Checked without running another frame: disabling the component must clear the shared
  // environment value at once, since it will no longer be updating it.
  EXPECT_EQ(RenderSettings::environment().flash, 0.0f);
}

TEST_F(WeatherLightning, NoLightningWithoutRain) {
  build(false);
  for (int f = 0; f < 60 * 30; ++f) {
    engine.frame(kFrame);
    // ASSERT stops at the first lit frame, so a failure does not repeat for the rest of the 30
    // simulated seconds.
    ASSERT_EQ(RenderSettings::environment().flash, 0.0f);
  }
  EXPECT_EQ(flash->strikes(), 0);
}

// --- graphics warm-up ----------------------------------------------------------------------------

class WeatherWarmUp : public WeatherFixture {
 protected:
  // `objects`, `homes` and `worldHomes` run in parallel, one entry per object. The component's own
  // list differs because it also holds an empty slot.
  std::vector<Transform*> objects;
  std::vector<Vec3> homes;       // local
  std::vector<Vec3> worldHomes;
  WarmUpGraphics* warm = nullptr;
  GameObject* car = nullptr;

  void build(bool withCar) {
    scene.beginBuild();
    if (withCar) {
      car = scene.create("body");
      car->setTag("vcontroller");
      // The z of 1234 is what the tests look for: a shown object takes `SHOW_X` across the road
      // and the car's z along it.
      car->transform().setPosition({-12.0f, 0.0f, 1234.0f});
    }
    // A plain object, one under a turned and scaled parent (the round trip through world
    // space must not shift it), one already beside the road at the showing X.
    GameObject* parent = scene.create("set");
    parent->transform().setPosition({3.0f, 1.0f, 7000.0f});
    parent->transform().setLocalEulerAngles({0.0f, 33.0f, 0.0f});
    parent->transform().setLocalScale({1.7f, 1.7f, 1.7f});
    const Vec3 locals[] = {{-40.1f, 2.3f, 990.7f}, {11.37f, -0.21f, 123.456f}, {10.0f, 0.0f, 500.0f}};
    for (int i = 0; i < 3; ++i) {
      GameObject* o = scene.create("obj" + std::to_string(i), i == 1 ? parent : nullptr);
      o->transform().setLocalPosition(locals[i]);
      objects.push_back(&o->transform());
      homes.push_back(locals[i]);
      // The world position is read after both the parent's pose and the local position are set,
      // otherwise it would not be the object's real starting place.
      worldHomes.push_back(o->transform().position());
    }
    warm = scene.create("WarmUp")->add<WarmUpGraphics>();
    warm->objects = objects;
    // The component's list becomes obj0, null, obj1, obj2. It is a copy, so the test's `objects`
    // keeps its three valid pointers and can be walked without null checks.
    warm->objects.insert(warm->objects.begin() + 1, nullptr);  // an empty slot is skipped
    scene.endBuild();
  }
  int displaced() const {
    int n = 0;
    // The comparison is exact, so even a rounding error left by converting to world space and back
    // counts as displaced.
    for (size_t i = 0; i < objects.size(); ++i) n += objects[i]->localPosition() != homes[i];
    return n;
  }
};

TEST_F(WeatherWarmUp, ShowsEachObjectBesideTheCarInTurnThenPutsEveryOneBack) {
  build(true);
  std::vector<size_t> shownOrder;
  // The limit of 20 frames turns a warm-up that never finishes into a failed check instead of an
  // endless loop.
  for (int f = 0; f < 20 && !GameStateManager.graphicsWarmedUp; ++f) {
    engine.frame(kFrame);
    EXPECT_LE(displaced(), 1) << "one object at a time, frame " << f;
    for (size_t i = 0; i < objects.size(); ++i) {
      const Vec3 p = objects[i]->position();
      // Height is left out because each object keeps its own. An index is added only when it
      // differs from the last one, so 0, 0, 1 is recorded as 0, 1, while an object shown again
      // later would spoil the expected order.
      if (std::abs(p.x - WarmUpGraphics::SHOW_X) < 1e-3f && std::abs(p.z - 1234.0f) < 1e-2f &&
          (shownOrder.empty() || shownOrder.back() != i))
        shownOrder.push_back(i);
    }
  }
  EXPECT_TRUE(GameStateManager.graphicsWarmedUp);
  EXPECT_FALSE(warm->warmingUp());
  EXPECT_EQ(shownOrder, (std::vector<size_t>{0, 1, 2}));
  for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->localPosition(), homes[i]) << i;
}

TEST_F(WeatherWarmUp, HeightIsKeptWhileShown) {
  build(true);
  engine.frame(kFrame);
  engine.frame(kFrame);
  // The second object (under the turned, scaled parent) is out now, at its own height.
  ASSERT_EQ(displaced(), 1);
  ASSERT_NE(objects[1]->localPosition(), homes[1]);
  const Vec3 p = objects[1]->position();
  EXPECT_NEAR(p.x, WarmUpGraphics::SHOW_X, 1e-3f);
  EXPECT_NEAR(p.z, 1234.0f, 1e-2f);
  // The expected height is the world one, not the local -0.21: the parent's 1.0 plus 1.7 * -0.21
  // gives about 0.643, and the parent's turn about y does not change it.
  EXPECT_NEAR(p.y, worldHomes[1].y, 1e-3f);
  EXPECT_FALSE(GameStateManager.graphicsWarmedUp) << "not before the last object is back";
}

TEST_F(WeatherWarmUp, WithoutAPlayerCarNothingMovesAndTheFlagIsStillSet) {
  build(false);
  for (int f = 0; f < 20; ++f) {
    engine.frame(kFrame);
    // Checked on each frame, because an object moved and put back within the run would not show at
    // the end.
    ASSERT_EQ(displaced(), 0);
  }
  EXPECT_TRUE(GameStateManager.graphicsWarmedUp);
}

}  // namespace

// A run of the game, headless: one frame at the full traffic cap with two-way traffic, the
// spawner's lane queries, and game seconds simulated per wall second.
#include <benchmark/benchmark.h>

#include <optional>

#include "app/Autoplay.h"
#include "scenes/Content.h"
#include "core/GameRegistry.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "traffic/RandomCarSpawner.h"

namespace {

// A two-way endless run in the desert, driven by the autoplay driver, traffic at its cap.
struct RunFixture {
  eng::MemoryPrefStore prefs;
  eng::Engine engine;
  app::AutoDriver driver;
  RandomCarSpawner* spawner = nullptr;

  RunFixture() {
    eng::Prefs::set(&prefs);
    eng::Application::setHeadless(true);
    scenes::registerAll();
    resetGameRegistry();
    eng::Random::seed(5);
    app::AutoplayTarget t;
    t.modeName = "twoway";
    t.locationName = "desert";
    t.mode = GameMode::SPRINT;
    t.difficulty = DifficultyMode::CIFT_YON;
    t.level = Level::DESERT;
    engine.setInputSource(&driver);
    engine.scene().loadNow(app::prepareAutoplay(t));
    for (int i = 0; i < 60 * 20; ++i) {  // through the loader, the count-in and into traffic
      engine.frame(1.0 / 60.0);
      if (!spawner)
        if (eng::GameObject* o = eng::GameObject::find("RandomCarSpawner")) spawner = o->get<RandomCarSpawner>();
      if (spawner) spawner->setMaxActiveTrafficNo(11);
    }
  }
  ~RunFixture() { eng::Prefs::set(nullptr); }
};

// Only frames of a running race count: the run ends at the player's first crash (some two
// minutes in), and a finished run is far cheaper than one in traffic. When it ends, a fresh
// run is set up with the clock stopped; the same seed replays the same race each time.
void BM_RunFrameFullTraffic(benchmark::State& state) {
  std::optional<RunFixture> f;
  f.emplace();
  double restarts = 0.0, trafficFrames = 0.0;
  for (auto _ : state) {
    if (GameStateManager.gameState != GameState::RUNNING) {
      state.PauseTiming();
      f.reset();
      f.emplace();
      restarts += 1.0;
      state.ResumeTiming();
      if (GameStateManager.gameState != GameState::RUNNING) {
        state.SkipWithError("the run is not under way after the count-in");
        break;
      }
    }
    f->engine.frame(1.0 / 60.0);
    if (f->spawner) {
      f->spawner->setMaxActiveTrafficNo(11);
      trafficFrames += static_cast<double>(f->spawner->activeTrafficList.size());
    }
  }
  state.counters["game_s_per_wall_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
  state.counters["restarts"] = restarts;
  // Traffic cars on the road, on average over the measured frames (the cap is 11).
  state.counters["traffic"] = state.iterations() ? trafficFrames / static_cast<double>(state.iterations()) : 0.0;
}
BENCHMARK(BM_RunFrameFullTraffic)->Unit(benchmark::kMicrosecond);

void BM_SpawnerQueries(benchmark::State& state) {
  RunFixture f;
  if (!f.spawner) {
    state.SkipWithError("no spawner in the run scene");
    return;
  }
  float sink = 0.0f;
  for (auto _ : state) {
    for (int lane = 0; lane < 4; ++lane) {
      sink += f.spawner->isLaneEmptyV2(lane, 100.0f, -10.5f, 17.2f, 150.0f);
      if (f.spawner->getTrafficAhead(lane, 100.0f, 17.2f, 17.2f, 0.0f, 400.0f)) sink += 1.0f;
    }
  }
  benchmark::DoNotOptimize(sink);
  state.counters["queries"] = 8;
}
BENCHMARK(BM_SpawnerQueries)->Unit(benchmark::kNanosecond);

}  // namespace

// A headless run driven by the autoplay driver through the normal input path: the in-memory
// preference store, the content, a seeded random source, and the loader stepped until the
// run scene of `level` is up.
#pragma once

#include <cstdint>

#include "app/Autoplay.h"
#include "scenes/Content.h"
#include "core/GameRegistry.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/prefs/MemoryPrefStore.h"

namespace test_support {

struct AutoplayDrive {
  eng::MemoryPrefStore prefs;
  eng::Engine engine;
  app::AutoDriver driver;

  AutoplayDrive() {
    eng::Prefs::set(&prefs);
    eng::Application::setHeadless(true);
    scenes::registerAll();
    resetGameRegistry();
  }
  ~AutoplayDrive() { eng::Prefs::set(nullptr); }

  // False when the run scene did not come up within a second.
  bool start(GameMode mode, Level level, uint64_t seed, DifficultyMode difficulty = DifficultyMode::TEK_YON) {
    eng::Random::seedEveryRun(seed);
    app::AutoplayTarget t;
    t.mode = mode;
    t.level = level;
    t.difficulty = difficulty;
    engine.setInputSource(&driver);
    if (!engine.scene().loadNow(app::prepareAutoplay(t))) return false;
    for (int i = 0; i < 60 && engine.scene().name() != runSceneFor(level); ++i) frame();
    return engine.scene().name() == runSceneFor(level);
  }
  void frame() { engine.frame(1.0 / 60.0); }
};

}  // namespace test_support

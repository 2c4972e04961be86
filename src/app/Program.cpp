#include "app/Program.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "content/Content.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace app {
namespace {

// Opens the preference store; on failure the game goes on with an in-memory one.
std::unique_ptr<eng::PrefStore> openPrefs(const Options& o) {
  const std::filesystem::path dir = o.dataDir.empty() ? eng::defaultDataDir() : std::filesystem::path(o.dataDir);
  if (auto store = eng::SqlitePrefStore::open(dir)) return store;
  eng::log::warn("progress cannot be saved in " + dir.string() + "; this session keeps it in memory only");
  return std::make_unique<eng::MemoryPrefStore>();
}

uint64_t chooseSeed(const Options& o) {
  if (o.seed) return *o.seed;
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

int runHeadless(const Options& o, const std::string& sceneName) {
  eng::Engine engine;
  if (!engine.scene().loadNow(sceneName)) return 2;
  // Headless frames advance a fixed 1/60 s so that a run replays exactly.
  constexpr double kFrame = 1.0 / 60.0;
  const long long frames = o.frames;
  for (long long f = 0; frames < 0 || f < frames; ++f) {
    engine.frame(kFrame);
    if (eng::Application::quitRequested()) break;
  }
  return 0;
}

}  // namespace

int run(const Options& o) {
  content::registerAll();
  const std::string sceneName = o.scene.empty() ? content::startScene() : o.scene;
  if (!eng::Scene::hasScene(sceneName)) {
    std::fprintf(stderr, "redline: unknown scene \"%s\". Scenes:", sceneName.c_str());
    for (const auto& n : eng::Scene::sceneNames()) std::fprintf(stderr, " %s", n.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  eng::Random::seed(chooseSeed(o));
  std::unique_ptr<eng::PrefStore> prefs = openPrefs(o);
  eng::Prefs::set(prefs.get());
  eng::Application::setHeadless(o.headless);

  int code = 0;
  if (o.headless) {
    code = runHeadless(o, sceneName);
  } else {
    std::fprintf(stderr, "redline: the window is not available in this build yet; use --headless\n");
    code = 1;
  }
  eng::Prefs::set(nullptr);
  return code;
}

}  // namespace app

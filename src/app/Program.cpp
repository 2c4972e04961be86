#include "app/Program.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/Autoplay.h"
#include "app/MainLoop.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "frontend/LocalizeAtlas.h"
#include "platform/app/Display.h"
#include "platform/app/SdlInput.h"
#include "platform/app/Window.h"
#include "platform/audio/Audio.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/NullRenderer.h"
#include "scenes/Content.h"

namespace app {
namespace {

uint64_t chooseSeed(const Options& o) {
  if (o.seed) return *o.seed;
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// An autoplay run in a window still pumps the window's events (quit, focus), then drives on
// top.
struct BothInputs : eng::InputSource {
  eng::InputSource* first = nullptr;
  eng::InputSource* second = nullptr;
  void poll() override {
    first->poll();
    second->poll();
  }
};

// The window and its GL renderer, or the headless stand-ins; audio to match.
struct Backends {
  std::unique_ptr<eng::Window> window;
  std::unique_ptr<eng::Display> display;
  std::unique_ptr<eng::RenderBackend> renderer;

  // False (and says why) when there is no window or GL renderer to be had.
  bool open(const Options& o) {
    if (o.headless) {
      display = std::make_unique<eng::NullDisplay>();
      renderer = std::make_unique<eng::NullRenderer>();
      eng::Audio::shutdown();  // the silent device
      return true;
    }
    eng::WindowConfig wc;
    wc.fullscreen = o.fullscreen;
    std::string error;
    window = eng::Window::create(wc, &error);
    if (!window) {
      std::fprintf(stderr, "redline: %s\nUse --headless to run without a window.\n", error.c_str());
      return false;
    }
    renderer = eng::GlRenderer::create(&error);
    if (!renderer) {
      std::fprintf(stderr, "redline: the renderer could not start: %s\n", error.c_str());
      return false;
    }
    eng::Audio::open();
    return true;
  }
  eng::Display& target() { return window ? static_cast<eng::Display&>(*window) : *display; }

  ~Backends() {
    renderer.reset();  // before the window's context goes
    if (window) eng::Audio::shutdown();
  }
};

int runScene(const Options& o, const std::string& sceneName, AutoplaySession* autoplay) {
  Backends backends;
  if (!backends.open(o)) return 1;

  eng::Engine engine;
  std::unique_ptr<eng::SdlInput> windowInput;
  BothInputs both;
  if (backends.window) {
    windowInput = std::make_unique<eng::SdlInput>(engine, *backends.window);
    engine.setInputSource(windowInput.get());
  }
  if (autoplay) {
    if (windowInput) {
      both.first = windowInput.get();
      both.second = &autoplay->driver();
      engine.setInputSource(&both);
    } else {
      engine.setInputSource(&autoplay->driver());
    }
  }
  MainLoop loop(engine, *backends.renderer, backends.target());
  if (!engine.scene().loadNow(sceneName)) return 2;

  LoopOptions lo;
  // Headless frames, autoplay and screenshots advance a fixed 1/60 s so that a run replays
  // exactly; a screenshot shows the state after N such frames, however fast they draw.
  lo.fixedClock = o.headless || autoplay || !o.screenshot.empty();
  lo.frames = o.frames;
  lo.screenshot = o.screenshot;
  return loop.run(lo, autoplay);
}

}  // namespace

int run(const Options& o) {
  scenes::registerAll();
  std::unique_ptr<AutoplaySession> autoplay;
  std::string sceneName = o.scene.empty() ? scenes::startScene() : o.scene;
  const uint64_t seed = chooseSeed(o);
  if (!o.autoplay.empty()) {
    std::string err;
    std::optional<AutoplayTarget> target = parseAutoplay(o.autoplay, err);
    if (!target) {
      std::fprintf(stderr, "redline: %s\n", err.c_str());
      return 2;
    }
    autoplay = std::make_unique<AutoplaySession>(*target, o.seconds > 0 ? o.seconds : 60.0, seed);
    sceneName = prepareAutoplay(*target);
  }
  if (!eng::Scene::hasScene(sceneName)) {
    std::fprintf(stderr, "redline: unknown scene \"%s\". Scenes:", sceneName.c_str());
    for (const auto& n : eng::Scene::sceneNames()) std::fprintf(stderr, " %s", n.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  // A seed given on the command line replays: every run of the process starts from it.
  if (o.seed)
    eng::Random::seedEveryRun(seed);
  else
    eng::Random::seed(seed);
  const std::filesystem::path dir = o.dataDir.empty() ? eng::defaultDataDir() : std::filesystem::path(o.dataDir);
  std::unique_ptr<eng::PrefStore> prefs = eng::openPrefStore(dir);
  eng::Prefs::set(prefs.get());
  eng::Application::setHeadless(o.headless);
  if (!o.quality.empty()) {
    // As the settings page would: stored, so the start-up scene reads it back.
    GameStateManager.gfxQuality = o.quality == "high" ? GfxQuality::HIGH : GfxQuality::LOW;
    Saver::setGoogleGFXQuality(static_cast<int>(GameStateManager.gfxQuality));
  }
  // --lang is saved, as the settings page's choice is; otherwise the saved or system language.
  if (!o.language.empty()) LocalizeAtlas::select(o.language);
  LocalizeAtlas::init();

  int code = runScene(o, sceneName, autoplay.get());
  // Progress that never reached the disk makes the session a failure, however well it went.
  prefs->flush();
  if (!prefs->allSaved()) {
    std::fprintf(stderr, "redline: progress was not saved (%s)\n", prefs->saveProblem().c_str());
    if (code == 0) code = kExitNotSaved;
  }
  eng::Prefs::set(nullptr);
  return code;
}

}  // namespace app

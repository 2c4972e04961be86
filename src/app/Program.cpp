#include "app/Program.h"

#include "app/AllocCounter.h"
#include "app/Autoplay.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "scenes/Content.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "platform/core/GameObject.h"
#include "run/RunStats.h"
#include "platform/app/SdlInput.h"
#include "platform/app/Window.h"
#include "platform/audio/Audio.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/render/Components.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/UIRoot.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;
constexpr float kLowQualityRenderScale = 0.75f;

uint64_t chooseSeed(const Options& o) {
  if (o.seed) return *o.seed;
  return static_cast<uint64_t>(Clock::now().time_since_epoch().count());
}

// An autoplay run in progress: when it started, when it ends, what it measured.
struct AutoplaySession {
  AutoplayTarget target;
  AutoDriver driver;
  AutoplayReport report;
  uint64_t seed = 0;
  double seconds = 60.0;
  double runStart = -1.0;  // game time when the run scene began
  Clock::time_point wallStart = Clock::now();

  double overAt = -1.0;     // real time when game over began
  double runSeconds = 0.0;  // game seconds the run lasted

  // True once the run has lasted its seconds, or has ended and banked its coins (the tally
  // counts in real time under the frozen game, so it gets a bounded while of real time).
  bool finished(const eng::Scene& scene) {
    const bool inRun = scene.name() == GameStateManager.getSelectedLevelName();
    if (inRun && runStart < 0.0) runStart = eng::Time::time();
    if (runStart < 0.0) return false;
    if (overAt < 0.0) runSeconds = eng::Time::time() - runStart;
    if (runSeconds >= seconds) return true;
    if (eng::GameObject* mui = eng::GameObject::find("MUIGame"))
      if (auto* src = mui->get<RunStatsSource>()) {
        const RunStats st = src->runStats();
        const double now = eng::Time::realtimeSinceStartup();
        if (st.over && overAt < 0.0) overAt = now;
        if (overAt >= 0.0 && (st.coinsBanked > 0 || now - overAt > kTallyWait)) return true;
      }
    return false;
  }
  static constexpr double kTallyWait = 20.0;  // longer than any tally takes
  void print() const {
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    const double game = runStart < 0.0 ? 0.0 : runSeconds;
    std::printf("%s\n", report.summary(target, seed, game, wall).c_str());
    std::fflush(stdout);
  }
};

int runHeadless(const Options& o, const std::string& sceneName, AutoplaySession* autoplay) {
  eng::Engine engine;
  eng::Audio::shutdown();  // headless: the silent device
  if (autoplay) engine.setInputSource(&autoplay->driver);
  if (!engine.scene().loadNow(sceneName)) return 2;
  // Headless frames advance a fixed 1/60 s so that a run replays exactly.
  constexpr double kFrame = 1.0 / 60.0;
  for (long long f = 0; o.frames < 0 || f < o.frames; ++f) {
    const uint64_t allocsBefore = heapAllocations();
    const Clock::time_point t0 = Clock::now();
    engine.frame(kFrame);
    eng::Audio::update(kFrame);
    if (autoplay) {
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      const bool running = autoplay->runStart >= 0.0;
      if (running) autoplay->report.frame(ms, 0, heapAllocations() - allocsBefore, eng::Time::time() - autoplay->runStart);
      if (autoplay->finished(engine.scene())) break;
    }
    if (eng::Application::quitRequested()) break;
  }
  if (autoplay) autoplay->print();
  return 0;
}

int runWindowed(const Options& o, const std::string& sceneName, AutoplaySession* autoplay) {
  eng::WindowConfig wc;
  wc.fullscreen = o.fullscreen;
  std::string error;
  std::unique_ptr<eng::Window> window = eng::Window::create(wc, &error);
  if (!window) {
    std::fprintf(stderr, "redline: %s\nUse --headless to run without a window.\n", error.c_str());
    return 1;
  }
  std::unique_ptr<eng::GlRenderer> renderer = eng::GlRenderer::create(&error);
  if (!renderer) {
    std::fprintf(stderr, "redline: the renderer could not start: %s\n", error.c_str());
    return 1;
  }
  eng::Audio::open();

  eng::Engine engine;
  eng::SdlInput input(engine, *window);
  engine.setInputSource(&input);
  // An autoplay run still pumps the window's events (quit, focus), then drives on top.
  struct Both : eng::InputSource {
    eng::InputSource* a;
    eng::InputSource* b;
    void poll() override {
      a->poll();
      b->poll();
    }
  } both;
  if (autoplay) {
    both.a = &input;
    both.b = &autoplay->driver;
    engine.setInputSource(&both);
  }

  const bool screenshot = !o.screenshot.empty();
  long long frameNo = 0;
  int exitCode = 0;
  bool done = false;
  eng::RenderFrame frame;
  engine.addPresenter([&](eng::Scene& scene) {
    const eng::PixelSize size = window->size();
    // LOW quality draws the 3D view at three quarters of the window's resolution (the HUD
    // stays sharp) and lights it per vertex where the meshes allow: on a software renderer
    // the per-pixel and per-triangle costs dominate.
    const bool low = GameStateManager.gfxQuality == GfxQuality::LOW;
    renderer->setRenderScale(low ? kLowQualityRenderScale : 1.0f);
    renderer->setVertexLighting(low);
    eng::buildRenderFrame(scene, frame, size.width, size.height);
    eng::UIRoot::buildSceneQuads(scene, frame.ui, size.width, size.height);
    renderer->render(frame);
    ++frameNo;
    if (screenshot && frameNo >= o.frames) {
      std::vector<uint8_t> rgba;
      int w = 0, h = 0;
      std::string err;
      if (!renderer->readPixels(rgba, w, h) || !eng::writePng(o.screenshot, rgba, w, h, &err)) {
        std::fprintf(stderr, "redline: screenshot failed: %s\n", err.c_str());
        exitCode = 1;
      } else {
        std::fprintf(stderr, "redline: wrote %s (%dx%d)\n", o.screenshot.c_str(), w, h);
      }
      done = true;
    }
    eng::Audio::update(eng::Time::unscaledDeltaTime());
  });
  if (!engine.scene().loadNow(sceneName)) return 2;

  Clock::time_point last = Clock::now();
  const Clock::time_point started = last;
  long long drawCalls = 0;
  bool sleepAllowed = !eng::Screen::sleepAllowed();  // differs, so the first frame applies it
  while (!done && !eng::Application::quitRequested()) {
    if (eng::Screen::sleepAllowed() != sleepAllowed) {
      sleepAllowed = eng::Screen::sleepAllowed();
      window->setScreenSaverEnabled(sleepAllowed);
    }
    const Clock::time_point now = Clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    // A screenshot shows the state after N frames of 1/60 s, however fast they draw.
    if (screenshot || autoplay) dt = 1.0 / 60.0;  // replayable: the same frames as headless
    const uint64_t allocsBefore = heapAllocations();
    engine.frame(dt);
    drawCalls += renderer->lastStats().drawCalls;
    window->swap();
    if (autoplay) {
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - now).count();
      if (autoplay->runStart >= 0.0)
        autoplay->report.frame(ms, renderer->lastStats().drawCalls, heapAllocations() - allocsBefore,
                               eng::Time::time() - autoplay->runStart);
      if (autoplay->finished(engine.scene())) break;
    }
    if (!screenshot && o.frames >= 0 && frameNo >= o.frames) break;
    // Hold the target frame rate when vsync does not (offscreen, some drivers); a run of a
    // given number of frames goes flat out, to measure what a frame costs.
    const int fps = eng::Application::targetFrameRate();
    if (o.frames < 0 && fps > 0 && !autoplay) {
      const auto budget = std::chrono::duration<double>(1.0 / fps);
      const auto spent = Clock::now() - now;
      if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
  }
  if (o.frames > 0 && frameNo > 0) {
    // A measured run: the average cost of a frame, render and swap included.
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count() / frameNo;
    std::fprintf(stderr, "redline: %lld frames, %.2f ms per frame, %.1f draw calls per frame (%s)\n", frameNo, ms,
                 static_cast<double>(drawCalls) / frameNo, window->glDescription().c_str());
  }
  if (autoplay) autoplay->print();
  renderer.reset();  // before the window's context goes
  eng::Audio::shutdown();
  return exitCode;
}

}  // namespace

int run(const Options& o) {
  scenes::registerAll();
  std::unique_ptr<AutoplaySession> autoplay;
  std::string sceneName = o.scene.empty() ? scenes::startScene() : o.scene;
  if (!o.autoplay.empty()) {
    std::string err;
    std::optional<AutoplayTarget> target = parseAutoplay(o.autoplay, err);
    if (!target) {
      std::fprintf(stderr, "redline: %s\n", err.c_str());
      return 2;
    }
    if (target->mode == GameMode::POLICE) {
      std::fprintf(stderr, "redline: the police chase is not in this build yet; autoplay cannot drive it\n");
      return 2;
    }
    autoplay = std::make_unique<AutoplaySession>();
    autoplay->target = *target;
    autoplay->seconds = o.seconds > 0 ? o.seconds : 60.0;
    sceneName = prepareAutoplay(*target);
  }
  if (!eng::Scene::hasScene(sceneName)) {
    std::fprintf(stderr, "redline: unknown scene \"%s\". Scenes:", sceneName.c_str());
    for (const auto& n : eng::Scene::sceneNames()) std::fprintf(stderr, " %s", n.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  const uint64_t seed = chooseSeed(o);
  eng::Random::seed(seed);
  if (autoplay) autoplay->seed = seed;
  const std::filesystem::path dir = o.dataDir.empty() ? eng::defaultDataDir() : std::filesystem::path(o.dataDir);
  std::unique_ptr<eng::PrefStore> prefs = eng::openPrefStore(dir);
  eng::Prefs::set(prefs.get());
  eng::Application::setHeadless(o.headless);
  if (!o.quality.empty()) {
    // As the settings page would: stored, so the start-up scene reads it back.
    GameStateManager.gfxQuality = o.quality == "high" ? GfxQuality::HIGH : GfxQuality::LOW;
    Saver::setGoogleGFXQuality(static_cast<int>(GameStateManager.gfxQuality));
  }

  int code = o.headless ? runHeadless(o, sceneName, autoplay.get()) : runWindowed(o, sceneName, autoplay.get());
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

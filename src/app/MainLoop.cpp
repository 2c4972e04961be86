#include "app/MainLoop.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/AllocCounter.h"
#include "app/Autoplay.h"
#include "core/GameRegistry.h"
#include "platform/app/Display.h"
#include "platform/audio/Audio.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/UIRoot.h"

namespace app {
namespace {

constexpr float kLowQualityRenderScale = 0.75f;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The screen size the game reads (UI layout and touches, visibility tests) is the size the
// frame is drawn at.
eng::PixelSize followDisplaySize(const eng::Display& display) {
  const eng::PixelSize size = display.size();
  if (size.width != eng::Screen::width() || size.height != eng::Screen::height())
    eng::Screen::setSize(size.width, size.height);
  return size;
}

}  // namespace

double FrameClock::tick() {
  if (fixed_) return kFixedFrame;
  const Clock::time_point now = Clock::now();
  const double dt = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return dt;
}

eng::RenderQuality renderQualityFor(GfxQuality quality) {
  eng::RenderQuality q;
  const bool low = quality == GfxQuality::LOW;
  q.renderScale = low ? kLowQualityRenderScale : 1.0f;
  q.vertexLighting = low;
  return q;
}

MainLoop::MainLoop(eng::Engine& engine, eng::RenderBackend& renderer, eng::Display& display)
    : engine_(engine), renderer_(renderer), display_(display) {
  // The engine calls it at the frame's render step, after the simulation and before the
  // frame's destroys and scene load; the loop lives as long as the engine runs frames.
  engine_.addPresenter([this](eng::Scene& scene) { present(scene); });
}

void MainLoop::present(eng::Scene& scene) {
  const eng::PixelSize size = followDisplaySize(display_);
  renderer_.setQuality(renderQualityFor(GameStateManager.gfxQuality));
  if (renderer_.drawsFrames()) {
    eng::buildRenderFrame(scene, frame_, size.width, size.height);
    eng::UIRoot::buildSceneQuads(scene, frame_.ui, size.width, size.height);
  }
  renderer_.render(frame_);
  ++framesDrawn_;
  if (options_ && !options_->screenshot.empty() && framesDrawn_ >= options_->frames) takeScreenshot();
}

void MainLoop::takeScreenshot() {
  done_ = true;
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  std::string err;
  if (!renderer_.readPixels(rgba, w, h)) {
    std::fprintf(stderr, "redline: screenshot failed: the %s renderer has no picture to read\n", renderer_.name());
    exitCode_ = 1;
  } else if (!eng::writePng(options_->screenshot, rgba, w, h, &err)) {
    std::fprintf(stderr, "redline: screenshot failed: %s\n", err.c_str());
    exitCode_ = 1;
  } else {
    std::fprintf(stderr, "redline: wrote %s (%dx%d)\n", options_->screenshot.c_str(), w, h);
  }
}

int MainLoop::run(const LoopOptions& o, AutoplaySession* autoplay) {
  options_ = &o;
  done_ = false;
  exitCode_ = 0;
  framesDrawn_ = 0;
  FrameClock clock(o.fixedClock);
  const Clock::time_point started = Clock::now();
  long long drawCalls = 0;
  // A screenshot run stops at its frame once the picture is taken.
  auto counted = [&] { return o.screenshot.empty() && o.frames >= 0 && framesDrawn_ >= o.frames; };
  bool sleepAllowed = !eng::Screen::sleepAllowed();  // differs, so the first pass applies it
  while (!done_ && !counted() && !eng::Application::quitRequested()) {
    if (eng::Screen::sleepAllowed() != sleepAllowed) {
      sleepAllowed = eng::Screen::sleepAllowed();
      display_.setScreenSaverEnabled(sleepAllowed);
    }
    followDisplaySize(display_);
    const double dt = clock.tick();
    const uint64_t allocsBefore = heapAllocations();
    const Clock::time_point frameStart = Clock::now();
    engine_.frame(dt);
    eng::Audio::update(std::min(dt, eng::Time::kMaxFrameDelta));
    display_.present();
    const int frameDrawCalls = renderer_.lastStats().drawCalls;
    drawCalls += frameDrawCalls;
    if (autoplay) {
      autoplay->meter(millisecondsSince(frameStart), frameDrawCalls, heapAllocations() - allocsBefore);
      if (autoplay->finished(engine_.scene())) break;
    }
    // Hold the target frame rate when vsync does not (offscreen, some drivers); a run of a
    // given number of frames goes flat out, to measure what a frame costs.
    const int fps = eng::Application::targetFrameRate();
    if (!clock.fixed() && o.frames < 0 && fps > 0) {
      const auto budget = std::chrono::duration<double>(1.0 / fps);
      const auto spent = Clock::now() - frameStart;
      if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
  }
  const long long frames = framesDrawn_;
  if (o.frames > 0 && frames > 0) {
    // A measured run: the average cost of a frame, drawing and presenting included.
    std::fprintf(stderr, "redline: %lld frames, %.3f ms per frame, %.1f draw calls per frame (%s)\n", frames,
                 millisecondsSince(started) / static_cast<double>(frames),
                 static_cast<double>(drawCalls) / static_cast<double>(frames), display_.description().c_str());
  }
  if (autoplay) autoplay->print();
  options_ = nullptr;
  return exitCode_;
}

}  // namespace app

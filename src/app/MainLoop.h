// The one main loop, headless or windowed: the engine's frames on a clock, drawn through a
// render backend onto a display, with the frame figures an autoplay run reports.
//
// Each pass: the display's size becomes the screen size (so the UI, the projection and the
// viewport of this frame all follow a resize or a fullscreen change), the clock gives the
// frame's time, the engine runs the frame (its presenter draws it), the audio advances, the
// display shows the frame; then the figures, the stop conditions and the frame-rate hold.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "core/Enums.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderTypes.h"

namespace eng {
class Display;
class Engine;
class Scene;
}  // namespace eng

namespace app {

class AutoplaySession;

// A fixed 1/60 s a frame (headless runs, autoplay, screenshots: the same frames every time
// for a seed) or the wall clock.
class FrameClock {
 public:
  static constexpr double kFixedFrame = 1.0 / 60.0;

  explicit FrameClock(bool fixed) : fixed_(fixed) {}
  // Seconds since the previous call (the first call: since construction).
  double tick();
  bool fixed() const { return fixed_; }

 private:
  using Clock = std::chrono::steady_clock;
  bool fixed_;
  Clock::time_point last_ = Clock::now();
};

// What the graphics-quality preset asks of the renderer. LOW draws the 3D view at three
// quarters of the window's resolution (the HUD stays sharp) and lights it per vertex where
// the meshes allow: on a software renderer the per-pixel and per-triangle costs dominate.
eng::RenderQuality renderQualityFor(GfxQuality quality);

struct LoopOptions {
  bool fixedClock = true;
  long long frames = -1;   // stop after this many frames; -1: until quit
  std::string screenshot;  // PNG of frame `frames`, then stop
};

class MainLoop {
 public:
  MainLoop(eng::Engine& engine, eng::RenderBackend& renderer, eng::Display& display);
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // Runs frames until quit, the frame count, the screenshot or the autoplay's end, then
  // prints what was measured. Returns the exit code (1: the screenshot failed).
  int run(const LoopOptions& options, AutoplaySession* autoplay);

  // Frames of the last run() so far, and the frame the last one was built from (tests).
  long long framesDrawn() const { return framesDrawn_; }
  const eng::RenderFrame& lastFrame() const { return frame_; }

 private:
  void present(eng::Scene& scene);
  void takeScreenshot();

  eng::Engine& engine_;
  eng::RenderBackend& renderer_;
  eng::Display& display_;
  eng::RenderFrame frame_;
  const LoopOptions* options_ = nullptr;
  long long framesDrawn_ = 0;
  bool done_ = false;
  int exitCode_ = 0;
};

}  // namespace app

// The main loop of one frame, on one thread:
//   1. the clock advances (real delta capped at 1/3 s, scaled by the time scale);
//   2. input is read;
//   3. starts, then fixed steps of 0.02 s from the accumulator (fixedUpdate, then triggers);
//   4. starts, then update;
//   5. routines resume and timed calls fire;
//   6. tweens advance (game-time ones by the scaled delta, real-time ones by the unscaled);
//   7. lateUpdate;
//   8. presenters (render and audio; none headless);
//   9. deferred destroys, then a pending scene load.
//
// The engine owns the state of its services (EngineServices.h: clock, input, random
// source, app state, materials, render settings); the static facades read the current
// engine's.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/EngineServices.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace eng {

class Engine {
 public:
  Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  // The engine created or run most recently among the live ones; nullptr if none.
  static Engine* current();

  Scene& scene() { return *scene_; }
  void setInputSource(InputSource* source) { input_ = source; }
  // Called each frame after the simulation, before destroys (render, audio).
  void addPresenter(std::function<void(Scene&)> fn) { presenters_.push_back(std::move(fn)); }

  // Runs one frame that took `realDelta` seconds of wall time (this engine becomes current).
  void frame(double realDelta);
  // Focus lost (paused = true) or regained: the app pause notification (this engine becomes
  // current).
  void setFocus(bool focused);
  int lastFixedSteps() const { return lastSteps_; }

 private:
  // Declared first so that it is destroyed last: the scene's teardown still reads it.
  EngineServices services_;
  std::unique_ptr<Scene> scene_;
  FrameTimer timer_;
  InputSource* input_ = nullptr;
  std::vector<std::function<void(Scene&)>> presenters_;
  int lastSteps_ = 0;
};

}  // namespace eng

// Game time, real time and the fixed physics step.
#pragma once

#include <cstdint>

namespace eng {

// Read-only clock for game code; the engine advances it.
class Time {
 public:
  static constexpr double kFixedStep = 0.02;           // seconds of game time per physics step
  static constexpr double kMaxFrameDelta = 1.0 / 3.0;  // a long frame counts as 1/3 s at most
  static constexpr float kPausedScale = 0.00000001f;   // the time scale the game uses as "paused"

  // The scaled frame delta; inside fixedUpdate, the fixed step.
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime() { return static_cast<float>(kFixedStep); }
  // Game time since start: inside fixedUpdate, the time of that step.
  static double time();
  static double realtimeSinceStartup();
  // Real time since the game clock last started (restartGameClock): what real-time waits
  // count, so that they end on the same frames whatever ran before.
  static double realtimeSinceClockStart();
  static float timeScale();
  static void setTimeScale(float s);
  static uint64_t frameCount();
  static bool inFixedStep();

  // Engine side ---------------------------------------------------------------------------
  struct State {
    double time = 0.0;
    double fixedTime = 0.0;
    double realTime = 0.0;
    double realClock = 0.0;  // realtimeSinceClockStart
    float delta = 0.0f;
    float unscaledDelta = 0.0f;
    float scale = 1.0f;
    uint64_t frame = 0;
    bool inFixed = false;
    uint64_t clockStarts = 0;  // restartGameClock calls: the frame timer drops its carry
  };
  // The current engine's clock (EngineServices.h); a new engine's starts at 0.
  static State& state();
  static void reset();
  // Game time (and the real time waits count) back to zero on a fixed-step boundary; real
  // time since startup and the frame count go on.
  static void restartGameClock();
};

// Turns real frame deltas into scaled time and a number of fixed steps ("fix your timestep").
class FrameTimer {
 public:
  // Advances the current clock (Time::state()) by one frame of `realDelta` seconds and
  // returns how many fixed steps to run this frame.
  int beginFrame(double realDelta);
  double accumulator() const { return accumulator_; }
  void reset() { accumulator_ = 0.0; }

 private:
  double accumulator_ = 0.0;
  uint64_t clockStarts_ = 0;
};

}  // namespace eng

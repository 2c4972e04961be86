#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

#include "platform/core/EngineServices.h"

namespace eng {

// The current engine's clock; with no engine, the start-up services' (never advanced unless
// a FrameTimer runs without an engine, as the timer's own test does).
Time::State& Time::state() { return EngineServices::current().time; }

void Time::reset() { state() = State{}; }

void Time::restartGameClock() {
  State& s = state();
  s.time = 0.0;
  s.fixedTime = 0.0;
  s.realClock = 0.0;
  ++s.clockStarts;
}

float Time::deltaTime() { return state().inFixed ? fixedDeltaTime() : state().delta; }
float Time::unscaledDeltaTime() { return state().unscaledDelta; }
double Time::time() { return state().inFixed ? state().fixedTime : state().time; }
double Time::realtimeSinceStartup() { return state().realTime; }
double Time::realtimeSinceClockStart() { return state().realClock; }
float Time::timeScale() { return state().scale; }
uint64_t Time::frameCount() { return state().frame; }
bool Time::inFixedStep() { return state().inFixed; }

void Time::setTimeScale(float s) {
  if (!std::isfinite(s) || s < 0.0f) s = 0.0f;
  state().scale = s;
}

int FrameTimer::beginFrame(double realDelta) {
  Time::State& s = Time::state();
  if (!std::isfinite(realDelta) || realDelta < 0.0) realDelta = 0.0;
  const double capped = std::min(realDelta, Time::kMaxFrameDelta);
  const double scaled = capped * s.scale;
  if (clockStarts_ != s.clockStarts) {
    clockStarts_ = s.clockStarts;
    accumulator_ = 0.0;
  }
  ++s.frame;
  s.realTime += realDelta;
  s.realClock += realDelta;
  s.unscaledDelta = static_cast<float>(capped);
  s.delta = static_cast<float>(scaled);
  s.time += scaled;
  accumulator_ += scaled;
  // A tiny tolerance keeps 0.02 + 0.02 + ... from losing a step to rounding.
  int steps = static_cast<int>(std::floor((accumulator_ + 1e-9) / Time::kFixedStep));
  steps = std::max(steps, 0);
  accumulator_ -= steps * Time::kFixedStep;
  if (accumulator_ < 0.0) accumulator_ = 0.0;
  return steps;
}

}  // namespace eng

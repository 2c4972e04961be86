// --autoplay MODE:LOCATION: a driver that plays a run through the game's normal input path,
// and the one-line JSON summary printed at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/FrameSamples.h"
#include "core/Enums.h"
#include "platform/core/Input.h"
#include "platform/core/Weak.h"

class CarMover;
class RandomCarSpawner;

namespace eng {
class Scene;
}

namespace app {

struct AutoplayTarget {
  std::string modeName;      // as given: sprint, twoway, timetrial, daily, police
  std::string locationName;  // suburb, desert, snow, citynight, rainy, autumn
  GameMode mode = GameMode::SPRINT;
  DifficultyMode difficulty = DifficultyMode::TEK_YON;
  Level level = Level::SUBURB;
};

// Parses "MODE:LOCATION". On failure returns nothing and says why in `error`.
std::optional<AutoplayTarget> parseAutoplay(const std::string& arg, std::string& error);

// Puts the registry where the menus would leave it for this run and names the scene the
// game goes through (a loading scene that leads to the run).
std::string prepareAutoplay(const AutoplayTarget& t);

// Drives like a decent player: gas, a lane, around slower cars, brakes when boxed in.
class AutoDriver : public eng::InputSource {
 public:
  void poll() override;

 private:
  void press(eng::Key k, bool down);
  bool held_[static_cast<size_t>(eng::Key::Count)] = {};
  eng::Weak<CarMover> car_;
  eng::Weak<RandomCarSpawner> spawner_;
  bool preferLeft_ = true;
  static constexpr float kNoX = 1e30f;
  static constexpr float kLookAhead = 0.3f;  // seconds of drift the steering allows for
  // The chase: the suspect is followed from this far ahead, and rammed whatever the lane
  // looks like once it is this close.
  static constexpr float kChaseReach = 400.0f;
  static constexpr float kRamReach = 60.0f;
  static constexpr float kSteerBand = 2.0f;  // units either side of the lane centre
  float lastX_ = kNoX;
  int targetLane_ = -1;
};

// Collects per-frame figures and prints the summary.
class AutoplayReport {
 public:
  void frame(double wallMs, int drawCalls, uint64_t allocationsThisFrame, double gameTime);
  // Resident memory now, in MB.
  static double residentMb();
  // One line of JSON. Saves what the store still holds unsaved first, so "saved" says whether
  // the session's progress is on disk.
  std::string summary(const AutoplayTarget& t, uint64_t seed, double gameSeconds, double wallSeconds) const;

 private:
  TimeSamples frameMs_;
  CountSamples drawCalls_;
  CountSamples allocs_;
  double rssAtMinute_ = 0.0;  // resident memory after the first game minute (soak checks)
};

// An autoplay run in progress: what it drives, what it measures, and when it is over.
class AutoplaySession {
 public:
  AutoplaySession(const AutoplayTarget& target, double seconds, uint64_t seed);

  AutoDriver& driver() { return driver_; }
  // One frame of the main loop: its wall time, draw calls and heap allocations. Frames
  // before the run scene has been seen (finished() sees it) count nothing.
  void meter(double wallMs, int drawCalls, uint64_t allocations);
  // True once the run has lasted its seconds, or has ended and banked its coins (the tally
  // counts in real time under the frozen game, so it gets a bounded while of real time).
  bool finished(const eng::Scene& scene);
  // The summary line, on stdout.
  void print() const;

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr double kTallyWait = 20.0;  // real seconds, longer than any tally takes

  AutoplayTarget target_;
  AutoDriver driver_;
  AutoplayReport report_;
  uint64_t seed_ = 0;
  double seconds_ = 60.0;
  double runStart_ = -1.0;  // game time when the run scene began
  Clock::time_point wallStart_ = Clock::now();
  double overAt_ = -1.0;     // real time when game over began
  double runSeconds_ = 0.0;  // game seconds the run lasted
};

}  // namespace app

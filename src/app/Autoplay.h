// --autoplay MODE:LOCATION: a driver that plays a run through the game's normal input path,
// and the one-line JSON summary printed at the end.
#pragma once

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

}  // namespace app

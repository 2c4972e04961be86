/*
 * Looks up automation curves at a beat and turns song time into whole frames.
 */
#include "assets/music/Song.h"

#include <cmath>

namespace assets::music {

float Automation::valueAt(double beat) const {
  if (ramps.empty()) return 1.0f;
  const Ramp* current = &ramps.back();  // the loop wraps: before the first ramp, the last holds
  for (const Ramp& r : ramps) {
    if (r.fromBeat > beat) break;
    current = &r;
  }
  // A ramp whose start and end coincide returns here at every beat, so the division below never
  // has a zero divisor; such a ramp acts as a step.
  if (beat < current->fromBeat || beat >= current->toBeat) return current->to;
  const double t = (beat - current->fromBeat) / (current->toBeat - current->fromBeat);
  return current->from + static_cast<float>(t) * (current->to - current->from);
}

long long Song::loopFrames() const { return std::llround(seconds() * rate); }

long long Song::frameOf(double beat) const { return std::llround(beat * secondsPerBeat() * rate); }

}  // namespace assets::music

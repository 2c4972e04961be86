// The crash smoke: a burst of dark smoke at the nose of a crashed car that keeps smoking
// while the car is carried along, then dies away and removes itself.
#pragma once

#include "platform/core/Component.h"

namespace scenes::effects {

inline constexpr const char* CRASH_SMOKE = "effects/crash_smoke";

// Registers the template CRASH_SMOKE (again replaces it).
void registerCrashEffects();

// On the root of each crash smoke: emits for `smokeTime` seconds of game time, then lets the
// last puffs fade and destroys the object, so that every crash leaves nothing behind.
class CrashSmokeLife : public eng::Component {
 public:
  float smokeTime = 1.6f;  // about as long as the crashed car waits to be put back
  float fadeTime = 1.6f;   // the longest a puff lives

  void start() override;

 private:
  eng::Routine live();
};

}  // namespace scenes::effects

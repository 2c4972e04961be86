// What a traffic car needs from parts of a run scene that live in other folders: the run
// controller's close-pass scoring ("MUIGame") and the siren lights of an emergency vehicle.
// Those components implement these small interfaces; a car skips every call whose part is
// missing.
#pragma once

#include "platform/core/Routine.h"

// The run controller ("MUIGame"): scores a close pass.
class RunScoreLink {
 public:
  virtual ~RunScoreLink() = default;
  // posX: the passed car's world X times 5.7 (where the label shows); carSpeed: the
  // player's speed.
  virtual void playWow(float posX, float carSpeed) = 0;
};

// The alternating siren lights of an emergency vehicle, on the car itself.
class SirenLink {
 public:
  virtual ~SirenLink() = default;
  virtual void setSirenOn(bool turnOn) = 0;
  // The light loop; the car runs it as a routine of its own until the siren is turned off.
  virtual eng::Routine runSiren() = 0;
};

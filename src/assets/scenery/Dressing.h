// A ready-made dressing of one road piece per location: the ground beyond the asphalt, rails
// or kerbs, the location's props on both sides and the horizon ridges. Scene builders may use
// it as it is or lay props themselves.
#pragma once

#include <cstdint>

#include "assets/scenery/PropBatch.h"
#include "core/Enums.h"

namespace scenery {

struct Stretch {
  float zStart = 0.0f;
  float zEnd = 600.0f;
  uint32_t seed = 1;
  bool ground = true;   // shoulders and verges out to the horizon
  bool rails = true;    // guard rails (kerbs and pavements in the city)
  bool horizon = true;  // ridges far out on both sides
};

// Appends the roadside of `level` over [zStart, zEnd] on both sides of the road (the asphalt
// itself is not drawn). Nothing stands inside |X| < 44, so traffic never touches a prop.
void dressStretch(PropBatch& batch, Level level, const Stretch& stretch);

}  // namespace scenery

// The sound character of each player car: its engine loop and its horn, chosen by the kind
// of car (the car prefab hands them to the car's mover).
#pragma once

#include "assets/cars/CarDesign.h"

namespace audio {

// "engine/small4" hatchbacks, saloons and estates; "engine/sporty" coupes, supercars and
// roadsters; "engine/v8" muscle cars, SUVs and pickups; "engine/diesel" vans.
const char* engineClipFor(assets::cars::BodyStyle style);
// Small cars a plain two-tone horn, sporty ones a brighter one, big ones a deeper one.
const char* hornClipFor(assets::cars::BodyStyle style);

}  // namespace audio

// The units of a run's world, shared by every subsystem that moves or lays things out on the
// road. The road runs along +Z in the driving direction, X is across it (+X to the driver's
// right), Y is up.
#pragma once

namespace world_units {

// One speed unit (what the HUD shows) moves a car this many world units per second.
inline constexpr float SPEED_FACTOR = 3.23f;
// From the road's centre line to the barrier, in world units.
inline constexpr float HALF_ROAD_WIDTH = 42.25f;

// World units per second of a car at `speed`.
constexpr float unitsPerSecond(float speed) { return speed * SPEED_FACTOR; }

}  // namespace world_units

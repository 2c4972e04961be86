// The game's shared enumerations. Their integer values are part of the game's data (some are
// saved, some are compared across components), so every value is written out.
#pragma once

#include <cstdint>

enum class GameMode : std::int32_t { SPRINT = 0, TIME_ATTACK = 1, RELAX = 2, DAILY = 3, POLICE = 4 };

enum class GameState : std::int32_t { MAIN_MENU = 0, PAUSED = 1, RUNNING = 2, STARTING = 3, FINISHED = 4 };

enum class CarState : std::int32_t { BLINKING = 0, CRASHED = 1, GOING = 2 };

enum class CarHitState : std::int32_t {
  NONE = 0,
  TINY_HIT = 1,
  TINY_HIT_SIDE = 2,
  TINY_HIT_FROM_BACK = 3,
  TINY_HIT_TO_BACK = 4,
};

// The run locations.
enum class Level : std::int32_t { SUBURB = 0, DESERT = 1, SNOW = 2, CITY_NIGHT = 3, RAINY = 4, AUTUMN = 5 };

// TEK_YON: one-way traffic; CIFT_YON: two-way traffic.
enum class DifficultyMode : std::int32_t { TEK_YON = 0, CIFT_YON = 1 };

// Steering input.
enum class ControllerMode : std::int32_t { TILT = 0, TOUCH = 1, ANALOG = 2 };

// Gas handling.
enum class AccelerationMode : std::int32_t { MANUAL = 0, AUTO = 1 };

enum class CameraAngle : std::int32_t { THIRD_PERSON = 0, FIRST_PERSON = 1 };

enum class GfxQuality : std::int32_t { LOW = 0, HIGH = 1 };

// Phase of the police chase.
enum class PoliceState : std::int32_t { IDLE = 0, ACTIVE = 1, DEAD = 2 };

// The menu debounce: Animating while menu presses are refused.
enum class MenuButtonMode : std::int32_t { Ready = 0, Animating = 1 };

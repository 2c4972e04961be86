// The effects a run shows, as the game's components know them: the resource paths of the
// effect templates (built in scenes/effects/) and the two behaviours the templates carry.
#pragma once

#include "core/WorldUnits.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {
class ParticleSystem;
}

namespace effects {

// The crash smoke: a burst of dark smoke at the nose of a crashed car that keeps smoking
// while the car is carried along, then dies away and removes itself.
inline constexpr const char* CRASH_SMOKE = "effects/crash_smoke";
// The exhaust flame flipbook at a tailpipe.
inline constexpr const char* MUZZLE = "sprites/muzzle";
// Falling snow and rain kept ahead of the camera, and the powder and spray the player car's
// wheels throw up.
inline constexpr const char* SNOW_FX = "particles/snow_low_2";
inline constexpr const char* RAIN_FX = "particles/my_rain";
inline constexpr const char* SNOW_SPLASH_FX = "particles/particle_snow_splash";
inline constexpr const char* SNOW_SMOKE_FX = "particles/particle_snow_smoke";

// The weather volume: the emitters sit where a road piece starts, and the treadmill moves
// the nearer one on once the camera is this far past it. The flakes fill the stretch from
// kWeatherBoxStart to kWeatherBoxStart + kWeatherBoxLength ahead of the emitter, so the two
// emitters meet without a gap or an overlap and the one being moved is wholly behind the
// camera when it goes.
inline constexpr float kWeatherBoxStart = 40.0f;
inline constexpr float kWeatherBoxLength = 400.0f;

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

// Wheel spray that follows the motion of its object: emits at `baseRate` once the object
// moves at `fullRateSpeed` (world units per second) or faster, proportionally less below,
// nothing at a standstill; and hands the particles `inherit` times the object's velocity on
// top of their own, so the plume is dragged along behind the wheel for a moment.
class SprayBySpeed : public eng::Component {
 public:
  float baseRate = 100.0f;
  eng::Vec3 baseVelocity{0.0f};  // the particle system's own velocity, local space
  float fullRateSpeed = world_units::unitsPerSecond(60.0f);
  float inherit = 0.35f;

  void start() override;
  void update() override;
  // One step of `dt` seconds in which the object moved by `worldDelta`.
  void follow(const eng::Vec3& worldDelta, float dt);

 private:
  eng::ParticleSystem* particles_ = nullptr;
  eng::Vec3 last_{0.0f};
  bool hasLast_ = false;
};

}  // namespace effects

#include "world/Effects.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"

namespace effects {
namespace {

// About speed 250: faster than any car drives.
constexpr float kMaxSpraySpeed = 800.0f;
// The first puffs of a crash, made at once.
constexpr int kBurstPuffs = 18;

}  // namespace

void CrashSmokeLife::start() { startRoutine(live()); }

eng::Routine CrashSmokeLife::live() {
  auto systems = gameObject().getAllInChildren<eng::ParticleSystem>(true);
  for (eng::ParticleSystem* p : systems)
    if (p->emissionRate <= 0.0f) p->emit(kBurstPuffs);
  co_await eng::seconds(smokeTime);
  for (eng::ParticleSystem* p : systems) p->stop();
  co_await eng::seconds(fadeTime);
  eng::GameObject::destroy(&gameObject());
}

void SprayBySpeed::start() {
  particles_ = get<eng::ParticleSystem>();
  last_ = transform().position();
  hasLast_ = true;
}

void SprayBySpeed::update() {
  const eng::Vec3 now = transform().position();
  if (hasLast_) follow(now - last_, eng::Time::deltaTime());
  last_ = now;
  hasLast_ = true;
}

void SprayBySpeed::follow(const eng::Vec3& worldDelta, float dt) {
  if (!particles_) particles_ = get<eng::ParticleSystem>();
  // A paused or empty frame says nothing about the speed: keep what the last one set.
  if (!particles_ || dt <= 1e-5f) return;
  eng::Vec3 velocity = worldDelta / dt;
  float speed = glm::length(velocity);
  // A jump (the car put back on the road) is not a speed: cap it near the fastest car's.
  if (speed > kMaxSpraySpeed) {
    velocity *= kMaxSpraySpeed / speed;
    speed = kMaxSpraySpeed;
  }
  particles_->emissionRate = baseRate * std::clamp(speed / fullRateSpeed, 0.0f, 1.0f);
  // The particle system turns its velocity from local to world space when it emits.
  const eng::Vec3 local = glm::inverse(transform().rotation()) * (velocity * inherit);
  particles_->velocity = baseVelocity + local;
}

}  // namespace effects

/*
 * Ties a component to its owner object and that object's scene: enable state, per-frame ticking,
 * routines and timed calls. The lookups at the top need an owner, while the routine and timer
 * calls do nothing or return an empty result without one.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }
const std::string& Component::name() const { return owner_->name(); }
const std::string& Component::tag() const { return owner_->tag(); }

// An override that calls this base version would switch off its own ticking.
void Component::update() { dropTick(kTickUpdate); }
void Component::lateUpdate() { dropTick(kTickLate); }
void Component::fixedUpdate() { dropTick(kTickFixed); }

void Component::dropTick(uint8_t bit) {
  // Clears one bit: dropping kTickUpdate (1) from 7 leaves 6, so late and fixed ticks go on.
  ticks_ &= static_cast<uint8_t>(~bit);
  if (owner_) owner_->scene().refreshTicking(this);
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // enabled_ is already stored, but no hook runs while the object is inactive or the component is
  // not yet awakened.
  if (!owner_ || destroyed_ || !awakened_ || !owner_->activeInHierarchy()) return;
  if (on && !enabledCalled_) {
    // Set before the hook so that onEnable() sees isActiveAndEnabled() as true, and a
    // setEnabled(false) made inside it still delivers the matching onDisable().
    enabledCalled_ = true;
    owner_->scene().refreshTicking(this);
    onEnable();
    owner_->scene().queueStart(this);
  } else if (!on && enabledCalled_) {
    enabledCalled_ = false;
    owner_->scene().refreshTicking(this);
    onDisable();
  }
}

RoutineHandle Component::startRoutine(Routine r) {
  // Like the engine the game was written for: a routine cannot start on an inactive object.
  if (!owner_ || destroyed_ || !owner_->activeInHierarchy()) return {};
  return owner_->scene().routines().start(this, std::move(r));
}

void Component::stopRoutine(RoutineHandle h) {
  if (owner_) owner_->scene().routines().stop(h);
}

void Component::stopAllRoutines() {
  if (owner_) owner_->scene().routines().stopOwner(this);
}

bool Component::routineRunning(RoutineHandle h) const {
  return owner_ && owner_->scene().routines().running(h);
}

void Component::invoke(const std::string& name, double delay, std::function<void()> fn) {
  if (owner_) owner_->scene().routines().invoke(this, name, delay, -1.0, std::move(fn));
}

void Component::invokeRepeating(const std::string& name, double delay, double rate,
                                std::function<void()> fn) {
  if (owner_) owner_->scene().routines().invoke(this, name, delay, rate, std::move(fn));
}

void Component::cancelInvoke(const std::string& name) {
  if (owner_) owner_->scene().routines().cancelInvoke(this, name);
}

bool Component::isInvoking(const std::string& name) const {
  return owner_ && owner_->scene().routines().isInvoking(this, name);
}

}  // namespace eng

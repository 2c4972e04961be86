/*
 * Runs timed changes of position, scale or plain numbers. The creating calls only queue a tween;
 * tick advances its clock, waits out the delay, captures the start value where the kind needs one,
 * and passes the eased progress to apply. Finished, cancelled and orphaned tweens are only marked
 * dead, and the end of tick removes them, so indices hold during the pass.
 */
#include "platform/core/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace eng {

// Maps progress 0..1 to a blend factor that is 0 at the start and 1 at the end, apart from
// rounding. The Back curves leave that range on the way: at t = 0.5 InBack gives about -0.088 and
// OutBack about 1.088, so value callbacks can receive numbers outside from..to.
float ease(Ease curve, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (curve) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::InOutExpo:
      // The formula alone would give 0.5 * 2^-10, about 0.0005, at t = 0, and fall short of 1 by
      // as much at t = 1.
      if (t <= 0.0f) return 0.0f;
      if (t >= 1.0f) return 1.0f;
      return t < 0.5f ? 0.5f * std::pow(2.0f, 20.0f * t - 10.0f)
                      : 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
    case Ease::InBack: {
      constexpr float s = 1.70158f;  // the classic overshoot constant
      return t * t * ((s + 1.0f) * t - s);
    }
    case Ease::OutBack: {
      constexpr float s = 1.70158f;
      const float u = t - 1.0f;
      return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
  }
  return t;
}

TweenHandle TweenManager::add(Tween t) {
  t.id = nextId_++;
  t.alive = Weak<GameObject>(t.obj);
  // Room for a run's tweens from the start: growing the list later would allocate mid-run.
  if (tweens_.capacity() == 0) tweens_.reserve(kReserve);
  tweens_.push_back(std::move(t));
  return {tweens_.back().id};
}

TweenHandle TweenManager::moveLocal(GameObject* obj, Vec3 to, TweenParams p) {
  if (!obj) return {};
  return add(Tween{0, Kind::MoveLocal, obj, {}, {}, to, std::move(p)});
}

TweenHandle TweenManager::moveWorld(GameObject* obj, Vec3 to, TweenParams p) {
  if (!obj) return {};
  return add(Tween{0, Kind::MoveWorld, obj, {}, {}, to, std::move(p)});
}

TweenHandle TweenManager::scale(GameObject* obj, Vec3 to, TweenParams p) {
  if (!obj) return {};
  return add(Tween{0, Kind::Scale, obj, {}, {}, to, std::move(p)});
}

// The number travels in a Vec3 like the other kinds; apply hands only x to the callback. The owner
// may be null, and the tween then depends on no object.
TweenHandle TweenManager::value(GameObject* owner, float from, float to, TweenParams p,
                                std::function<void(float)> onUpdate) {
  Tween t{0, Kind::Value, owner, {}, Vec3(from), Vec3(to), std::move(p)};
  t.onUpdate = std::move(onUpdate);
  return add(std::move(t));
}

// The start value is read through get when the delay has passed, not here; with an empty get it is
// 0.
TweenHandle TweenManager::valueFromCurrent(GameObject* owner, std::function<float()> get, float to,
                                           TweenParams p, std::function<void(float)> set) {
  Tween t{0, Kind::ValueFromCurrent, owner, {}, {}, Vec3(to), std::move(p)};
  t.get = std::move(get);
  t.onUpdate = std::move(set);
  return add(std::move(t));
}

// Only marks the tween; a later tick skips it before its callbacks.
void TweenManager::cancel(TweenHandle h) {
  for (Tween& t : tweens_)
    if (t.id == h.id) t.dead = true;
}

// Null matches the tweens that have no owner.
void TweenManager::cancelAll(const GameObject* obj) {
  for (Tween& t : tweens_)
    if (t.obj == obj) t.dead = true;
}

bool TweenManager::isTweening(const GameObject* obj) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](const Tween& t) { return !t.dead && t.obj == obj; });
}

size_t TweenManager::count() const {
  return static_cast<size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.dead; }));
}

void TweenManager::apply(Tween& t, float k) {
  const Vec3 v = t.from + (t.to - t.from) * k;
  switch (t.kind) {
    case Kind::MoveLocal: t.obj->transform().setLocalPosition(v); break;
    case Kind::MoveWorld: t.obj->transform().setPosition(v); break;
    case Kind::Scale: t.obj->transform().setLocalScale(v); break;
    case Kind::Value:
    case Kind::ValueFromCurrent:
      if (t.onUpdate) t.onUpdate(v.x);
      break;
  }
}

void TweenManager::tick(float scaledDelta, float unscaledDelta) {
  const size_t n = tweens_.size();  // tweens added by callbacks begin next frame
  for (size_t i = 0; i < n; ++i) {
    Tween& t = tweens_[i];
    if (t.dead) continue;
    if (t.obj && !t.alive) {  // its object is gone
      t.dead = true;
      continue;
    }
    // Real-time tweens keep their pace when the game's time scale is lowered or paused.
    t.elapsed += t.p.realTime ? unscaledDelta : scaledDelta;
    if (t.elapsed < t.p.delay) continue;
    // The start is captured once, after the delay, so movement made by others during the wait is
    // taken into account.
    if (!t.begun) {
      t.begun = true;
      switch (t.kind) {
        case Kind::MoveLocal: t.from = t.obj->transform().localPosition(); break;
        case Kind::MoveWorld: t.from = t.obj->transform().position(); break;
        case Kind::Scale: t.from = t.obj->transform().localScale(); break;
        case Kind::ValueFromCurrent: t.from = Vec3(t.get ? t.get() : 0.0f); break;
        case Kind::Value: break;
      }
    }
    // With delay 0.5 and time 1, an elapsed 0.75 gives run 0.25, a quarter of the way. A time of
    // zero or less finishes at once and never reaches the division.
    const float run = t.elapsed - t.p.delay;
    const bool finished = t.p.time <= 0.0f || run >= t.p.time;
    // Land exactly on the end value.
    apply(tweens_[i], finished ? 1.0f : ease(t.p.ease, run / t.p.time));
    if (finished) {
      // Marked dead first, so that isTweening and count no longer include it when onComplete asks.
      // The callback is moved to a local because tweens it adds may relocate the list while it is
      // still running.
      tweens_[i].dead = true;
      std::function<void()> done = std::move(tweens_[i].p.onComplete);
      if (done) done();  // may add tweens: tweens_ may move, so no references past here
    }
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.dead; }),
                tweens_.end());
}

}  // namespace eng

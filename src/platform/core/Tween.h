// Tweens: move, scale and value animations over game or real time, with ease curves,
// delays and completion callbacks. Owned by the scene; a tween dies with its object.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Weak.h"

namespace eng {

class GameObject;

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InOutExpo,
  InBack,
  OutBack,
  InSine,
  OutSine,
  InOutSine,
};

// Eased progress for t in [0, 1].
float ease(Ease curve, float t);

struct TweenParams {
  float time = 1.0f;
  float delay = 0.0f;
  Ease ease = Ease::Linear;
  bool realTime = false;  // follow the unscaled clock (pause menus)
  std::function<void()> onComplete;
};

struct TweenHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

class TweenManager {
 public:
  // The start value is taken when the tween begins (after its delay).
  TweenHandle moveLocal(GameObject* obj, Vec3 to, TweenParams p);
  TweenHandle moveWorld(GameObject* obj, Vec3 to, TweenParams p);
  TweenHandle scale(GameObject* obj, Vec3 to, TweenParams p);
  // A value from `from` to `to`, handed to onUpdate every step (the last call gets `to`).
  TweenHandle value(GameObject* owner, float from, float to, TweenParams p,
                    std::function<void(float)> onUpdate);
  // From whatever `get` returns when the tween begins to `to` (alpha, audio volume).
  TweenHandle valueFromCurrent(GameObject* owner, std::function<float()> get, float to, TweenParams p,
                               std::function<void(float)> set);

  void cancel(TweenHandle h);
  // Cancels every tween on the object (completion callbacks are not called).
  void cancelAll(const GameObject* obj);
  bool isTweening(const GameObject* obj) const;
  size_t count() const;

  void tick(float scaledDelta, float unscaledDelta);
  void clear() { tweens_.clear(); }

 private:
  enum class Kind : uint8_t { MoveLocal, MoveWorld, Scale, Value, ValueFromCurrent };
  struct Tween {
    uint64_t id;
    Kind kind;
    GameObject* obj;
    Weak<GameObject> alive;
    Vec3 from{0.0f}, to{0.0f};
    TweenParams p;
    float elapsed = 0.0f;
    bool begun = false;
    bool dead = false;
    std::function<void(float)> onUpdate;
    std::function<float()> get;
  };
  TweenHandle add(Tween t);
  void apply(Tween& t, float k);

  static constexpr size_t kReserve = 64;
  std::vector<Tween> tweens_;
  uint64_t nextId_ = 1;
};

}  // namespace eng

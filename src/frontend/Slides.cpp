#include "frontend/Slides.h"

#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace frontend {

eng::TweenHandle slideBy(eng::GameObject* panel, eng::Vec2 delta, float time, float delay, eng::Ease ease,
                         bool ignoreTimeScale, std::function<void()> done) {
  if (!panel) return {};
  // The target is taken now: a slide that starts while another is still running would else
  // land off its place. Panels never slide twice at once in the menus' flows.
  const eng::Vec3 from = panel->transform().localPosition();
  eng::TweenParams p;
  p.time = time;
  p.delay = delay;
  p.ease = ease;
  p.realTime = ignoreTimeScale;
  p.onComplete = std::move(done);
  return panel->scene().tweens().moveLocal(panel, from + eng::Vec3(delta.x, delta.y, 0.0f), std::move(p));
}

eng::TweenHandle fadeValue(eng::GameObject* owner, float from, float to, float time, float delay,
                           std::function<void(float)> step, std::function<void()> done) {
  if (!owner) return {};
  eng::TweenParams p;
  p.time = time;
  p.delay = delay;
  p.onComplete = std::move(done);
  return owner->scene().tweens().value(owner, from, to, std::move(p), std::move(step));
}

}  // namespace frontend

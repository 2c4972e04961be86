/*
 * Animates menu objects in two ways: by steps taken in each frame's update, and by tweens handed
 * to the scene. The wave and the pulse work per frame from the frame's time step, while the item
 * pop, the fader and the options slide set a target and let the tween manager carry it out. An
 * element's spawn is a routine that starts each effect and waits for its routine before the next.
 * An effect's routine may end while its per-frame work goes on, because that work depends on the
 * executing flag alone.
 */
#include "frontend/MenuEffects.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Widgets.h"

// --- WavingAnimation ---------------------------------------------------------------------------

eng::Vec4 WavingAnimation::drift(eng::Vec4 wave, float r1, float r2, float dt) {
  // With w = 2, dt = 0.5, r1 = 1 and r2 = 0.5, x gains 0.1 and y loses 0.05. For a positive w, x
  // never falls and y never rises; z and w pass through unchanged.
  return {wave.x + r1 * wave.w * dt * DRIFT, wave.y - r2 * wave.w * dt * DRIFT, wave.z, wave.w};
}

void WavingAnimation::update() {
  auto* renderer = gameObject().get<eng::MeshRenderer>();
  eng::Material* material = renderer ? renderer->material() : nullptr;
  if (!material) return;
  const auto it = material->vectors.find(PARAM);
  // A material without the parameter counts as all zeros, and with w = 0 the drift adds nothing.
  const eng::Vec4 wave = it == material->vectors.end() ? eng::Vec4(0.0f) : it->second;
  const float r1 = eng::Random::value();
  const float r2 = eng::Random::value();
  material->setVector(PARAM, drift(wave, r1, r2, eng::Time::deltaTime()));
}

// --- MenuItemShower ----------------------------------------------------------------------------

void MenuItemShower::start() {
  trans = &transform();
  if (startDeactive) gameObject().setActive(false);
}

eng::Widget* MenuItemShower::widget() const { return gameObject().get<eng::Widget>(); }

void MenuItemShower::tweenTo(eng::Vec3 scale, float alpha, float delay) {
  eng::TweenManager& tweens = scene().tweens();
  // Running tweens are dropped first, so a Close during a Show takes over from the current scale
  // instead of two tweens pulling at it.
  tweens.cancelAll(&gameObject());
  eng::TweenParams p;
  p.time = animationDuration;
  p.delay = delay;
  p.ease = eng::Ease::InOutSine;
  // Over a paused or slowed game the pop follows the real clock.
  p.realTime = eng::Time::timeScale() <= 0.9f;
  tweens.scale(&gameObject(), scale, p);
  eng::tweenAlpha(widget(), alpha, p);
}

void MenuItemShower::Show(float delay, bool activateFirst, bool /*blockButtons*/) {
  if (activateFirst) gameObject().setActive(true);
  // The small scale is set at once, so the item stays tiny through the delay rather than showing
  // at its old size. Alpha is not reset here.
  transform().setLocalScale(outScale);
  tweenTo(inScale, inAlpha, delay);
}

void MenuItemShower::Close(float delay, bool deactivateLater) {
  _deactivateLater = deactivateLater;
  tweenTo(outScale, outAlpha, delay);
}

void MenuItemShower::SetPosition(eng::Vec3 position) { transform().setPosition(position); }

// --- GUIManager --------------------------------------------------------------------------------

void GUIManager::start() {
  if (!start_Menu_Container_Options) start_Menu_Container_Options = scene().find("Container_Options");
  if (eng::GameObject* f = scene().find("Sprite_Black_Fader")) {
    sprite_black_fader = f->get<eng::Sprite>();
    // The fader covers the screen only to the eye: presses go through to the widgets under it.
    if (sprite_black_fader) sprite_black_fader->raycastTarget = false;
  }
}

void GUIManager::buttonClickOptions() {
  fadeBlackIn(OPTIONS_FADE_TIME);
  verticalSlideOptions(0.5f, 0.5f, 0.0f);
}

void GUIManager::fadeBlackIn(float time) {
  // The fader has to be active before the tween starts, since fading out leaves both its object
  // and its sprite switched off.
  enableFader();
  eng::TweenParams p;
  p.time = time;
  scene().tweens().value(&gameObject(), 0.0f, FADER_ALPHA, p, [this](float v) { fadeBlackUpdate(v); });
}

void GUIManager::fadeBlackOut(float time) {
  eng::TweenParams p;
  p.time = time;
  p.realTime = true;
  // Switching off waits for the end of the fade; done earlier, it would cut the fade short.
  p.onComplete = [this] { fadeOutBlackComplete(); };
  scene().tweens().value(&gameObject(), FADER_ALPHA, 0.0f, p, [this](float v) { fadeBlackUpdate(v); });
}

void GUIManager::fadeBlackUpdate(float v) {
  if (sprite_black_fader) sprite_black_fader->color = {0.0f, 0.0f, 0.0f, v};
}

void GUIManager::fadeOutBlackComplete() { disableFader(); }

void GUIManager::verticalSlideOptions(float yMin, float yMax, float yPos) {
  anchorMin_ = {0.5f, yMin};
  anchorMax_ = {0.5f, yMax};
  if (!start_Menu_Container_Options) return;
  const eng::Vec3 at = start_Menu_Container_Options->transform().position();
  eng::TweenParams p;
  // The speed is a number of frames, turned into seconds by the current step: 20 at 1/60 s gives a
  // slide of about 0.33 s, at 1/30 s about 0.67 s. The length is fixed when the slide starts.
  p.time = start_Menu_Options_Speed * eng::Time::deltaTime();
  p.ease = eng::Ease::InBack;
  scene().tweens().moveWorld(start_Menu_Container_Options, {at.x, yPos, at.z}, p);
}

void GUIManager::enableFader() {
  if (!sprite_black_fader) return;
  sprite_black_fader->gameObject().setActive(true);
  sprite_black_fader->setEnabled(true);
}

void GUIManager::disableFader() {
  if (!sprite_black_fader) return;
  sprite_black_fader->setEnabled(false);
  sprite_black_fader->gameObject().setActive(false);
}

// --- GUIEffect and Pulsate ---------------------------------------------------------------------

eng::Transform* GUIEffect::getRect() const { return &transform(); }

void GUIEffect::update() {
  if (isExecuting()) EffectUpdate();
}

eng::Routine GUIEffect::effect() { co_await eng::nextFrame(); }

eng::Routine GUIEffect::startEffect() {
  co_await eng::seconds(secondsToWaitToStart);
  co_await effect();
}

// The rest scale is read from the object here, replacing any value set earlier, and each pulse is
// measured from it.
void Pulsate::awake() { finalSize = transform().localScale(); }

// Raises the executing flag and ends after one frame, so a spawn chain moves on while the pulse
// keeps running from update. The start delay of the base version is not waited for.
eng::Routine Pulsate::startEffect() {
  reachedMaxDilatation = false;
  setIsFinished(false);
  setIsExecuting(true);
  co_await eng::nextFrame();
}

namespace {
// (from) moved straight towards (to) by at most `step`.
eng::Vec2 moveTowards(eng::Vec2 from, eng::Vec2 to, float step) {
  const eng::Vec2 d = to - from;
  const float len = glm::length(d);
  // A last short step lands exactly on the target, which the equality test in EffectUpdate relies
  // on to turn round.
  if (len <= step || len == 0.0f) return to;
  return from + d / len * step;
}
}  // namespace

void Pulsate::EffectUpdate() {
  // The step is measured along the x-y diagonal. From rest scale 1 to 1.1 on both axes is about
  // 0.141, so at 0.5 per second each way takes about 0.28 s.
  const float d = enlargmentVelocity * eng::Time::deltaTime();
  const eng::Vec3 s = transform().localScale();
  const eng::Vec2 rest{finalSize.x, finalSize.y};
  const eng::Vec2 target = reachedMaxDilatation ? rest : rest + eng::Vec2(maxDilatationOffset);
  const eng::Vec2 next = moveTowards({s.x, s.y}, target, d);
  transform().setLocalScale({next.x, next.y, 0.0f});
  if (next.x == target.x) reachedMaxDilatation = !reachedMaxDilatation;
}

// --- GUIElement --------------------------------------------------------------------------------

void GUIElement::awake() {
  canvasRenderer = gameObject().get<eng::Widget>();
  if (canvasRenderer) originalAlpha = canvasRenderer->alpha;
}

eng::Routine GUIElement::spawn() {
  canvasRenderer = gameObject().get<eng::Widget>();
  co_await eng::seconds(secondsToWaitToStart);
  for (GUIEffect* e : spawnEffects) {
    e->Initialize();
    const eng::RoutineHandle h = e->startRoutine(e->startEffect());
    // Waiting on the handle is what keeps the effects in order; without it they would all start
    // together.
    co_await eng::waitFor(h);
  }
}

void GUIElement::disappear() {
  // With no effects to run, the element vanishes at once through its alpha.
  if (disappearEffects.empty()) {
    if (canvasRenderer) canvasRenderer->alpha = 0.0f;
    return;
  }
  for (GUIEffect* e : disappearEffects) e->startRoutine(e->startEffect());
}

void GUIElement::onDisable() {
  for (GUIEffect* e : spawnEffects) e->reset();
  for (GUIEffect* e : disappearEffects) e->reset();
}

// Small visual helpers of the menus: a drifting wave parameter for a waving material, a
// show/close pop for menu items, a black fader with a sliding options container, and an
// element that runs chains of appear and disappear effects (the pulse among them). Each is a
// component on the object it animates and keeps no state beyond it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Tween.h"

namespace eng {
class GameObject;
class Sprite;
class Widget;
class Transform;
}  // namespace eng

// Drifts the first two components of the renderer's "_WaveAndDistance" each frame by random
// steps scaled by its w (the wave strength), so the wave never repeats.
class WavingAnimation : public eng::Component {
 public:
  static constexpr const char* PARAM = "_WaveAndDistance";
  static constexpr float DRIFT = 0.1f;  // of w per second at most

  void update() override;
  // One frame's drift of (x, y, z, w) with the two random numbers r1, r2 in [0, 1].
  static eng::Vec4 drift(eng::Vec4 wave, float r1, float r2, float dt);
};

// Pops a menu item in (scale from tiny, alpha up) and out again. Runs on the real clock
// whenever the game clock is slowed to 0.9 or less, so it works over a paused game.
class MenuItemShower : public eng::Component {
 public:
  bool startDeactive = false;

  void start() override;

  // blockButtons is accepted for the callers' sake and changes nothing.
  void Show(float delay, bool activateFirst, bool blockButtons);
  void Close(float delay, bool deactivateLater);
  void SetPosition(eng::Vec3 position);
  void OnClosingCompleted() {}

  float animationDuration = 0.5f;
  bool deactivateLaterRequested() const { return _deactivateLater; }

 private:
  void tweenTo(eng::Vec3 scale, float alpha, float delay);
  eng::Widget* widget() const;

  float inAlpha = 1.0f;
  float outAlpha = 0.1f;
  eng::Vec3 inScale{1.0f, 1.0f, 1.0f};
  eng::Vec3 outScale{0.01f, 0.01f, 1.0f};
  eng::Transform* trans = nullptr;
  bool _deactivateLater = false;
};

// A black fader over an options container that slides in from above.
class GUIManager : public eng::Component {
 public:
  static constexpr float FADER_ALPHA = 0.75f;
  static constexpr float OPTIONS_FADE_TIME = 0.375f;

  eng::GameObject* start_Menu_Container_Options = nullptr;
  float start_Menu_Options_Speed = 20.0f;  // frames of the slide (times the frame's step)
  bool reachedMaxDilatation = false;

  void start() override;

  void buttonClickOptions();
  void fadeBlackIn(float time);
  void fadeBlackOut(float time);
  void fadeBlackUpdate(float v);
  void fadeOutBlackComplete();
  // Anchors are kept for the callers; our toolkit centres the container, so only the move
  // to yPos matters.
  void verticalSlideOptions(float yMin, float yMax, float yPos);
  void enableFader();
  void disableFader();

  eng::Sprite* fader() const { return sprite_black_fader; }
  eng::Vec2 optionsAnchorMin() const { return anchorMin_; }
  eng::Vec2 optionsAnchorMax() const { return anchorMax_; }

 private:
  eng::Sprite* sprite_black_fader = nullptr;
  eng::Vec2 anchorMin_{0.5f}, anchorMax_{0.5f};
};

class GUIElement;

// One effect of an element's chain. startEffect waits its delay, then runs effect(); the
// base effect lasts one frame.
class GUIEffect : public eng::Component {
 public:
  float secondsToWaitToStart = 0.0f;

  virtual eng::Transform* rect() const { return rect_; }
  virtual void setRect(eng::Transform* r) { rect_ = r; }
  virtual bool isExecuting() const { return isExecuting_; }
  virtual void setIsExecuting(bool on) { isExecuting_ = on; }
  virtual bool isFinished() const { return isFinished_; }
  virtual void setIsFinished(bool on) { isFinished_ = on; }

  void awake() override {}
  void start() override {}
  virtual void Initialize() { setRect(getRect()); }
  virtual void EffectUpdate() {}
  virtual eng::Routine startEffect();
  virtual void reset() {}
  virtual eng::Routine effect();
  virtual eng::Transform* getRect() const;

  void update() override;
  void onDisable() override { setIsExecuting(false); }

 private:
  eng::Transform* rect_ = nullptr;
  bool isExecuting_ = false;
  bool isFinished_ = false;
};

// Breathes the element between its rest scale and the rest scale plus maxDilatationOffset
// at enlargmentVelocity scale units per second, until the component is disabled.
class Pulsate : public GUIEffect {
 public:
  eng::Vec3 finalSize{1.0f};
  float enlargmentVelocity = 0.5f;
  float maxDilatationOffset = 0.1f;
  bool reachedMaxDilatation = false;

  void awake() override;
  void onEnable() override { setIsFinished(true); }
  eng::Routine startEffect() override;
  void EffectUpdate() override;
};

// An element whose spawn runs its spawn effects one after the other and whose disappear
// runs the disappear effects all at once.
class GUIElement : public eng::Component {
 public:
  float secondsToWaitToStart = 0.0f;
  std::vector<GUIEffect*> spawnEffects;
  std::vector<GUIEffect*> disappearEffects;
  bool spawnStarted = false;
  float originalAlpha = 1.0f;
  eng::Widget* canvasRenderer = nullptr;

  void awake() override;
  void onDisable() override;

  eng::Routine spawn();
  void disappear();
};

// Components: the behaviour attached to scene objects.
//
// Lifecycle, as the engine calls it:
//   awake()        at creation: when the object is created or its scene loads, if the object
//                  is active (else when it first becomes active);
//   onEnable()     each time the component becomes enabled on an active object;
//   start()        once, before the component's first update or fixedUpdate, in the frame
//                  after it first became active and enabled;
//   fixedUpdate()  every fixed step (0.02 s of game time);
//   update()       every frame; lateUpdate() after routines and tweens of the frame;
//   onTrigger*()   when trigger colliders start, keep or stop touching (per fixed step);
//   onDisable()    when disabled or when the object goes inactive;
//   onDestroy()    when the object is destroyed (at the end of the frame).
// Disabled components and components of inactive objects get no update or fixedUpdate.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Routine.h"
#include "platform/core/Weak.h"

namespace eng {

class GameObject;
class Transform;
class BoxCollider;
class Scene;

class Component {
 public:
  Component() = default;
  // Copying makes a detached clone (used when an object is instantiated from another one);
  // it keeps the settings, not the identity.
  Component(const Component& other) : enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Scene& scene() const;
  const std::string& name() const;
  const std::string& tag() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const { return enabledCalled_ && !destroyed_; }
  bool destroyed() const { return destroyed_; }

  template <class T>
  T* get() const;

  // Hooks ---------------------------------------------------------------------------------
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  // The base versions do nothing and note that the component has none of its own, so the
  // scene stops calling them: a scene of many components pays only for those that tick.
  virtual void update();
  virtual void lateUpdate();
  virtual void fixedUpdate();
  virtual void onTriggerEnter(BoxCollider&) {}
  virtual void onTriggerStay(BoxCollider&) {}
  virtual void onTriggerExit(BoxCollider&) {}
  virtual void onDestroy() {}
  // The app lost (true) or regained (false) focus.
  virtual void onApplicationPause(bool) {}

  // Routines and timed calls --------------------------------------------------------------
  RoutineHandle startRoutine(Routine r);
  void stopRoutine(RoutineHandle h);
  void stopAllRoutines();
  bool routineRunning(RoutineHandle h) const;
  void invoke(const std::string& name, double delay, std::function<void()> fn);
  void invokeRepeating(const std::string& name, double delay, double rate, std::function<void()> fn);
  void cancelInvoke(const std::string& name = "");
  bool isInvoking(const std::string& name = "") const;

  const AliveToken& aliveToken() const { return alive_; }

 private:
  friend class GameObject;
  friend class Scene;
  using Cloner = std::unique_ptr<Component> (*)(const Component&);

  static constexpr uint8_t kTickUpdate = 1, kTickLate = 2, kTickFixed = 4;
  void dropTick(uint8_t bit);
  GameObject* owner_ = nullptr;
  uint32_t index_ = 0;  // in the scene's component list
  Cloner cloner_ = nullptr;
  uint8_t ticks_ = kTickUpdate | kTickLate | kTickFixed;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledCalled_ = false;  // onEnable delivered and not yet matched by onDisable
  bool destroyed_ = false;
  AliveToken alive_;
};

}  // namespace eng

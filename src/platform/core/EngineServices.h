// The state of the engine's services in one object. Each Engine owns one; the static
// facades (Time, Input, Random, Screen, Application, Scene::current and the lookups through
// it, Materials, RenderSettings) read and write the current one. Nothing of it is a global
// of its own: a service's state lives here or in a slot of this object.
//
// The rules (each is written again where it is implemented):
// - The current engine is the live one created or run (frame(), setFocus()) most recently.
//   Calls made straight on a scene (loadNow, create) run against the current engine.
//   Destroying an engine hands over to the live engine that was current before it, or to none.
// - With no engine the facades use the start-up services: one process-wide set for the code
//   that runs before an engine exists (the command line's seed, the headless flag, the window
//   size) and for tests that use no engine.
// - A new engine starts fresh: its clock at 0, no key, button or touch down, no quit request,
//   focused, no material built, the default render settings. From the start-up services it
//   takes their settings only: the random seed (so a seed gives the same sequence in every
//   engine) and the app settings (headless, screen size, quality, frame rate, sleep).
// - Destroying an engine destroys its services; a scene that is destroyed is forgotten by
//   every set of services that still names it as current, so no facade reaches a dead one.
//
// Process-wide, and not engine state:
// - registrations: scene builders (Scene::registerScene), templates (Resources) and material
//   factories (Materials::registerFactory). They are code, registered at start-up before any
//   engine exists and the same for every engine; what an engine builds from them is its own;
// - the audio device and the preference store: the program chooses them around the engine
//   (opened before it, closed after it) and they outlive it;
// - the localization table and language: content loaded with the registrations at start-up
//   and the player's setting, both shared by every engine;
// - caches of pure functions (the default font, generated sprite textures), counters that
//   only need to go up (clip and voice ids, Transform's hierarchy version, the widgets'
//   creation order), scratch lists reused between calls, the log sink and the routine frame
//   pool.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/App.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace eng {

class Engine;
class Scene;

class EngineServices {
 public:
  // A new engine's services, current from now on, started from the start-up services.
  explicit EngineServices(Engine& owner);
  EngineServices(const EngineServices&) = delete;
  EngineServices& operator=(const EngineServices&) = delete;
  ~EngineServices();

  // The services the facades use now: the current engine's, or the start-up ones.
  static EngineServices& current() { return head_ ? *head_ : startup(); }
  // The process-wide set used while no engine exists.
  static EngineServices& startup();
  // Makes these the current services (no effect on the start-up set).
  void makeCurrent();
  // The engine owning these services; nullptr for the start-up set.
  Engine* owner() const { return owner_; }
  // Clears `scene` wherever it is current (called as a scene dies).
  static void forgetScene(const Scene* scene);

  Time::State time;
  Input::State input;
  Random::State random;
  AppState app;
  Scene* scene = nullptr;  // the scene whose frame runs (Scene::current)

  // The state of a service outside the core folder (materials, render settings), made on
  // first use and destroyed with these services. T is default constructed: fresh.
  template <class T>
  T& slot();

 private:
  EngineServices() = default;  // the start-up set
  struct SlotBase {
    virtual ~SlotBase() = default;
  };
  template <class T>
  struct Slot final : SlotBase {
    T value{};
  };
  static size_t nextSlotId();
  template <class T>
  static size_t slotId() {
    static const size_t id = nextSlotId();
    return id;
  }

  Engine* owner_ = nullptr;
  // Live engines' services, most recently current first.
  EngineServices* next_ = nullptr;
  EngineServices* prev_ = nullptr;
  static inline EngineServices* head_ = nullptr;
  std::vector<std::unique_ptr<SlotBase>> slots_;
};

template <class T>
T& EngineServices::slot() {
  const size_t id = slotId<T>();
  if (id >= slots_.size()) slots_.resize(id + 1);
  if (!slots_[id]) slots_[id] = std::make_unique<Slot<T>>();
  return static_cast<Slot<T>*>(slots_[id].get())->value;
}

}  // namespace eng

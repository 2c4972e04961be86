// The scene: every object of the running game, the scene flow (scenes registered by name as
// builder functions, loads at the end of the frame), and the per-scene services (routines,
// tweens, triggers, typed registries for systems such as the renderer).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Physics.h"
#include "platform/core/Routine.h"
#include "platform/core/Tween.h"

namespace eng {

using SceneBuilder = std::function<void(Scene&)>;

class Scene {
 public:
  Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  // The current engine's scene (EngineServices.h); with no engine, the one set by hand.
  static Scene* current();
  // Overrides the current engine's scene until its next frame (or, with no engine, sets one).
  static void setCurrent(Scene* s);

  // Objects ---------------------------------------------------------------------------------
  GameObject* create(std::string name, GameObject* parent = nullptr);
  // Deep copy of an object tree with its components (a template from the scene).
  GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
  void destroy(GameObject* obj);
  void destroy(Component* c);
  GameObject* find(std::string_view name) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  template <class T>
  T* findObjectOfType() const;
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  size_t objectCount() const { return objects_.size(); }

  // While building (a scene builder or a template factory runs), awake and onEnable of new
  // components wait until the build is complete, so that builders can set fields first.
  void beginBuild() { ++building_; }
  void endBuild();

  // Scene flow ------------------------------------------------------------------------------
  // Builders are process-wide registrations, the same for every engine.
  static void registerScene(const std::string& name, SceneBuilder builder);
  static bool hasScene(const std::string& name);
  static std::vector<std::string> sceneNames();
  // Replaces the current scene at the end of the frame; objects kept across loads survive.
  void load(const std::string& name);
  // Immediate load (start-up, tests).
  bool loadNow(const std::string& name);
  const std::string& name() const { return name_; }
  const std::string& pendingLoad() const { return pendingLoad_; }
  // Unique in the process to this scene and its current load: what is numbered per scene
  // (effect sequences) starts again when it changes.
  uint64_t loadId() const { return loadId_; }

  // Services ----------------------------------------------------------------------------------
  RoutineScheduler& routines() { return routines_; }
  TweenManager& tweens() { return tweens_; }
  TriggerWorld& triggers() { return triggers_; }

  // Typed lists that systems keep of their components (renderers, cameras, lights...).
  template <class T>
  std::vector<T*>& registry();

  // Frame phases, called by the engine in this order --------------------------------------
  void flushCreated();
  void runStarts();
  void fixedStep();  // fixedUpdate of every component, then the trigger contacts
  void update();
  void lateUpdate();
  void broadcastPause(bool paused);
  // Deferred destroys, then a pending load.
  void endOfFrame();

  // Engine side ---------------------------------------------------------------------------
  void registerComponent(Component* c);
  void queueStart(Component* c);
  // To be called whenever a component's started, enabled, destroyed or hook state changes.
  void refreshTicking(Component* c);
  bool building() const { return building_ > 0; }

 private:
  template <class Hook>
  void tick(int phase, Hook hook);
  void destroyNow(GameObject* obj);
  void retire(Component* c);
  void collectSubtree(GameObject* obj, std::vector<GameObject*>& out);
  void compact();
  GameObject* cloneTree(const GameObject& src, GameObject* parent);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // every live component, in creation order
  // One bit per entry of components_ for each phase (update, lateUpdate, fixedUpdate): set
  // while the component ticks there (has its own hook, has started, is enabled on an active
  // object). A phase walks the set bits instead of touching every component of the scene;
  // refreshTicking keeps them current.
  std::vector<uint64_t> ticking_[3];
  std::vector<Component*> created_;     // waiting for awake / onEnable
  std::vector<std::pair<Component*, uint64_t>> starts_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  static constexpr size_t kRegistryReserve = 256;
  std::unordered_map<std::type_index, std::shared_ptr<void>> registries_;
  RoutineScheduler routines_;
  TweenManager tweens_;
  TriggerWorld triggers_;
  std::string name_;
  std::string pendingLoad_;
  int building_ = 0;
  bool needsCompact_ = false;
  uint64_t loadId_;
};

template <class T>
T* Scene::findObjectOfType() const {
  for (const auto& o : objects_)
    if (o->activeInHierarchy() && !o->pendingDestroy())
      if (T* t = o->get<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*>& Scene::registry() {
  auto& slot = registries_[std::type_index(typeid(T))];
  if (!slot) {
    // Room up front: components that first wake mid-run (brake-light flares) then join
    // without growing the list.
    auto list = std::make_shared<std::vector<T*>>();
    list->reserve(kRegistryReserve);
    slot = std::move(list);
  }
  return *static_cast<std::vector<T*>*>(slot.get());
}

// Removes one pointer from a registry list (order kept).
template <class T>
void unregisterFrom(std::vector<T*>& list, const T* item) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == item) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

}  // namespace eng

// Scene objects: a name, a tag, an active flag, a transform, children and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/core/Weak.h"

namespace eng {

class Scene;

class GameObject {
 public:
  GameObject(Scene* scene, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  GameObject* parent() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activation reaches the children: their components get onEnable/onDisable as the
  // object's activity in the hierarchy changes; deactivation stops their routines.
  void setActive(bool on);

  // Adds a component; its awake/onEnable come at once, or when the scene or template
  // being built is complete, or when the object first becomes active.
  template <class T, class... Args>
  T* add(Args&&... args);

  template <class T>
  T* get() const;
  template <class T>
  std::vector<T*> getAll() const;
  // Self first, then the children depth first. Inactive children only when asked.
  template <class T>
  T* getInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getAllInChildren(bool includeInactive = false) const;
  template <class T>
  T* getInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Children by name or path; inactive ones too.
  GameObject* findChild(std::string_view nameOrPath) const;
  GameObject* findDeep(std::string_view name) const;

  bool persistent() const { return persistent_; }
  bool pendingDestroy() const { return pendingDestroy_; }
  const AliveToken& aliveToken() const { return alive_; }

  // Scene-wide look-ups in the current scene (active objects only, as the game expects).
  static GameObject* find(std::string_view name);
  static GameObject* findWithTag(std::string_view tag);
  static std::vector<GameObject*> findAllWithTag(std::string_view tag);
  // Deferred to the end of the frame.
  static void destroy(GameObject* obj);
  // Keeps the object's root across scene loads.
  static void dontDestroyOnLoad(GameObject* obj);

  // Engine side.
  void onParentChanged();

 private:
  friend class Scene;
  friend class Component;
  void addComponentInternal(std::unique_ptr<Component> c, Component::Cloner cloner);
  void refreshActive(bool parentActive);
  void activateComponents(bool nowActive);
  template <class T>
  static std::unique_ptr<Component> cloneAs(const Component& c);
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool persistent_ = false;
  bool pendingDestroy_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  AliveToken alive_;
};

// --- templates ---------------------------------------------------------------------------

template <class T>
std::unique_ptr<Component> GameObject::cloneAs(const Component& c) {
  if constexpr (std::is_copy_constructible_v<T>) {
    return std::make_unique<T>(static_cast<const T&>(c));
  } else {
    return nullptr;
  }
}

template <class T, class... Args>
T* GameObject::add(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from eng::Component");
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  addComponentInternal(std::move(c), &GameObject::cloneAs<T>);
  return raw;
}

template <class T>
T* GameObject::get() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getAll() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
  return out;
}

template <class T>
void GameObject::collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (const Transform* ch : transform_.children()) {
    ch->gameObject().collectInChildren(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* GameObject::getInChildren(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::getAllInChildren(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren(out, includeInactive, false);
  return out;
}

template <class T>
T* GameObject::getInParent() const {
  for (const GameObject* o = this; o; o = o->parent())
    if (T* t = o->get<T>()) return t;
  return nullptr;
}

template <class T>
T* Component::get() const {
  return owner_ ? owner_->get<T>() : nullptr;
}

}  // namespace eng

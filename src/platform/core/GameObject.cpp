#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"

namespace eng {

GameObject::GameObject(Scene* scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() {
  // Components first: their destructors may still look at the object.
  components_.clear();
}

GameObject* GameObject::parent() const {
  return transform_.parent() ? &transform_.parent()->gameObject() : nullptr;
}

void GameObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  refreshActive(parent() ? parent()->activeInHierarchy_ : true);
}

void GameObject::onParentChanged() { refreshActive(parent() ? parent()->activeInHierarchy_ : true); }

namespace {
// The children being walked by refreshActive, innermost call on top. Shared by every call
// (main-loop thread only) so that switching objects on and off does not allocate once it
// has grown; never destroyed, as objects may still switch during static teardown.
std::vector<Transform*>& activationStack() {
  static auto* stack = new std::vector<Transform*>();
  return *stack;
}
}  // namespace

void GameObject::refreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  activateComponents(now);
  // Children are copied: a callback may re-parent objects. Indices, not iterators: the
  // nested calls push onto the same stack and may move it.
  std::vector<Transform*>& stack = activationStack();
  const size_t base = stack.size();
  stack.insert(stack.end(), transform_.children().begin(), transform_.children().end());
  const size_t end = stack.size();
  for (size_t i = base; i < end; ++i) stack[i]->gameObject().refreshActive(activeInHierarchy_);
  stack.resize(base);
}

void GameObject::activateComponents(bool nowActive) {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (nowActive) {
      if (!c->awakened_) {
        if (scene_->building()) continue;  // the build's end delivers it
        c->awakened_ = true;
        c->awake();
      }
      if (c->enabled_ && !c->enabledCalled_ && activeInHierarchy_) {
        c->enabledCalled_ = true;
        scene_->refreshTicking(c);
        c->onEnable();
        scene_->queueStart(c);
      }
    } else {
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        scene_->refreshTicking(c);
        c->onDisable();
      }
      scene_->routines().stopOwner(c);
    }
  }
}

void GameObject::addComponentInternal(std::unique_ptr<Component> c, Component::Cloner cloner) {
  c->owner_ = this;
  c->cloner_ = cloner;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  Transform::hierarchyChanged();
  scene_->registerComponent(raw);
  if (!scene_->building()) scene_->flushCreated();
}

GameObject* GameObject::findChild(std::string_view nameOrPath) const {
  Transform* t = transform_.find(nameOrPath);
  return t ? &t->gameObject() : nullptr;
}

GameObject* GameObject::findDeep(std::string_view n) const {
  Transform* t = transform_.findDeep(n);
  return t ? &t->gameObject() : nullptr;
}

GameObject* GameObject::find(std::string_view name) {
  return Scene::current() ? Scene::current()->find(name) : nullptr;
}

GameObject* GameObject::findWithTag(std::string_view tag) {
  return Scene::current() ? Scene::current()->findWithTag(tag) : nullptr;
}

std::vector<GameObject*> GameObject::findAllWithTag(std::string_view tag) {
  return Scene::current() ? Scene::current()->findAllWithTag(tag) : std::vector<GameObject*>{};
}

void GameObject::destroy(GameObject* obj) {
  if (obj) obj->scene().destroy(obj);
}

void GameObject::dontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  obj->transform().root()->gameObject().persistent_ = true;
}

}  // namespace eng

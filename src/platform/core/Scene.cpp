#include "platform/core/Scene.h"

#include <algorithm>
#include <bit>

#include "platform/core/EngineServices.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace eng {
namespace {
// The frame phases' rows of Scene::ticking_.
constexpr int kUpdatePhase = 0, kLatePhase = 1, kFixedPhase = 2;

// Scene builders are code registered at start-up: process-wide, the same for every engine.
std::map<std::string, SceneBuilder>& sceneTable() {
  static std::map<std::string, SceneBuilder> t;
  return t;
}
uint64_t nextLoadId() {
  static uint64_t n = 0;
  return ++n;
}
}  // namespace

Scene::Scene() : loadId_(nextLoadId()) {}

Scene::~Scene() {
  // Tear down like a load into nothing, so onDestroy runs everywhere.
  for (auto& o : objects_)
    if (!o->parent()) destroy(o.get());
  pendingLoad_.clear();
  endOfFrame();
  routines_.clear();
  tweens_.clear();
  EngineServices::forgetScene(this);
}

// The current engine's scene (the engine sets it as it runs a frame); with no engine, the
// scene a test made current by hand.
Scene* Scene::current() { return EngineServices::current().scene; }
void Scene::setCurrent(Scene* s) { EngineServices::current().scene = s; }

GameObject* Scene::create(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(this, std::move(name)));
  GameObject* o = objects_.back().get();
  if (parent) {
    o->transform().setParent(&parent->transform(), false);
  }
  o->activeInHierarchy_ = parent ? parent->activeInHierarchy() : true;
  return o;
}

GameObject* Scene::cloneTree(const GameObject& src, GameObject* parent) {
  GameObject* o = create(src.name(), parent);
  o->setTag(src.tag());
  o->setLayer(src.layer());
  o->transform().setLocalPosition(src.transform().localPosition());
  o->transform().setLocalRotation(src.transform().localRotation());
  o->transform().setLocalScale(src.transform().localScale());
  if (!src.activeSelf()) o->setActive(false);
  for (const auto& c : src.components()) {
    if (c->destroyed()) continue;
    std::unique_ptr<Component> copy = c->cloner_ ? c->cloner_(*c) : nullptr;
    if (!copy) {
      log::warn("instantiate: a component of \"" + src.name() + "\" cannot be copied; left out");
      continue;
    }
    o->addComponentInternal(std::move(copy), c->cloner_);
  }
  for (const Transform* ch : src.transform().children()) cloneTree(ch->gameObject(), o);
  return o;
}

GameObject* Scene::instantiate(const GameObject& original, GameObject* parent) {
  beginBuild();
  GameObject* o = cloneTree(original, parent);
  endBuild();
  return o;
}

void Scene::endBuild() {
  if (building_ > 0 && --building_ == 0) flushCreated();
}

void Scene::registerComponent(Component* c) {
  c->index_ = static_cast<uint32_t>(components_.size());
  components_.push_back(c);
  if (c->index_ % 64 == 0)
    for (auto& bits : ticking_) bits.push_back(0);  // its bits start clear: not started yet
  created_.push_back(c);
}

void Scene::refreshTicking(Component* c) {
  const size_t i = c->index_;
  if (i >= components_.size() || components_[i] != c) return;  // not registered here
  static_assert(Component::kTickUpdate == 1 << kUpdatePhase && Component::kTickLate == 1 << kLatePhase &&
                Component::kTickFixed == 1 << kFixedPhase);
  const uint8_t ticks = (c->started_ && c->enabledCalled_ && !c->destroyed_) ? c->ticks_ : uint8_t{0};
  const uint64_t mask = uint64_t{1} << (i % 64);
  for (int phase = 0; phase < 3; ++phase) {
    uint64_t& word = ticking_[phase][i / 64];
    word = (ticks & (1u << phase)) ? (word | mask) : (word & ~mask);
  }
}

void Scene::queueStart(Component* c) {
  if (c->started_ || c->startQueued_) return;
  c->startQueued_ = true;
  starts_.emplace_back(c, Time::frameCount());
}

void Scene::flushCreated() {
  if (building_ > 0) return;
  for (size_t i = 0; i < created_.size(); ++i) {  // awake may create more
    Component* c = created_[i];
    if (c->destroyed_) continue;
    GameObject* o = c->owner_;
    if (!o->activeInHierarchy()) continue;  // awakes when first activated
    if (!c->awakened_) {
      c->awakened_ = true;
      c->awake();
    }
    if (c->enabled_ && !c->enabledCalled_ && o->activeInHierarchy() && !c->destroyed_) {
      c->enabledCalled_ = true;
      refreshTicking(c);
      c->onEnable();
      queueStart(c);
    }
  }
  created_.clear();
}

void Scene::runStarts() {
  if (starts_.empty()) return;
  const uint64_t frame = Time::frameCount();
  // Entries queued this frame wait for the next one: objects made during a frame first
  // tick in the next.
  size_t keep = 0;
  const size_t n = starts_.size();
  for (size_t i = 0; i < n; ++i) {
    auto [c, queued] = starts_[i];
    if (queued >= frame) {
      starts_[keep++] = starts_[i];
      continue;
    }
    c->startQueued_ = false;
    if (c->destroyed_ || c->started_) continue;
    if (!c->isActiveAndEnabled()) continue;  // queued again when enabled
    c->started_ = true;
    refreshTicking(c);
    c->start();  // may queue more starts (appended past n)
  }
  // Move entries appended during the loop down behind the kept ones.
  for (size_t i = n; i < starts_.size(); ++i) starts_[keep++] = starts_[i];
  starts_.resize(keep);
}

template <class Hook>
void Scene::tick(int phase, Hook hook) {
  // In creation order. Components added by a hook wait for the next frame (they have not
  // started anyway); the word is read again after each hook, so one that enables or
  // disables a later component is heeded when the walk gets there.
  // (A load from inside a hook would shrink the lists: the bounds are checked again.)
  const std::vector<uint64_t>& bits = ticking_[phase];
  const size_t n = components_.size();
  for (size_t w = 0; w * 64 < n && w < bits.size(); ++w) {
    const size_t base = w * 64;
    const uint64_t inRange = n - base >= 64 ? ~uint64_t{0} : (uint64_t{1} << (n - base)) - 1;
    uint64_t pending = bits[w] & inRange;
    while (pending) {
      const int j = std::countr_zero(pending);
      hook(components_[base + static_cast<size_t>(j)]);
      const uint64_t later = j == 63 ? 0 : ~uint64_t{0} << (j + 1);
      pending = w < bits.size() ? bits[w] & inRange & later : 0;
    }
  }
}

void Scene::fixedStep() {
  tick(kFixedPhase, [](Component* c) { c->fixedUpdate(); });
  triggers_.step();
}

void Scene::update() {
  tick(kUpdatePhase, [](Component* c) { c->update(); });
}

void Scene::lateUpdate() {
  tick(kLatePhase, [](Component* c) { c->lateUpdate(); });
}

void Scene::broadcastPause(bool paused) {
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->enabledCalled_ && !c->destroyed_) c->onApplicationPause(paused);
  }
}

void Scene::destroy(GameObject* obj) {
  if (!obj || obj->pendingDestroy_) return;
  obj->pendingDestroy_ = true;
  destroyQueue_.push_back(obj);
}

void Scene::destroy(Component* c) {
  if (!c || c->destroyed_) return;
  componentDestroyQueue_.push_back(c);
}

void Scene::collectSubtree(GameObject* obj, std::vector<GameObject*>& out) {
  out.push_back(obj);
  for (Transform* c : obj->transform().children()) collectSubtree(&c->gameObject(), out);
}

void Scene::retire(Component* c) {
  RoutineScheduler& routines = routines_;
  if (c->destroyed_) return;
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    refreshTicking(c);
    c->onDisable();
  }
  if (c->awakened_) c->onDestroy();
  routines.stopOwner(c);
  routines.cancelInvoke(c, "");
  c->destroyed_ = true;
  refreshTicking(c);
}

void Scene::destroyNow(GameObject* root) {
  std::vector<GameObject*> subtree;
  collectSubtree(root, subtree);
  for (GameObject* o : subtree) {
    o->pendingDestroy_ = true;
    for (size_t i = 0; i < o->components_.size(); ++i) retire(o->components_[i].get());
    tweens_.cancelAll(o);
  }
  needsCompact_ = true;
}

void Scene::compact() {
  // Drop dead entries from every list before the memory goes away.
  auto dead = [](Component* c) { return c->destroyed_; };
  components_.erase(std::remove_if(components_.begin(), components_.end(), dead), components_.end());
  for (auto& bits : ticking_) bits.assign((components_.size() + 63) / 64, 0);
  for (size_t i = 0; i < components_.size(); ++i) {
    components_[i]->index_ = static_cast<uint32_t>(i);
    refreshTicking(components_[i]);
  }
  created_.erase(std::remove_if(created_.begin(), created_.end(), dead), created_.end());
  starts_.erase(std::remove_if(starts_.begin(), starts_.end(),
                               [](const auto& e) { return e.first->destroyed_; }),
                starts_.end());
  // Detach destroyed roots from live parents, then free whole destroyed trees.
  for (auto& o : objects_) {
    if (o->pendingDestroy_ && o->parent() && !o->parent()->pendingDestroy_) {
      o->transform().setParent(nullptr, false);
    }
  }
  // Components removed on their own (the object lives on).
  for (auto& o : objects_) {
    if (o->pendingDestroy_) continue;
    auto& cs = o->components_;
    cs.erase(std::remove_if(cs.begin(), cs.end(), [](const auto& c) { return c->destroyed_; }), cs.end());
  }
  // Objects: children are freed with their roots' subtrees, all flagged.
  std::vector<std::unique_ptr<GameObject>> doomed;
  auto it = std::stable_partition(objects_.begin(), objects_.end(),
                                  [](const auto& o) { return !o->pendingDestroy_; });
  for (auto d = it; d != objects_.end(); ++d) doomed.push_back(std::move(*d));
  objects_.erase(it, objects_.end());
  for (auto& d : doomed) d->alive_.expire();
  // Break the hierarchy links inside the doomed set so destructors see no dangling parents.
  for (auto& d : doomed) {
    auto& kids = const_cast<std::vector<Transform*>&>(d->transform().children());
    kids.clear();
  }
  doomed.clear();
  needsCompact_ = false;
}

void Scene::endOfFrame() {
  flushCreated();
  // onDestroy may destroy more: loop until quiet.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<GameObject*> objs;
    objs.swap(destroyQueue_);
    for (GameObject* o : objs) destroyNow(o);
    std::vector<Component*> comps;
    comps.swap(componentDestroyQueue_);
    for (Component* c : comps) {
      retire(c);
      needsCompact_ = true;
    }
  }
  if (needsCompact_) compact();
  if (!pendingLoad_.empty()) {
    std::string target;
    target.swap(pendingLoad_);
    loadNow(target);
  }
}

GameObject* Scene::find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->name() == name && o->activeInHierarchy() && !o->pendingDestroy_) return o.get();
  return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o->tag() == tag && o->activeInHierarchy() && !o->pendingDestroy_) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o->tag() == tag && o->activeInHierarchy() && !o->pendingDestroy_) out.push_back(o.get());
  return out;
}

void Scene::registerScene(const std::string& name, SceneBuilder builder) {
  sceneTable()[name] = std::move(builder);
}

bool Scene::hasScene(const std::string& name) { return sceneTable().count(name) > 0; }

std::vector<std::string> Scene::sceneNames() {
  std::vector<std::string> out;
  for (const auto& [k, v] : sceneTable()) out.push_back(k);
  return out;
}

void Scene::load(const std::string& name) {
  if (!hasScene(name)) {
    log::error("scene \"" + name + "\" is not registered; staying in \"" + name_ + "\"");
    return;
  }
  pendingLoad_ = name;
}

bool Scene::loadNow(const std::string& name) {
  auto it = sceneTable().find(name);
  if (it == sceneTable().end()) {
    log::error("scene \"" + name + "\" is not registered");
    return false;
  }
  // Everything but the objects kept across loads goes.
  for (auto& o : objects_)
    if (!o->parent() && !o->persistent()) destroy(o.get());
  while (!destroyQueue_.empty()) {
    std::vector<GameObject*> objs;
    objs.swap(destroyQueue_);
    for (GameObject* o : objs) destroyNow(o);
  }
  if (needsCompact_) compact();
  name_ = name;
  loadId_ = nextLoadId();
  SceneBuilder builder = it->second;  // the builder may register scenes
  beginBuild();
  builder(*this);
  endBuild();
  return true;
}

}  // namespace eng

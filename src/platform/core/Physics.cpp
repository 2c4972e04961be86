#include "platform/core/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace eng {

BoxCollider::~BoxCollider() { unregister(); }

void BoxCollider::awake() {
  if (!world_) scene().triggers().add(this);
}

void BoxCollider::onDestroy() { unregister(); }

void BoxCollider::unregister() {
  if (world_) world_->remove(this);
}

void BoxCollider::worldBounds(Vec3& outMin, Vec3& outMax) const {
  // The box of the transformed corners, without visiting them: centre through the matrix,
  // half extents through its absolute 3x3 part.
  const Mat4& m = gameObject().transform().localToWorld();
  const Vec3 c = Vec3(m * Vec4(center, 1.0f));
  const Vec3 h = size * 0.5f;
  const Vec3 e(std::abs(m[0][0]) * h.x + std::abs(m[1][0]) * h.y + std::abs(m[2][0]) * h.z,
               std::abs(m[0][1]) * h.x + std::abs(m[1][1]) * h.y + std::abs(m[2][1]) * h.z,
               std::abs(m[0][2]) * h.x + std::abs(m[1][2]) * h.y + std::abs(m[2][2]) * h.z);
  outMin = c - e;
  outMax = c + e;
}

GameObject& BoxCollider::body() const {
  // Cached until the hierarchy changes anywhere (re-parenting is rare during a run).
  if (bodyVersion_ != Transform::hierarchyVersion() || !body_) {
    body_ = &gameObject();
    for (GameObject* o = &gameObject(); o; o = o->parent())
      if (o->get<Rigidbody>()) {
        body_ = o;
        break;
      }
    bodyVersion_ = Transform::hierarchyVersion();
  }
  return *body_;
}

void TriggerWorld::add(BoxCollider* c) {
  c->world_ = this;
  c->id_ = nextId_++;
  colliders_.push_back(c);  // ids grow, so the list stays sorted by id
}

void TriggerWorld::remove(BoxCollider* c) {
  auto it = std::lower_bound(colliders_.begin(), colliders_.end(), c->id_,
                             [](const BoxCollider* a, uint32_t id) { return a->id_ < id; });
  if (it != colliders_.end() && *it == c) colliders_.erase(it);
  order_.erase(std::remove(order_.begin(), order_.end(), c), order_.end());
  // A destroyed collider's contacts end quietly: there is nothing left to tell about it.
  const uint32_t id = c->id_;
  pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                              [id](const auto& p) { return p.first == id || p.second == id; }),
               pairs_.end());
  c->world_ = nullptr;
}

void TriggerWorld::clear() {
  for (BoxCollider* c : colliders_) c->world_ = nullptr;
  colliders_.clear();
  order_.clear();
  pairs_.clear();
}

BoxCollider* TriggerWorld::byId(uint32_t id) const {
  auto it = std::lower_bound(colliders_.begin(), colliders_.end(), id,
                             [](const BoxCollider* a, uint32_t v) { return a->id_ < v; });
  return (it != colliders_.end() && (*it)->id_ == id) ? *it : nullptr;
}

void TriggerWorld::send(BoxCollider* self, BoxCollider* other, Msg m) {
  GameObject* targets[2] = {&self->gameObject(), &self->body()};
  const int count = targets[0] == targets[1] ? 1 : 2;
  for (int t = 0; t < count; ++t) {
    GameObject* o = targets[t];
    if (!o->activeInHierarchy()) continue;
    const auto& comps = o->components();
    for (size_t i = 0; i < comps.size(); ++i) {  // a handler may add components
      Component* c = comps[i].get();
      if (!c->isActiveAndEnabled()) continue;
      switch (m) {
        case Msg::Enter: c->onTriggerEnter(*other); break;
        case Msg::Stay: c->onTriggerStay(*other); break;
        case Msg::Exit: c->onTriggerExit(*other); break;
      }
    }
  }
}

void TriggerWorld::step() {
  // Sort and sweep along Z, the road's axis, where the cars are spread out. The touching
  // pairs found do not depend on how boxes with equal near ends are ordered.
  ++stepNo_;
  entries_.clear();
  auto take = [this](BoxCollider* c) {
    if (!c->isActiveAndEnabled() || c->gameObject().pendingDestroy()) return;
    c->sweptStep_ = stepNo_;
    Entry& e = entries_.emplace_back();
    e.c = c;
    e.body = &c->body();
    c->worldBounds(e.min, e.max);
  };
  for (BoxCollider* c : order_) take(c);
  for (BoxCollider* c : colliders_)
    if (c->sweptStep_ != stepNo_) take(c);  // new, or left out last step
  for (size_t i = 1; i < entries_.size(); ++i) {  // insertion sort: nearly in order already
    if (!(entries_[i].min.z < entries_[i - 1].min.z)) continue;
    const Entry e = entries_[i];
    size_t j = i;
    for (; j > 0 && e.min.z < entries_[j - 1].min.z; --j) entries_[j] = entries_[j - 1];
    entries_[j] = e;
  }
  order_.clear();
  for (const Entry& e : entries_) order_.push_back(e.c);
  next_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& a = entries_[i];
    for (size_t j = i + 1; j < entries_.size() && entries_[j].min.z <= a.max.z; ++j) {
      const Entry& b = entries_[j];
      if (a.body == b.body) continue;  // one body's colliders never touch each other
      if (a.max.x < b.min.x || b.max.x < a.min.x || a.max.y < b.min.y || b.max.y < a.min.y) continue;
      const uint32_t ia = a.c->id_, ib = b.c->id_;
      next_.emplace_back(std::min(ia, ib), std::max(ia, ib));
    }
  }
  std::sort(next_.begin(), next_.end());
  // Swap before sending so handlers that disable colliders only affect the next step.
  pairs_.swap(next_);
  // next_ now holds last step's pairs: walk both sorted lists together.
  size_t i = 0, j = 0;
  while (i < pairs_.size() || j < next_.size()) {
    const bool takeNew = j >= next_.size() || (i < pairs_.size() && pairs_[i] < next_[j]);
    const bool takeOld = i >= pairs_.size() || (j < next_.size() && next_[j] < pairs_[i]);
    std::pair<uint32_t, uint32_t> p;
    Msg m;
    if (takeNew) {
      p = pairs_[i++];
      m = Msg::Enter;
    } else if (takeOld) {
      p = next_[j++];
      m = Msg::Exit;
    } else {
      p = pairs_[i++];
      ++j;
      m = Msg::Stay;
    }
    BoxCollider* a = byId(p.first);
    BoxCollider* b = byId(p.second);
    if (!a || !b) continue;
    send(a, b, m);
    send(b, a, m);
  }
}

}  // namespace eng

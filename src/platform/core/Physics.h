// Trigger physics: box colliders and the enter / stay / exit messages between them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

// Marks a body: the colliders below it (down to the next body) move together and never
// trigger each other, and the body's own object hears about every contact of its colliders.
class Rigidbody : public Component {
 public:
  bool isKinematic = true;
};

class BoxCollider : public Component {
 public:
  Vec3 center{0.0f};
  Vec3 size{1.0f};
  bool isTrigger = true;

  BoxCollider() = default;
  BoxCollider(const BoxCollider& o) : Component(o), center(o.center), size(o.size), isTrigger(o.isTrigger) {}
  BoxCollider& operator=(const BoxCollider&) = delete;
  ~BoxCollider() override;

  void awake() override;
  void onDestroy() override;

  // The world box: the bounds of the transformed corners.
  void worldBounds(Vec3& outMin, Vec3& outMax) const;
  GameObject& body() const;
  uint32_t id() const { return id_; }

 private:
  friend class TriggerWorld;
  void unregister();
  class TriggerWorld* world_ = nullptr;
  uint32_t id_ = 0;
  mutable GameObject* body_ = nullptr;
  mutable uint64_t bodyVersion_ = 0;
  uint64_t sweptStep_ = 0;  // the last trigger step that took this collider into its sweep
};

class TriggerWorld {
 public:
  void add(BoxCollider* c);
  void remove(BoxCollider* c);
  // One physics step: finds the touching pairs and sends enter, stay and exit.
  void step();
  size_t colliderCount() const { return colliders_.size(); }
  size_t contactCount() const { return pairs_.size(); }
  void clear();

 private:
  struct Entry {
    BoxCollider* c;
    Vec3 min, max;
    GameObject* body;
  };
  enum class Msg { Enter, Stay, Exit };
  void send(BoxCollider* self, BoxCollider* other, Msg m);
  BoxCollider* byId(uint32_t id) const;

  std::vector<BoxCollider*> colliders_;  // sorted by id
  std::vector<Entry> entries_;
  // Last step's sweep order (by the boxes' near ends): the cars keep their order along the
  // road from one step to the next, so starting from it leaves the sort little to do.
  std::vector<BoxCollider*> order_;
  uint64_t stepNo_ = 0;
  std::vector<std::pair<uint32_t, uint32_t>> pairs_, next_;
  uint32_t nextId_ = 1;
};

}  // namespace eng

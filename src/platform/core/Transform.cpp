/*
 * Keeps each object's pose relative to its parent and works out the world pose only when it is
 * asked for. Local changes invalidate the cached matrix, rotation and inverse of the object and
 * its descendants; each update function rebuilds one part, going up through the parents as far as
 * they are stale. World setters convert into the parent's space and then go through the local
 * setters.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <bit>

#include "platform/core/GameObject.h"

namespace eng {
namespace {
// Most objects below a car (lamps, markers, triggers) are only offset from their parent. For
// them translate * rotate * scale is the translation matrix itself, bit for bit: the other
// two factors are exact identities, and multiplying by one only adds exact +0 terms.
bool isPlainOffset(const Quat& q, const Vec3& s) {
  // Bits are compared because -0.0f equals 0.0f but has the bits 0x80000000; a negative zero takes
  // the full product instead.
  return q.w == 1.0f && std::bit_cast<uint32_t>(q.x) == 0 && std::bit_cast<uint32_t>(q.y) == 0 &&
         std::bit_cast<uint32_t>(q.z) == 0 && s.x == 1.0f && s.y == 1.0f && s.z == 1.0f;
}
}  // namespace

void Transform::markDirty() {
  if (dirty_ == kAllDirty) return;  // descendants are already dirty too
  dirty_ = kAllDirty;
  for (Transform* c : children_) c->markDirty();
}

void Transform::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  markDirty();
}

void Transform::setLocalRotation(const Quat& q) {
  localRotation_ = q;
  markDirty();
}

void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  markDirty();
}

void Transform::updateMatrix() const {
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_);
  if (!isPlainOffset(localRotation_, localScale_))
    local = local * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1.0f), localScale_);
  world_ = parent_ ? parent_->localToWorld() * local : local;
  dirty_ &= static_cast<uint8_t>(~kMatrixDirty);
}

void Transform::updateInverse() const {
  worldInverse_ = glm::inverse(localToWorld());
  dirty_ &= static_cast<uint8_t>(~kInverseDirty);
}

// Under an unrotated parent at x = 10 with scale 2, world x = 14 is stored as local x = 2.
void Transform::setPosition(const Vec3& p) {
  setLocalPosition(parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1.0f)) : p);
}

void Transform::updateRotation() const {
  worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
  dirty_ &= static_cast<uint8_t>(~kRotationDirty);
}

void Transform::setRotation(const Quat& q) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_ || newParent == this) return;
  if (newParent && newParent->isChildOf(this)) return;  // would make a cycle
  // Read before the parent changes, since all three are derived from the old chain.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  ++hierarchyVersion_;
  dirty_ = 0;  // force the whole subtree to be marked
  markDirty();
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    // World scale 6 under a parent scale of 2 becomes local 3. An axis where the parent's scale is
    // 0 takes the world value, avoiding a division by zero.
    setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z));
  }
  owner_->onParentChanged();
}

// An empty path returns this object. At each level the first child with the name is taken, without
// backtracking: "a/b" fails if the first "a" has no "b", even when a second "a" does.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->owner_->name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::findDeep(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->owner_->name() == name) return c;
    if (Transform* t = c->findDeep(name)) return t;
  }
  return nullptr;
}

// Counts an object as its own child, and returns false for null.
bool Transform::isChildOf(const Transform* other) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == other) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

}  // namespace eng

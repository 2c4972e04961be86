// Position, rotation and scale of a scene object, and the object hierarchy.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  // Local space (relative to the parent).
  const Vec3& localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p);
  const Quat& localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& q);
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }
  const Vec3& localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s);

  // World space.
  Vec3 position() const { return Vec3(localToWorld()[3]); }
  void setPosition(const Vec3& p);
  Quat rotation() const {
    if (dirty_ & kRotationDirty) updateRotation();
    return worldRotation_;
  }
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
  void rotateLocal(const Vec3& eulerDegrees) { setLocalRotation(localRotation_ * quatFromEuler(eulerDegrees)); }

  const Mat4& localToWorld() const {
    if (dirty_ & kMatrixDirty) updateMatrix();
    return world_;
  }
  const Mat4& worldToLocal() const {
    if (dirty_ & kInverseDirty) updateInverse();
    return worldInverse_;
  }
  Vec3 transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1.0f)); }
  Vec3 inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1.0f)); }
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world pose is kept, else the local one.
  void setParent(Transform* newParent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int i) const { return children_[static_cast<size_t>(i)]; }
  // Direct child by name, or a path "a/b/c"; finds inactive children too.
  Transform* find(std::string_view nameOrPath) const;
  // Any descendant by name, depth first; finds inactive ones too.
  Transform* findDeep(std::string_view name) const;
  bool isChildOf(const Transform* other) const;
  Transform* root();
  // Grows whenever any object anywhere is re-parented or gains a component (for caches of
  // hierarchy look-ups).
  static uint64_t hierarchyVersion() { return hierarchyVersion_; }
  static void hierarchyChanged() { ++hierarchyVersion_; }

 private:
  // The world pose is cached in parts, each computed on first use after a change here or
  // above. The matrix and the rotation, where clean, are clean on every ancestor too (each
  // is worked out from the parent's), and the inverse is clean only where the matrix is; so
  // an object with every part dirty has a wholly dirty subtree, and marking can stop there.
  static constexpr uint8_t kMatrixDirty = 1, kRotationDirty = 2, kInverseDirty = 4;
  static constexpr uint8_t kAllDirty = kMatrixDirty | kRotationDirty | kInverseDirty;
  void markDirty();
  void updateMatrix() const;
  void updateRotation() const;
  void updateInverse() const;

  static inline uint64_t hierarchyVersion_ = 1;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable uint8_t dirty_ = kAllDirty;  // beside children_: marking a subtree reads both
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  mutable Mat4 world_{1.0f};
  mutable Mat4 worldInverse_{1.0f};
  mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace eng

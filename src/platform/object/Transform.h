#pragma once
// An object's place in the scene tree. Left-handed: x right, y up, z forward. Euler angles in
// degrees applied z, then x, then y; angles read back lie in [0, 360).
#include <string_view>
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

enum class Space { World, Self };

class Transform : public Component {
  TB_COMPONENT(Transform, Component)
 public:
  Transform() = default;

  // World space.
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& degrees);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  // Product of the scales up the tree (exact for unrotated or uniformly scaled chains).
  Vector3 lossyScale() const;

  // Relative to the parent.
  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p);
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q);
  Vector3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vector3& degrees);
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s);

  Vector3 forward() const;
  Vector3 right() const;
  Vector3 up() const;

  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const;  // rotation only
  Vector3 InverseTransformDirection(const Vector3& world) const;
  Vector3 TransformVector(const Vector3& local) const;  // rotation and scale
  Vector3 InverseTransformVector(const Vector3& world) const;
  const Matrix4& localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const;

  void Translate(const Vector3& delta, Space relativeTo = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float angleDegrees);
  void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vector3(0, 1, 0));

  // Hierarchy.
  Transform* parent() const { return parent_; }
  Transform& root();
  const Transform& root() const { return const_cast<Transform*>(this)->root(); }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return int(children_.size()); }
  Transform* GetChild(int index) const { return children_[size_t(index)]; }
  const std::vector<Transform*>& children() const { return children_; }
  // Descendant by slash-separated path of names below this node ("Turret_Base/Cannon_Base").
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  // Bumped whenever this node's world placement changes (its own or an ancestor's), so
  // systems that mirror nodes (physics bodies) can tell a move by code from their own writes.
  unsigned changeStamp() const { return changeStamp_; }
  // Bumped when this node's own local pose, scale or parent changes (not an ancestor's); with
  // scaleStamp (its own local scale or parent) a system can tell whether a node's pose relative
  // to an ancestor, or an ancestor's scale, changed.
  unsigned localStamp() const { return localStamp_; }
  unsigned scaleStamp() const { return scaleStamp_; }

 protected:
  // Called after the parent changed (RectTransform keeps its screen place).
  virtual void OnParentChanged() {}
  void MarkDirty();

 private:
  void LocalChanged();
  friend class GameObject;
  friend class World;
  void Refresh() const;
  void DetachFromParent();

  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  unsigned changeStamp_ = 1;
  unsigned localStamp_ = 1;
  unsigned scaleStamp_ = 1;
  mutable bool dirty_ = true;
  mutable Matrix4 world_{1.0f};
  mutable Quaternion worldRotation_{1, 0, 0, 0};
};

}  // namespace tb

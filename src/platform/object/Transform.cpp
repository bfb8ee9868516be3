/*
 * Keeps each node's local pose as the source of truth and derives the world matrix and rotation
 * from it on demand. Setters, including the world-space ones, convert to local values and end in
 * LocalChanged, which marks the node and its subtree stale; world-space getters go through
 * Refresh, which rebuilds a stale parent first. Tree links live in the parent's child list or, for
 * parentless nodes, in the current World's root list, so reparenting and sibling moves must keep
 * those lists in step with parent_.
 */
#include "platform/object/Transform.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/math/Euler.h"
#include "platform/object/World.h"

namespace tb {

TB_DEFINE_COMPONENT(Transform)

void Transform::MarkDirty() {
  dirty_ = true;
  ++changeStamp_;
  // Recurses even into children already stale, because every descendant's changeStamp_ has to
  // move.
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::LocalChanged() {
  ++localStamp_;
  MarkDirty();
}

// Rebuilds the cached world pose if stale. A clean node needs no look at its ancestors, since a
// change above it would have marked it too.
void Transform::Refresh() const {
  if (!dirty_) return;
  // Applied to a point from right to left: scale, then rotate, then translate.
  Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                  glm::scale(Matrix4(1.0f), localScale_);
  if (parent_) {
    parent_->Refresh();
    world_ = parent_->world_ * local;
    // Rotation is composed from quaternions, not taken from the matrix, so scale cannot distort
    // it; normalizing stops drift down long chains.
    worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
}

Vector3 Transform::position() const {
  Refresh();
  return Vector3(world_[3]);
}

void Transform::SetPosition(const Vector3& p) {
  // The parent's inverse world matrix turns the world point into parent space: under an unrotated
  // parent at x=10 with scale 2, world x=14 becomes local x=2.
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  LocalChanged();
}

Quaternion Transform::rotation() const {
  Refresh();
  return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  // Solves world = parent * local for local, hence the inverse on the left.
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
  LocalChanged();
}

Vector3 Transform::eulerAngles() const { return EulerFromQuat(rotation()); }
void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(QuatFromEuler(degrees)); }

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  if (parent_) {
    localPosition_ = parent_->InverseTransformPoint(p);
    localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
  } else {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
  }
  LocalChanged();
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
  return s;
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  LocalChanged();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = glm::normalize(q);
  LocalChanged();
}
Vector3 Transform::localEulerAngles() const { return EulerFromQuat(localRotation_); }
void Transform::SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  ++scaleStamp_;
  LocalChanged();
}

Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }
Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }

Vector3 Transform::TransformPoint(const Vector3& local) const {
  Refresh();
  return Vector3(world_ * Vector4(local, 1));
}
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  Refresh();
  return Vector3(glm::inverse(world_) * Vector4(world, 1));
}
Vector3 Transform::TransformDirection(const Vector3& local) const { return rotation() * local; }
Vector3 Transform::InverseTransformDirection(const Vector3& world) const { return glm::inverse(rotation()) * world; }
Vector3 Transform::TransformVector(const Vector3& local) const {
  Refresh();
  return Vector3(world_ * Vector4(local, 0));
}
Vector3 Transform::InverseTransformVector(const Vector3& world) const {
  Refresh();
  return Vector3(glm::inverse(world_) * Vector4(world, 0));
}
const Matrix4& Transform::localToWorldMatrix() const {
  Refresh();
  return world_;
}
Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

void Transform::Translate(const Vector3& delta, Space relativeTo) {
  // Self turns delta by rotation only, so scale does not change the distance moved.
  SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
  const Quaternion q = QuatFromEuler(eulerDegrees);
  // Multiplying on the right turns about the node's own axes; on the left, as below, about the
  // world's.
  if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angleDegrees) {
  const Quaternion q = AngleAxis(angleDegrees, axis);
  // Turns the offset from point and the orientation by the same rotation, so the node keeps the
  // same side toward point.
  SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
  const Vector3 dir = worldTarget - position();
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(LookRotation(dir, worldUp));
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// A node counts as a child of itself, which also makes SetParent refuse to parent a node to
// itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

void Transform::DetachFromParent() {
  World& world = World::Current();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  } else {
    auto& roots = world.roots_;
    auto it = std::find(roots.begin(), roots.end(), &gameObject());
    if (it != roots.end()) roots.erase(it);
  }
  parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(*this)) {
    log::Error("object {} cannot become a child of its own descendant {}", gameObject().path(),
               newParent->gameObject().path());
    return;
  }
  // The world pose must be read before detaching, since it depends on the old parent.
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  const Vector3 worldScale = lossyScale();

  DetachFromParent();
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(this);
    gameObject().sceneId_ = newParent->gameObject().sceneId_;
  } else {
    World::Current().roots_.push_back(&gameObject());
  }
  if (worldPositionStays) {
    if (newParent) {
      localPosition_ = newParent->InverseTransformPoint(worldPos);
      localRotation_ = glm::normalize(glm::inverse(newParent->rotation()) * worldRot);
      const Vector3 ps = newParent->lossyScale();
      // Divides out the parent's scale per axis: world 6 under parent 2 gives local 3. A zero
      // parent axis keeps the world value to avoid dividing by zero.
      localScale_ = Vector3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                            ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  ++scaleStamp_;
  LocalChanged();
  // The new parent's active state may differ from the old one's, so the subtree's flags are worked
  // out again.
  World::Current().OnActiveChanged(gameObject());
  OnParentChanged();
}

// Follows the first child matching each name without backtracking, so of two same-named siblings
// only the earlier is searched. An empty path returns this node; a missing name gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const {
  if (parent_) {
    const auto& list = parent_->children_;
    return int(std::find(list.begin(), list.end(), this) - list.begin());
  }
  const auto& roots = World::Current().roots_;
  return int(std::find(roots.begin(), roots.end(), &gameObject()) - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (parent_) {
    auto& list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
    // Clamped after the removal, so the index refers to the list without this node and its size
    // means last place.
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, this);
  } else {
    auto& roots = World::Current().roots_;
    roots.erase(std::find(roots.begin(), roots.end(), &gameObject()));
    index = std::clamp(index, 0, int(roots.size()));
    roots.insert(roots.begin() + index, &gameObject());
  }
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

}  // namespace tb

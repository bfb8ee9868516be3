/*
 * Turns an enabled scene object's shape into an obstacle request in the navigation world and keeps
 * the two in step. Enabling registers with the system and adds the obstacle, the per-frame follow
 * call compares the current shape with the one last sent, and disabling withdraws it. The handle
 * id_ acts as the switch between these steps: while it is null, following the object does nothing
 * and most setters only store their value.
 */
#include "platform/navigation/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/navigation/NavigationSystem.h"

namespace tb {

TB_DEFINE_COMPONENT(NavMeshObstacle)

NavMeshObstacle::NavMeshObstacle() = default;
NavMeshObstacle::~NavMeshObstacle() = default;

void NavMeshObstacle::VisitFields(FieldVisitor& v) {
  v.Field("shape", shape_);
  v.Field("center", center_);
  v.Field("size", size_);
  v.Field("radius", radius_);
  v.Field("height", height_);
  v.Field("carving", carving_);
  v.Field("carvingMoveThreshold", carvingMoveThreshold_);
}

NavObstacleSettings NavMeshObstacle::worldShape() const {
  const Transform& t = transform();
  const Vector3 scale = glm::abs(t.lossyScale());
  NavObstacleSettings s;
  s.center = t.TransformPoint(center_);
  s.yaw = t.eulerAngles().y;
  if (shape_ == Capsule) {
    s.shape = NavObstacleShape::Cylinder;
    // A cylinder has one radius, so the larger horizontal scale counts: radius 0.5 under scale (2,
    // 3, 1) gives 1.0, and height 2 gives 6.
    s.radius = std::abs(radius_) * std::max(scale.x, scale.z);
    s.height = std::abs(height_) * scale.y;
  } else {
    s.shape = NavObstacleShape::Box;
    s.halfExtents = 0.5f * glm::abs(size_) * scale;
  }
  return s;
}

void NavMeshObstacle::OnEnable() {
  NavigationSystem* system = NavigationSystem::Find();
  if (!system) {
    log::Error("NavMeshObstacle on '{}': the world has no navigation system; it does not carve",
               gameObject().path());
    return;
  }
  if (!registered_) {
    system->Register(*this);
    registered_ = true;
  }
  Apply();
}

void NavMeshObstacle::OnDisable() {
  Withdraw();
  if (registered_) {
    if (NavigationSystem* system = NavigationSystem::Find()) system->Unregister(*this);
    registered_ = false;
  }
}

void NavMeshObstacle::Apply() {
  NavigationSystem* system = NavigationSystem::Find();
  if (!registered_ || !system) return;
  if (!carving_) {
    Withdraw();
    return;
  }
  carved_ = worldShape();
  seenStamp_ = transform().changeStamp();
  NavigationWorld& nav = system->navigation();
  // The world retires the handle of an obstacle that its tile cache refused, so a non-null id_ can
  // be stale. A new obstacle is requested then.
  if (id_ && nav.IsValid(id_)) {
    nav.SetObstacle(id_, carved_);
  } else {
    id_ = nav.AddObstacle(carved_);
  }
}

void NavMeshObstacle::Withdraw() {
  if (!id_) return;
  if (NavigationSystem* system = NavigationSystem::Find()) system->navigation().RemoveObstacle(id_);
  id_ = {};
}

void NavMeshObstacle::FollowObject() {
  if (!id_ || transform().changeStamp() == seenStamp_) return;
  seenStamp_ = transform().changeStamp();
  const NavObstacleSettings now = worldShape();
  // Measured from the shape last sent, not from the last frame, so slow drift adds up: at
  // threshold 0.1 and 0.04 per frame, the third step (0.12) re-carves.
  const bool moved = glm::length(now.center - carved_.center) > carvingMoveThreshold_;
  const bool turned = std::abs(DeltaAngle(carved_.yaw, now.yaw)) > 1.0f;
  const bool resized = glm::length(now.halfExtents - carved_.halfExtents) > 1e-3f ||
                       std::abs(now.radius - carved_.radius) > 1e-3f ||
                       std::abs(now.height - carved_.height) > 1e-3f;
  if (moved || turned || resized) Apply();
}

bool NavMeshObstacle::isCarved() const {
  NavigationSystem* system = NavigationSystem::Find();
  return system && id_ && system->navigation().isObstacleCarved(id_);
}

void NavMeshObstacle::SetShape(Shape shape) {
  shape_ = shape;
  if (id_) Apply();
}

void NavMeshObstacle::SetCenter(const Vector3& local) {
  center_ = local;
  if (id_) Apply();
}

void NavMeshObstacle::SetSize(const Vector3& size) {
  size_ = size;
  if (id_) Apply();
}

void NavMeshObstacle::SetRadius(float radius) {
  radius_ = radius;
  if (id_) Apply();
}

void NavMeshObstacle::SetHeight(float height) {
  height_ = height;
  if (id_) Apply();
}

void NavMeshObstacle::SetCarving(bool carving) {
  carving_ = carving;
  // Called without the id_ check of the other setters, because switching on starts with no handle.
  // While disabled, registered_ makes Apply return at once.
  Apply();
}

}  // namespace tb

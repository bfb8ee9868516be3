#pragma once
// An obstacle on a scene object that carves its shape out of the navigation mesh while it is
// enabled (agents' paths re-plan around it within a few frames). The shape follows the object:
// moving or turning it by more than carvingMoveThreshold re-carves. Only turns about y count
// (the shape stays upright).
#include "platform/math/Types.h"
#include "platform/navigation/NavigationTypes.h"
#include "platform/object/Component.h"

namespace tb {

class NavMeshObstacle : public Component {
  TB_COMPONENT(NavMeshObstacle, Component)
 public:
  enum Shape { Capsule = 0, Box = 1 };

  NavMeshObstacle();
  ~NavMeshObstacle() override;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // Per-scene values, in the object's local space (scaled with it); setters apply at once.
  Shape shape() const { return Shape(shape_); }
  void SetShape(Shape shape);
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& local);
  const Vector3& size() const { return size_; }  // box
  void SetSize(const Vector3& size);
  float radius() const { return radius_; }  // capsule (carved as an upright cylinder)
  void SetRadius(float radius);
  float height() const { return height_; }  // capsule
  void SetHeight(float height);
  // Off: the obstacle does nothing (it has no other effect on agents).
  bool carving() const { return carving_; }
  void SetCarving(bool carving);
  float carvingMoveThreshold() const { return carvingMoveThreshold_; }  // m, and degrees of turn
  void SetCarvingMoveThreshold(float metres) { carvingMoveThreshold_ = metres; }

  // The carve is in the mesh now.
  bool isCarved() const;
  // The shape in world space as it is carved (grown by the mesh's agent radius when carved).
  NavObstacleSettings worldShape() const;

 private:
  friend class NavigationSystem;
  void Apply();
  void Withdraw();
  void FollowObject();  // called by the NavigationSystem each frame

  // Per-scene values.
  int shape_ = Box;
  Vector3 center_{0, 0, 0};
  Vector3 size_{1, 1, 1};
  float radius_ = 0.5f;
  float height_ = 2;
  bool carving_ = true;
  float carvingMoveThreshold_ = 0.1f;

  // Run-time state.
  NavObstacleId id_;
  bool registered_ = false;
  unsigned seenStamp_ = 0;
  NavObstacleSettings carved_;
};

}  // namespace tb

#pragma once
// Small builders shared by the physics tests.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace tb::test {

// The layer switches the game applies when its controller is created, in its order.
inline void ApplyGameLayerMatrix(PhysicsWorld& w) {
  w.IgnoreLayerCollision(9, 9, true);
  w.IgnoreLayerCollision(9, 11, true);
  for (int i = 0; i <= 14; ++i) w.IgnoreLayerCollision(10, i, true);
  w.IgnoreLayerCollision(12, 12, true);
  w.IgnoreLayerCollision(12, 9, true);
  for (int i = 0; i <= 14; ++i) w.IgnoreLayerCollision(13, i, true);
  w.IgnoreLayerCollision(13, 12, false);
  for (int i = 0; i <= 14; ++i) w.IgnoreLayerCollision(14, i, true);
  w.IgnoreLayerCollision(14, 14, false);
}

inline ColliderSettings Box(Vector3 halfExtents, int layer = 0, Vector3 localPosition = Vector3(0.0f)) {
  ColliderSettings c;
  c.shape = BoxShape{halfExtents};
  c.layer = layer;
  c.localPosition = localPosition;
  return c;
}

inline ColliderSettings Sphere(float radius, int layer = 0, Vector3 localPosition = Vector3(0.0f)) {
  ColliderSettings c;
  c.shape = SphereShape{radius};
  c.layer = layer;
  c.localPosition = localPosition;
  return c;
}

inline BodySettings At(BodyType type, Vector3 position, float mass = 1) {
  BodySettings b;
  b.type = type;
  b.position = position;
  b.mass = mass;
  return b;
}

// A static box whose top face lies at y = top.
inline BodyId Ground(PhysicsWorld& w, float top = 0, int layer = 0, float halfSize = 50) {
  BodyId g = w.CreateBody(At(BodyType::Static, Vector3(0, top - 0.5f, 0)));
  w.CreateCollider(g, Box(Vector3(halfSize, 0.5f, halfSize), layer));
  return g;
}

inline void StepN(PhysicsWorld& w, int steps) {
  for (int i = 0; i < steps; ++i) w.Step();
}

// Angle in degrees between two rotations.
inline float AngleBetween(const Quaternion& a, const Quaternion& b) {
  const float d = std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2 * std::acos(std::min(1.0f, d)) * 57.29578f;
}

}  // namespace tb::test

#pragma once
// Small builders shared by the physics tests.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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

// A 100 m × 100 m height field of bumps up to 0.4 m on a 1 m grid, centred on the origin, with
// friction 1: ground to drive running gear hard over.
inline void MakeBumpyGround(PhysicsWorld& w) {
  auto field = std::make_shared<HeightFieldData>();
  field->columns = field->rows = 101;
  field->cellSize = Vector2(1.0f);
  for (int z = 0; z < 101; ++z)
    for (int x = 0; x < 101; ++x)
      field->heights.push_back(0.25f * std::sin(float(x) * 1.3f) * std::cos(float(z) * 0.9f) + 0.15f * std::sin(float(z) * 2.1f));
  BodySettings ground;
  ground.type = BodyType::Static;
  ground.position = Vector3(-50, 0, -50);
  ColliderSettings hf;
  hf.shape = HeightFieldShape{field};
  hf.friction = 1;
  w.CreateCollider(w.CreateBody(ground), hf);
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

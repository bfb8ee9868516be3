/*
 * Builds the whole vehicle in a caller's world in one call and returns only ids, so later steps,
 * forces and queries go through that same world. The hull is created first because each suspension
 * hinge refers to it, then each station adds an arm and a wheel before the two hinges that join
 * them. Stations are measured from the hull centre in world axes, with no rotation applied. Layers
 * are assigned here but no collision rules between them, and the wheels overlap the hull box as
 * built, so the world's layer rules must keep those two apart.
 */
#pragma once
// A tank-like assembly for tests and benchmarks: a hull on sprung suspension arms, each arm
// carrying a free-spinning wheel, on the game's layers (hull 11, arms 10, wheels 9).
#include <algorithm>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace tb::test {

struct TankRigSettings {
  int wheelsPerSide = 4;
  Vector3 position{0, 0.75f, 0};  // hull centre
  float hullMass = 2000;
  Vector3 hullHalfExtents{1.4f, 0.5f, 3.0f};
  float armMass = 100;
  float armLength = 0.4f;
  float wheelMass = 100;
  float wheelRadius = 0.4f;
  float spring = 15000;  // N·m/rad
  float damper = 500;
  float limit = 30;  // degrees either way
};

struct TankRig {
  BodyId hull;
  // All four vectors share one index: the station at -x side first, then +x, each running from +z
  // to -z. With four per side, index 5 is the second station on the +x side.
  std::vector<BodyId> arms, wheels;
  std::vector<JointId> suspension, axles;
};

inline TankRig BuildTankRig(PhysicsWorld& w, const TankRigSettings& s = {}) {
  TankRig rig;
  BodySettings hull;
  hull.position = s.position;
  hull.mass = s.hullMass;
  hull.solverIterations = 7;
  rig.hull = w.CreateBody(hull);
  ColliderSettings hullBox;
  hullBox.shape = BoxShape{s.hullHalfExtents};
  hullBox.layer = 11;
  w.CreateCollider(rig.hull, hullBox);
  // Stations span the hull length less 0.2 at each end: by default 2 * 2.8 / 3 = 1.87 apart, at z
  // = 2.8, 0.93, -0.93 and -2.8. The max avoids dividing by zero for a single wheel, which sits at
  // z = 0.
  const float spacing = 2 * (s.hullHalfExtents.z - 0.2f) / static_cast<float>(std::max(1, s.wheelsPerSide - 1));
  for (int side = -1; side <= 1; side += 2) {
    for (int i = 0; i < s.wheelsPerSide; ++i) {
      const float x = static_cast<float>(side) * (s.hullHalfExtents.x - 0.3f);
      const float z = s.wheelsPerSide > 1 ? s.hullHalfExtents.z - 0.2f - spacing * static_cast<float>(i) : 0;
      const Vector3 pivot = s.position + Vector3(x, -0.3f, z);
      const Vector3 axle = pivot + Vector3(0, 0, -s.armLength);
      BodySettings arm;
      // The body's origin is the arm's midpoint, so its box reaches exactly from the pivot to the
      // axle.
      arm.position = pivot + Vector3(0, 0, -0.5f * s.armLength);
      arm.mass = s.armMass;
      arm.solverIterations = 24;  // as the game's arm build asks: six an internal step
      const BodyId armId = w.CreateBody(arm);
      ColliderSettings armBox;
      armBox.shape = BoxShape{Vector3(0.05f, 0.05f, 0.5f * s.armLength)};
      armBox.layer = 10;
      w.CreateCollider(armId, armBox);
      BodySettings wheel;
      wheel.position = axle;
      wheel.mass = s.wheelMass;
      wheel.maxAngularVelocity = 50;
      const BodyId wheelId = w.CreateBody(wheel);
      ColliderSettings ball;
      ball.shape = SphereShape{s.wheelRadius};
      ball.layer = 9;
      ball.friction = 1;
      w.CreateCollider(wheelId, ball);
      HingeSettings susp;
      susp.a = rig.hull;
      susp.b = armId;
      susp.anchor = pivot;
      susp.axis = Vector3(1, 0, 0);
      susp.useSpring = true;
      susp.spring = s.spring;
      susp.damper = s.damper;
      susp.useLimits = true;
      susp.minAngle = -s.limit;
      susp.maxAngle = s.limit;
      HingeSettings hub;
      hub.a = armId;
      hub.b = wheelId;
      // Anchored at the wheel's centre, so the wheel turns in place on the arm's end.
      hub.anchor = axle;
      hub.axis = Vector3(1, 0, 0);
      rig.arms.push_back(armId);
      rig.wheels.push_back(wheelId);
      rig.suspension.push_back(w.CreateHinge(susp));
      rig.axles.push_back(w.CreateHinge(hub));
    }
  }
  return rig;
}

}  // namespace tb::test

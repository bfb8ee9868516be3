#pragma once
// Handles, settings and results of the physics world. Units: metres, kilograms, seconds;
// linear velocities m/s, angular velocities rad/s (world axes), joint angles degrees.
// Everything is in world space unless a name says "local" (then: relative to the body's node).
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/math/Types.h"

namespace tb {

// Generational handles: index + generation, zero is null. A handle whose object was destroyed
// stays invalid forever (PhysicsWorld::IsValid); reusing its slot bumps the generation.
struct BodyId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  bool operator==(const BodyId&) const = default;
  auto operator<=>(const BodyId&) const = default;
};
struct ColliderId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  bool operator==(const ColliderId&) const = default;
  auto operator<=>(const ColliderId&) const = default;
};
struct JointId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  bool operator==(const JointId&) const = default;
  auto operator<=>(const JointId&) const = default;
};

inline constexpr int kLayerCount = 32;
// A set of layers, bit i = layer i.
using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
inline constexpr LayerMask LayerBit(int layer) { return 1u << static_cast<unsigned>(layer); }
// Every layer but 2, the layer rays ignore by default.
inline constexpr LayerMask kDefaultRaycastLayers = ~LayerBit(2);

enum class BodyType { Static, Kinematic, Dynamic };

// How AddForce and its kin apply a vector. Force and Acceleration are continuous: they
// accumulate and act over the whole next step. Impulse and VelocityChange act at once.
enum class ForceMode { Force, Impulse, Acceleration, VelocityChange };

// Axes a body may not move along or turn about, in world axes.
enum BodyConstraints : uint32_t {
  kConstraintsNone = 0,
  kFreezePositionX = 1u << 0,
  kFreezePositionY = 1u << 1,
  kFreezePositionZ = 1u << 2,
  kFreezeRotationX = 1u << 3,
  kFreezeRotationY = 1u << 4,
  kFreezeRotationZ = 1u << 5,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

struct BodySettings {
  BodyType type = BodyType::Dynamic;
  // Pose of the body's node. The centre of mass follows from the colliders.
  Vector3 position{0.0f};
  Quaternion rotation = kIdentity;
  float mass = 1;              // kg, > 0 (used by dynamic bodies)
  float drag = 0;              // 1/s: velocity shrinks by 1 / (1 + drag * dt) per internal step
  float angularDrag = 0.05f;   // 1/s, the same for angular velocity; infinity locks rotation
  Vector3 velocity{0.0f};
  Vector3 angularVelocity{0.0f};
  bool useGravity = true;
  uint32_t constraints = kConstraintsNone;  // BodyConstraints bits
  float maxAngularVelocity = 7;  // rad/s, enforced on every internal sub-step; >= 0
  // Per Step, spread over its internal steps; the world solves with the largest value of any body.
  int solverIterations = 6;
  bool canSleep = true;
  void* userData = nullptr;
  std::string_view name;  // named in error messages (an object path); read only during the call
};

// Shapes. Dimensions are in the collider's own frame (before its scale is applied).
struct SphereShape {
  float radius = 0.5f;
};
struct BoxShape {
  Vector3 halfExtents{0.5f};
};
// Total height includes both caps; axis 0 = x, 1 = y, 2 = z.
struct CapsuleShape {
  float radius = 0.5f;
  float height = 2;
  int axis = 1;
};
struct ConvexHullShape {
  std::vector<Vector3> points;
};
// Triangles as index triples into vertices. Static bodies only.
struct TriangleMeshData {
  std::vector<Vector3> vertices;
  std::vector<uint32_t> indices;
};
struct TriangleMeshShape {
  std::shared_ptr<const TriangleMeshData> mesh;
};
// Heights sampled on a grid: sample (x, z) lies at local (x * cellSize.x, heights[z * columns + x],
// z * cellSize.y); the local origin is sample (0, 0) at height 0. Static bodies only.
struct HeightFieldData {
  int columns = 0;  // samples along x, >= 2
  int rows = 0;     // samples along z, >= 2
  Vector2 cellSize{1.0f};
  std::vector<float> heights;  // rows * columns
};
struct HeightFieldShape {
  std::shared_ptr<const HeightFieldData> field;
};
using ShapeDesc = std::variant<SphereShape, BoxShape, CapsuleShape, ConvexHullShape, TriangleMeshShape,
                               HeightFieldShape>;

struct ColliderSettings {
  ShapeDesc shape = SphereShape{};
  // Pose relative to the body's node, and the collider's scale (absolute values are used).
  Vector3 localPosition{0.0f};
  Quaternion localRotation = kIdentity;
  Vector3 scale{1.0f};
  int layer = 0;  // 0..31
  bool isTrigger = false;
  float friction = 0.6f;     // combined by averaging both colliders
  float restitution = 0.0f;  // combined by averaging both colliders
  void* userData = nullptr;
  std::string_view name;  // named in error messages (an object path); read only during the call
};

// One hit of a ray.
struct RayHit {
  Vector3 point{0.0f};
  Vector3 normal{0.0f};  // unit, facing the ray
  float distance = 0;    // from the ray origin, metres
  ColliderId collider;
  BodyId body;
  void* colliderUserData = nullptr;
};

// Contacts of one step, as data. Valid until the next Step (destroying colliders in between
// does not change them: check PhysicsWorld::IsValid before using a handle).
struct ContactPointData {
  Vector3 point{0.0f};   // world point, midway between the two surfaces
  Vector3 normal{0.0f};  // unit, from collider b towards collider a
  float separation = 0;  // negative when penetrating
};
struct CollisionEvent {
  ColliderId a, b;
  BodyId bodyA, bodyB;
  void* userDataA = nullptr;
  void* userDataB = nullptr;
  Vector3 relativeVelocity{0.0f};  // velocity of a's body minus b's at the first point
  uint32_t firstPoint = 0;         // range in ContactEvents::points
  uint32_t pointCount = 0;
};
enum class TriggerPhase { Enter, Stay, Exit };
// a is the trigger (the lower handle when both are triggers).
struct TriggerEvent {
  TriggerPhase phase = TriggerPhase::Enter;
  ColliderId a, b;
  BodyId bodyA, bodyB;
  void* userDataA = nullptr;
  void* userDataB = nullptr;
};
struct ContactEvents {
  std::span<const TriggerEvent> triggers;          // enters, then stays, then exits
  std::span<const CollisionEvent> collisionEnters;  // pairs touching now that did not last step
  std::span<const CollisionEvent> collisionExits;   // pairs that touched last step (no points)
  std::span<const ContactPointData> points;
};

// Hinge between two bodies (body b may be null: hinged to the world). Anchor and axis are given
// in world space at creation; the hinge angle is 0 in the pose at creation and grows as b turns
// about the axis relative to a in the engine's rotation sense.
struct HingeSettings {
  BodyId a;
  BodyId b;
  Vector3 anchor{0.0f};
  Vector3 axis{1, 0, 0};
  bool useSpring = false;
  float spring = 0;       // N·m per radian towards targetAngle
  float damper = 0;       // N·m·s per radian of relative turn rate
  float targetAngle = 0;  // degrees
  bool useLimits = false;
  float minAngle = 0;  // degrees, <= maxAngle
  float maxAngle = 0;
  bool enableCollision = false;  // collisions between a and b
  // Wheel mode: b (the wheel) turns freely about axis and also slides along travelAxis
  // (world space, at creation; made square to axis) through the anchor, sprung towards
  // targetTravel and held within minTravel..maxTravel (metres, positive along travelAxis). The
  // angular spring and limits above are not used. One body per wheel instead of an arm body
  // plus a wheel body on two hinges.
  bool suspension = false;
  Vector3 travelAxis{0, 1, 0};
  float travelSpring = 0;  // N per metre towards targetTravel
  float travelDamper = 0;  // N·s per metre of relative travel speed
  float targetTravel = 0;
  float minTravel = 0;     // <= maxTravel
  float maxTravel = 0;
};

struct PhysicsSettings {
  Vector3 gravity{0, -9.81f, 0};
  float fixedStep = 0.025f;  // seconds per Step
  // Internal steps per Step. Three is the fewest at which the tanks drive as tuned (with two the
  // braked side grips less between steps: turns on the spot run 115 °/s instead of 97) and their
  // running gear holds together on slopes, bumps and in collisions (with one a braked tank rolls
  // down a 30° slope, wheels sink 12 cm into rough ground and leave their travel lines by 6 cm in
  // collisions); tests/mobility/TankStabilityTest.cpp.
  int subSteps = 3;
  // Solver iterations of every internal step: the bodies' per-Step iterations divided among the
  // internal steps, and never fewer than this (six keep a tank driven hard over bumps within 2 cm
  // of its wheels' travel lines at three internal steps; five let them stray 2.1 cm, four 3.3 cm).
  int minSolverIterations = 6;
};

}  // namespace tb

#pragma once
// The physics facility in the frame. Each physics step (OnPhysicsStep, after FixedUpdate):
//   1. bodies and static colliders whose nodes were moved by code are placed there; colliders
//      below a rigid body follow their nodes within its shape; layers follow their objects;
//      hinges whose bodies exist are made;
//   2. the world steps;
//   3. nodes of bodies take the simulated poses (parents before children);
//   4. trigger enter/stay/exit and collision enter hooks run, with the world unlocked (a hook
//      may create or destroy objects). A component already marked for removal, or on an
//      inactive object, gets none.
// Trigger pairs belong to the two Collider components, not to their shapes in the world: a
// collider rebuilt (resized, reshaped, scaled by its node, its body added or removed, turned
// into a solid or back) keeps its pairs that still overlap. Every pair that ends gets its exit
// on both sides exactly once, in the step after which they no longer overlap, whatever ended
// it (moved apart, resized, reshaped, disabled, layer changed, a trigger made a solid). A
// collider that is being removed (its component or object destroyed) hears nothing more; the
// colliders it touched hear its exit as it goes, at the removal at the end of the frame.
// The program adds one PhysicsSystem to the World (Install); the components and Physics find
// it through the current World.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/object/World.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"

namespace tb {

class Collider;
class HingeJoint;
class Rigidbody;

class PhysicsSystem : public WorldSystem {
 public:
  explicit PhysicsSystem(const PhysicsSettings& settings = {});
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // Adds a PhysicsSystem to the world unless it has one; returns it. Not during a frame.
  static PhysicsSystem& Install(World& world, const PhysicsSettings& settings = {});
  // The system of the current World, or null.
  static PhysicsSystem* Find();

  PhysicsWorld& world() { return world_; }
  const PhysicsWorld& world() const { return world_; }

  // Named shapes for MeshCollider.meshName and TerrainCollider.terrainName (null: none).
  using MeshProvider = std::function<std::shared_ptr<const TriangleMeshData>(std::string_view name)>;
  using HeightFieldProvider = std::function<std::shared_ptr<const HeightFieldData>(std::string_view name)>;
  void SetMeshProvider(MeshProvider provider) { meshProvider_ = std::move(provider); }
  void SetHeightFieldProvider(HeightFieldProvider provider) { heightFieldProvider_ = std::move(provider); }
  std::shared_ptr<const TriangleMeshData> FindMesh(std::string_view name) const;
  std::shared_ptr<const HeightFieldData> FindHeightField(std::string_view name) const;

  void OnPhysicsStep(float stepSeconds) override;
  // Places bodies and colliders at their nodes as step 1 above does (also run before each step).
  void SyncFromNodes();

  // World-space triangles of the static colliders (no rigid body, not triggers) of one scene
  // whose objects lie on `layers`, appended to the outputs; triangles face up (clockwise seen
  // from above, as the mesh data's front). Spheres and capsules are left out.
  void CollectStaticTriangles(int sceneId, LayerMask layers, std::vector<Vector3>& outVertices,
                              std::vector<int>& outIndices) const;

  size_t rigidbodyCount() const { return bodies_.size(); }
  size_t colliderCount() const { return colliders_.size(); }

 private:
  friend class Collider;
  friend class HingeJoint;
  friend class Rigidbody;
  void Register(Rigidbody& body);
  void Unregister(Rigidbody& body);
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Rebuild(Collider& collider);
  void Register(HingeJoint& joint);
  void Unregister(HingeJoint& joint);

  Rigidbody* OwnerOf(const Collider& collider, const Rigidbody* skip) const;
  void Attach(Collider& collider);
  void Detach(Collider& collider);
  void Follow(Collider& collider);
  void FollowLayer(Collider& collider);
  void MakeJoint(HingeJoint& joint);
  void WriteBack();
  void DeliverContacts();
  // The collider is going away: the colliders it overlapped hear its exit now.
  void Leave(Collider& collider);

  PhysicsWorld world_;
  MeshProvider meshProvider_;
  HeightFieldProvider heightFieldProvider_;
  std::vector<Ref<Rigidbody>> bodies_;  // parents before children after each step
  std::vector<Ref<Collider>> colliders_;
  std::vector<Ref<HingeJoint>> joints_;
  bool jointsDirty_ = false;  // a body came or went since the joints were last made
  std::vector<ContactPoint> contactScratch_;
  // Trigger pairs by their colliders' object handles (lower first), sorted: triggerPairs_ as
  // they overlapped after the last step; the other two are the delivery's own copies.
  struct TriggerPair {
    uintptr_t a = 0, b = 0;
    auto operator<=>(const TriggerPair&) const = default;
  };
  std::vector<TriggerPair> triggerPairs_, triggerNow_, triggerBefore_;
  bool stepping_ = false;
};

}  // namespace tb

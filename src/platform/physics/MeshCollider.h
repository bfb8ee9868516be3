#pragma once
// A mesh collider: the triangles of a mesh in the node's frame, or their convex hull when
// convex is set. A non-convex mesh collider is static or kinematic only (it must not belong to
// a dynamic rigid body). The mesh is set in code, or named in the scene (meshName) and found
// through the PhysicsSystem's mesh provider.
#include <memory>
#include <string>

#include "platform/physics/Collider.h"

namespace tb {

class MeshCollider : public Collider {
  TB_COMPONENT(MeshCollider, Collider)
 public:
  // Per-scene fields: meshName (""), convex (false), plus the collider's.
  void VisitFields(FieldVisitor& v) override;
  bool Describe(ShapeDesc& outShape, std::string& outError) const override;

  const std::shared_ptr<const TriangleMeshData>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<const TriangleMeshData> mesh);
  const std::string& meshName() const { return meshName_; }
  void SetMeshName(std::string name);
  bool convex() const { return convex_; }
  void SetConvex(bool convex);

 private:
  std::string meshName_;
  bool convex_ = false;
  std::shared_ptr<const TriangleMeshData> mesh_;
};

}  // namespace tb

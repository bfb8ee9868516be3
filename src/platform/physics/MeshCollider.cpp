/*
 * Turns a mesh set in code, or one named in the scene, into the shape the physics world is given;
 * the setters report each change through ShapeChanged.
 */
#include "platform/physics/MeshCollider.h"

#include <fmt/format.h>

#include "platform/physics/PhysicsSystem.h"

namespace tb {

TB_DEFINE_COMPONENT(MeshCollider)

void MeshCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("meshName", meshName_);
  v.Field("convex", convex_);
}

bool MeshCollider::Describe(ShapeDesc& out, std::string& err) const {
  // A mesh set in code wins over meshName_. One found by name stays in this local, so the next
  // call looks it up again.
  std::shared_ptr<const TriangleMeshData> mesh = mesh_;
  if (!mesh && !meshName_.empty())
    if (const PhysicsSystem* system = PhysicsSystem::Find()) mesh = system->FindMesh(meshName_);
  if (!mesh) {
    err = meshName_.empty() ? std::string("no mesh is set") : fmt::format("no mesh named '{}' is known", meshName_);
    return false;
  }
  // The hull is given vertices only; the mesh's indices play no part in it.
  if (convex_) out = ConvexHullShape{mesh->vertices};
  else out = TriangleMeshShape{mesh};
  return true;
}

void MeshCollider::SetMesh(std::shared_ptr<const TriangleMeshData> mesh) {
  mesh_ = std::move(mesh);
  ShapeChanged();
}
void MeshCollider::SetMeshName(std::string name) {
  meshName_ = std::move(name);
  ShapeChanged();
}
void MeshCollider::SetConvex(bool convex) {
  convex_ = convex;
  ShapeChanged();
}

}  // namespace tb

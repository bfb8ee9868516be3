#pragma once
// Holds the mesh of its object's MeshRenderer. The shared mesh comes from the asset library by
// name (per-scene field "mesh") or is set by code; mesh() gives this object its own copy (made
// on first use, named "<shared name> Instance") to rewrite without touching the shared one.
#include <string>
#include <string_view>

#include "platform/object/Component.h"
#include "platform/render/Mesh.h"

namespace tb {

class MeshFilter : public Component {
  TB_COMPONENT(MeshFilter, Component)
 public:
  void VisitFields(FieldVisitor& v) override;
  void Awake() override;

  // The mesh drawn: this object's own copy if it made one, else the shared mesh.
  const MeshPtr& sharedMesh() const;
  // Replaces the mesh (drops this object's own copy). The name field follows the mesh's name.
  void SetSharedMesh(MeshPtr mesh);
  // This object's own copy, made from the shared mesh on first use (null without a mesh).
  const MeshPtr& mesh();
  // Looks the mesh up in the asset library; an unknown name logs an error naming the object
  // and leaves no mesh.
  void SetMeshName(std::string_view name);
  const std::string& meshName() const { return meshName_; }
  bool hasOwnCopy() const { return own_ != nullptr; }

 private:
  void Resolve() const;

  // Per-scene value: the asset library name of the shared mesh.
  std::string meshName_;
  // Run-time state.
  mutable MeshPtr shared_;
  mutable std::string resolvedName_;
  mutable bool resolved_ = false;
  MeshPtr own_;
};

}  // namespace tb

/*
 * Finds the mesh to draw by name when it is first needed, and remembers the result. Resolve does
 * the lookup once per name, tracked by resolved_ and resolvedName_; the setters refresh that
 * state, and a private copy in own_ takes precedence over shared_ until a setter drops it.
 */
#include "platform/render/MeshFilter.h"

#include "platform/log/Log.h"
#include "platform/object/GameObject.h"
#include "platform/render/AssetLibrary.h"

namespace tb {

TB_DEFINE_COMPONENT(MeshFilter)

void MeshFilter::VisitFields(FieldVisitor& v) { v.Field("mesh", meshName_); }

void MeshFilter::Awake() {
  // Scene loading and cloning write the name before Awake; afterwards only the setters do.
  if (resolved_ && resolvedName_ != meshName_) resolved_ = false;
  Resolve();
}

void MeshFilter::Resolve() const {
  if (resolved_) return;
  // Set before the lookup, so an unknown name is logged once rather than on each call.
  resolved_ = true;
  resolvedName_ = meshName_;
  if (shared_ && shared_->name() == meshName_) return;  // set by code under this name
  shared_ = nullptr;
  if (meshName_.empty()) return;
  shared_ = AssetLibrary::Instance().FindMesh(meshName_);
  if (!shared_) log::Error("MeshFilter on '{}': field 'mesh': no mesh named '{}'", gameObject().path(), meshName_);
}

const MeshPtr& MeshFilter::sharedMesh() const {
  if (own_) return own_;
  Resolve();
  return shared_;
}

void MeshFilter::SetSharedMesh(MeshPtr mesh) {
  own_ = nullptr;
  shared_ = std::move(mesh);
  meshName_ = shared_ ? shared_->name() : std::string();
  resolvedName_ = meshName_;
  resolved_ = true;
}

const MeshPtr& MeshFilter::mesh() {
  if (!own_) {
    Resolve();
    if (shared_) own_ = shared_->Clone(shared_->name() + " Instance");
  }
  return own_;
}

void MeshFilter::SetMeshName(std::string_view name) {
  own_ = nullptr;
  meshName_ = name;
  resolved_ = false;
  // Cleared so that Resolve asks the library instead of keeping a mesh that happens to have the
  // same name.
  shared_ = nullptr;
  Resolve();
}

}  // namespace tb

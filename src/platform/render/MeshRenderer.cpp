/*
 * Ties an object's mesh and materials to the render system: it registers while enabled, looks
 * materials up by name, and reports bounds and visibility. Once resolved, materials_,
 * materialNames_ and ownCopy_ run in parallel, one entry per material slot. Resolve fills them on
 * first need, and material() and materials() then swap shared entries for private clones.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/log/Log.h"
#include "platform/object/GameObject.h"
#include "platform/render/AssetLibrary.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/RenderRegistry.h"

namespace tb {

TB_DEFINE_COMPONENT(MeshRenderer)

MeshRenderer::~MeshRenderer() { render_registry::Remove(render_registry::Renderers(), this); }

void MeshRenderer::VisitFields(FieldVisitor& v) {
  v.Field("materials", materialNames_);
  v.Field("castShadows", castShadows_);
  v.Field("receiveShadows", receiveShadows_);
}

void MeshRenderer::Awake() {
  // Scene loading and cloning write the names before Awake; afterwards only the setters do.
  if (resolved_ && resolvedNames_ != materialNames_) resolved_ = false;
  Resolve();
}

void MeshRenderer::OnEnable() {
  render_registry::Add(render_registry::Renderers(), this);
  registered_ = true;
}

void MeshRenderer::OnDisable() {
  render_registry::Remove(render_registry::Renderers(), this);
  registered_ = false;
  if (visible_) {
    // Told at the next visibility pass, when the hooks may safely run.
    render_registry::PendingInvisible().push_back(gameObject().handle());
    // Cleared now because isVisible returns this flag once the renderer is unregistered.
    visible_ = false;
  }
}

void MeshRenderer::Resolve() const {
  if (resolved_) return;
  // Set first, so a missing material is logged once and its slot stays null instead of being
  // looked up on each call.
  resolved_ = true;
  resolvedNames_ = materialNames_;
  materials_.assign(materialNames_.size(), nullptr);
  ownCopy_.assign(materialNames_.size(), false);
  for (size_t i = 0; i < materialNames_.size(); ++i) {
    if (materialNames_[i].empty()) continue;
    materials_[i] = AssetLibrary::Instance().FindMaterial(materialNames_[i]);
    if (!materials_[i])
      log::Error("MeshRenderer on '{}': field 'materials[{}]': no material named '{}'", gameObject().path(), i,
                 materialNames_[i]);
  }
}

const std::vector<MaterialPtr>& MeshRenderer::sharedMaterials() const {
  Resolve();
  return materials_;
}

const MaterialPtr& MeshRenderer::sharedMaterial() const {
  static const MaterialPtr kNone;
  Resolve();
  return materials_.empty() ? kNone : materials_[0];
}

void MeshRenderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
  materials_ = std::move(materials);
  // The names follow the new materials and resolved_ is set below, so Resolve does not replace
  // them with a library lookup.
  materialNames_.assign(materials_.size(), std::string());
  for (size_t i = 0; i < materials_.size(); ++i)
    if (materials_[i]) materialNames_[i] = materials_[i]->name();
  resolvedNames_ = materialNames_;
  resolved_ = true;
  ownCopy_.assign(materials_.size(), false);
}

void MeshRenderer::SetSharedMaterial(MaterialPtr material) {
  Resolve();
  std::vector<MaterialPtr> list = materials_;
  if (list.empty()) list.resize(1);
  list[0] = std::move(material);
  SetSharedMaterials(std::move(list));
}

const MaterialPtr& MeshRenderer::material() {
  static const MaterialPtr kNone;
  Resolve();
  if (materials_.empty() || !materials_[0]) return kNone;
  // The flag limits this to one clone, so later calls return the same copy; materialNames_ keeps
  // the shared name.
  if (!ownCopy_[0]) {
    materials_[0] = materials_[0]->Clone();
    ownCopy_[0] = true;
  }
  return materials_[0];
}

const std::vector<MaterialPtr>& MeshRenderer::materials() {
  Resolve();
  for (size_t i = 0; i < materials_.size(); ++i) {
    if (materials_[i] && !ownCopy_[i]) {
      materials_[i] = materials_[i]->Clone();
      ownCopy_[i] = true;
    }
  }
  return materials_;
}

void MeshRenderer::SetMaterialNames(std::vector<std::string> names) {
  materialNames_ = std::move(names);
  resolved_ = false;
  Resolve();
}

const Mesh* MeshRenderer::drawnMesh() const {
  // Only a found filter is cached, so one added later is picked up by the next call.
  if (!filter_) filter_ = GetComponent<MeshFilter>();
  if (!filter_) return nullptr;
  return filter_->sharedMesh().get();
}

bool MeshRenderer::isVisible() const {
  // While tracked_ is set or the renderer is unregistered, the stored flag answers; otherwise the
  // cameras are tested here.
  if (tracked_ || !registered_) return visible_;
  const Bounds b = bounds();
  // The mask keeps the shift within 0 to 31: layer 5 gives 32, and layer 33 wraps to layer 1 and
  // gives 2.
  const uint32_t layerBit = 1u << (gameObject().layer() & 31);
  for (const Camera* c : render_registry::Cameras())
    if (!c->isDestroyed() && (c->cullingMask() & layerBit) && c->frustum().Intersects(b)) return true;
  return false;
}

Bounds MeshRenderer::bounds() const {
  const Mesh* mesh = drawnMesh();
  if (!mesh) return {};
  return mesh->bounds().Transformed(transform().localToWorldMatrix());
}

}  // namespace tb

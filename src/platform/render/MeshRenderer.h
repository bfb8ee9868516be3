#pragma once
// Draws its object's MeshFilter mesh with a material per sub-mesh. Materials are shared assets
// (per-scene field "materials": asset library names) until material()/materials() give this
// renderer its own copies ("<name> (Instance)"), whose colours and texture offsets it may change
// every frame without touching other renderers.
//
// Visibility: once per frame, after LateUpdate, the render system tests the renderer's world
// bounds against every enabled camera (headless too). When the renderer starts being seen by
// any of them, every component of its object gets OnBecameVisible; when no camera sees it any
// more (or the renderer is disabled or its object deactivated), OnBecameInvisible.
#include <string>
#include <vector>

#include "platform/object/Component.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

namespace tb {

class MeshRenderer : public Component {
  TB_COMPONENT(MeshRenderer, Component)
 public:
  ~MeshRenderer() override;
  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // The material list as drawn (shared ones, or this renderer's copies where it made them).
  const std::vector<MaterialPtr>& sharedMaterials() const;
  const MaterialPtr& sharedMaterial() const;
  // Replaces the whole list (e.g. a skin painted into one slot). Names follow the materials.
  void SetSharedMaterials(std::vector<MaterialPtr> materials);
  void SetSharedMaterial(MaterialPtr material);
  // This renderer's own copy of the first material / of every material, made on first use.
  const MaterialPtr& material();
  const std::vector<MaterialPtr>& materials();
  // Asset library names; unknown names log an error naming the object and leave the slot empty.
  void SetMaterialNames(std::vector<std::string> names);
  const std::vector<std::string>& materialNames() const { return materialNames_; }

  bool castShadows() const { return castShadows_; }
  void SetCastShadows(bool on) { castShadows_ = on; }
  bool receiveShadows() const { return receiveShadows_; }
  void SetReceiveShadows(bool on) { receiveShadows_ = on; }

  // The mesh drawn (from the MeshFilter on this object), or null.
  const Mesh* drawnMesh() const;
  // World-space box of the mesh as placed this frame (empty without a mesh).
  Bounds bounds() const;
  // Seen by at least one camera: at the last visibility pass, or, for a renderer whose object
  // has no component that hears OnBecameVisible or OnBecameInvisible and that the render system
  // does not draw (headless), by the cameras as they are when asked.
  bool isVisible() const;

 private:
  friend class RenderSystem;
  void Resolve() const;

  // Per-scene values.
  std::vector<std::string> materialNames_;
  bool castShadows_ = true;
  bool receiveShadows_ = true;

  // Run-time state.
  mutable std::vector<MaterialPtr> materials_;
  mutable std::vector<std::string> resolvedNames_;
  mutable std::vector<bool> ownCopy_;
  mutable Ref<MeshFilter> filter_;  // looked up again when it is gone
  mutable bool resolved_ = false;
  bool visible_ = false;
  bool tracked_ = true;  // visible_ kept by the visibility pass
  bool registered_ = false;
};

}  // namespace tb

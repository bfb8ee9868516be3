#pragma once
// On a skinnable tank model: paints the worn skin of its container into one material slot of
// the model's renderer, wherever the model is (shop preview, battle tank made from a template),
// and again whenever the catalogue announces a change for its container.
//
// The authored container (per-scene) is replaced by the catalogue's container of the same
// containerName once the catalogue is loaded. A model created before the catalogue exists
// retries every 0.01 s (scaled time) until a SkinMaster appears, then waits for UpdateSkins.
#include <memory>
#include <string>

#include "platform/object/Component.h"
#include "skins/SkinsContainer.h"

namespace tb {

class MeshRenderer;

class PrefabSkins : public Component {
  TB_COMPONENT(PrefabSkins, Component)
 public:
  static constexpr float kRetrySeconds = 0.01f;

  PrefabSkins();
  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void Start() override;

  // Per-scene values. With both renderers left empty, the first MeshRenderer of this object or
  // its descendants is taken when the model initialises.
  Ref<MeshRenderer> meshRenderer;
  // A renderer of a bone-deformed mesh; painted when useMeshRenderer is false.
  Ref<MeshRenderer> skinnedMeshRenderer;
  bool useMeshRenderer = true;

  // The current container: the authored one, or the catalogue's once adopted. Never null.
  const std::shared_ptr<SkinsContainer>& Skins() const { return skinContainer_; }
  bool inited() const { return inited_; }

  // Subscribes to the catalogue's events and, when it is loaded, adopts its container and
  // paints. Without a catalogue, tries again kRetrySeconds later.
  void Init();
  // Puts the worn skin's material into its slot of the renderer's material list (and emits the
  // trace event "skin": object, container, skin, material, slot). Leaves the model as it is
  // without a renderer, a worn skin or its material, or for a slot outside the list.
  void LoadSkin();
  // Listener of UpdateSkins: adopts the catalogue's container of this name and paints.
  void OnUpdateSkin();
  // Listener of UpdateSkin: OnUpdateSkin when name is this model's containerName.
  void OnUpdateCurrentSkin(const std::string& name);
  // Marks the first skin of that name owned (no save, no notice).
  void SetSkinOpened(const std::string& name);

 private:
  void InitOnce();
  Routine RetryInit();
  MeshRenderer* Renderer() const;

  // Per-scene value (shared with the catalogue once adopted).
  std::shared_ptr<SkinsContainer> skinContainer_;
  // Run-time state.
  bool inited_ = false;
  bool waitingForMaster_ = false;
};

}  // namespace tb

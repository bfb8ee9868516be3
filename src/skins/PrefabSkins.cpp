/*
 * Connects a model to the catalogue and repaints it on the catalogue's events. Control enters
 * through OnEnable or Start, passes InitOnce a single time and reaches Init, which either
 * subscribes to the SkinMaster or leaves the wait to the RetryInit routine. After that both
 * listeners lead through OnUpdateSkin to LoadSkin. The flags inited_ and waitingForMaster_ outlive
 * a deactivation, which the routine does not.
 */
#include "skins/PrefabSkins.h"

#include "platform/log/Log.h"
#include "platform/log/Trace.h"
#include "platform/render/MeshRenderer.h"
#include "skins/SkinMaster.h"

namespace tb {

TB_DEFINE_COMPONENT(PrefabSkins)

PrefabSkins::PrefabSkins() : skinContainer_(std::make_shared<SkinsContainer>()) {}

// The container is visited in place through the pointer, so the constructor has to create it
// before any field is read.
void PrefabSkins::VisitFields(FieldVisitor& v) {
  v.Field("skinContainer", *skinContainer_);
  v.Field("meshRenderer", meshRenderer);
  v.Field("skinnedMeshRenderer", skinnedMeshRenderer);
  v.Field("useMeshRenderer", useMeshRenderer);
}

void PrefabSkins::OnEnable() {
  if (!inited_) {
    InitOnce();
  } else if (waitingForMaster_ && activeRoutineCount() == 0) {
    // Deactivation ended the retry routine; keep waiting for the catalogue.
    StartRoutine(RetryInit());
  }
}

void PrefabSkins::Start() {
  if (!inited_) InitOnce();
}

void PrefabSkins::InitOnce() {
  inited_ = true;
  // The search runs only when both references are empty. A model with just skinnedMeshRenderer set
  // needs useMeshRenderer false, otherwise Renderer returns null and nothing is painted.
  if (!meshRenderer && !skinnedMeshRenderer) meshRenderer = GetComponentInChildren<MeshRenderer>(true);
  Init();
}

Routine PrefabSkins::RetryInit() {
  // One routine keeps looking (no new routine per retry), so a model in a scene without a
  // catalogue costs no allocation per frame.
  do {
    co_await WaitForSeconds(kRetrySeconds);
  } while (!SkinMaster::Instance());
  Init();
}

void PrefabSkins::Init() {
  SkinMaster* master = SkinMaster::Instance();
  if (!master) {
    // A repeated call while a routine is already waiting starts no second one.
    if (!waitingForMaster_ || activeRoutineCount() == 0) StartRoutine(RetryInit());
    waitingForMaster_ = true;
    return;
  }
  waitingForMaster_ = false;
  master->UpdateSkins.Subscribe(*this, [this] { OnUpdateSkin(); });
  master->UpdateSkin.Subscribe(*this, [this](const std::string& name) { OnUpdateCurrentSkin(name); });
  if (master->isLoaded()) OnUpdateSkin();
}

void PrefabSkins::OnUpdateSkin() {
  SkinMaster* master = SkinMaster::Instance();
  if (!master) return;
  const int index = master->FindContainer(skinContainer_->containerName);
  if (index < 0) return;
  // The pointer is shared, not the contents copied, so later ownership and worn-skin changes in
  // the catalogue are visible here. It also means SetSkinOpened then marks the catalogue's own
  // skin.
  skinContainer_ = master->skins().containers[size_t(index)];
  LoadSkin();
}

void PrefabSkins::OnUpdateCurrentSkin(const std::string& name) {
  if (name == skinContainer_->containerName) OnUpdateSkin();
}

MeshRenderer* PrefabSkins::Renderer() const { return useMeshRenderer ? meshRenderer.get() : skinnedMeshRenderer.get(); }

void PrefabSkins::LoadSkin() {
  MeshRenderer* renderer = Renderer();
  if (!renderer) return;
  const Skin* worn = skinContainer_->CurrentSkin();
  if (!worn) return;
  MaterialPtr material = worn->material();
  if (!material) {
    if (!worn->skinMaterial.empty())
      log::Warning("{}: PrefabSkins, skin \"{}\" names the unknown material \"{}\"", gameObject().path(), worn->skinName,
                   worn->skinMaterial);
    return;
  }
  // The whole list is read, one entry replaced and the list set back, so the other slots keep
  // their materials. With three materials the valid indexes are 0 to 2.
  std::vector<MaterialPtr> materials = renderer->sharedMaterials();
  if (worn->materialIndex < 0 || size_t(worn->materialIndex) >= materials.size()) return;
  materials[size_t(worn->materialIndex)] = std::move(material);
  renderer->SetSharedMaterials(std::move(materials));
  if (trace::Listening())
    trace::Emit("skin", {{"object", renderer->gameObject().path()},
                         {"container", skinContainer_->containerName},
                         {"skin", worn->skinName},
                         {"material", worn->skinMaterial},
                         {"slot", worn->materialIndex}});
}

void PrefabSkins::SetSkinOpened(const std::string& name) {
  for (Skin& skin : skinContainer_->skins) {
    if (skin.skinName != name) continue;
    skin.isOpened = true;
    return;
  }
}

}  // namespace tb

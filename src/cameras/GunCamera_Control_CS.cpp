/*
 * Hands the view back and forth between the camera rig and the camera on the gun, and zooms the
 * latter. Start checks that the rig and its pivot exist and leaves the sight switched off. From
 * then on Update polls the input variant and, while the sight is on, runs Zoom. Switch_Mode is the
 * single place where the two cameras, the object's tag and the reticle change together, and
 * Destroyed_Linkage goes through it as well.
 */
#include "cameras/GunCamera_Control_CS.h"

#include "cameras/Camera_Manager_CS.h"
#include "cameras/Camera_Rotate_CS.h"
#include "cameras/GunCamera_Control_Input_02_Mobile_CS.h"
#include "core/ID_Control_CS.h"
#include "core/Tags.h"
#include "platform/log/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"

namespace tb {

TB_DEFINE_COMPONENT(GunCamera_Control_CS, .messages = {TB_MESSAGE(GunCamera_Control_CS, Switch_Mode),
                                                       TB_MESSAGE(GunCamera_Control_CS, Get_ID_Script),
                                                       TB_MESSAGE(GunCamera_Control_CS, Pause),
                                                       TB_MESSAGE(GunCamera_Control_CS, Destroyed_Linkage)})

void GunCamera_Control_CS::VisitFields(FieldVisitor& v) {
  v.Field("gunCamera", gunCamera);
  v.Field("minFOV", minFOV);
  v.Field("maxFOV", maxFOV);
  v.Field("reticleName", reticleName);
}

void GunCamera_Control_CS::Get_ID_Script(ID_Control_CS* idScript) {
  // A null idScript leaves the object in place.
  if (idScript && !idScript->isPlayer) Destroy(gameObject());
}

void GunCamera_Control_CS::Start() {
  thisTransform = &transform();
  if (!Camera_Manager_CS::instance) {
    log::Error("{}: 'Camera_Manager_CS' cannot be found in the scene.", gameObject().path());
    Destroy(this);
    return;
  }
  if (!Camera_Rotate_CS::instance) {
    log::Error("{}: 'Camera_Rotate_CS' cannot be found in the scene.", gameObject().path());
    Destroy(this);
    return;
  }
  gameObject().SetTag(std::string(tags::MainCamera));
  if (!gunCamera) gunCamera = GetComponent<Camera>();
  if (!gunCamera) {
    log::Error("{}: GunCamera_Control_CS needs a Camera on its object or in gunCamera", gameObject().path());
    Destroy(this);
    return;
  }
  // The rig's camera has the view at first; the sight waits for Switch_Mode(1).
  gunCamera->SetEnabled(false);
  targetFOV = currentFOV = gunCamera->fieldOfView();

  if (!reticleName.empty()) {
    if (GameObject* reticle = GameObject::Find(reticleName)) reticleImage = reticle->GetComponent<Image>();
  }
  // A missing reticle is no reason to stop: ShowReticle tests the image, so the sight works
  // without it.
  if (!reticleImage) log::Warning("{} (Image for Reticle) cannot be found in the scene.", reticleName);
  else ShowReticle(false);

  auto* variant = gameObject().AddComponent<GunCamera_Control_Input_02_Mobile_CS>();
  inputScript = variant;
  variant->Prepare(this);
}

void GunCamera_Control_CS::Update() {
  // Input is read even while the sight is off, since the variant is what switches it on. The sight
  // is tested afterwards, so a switch takes effect on the zoom in the same frame.
  if (GunCamera_Control_Input_00_Base_CS* variant = inputScript.get()) variant->Get_Input();
  if (isSightOn()) Zoom();
}

bool GunCamera_Control_CS::isSightOn() const { return gunCamera && gunCamera->enabled(); }

void GunCamera_Control_CS::Zoom() {
  Camera* camera = gunCamera.get();
  if (!camera) return;
  // With the default limits, 20 and an input of -0.1 give 18, while 5.2 would give 4.68 and is
  // held at 5.
  targetFOV = Clamp(targetFOV * (1 + zoomInput), minFOV, maxFOV);
  if (currentFOV != targetFOV) {
    const float frameTime = Time::deltaTime();
    currentFOV = SmoothDamp(currentFOV, targetFOV, currentZoomVelocity, 2 * frameTime, kInfinity, frameTime);
    camera->SetFieldOfView(currentFOV);
  }
}

void GunCamera_Control_CS::Switch_Mode(int mode) {
  // The rig is looked up on each switch and may be gone by now; the sight's own part of the switch
  // still takes place.
  Camera_Manager_CS* rig = Camera_Manager_CS::instance.get();
  Camera* rigCamera = rig ? rig->mainCamera.get() : nullptr;
  if (mode == 1) {
    if (rigCamera) rigCamera->SetEnabled(false);
    if (gunCamera) gunCamera->SetEnabled(true);
    gameObject().SetTag(std::string(tags::MainCamera));
    ShowReticle(true);
  } else if (mode == 0) {
    if (rigCamera) rigCamera->SetEnabled(true);
    // The pivot stands apart from the gun, so it is given a point far ahead instead of the gun's
    // direction. A sight at (0, 2, 0) facing +x yields (64, 2, 0). The pivot takes just its yaw
    // from that point and keeps its elevation target.
    if (Camera_Rotate_CS* pivot = Camera_Rotate_CS::instance.get())
      pivot->Enable_Camera(transform().position() + transform().forward() * kLookAheadDistance);
    if (gunCamera) gunCamera->SetEnabled(false);
    gameObject().SetTag(std::string(tags::Untagged));
    ShowReticle(false);
  }
}

void GunCamera_Control_CS::ShowReticle(bool show) {
  if (Image* image = reticleImage.get()) image->SetEnabled(show);
}

// This disables the component, not gunCamera, so a sight that is on stays on during the pause.
void GunCamera_Control_CS::Pause(bool isPaused) { SetEnabled(!isPaused); }

void GunCamera_Control_CS::Destroyed_Linkage() {
  // The switch must come before the removal: the rig's camera is off while the sight is on, and
  // would stay off once this object is gone.
  if (isSightOn()) Switch_Mode(0);
  Destroy(gameObject());
}

}  // namespace tb

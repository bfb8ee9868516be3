/*
 * Decides each frame whether a tank's track and arm animation is worth running. Visibility notices
 * set a flag, Start gathers the components below the tank's root, and Update switches them all
 * together from the flag and the view height. Components added to the tree after Start are not
 * switched.
 */
#include "mobility/Culling_Control_CS.h"

#include <cmath>

#include "mobility/SuspensionArm.h"
#include "mobility/Track_Deform_CS.h"
#include "mobility/Track_Scroll_CS.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"

namespace tb {

TB_DEFINE_COMPONENT(Culling_Control_CS)

float Culling_Control_CS::ViewHeight(float distance, float fieldOfViewDegrees) {
  // With a 60 degree field of view, 25 m of distance gives about 28.9 m and 30 m gives about 34.6
  // m, so a Threshold of 30 switches the animation off between the two.
  return 2.0f * distance * std::tan(fieldOfViewDegrees * 0.5f * kDegToRad);
}

void Culling_Control_CS::VisitFields(FieldVisitor& v) { v.Field("Threshold", Threshold); }

void Culling_Control_CS::Start() {
  thisTransform = &transform();
  GameObject& tank = transform().root().gameObject();
  deformScripts.clear();
  scrollScripts.clear();
  armScripts.clear();
  for (SuspensionArm* a : tank.GetComponentsInChildren<SuspensionArm>(true)) armScripts.emplace_back(a);
  for (Track_Deform_CS* d : tank.GetComponentsInChildren<Track_Deform_CS>(true)) deformScripts.emplace_back(d);
  for (Track_Scroll_CS* s : tank.GetComponentsInChildren<Track_Scroll_CS>(true)) scrollScripts.emplace_back(s);
}

void Culling_Control_CS::Update() {
  // Stays false when there is no main camera, so the animation is then off as well.
  bool on = false;
  if (isVisible) {
    if (const Camera* camera = Camera::main()) {
      const float d = glm::length(transform().position() - camera->transform().position());
      on = ViewHeight(d, camera->fieldOfView()) < Threshold;
    }
  }
  for (const Ref<Track_Deform_CS>& d : deformScripts)
    if (Track_Deform_CS* c = d.get()) c->SetEnabled(on);
  for (const Ref<Track_Scroll_CS>& s : scrollScripts)
    if (Track_Scroll_CS* c = s.get()) c->SetEnabled(on);
  // The arms only matter to the picture; switched on they catch up in this frame's LateUpdate.
  for (const Ref<SuspensionArm>& a : armScripts)
    if (SuspensionArm* c = a.get()) c->SetEnabled(on);
}

}  // namespace tb

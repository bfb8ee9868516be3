/*
 * Get_Reference picks the track and the radius ratio, and Update then subtracts that track's
 * deltaAng times the ratio from an angle kept here each frame; while no track is taken, the wheel
 * keeps its pose.
 */
#include "mobility/Wheel_Sync_CS.h"

#include "mobility/Track_Scroll_CS.h"
#include "platform/log/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/render/MeshFilter.h"

namespace tb {

TB_DEFINE_COMPONENT(Wheel_Sync_CS, .messages = {TB_MESSAGE(Wheel_Sync_CS, Pause)})

void Wheel_Sync_CS::VisitFields(FieldVisitor& v) { v.Field("radiusOffset", radiusOffset); }

void Wheel_Sync_CS::Start() {
  thisTransform = &transform();
  currentAng = transform().localEulerAngles();
}

float Wheel_Sync_CS::meshRadius() const {
  if (const MeshFilter* filter = GetComponent<MeshFilter>())
    if (const MeshPtr& mesh = filter->sharedMesh()) return mesh->bounds().extents().x;
  return 0;
}

void Wheel_Sync_CS::Get_Reference(bool isLeft, Track_Scroll_CS* tempSrollTrackScript, float referenceWheelRadius) {
  if ((transform().localPosition().y > 0) != isLeft) return;
  const float own = meshRadius() + radiusOffset;
  // Tested before the division and before the track is stored, so a wheel without a radius neither
  // divides by zero nor takes this track.
  if (own <= 0) {
    log::Error("{}: Wheel_Sync_CS has no radius (no mesh and radiusOffset {}); the wheel does not turn",
               gameObject().path(), radiusOffset);
    return;
  }
  scrollTrackScript = tempSrollTrackScript;
  // Gives equal rim travel: a reference radius of 0.4 against an own radius of 0.2 makes 2, so 10
  // degrees there become 20 here.
  radiusRate = referenceWheelRadius / own;
}

void Wheel_Sync_CS::Update() {
  const Track_Scroll_CS* track = scrollTrackScript.get();
  if (!track || !track->enabled()) return;
  // Kept within one turn so a long drive loses no precision.
  currentAng.y = Repeat(currentAng.y - track->deltaAng * radiusRate, 360.0f);
  transform().SetLocalEulerAngles(currentAng);
}

void Wheel_Sync_CS::Pause(bool isPaused) { SetEnabled(!isPaused); }

}  // namespace tb

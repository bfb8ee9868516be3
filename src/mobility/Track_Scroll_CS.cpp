/*
 * Turns the rotation of one reference wheel into a texture offset and publishes the same angle
 * step in deltaAng for the synced wheels. Start must find both the material and the wheel, then
 * passes this component to the Wheel_Sync_CS components under the same parent. After that each
 * update measures the angle change since the last one and adds it to a running offset.
 */
#include "mobility/Track_Scroll_CS.h"

#include "mobility/Wheel_Sync_CS.h"
#include "platform/log/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace tb {

// Scrolls before the synced wheels read deltaAng in the same frame.
TB_DEFINE_COMPONENT(Track_Scroll_CS, .executionOrder = -10, .messages = {TB_MESSAGE(Track_Scroll_CS, Pause)})

void Track_Scroll_CS::VisitFields(FieldVisitor& v) {
  v.Field("isLeft", isLeft);
  v.Field("referenceWheel", referenceWheel);
  v.Field("referenceName", referenceName);
  v.Field("referenceParentName", referenceParentName);
  v.Field("scrollRate", scrollRate);
  v.Field("scrollYAxis", scrollYAxis);
  v.Field("textureName", textureName);
  v.Field("hasChanged", hasChanged);
}

void Track_Scroll_CS::Start() {
  if (MeshRenderer* renderer = GetComponent<MeshRenderer>()) thisMaterial = renderer->material();
  if (!thisMaterial) {
    log::Error("{}: Track_Scroll_CS needs a MeshRenderer with a material; the track does not scroll", gameObject().path());
    Destroy(this);
    return;
  }
  Transform* parent = transform().parent();
  if (!referenceWheel && !referenceName.empty() && !referenceParentName.empty() && parent)
    referenceWheel = parent->Find(referenceParentName + "/" + referenceName);
  if (!referenceWheel) {
    log::Error("'Reference wheel' for the Track cannot be found.");
    Destroy(this);
    return;
  }
  // Seeded with the current angle so that the first update doesn't scroll by the wheel's whole
  // starting angle.
  previousAng = referenceWheel->localEulerAngles().y;
  // The side passed on comes from the sign of the wheel's local y, not from isLeft.
  const bool side = referenceWheel->localPosition().y > 0;
  float radius = 0;
  // The wheel's axle is its y axis, so the x half-extent is its radius. Without a mesh the radius
  // passed on is 0.
  if (const MeshFilter* filter = referenceWheel->GetComponent<MeshFilter>())
    if (const MeshPtr& mesh = filter->sharedMesh()) radius = mesh->bounds().extents().x;
  // A track without a parent still scrolls, but has no synced wheels to inform.
  if (!parent) return;
  for (Wheel_Sync_CS* sync : parent->gameObject().GetComponentsInChildren<Wheel_Sync_CS>(true))
    sync->Get_Reference(side, this, radius);
}

void Track_Scroll_CS::Update() { Calculate_Delta_Angle(); }

void Track_Scroll_CS::Calculate_Delta_Angle() {
  const Transform* wheel = referenceWheel.get();
  if (!wheel || !thisMaterial) return;
  const float angle = wheel->localEulerAngles().y;
  // Folding handles the wrap at 360: from 359 to 2 degrees the raw difference is 357, which folds
  // to -3. At a scrollRate of 0.0005 that moves the offset by -0.0015.
  deltaAng = Fold(previousAng - angle);
  if (scrollYAxis) offset.y += deltaAng * scrollRate;
  else offset.x += deltaAng * scrollRate;
  thisMaterial->SetTextureOffset(textureName, offset);
  previousAng = angle;
}

void Track_Scroll_CS::Pause(bool isPaused) { SetEnabled(!isPaused); }

void Track_Scroll_CS::OnDestroy() { thisMaterial.reset(); }

}  // namespace tb

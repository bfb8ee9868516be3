/*
 * Copies the linked aiming control's state to the marker image each frame: the colour from whether
 * a target is set, the place from targetPosition. Without an image Update does nothing, and
 * without a linked control the image is hidden.
 */
#include "weapons/AimMarker_Control_CS.h"

#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "weapons/Aiming_Control_CS.h"
#include "weapons/HudPlacement.h"

namespace tb {

TB_DEFINE_COMPONENT(AimMarker_Control_CS)

void AimMarker_Control_CS::Awake() { instance = this; }

void AimMarker_Control_CS::Start() {
  thisTransform = &transform();
  thisImage = GetComponent<Image>();
}

void AimMarker_Control_CS::Update() {
  Image* image = thisImage.get();
  if (!image) return;
  const Aiming_Control_CS* aim = aimingScript.get();
  if (!aim || aim->mode == 0) {
    image->SetEnabled(false);
    return;
  }
  image->SetColor(aim->targetTransform ? Color(1, 0, 0, 1) : Color(1, 1, 1, 1));
  image->SetEnabled(HudPlacement::PlaceAt(transform(), aim->targetPosition));
}

}  // namespace tb

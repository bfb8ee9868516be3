/*
 * Reads the registered fire control each frame and shows its reload progress as the fill of a
 * ring.
 */
#include "weapons/Reloading_Circle_CS.h"

#include "platform/ui/Image.h"
#include "weapons/Fire_Control_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Reloading_Circle_CS)

void Reloading_Circle_CS::VisitFields(FieldVisitor& v) { v.Field("timerCircleImage", timerCircleImage); }

// Set in Awake so that a fire control can find the indicator from its own Start.
void Reloading_Circle_CS::Awake() { instance = this; }

void Reloading_Circle_CS::Start() {
  thisTransform = &transform();
  thisImage = GetComponent<Image>();
  // Claiming the images are shown gets Show(false) past its early return, so both are really
  // disabled whatever state the scene gave them.
  shown_ = true;
  Show(false);
}

void Reloading_Circle_CS::Show(bool visible) {
  if (visible == shown_) return;
  shown_ = visible;
  if (Image* background = thisImage.get()) background->SetEnabled(visible);
  if (Image* ring = timerCircleImage.get()) ring->SetEnabled(visible);
}

void Reloading_Circle_CS::Update() {
  const Fire_Control_CS* fire = fireControlScript.get();
  if (!fire || fire->isLoaded) {
    Show(false);
    return;
  }
  Show(true);
  // One second into a 4 s reload gives 0.25. A reloadTime of 0 gives a full ring instead of a
  // division by zero.
  if (Image* ring = timerCircleImage.get())
    ring->SetFillAmount(fire->reloadTime > 0 ? fire->loadingCount / fire->reloadTime : 1.0f);
}

}  // namespace tb

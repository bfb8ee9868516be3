/*
 * Slides the barrel back and forth in a routine that Fire_Linkage starts, measured from the rest
 * position Start records. The isReady flag ties the two together.
 */
#include "weapons/Barrel_Control_CS.h"

#include <cmath>

#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(Barrel_Control_CS, .messages = {TB_MESSAGE(Barrel_Control_CS, Fire_Linkage)},
                    .routines = {TB_ROUTINE(Barrel_Control_CS, Recoil_Brake)})

void Barrel_Control_CS::VisitFields(FieldVisitor& v) {
  v.Field("recoilTime", recoilTime);
  v.Field("returnTime", returnTime);
  v.Field("length", length);
}

void Barrel_Control_CS::Start() {
  thisTransform = &transform();
  initialPos = currentPos = transform().localPosition();
}

void Barrel_Control_CS::Fire_Linkage() {
  if (isReady) StartRoutine(Recoil_Brake());
}

Routine Barrel_Control_CS::Recoil_Brake() {
  // Stays false for the whole cycle, so two routines never write the position at once.
  isReady = false;
  float clock = 0;
  while (clock < recoilTime) {
    // The sine runs from 0 to -1: halfway through, a length of 0.3 gives about -0.21.
    currentPos.z = initialPos.z + std::sin(-(clock / recoilTime) * halfPI) * length;
    if (Transform* node = thisTransform.get()) node->SetLocalPosition(currentPos);
    clock += Time::deltaTime();
    co_await NextFrame{};
  }
  clock = 0;
  while (clock < returnTime) {
    // The added quarter turn starts the sine at 1, so the return begins at full travel and ends at
    // 0.
    currentPos.z = initialPos.z - std::sin((clock / returnTime) * halfPI + halfPI) * length;
    if (Transform* node = thisTransform.get()) node->SetLocalPosition(currentPos);
    clock += Time::deltaTime();
    co_await NextFrame{};
  }
  // The loop ends without writing its exact end point, so the rest position is restored here.
  currentPos = initialPos;
  if (Transform* node = thisTransform.get()) node->SetLocalPosition(initialPos);
  isReady = true;
}

}  // namespace tb

#pragma once
// The barrel's recoil slide, on the barrel node: each shot snaps the barrel back by up to
// `length` metres along its local -z with a sine ease-out over recoilTime, then lets it creep
// forward with a cosine ease-in over returnTime. A shot during a running cycle does not restart it.
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Barrel_Control_CS : public Component {
  TB_COMPONENT(Barrel_Control_CS, Component)
 public:
  static constexpr float halfPI = 1.5707964f;

  // Per-tank values.
  float recoilTime = 0.2f;  // seconds of the backward slide
  float returnTime = 1;     // seconds of the return slide
  float length = 0.3f;      // recoil travel, metres

  // Run-time state.
  Ref<Transform> thisTransform;
  bool isReady = true;           // no cycle is running
  Vector3 initialPos{0.0f};      // local position at start
  Vector3 currentPos{0.0f};      // local position being written (x and y as at start)

  void VisitFields(FieldVisitor& v) override;
  void Start() override;

  // Starts Recoil_Brake unless a cycle is running.
  void Fire_Linkage();
  // One recoil cycle, paced by frames.
  Routine Recoil_Brake();
};

}  // namespace tb

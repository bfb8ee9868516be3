#pragma once
// A road wheel's suspension arm drawn as a visual node: the wheel is one body on a sprung
// wheel joint, and the arm (pivoted at its own position) turns about its parent's y axis (the
// group's axle direction) after every frame's updates so it keeps pointing at the wheel centre.
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class SuspensionArm : public Component {
  TB_COMPONENT(SuspensionArm, Component)
 public:
  // Run-time state, set by the running-gear builder.
  Ref<Transform> wheel;               // the road wheel the arm carries
  Vector3 restDirection{0, 0, 1};     // pivot to wheel centre as built, in the parent's frame

  void LateUpdate() override;
};

}  // namespace tb

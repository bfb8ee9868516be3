#include "mobility/SuspensionArm.h"

#include <glm/gtx/quaternion.hpp>

#include "platform/object/Transform.h"

namespace tb {

TB_DEFINE_COMPONENT(SuspensionArm)

void SuspensionArm::LateUpdate() {
  Transform* w = wheel.get();
  Transform* parent = transform().parent();
  if (!w || !parent) return;
  // Both directions flattened onto the plane square to the axle, so the arm only swings.
  Vector3 now = parent->InverseTransformPoint(w->position()) - transform().localPosition();
  Vector3 rest = restDirection;
  now.y = 0;
  rest.y = 0;
  const float nowLength = glm::length(now), restLength = glm::length(rest);
  if (nowLength < 1e-5f || restLength < 1e-5f) return;
  transform().SetLocalRotation(glm::rotation(rest / restLength, now / nowLength));
}

}  // namespace tb

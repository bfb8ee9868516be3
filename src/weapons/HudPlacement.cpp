/*
 * Projects a world point through the main camera and moves a HUD node to the resulting pixel
 * position.
 */
#include "weapons/HudPlacement.h"

#include "platform/object/Transform.h"
#include "platform/render/Camera.h"

namespace tb {

bool HudPlacement::PlaceAt(Transform& node, const Vector3& worldPoint) {
  const Camera* camera = Camera::main();
  if (!camera) return false;
  const Vector3 screen = camera->WorldToScreenPoint(worldPoint);
  // Behind the camera x and y would still look like a usable position.
  if (screen.z < 0) return false;
  node.SetPosition({screen.x, screen.y, screenDepth});
  return true;
}

}  // namespace tb

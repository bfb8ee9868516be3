#pragma once
// What the battle core asks of the scene's camera rig. Camera_Manager_CS (cameras) derives from
// this next to Component; the tank hub and the game controller find the live rig by its class
// name and reach it through here, so the core does not link against the cameras subsystem.
#include "platform/object/Component.h"

namespace tb {

class CameraRigLink {
 public:
  // Follow target (a hull) from now on, offset metres above it; resets the rig's rotation.
  virtual void Set_Follow_Target(Transform* target, float offset) = 0;

  // The rig of the running scene (Camera_Manager_CS.instance): the Camera_Manager_CS on an
  // active object, whose object is the rig's root; null when the scene has none.
  static Component* Rig();
  // Its follow operation; null when there is no rig (an error is logged when the rig does not
  // implement this interface).
  static CameraRigLink* Follow();

 protected:
  ~CameraRigLink() = default;
};

}  // namespace tb

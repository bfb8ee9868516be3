#pragma once
// What the battle core asks of the scene's camera rig. Camera_Manager_CS (cameras) derives from
// this next to Component and calls Publish(*this) when it is created, where it sets its own
// instance; the tank hub and the game controller reach the rig through here, so the core does
// not link against the cameras subsystem.
#include <type_traits>

#include "platform/object/Component.h"

namespace tb {

class CameraRigLink {
 public:
  // Follow target (a hull) from now on, offset metres above it; resets the rig's rotation.
  virtual void Set_Follow_Target(Transform* target, float offset) = 0;

  // Makes rig the scene's rig (the last one published wins). rig must derive from CameraRigLink.
  template <class T>
  static void Publish(T& rig) {
    static_assert(std::is_base_of_v<Component, T> && std::is_base_of_v<CameraRigLink, T>);
    PublishRig(rig, rig);
  }
  // The rig's component (its object is the rig's root), or null when none is alive.
  static Component* Rig();
  // Its follow operation, or null when no rig is alive.
  static CameraRigLink* Follow();

 protected:
  ~CameraRigLink() = default;

 private:
  static void PublishRig(Component& component, CameraRigLink& link);
};

}  // namespace tb

/*
 * Finds the scene's camera rig through the class registry and the current world, and offers it as
 * a plain component or as the follow interface.
 */
#include "core/CameraRigLink.h"

#include "core/ClassLookup.h"
#include "platform/log/Log.h"
#include "platform/object/World.h"

namespace tb {

Component* CameraRigLink::Rig() {
  const ClassInfo* cls = ClassLookup::Find("Camera_Manager_CS");
  World* world = World::CurrentOrNull();
  if (!cls || !world) return nullptr;
  // The last one created, as the rig's own instance field holds it.
  std::vector<Component*> rigs = world->FindObjectsOfType(*cls);
  return rigs.empty() ? nullptr : rigs.back();
}

CameraRigLink* CameraRigLink::Follow() {
  Component* rig = Rig();
  if (!rig) return nullptr;
  // Component and CameraRigLink are separate bases of the rig, so getting from one to the other
  // takes a run-time cast.
  auto* link = dynamic_cast<CameraRigLink*>(rig);
  if (!link)
    log::Error("{}: Camera_Manager_CS does not offer Set_Follow_Target to the tanks", rig->gameObject().path());
  return link;
}

}  // namespace tb

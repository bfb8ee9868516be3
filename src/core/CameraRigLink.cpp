#include "core/CameraRigLink.h"

namespace tb {
namespace {
Ref<Component> gRig;
CameraRigLink* gLink = nullptr;  // the interface of gRig's target, valid while gRig is alive
}  // namespace

void CameraRigLink::PublishRig(Component& component, CameraRigLink& link) {
  gRig = &component;
  gLink = &link;
}

Component* CameraRigLink::Rig() { return gRig.get(); }

CameraRigLink* CameraRigLink::Follow() { return gRig ? gLink : nullptr; }

}  // namespace tb

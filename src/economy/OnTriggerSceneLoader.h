#pragma once
// A trigger zone that loads the scene SceneName when an object tagged "Player" enters it (see
// ContactTag.h for which object that is).
#include <string>

#include "platform/object/Component.h"

namespace tb {

class OnTriggerSceneLoader : public Component {
  TB_COMPONENT(OnTriggerSceneLoader, Component)
 public:
  // Per-scene value.
  std::string SceneName;

  void OnTriggerEnter(Collider& other) override;
  void VisitFields(FieldVisitor& v) override;
};

}  // namespace tb

#pragma once
// The floating number of a money pickup: a 3D text that rises at moveSpeed and fades (alpha
// 1 - seconds since creation, not scaled by fadeTime), then removes its object after fadeTime
// seconds of game time.
#include <string>

#include "platform/object/Component.h"
#include "platform/ui/TextMesh.h"

namespace tb {

class FlyingText : public Component {
  TB_COMPONENT(FlyingText, Component)
 public:
  // Per-scene values.
  float fadeTime = 1;   // seconds
  float moveSpeed = 1;  // metres per second, up the world's y axis
  // Run-time state.
  Ref<TextMesh> textMesh;  // the 3D text on the same object, found when created
  float spendedTime = 0;

  void Awake() override;
  void Update() override;
  void VisitFields(FieldVisitor& v) override;
  void SetText(const std::string& text);
};

}  // namespace tb

#pragma once
// Opens the layout editor when the O key goes down (each frame, through the input module's
// key-down query).
#include "platform/object/Component.h"

namespace tb {

class bl_LayoutCustomizer;

class DemoLayoutCustomizer : public Component {
  TB_COMPONENT(DemoLayoutCustomizer, Component)
 public:
  void VisitFields(FieldVisitor& v) override;
  void Update() override;

  // Per-scene value; when empty, the scene's editor.
  Ref<bl_LayoutCustomizer> layoutCustomizer;
};

}  // namespace tb

#include "layout_editor/DemoLayoutCustomizer.h"

#include "layout_editor/bl_LayoutCustomizer.h"
#include "platform/input/Input.h"

namespace tb {

TB_DEFINE_COMPONENT(DemoLayoutCustomizer)

void DemoLayoutCustomizer::VisitFields(FieldVisitor& v) { v.Field("layoutCustomizer", layoutCustomizer); }

void DemoLayoutCustomizer::Update() {
  if (!Input::GetKeyDown("o")) return;
  bl_LayoutCustomizer* editor = layoutCustomizer ? layoutCustomizer.get() : bl_LayoutCustomizer::Instance();
  if (editor) editor->ActiveCustomizer();
}

}  // namespace tb

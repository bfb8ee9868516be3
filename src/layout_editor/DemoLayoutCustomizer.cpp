#include "layout_editor/DemoLayoutCustomizer.h"

#include "layout_editor/bl_LayoutCustomizer.h"
#include "platform/input/Input.h"
#include "platform/input/KeyCodes.h"

namespace tb {

TB_DEFINE_COMPONENT(DemoLayoutCustomizer)

void DemoLayoutCustomizer::VisitFields(FieldVisitor& v) { v.Field("layoutCustomizer", layoutCustomizer); }

namespace {
// Resolved once: the per-frame query then compares key codes only.
const int kOpenKey = KeyCodeFromName("o");
}  // namespace

void DemoLayoutCustomizer::Update() {
  if (!Input::GetKeyDown(kOpenKey)) return;
  bl_LayoutCustomizer* editor = layoutCustomizer ? layoutCustomizer.get() : bl_LayoutCustomizer::Instance();
  if (editor) editor->ActiveCustomizer();
}

}  // namespace tb

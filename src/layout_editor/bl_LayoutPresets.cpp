#include "layout_editor/bl_LayoutPresets.h"

#include <algorithm>

#include "layout_editor/LayoutMirror.h"
#include "layout_editor/NamedLayouts.h"
#include "layout_editor/bl_LayoutCustomizer.h"
#include "platform/log/Log.h"
#include "platform/object/GameObject.h"

namespace tb {

TB_DEFINE_COMPONENT(bl_LayoutPresets,
                    .messages = {TB_MESSAGE(bl_LayoutPresets, SetMirrored), TB_MESSAGE(bl_LayoutPresets, SaveLayout),
                                 TB_MESSAGE(bl_LayoutPresets, SaveNewLayout),
                                 TB_MESSAGE(bl_LayoutPresets, SwitchLayout),
                                 TB_MESSAGE(bl_LayoutPresets, DeleteLayout)})

void bl_LayoutPresets::VisitFields(FieldVisitor& v) {
  v.Field("editor", editor);
  v.Field("newLayoutPrefix", newLayoutPrefix);
}

bl_LayoutCustomizer* bl_LayoutPresets::Editor() {
  if (!editor) editor = GetComponent<bl_LayoutCustomizer>();
  if (!editor) editor = bl_LayoutCustomizer::Instance();
  if (!editor) log::Warning("{}: bl_LayoutPresets finds no layout editor", gameObject().path());
  return editor.get();
}

void bl_LayoutPresets::SetMirrored() {
  if (bl_LayoutCustomizer* e = Editor()) LayoutMirror::ApplyTo(*e);
}

bool bl_LayoutPresets::Report(const Result<void>& result, std::string_view what, std::string_view name) {
  if (!result) log::Warning("Layout \"{}\" not {}: {}", name, what, result.error());
  return result.ok();
}

void bl_LayoutPresets::SaveLayout(const std::string& name) {
  if (bl_LayoutCustomizer* e = Editor()) Report(NamedLayouts::Save(*e, name), "saved", name);
}

void bl_LayoutPresets::SaveNewLayout() {
  lastSavedName.clear();
  bl_LayoutCustomizer* e = Editor();
  if (!e) return;
  const std::vector<std::string> names = NamedLayouts::Names(e->setupKey);
  for (size_t n = 1; n <= names.size() + 1; ++n) {
    std::string name = fmt::format("{} {}", newLayoutPrefix, n);
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    if (Report(NamedLayouts::Save(*e, name), "saved", name)) lastSavedName = std::move(name);
    return;
  }
}

void bl_LayoutPresets::SwitchLayout(const std::string& name) {
  if (bl_LayoutCustomizer* e = Editor()) Report(NamedLayouts::SwitchTo(*e, name), "shown", name);
}

void bl_LayoutPresets::DeleteLayout(const std::string& name) {
  if (bl_LayoutCustomizer* e = Editor()) Report(NamedLayouts::Delete(e->setupKey, name), "deleted", name);
}

std::vector<std::string> bl_LayoutPresets::LayoutNames() {
  bl_LayoutCustomizer* e = Editor();
  return e ? NamedLayouts::Names(e->setupKey) : std::vector<std::string>{};
}

}  // namespace tb

#pragma once
// A button's way into the scene's control layout editor from another panel (the pause screen,
// the menu's options): the operation "Open" opens the editor and hides the objects listed in
// hideWhileEditing until the editor closes again (Apply or Cancel), so the controls being
// edited are not covered by the panel the player came from.
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class bl_LayoutCustomizer;

class LayoutEditorOpener : public Component {
  TB_COMPONENT(LayoutEditorOpener, Component)
 public:
  void VisitFields(FieldVisitor& v) override;
  void OnDestroy() override;

  // Per-scene values. An empty layoutCustomizer means the scene's editor, looked up when opened.
  Ref<bl_LayoutCustomizer> layoutCustomizer;
  std::vector<Ref<GameObject>> hideWhileEditing;

  // Opens the editor; without an editor in the scene, logs a warning and does nothing.
  void Open();

 private:
  void Restore();

  // Run-time state: the editor listened to and the objects this opener hid.
  Ref<bl_LayoutCustomizer> listened_;
  int closeListener_ = 0;
  std::vector<Ref<GameObject>> hidden_;
};

}  // namespace tb

/*
 * Open hides the listed objects and starts the editor; the editor's onClose later calls Restore,
 * which shows them again. hidden_ links the two steps, while listened_ and closeListener_ remember
 * the single subscription, so opening the same editor again adds no second handler.
 */
#include "layout_editor/LayoutEditorOpener.h"

#include "layout_editor/bl_LayoutCustomizer.h"
#include "platform/log/Log.h"
#include "platform/object/GameObject.h"

namespace tb {

TB_DEFINE_COMPONENT(LayoutEditorOpener, .messages = {TB_MESSAGE(LayoutEditorOpener, Open)})

void LayoutEditorOpener::VisitFields(FieldVisitor& v) {
  v.Field("layoutCustomizer", layoutCustomizer);
  v.Field("hideWhileEditing", hideWhileEditing);
}

void LayoutEditorOpener::OnDestroy() {
  // The close handler captures a bare this, so it must not outlive this component.
  if (bl_LayoutCustomizer* editor = listened_.get()) editor->onClose.RemoveListener(closeListener_);
}

void LayoutEditorOpener::Open() {
  bl_LayoutCustomizer* editor = layoutCustomizer ? layoutCustomizer.get() : bl_LayoutCustomizer::Instance();
  if (!editor) {
    log::Warning("{}: LayoutEditorOpener, the scene has no layout editor to open", gameObject().path());
    return;
  }
  if (listened_.get() != editor) {
    // closeListener_ belongs to the old editor and is overwritten below, so the old handler has to
    // go first.
    if (bl_LayoutCustomizer* old = listened_.get()) old->onClose.RemoveListener(closeListener_);
    listened_ = editor;
    closeListener_ = editor->onClose.AddListener([this] { Restore(); });
  }
  for (const Ref<GameObject>& ref : hideWhileEditing) {
    GameObject* go = ref.get();
    // Objects already inactive stay out of hidden_, so Restore does not show what was hidden
    // before, and a repeated Open lists nothing twice.
    if (!go || !go->activeSelf()) continue;
    go->SetActive(false);
    hidden_.emplace_back(go);
  }
  editor->ActiveCustomizer();
}

void LayoutEditorOpener::Restore() {
  for (const Ref<GameObject>& ref : hidden_)
    if (GameObject* go = ref.get()) go->SetActive(true);
  // Emptied so that a later close does not reactivate objects from an earlier opening.
  hidden_.clear();
}

}  // namespace tb

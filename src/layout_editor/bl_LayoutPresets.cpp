/*
 * Connects scene buttons to the editor's presets and the player's named layouts. Operations that
 * need the editor get it from Editor() and leave the layouts alone when there is none. Saving,
 * switching and deleting are handed to NamedLayouts, and Report logs their failures. Saves and
 * deletes end by refreshing the slots, so the buttons match what is stored. Start subscribes to
 * the editor's closing and OnDestroy unsubscribes.
 */
#include "layout_editor/bl_LayoutPresets.h"

#include <algorithm>

#include "layout_editor/LayoutMirror.h"
#include "layout_editor/NamedLayouts.h"
#include "layout_editor/bl_LayoutCustomizer.h"
#include "layout_editor/bl_LayoutPropertiesWindow.h"
#include "platform/log/Log.h"
#include "platform/object/GameObject.h"
#include "platform/ui/Button.h"

namespace tb {

TB_DEFINE_COMPONENT(bl_LayoutPresets,
                    .messages = {TB_MESSAGE(bl_LayoutPresets, SetMirrored), TB_MESSAGE(bl_LayoutPresets, SetDefault),
                                 TB_MESSAGE(bl_LayoutPresets, SaveLayout),
                                 TB_MESSAGE(bl_LayoutPresets, SaveNewLayout),
                                 TB_MESSAGE(bl_LayoutPresets, SwitchLayout),
                                 TB_MESSAGE(bl_LayoutPresets, DeleteLayout),
                                 TB_MESSAGE(bl_LayoutPresets, ShowLayouts),
                                 TB_MESSAGE(bl_LayoutPresets, HideLayouts)})

void bl_LayoutPresets::VisitFields(FieldVisitor& v) {
  v.Field("editor", editor);
  v.Field("newLayoutPrefix", newLayoutPrefix);
  v.Field("layoutsPanel", layoutsPanel);
  v.Field("slotNames", slotNames);
  v.Field("switchButtons", switchButtons);
  v.Field("deleteButtons", deleteButtons);
}

void bl_LayoutPresets::Start() {
  if (layoutsPanel) layoutsPanel->SetActive(false);
  if (bl_LayoutCustomizer* e = Editor()) {
    // Remembered apart from the public editor field, which may point elsewhere later; OnDestroy
    // must remove the listener from the editor that received it.
    listened_ = e;
    closeListener_ = e->onClose.AddListener([this] { HideLayouts(); });
  }
  RefreshSlots();
}

void bl_LayoutPresets::OnDestroy() {
  if (bl_LayoutCustomizer* e = listened_.get()) e->onClose.RemoveListener(closeListener_);
}

void bl_LayoutPresets::SetDefault() {
  if (bl_LayoutCustomizer* e = Editor()) e->SetAllToDefault();
}

void bl_LayoutPresets::ShowLayouts() {
  bl_LayoutCustomizer* e = Editor();
  // Hiding the window also clears its current control, so its sliders and step buttons no longer
  // change anything.
  if (bl_LayoutPropertiesWindow* window = e ? e->propertiesWindow.get() : nullptr) window->Hide();
  if (layoutsPanel) layoutsPanel->SetActive(true);
  RefreshSlots();
}

void bl_LayoutPresets::HideLayouts() {
  if (GameObject* panel = layoutsPanel.get()) panel->SetActive(false);
}

void bl_LayoutPresets::RefreshSlots() {
  // Returns before Editor() is called, so a scene without slot buttons gets no lookup or warning
  // from here.
  if (switchButtons.empty() && deleteButtons.empty()) return;
  bl_LayoutCustomizer* e = Editor();
  const std::vector<std::string> names = e ? NamedLayouts::Names(e->setupKey) : std::vector<std::string>{};
  // The slot names drive the loop and either button list may be shorter: with three names and two
  // switch buttons, the third slot simply has no switch button. Without an editor the list of
  // saved names is empty, so all slots are turned off.
  for (size_t i = 0; i < slotNames.size(); ++i) {
    const bool saved = std::find(names.begin(), names.end(), slotNames[i]) != names.end();
    if (Button* b = i < switchButtons.size() ? switchButtons[i].get() : nullptr) b->SetInteractable(saved);
    if (Button* b = i < deleteButtons.size() ? deleteButtons[i].get() : nullptr) b->SetInteractable(saved);
  }
}

// Tries the assigned reference, then this object, then the scene's editor, and stores what it
// finds for later calls. A failed search is not remembered, so the next call searches and warns
// again.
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
  RefreshSlots();
}

void bl_LayoutPresets::SaveNewLayout() {
  // Cleared first, so neither a missing editor nor a failed save leaves the previous name behind.
  lastSavedName.clear();
  bl_LayoutCustomizer* e = Editor();
  if (!e) return;
  const std::vector<std::string> names = NamedLayouts::Names(e->setupKey);
  // With k saved names, at most k of the k + 1 candidates can be taken, so a free one always turns
  // up. If "Layout 1" and "Layout 3" exist, n = 1 is skipped and n = 2 gives "Layout 2".
  for (size_t n = 1; n <= names.size() + 1; ++n) {
    std::string name = fmt::format("{} {}", newLayoutPrefix, n);
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    if (Report(NamedLayouts::Save(*e, name), "saved", name)) lastSavedName = std::move(name);
    RefreshSlots();
    return;
  }
}

void bl_LayoutPresets::SwitchLayout(const std::string& name) {
  if (bl_LayoutCustomizer* e = Editor()) Report(NamedLayouts::SwitchTo(*e, name), "shown", name);
}

void bl_LayoutPresets::DeleteLayout(const std::string& name) {
  // Deleting needs only the setup key, while saving and switching work on the editor itself.
  if (bl_LayoutCustomizer* e = Editor()) Report(NamedLayouts::Delete(e->setupKey, name), "deleted", name);
  RefreshSlots();
}

std::vector<std::string> bl_LayoutPresets::LayoutNames() {
  bl_LayoutCustomizer* e = Editor();
  return e ? NamedLayouts::Names(e->setupKey) : std::vector<std::string>{};
}

}  // namespace tb

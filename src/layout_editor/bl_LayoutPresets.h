#pragma once
// The layout editor's presets and named layouts, for scene buttons, next to the editor: the
// mirrored (left-hand) preset and the player's named layouts (see LayoutMirror, NamedLayouts).
// Each changes the controls as Reset all does: the editor stores them at its next Apply.
// Scene buttons call the operations by name: "SetMirrored", "SetDefault", "SaveLayout",
// "SaveNewLayout", "SwitchLayout", "DeleteLayout" (SaveLayout, SwitchLayout and DeleteLayout
// with the layout's name), "ShowLayouts" and "HideLayouts".
//
// The layouts panel (layoutsPanel) offers fixed slots, one per name in slotNames; the slot's
// switch and delete buttons (switchButtons, deleteButtons, in the order of slotNames) are
// interactable only while a layout of that name is saved. The panel hides when the editor
// closes.
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Result.h"
#include "platform/object/Component.h"

namespace tb {

class Button;
class bl_LayoutCustomizer;

class bl_LayoutPresets : public Component {
  TB_COMPONENT(bl_LayoutPresets, Component)
 public:
  // Per-scene values. Without an editor the one on this object, else the scene's, is used.
  Ref<bl_LayoutCustomizer> editor;
  std::string newLayoutPrefix = "Layout";  // SaveNewLayout names: prefix + " " + number
  Ref<GameObject> layoutsPanel;  // optional
  std::vector<std::string> slotNames;
  std::vector<Ref<Button>> switchButtons, deleteButtons;

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

  // Run-time state: the name SaveNewLayout used last (empty when it failed).
  std::string lastSavedName;

  void SetMirrored();
  // The authored layout (the editor's Reset all).
  void SetDefault();
  // Failures are logged as a warning with their reason; code that needs the outcome calls
  // NamedLayouts directly.
  void SaveLayout(const std::string& name);
  // Saves under the first free name "<prefix> 1", "<prefix> 2", ... (lastSavedName).
  void SaveNewLayout();
  void SwitchLayout(const std::string& name);
  void DeleteLayout(const std::string& name);
  // The saved names, in saving order.
  std::vector<std::string> LayoutNames();
  // Shows the layouts panel (hiding the editor's properties window) with its slots refreshed.
  void ShowLayouts();
  void HideLayouts();
  // Makes each slot's switch and delete buttons interactable exactly when the slot is saved.
  void RefreshSlots();

 private:
  bl_LayoutCustomizer* Editor();
  bool Report(const Result<void>& result, std::string_view what, std::string_view name);

  // Run-time state: the editor whose closing hides the panel.
  Ref<bl_LayoutCustomizer> listened_;
  int closeListener_ = 0;
};

}  // namespace tb

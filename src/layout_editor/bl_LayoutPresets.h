#pragma once
// The layout editor's presets and named layouts, for scene buttons, next to the editor: the
// mirrored (left-hand) preset and the player's named layouts (see LayoutMirror, NamedLayouts).
// Each changes the controls as Reset all does: the editor stores them at its next Apply.
// Scene buttons call the operations by name: "SetMirrored", "SaveLayout", "SaveNewLayout",
// "SwitchLayout", "DeleteLayout" (the last three and "SaveLayout" with the layout's name).
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Result.h"
#include "platform/object/Component.h"

namespace tb {

class bl_LayoutCustomizer;

class bl_LayoutPresets : public Component {
  TB_COMPONENT(bl_LayoutPresets, Component)
 public:
  // Per-scene values. Without an editor the one on this object, else the scene's, is used.
  Ref<bl_LayoutCustomizer> editor;
  std::string newLayoutPrefix = "Layout";  // SaveNewLayout names: prefix + " " + number

  void VisitFields(FieldVisitor& v) override;

  // Run-time state: the name SaveNewLayout used last (empty when it failed).
  std::string lastSavedName;

  void SetMirrored();
  // Failures are logged as a warning with their reason; code that needs the outcome calls
  // NamedLayouts directly.
  void SaveLayout(const std::string& name);
  // Saves under the first free name "<prefix> 1", "<prefix> 2", ... (lastSavedName).
  void SaveNewLayout();
  void SwitchLayout(const std::string& name);
  void DeleteLayout(const std::string& name);
  // The saved names, in saving order.
  std::vector<std::string> LayoutNames();

 private:
  bl_LayoutCustomizer* Editor();
  bool Report(const Result<void>& result, std::string_view what, std::string_view name);
};

}  // namespace tb

#pragma once
// The accessibility section of the options window: three buttons that step the colour-blind
// palette (off, deuteranopia, protanopia), the text size (100, 125, 150 %) and high contrast
// (off, on), each showing its current value in the chosen language. A change is stored and
// applied at once (AccessibilitySystem); without the system (a world built without it) it is
// stored only, and applied at the next scene start.
//
// Scene buttons call the operations by name: "Next_Palette", "Next_Text_Size",
// "Toggle_High_Contrast".
#include <string>

#include "accessibility/AccessibilitySettings.h"
#include "platform/object/Component.h"

namespace tb {

class Text;

class Accessibility_Options_CS : public Component {
  TB_COMPONENT(Accessibility_Options_CS, Component)
 public:
  // Per-scene values: the value labels.
  Ref<Text> paletteValueText;
  Ref<Text> textSizeValueText;
  Ref<Text> contrastValueText;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;

  void Next_Palette();
  void Next_Text_Size();
  void Toggle_High_Contrast();
  // Shows the current values on the labels.
  void Refresh();

  // The options in force: the system's, else the stored ones.
  static AccessibilitySettings Current();
  // Stores and applies.
  static void Change(const AccessibilitySettings& settings);

  // The language table's key for a palette's name, and for on / off.
  static const char* PaletteKey(ColorVision vision);
  static const char* SwitchKey(bool on);
};

}  // namespace tb

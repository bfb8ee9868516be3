/*
 * Steps the accessibility options from button messages and shows the result on three labels. Each
 * button method takes a copy of the current options, alters one value, hands the whole set to
 * Change and then calls Refresh. Current and Change prefer the running AccessibilitySystem and
 * fall back to the stored settings, so the section also works without it.
 */
#include "accessibility/Accessibility_Options_CS.h"

#include <fmt/format.h>

#include "accessibility/AccessibilitySystem.h"
#include "localization/Language.h"
#include "platform/ui/Text.h"

namespace tb {

// Scene buttons find these methods by name, so a renamed method needs the scenes changed too.
TB_DEFINE_COMPONENT(Accessibility_Options_CS,
                    .messages = {TB_MESSAGE(Accessibility_Options_CS, Next_Palette),
                                 TB_MESSAGE(Accessibility_Options_CS, Next_Text_Size),
                                 TB_MESSAGE(Accessibility_Options_CS, Toggle_High_Contrast)})

namespace {
// A key with no entry in the language table is shown as the key itself, so the label is never
// blank for lack of a translation.
std::string Translated(const char* key) { return Language::LoadJson(key).value_or(key); }
}  // namespace

void Accessibility_Options_CS::VisitFields(FieldVisitor& v) {
  v.Field("paletteValueText", paletteValueText);
  v.Field("textSizeValueText", textSizeValueText);
  v.Field("contrastValueText", contrastValueText);
}

// Read again on every enable, since the options may have changed while the section was hidden.
void Accessibility_Options_CS::OnEnable() { Refresh(); }

const char* Accessibility_Options_CS::PaletteKey(ColorVision vision) {
  switch (vision) {
    case ColorVision::Deuteranopia: return "options.accessibility.deuteranopia";
    case ColorVision::Protanopia: return "options.accessibility.protanopia";
    default: return "options.accessibility.off";
  }
}

const char* Accessibility_Options_CS::SwitchKey(bool on) {
  return on ? "options.accessibility.on" : "options.accessibility.off";
}

AccessibilitySettings Accessibility_Options_CS::Current() {
  // Returned by value: the callers edit their own copy, and nothing takes effect before Change.
  if (const AccessibilitySystem* system = AccessibilitySystem::Current()) return system->settings();
  return AccessibilitySettings::Load();
}

void Accessibility_Options_CS::Change(const AccessibilitySettings& settings) {
  if (AccessibilitySystem* system = AccessibilitySystem::Current())
    system->Set(settings);
  else
    settings.Save();
}

void Accessibility_Options_CS::Next_Palette() {
  AccessibilitySettings s = Current();
  s.palette = AccessibilitySettings::NextPalette(s.palette);
  Change(s);
  // Has to follow Change, because Refresh reads the options back through Current and would
  // otherwise show the old value.
  Refresh();
}

void Accessibility_Options_CS::Next_Text_Size() {
  AccessibilitySettings s = Current();
  s.textSizePercent = AccessibilitySettings::NextTextSize(s.textSizePercent);
  Change(s);
  Refresh();
}

void Accessibility_Options_CS::Toggle_High_Contrast() {
  AccessibilitySettings s = Current();
  s.highContrast = !s.highContrast;
  Change(s);
  Refresh();
}

void Accessibility_Options_CS::Refresh() {
  const AccessibilitySettings s = Current();
  // A label that is unassigned or gone is skipped, and the others are still updated.
  if (Text* t = paletteValueText.get()) t->SetText(Translated(PaletteKey(s.palette)));
  if (Text* t = textSizeValueText.get()) t->SetText(fmt::format("{} %", s.textSizePercent));
  if (Text* t = contrastValueText.get()) t->SetText(Translated(SwitchKey(s.highContrast)));
}

}  // namespace tb

#pragma once
// A language picker: the child "Language Text" shows the chosen language in its own name; the
// left and right buttons step through the active languages (wrapping), store the choice and
// reload the active scene so that every label translates itself again. With no active languages
// the buttons do nothing.
//
// A language is shown by the text under kNameKey in its own section of the language table
// ("Русский" for Russian); a section without one shows the internal name. The stored choice and
// every lookup keep the internal names.
//
// The reload is the player's own doing, not a new visit: windows that open by themselves when a
// scene starts (the daily calendar) ask ConsumeSettingsReload and stay closed after it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class Text;

class DemoScene_LanguageOptions : public Component {
  TB_COMPONENT(DemoScene_LanguageOptions, Component)
 public:
  static constexpr const char* kLabelName = "Language Text";
  // Table key of a language's name in that language.
  static constexpr std::string_view kNameKey = "language.name";

  void Start() override;

  // Run-time state: the active languages in list order (internal names), the position of the
  // chosen one (-1 when it is not among them), each language's own name (same order) and the label.
  std::vector<std::string> languages;
  int index = -1;
  std::vector<std::string> displayNames;
  Ref<Text> languageText;

  // The name language is shown by: its own name from the table, else the internal name.
  static std::string DisplayName(const std::string& language);
  // True once after a reload caused by choosing a language (the flag is cleared by asking).
  static bool ConsumeSettingsReload();

  void LeftButtonPressed();
  void RightButtonPressed();

 private:
  void Choose();
  void Show(const std::string& name);
};

}  // namespace tb

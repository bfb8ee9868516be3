#pragma once
// A language picker: the child "Language Text" shows the chosen language; the left and right
// buttons step through the active languages (wrapping), store the choice and reload the active
// scene so that every label translates itself again. With no active languages the buttons do
// nothing.
#include <string>
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class Text;

class DemoScene_LanguageOptions : public Component {
  TB_COMPONENT(DemoScene_LanguageOptions, Component)
 public:
  static constexpr const char* kLabelName = "Language Text";

  void Start() override;

  // Run-time state: the active languages in list order, the position of the chosen one (-1 when
  // it is not among them) and the label.
  std::vector<std::string> languages;
  int index = -1;
  Ref<Text> languageText;

  void LeftButtonPressed();
  void RightButtonPressed();

 private:
  void Choose();
};

}  // namespace tb

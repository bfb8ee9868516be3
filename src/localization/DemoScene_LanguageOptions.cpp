#include "localization/DemoScene_LanguageOptions.h"

#include <algorithm>

#include "localization/Language.h"
#include "platform/log/Log.h"
#include "platform/scenes/SceneManager.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(DemoScene_LanguageOptions,
                    .messages = {TB_MESSAGE(DemoScene_LanguageOptions, LeftButtonPressed),
                                 TB_MESSAGE(DemoScene_LanguageOptions, RightButtonPressed)})

void DemoScene_LanguageOptions::Start() {
  languages = Language::GetActiveLanguagesList();
  languageText = nullptr;
  if (Transform* child = transform().Find(kLabelName)) languageText = child->gameObject().GetComponent<Text>();
  if (!languageText) log::Warning("{}: DemoScene_LanguageOptions has no child \"{}\" with a Text", gameObject().path(), kLabelName);
  const std::string current = Language::GetLanguage();
  if (Text* label = languageText.get()) label->SetText(current);
  auto it = std::find(languages.begin(), languages.end(), current);
  index = it == languages.end() ? -1 : int(it - languages.begin());
}

void DemoScene_LanguageOptions::LeftButtonPressed() {
  if (languages.empty()) return;
  index = index <= 0 ? int(languages.size()) - 1 : index - 1;
  Choose();
}

void DemoScene_LanguageOptions::RightButtonPressed() {
  if (languages.empty()) return;
  index = index >= int(languages.size()) - 1 ? 0 : index + 1;
  Choose();
}

void DemoScene_LanguageOptions::Choose() {
  Language::SetLanguage(languages[size_t(index)]);
  if (Text* label = languageText.get()) label->SetText(languages[size_t(index)]);
  if (SceneManager* scenes = SceneManager::Instance()) scenes->LoadScene(scenes->activeScene().buildIndex);
}

}  // namespace tb

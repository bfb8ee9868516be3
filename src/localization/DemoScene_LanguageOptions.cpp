/*
 * Lets the player step through the active languages and reloads the scene in the chosen one. Start
 * copies the active list, builds the display names in the same order and looks up the stored
 * language's position, so the list must be set before it runs. A button press moves the index and
 * calls Choose, which stores the internal name, updates the label and reloads. A session-wide flag
 * outlives the reload until ConsumeSettingsReload takes it.
 */
#include "localization/DemoScene_LanguageOptions.h"

#include <algorithm>

#include "localization/Language.h"
#include "platform/log/Log.h"
#include "platform/object/SessionStatics.h"
#include "platform/scenes/SceneManager.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(DemoScene_LanguageOptions,
                    .messages = {TB_MESSAGE(DemoScene_LanguageOptions, LeftButtonPressed),
                                 TB_MESSAGE(DemoScene_LanguageOptions, RightButtonPressed)})

std::string DemoScene_LanguageOptions::DisplayName(const std::string& language) {
  if (language.empty()) return language;
  std::optional<std::string> own = Language::GetKeyValue(language, kNameKey);
  return own && !own->empty() ? *own : language;
}

void DemoScene_LanguageOptions::Start() {
  languages = Language::GetActiveLanguagesList();
  displayNames.clear();
  for (const std::string& language : languages) displayNames.push_back(DisplayName(language));
  languageText = nullptr;
  if (Transform* child = transform().Find(kLabelName)) languageText = child->gameObject().GetComponent<Text>();
  if (!languageText) log::Warning("{}: DemoScene_LanguageOptions has no child \"{}\" with a Text", gameObject().path(), kLabelName);
  const std::string current = Language::GetLanguage();
  auto it = std::find(languages.begin(), languages.end(), current);
  index = it == languages.end() ? -1 : int(it - languages.begin());
  Show(index >= 0 ? displayNames[size_t(index)] : DisplayName(current));
}

void DemoScene_LanguageOptions::LeftButtonPressed() {
  if (languages.empty()) return;
  // Position 0 and the unlisted -1 both wrap to the end: with three languages, 0 or -1 becomes 2,
  // and 2 becomes 1.
  index = index <= 0 ? int(languages.size()) - 1 : index - 1;
  Choose();
}

void DemoScene_LanguageOptions::RightButtonPressed() {
  if (languages.empty()) return;
  index = index >= int(languages.size()) - 1 ? 0 : index + 1;
  Choose();
}

namespace {
bool gSettingsReload = false;
const bool kReloadReset = AddSessionStaticReset([] { gSettingsReload = false; });
}  // namespace

bool DemoScene_LanguageOptions::ConsumeSettingsReload() {
  const bool was = gSettingsReload;
  gSettingsReload = false;
  return was;
}

void DemoScene_LanguageOptions::Choose() {
  Language::SetLanguage(languages[size_t(index)]);
  Show(displayNames[size_t(index)]);
  if (SceneManager* scenes = SceneManager::Instance()) {
    // Set before LoadScene, so it already holds when the new scene's components ask. With no
    // SceneManager nothing reloads, and the flag stays as it was.
    gSettingsReload = true;
    scenes->LoadScene(scenes->activeScene().buildIndex);
  }
}

void DemoScene_LanguageOptions::Show(const std::string& name) {
  if (Text* label = languageText.get()) label->SetText(name);
}

}  // namespace tb

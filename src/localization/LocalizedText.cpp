/*
 * Start and the Localize message share one path: check that the key has text in the chosen
 * language, then put that text on the label of the same object. Each early return leaves the label
 * untouched.
 */
#include "localization/LocalizedText.h"

#include "localization/Language.h"
#include "localization/LocalizationTextAttribute.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(LocalizedText, .messages = {TB_MESSAGE(LocalizedText, Localize)})
TB_LOCALIZATION_TEXT(LocalizedText, "key")

void LocalizedText::VisitFields(FieldVisitor& v) { v.Field("key", key); }

void LocalizedText::Start() { Localize(); }

void LocalizedText::Localize() {
  // HasValue also rejects an empty string, which LoadJson alone would return as a value and so
  // blank the label.
  if (!Language::HasValue(key)) {
    log::Error("Couldn't find '{}/{}' in {} file! ({})", Language::GetLanguage(), key, Language::jsonFileName,
               gameObject().name());
    return;
  }
  std::optional<std::string> value = Language::LoadJson(key);
  Text* label = GetComponent<Text>();
  if (!label) {
    log::Warning("{}: LocalizedText has no Text on its object to translate", gameObject().path());
    return;
  }
  if (value) label->SetText(std::move(*value));
}

}  // namespace tb

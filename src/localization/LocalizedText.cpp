/*
 * Gives a label its translated string: Start runs Localize, which asks Language for the value of
 * key and hands it to a component on the same object. Both lookups come before the label is
 * touched, so an early return leaves its text as it was.
 */
#include "localization/LocalizedText.h"

#include "localization/Language.h"
#include "localization/LocalizationTextAttribute.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"

namespace tb {

TB_DEFINE_COMPONENT(LocalizedText, .messages = {TB_MESSAGE(LocalizedText, Localize)})
TB_LOCALIZATION_TEXT(LocalizedText, "key")

void LocalizedText::VisitFields(FieldVisitor& v) { v.Field("key", key); }

void LocalizedText::Start() { Localize(); }

void LocalizedText::Localize() {
  if (!Language::HasValue(key)) {
    log::Error("Couldn't find '{}/{}' in {} file! ({})", Language::GetLanguage(), key, Language::jsonFileName,
               gameObject().name());
    return;
  }
  std::optional<std::string> value = Language::LoadJson(key);
  if (!value) return;
  // Text is tried first, so an object carrying both has only its Text changed.
  if (Text* label = GetComponent<Text>()) {
    label->SetText(std::move(*value));
  } else if (TextMesh* sign = GetComponent<TextMesh>()) {
    sign->SetText(std::move(*value));
  } else {
    log::Warning("{}: LocalizedText has no Text or TextMesh on its object to translate", gameObject().path());
  }
}

}  // namespace tb

/*
 * Looks a text up in the language table and falls back to the authored words when no languages are
 * active or the entry is missing or empty.
 */
#include "economy/EconomyText.h"

#include "localization/Language.h"
#include "platform/ui/TextFormat.h"

namespace tb {

std::string EconomyText(std::string_view key, std::string_view authored) {
  if (!Language::GetActiveLanguagesList().empty())
    if (std::optional<std::string> text = Language::LoadJson(key); text && !text->empty()) return *text;
  return std::string(authored);
}

// The number is put in after the lookup, so a translation can place "{0}" wherever its grammar
// needs it.
std::string EconomyText(std::string_view key, std::string_view authored, int value) {
  return FormatIndexed(EconomyText(key, authored), value);
}

}  // namespace tb

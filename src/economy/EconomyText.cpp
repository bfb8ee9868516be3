#include "economy/EconomyText.h"

#include "localization/Language.h"

namespace tb {

std::string EconomyText(std::string_view key, std::string_view authored) {
  if (!Language::GetActiveLanguagesList().empty())
    if (std::optional<std::string> text = Language::LoadJson(key); text && !text->empty()) return *text;
  return std::string(authored);
}

std::string EconomyText(std::string_view key, std::string_view authored, int value) {
  const std::string format = EconomyText(key, authored);
  const std::string number = std::to_string(value);
  std::string out;
  for (size_t i = 0; i < format.size();) {
    if (format.compare(i, 3, "{0}") == 0) {
      out += number;
      i += 3;
    } else {
      out += format[i++];
    }
  }
  return out;
}

}  // namespace tb

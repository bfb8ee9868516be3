#pragma once
// Words the economy's widgets build in code. Each has a key of the language table and the text
// the widget shows when the table has nothing for it; the table is asked only once a scene has
// set the active languages (a scene without a LanguageConfiguration shows the authored words).
// "{0}" in a text stands for the number given.
#include <string>
#include <string_view>

namespace tb {

std::string EconomyText(std::string_view key, std::string_view authored);
std::string EconomyText(std::string_view key, std::string_view authored, int value);

}  // namespace tb

#pragma once
// Labels with a number in them: translated formats such as "Day {0}" or "Closes in {0} s".
#include <string>
#include <string_view>

namespace tb {

// format with each "{0}" replaced by value; any other text, braces included, stays as it is.
std::string FormatIndexed(std::string_view format, int value);

}  // namespace tb

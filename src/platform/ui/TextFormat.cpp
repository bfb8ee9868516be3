/*
 * Builds the label in one pass from left to right, so inserted digits are not scanned again.
 */
#include "platform/ui/TextFormat.h"

namespace tb {

std::string FormatIndexed(std::string_view format, int value) {
  const std::string number = std::to_string(value);
  std::string out;
  for (size_t i = 0; i < format.size();) {
    // Near the end compare sees fewer characters and simply differs.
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

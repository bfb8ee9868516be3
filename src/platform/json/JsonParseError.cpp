/*
 * Cleans parser messages for logging: the library's prefix is cut off first, then the rest is
 * copied with its broken bytes escaped.
 */
#include "platform/json/JsonParseError.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/json/JsonWriter.h"

namespace tb {

std::string EscapeInvalidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the sequence length, so 0xC3 means 2; a stray continuation
    // byte such as 0x80 gets 0.
    const size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    const std::string_view sequence = text.substr(i, std::max<size_t>(length, 1));
    // substr stops at the end of text, so a cut-off sequence comes out shorter than length.
    if (length > 0 && sequence.size() == length && JsonWriter::IsValidUtf8(sequence)) {
      out += sequence;
      i += length;
    } else {
      out += fmt::format("\\x{:02X}", c);
      ++i;
    }
  }
  return out;
}

std::string JsonErrorText(const std::exception& e) {
  std::string_view text = e.what();
  if (text.starts_with("[json.exception.")) {
    const size_t end = text.find("] ");
    if (end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  return EscapeInvalidUtf8(text);
}

}  // namespace tb

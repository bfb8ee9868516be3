/*
 * Bounds the text by plain scans that need no recursion: the only state is the bracket depth and
 * whether the position is inside a string.
 */
#include "platform/json/JsonLimits.h"

namespace tb {

std::string_view StripByteOrderMark(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

Result<void> CheckJsonLimits(std::string_view text, const JsonLimits& limits) {
  // Size goes first, so the two scans below never run over more than maxBytes.
  if (text.size() > limits.maxBytes)
    return Fail("input of {} bytes is larger than the limit of {} bytes", text.size(), limits.maxBytes);
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
    return Fail("a NUL byte at byte offset {}: JSON text holds none", nul);
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Depth counts brackets open at once, not in total: with maxDepth 2, "[[],[]]" passes and
      // "[[[" fails at byte 2.
      if (++depth > limits.maxDepth)
        return Fail("nesting deeper than {} levels at byte {}", limits.maxDepth, i);
    } else if (c == ']' || c == '}') {
      --depth;  // unbalanced brackets are the parser's to report
    }
  }
  return {};
}

}  // namespace tb

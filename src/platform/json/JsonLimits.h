#pragma once
// Limits every JSON input is checked against before it reaches the parser, so hostile or broken
// files fail with a clear error instead of exhausting memory or the stack.
#include <cstddef>
#include <string_view>

#include "platform/json/Result.h"

namespace tb {

struct JsonLimits {
  // Size of the whole input in bytes, byte-order mark included.
  size_t maxBytes = size_t(16) << 20;
  // Arrays and objects nested in each other; a top-level object alone has depth 1.
  int maxDepth = 64;
};

// Checks size, then that no byte is NUL (never part of JSON text, and the parser would take it
// for the end of the input, silently dropping what follows), then the nesting of brackets outside
// strings, without parsing the text. Offsets in the errors count bytes from the start of text.
Result<void> CheckJsonLimits(std::string_view text, const JsonLimits& limits);

// The text without a leading UTF-8 byte-order mark (EF BB BF).
std::string_view StripByteOrderMark(std::string_view text);

}  // namespace tb

#pragma once
// UTF-8 decoding for text drawing and measurement. Malformed input never stops decoding: each
// invalid, overlong, surrogate or truncated sequence yields U+FFFD and decoding goes on after
// its longest valid-looking prefix (one byte at least), as the Unicode standard recommends.
#include <cstddef>
#include <string>
#include <string_view>

namespace tb {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point starting at text[pos] and moves pos past it. pos < text.size().
char32_t DecodeUtf8(std::string_view text, size_t& pos);
// Number of code points (each malformed sequence counts as one).
size_t Utf8Length(std::string_view text);
// Appends the encoding of cp (U+FFFD for surrogates and values above U+10FFFF).
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace tb

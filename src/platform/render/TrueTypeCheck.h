#pragma once
// stb_truetype follows a font's offsets without bounds checks. CheckTrueType refuses the fonts
// whose offsets could lead it outside the file, so a damaged or hostile .ttf is a clear load
// error instead of a crash. It relies on the font's bytes being followed by kTrueTypeGuardBytes
// zero bytes: every chain of 16-bit offsets and counts that stb follows from a table reaches less
// than 700 KiB past that table's start, so only 32-bit offsets, products of counts and composite
// glyphs (which stb follows recursively) need checking here.
#include <cstddef>
#include <string>
#include <vector>

namespace tb {

inline constexpr std::size_t kTrueTypeGuardBytes = std::size_t(1) << 20;

// `data` holds the file followed by the guard; `fileSize` is the file's own length and `font`
// the offset of the font inside it (non-zero in a collection). On refusal `why` says what is
// wrong, in words for a log line.
bool CheckTrueType(const std::vector<unsigned char>& data, std::size_t fileSize, std::size_t font, std::string& why);

}  // namespace tb

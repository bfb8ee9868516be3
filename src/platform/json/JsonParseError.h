#pragma once
// Internal: turns an nlohmann exception into a plain error text.
#include <exception>
#include <string>
#include <string_view>

namespace tb {

// e.what() without the "[json.exception.parse_error.101] " prefix. The parser quotes the bytes it
// read last, which may be a broken UTF-8 sequence: such bytes come out as \xNN, so the text stays
// valid UTF-8 in the log and the trace.
std::string JsonErrorText(const std::exception& e);

// text with every byte that is not part of a valid UTF-8 sequence written as \xNN.
std::string EscapeInvalidUtf8(std::string_view text);

}  // namespace tb

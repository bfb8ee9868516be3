#pragma once
// Internal: turns an nlohmann exception into a plain error text.
#include <nlohmann/json.hpp>

#include <string>

namespace tb {

// e.what() without the "[json.exception.parse_error.101] " prefix.
inline std::string JsonErrorText(const std::exception& e) {
  std::string text = e.what();
  if (text.rfind("[json.exception.", 0) == 0) {
    const size_t end = text.find("] ");
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

}  // namespace tb

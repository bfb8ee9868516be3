// What C++20 code of this project uses and libc++ 13 (Debian's Emscripten) lacks, included into
// every C++ file of the browser build: std::jthread (a thread joined by its destructor),
// std::ranges::find over a whole range, and
// floating-point std::from_chars and std::to_chars, through strtof/strtod and snprintf of the
// "C" locale. Keeps the standard's contract where the
// game relies on it: from_chars takes no leading space, '+' or "0x" prefix, leaves the value
// untouched and reports result_out_of_range on overflow; to_chars writes the shortest text that
// reads back as the same value.
#pragma once
#include <charconv>
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <algorithm>
#include <cerrno>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace std {
namespace tb_compat {
template <class T, class Parse>
from_chars_result FromCharsFloat(const char* first, const char* last, T& value, Parse parse) {
  const char* start = first;
  if (start != last && *start == '-') ++start;
  if (start == last || *start == ' ' || *start == '+' || *start == '\t' || *start == '\n') return {first, errc::invalid_argument};
  // "0x1p3" is a hexadecimal float to strtod but only "0" to from_chars.
  const bool hex = last - start >= 2 && start[0] == '0' && (start[1] == 'x' || start[1] == 'X');
  const string text(first, hex ? start + 1 : last);
  char* end = nullptr;
  errno = 0;
  const T parsed = parse(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* ptr = first + (end - text.c_str());
  if (errno == ERANGE) return {ptr, errc::result_out_of_range};
  value = parsed;
  return {ptr, errc{}};
}

// The fewest significant digits (from 1 up to max_digits10) that read back as `value`.
template <class T, class Parse>
to_chars_result ToCharsShortest(char* first, char* last, T value, int maxDigits, Parse parse) {
  char text[64];
  int length = 0;
  for (int digits = 1; digits <= maxDigits; ++digits) {
    length = std::snprintf(text, sizeof text, "%.*g", digits, double(value));
    if (parse(text, nullptr) == value) break;
  }
  if (length <= 0 || length > last - first) return {last, errc::value_too_large};
  std::memcpy(first, text, size_t(length));
  return {first + length, errc{}};
}
}  // namespace tb_compat

inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  return tb_compat::FromCharsFloat(first, last, value, [](const char* s, char** e) { return std::strtof(s, e); });
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return tb_compat::FromCharsFloat(first, last, value, [](const char* s, char** e) { return std::strtod(s, e); });
}
namespace ranges {
struct tb_compat_find {
  template <class R, class T>
  constexpr auto operator()(R&& range, const T& value) const {
    return std::find(std::begin(range), std::end(range), value);
  }
};
inline constexpr tb_compat_find find{};
}  // namespace ranges

class jthread {
 public:
  jthread() noexcept = default;
  template <class F, class... A>
  explicit jthread(F&& f, A&&... a) : thread_(std::forward<F>(f), std::forward<A>(a)...) {}
  jthread(jthread&&) noexcept = default;
  jthread& operator=(jthread&& other) noexcept {
    if (thread_.joinable()) thread_.join();
    thread_ = std::move(other.thread_);
    return *this;
  }
  ~jthread() {
    if (thread_.joinable()) thread_.join();
  }
  bool joinable() const noexcept { return thread_.joinable(); }
  void join() { thread_.join(); }

 private:
  thread thread_;
};

inline to_chars_result to_chars(char* first, char* last, float value) {
  return tb_compat::ToCharsShortest(first, last, value, 9, [](const char* s, char** e) { return std::strtof(s, e); });
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return tb_compat::ToCharsShortest(first, last, value, 17, [](const char* s, char** e) { return std::strtod(s, e); });
}
}  // namespace std
#endif

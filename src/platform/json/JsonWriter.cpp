/*
 * Appends JSON tokens to a caller's string and places commas, line breaks and indentation itself.
 * counts_ has one entry per open container: the Begin methods push, Close pops, and BeforeValue
 * uses it to decide on separators. Within an object the caller must call Key before each value;
 * Key writes the separator, and afterKey_ tells the value that follows to write none. Rejected
 * input is detected before anything is appended.
 */
#include "platform/json/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace tb {

JsonWriter::JsonWriter(std::string& out, int indent) : out_(out), indent_(indent) {}

void JsonWriter::NewLine() {
  if (indent_ < 0) return;
  out_ += '\n';
  out_.append(counts_.size() * size_t(indent_), ' ');
}

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (counts_.empty()) return;
  // The first value in a container sees 0 and gets no comma; later ones do.
  if (counts_.back()++ > 0) out_ += ',';
  NewLine();
}

void JsonWriter::BeginObject() {
  BeforeValue();
  out_ += '{';
  counts_.push_back(0);
}

// Popping before NewLine puts the bracket at the indentation of the opening line. An empty
// container skips the break and comes out as [] or {}. There must be an open container.
void JsonWriter::Close(char bracket) {
  const bool empty = counts_.back() == 0;
  counts_.pop_back();
  if (!empty) NewLine();
  out_ += bracket;
}

void JsonWriter::EndObject() { Close('}'); }

void JsonWriter::BeginArray() {
  BeforeValue();
  out_ += '[';
  counts_.push_back(0);
}

void JsonWriter::EndArray() { Close(']'); }

bool JsonWriter::Key(std::string_view name) {
  if (!IsValidUtf8(name)) return false;
  BeforeValue();
  AppendEscaped(name);
  out_ += indent_ < 0 ? ":" : ": ";
  afterKey_ = true;
  return true;
}

void JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::Int(int64_t value) {
  BeforeValue();
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, r.ptr);
}

namespace {
template <class F> std::string Shortest(F value) {
  char buffer[40];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, r.ptr);
  // "2" would read back as an integer: keep the number a float.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}
}  // namespace

std::string JsonWriter::FormatFloat(float value) { return Shortest(value); }
std::string JsonWriter::FormatDouble(double value) { return Shortest(value); }

bool JsonWriter::Float(float value) {
  // Tested before BeforeValue, since a comma written for a refused number would spoil the output.
  if (!std::isfinite(value)) return false;
  BeforeValue();
  out_ += FormatFloat(value);
  return true;
}

bool JsonWriter::Double(double value) {
  if (!std::isfinite(value)) return false;
  BeforeValue();
  out_ += FormatDouble(value);
  return true;
}

bool JsonWriter::String(std::string_view text) {
  if (!IsValidUtf8(text)) return false;
  BeforeValue();
  AppendEscaped(text);
  return true;
}

void JsonWriter::AppendEscaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_ += '"';
  for (const char ch : text) {
    // A signed char holding a byte of a multi-byte character would be negative, pass the c < 0x20
    // test and index kHex wrongly.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\b': out_ += "\\b"; break;
      case '\f': out_ += "\\f"; break;
      case '\n': out_ += "\\n"; break;
      case '\r': out_ += "\\r"; break;
      case '\t': out_ += "\\t"; break;
      default:
        if (c < 0x20) {
          out_ += "\\u00";
          out_ += kHex[c >> 4];
          out_ += kHex[c & 15];
        } else {
          out_ += ch;
        }
    }
  }
  out_ += '"';
}

bool JsonWriter::IsValidUtf8(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    uint32_t code;
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    if (i + size_t(extra) >= n) return false;  // truncated sequence
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + size_t(k)]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 0x29 = 0xE9.
      code = (code << 6) | (cc & 0x3F);
    }
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes require.
    // Surrogates and codes above 0x10FFFF are not valid in UTF-8 either.
    if (code < kMin[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += size_t(extra) + 1;
  }
  return true;
}

}  // namespace tb

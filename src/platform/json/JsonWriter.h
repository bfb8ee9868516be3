#pragma once
// Streams JSON text into a string: compact (no spaces or line breaks) or indented. Numbers are
// written in their shortest form that reads back bit-equal; floats keep a ".0" when integral so
// they read back as floats.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

class JsonWriter {
 public:
  // Appends to out. indent < 0: compact; otherwise that many spaces per level, one member per line.
  explicit JsonWriter(std::string& out, int indent = -1);

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The next value is the member `name` of the open object. False (nothing written) when name is
  // not valid UTF-8.
  bool Key(std::string_view name);

  void Null();
  void Bool(bool value);
  void Int(int64_t value);
  // False (nothing written) for infinities and NaN, which JSON cannot hold.
  bool Float(float value);
  bool Double(double value);
  // False (nothing written) when the text is not valid UTF-8.
  bool String(std::string_view text);

  // Shortest text that reads back to the same float/double ("0.1", "1e-07", "3.4e+38", "2.0").
  static std::string FormatFloat(float value);
  static std::string FormatDouble(double value);
  static bool IsValidUtf8(std::string_view text);

 private:
  void BeforeValue();
  void NewLine();
  void Close(char bracket);
  void AppendEscaped(std::string_view text);

  std::string& out_;
  int indent_;
  bool afterKey_ = false;
  std::vector<int> counts_;  // values written so far in each open container
};

}  // namespace tb

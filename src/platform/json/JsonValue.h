#pragma once
// The lenient JSON document: a tree that is read without throwing. Looking up a member that is
// not there, or indexing past an array's end, gives a value of kind Missing; typed getters give
// std::nullopt for the wrong kind. Objects keep their members in text order; when a name occurs
// twice in the text, the last value wins and takes the place of the first.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/json/JsonLimits.h"
#include "platform/json/Result.h"

namespace tb {

struct JsonMember;

class JsonValue {
 public:
  enum class Kind : uint8_t { Missing, Null, Bool, Int, Float, String, Array, Object };

  // A Missing value: what lookups of absent members return.
  JsonValue() = default;
  static JsonValue MakeNull();
  static JsonValue MakeArray();
  static JsonValue MakeObject();
  static JsonValue FromBool(bool value);
  static JsonValue FromInt(int64_t value);
  // Written back in the shortest form that reads back as the same double.
  static JsonValue FromDouble(double value);
  // Written back in the shortest form that reads back as the same float.
  static JsonValue FromFloat(float value);
  static JsonValue FromString(std::string value);

  Kind kind() const { return Kind(v_.index()); }
  bool exists() const { return kind() != Kind::Missing; }
  bool IsNull() const { return kind() == Kind::Null; }
  bool IsBool() const { return kind() == Kind::Bool; }
  bool IsInt() const { return kind() == Kind::Int; }
  bool IsNumber() const { return kind() == Kind::Int || kind() == Kind::Float; }
  bool IsString() const { return kind() == Kind::String; }
  bool IsArray() const { return kind() == Kind::Array; }
  bool IsObject() const { return kind() == Kind::Object; }

  std::optional<bool> GetBool() const;
  // Integers, and floats whose value is a whole number within the 64-bit range.
  std::optional<int64_t> GetInt() const;
  // Any number.
  std::optional<double> GetDouble() const;
  // Any number within float range: the float nearest to the number as written in the text.
  std::optional<float> GetFloat() const;
  // True for a Float made by FromFloat: written back in single-precision form.
  bool singlePrecision() const;
  // The text stays valid while this value lives and is not changed.
  std::optional<std::string_view> GetString() const;

  // Member of an object (a linear search); Missing when absent or when this is not an object.
  const JsonValue& operator[](std::string_view name) const;
  // Element of an array; Missing when out of range or when this is not an array.
  const JsonValue& At(size_t index) const;
  // Elements of an array or members of an object; 0 for anything else.
  size_t size() const;
  std::span<const JsonValue> elements() const;
  std::span<const JsonMember> members() const;
  // nullptr when absent or when this is not an object.
  const JsonValue* Find(std::string_view name) const;
  JsonValue* Find(std::string_view name);

  // Sets a member, replacing one of the same name in place or appending it. A value that is not
  // an object becomes an empty object first. The reference lives until the object changes.
  JsonValue& Set(std::string_view name, JsonValue value);
  // Removes a member; false when there was none.
  bool Remove(std::string_view name);
  // Appends an element. A value that is not an array becomes an empty array first.
  JsonValue& Append(JsonValue value);

  // Structural equality; numbers compare by value (1 == 1.0), members in order.
  bool operator==(const JsonValue& other) const;

 private:
  friend class JsonTreeBuilder;
  struct Number {
    double d;
    float f;
    bool single;  // written back in single precision
    bool operator==(const Number& o) const { return d == o.d; }
  };
  std::variant<std::monostate, std::nullptr_t, bool, int64_t, Number, std::string, std::vector<JsonValue>,
               std::vector<JsonMember>>
      v_;
};

struct JsonMember {
  std::string name;
  JsonValue value;
  bool operator==(const JsonMember&) const = default;
};

// Parses a whole document after checking the limits. A leading byte-order mark is skipped.
// Integers beyond the signed 64-bit range are kept as doubles. Errors give line and column.
Result<JsonValue> ParseJsonDocument(std::string_view text, const JsonLimits& limits = {});

// Writes a tree: compact when indent < 0, else indented by that many spaces per level. Missing
// values inside the tree are written as null; a Missing root, non-finite numbers and strings
// that are not UTF-8 are errors.
Result<std::string> WriteJsonDocument(const JsonValue& value, int indent = -1);

}  // namespace tb

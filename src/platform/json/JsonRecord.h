#pragma once
// The serialiser for plain records. A record declares its fields once, in order, as a static
// Fields() returning a tuple of JsonField:
//
//   struct SkinJson {
//     std::string skinName;
//     bool isOpened = false;
//     static constexpr auto Fields() {
//       return std::tuple{tb::JsonField{"skinName", &SkinJson::skinName},
//                         tb::JsonField{"isOpened", &SkinJson::isOpened}};
//     }
//   };
//
// ToJson writes compact JSON with the members in declaration order. FromJson reads members by
// name: unknown members are ignored, absent ones leave the field as it was (so a record made
// with its defaults gets the defaults), a leading byte-order mark is accepted. A member of the
// wrong kind is an error naming its path ("containers[1].skins[0].isOpened: expected a bool,
// found a string") and leaves the record untouched.
//
// Field types: bool, integers (up to 64-bit signed), float, double, std::string, enums (as
// integers), Vector2/3/4 ({"x","y","z","w"}), Color ({"r","g","b","a"}), nested records and
// std::vector of any of these. Floats are written in the shortest form that reads back bit-equal;
// infinities and NaN cannot be written.
#include <concepts>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/json/JsonLimits.h"
#include "platform/json/JsonValue.h"
#include "platform/json/JsonWriter.h"
#include "platform/json/Result.h"
#include "platform/math/Types.h"

namespace tb {

template <class C, class M> struct JsonField {
  std::string_view name;
  M C::*member;
};
template <class C, class M> JsonField(const char*, M C::*) -> JsonField<C, M>;

template <class T>
concept JsonRecord = requires { T::Fields(); };

namespace json_detail {

// Where a value sits in the record, for error texts; lives on the stack of the recursion.
struct Path {
  const Path* parent;
  std::string_view name;  // empty for an array element
  size_t index;
};
std::string PathText(const Path* path);
std::string_view KindName(const JsonValue& value);
// "<path>: <what>", or just what at the top.
std::string At(const Path* path, std::string_view what);
std::string Expected(const Path* path, std::string_view expected, const JsonValue& found);

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T> bool Write(JsonWriter& w, const T& value, const Path* path, std::string& error);
template <class T> bool Read(const JsonValue& j, T& value, const Path* path, std::string& error);

// Vectors and colours are objects of float components.
inline constexpr std::string_view kVectorNames[] = {"x", "y", "z", "w"};
inline constexpr std::string_view kColorNames[] = {"r", "g", "b", "a"};
bool WriteFloats(JsonWriter& w, const float* values, const std::string_view* names, int count, const Path* path,
                 std::string& error);
// Absent components keep their values.
bool ReadFloats(const JsonValue& j, float* ioValues, const std::string_view* names, int count, const Path* path,
                std::string& error);
bool ReadFloat(const JsonValue& j, float& value, const Path* path, std::string& error);

template <class T> bool WriteRecord(JsonWriter& w, const T& record, const Path* path, std::string& error) {
  w.BeginObject();
  const bool ok = std::apply(
      [&](const auto&... field) {
        return ([&] {
          const Path child{path, field.name, 0};
          if (!w.Key(field.name)) {
            error = At(&child, "member name is not valid UTF-8");
            return false;
          }
          return Write(w, record.*(field.member), &child, error);
        }() && ...);
      },
      T::Fields());
  if (ok) w.EndObject();
  return ok;
}

template <class T> bool ReadRecord(const JsonValue& j, T& record, const Path* path, std::string& error) {
  if (!j.IsObject()) {
    error = Expected(path, "an object", j);
    return false;
  }
  return std::apply(
      [&](const auto&... field) {
        return ([&] {
          const JsonValue* member = j.Find(field.name);
          if (!member) return true;
          const Path child{path, field.name, 0};
          return Read(*member, record.*(field.member), &child, error);
        }() && ...);
      },
      T::Fields());
}

template <class T> bool Write(JsonWriter& w, const T& value, const Path* path, std::string& error) {
  if constexpr (std::is_same_v<T, bool>) {
    w.Bool(value);
  } else if constexpr (std::is_enum_v<T>) {
    w.Int(int64_t(value));
  } else if constexpr (std::is_integral_v<T>) {
    static_assert(sizeof(T) < 8 || std::is_signed_v<T>, "64-bit unsigned fields are not supported");
    w.Int(int64_t(value));
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    if (!(std::is_same_v<T, float> ? w.Float(float(value)) : w.Double(double(value)))) {
      error = At(path, "infinity or NaN cannot be written as JSON");
      return false;
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!w.String(value)) {
      error = At(path, "text is not valid UTF-8");
      return false;
    }
  } else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4>) {
    float values[4];
    for (int i = 0; i < T::length(); ++i) values[i] = value[i];
    return WriteFloats(w, values, kVectorNames, T::length(), path, error);
  } else if constexpr (std::is_same_v<T, Color>) {
    const float values[4] = {value.r, value.g, value.b, value.a};
    return WriteFloats(w, values, kColorNames, 4, path, error);
  } else if constexpr (IsVector<T>::value) {
    w.BeginArray();
    for (size_t i = 0; i < value.size(); ++i) {
      const Path child{path, {}, i};
      if (!Write(w, value[i], &child, error)) return false;
    }
    w.EndArray();
  } else {
    static_assert(JsonRecord<T>, "field type not supported by the JSON record serialiser");
    return WriteRecord(w, value, path, error);
  }
  return true;
}

template <class T> bool Read(const JsonValue& j, T& value, const Path* path, std::string& error) {
  if constexpr (std::is_same_v<T, bool>) {
    const auto b = j.GetBool();
    if (!b) return (error = Expected(path, "a bool", j), false);
    value = *b;
  } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
    using I = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
    const auto i = j.GetInt();
    if (!i) return (error = Expected(path, "a whole number", j), false);
    if (!std::in_range<I>(*i))
      return (error = At(path, fmt::format("{} is out of range ({} to {})", *i, std::numeric_limits<I>::min(),
                                           std::numeric_limits<I>::max())),
              false);
    value = T(I(*i));
  } else if constexpr (std::is_same_v<T, float>) {
    return ReadFloat(j, value, path, error);
  } else if constexpr (std::is_same_v<T, double>) {
    const auto d = j.GetDouble();
    if (!d) return (error = Expected(path, "a number", j), false);
    value = *d;
  } else if constexpr (std::is_same_v<T, std::string>) {
    const auto s = j.GetString();
    if (!s) return (error = Expected(path, "a string", j), false);
    value.assign(s->data(), s->size());
  } else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4>) {
    float values[4];
    for (int i = 0; i < T::length(); ++i) values[i] = value[i];
    if (!ReadFloats(j, values, kVectorNames, T::length(), path, error)) return false;
    for (int i = 0; i < T::length(); ++i) value[i] = values[i];
  } else if constexpr (std::is_same_v<T, Color>) {
    float values[4] = {value.r, value.g, value.b, value.a};
    if (!ReadFloats(j, values, kColorNames, 4, path, error)) return false;
    value = Color(values[0], values[1], values[2], values[3]);
  } else if constexpr (IsVector<T>::value) {
    if (!j.IsArray()) return (error = Expected(path, "an array", j), false);
    T result;
    result.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      const Path child{path, {}, i};
      typename T::value_type element{};
      if (!Read(j.At(i), element, &child, error)) return false;
      result.push_back(std::move(element));
    }
    value = std::move(result);
  } else {
    static_assert(JsonRecord<T>, "field type not supported by the JSON record serialiser");
    return ReadRecord(j, value, path, error);
  }
  return true;
}

}  // namespace json_detail

// Compact JSON of the record, members in declaration order.
template <JsonRecord T> Result<std::string> ToJson(const T& record) {
  std::string out;
  JsonWriter writer(out);
  std::string error;
  if (!json_detail::WriteRecord(writer, record, nullptr, error)) return Failure{std::move(error)};
  return out;
}

// Reads the record's fields from an already parsed object; on error the record is unchanged.
template <JsonRecord T> Result<void> FromJsonValue(const JsonValue& value, T& ioRecord) {
  T copy = ioRecord;
  std::string error;
  if (!json_detail::ReadRecord(value, copy, nullptr, error)) return Failure{std::move(error)};
  ioRecord = std::move(copy);
  return {};
}

// Parses text and reads the record's fields from it; on error the record is unchanged.
template <JsonRecord T> Result<void> FromJson(std::string_view text, T& ioRecord, const JsonLimits& limits = {}) {
  auto document = ParseJsonDocument(text, limits);
  if (!document) return Failure{document.error()};
  return FromJsonValue(*document, ioRecord);
}

}  // namespace tb

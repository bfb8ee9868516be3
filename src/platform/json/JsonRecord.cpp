/*
 * Holds the non-template half of the record serialiser: error texts with paths, and the float
 * components shared by vectors and colours. The templates pass down a chain of Path nodes on the
 * stack, which is turned into text only when something fails. The helpers return false and fill
 * error, and callers stop at the first failure.
 */
#include "platform/json/JsonRecord.h"

namespace tb::json_detail {

// Recurses to the root first, so the text reads from the outside in: "items", then index 2, then
// "x" gives "items[2].x".
std::string PathText(const Path* path) {
  if (!path) return {};
  std::string text = PathText(path->parent);
  if (path->name.empty()) {
    text += fmt::format("[{}]", path->index);
  } else {
    if (!text.empty()) text += '.';
    text += path->name;
  }
  return text;
}

std::string_view KindName(const JsonValue& value) {
  switch (value.kind()) {
    case JsonValue::Kind::Missing: return "nothing";
    case JsonValue::Kind::Null: return "null";
    case JsonValue::Kind::Bool: return "a bool";
    case JsonValue::Kind::Int: return "a whole number";
    case JsonValue::Kind::Float: return "a number with a fraction";
    case JsonValue::Kind::String: return "a string";
    case JsonValue::Kind::Array: return "an array";
    case JsonValue::Kind::Object: return "an object";
  }
  return "a value";
}

std::string At(const Path* path, std::string_view what) {
  const std::string where = PathText(path);
  return where.empty() ? std::string(what) : fmt::format("{}: {}", where, what);
}

std::string Expected(const Path* path, std::string_view expected, const JsonValue& found) {
  return At(path, fmt::format("expected {}, found {}", expected, KindName(found)));
}

bool WriteFloats(JsonWriter& w, const float* values, const std::string_view* names, int count, const Path* path,
                 std::string& error) {
  w.BeginObject();
  for (int i = 0; i < count; ++i) {
    w.Key(names[i]);
    if (!w.Float(values[i])) {
      const Path child{path, names[i], 0};
      error = At(&child, "infinity or NaN cannot be written as JSON");
      // The object stays open here, so the writer's output is unusable after a failure; ToJson
      // drops it.
      return false;
    }
  }
  w.EndObject();
  return true;
}

bool ReadFloats(const JsonValue& j, float* ioValues, const std::string_view* names, int count, const Path* path,
                std::string& error) {
  if (!j.IsObject()) {
    error = Expected(path, "an object", j);
    return false;
  }
  // Components gather here first, so a bad "y" cannot leave a new "x" in ioValues. The array holds
  // four, so count must not exceed 4.
  float result[4];
  for (int i = 0; i < count; ++i) {
    // Seeding with the current value is what lets an absent component keep it.
    result[i] = ioValues[i];
    const JsonValue* c = j.Find(names[i]);
    const Path child{path, names[i], 0};
    if (c && !ReadFloat(*c, result[i], &child, error)) return false;
  }
  for (int i = 0; i < count; ++i) ioValues[i] = result[i];
  return true;
}

bool ReadFloat(const JsonValue& j, float& value, const Path* path, std::string& error) {
  if (!j.IsNumber()) {
    error = Expected(path, "a number", j);
    return false;
  }
  const auto f = j.GetFloat();
  if (!f) {
    // Only numbers get this far, so a missing float means the value does not fit, as with 1e300.
    error = At(path, fmt::format("{} is out of float range", *j.GetDouble()));
    return false;
  }
  value = *f;
  return true;
}

}  // namespace tb::json_detail

/*
 * Holds a JSON document as a tree of variants, reads it leniently, builds it from text and writes
 * it back. The variant's index is the kind, so the order of Kind must match the order of the
 * variant's alternatives. Parsing checks the limits, strips the byte-order mark and lets
 * nlohmann's SAX parser drive JsonTreeBuilder, which places values through a stack of open
 * containers. Writing walks the tree recursively into a JsonWriter and stops at the first value
 * that JSON cannot hold. Failures come back as a Result with a text.
 */
#include "platform/json/JsonValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include <nlohmann/json.hpp>

#include "platform/json/JsonParseError.h"
#include "platform/json/JsonWriter.h"

namespace tb {
namespace {
// One shared Missing value, so operator[] and At can return a reference when there is nothing to
// refer to. Looking up in it gives Missing again, so value["a"]["b"] works even when "a" is
// absent.
const JsonValue& MissingValue() {
  static const JsonValue kMissing;
  return kMissing;
}
}  // namespace

JsonValue JsonValue::MakeNull() {
  JsonValue v;
  v.v_ = nullptr;
  return v;
}
JsonValue JsonValue::MakeArray() {
  JsonValue v;
  v.v_ = std::vector<JsonValue>{};
  return v;
}
JsonValue JsonValue::MakeObject() {
  JsonValue v;
  v.v_ = std::vector<JsonMember>{};
  return v;
}
JsonValue JsonValue::FromBool(bool value) {
  JsonValue v;
  v.v_ = value;
  return v;
}
JsonValue JsonValue::FromInt(int64_t value) {
  JsonValue v;
  v.v_ = value;
  return v;
}
JsonValue JsonValue::FromDouble(double value) {
  JsonValue v;
  v.v_ = Number{value, float(value), false};
  return v;
}
// Widening to double is exact, so the writer can later narrow d back to the same float. The flag
// makes 0.1f come out as 0.1 instead of 0.10000000149011612.
JsonValue JsonValue::FromFloat(float value) {
  JsonValue v;
  v.v_ = Number{double(value), value, true};
  return v;
}
JsonValue JsonValue::FromString(std::string value) {
  JsonValue v;
  v.v_ = std::move(value);
  return v;
}

std::optional<bool> JsonValue::GetBool() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  return std::nullopt;
}

std::optional<int64_t> JsonValue::GetInt() const {
  if (auto* i = std::get_if<int64_t>(&v_)) return *i;
  // A whole-number float converts: 3.0 gives 3, while 3.5 fails the trunc test. NaN fails it too,
  // and infinities fail the range test. The range must hold before the cast, because casting an
  // out-of-range double to int64_t is undefined.
  if (auto* n = std::get_if<Number>(&v_)) {
    // 2^63 is exact in double; the range is [-2^63, 2^63).
    if (n->d == std::trunc(n->d) && n->d >= -9223372036854775808.0 && n->d < 9223372036854775808.0)
      return int64_t(n->d);
  }
  return std::nullopt;
}

std::optional<double> JsonValue::GetDouble() const {
  if (auto* i = std::get_if<int64_t>(&v_)) return double(*i);
  if (auto* n = std::get_if<Number>(&v_)) return n->d;
  return std::nullopt;
}

std::optional<float> JsonValue::GetFloat() const {
  if (auto* i = std::get_if<int64_t>(&v_)) return float(*i);
  if (auto* n = std::get_if<Number>(&v_)) {
    // The float of a number such as 1e39 is infinite although its double is finite; callers get no
    // value rather than infinity.
    if (std::isinf(n->f)) return std::nullopt;
    return n->f;
  }
  return std::nullopt;
}

bool JsonValue::singlePrecision() const {
  auto* n = std::get_if<Number>(&v_);
  return n && n->single;
}

std::optional<std::string_view> JsonValue::GetString() const {
  if (auto* s = std::get_if<std::string>(&v_)) return std::string_view(*s);
  return std::nullopt;
}

const JsonValue* JsonValue::Find(std::string_view name) const {
  if (auto* members = std::get_if<std::vector<JsonMember>>(&v_)) {
    for (const JsonMember& m : *members)
      if (m.name == name) return &m.value;
  }
  return nullptr;
}

JsonValue* JsonValue::Find(std::string_view name) {
  return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->Find(name));
}

const JsonValue& JsonValue::operator[](std::string_view name) const {
  const JsonValue* v = Find(name);
  return v ? *v : MissingValue();
}

const JsonValue& JsonValue::At(size_t index) const {
  if (auto* elements = std::get_if<std::vector<JsonValue>>(&v_)) {
    if (index < elements->size()) return (*elements)[index];
  }
  return MissingValue();
}

size_t JsonValue::size() const {
  if (auto* elements = std::get_if<std::vector<JsonValue>>(&v_)) return elements->size();
  if (auto* members = std::get_if<std::vector<JsonMember>>(&v_)) return members->size();
  return 0;
}

std::span<const JsonValue> JsonValue::elements() const {
  if (auto* elements = std::get_if<std::vector<JsonValue>>(&v_)) return *elements;
  return {};
}

std::span<const JsonMember> JsonValue::members() const {
  if (auto* members = std::get_if<std::vector<JsonMember>>(&v_)) return *members;
  return {};
}

JsonValue& JsonValue::Set(std::string_view name, JsonValue value) {
  if (JsonValue* existing = Find(name)) {
    *existing = std::move(value);
    return *existing;
  }
  // Any other kind, even a filled array, is discarded here; without this the std::get below would
  // throw.
  if (!IsObject()) v_ = std::vector<JsonMember>{};
  auto& members = std::get<std::vector<JsonMember>>(v_);
  members.push_back({std::string(name), std::move(value)});
  return members.back().value;
}

bool JsonValue::Remove(std::string_view name) {
  auto* members = std::get_if<std::vector<JsonMember>>(&v_);
  if (!members) return false;
  auto it = std::find_if(members->begin(), members->end(), [&](const JsonMember& m) { return m.name == name; });
  if (it == members->end()) return false;
  members->erase(it);
  return true;
}

JsonValue& JsonValue::Append(JsonValue value) {
  if (!IsArray()) v_ = std::vector<JsonValue>{};
  auto& elements = std::get<std::vector<JsonValue>>(v_);
  elements.push_back(std::move(value));
  return elements.back();
}

bool JsonValue::operator==(const JsonValue& other) const {
  // 1 and 1.0 are the same number.
  if (IsNumber() && other.IsNumber()) return *GetDouble() == *other.GetDouble();
  // Different kinds compare unequal here. Arrays and objects compare their contents through this
  // same operator, so [1] equals [1.0].
  return v_ == other.v_;
}

// Builds a JsonValue tree from nlohmann's SAX events; numbers keep their own text so floats
// are read directly from it rather than rounded twice through double.
class JsonTreeBuilder {
 public:
  using json = nlohmann::json;

  bool null() { return Put(JsonValue::MakeNull()); }
  bool boolean(bool v) { return Put(JsonValue::FromBool(v)); }
  bool number_integer(json::number_integer_t v) { return Put(JsonValue::FromInt(v)); }
  bool number_unsigned(json::number_unsigned_t v) {
    // 9223372036854775807 is the last value that stays an Int; 9223372036854775808 becomes a
    // Float.
    if (v <= uint64_t(INT64_MAX)) return Put(JsonValue::FromInt(int64_t(v)));
    return Put(JsonValue::FromDouble(double(v)));
  }
  bool number_float(json::number_float_t v, const std::string& text) {
    JsonValue value;
    float f = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), f);
    if (r.ec != std::errc{}) f = float(v);  // out of float range: inf, or 0 / subnormal on underflow
    value.v_ = JsonValue::Number{v, f, false};
    return Put(std::move(value));
  }
  bool string(std::string& v) { return Put(JsonValue::FromString(std::move(v))); }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) {
    Put(JsonValue::MakeObject());
    // Put has just stored the container in its parent and left last_ pointing at it there, so
    // later events fill the stored value and not a temporary.
    stack_.push_back(last_);
    return true;
  }
  bool key(std::string& name) {
    // Held until the member's value arrives. Put uses it up as soon as a nested container starts,
    // so inner keys cannot overwrite it: in {"a":{"b":1}} the name a is stored before b comes.
    key_ = std::move(name);
    return true;
  }
  bool end_object() {
    // Merging waits until the object closes: it moves members, which would break pointers to a
    // child container still open on the stack.
    MergeDuplicates(std::get<std::vector<JsonMember>>(stack_.back()->v_));
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    Put(JsonValue::MakeArray());
    stack_.push_back(last_);
    return true;
  }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = JsonErrorText(e);
    return false;
  }

  JsonValue root;
  std::string error_;

 private:
  // Pointers to open containers stay valid: a container only grows while it is the innermost one.
  bool Put(JsonValue v) {
    if (stack_.empty()) {
      root = std::move(v);
      last_ = &root;
    } else if (auto* elements = std::get_if<std::vector<JsonValue>>(&stack_.back()->v_)) {
      elements->push_back(std::move(v));
      last_ = &elements->back();
    } else {
      auto& members = std::get<std::vector<JsonMember>>(stack_.back()->v_);
      members.push_back({std::move(key_), std::move(v)});
      last_ = &members.back().value;
    }
    return true;
  }

  // Last value wins, at the place of the first occurrence.
  static void MergeDuplicates(std::vector<JsonMember>& members) {
    const size_t n = members.size();
    if (n < 2) return;
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // Sorting indices leaves the members in place and brings equal names together in O(n log n).
    // Ties go by index, so a run of equal names is in text order.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      const int c = members[a].name.compare(members[b].name);
      return c != 0 ? c < 0 : a < b;
    });
    std::vector<char> drop(n, 0);
    bool any = false;
    for (size_t i = 1; i < n; ++i) {
      size_t first = i - 1;
      while (i < n && members[order[i]].name == members[order[first]].name) {
        // Each later duplicate overwrites the value at the first place, so the last one stays. For
        // {"a":1,"b":2,"a":3} order is 0, 2, 1: member 0 takes 3, member 2 is dropped, and the
        // result is {"a":3,"b":2}.
        members[order[first]].value = std::move(members[order[i]].value);
        drop[order[i]] = 1;
        any = true;
        // The loop stops at the start of the next run; the for's own ++i then steps past it, so
        // first lands on that start.
        ++i;
      }
    }
    if (!any) return;
    size_t out = 0;
    for (size_t i = 0; i < n; ++i)
      if (!drop[i]) {
        // Until the first dropped member out equals i, and the test avoids moving a member onto
        // itself.
        if (out != i) members[out] = std::move(members[i]);
        ++out;
      }
    members.resize(out);
  }

  std::vector<JsonValue*> stack_;
  JsonValue* last_ = nullptr;
  std::string key_;
};

Result<JsonValue> ParseJsonDocument(std::string_view text, const JsonLimits& limits) {
  if (auto checked = CheckJsonLimits(text, limits); !checked) return Failure{checked.error()};
  text = StripByteOrderMark(text);
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return Fail("empty input: no JSON value");
  JsonTreeBuilder builder;
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const std::exception& e) {
    // Only on allocation failure: parse errors arrive through parse_error().
    return Failure{JsonErrorText(e)};
  }
  if (!ok) return Failure{builder.error_.empty() ? std::string("invalid JSON") : builder.error_};
  // root is a member, so without std::move the whole tree would be copied into the result.
  return std::move(builder.root);
}

namespace {
bool WriteValue(JsonWriter& w, const JsonValue& v, std::string& error) {
  switch (v.kind()) {
    case JsonValue::Kind::Missing:
    case JsonValue::Kind::Null: w.Null(); return true;
    case JsonValue::Kind::Bool: w.Bool(*v.GetBool()); return true;
    case JsonValue::Kind::Int: w.Int(*v.GetInt()); return true;
    case JsonValue::Kind::Float: {
      const double d = *v.GetDouble();
      if (v.singlePrecision() ? w.Float(float(d)) : w.Double(d)) return true;
      error = fmt::format("cannot write the number {} as JSON", d);
      return false;
    }
    case JsonValue::Kind::String:
      if (w.String(*v.GetString())) return true;
      error = "cannot write a string that is not valid UTF-8";
      return false;
    case JsonValue::Kind::Array:
      w.BeginArray();
      for (const JsonValue& e : v.elements())
        if (!WriteValue(w, e, error)) return false;
      w.EndArray();
      return true;
    case JsonValue::Kind::Object:
      w.BeginObject();
      for (const JsonMember& m : v.members()) {
        if (!w.Key(m.name)) {
          error = "cannot write a member name that is not valid UTF-8";
          return false;
        }
        if (!WriteValue(w, m.value, error)) {
          // Each enclosing object puts its member name in front as the recursion unwinds, so a NaN
          // at b inside a reads "a: b: cannot write the number nan as JSON". Array elements add no
          // index.
          error = fmt::format("{}: {}", m.name, error);
          return false;
        }
      }
      w.EndObject();
      return true;
  }
  return true;
}
}  // namespace

Result<std::string> WriteJsonDocument(const JsonValue& value, int indent) {
  std::string out;
  JsonWriter writer(out, indent);
  std::string error;
  // WriteValue would turn a Missing root into null, so it is refused before it gets there.
  if (!value.exists()) return Fail("nothing to write: the value is missing");
  if (!WriteValue(writer, value, error)) return Failure{std::move(error)};
  return out;
}

}  // namespace tb

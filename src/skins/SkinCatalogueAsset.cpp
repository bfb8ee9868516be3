/*
 * Turns the text of a JSON data asset into skin containers by running their own field declarations
 * against a visitor that reads from JSON. Load finds and reads the file and hands its text to
 * Parse, which makes one reader per entry of "containers". Nested records and array elements get
 * readers of their own, which extend the path and add to the same error list. Parse returns the
 * containers only if that list is still empty at the end.
 */
#include "skins/SkinCatalogueAsset.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "platform/json/Json.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

namespace tb {
namespace {
using json = nlohmann::json;

// Reads plain values, arrays and nested records from a JSON object through a field declaration.
// An element reader stands for one array element: the field named "" is the element itself.
// The catalogue holds no references or templates, so those kinds are errors here.
class RecordReader final : public FieldVisitor {
 public:
  // Keeps references to node and errors, so both must outlive the reader; where is the path put
  // before field names in messages.
  RecordReader(const json& node, std::string where, std::vector<std::string>& errors, bool element = false)
      : node_(node), where_(std::move(where)), errors_(errors), element_(element) {}

  // Members of the node that no field declared.
  void ReportUnknown() {
    // Call this after the fields have been visited, because seen_ is filled by those visits;
    // called earlier, it would report declared members as unknown. An element reader stands for a
    // bare value and has no members of its own to check.
    if (element_ || !node_.is_object()) return;
    for (auto it = node_.begin(); it != node_.end(); ++it)
      if (!seen_.count(it.key())) Error(it.key(), "is not a field of this record");
  }

  void Value(std::string_view name, bool& v) override {
    if (const json* j = Take(name)) {
      if (j->is_boolean()) v = j->get<bool>();
      else Error(name, "expects true or false");
    }
  }
  void Value(std::string_view name, int& v) override {
    if (const json* j = Take(name)) {
      // The range is checked on the wide value before narrowing to int, so 2147483648 is reported
      // instead of wrapping. A number written as 1.0 is not an integer to the JSON library and is
      // refused too.
      if (j->is_number_integer() && j->get<long long>() >= INT32_MIN && j->get<long long>() <= INT32_MAX)
        v = j->get<int>();
      else Error(name, "expects a whole number");
    }
  }
  void Value(std::string_view name, float& v) override {
    if (const json* j = Take(name)) {
      // Whole numbers pass as well, so 2 is accepted for a float field.
      if (j->is_number()) v = j->get<float>();
      else Error(name, "expects a number");
    }
  }
  void Value(std::string_view name, std::string& v) override {
    if (const json* j = Take(name)) {
      if (j->is_string()) v = j->get<std::string>();
      else Error(name, "expects a string");
    }
  }
  void Value(std::string_view name, Vector2&) override { Unsupported(name); }
  void Value(std::string_view name, Vector3&) override { Unsupported(name); }
  void Value(std::string_view name, Vector4&) override { Unsupported(name); }
  void Value(std::string_view name, Color&) override { Unsupported(name); }
  void Value(std::string_view name, Prefab&) override { Unsupported(name); }
  void Reference(std::string_view name, const RefTarget&) override { Unsupported(name); }

  void Array(std::string_view name, ArrayAccess& a) override {
    const json* j = Take(name);
    if (!j) return;
    if (!j->is_array()) return Error(name, "expects an array");
    // Sized first so that element i exists when VisitElement fills it.
    a.Resize(j->size());
    for (size_t i = 0; i < j->size(); ++i) {
      // Element 2 of "skins" in the second container gets the path "containers[1].skins[2]".
      RecordReader element((*j)[i], Where(name) + "[" + std::to_string(i) + "]", errors_, true);
      a.VisitElement(i, element);
    }
  }
  void Struct(std::string_view name, StructAccess& s) override {
    const json* j = Take(name);
    if (!j) return;
    if (!j->is_object()) return Error(name, "expects an object");
    // The inner reader starts with an empty seen_, so a record's members are checked against its
    // own declaration and not its parent's.
    RecordReader inner(*j, Where(name), errors_);
    s.VisitFields(inner);
    inner.ReportUnknown();
  }

 private:
  const json* Take(std::string_view name) {
    if (element_ && name.empty()) return &node_;
    // Noted before the lookup and before the caller checks the type, so a member of the wrong kind
    // gives one error and is not also reported as unknown.
    seen_.insert(std::string(name));
    auto it = node_.find(name);
    // Null means the member is absent, and the field then keeps its default. An explicit JSON null
    // is present, so the typed readers report it.
    return it == node_.end() ? nullptr : &*it;
  }
  std::string Where(std::string_view name) const {
    // The unnamed field of an element adds nothing to the path, which avoids a trailing dot.
    if (name.empty()) return where_;
    return where_.empty() ? std::string(name) : where_ + "." + std::string(name);
  }
  void Error(std::string_view name, std::string_view what) { errors_.push_back(Where(name) + ": " + std::string(what)); }
  void Unsupported(std::string_view name) {
    // A field of an unsupported kind is an error only when the asset tries to set it.
    if (Take(name)) Error(name, "cannot be set from a data asset");
  }

  const json& node_;
  std::string where_;
  std::vector<std::string>& errors_;
  bool element_;
  std::set<std::string, std::less<>> seen_;
};

}  // namespace

Result<std::vector<std::shared_ptr<SkinsContainer>>> SkinCatalogueAsset::Parse(std::string_view text,
                                                                              std::string_view file) {
  Result<json> parsed = ParseJson(text);
  if (!parsed) return Fail("{}: not valid JSON ({})", file, parsed.error());
  const json root = std::move(*parsed);
  if (!root.is_object()) return Fail("{}: expects an object with the member \"containers\"", file);
  std::vector<std::string> errors;
  // Errors are collected rather than returned at the first one, so a single read reports problems
  // from several places.
  for (auto it = root.begin(); it != root.end(); ++it)
    if (it.key() != "containers") errors.push_back(it.key() + ": is not a field of the catalogue");
  std::vector<std::shared_ptr<SkinsContainer>> containers;
  auto list = root.find("containers");
  // A missing list is an error, while an empty array is valid and gives an empty catalogue.
  if (list == root.end() || !list->is_array()) {
    errors.push_back("containers: expects an array");
  } else {
    for (size_t i = 0; i < list->size(); ++i) {
      const std::string where = "containers[" + std::to_string(i) + "]";
      if (!(*list)[i].is_object()) {
        errors.push_back(where + ": expects an object");
        continue;
      }
      auto container = std::make_shared<SkinsContainer>();
      RecordReader reader((*list)[i], where, errors);
      container->VisitFields(reader);
      reader.ReportUnknown();
      containers.push_back(std::move(container));
    }
  }
  // One error discards the containers already read, so a caller never gets a partly filled
  // catalogue.
  if (!errors.empty()) {
    std::string joined;
    for (const std::string& e : errors) joined += (joined.empty() ? "" : "; ") + e;
    return Fail("{}: {}", file, joined);
  }
  return containers;
}

Result<std::vector<std::shared_ptr<SkinsContainer>>> SkinCatalogueAsset::Load(std::string_view assetName) {
  Result<std::filesystem::path> path = Paths::DataAssetPath(assetName);
  if (!path) return Fail("data asset \"{}\": {}", assetName, path.error());
  // Reads with a limit of 1 << 20 = 1,048,576 bytes.
  Result<std::string> text = ReadTextFile(*path, size_t(1) << 20);
  if (!text) return Failure{text.error()};
  return Parse(*text, path->string());
}

}  // namespace tb

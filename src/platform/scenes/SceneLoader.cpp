/*
 * Builds live objects from parsed scene and template JSON, all or nothing. RunBuild opens a World
 * batch and lets a Builder create the objects, set their values and queue each component's JSON;
 * references are resolved from that queue at the end, as they may name objects built later.
 * BuildNode and BuildInstance call each other for nested templates, and each template gets a Scope
 * of its own, so its paths find its own objects. Mistakes gather in Errors instead of stopping the
 * build; if there are some, what was built is destroyed before the batch closes.
 */
#include "platform/scenes/SceneLoader.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "platform/math/Euler.h"
#include "platform/scenes/PrefabData.h"
#include "platform/scenes/Prefabs.h"

namespace tb {
namespace {
using json = nlohmann::json;

constexpr size_t kMaxReportedErrors = 20;

// The objects a path in a file can name: the file's top-level objects by their declared names.
struct Scope {
  std::vector<std::pair<std::string, GameObject*>> roots;

  // "Tank/Turret" is split into the root name Tank and the rest Turret, which Transform::Find
  // looks up below that root. Roots may share a name: when the rest is not found below one, the
  // search goes on to the next, while a bare name gives the first. Returns null when nothing
  // matches.
  GameObject* Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& [name, object] : roots) {
      if (name != first) continue;
      if (slash == std::string_view::npos) return object;
      if (Transform* t = object->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
  }
};

struct Errors {
  std::vector<std::string> lines;
  void Add(std::string line) {
    if (lines.size() < kMaxReportedErrors) lines.push_back(std::move(line));
  }
  bool any() const { return !lines.empty(); }
  std::string Joined() const {
    std::string out;
    for (auto& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
  }
};

// Plain values are read in the first pass alone. References have their JSON type checked in the
// first and are resolved in the second; arrays and records are walked in both.
enum class Pass { Values, References };

// Reads component fields from a JSON object (or one array element) through the class's field
// declaration. The first pass sets values and sizes arrays; the second resolves references,
// once every object of the file exists.
class JsonFieldReader final : public FieldVisitor {
 public:
  JsonFieldReader(Pass pass, const json& node, bool element, const Scope& scope, Errors& errors, std::string where)
      : pass_(pass), node_(node), element_(element), scope_(scope), errors_(errors), where_(std::move(where)) {}

  void Value(std::string_view name, bool& v) override {
    if (const json* j = Take(name, Pass::Values)) {
      if (!j->is_boolean()) return Wrong(name, "true or false", *j);
      v = j->get<bool>();
    }
  }
  void Value(std::string_view name, int& v) override {
    if (const json* j = Take(name, Pass::Values)) {
      if (!j->is_number_integer()) return Wrong(name, "a whole number", *j);
      // The unsigned case is compared apart, because a huge value would turn negative as int64_t:
      // 18446744073709551615 would become -1 and pass the signed range test.
      if (j->is_number_unsigned() ? j->get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())
                                  : (j->get<int64_t>() < std::numeric_limits<int>::min() ||
                                     j->get<int64_t>() > std::numeric_limits<int>::max()))
        return Fail(name, "number out of range");
      v = int(j->get<int64_t>());
    }
  }
  void Value(std::string_view name, float& v) override {
    if (const json* j = Take(name, Pass::Values)) ReadFloat(name, *j, v);
  }
  void Value(std::string_view name, std::string& v) override {
    if (const json* j = Take(name, Pass::Values)) {
      if (!j->is_string()) return Wrong(name, "a string", *j);
      v = j->get<std::string>();
    }
  }
  void Value(std::string_view name, Vector2& v) override { ReadVector(name, v); }
  void Value(std::string_view name, Vector3& v) override { ReadVector(name, v); }
  void Value(std::string_view name, Vector4& v) override { ReadVector(name, v); }
  void Value(std::string_view name, Color& v) override {
    const json* j = Take(name, Pass::Values);
    if (!j) return;
    if (j->is_string()) {
      const std::string s = j->get<std::string>();
      unsigned r, g, b, a = 255;
      // The length is tested too, since sscanf ignores what follows its last match. "#ff8000"
      // gives 255, 128, 0 and the preset alpha 255, so the colour is about 1, 0.502, 0, 1.
      const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3) ||
                      (s.size() == 9 && std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4);
      if (!ok) return Fail(name, fmt::format("colour \"{}\" is not #rrggbb or #rrggbbaa", s));
      v = Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
      return;
    }
    if (!j->is_array() || (j->size() != 3 && j->size() != 4)) return Wrong(name, "a colour [r, g, b] or [r, g, b, a]", *j);
    // Alpha stays 1 when three numbers are given. Reading into c first keeps v unchanged if a
    // later number is bad.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j->size(); ++i)
      if (!ReadFloat(name, (*j)[i], c[i])) return;
    v = Color(c[0], c[1], c[2], c[3]);
  }
  void Value(std::string_view name, Prefab& v) override {
    const json* j = Take(name, Pass::Values);
    if (!j) return;
    if (j->is_null()) {
      v = Prefab();
      return;
    }
    if (!j->is_string()) return Wrong(name, "a template name", *j);
    Result<Prefab> prefab = Prefabs::Get(j->get<std::string>());
    if (!prefab) return Fail(name, prefab.error());
    v = *prefab;
  }
  // Works in both passes. The first reports a value that is neither a string nor null; the second
  // finds the object by its path in the scope and lets target.pick choose what on it the field
  // refers to, which fails when the object has nothing of the wanted type.
  void Reference(std::string_view name, const RefTarget& target) override {
    const json* j = Take(name, Pass::References);
    if (!j) return;
    if (j->is_null()) {
      if (pass_ == Pass::References) *target.handle = {};
      return;
    }
    if (!j->is_string()) return Wrong(name, "an object path or null", *j);
    if (pass_ != Pass::References) return;
    const std::string path = j->get<std::string>();
    GameObject* object = scope_.Find(path);
    if (!object) return Fail(name, fmt::format("no object at path \"{}\"", path));
    Object* picked = target.pick(*object);
    if (!picked) return Fail(name, fmt::format("object \"{}\" has no {}", path, target.typeName));
    *target.handle = picked->handle();
  }
  void Array(std::string_view name, ArrayAccess& a) override {
    const json* j = Take(name, pass_);
    if (!j) return;
    if (!j->is_array()) return Wrong(name, "an array", *j);
    if (pass_ == Pass::Values) a.Resize(j->size());
    // The sizes can differ in the second pass, which does not resize: a template gives an array 3
    // entries, an instance's fields then set it to 1, and the template's queued JSON still has 3.
    const size_t n = std::min(a.Size(), j->size());
    for (size_t i = 0; i < n; ++i) {
      JsonFieldReader element(pass_, (*j)[i], true, scope_, errors_, Where(name) + fmt::format("[{}]", i));
      a.VisitElement(i, element);
    }
  }
  void Struct(std::string_view name, StructAccess& s) override {
    const json* j = Take(name, pass_);
    if (!j) return;
    if (!j->is_object()) return Wrong(name, "an object", *j);
    JsonFieldReader inner(pass_, *j, false, scope_, errors_, Where(name));
    s.VisitFields(inner);
    // Unknown members of the record are reported here, since the outer reader's check sees just
    // the record's own name.
    inner.ReportUnknown({});
  }

  // After a first pass over an object: members that no field declared.
  void ReportUnknown(const std::set<std::string>& reserved) {
    // First pass only, or each mistake would appear twice.
    if (pass_ != Pass::Values || element_ || !node_.is_object()) return;
    for (auto it = node_.begin(); it != node_.end(); ++it) {
      if (consumed_.count(it.key()) || reserved.count(it.key())) continue;
      errors_.Add(fmt::format("{}: unknown field \"{}\"", where_, it.key()));
    }
  }

 private:
  // The JSON value for a field, or null when absent or when this pass does not handle it.
  const json* Take(std::string_view name, Pass handledIn) {
    // An absent member gives null and the field keeps its value, which is what lets an instance
    // overwrite single fields. Plain values give null in the second pass too, so that pass does
    // not set them again.
    const json* j = nullptr;
    if (element_) {
      j = &node_;
    } else {
      auto it = node_.find(name);
      if (it == node_.end()) return nullptr;
      // Noted before the type is checked, so a field with a wrong value is not also reported as
      // unknown.
      consumed_.insert(std::string(name));
      j = &*it;
    }
    // Arrays and records are walked in both passes (they may hold references).
    return handledIn == pass_ || (pass_ == Pass::Values && handledIn == Pass::References) ? j : nullptr;
  }

  bool ReadFloat(std::string_view name, const json& j, float& out) {
    if (!j.is_number()) {
      Wrong(name, "a number", j);
      return false;
    }
    // Compared as a double with the largest float, about 3.4e38: 1e39 is a finite double but would
    // not fit.
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) {
      Fail(name, "number out of range");
      return false;
    }
    out = float(d);
    return true;
  }

  template <int N> void ReadVector(std::string_view name, glm::vec<N, float>& out) {
    const json* j = Take(name, Pass::Values);
    if (!j) return;
    if (!j->is_array() || j->size() != size_t(N)) return Wrong(name, fmt::format("an array of {} numbers", N), *j);
    // Filled apart, so that a bad third number does not leave out half changed.
    glm::vec<N, float> tmp;
    for (int i = 0; i < N; ++i)
      if (!ReadFloat(name, (*j)[size_t(i)], tmp[i])) return;
    out = tmp;
  }

  // Gives texts such as "a.json: object Tank, component Gun, field speed". For an array element
  // where_ already ends in the index, so the word "field" is not added again.
  std::string Where(std::string_view name) const {
    if (name.empty()) return where_;
    return where_ + (element_ ? "" : ", field ") + std::string(name);
  }
  void Fail(std::string_view name, const std::string& what) { errors_.Add(fmt::format("{}: {}", Where(name), what)); }
  void Wrong(std::string_view name, const std::string& expected, const json& got) {
    Fail(name, fmt::format("expected {}, got {}", expected, got.type_name()));
  }

  Pass pass_;
  const json& node_;
  bool element_;
  const Scope& scope_;
  Errors& errors_;
  std::string where_;
  std::set<std::string> consumed_;
};

const std::set<std::string> kComponentKeys = {"type", "enabled"};
const std::set<std::string> kNodeKeys = {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
const std::set<std::string> kInstanceKeys = {"template", "name", "tag",      "layer",    "active",  "position", "rotation",
                                             "scale",    "fields", "components", "children", "objects", "remove"};
// There is no "name", "template" or "remove" here: an edit changes an object in place and can
// neither rename nor drop it.
const std::set<std::string> kObjectEditKeys = {"tag",    "layer",      "active",  "position",
                                               "rotation", "scale", "fields", "components", "children"};

// Paths inside one template (without the root's name) that an instance leaves out.
struct Removals {
  std::map<std::string, bool> paths;  // path → used

  // True for a removed path or a path below one.
  bool Covers(const std::string& path) const {
    // The test for the slash keeps whole names apart: removing "Gun" covers "Gun" and "Gun/Barrel"
    // but not "Gunner".
    for (auto& [removed, used] : paths)
      if (path == removed || (path.size() > removed.size() && path.starts_with(removed) && path[removed.size()] == '/'))
        return true;
    return false;
  }
};

// Builds object trees of one load; on any error the caller removes everything it made.
class Builder {
 public:
  explicit Builder(World& world) : world_(world) {}

  Errors errors;
  std::vector<GameObject*> made;  // top-level objects of this load

  // Builds one object entry and what lies below it, handing template entries over to
  // BuildInstance. A malformed or removed entry gives null, yet its siblings are still built, so
  // one load can report several mistakes. parentPath is empty for a scene's top-level entry and
  // for a template's root; the paths made from it serve both messages and removals.
  GameObject* BuildNode(const json& node, Transform* parent, Scope& scope, const std::string& file,
                        const std::string& parentPath) {
    if (!node.is_object()) {
      errors.Add(fmt::format("{}: below \"{}\": an object entry must be a JSON object", file, parentPath));
      return nullptr;
    }
    if (node.contains("template")) return BuildInstance(node, parent, scope, file, parentPath);
    const std::string name = StringMember(node, "name", "GameObject", file, parentPath);
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    if (Removed(path)) return nullptr;
    const std::string where = fmt::format("{}: object {}", file, path);
    CheckKeys(node, kNodeKeys, where);

    const json* components = nullptr;
    const ClassInfo* transformClass = nullptr;
    if (auto it = node.find("components"); it != node.end()) {
      if (!it->is_array()) {
        errors.Add(where + ": \"components\" must be an array");
      } else {
        components = &*it;
        // Looked up before the object exists, since the Transform is created along with it and
        // BuildComponent merely fills the one it finds. With several Transform entries the last
        // class wins. Bad entries are passed over here because BuildComponent reports them.
        for (const json& c : *components) {
          const ClassInfo* cls = c.is_object() && c.contains("type") && c["type"].is_string()
                                     ? ClassInfo::Find(c["type"].get<std::string>())
                                     : nullptr;
          if (cls && cls->IsA(Transform::StaticClass())) transformClass = cls;
        }
      }
    }

    GameObject* go = world_.CreateObject(name, parent, transformClass);
    // Objects with a parent are not recorded: they go when their top-level object is destroyed,
    // and paths reach them through it.
    if (!parent) {
      made.push_back(go);
      scope.roots.emplace_back(name, go);
    }
    ApplyObjectSettings(node, *go, where);
    if (components) {
      for (size_t i = 0; i < components->size(); ++i) BuildComponent((*components)[i], *go, scope, where, i);
    }
    if (auto it = node.find("children"); it != node.end()) {
      if (!it->is_array()) errors.Add(where + ": \"children\" must be an array");
      else
        for (const json& child : *it) BuildNode(child, &go->transform(), scope, file, path);
    }
    return go;
  }

  Scope& NewScope() {
    // Held by pointer so that a Scope keeps its address when the vector grows; queued entries
    // point at it.
    scopes_.push_back(std::make_unique<Scope>());
    return *scopes_.back();
  }

  // Second pass: references, once every object of the load exists.
  void ResolveReferences() {
    // The queue is in build order, so a template's own references are set before those in the
    // instance's fields, and the instance has the last word.
    for (Pending& p : pending_) {
      JsonFieldReader reader(Pass::References, *p.fields, false, *p.scope, errors, p.where);
      p.component->VisitFields(reader);
    }
  }

  // Builds the template, then applies the entry's changes in a fixed order: name, settings,
  // fields, added components and children, and last the edits under "objects". Fields precede
  // additions, so their class lookup meets the template's components alone; edits follow them and
  // can reach added children too. References written in the entry resolve in outerScope, the scope
  // of the file that wrote them, while the template's own use the template's scope.
  GameObject* BuildInstance(const json& node, Transform* parent, Scope& outerScope, const std::string& file,
                            const std::string& parentPath) {
    const std::string where = fmt::format("{}: below \"{}\"", file, parentPath);
    if (!node["template"].is_string()) {
      errors.Add(where + ": \"template\" must be a template name");
      return nullptr;
    }
    const std::string templateName = node["template"].get<std::string>();
    Result<Prefab> prefab = Prefabs::Get(templateName);
    if (!prefab) {
      errors.Add(fmt::format("{}: {}", where, prefab.error()));
      return nullptr;
    }
    // The instance's own name is known only after its root is built; removals are checked
    // against paths inside the template, so a provisional name does for the error text.
    const std::string provisional = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>()
                                                                                        : templateName;
    const std::string provisionalPath = parentPath.empty() ? provisional : parentPath + "/" + provisional;
    if (Removed(provisionalPath)) return nullptr;

    // Removals of this instance, and those an outer instance asked of this template's root.
    Removals removals = TakeRemovals(parentPath.empty());
    // Copied before this entry's own removals join in. An edit of an object that an outer instance
    // removed is skipped quietly, while an edit of one that this entry removes itself is an error.
    const Removals inherited = removals;
    ReadRemovals(node, fmt::format("{}: object {} (template {})", file, provisionalPath, templateName), removals);
    GameObject* go = BuildTemplateRoot(*prefab->data(), parent, removals.paths.empty() ? nullptr : &removals);
    ReportUnusedRemovals(removals, fmt::format("{}: object {} (template {})", file, provisionalPath, templateName));
    if (!go) return nullptr;
    const std::string name = StringMember(node, "name", go->name(), file, parentPath);
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    const std::string instWhere = fmt::format("{}: object {} (template {})", file, path, templateName);
    CheckKeys(node, kInstanceKeys, instWhere);
    go->SetName(name);
    if (!parent) {
      made.push_back(go);
      outerScope.roots.emplace_back(name, go);
    }
    ApplyObjectSettings(node, *go, instWhere);
    ApplyFields(node, *go, true, outerScope, instWhere);
    AddContent(node, *go, outerScope, file, path, instWhere);
    if (auto it = node.find("objects"); it != node.end()) {
      if (!it->is_object()) {
        errors.Add(instWhere + ": \"objects\" must map paths inside the template to changes");
      } else {
        // nlohmann::json keeps members sorted by key, so the edits run in that order and not in
        // the file's.
        for (auto e = it->begin(); e != it->end(); ++e) {
          const std::string at = fmt::format("{}, object {}", instWhere, e.key());
          Transform* target = go->transform().Find(e.key());
          if (!target && inherited.Covers(e.key())) continue;  // an outer instance removed it
          if (!target) {
            errors.Add(at + ": the template has no such object");
            continue;
          }
          if (!e->is_object()) {
            errors.Add(at + ": the changes must be an object");
            continue;
          }
          CheckKeys(*e, kObjectEditKeys, at);
          ApplyObjectSettings(*e, target->gameObject(), at);
          ApplyFields(*e, target->gameObject(), false, outerScope, at);
          AddContent(*e, target->gameObject(), outerScope, file, path + "/" + e.key(), at);
        }
      }
    }
    return go;
  }

  // The root of a template in a scope of its own (its paths name its own objects). Objects at
  // the paths of removals (relative to the template's root) are left out.
  GameObject* BuildTemplateRoot(const PrefabData& data, Transform* parent, Removals* removals = nullptr) {
    // Counts the templates being built inside one another, so the 17th level is refused and a
    // template that contains itself ends in an error instead of endless recursion. Both ways out
    // count down again.
    if (++depth_ > 16) {
      errors.Add(fmt::format("{}: templates nest more than 16 deep (does a template contain itself?)", data.file));
      --depth_;
      return nullptr;
    }
    Scope& scope = NewScope();
    const size_t madeBefore = made.size();
    // Swapped so that the nodes of this template are tested against its own removals alone, then
    // put back for the rest of the enclosing template.
    Removals* outer = std::exchange(removals_, removals);
    GameObject* go = BuildNode(data.root, parent, scope, data.file, "");
    removals_ = outer;
    if (go && !parent) made.resize(madeBefore);  // the caller records the instance itself
    // BuildNode registers only parentless objects, so a root placed below a parent is added here;
    // otherwise no path in the template could start at its root. The name is still the template's,
    // as the instance renames it later.
    if (go && parent) scope.roots.emplace_back(go->name(), go);
    --depth_;
    return go;
  }

 private:
  // True for a node of the template being built that an instance removes.
  bool Removed(const std::string& path) {
    if (!removals_) return false;
    const size_t slash = path.find('/');
    if (slash == std::string::npos) return false;  // the root itself stays
    // Removal paths leave out the root's name: for "Tank/Turret/Gun" the entry "Turret/Gun" is
    // looked up. Marking it used keeps ReportUnusedRemovals from reporting it.
    auto it = removals_->paths.find(path.substr(slash + 1));
    if (it == removals_->paths.end()) return false;
    it->second = true;
    return true;
  }

  // The removals an outer instance asked of the template being built, when this instance is that
  // template's root (its paths are the same); none otherwise.
  Removals TakeRemovals(bool isTemplateRoot) {
    if (!isTemplateRoot || !removals_) return {};
    // Serves a template whose root is itself an instance: the outer paths then name objects of the
    // inner template. The copy is taken before the marking, so its entries are still unused and
    // the taker reports those that match nothing.
    Removals taken = *removals_;
    for (auto& [path, used] : removals_->paths) used = true;  // reported by whoever builds them
    return taken;
  }

  void ReadRemovals(const json& node, const std::string& where, Removals& out) {
    auto it = node.find("remove");
    if (it == node.end()) return;
    if (!it->is_array()) {
      errors.Add(where + ": \"remove\" must be an array of paths inside the template");
      return;
    }
    for (const json& p : *it) {
      if (p.is_string() && !p.get<std::string>().empty()) out.paths.emplace(p.get<std::string>(), false);
      else errors.Add(where + ": \"remove\" entries must be paths inside the template");
    }
  }

  void ReportUnusedRemovals(const Removals& removals, const std::string& where) {
    for (auto& [path, used] : removals.paths)
      if (!used) errors.Add(fmt::format("{}: remove {}: the template has no such object", where, path));
  }

  // "fields": {CLASS: {FIELD: VALUE}} overwrite the first component of that class on the object
  // (or, for the instance root, anywhere in the instance).
  void ApplyFields(const json& node, GameObject& go, bool inChildren, const Scope& scope, const std::string& where) {
    auto it = node.find("fields");
    if (it == node.end()) return;
    if (!it->is_object()) {
      errors.Add(where + ": \"fields\" must map class names to field values");
      return;
    }
    for (auto f = it->begin(); f != it->end(); ++f) {
      const ClassInfo* cls = ClassInfo::Find(f.key());
      // An instance's own fields may reach a component anywhere in it, those of an "objects" edit
      // just the named object. An unknown class gives null and the same error as a missing
      // component.
      Component* target = !cls ? nullptr : inChildren ? go.GetComponentInChildren(*cls, true) : go.GetComponent(*cls);
      if (!target) {
        errors.Add(fmt::format("{}: fields for {}: the template has no such component", where, f.key()));
        continue;
      }
      if (!f->is_object()) {
        errors.Add(fmt::format("{}: fields for {} must be an object", where, f.key()));
        continue;
      }
      ReadComponent(*target, *f, scope, fmt::format("{}, component {}", where, f.key()), {});
    }
  }

  // "components" and "children" added to an object of an instance; their references resolve in
  // the file that adds them, like "fields".
  void AddContent(const json& node, GameObject& go, Scope& scope, const std::string& file, const std::string& path,
                  const std::string& where) {
    if (auto it = node.find("components"); it != node.end()) {
      if (!it->is_array()) errors.Add(where + ": \"components\" must be an array");
      else
        for (size_t i = 0; i < it->size(); ++i) BuildComponent((*it)[i], go, scope, where, i);
    }
    if (auto it = node.find("children"); it != node.end()) {
      if (!it->is_array()) errors.Add(where + ": \"children\" must be an array");
      else
        for (const json& child : *it) BuildNode(child, &go.transform(), scope, file, path);
    }
  }

  // One component's JSON waiting for the second pass. Nothing is owned: the component, the parsed
  // JSON behind fields and the Scope must all live until ResolveReferences has run.
  struct Pending {
    Component* component;
    const json* fields;
    const Scope* scope;
    std::string where;
  };

  void BuildComponent(const json& c, GameObject& go, Scope& scope, const std::string& where, size_t index) {
    const std::string at = fmt::format("{}, component #{}", where, index);
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      errors.Add(at + ": a component needs a \"type\" string");
      return;
    }
    const std::string type = c["type"].get<std::string>();
    const ClassInfo* cls = ClassInfo::Find(type);
    if (!cls) {
      errors.Add(fmt::format("{}: unknown component type \"{}\"", where, type));
      return;
    }
    // A Transform entry addresses the one the object already has, since an object is created with
    // its Transform.
    Component* component = cls->IsA(Transform::StaticClass()) ? &go.transform() : go.AddComponent(*cls);
    if (!component) {
      errors.Add(fmt::format("{}: component {} cannot be added", where, type));
      return;
    }
    if (auto e = c.find("enabled"); e != c.end()) {
      if (!e->is_boolean()) errors.Add(fmt::format("{}, component {}: \"enabled\" must be true or false", where, type));
      else component->SetEnabled(e->get<bool>());
    }
    ReadComponent(*component, c, scope, fmt::format("{}, component {}", where, type), kComponentKeys);
  }

  void ReadComponent(Component& component, const json& fields, const Scope& scope, const std::string& where,
                     const std::set<std::string>& reserved) {
    // Sets the values now and queues the same JSON for the references. A component is queued once
    // for each piece of JSON that touches it, the template's and the instance's alike.
    JsonFieldReader reader(Pass::Values, fields, false, scope, errors, where);
    component.VisitFields(reader);
    reader.ReportUnknown(reserved);
    pending_.push_back({&component, &fields, &scope, where});
  }

  // Shared by plain nodes, instances and edits: a missing key leaves the object as it is, which
  // for an instance means as the template made it. A wrong value is reported and the remaining
  // keys are still applied.
  void ApplyObjectSettings(const json& node, GameObject& go, const std::string& where) {
    if (auto it = node.find("tag"); it != node.end()) {
      if (it->is_string()) go.SetTag(it->get<std::string>());
      else errors.Add(where + ": \"tag\" must be a string");
    }
    if (auto it = node.find("layer"); it != node.end()) {
      if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= 31) go.SetLayer(it->get<int>());
      else errors.Add(where + ": \"layer\" must be a whole number from 0 to 31");
    }
    Transform& t = go.transform();
    Vector3 v;
    if (ReadVec3(node, "position", v, where)) t.SetLocalPosition(v);
    if (ReadVec3(node, "rotation", v, where)) t.SetLocalEulerAngles(v);
    if (ReadVec3(node, "scale", v, where)) t.SetLocalScale(v);
    if (auto it = node.find("active"); it != node.end()) {
      if (it->is_boolean()) go.SetActive(it->get<bool>());
      else errors.Add(where + ": \"active\" must be true or false");
    }
  }

  // Returns false both for a missing key and for a bad value, which it reports. out must not be
  // used then, as the range test runs after it is written.
  bool ReadVec3(const json& node, const char* key, Vector3& out, const std::string& where) {
    auto it = node.find(key);
    if (it == node.end()) return false;
    if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number()) {
      errors.Add(fmt::format("{}: \"{}\" must be an array of 3 numbers", where, key));
      return false;
    }
    out = Vector3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
    if (!std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.z)) {
      errors.Add(fmt::format("{}: \"{}\" is out of range", where, key));
      return false;
    }
    return true;
  }

  std::string StringMember(const json& node, const char* key, const std::string& fallback, const std::string& file,
                           const std::string& parentPath) {
    auto it = node.find(key);
    if (it == node.end()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    errors.Add(fmt::format("{}: below \"{}\": \"{}\" must be a string", file, parentPath, key));
    return fallback;
  }

  // A misspelt key such as "postion" counts as an error, so the load fails with the key named
  // instead of ignoring it.
  void CheckKeys(const json& node, const std::set<std::string>& allowed, const std::string& where) {
    for (auto it = node.begin(); it != node.end(); ++it)
      if (!allowed.count(it.key())) errors.Add(fmt::format("{}: unknown key \"{}\"", where, it.key()));
  }

  World& world_;
  std::vector<Pending> pending_;
  std::vector<std::unique_ptr<Scope>> scopes_;
  int depth_ = 0;
  Removals* removals_ = nullptr;  // of the template whose nodes are being built
};

// Runs a build inside a batch; on errors removes everything the build made before any Awake.
template <class F> Result<std::vector<GameObject*>> RunBuild(F&& build) {
  World& world = World::Current();
  world.BeginBatch();
  Builder builder(world);
  build(builder);
  // Skipped after errors, as objects that were not built would bring follow-up complaints about
  // their paths. Resolving can add errors itself, hence the second test.
  if (!builder.errors.any()) builder.ResolveReferences();
  if (builder.errors.any()) {
    for (GameObject* go : builder.made) world.Destroy(go);
    world.FlushDestroyed();
    world.EndBatch();
    return Failure{builder.errors.Joined()};
  }
  world.EndBatch();
  return builder.made;
}
}  // namespace

Result<std::vector<GameObject*>> SceneLoader::BuildScene(const nlohmann::json& scene, const std::string& file) {
  if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
    return Fail("{}: a scene is an object with an \"objects\" array", file);
  for (auto it = scene.begin(); it != scene.end(); ++it)
    if (it.key() != "objects" && it.key() != "settings") return Fail("{}: unknown key \"{}\"", file, it.key());
  return RunBuild([&](Builder& b) {
    // One Scope for the whole scene, so a reference in one top-level object can name another, even
    // one further down.
    Scope& scope = b.NewScope();
    for (const json& node : scene["objects"]) b.BuildNode(node, nullptr, scope, file, "");
  });
}

Result<GameObject*> SceneLoader::BuildTemplate(const PrefabData& prefab, Transform* parent) {
  GameObject* root = nullptr;
  Result<std::vector<GameObject*>> built = RunBuild([&](Builder& b) {
    root = b.BuildTemplateRoot(prefab, parent);
    // BuildTemplateRoot leaves the root out of made, with or without a parent, so it is recorded
    // here for RunBuild to destroy after an error. A null root comes with an error, so a success
    // returns an object.
    if (root) b.made.push_back(root);
  });
  if (!built) return Failure{built.error()};
  return root;
}

}  // namespace tb

/*
 * Turns a live object tree into JSON, and copies a live tree into a new one, both by walking the
 * fields that components declare through VisitFields. ObjectToJson recurses with Node, where a
 * JsonFieldWriter fills each component entry. Instantiate first makes bare copies with CopyNode,
 * then records each original component's fields as a flat list and plays that list into its copy.
 * Recorder and player must meet the fields in the same order, since the list holds no names. The
 * CopyMap lets references inside the tree be turned towards the copies.
 */
#include "platform/scenes/ObjectWriter.h"

#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/log/Log.h"
#include "platform/math/Euler.h"

namespace tb {
namespace {
using json = nlohmann::json;

template <int N> json Vec(const glm::vec<N, float>& v) {
  json a = json::array();
  for (int i = 0; i < N; ++i) a.push_back(v[i]);
  return a;
}

// Works in one of two modes. For a component or record, out_ is an object and each field becomes a
// member of it; for an array element, out_ itself becomes the value and the name is ignored.
// Nested writers get the same root_, since it decides how references are written.
class JsonFieldWriter final : public FieldVisitor {
 public:
  JsonFieldWriter(json& out, bool element, const GameObject& root) : out_(out), element_(element), root_(root) {}

  void Value(std::string_view name, bool& v) override { Put(name, v); }
  void Value(std::string_view name, int& v) override { Put(name, v); }
  void Value(std::string_view name, float& v) override { Put(name, v); }
  void Value(std::string_view name, std::string& v) override { Put(name, v); }
  void Value(std::string_view name, Vector2& v) override { Put(name, Vec(v)); }
  void Value(std::string_view name, Vector3& v) override { Put(name, Vec(v)); }
  void Value(std::string_view name, Vector4& v) override { Put(name, Vec(v)); }
  void Value(std::string_view name, Color& v) override { Put(name, json::array({v.r, v.g, v.b, v.a})); }
  void Value(std::string_view name, Prefab& v) override { Put(name, v ? json(v.name()) : json(nullptr)); }
  void Reference(std::string_view name, const RefTarget& target) override {
    // A component is written as the path of its object, without its class; on reading, the field's
    // own type picks the component again. A handle that resolves to nothing ends as null, since
    // dynamic_cast of null gives null.
    Object* o = detail::Resolve(*target.handle);
    GameObject* go = dynamic_cast<GameObject*>(o);
    if (auto* c = dynamic_cast<Component*>(o)) go = &c->gameObject();
    if (!go) return Put(name, nullptr);
    if (go->transform().IsChildOf(root_.transform())) return Put(name, RelativePath(*go));
    Put(name, go->path());
  }
  void Array(std::string_view name, ArrayAccess& a) override {
    json arr = json::array();
    for (size_t i = 0; i < a.Size(); ++i) {
      json element;
      JsonFieldWriter w(element, true, root_);
      a.VisitElement(i, w);
      arr.push_back(std::move(element));
    }
    Put(name, std::move(arr));
  }
  void Struct(std::string_view name, StructAccess& s) override {
    json obj = json::object();
    JsonFieldWriter w(obj, false, root_);
    s.VisitFields(w);
    Put(name, std::move(obj));
  }

 private:
  // From the tree's root, the root's own name first (the form scene paths take).
  std::string RelativePath(const GameObject& go) const {
    // Built from the leaf up: for Barrel below Turret below the root Tank, "Barrel" becomes
    // "Turret/Barrel" and then "Tank/Turret/Barrel". For the root itself the loop does not run. go
    // must lie in the root's tree, or the walk would run past the topmost parent.
    std::string path = go.name();
    for (const Transform* t = &go.transform(); &t->gameObject() != &root_; ) {
      t = t->parent();
      path = t->gameObject().name() + "/" + path;
    }
    return path;
  }
  void Put(std::string_view name, json v) {
    if (element_) out_ = std::move(v);
    else out_[std::string(name)] = std::move(v);
  }

  json& out_;
  bool element_;
  const GameObject& root_;
};

// The member names are those SceneLoader accepts for an object entry, with the rotation as Euler
// angles, so the two must change together. Empty component and child lists are left out.
json Node(GameObject& go, const GameObject& root) {
  Transform& t = go.transform();
  json node = {{"name", go.name()},
               {"tag", go.tag()},
               {"layer", go.layer()},
               {"active", go.activeSelf()},
               {"position", Vec(t.localPosition())},
               {"rotation", Vec(t.localEulerAngles())},
               {"scale", Vec(t.localScale())}};
  json components = json::array();
  for (auto& c : go.components()) {
    json entry = {{"type", c->GetClass().name()}};
    // The Transform gets no "enabled" member. Its entry then holds just the type unless its class
    // declares fields, which is what the size test below looks for.
    if (c.get() != &t) entry["enabled"] = c->enabled();
    JsonFieldWriter w(entry, false, root);
    c->VisitFields(w);
    if (c.get() == &t && entry.size() == 1) continue;  // a plain Transform has nothing to say
    components.push_back(std::move(entry));
  }
  if (!components.empty()) node["components"] = std::move(components);
  json children = json::array();
  for (Transform* child : t.children()) children.push_back(Node(child->gameObject(), root));
  if (!children.empty()) node["children"] = std::move(children);
  return node;
}
}  // namespace

json ObjectToJson(GameObject& root) { return Node(root, root); }

namespace {
// One copied field value, in the order the class declares its fields (arrays: the size first,
// then the elements; records: their fields in place).
using FieldValue =
    std::variant<bool, int, float, std::string, Vector2, Vector3, Vector4, Color, Prefab, ObjectHandle, size_t>;

// Reads a component's declared fields into a list of values.
class FieldRecorder final : public FieldVisitor {
 public:
  explicit FieldRecorder(std::vector<FieldValue>& out) : out_(out) {}
  void Value(std::string_view, bool& v) override { out_.emplace_back(v); }
  void Value(std::string_view, int& v) override { out_.emplace_back(v); }
  void Value(std::string_view, float& v) override { out_.emplace_back(v); }
  void Value(std::string_view, std::string& v) override { out_.emplace_back(v); }
  void Value(std::string_view, Vector2& v) override { out_.emplace_back(v); }
  void Value(std::string_view, Vector3& v) override { out_.emplace_back(v); }
  void Value(std::string_view, Vector4& v) override { out_.emplace_back(v); }
  void Value(std::string_view, Color& v) override { out_.emplace_back(v); }
  void Value(std::string_view, Prefab& v) override { out_.emplace_back(v); }
  void Reference(std::string_view, const RefTarget& target) override { out_.emplace_back(*target.handle); }
  void Array(std::string_view, ArrayAccess& a) override {
    // The size goes first so that the player can resize before it reads elements: an array of the
    // ints 4 and 7 becomes size_t 2, int 4, int 7.
    out_.emplace_back(a.Size());
    for (size_t i = 0; i < a.Size(); ++i) a.VisitElement(i, *this);
  }
  void Struct(std::string_view, StructAccess& s) override { s.VisitFields(*this); }

 private:
  std::vector<FieldValue>& out_;
};

// Copies of the objects of one tree: each original object's copy.
using CopyMap = std::unordered_map<const GameObject*, GameObject*>;

// Writes recorded values into the copy's component of the same class. A reference into the
// copied tree points at the copy of its target (the same component position on the copied
// object); one outside keeps its target.
class FieldPlayer final : public FieldVisitor {
 public:
  FieldPlayer(const std::vector<FieldValue>& values, const CopyMap& copies) : values_(values), copies_(copies) {}

  void Value(std::string_view, bool& v) override { Take(v); }
  void Value(std::string_view, int& v) override { Take(v); }
  void Value(std::string_view, float& v) override { Take(v); }
  void Value(std::string_view, std::string& v) override { Take(v); }
  void Value(std::string_view, Vector2& v) override { Take(v); }
  void Value(std::string_view, Vector3& v) override { Take(v); }
  void Value(std::string_view, Vector4& v) override { Take(v); }
  void Value(std::string_view, Color& v) override { Take(v); }
  void Value(std::string_view, Prefab& v) override { Take(v); }
  void Reference(std::string_view, const RefTarget& target) override {
    ObjectHandle h;
    if (!Take(h)) return;
    *target.handle = Remapped(h);
  }
  void Array(std::string_view, ArrayAccess& a) override {
    size_t n = 0;
    if (!Take(n)) return;
    a.Resize(n);
    for (size_t i = 0; i < n && ok_; ++i) a.VisitElement(i, *this);
  }
  void Struct(std::string_view, StructAccess& s) override { s.VisitFields(*this); }

  // Values left over count as a failure too, as they mean that the two sides walked different
  // fields.
  bool ok() const { return ok_ && next_ == values_.size(); }

 private:
  template <class T> bool Take(T& v) {
    // The stored alternative must be exactly T; an int is not taken for a float. After one
    // mismatch ok_ stays false and later calls leave their fields alone, since the list and the
    // fields are out of step.
    const T* value = ok_ && next_ < values_.size() ? std::get_if<T>(&values_[next_]) : nullptr;
    if (!value) {
      ok_ = false;
      return false;
    }
    ++next_;
    v = *value;
    return true;
  }

  // A dead target gives an empty handle and a target outside the tree keeps its handle. A
  // component is matched by index, the original's third to the copy's third, so CopyNode must add
  // components in the original's order.
  ObjectHandle Remapped(ObjectHandle h) const {
    Object* o = detail::Resolve(h);
    if (!o) return {};
    if (auto* go = dynamic_cast<GameObject*>(o)) {
      auto it = copies_.find(go);
      return it == copies_.end() ? h : it->second->handle();
    }
    auto* c = dynamic_cast<Component*>(o);
    if (!c) return h;
    auto it = copies_.find(&c->gameObject());
    if (it == copies_.end()) return h;
    const auto& from = c->gameObject().components();
    const auto& to = it->second->components();
    for (size_t i = 0; i < from.size() && i < to.size(); ++i)
      if (from[i].get() == c) return to[i]->handle();
    return {};
  }

  const std::vector<FieldValue>& values_;
  const CopyMap& copies_;
  size_t next_ = 0;
  bool ok_ = true;
};

struct PendingFields {
  Component* from;
  Component* to;
};

// The copy of one object and its descendants, components added and their fields not yet set.
GameObject* CopyNode(World& world, const GameObject& from, Transform* parent, CopyMap& copies,
                     std::vector<PendingFields>& pending) {
  const Transform& t = from.transform();
  // Taken first: the copy may be placed below the original itself.
  const std::vector<Transform*> children = t.children();
  // The Transform is made together with the object, so its class is handed over here, and the loop
  // below only queues its fields instead of adding it again.
  GameObject* go = world.CreateObject(from.name(), parent, &t.GetClass());
  copies.emplace(&from, go);
  go->SetTag(from.tag());
  go->SetLayer(from.layer());
  Transform& ct = go->transform();
  ct.SetLocalPosition(t.localPosition());
  ct.SetLocalRotation(t.localRotation());
  ct.SetLocalScale(t.localScale());
  go->SetActive(from.activeSelf());
  for (const auto& c : from.components()) {
    if (c.get() == &t) {
      pending.push_back({c.get(), &ct});
      continue;
    }
    Component* copy = go->AddComponent(c->GetClass());
    if (!copy) continue;
    copy->SetEnabled(c->enabled());
    pending.push_back({c.get(), copy});
  }
  for (const Transform* child : children) CopyNode(world, child->gameObject(), &ct, copies, pending);
  return go;
}
}  // namespace

GameObject* Instantiate(GameObject& original, Transform* parent) {
  World& world = World::Current();
  // The batch holds back Awake and OnEnable until the fields are in place.
  world.BeginBatch();
  CopyMap copies;
  std::vector<PendingFields> pending;
  GameObject* copy = CopyNode(world, original, parent, copies, pending);
  std::vector<FieldValue> values;
  bool ok = true;
  // Runs once the whole tree exists, since a field of the first object may refer to the last one.
  // Each component gets a fresh list, so a mismatch shows at the component that caused it.
  for (const PendingFields& p : pending) {
    values.clear();
    FieldRecorder recorder(values);
    p.from->VisitFields(recorder);
    FieldPlayer player(values, copies);
    p.to->VisitFields(player);
    if (!player.ok()) {
      log::Error("cloning {}: the fields of {} on {} could not be copied", original.path(), p.from->GetClass().name(),
                 p.from->gameObject().path());
      ok = false;
      break;
    }
  }
  if (!ok) {
    // Destroyed and flushed while the batch is still open, so the half-filled copy is gone before
    // EndBatch could wake it.
    world.Destroy(copy);
    world.FlushDestroyed();
    world.EndBatch();
    return nullptr;
  }
  copy->SetName(original.name() + "(Clone)");
  // CopyNode copied the local placement, which without a parent would count as world placement. An
  // original at local x 1 below an unrotated, unscaled parent at x 10 must land at x 11, not 1.
  // The scale stays the local one.
  if (!parent) copy->transform().SetPositionAndRotation(original.transform().position(), original.transform().rotation());
  world.EndBatch();
  return copy;
}

}  // namespace tb

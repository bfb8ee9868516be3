/*
 * Walks a live object tree and writes it as JSON that the scene loader can read back. Node writes
 * an object's settings, lets its components describe their fields to a JsonFieldWriter, and calls
 * itself for the children; root is passed down unchanged, as it decides which references count as
 * inside. Instantiate joins both halves: it writes the original with handles for outside targets,
 * then has SceneLoader::BuildClone build the copy from that JSON.
 */
#include "platform/scenes/ObjectWriter.h"

#include "platform/log/Log.h"
#include "platform/math/Euler.h"
#include "platform/scenes/SceneLoader.h"

namespace tb {
namespace {
using json = nlohmann::json;

template <int N> json Vec(const glm::vec<N, float>& v) {
  json a = json::array();
  for (int i = 0; i < N; ++i) a.push_back(v[i]);
  return a;
}

class JsonFieldWriter final : public FieldVisitor {
 public:
  JsonFieldWriter(json& out, bool element, const GameObject& root, OutsideReferences outside)
      : out_(out), element_(element), root_(root), outside_(outside) {}

  void Value(std::string_view name, bool& v) override { Put(name, v); }
  void Value(std::string_view name, int& v) override { Put(name, v); }
  void Value(std::string_view name, float& v) override { Put(name, v); }
  void Value(std::string_view name, std::string& v) override { Put(name, v); }
  void Value(std::string_view name, Vector2& v) override { Put(name, Vec(v)); }
  void Value(std::string_view name, Vector3& v) override { Put(name, Vec(v)); }
  void Value(std::string_view name, Vector4& v) override { Put(name, Vec(v)); }
  void Value(std::string_view name, Color& v) override { Put(name, json::array({v.r, v.g, v.b, v.a})); }
  void Value(std::string_view name, Prefab& v) override { Put(name, v ? json(v.name()) : json(nullptr)); }
  // A component is written as the object that owns it; the loader picks the component again by
  // what the receiving field can hold. A handle that resolves to nothing becomes null.
  void Reference(std::string_view name, const RefTarget& target) override {
    Object* o = detail::Resolve(*target.handle);
    GameObject* go = dynamic_cast<GameObject*>(o);
    if (auto* c = dynamic_cast<Component*>(o)) go = &c->gameObject();
    if (!go) return Put(name, nullptr);
    if (go->transform().IsChildOf(root_.transform())) return Put(name, RelativePath(*go));
    if (outside_ == OutsideReferences::Paths) return Put(name, go->path());
    Put(name, json{{"$handle", {o->handle().index, o->handle().generation}}});
  }
  void Array(std::string_view name, ArrayAccess& a) override {
    json arr = json::array();
    for (size_t i = 0; i < a.Size(); ++i) {
      // The element starts as a null JSON value that the writer replaces whole, since element
      // writers ignore the field name.
      json element;
      JsonFieldWriter w(element, true, root_, outside_);
      a.VisitElement(i, w);
      arr.push_back(std::move(element));
    }
    Put(name, std::move(arr));
  }
  void Struct(std::string_view name, StructAccess& s) override {
    json obj = json::object();
    JsonFieldWriter w(obj, false, root_, outside_);
    s.VisitFields(w);
    Put(name, std::move(obj));
  }

 private:
  // From the tree's root, the root's own name first (the form scene paths take).
  std::string RelativePath(const GameObject& go) const {
    std::string path = go.name();
    // Climbs from the object to root_: for Gun below Turret below the root Tank, the path grows
    // from "Gun" to "Turret/Gun" to "Tank/Turret/Gun". The loop ends only at root_, so go must lie
    // in its tree.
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
  OutsideReferences outside_;
};

json Node(GameObject& go, const GameObject& root, OutsideReferences outside) {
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
    if (c.get() != &t) entry["enabled"] = c->enabled();
    JsonFieldWriter w(entry, false, root, outside);
    c->VisitFields(w);
    if (c.get() == &t && entry.size() == 1) continue;  // a plain Transform has nothing to say
    components.push_back(std::move(entry));
  }
  if (!components.empty()) node["components"] = std::move(components);
  json children = json::array();
  for (Transform* child : t.children()) children.push_back(Node(child->gameObject(), root, outside));
  if (!children.empty()) node["children"] = std::move(children);
  return node;
}
}  // namespace

json ObjectToJson(GameObject& root, OutsideReferences outside) { return Node(root, root, outside); }

GameObject* Instantiate(GameObject& original, Transform* parent) {
  // The loader keeps pointers into this JSON until references are resolved, so node has to outlive
  // the BuildClone call.
  const json node = ObjectToJson(original, OutsideReferences::Handles);
  Result<GameObject*> built = SceneLoader::BuildClone(node, parent);
  if (!built) {
    log::Error("cloning {}: {}", original.path(), built.error());
    return nullptr;
  }
  (*built)->SetName(original.name() + "(Clone)");
  // The JSON carries local placement. An original at local x 1 below a parent at x 10 would land
  // at 1 when copied without a parent, so its world pose is set here, giving 11.
  if (!parent) (*built)->transform().SetPositionAndRotation(original.transform().position(), original.transform().rotation());
  return *built;
}

}  // namespace tb

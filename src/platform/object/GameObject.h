#pragma once
// A scene object: name, tag, layer, active flag, one Transform (always its first component),
// further components in order, and the scene it belongs to. Objects are created and owned by
// the World; user code holds Ref<GameObject>.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class GameObject final : public Object {
 public:
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  // 0..31.
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() const { return *transform_; }
  // Scene id (0 for the persistent set that survives scene loading).
  int sceneId() const { return sceneId_; }

  // Components in order, the Transform first.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  Component* AddComponent(const ClassInfo& cls);
  template <class T> T* AddComponent() { return static_cast<T*>(AddComponent(T::StaticClass())); }

  Component* GetComponent(const ClassInfo& cls) const;
  template <class T> T* GetComponent() const;
  // A component of the object has OnBecameVisible or OnBecameInvisible (its renderers' notices
  // are heard).
  bool hearsVisibility() const { return visibilityListeners_ > 0; }
  // Self first, then descendants depth-first; inactive objects skipped unless asked.
  Component* GetComponentInChildren(const ClassInfo& cls, bool includeInactive = false) const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponents() const;
  // Self first, then the ancestors.
  Component* GetComponentInParent(const ClassInfo& cls) const;
  template <class T> T* GetComponentInParent() const { return static_cast<T*>(GetComponentInParent(T::StaticClass())); }

  // Delivers to every component of this object (if active) that has an operation of that name,
  // in component order. Components without it are skipped; a wrong argument kind is skipped with
  // a warning.
  void SendMessage(std::string_view name, const MessageArg& arg = {});
  // Same, for this object and all its active descendants in tree order.
  void BroadcastMessage(std::string_view name, const MessageArg& arg = {});

  // First active object with that name, or with that path ("A/B/C" from a root object).
  static GameObject* Find(std::string_view nameOrPath);
  // Slash-separated path from the root, for messages.
  std::string path() const;

 private:
  friend class World;
  friend class Transform;
  GameObject() = default;
  void Collect(const ClassInfo& cls, bool includeInactive, std::vector<Component*>& out) const;
  void UpdateActiveInHierarchy(bool parentActive);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  int sceneId_ = 0;
  long long serial_ = 0;
  int visibilityListeners_ = 0;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T* GameObject::GetComponent() const {
  if constexpr (std::is_same_v<T, Transform>) {
    return transform_;
  } else {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
  return static_cast<T*>(GetComponentInChildren(T::StaticClass(), includeInactive));
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<Component*> found;
  Collect(T::StaticClass(), includeInactive, found);
  std::vector<T*> out;
  out.reserve(found.size());
  for (Component* c : found) out.push_back(static_cast<T*>(c));
  return out;
}

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace tb

#include "platform/object/Transform.h"

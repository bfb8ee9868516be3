/*
 * Implements adding components, searching the object tree and delivering named messages. Searches
 * compare class descriptions with IsA, so asking for a base class also finds derived components.
 * Messages go through Deliver, which looks up an invoker in each component's class table; a
 * broadcast first gathers the active objects of the subtree and then delivers to them one by one.
 * Changes to the active state and new components are reported to the World.
 */
#include "platform/object/GameObject.h"

#include "platform/log/Log.h"
#include "platform/object/World.h"

namespace tb {
namespace {
// Broadcast targets are gathered first, so handlers may add objects; one buffer per nesting depth.
thread_local std::vector<std::vector<GameObject*>> tBroadcastBuffers;
thread_local size_t tBroadcastDepth = 0;

// Adds a parent before its children, and an inactive object cuts off its whole branch.
void Gather(GameObject& object, std::vector<GameObject*>& out) {
  if (!object.activeInHierarchy()) return;
  out.push_back(&object);
  for (Transform* child : object.transform().children()) Gather(child->gameObject(), out);
}

void Deliver(GameObject& object, std::string_view name, const MessageArg& arg) {
  // Index loop: a handler may add components to this object.
  const auto& comps = object.components();
  for (size_t i = 0; i < comps.size(); ++i) {
    // The raw pointer stays valid if a handler adds a component and the vector reallocates,
    // because the component itself lives on the heap. The enabled flag is not consulted, so
    // disabled components get messages too.
    Component* c = comps[i].get();
    MessageInvoker invoke = c->GetClass().FindMessage(name);
    if (!invoke) continue;
    bool delivered = false;
    try {
      delivered = invoke(*c, arg);
    } catch (const std::exception& e) {
      log::Error("{} on {}: message {} failed: {}", c->GetClass().name(), object.path(), name, e.what());
      // A handler that throws a std::exception does not stop delivery to the remaining components.
      continue;
    }
    if (!delivered)
      log::Warning("message {}: an argument of kind {} does not fit {} on {}", name, arg.kindName(),
                   c->GetClass().name(), object.path());
  }
}
}  // namespace

void GameObject::SetLayer(int layer) {
  // An out-of-range layer leaves the old one in place: 31 is accepted, 32 is refused.
  if (layer < 0 || layer > 31) {
    log::Error("object {}: layer {} is outside 0..31", path(), layer);
    return;
  }
  layer_ = layer;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  World::Current().OnActiveChanged(*this);
}

// The parent's result must be current before this is called for a child. With parentActive false,
// an object whose own flag is true still ends up inactive.
void GameObject::UpdateActiveInHierarchy(bool parentActive) { activeInHierarchy_ = parentActive && activeSelf_; }

Component* GameObject::AddComponent(const ClassInfo& cls) {
  if (cls.IsA(Transform::StaticClass())) {
    log::Error("object {}: a {} cannot be added, every object has one transform", path(), cls.name());
    return nullptr;
  }
  Component* c = cls.Create();
  if (!c) {
    log::Error("object {}: {} cannot be created (abstract class)", path(), cls.name());
    return nullptr;
  }
  // The links, ownership and listener count are set before the World is told, so code it runs in
  // response can already use gameObject() and transform().
  c->gameObject_ = this;
  c->transform_ = transform_;
  components_.emplace_back(c);
  if (cls.hooks().visibility) ++visibilityListeners_;
  World::Current().OnComponentAdded(*c);
  return c;
}

Component* GameObject::GetComponent(const ClassInfo& cls) const {
  for (auto& c : components_)
    if (c->GetClass().IsA(cls)) return c.get();
  return nullptr;
}

Component* GameObject::GetComponentInChildren(const ClassInfo& cls, bool includeInactive) const {
  // An inactive object hides its whole subtree here, unless includeInactive is set.
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (Component* c = GetComponent(cls)) return c;
  for (Transform* child : transform_->children())
    if (Component* c = child->gameObject().GetComponentInChildren(cls, includeInactive)) return c;
  return nullptr;
}

void GameObject::Collect(const ClassInfo& cls, bool includeInactive, std::vector<Component*>& out) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (auto& c : components_)
    if (c->GetClass().IsA(cls)) out.push_back(c.get());
  for (Transform* child : transform_->children()) child->gameObject().Collect(cls, includeInactive, out);
}

Component* GameObject::GetComponentInParent(const ClassInfo& cls) const {
  // Starts at this object's own transform and ignores active flags, so a component on an inactive
  // ancestor can be returned.
  for (Transform* t = transform_; t; t = t->parent())
    if (Component* c = t->gameObject().GetComponent(cls)) return c;
  return nullptr;
}

void GameObject::SendMessage(std::string_view name, const MessageArg& arg) {
  if (!activeInHierarchy_) return;
  Deliver(*this, name, arg);
}

void GameObject::BroadcastMessage(std::string_view name, const MessageArg& arg) {
  if (tBroadcastBuffers.size() <= tBroadcastDepth) tBroadcastBuffers.resize(tBroadcastDepth + 1);
  std::vector<GameObject*>& targets = tBroadcastBuffers[tBroadcastDepth];
  targets.clear();
  Gather(*this, targets);
  ++tBroadcastDepth;
  // Removal is deferred to the end of the frame, so the gathered objects stay alive.
  for (size_t i = 0; i < targets.size(); ++i) {
    // Checked again because an earlier handler may have deactivated this object since it was
    // gathered.
    if (targets[i]->activeInHierarchy()) Deliver(*targets[i], name, arg);
  }
  --tBroadcastDepth;
}

GameObject* GameObject::Find(std::string_view nameOrPath) { return World::Current().FindObject(nameOrPath); }

std::string GameObject::path() const {
  std::string p = name_;
  // Builds the path from the leaf upwards by prepending: for C under B under A, p goes from "C" to
  // "B/C" to "A/B/C".
  for (Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
  return p;
}

}  // namespace tb

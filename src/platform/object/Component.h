#pragma once
// A component: plain behaviour attached to a GameObject. The engine calls its hooks at fixed
// moments of the frame (see World.h); each hook is an empty virtual, and only classes that
// define Update, FixedUpdate, LateUpdate or OnGUI are ticked for them.
#include <string_view>
#include <vector>

#include "platform/object/ClassInfo.h"
#include "platform/object/FieldVisitor.h"
#include "platform/object/Object.h"
#include "platform/object/Routine.h"

namespace tb {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  static const ClassInfo& StaticClass();
  static const char* StaticClassName() { return "Component"; }
  virtual const ClassInfo& GetClass() const { return StaticClass(); }

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const { return *transform_; }

  // A disabled component gets no Update/FixedUpdate/LateUpdate/OnGUI but still receives
  // messages and keeps its routines.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}
  virtual void OnApplicationQuit() {}
  virtual void OnGUI() {}

  // Per-scene fields, declared once (scene loading, dumps, cloning).
  virtual void VisitFields(FieldVisitor& v) {}

  // Shortcuts to the object's queries.
  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  void SendMessage(std::string_view name, const MessageArg& arg = {}) const;
  void BroadcastMessage(std::string_view name, const MessageArg& arg = {}) const;
  bool CompareTag(std::string_view tag) const;

  // Routines owned by this component.
  void StartRoutine(Routine routine);
  // Starts the routine registered under name in the class table; false (with a warning) if
  // there is none or the argument does not fit.
  bool StartRoutine(std::string_view name, const MessageArg& arg = {});
  void StopAllRoutines();
  int activeRoutineCount() const { return routineCount_; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  Transform* transform_ = nullptr;  // the object's, kept here so ticks need not reach the object
  long long serial_ = 0;  // creation order
  int routineCount_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool pendingStart_ = false;
  bool enabledInWorld_ = false;  // OnEnable was called and OnDisable not yet
};

// Marks an object or component for removal at the end of this frame, or after delaySeconds of
// scaled time. Removing an object removes its children.
void Destroy(Object* target, float delaySeconds = 0);
inline void Destroy(Object& target, float delaySeconds = 0) { Destroy(&target, delaySeconds); }

namespace detail {
template <class T> Component* CreateComponent() { return new T(); }
template <class T> ClassInfo::Factory FactoryFor() {
  if constexpr (std::is_abstract_v<T>) return nullptr;
  else return &CreateComponent<T>;
}
template <class T> ClassInfo::Hooks HooksOf() {
  ClassInfo::Hooks h;
  h.update = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  h.fixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
  h.lateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
  h.onGUI = !std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>;
  h.visibility = !std::is_same_v<decltype(&T::OnBecameVisible), void (Component::*)()> ||
                 !std::is_same_v<decltype(&T::OnBecameInvisible), void (Component::*)()>;
  return h;
}
template <auto M> bool StartRoutineByName(Component& target, const MessageArg& arg) {
  using T = MemberTraits<decltype(M)>;
  auto& self = static_cast<typename T::Class&>(target);
  return WithArg<typename T::Arg>(arg, [&](auto&&... a) { target.StartRoutine((self.*M)(a...)); });
}
}  // namespace detail

}  // namespace tb

// GameObject.h completes the query shortcuts above.
#include "platform/object/GameObject.h"

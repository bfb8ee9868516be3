#pragma once
// The running world: owns every object (of every loaded scene and the persistent set), ticks
// components and runs one frame at a time in this order:
//   1. input: systems' OnInput (events, touches, UI pointer dispatch)
//   2. start pass: Start for every component created or enabled since the last pass
//      (by execution order, then creation order)
//   3. physics steps: while a whole fixed step fits into the accumulated scaled time (frame
//      time capped at maximumDeltaTime, times the time scale): FixedUpdate, then systems'
//      OnPhysicsStep (simulate, contact callbacks), then routines waiting for a physics step
//   4. Update, then routines whose waits are over, then systems' OnAfterUpdate (crowd agents)
//   5. LateUpdate
//   6. removal of destroyed objects, then systems' OnEndOfFrame (visibility, render, present)
// One World exists at a time; World::Current() reaches it.
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/object/FrameProfiler.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"

namespace tb {

// An engine facility hooked into the frame (physics, navigation, input, UI, render, audio).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  // Short name for profiles ("physics", "render"); the class name when not overridden.
  virtual std::string_view profileName() const;
  virtual void OnInput() {}
  virtual void OnPhysicsStep(float stepSeconds) {}
  virtual void OnAfterUpdate() {}
  virtual void OnEndOfFrame() {}
  // A component was added to an object. Its fields may not be set yet (templates fill them
  // before Awake): a system that looks after components of some classes keeps a Ref and treats
  // them later, instead of walking the world for new ones.
  virtual void OnComponentAdded(Component& component) {}
  // Every object of the scene is about to be removed (scene change).
  virtual void OnSceneUnloading(int sceneId) {}
  // The scene's objects exist and have had Awake/OnEnable; Start has not run yet (the
  // navigation mesh is built here from the scene's static ground).
  virtual void OnSceneLoaded(int sceneId) {}
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static World* CurrentOrNull();

  // Systems run their hooks in the order they were added. The World owns them.
  template <class T> T* AddSystem(std::unique_ptr<T> system) {
    T* raw = system.get();
    systems_.push_back({typeid(T), std::move(system)});
    return raw;
  }
  template <class T> T* GetSystem() const {
    for (auto& s : systems_)
      if (s.type == typeid(T)) return static_cast<T*>(s.system.get());
    return nullptr;
  }

  // Creates an object in the active scene (or below parent, in the parent's scene). A
  // transformClass derived from Transform (RectTransform) replaces the plain Transform.
  GameObject* CreateObject(std::string name, Transform* parent = nullptr, const ClassInfo* transformClass = nullptr);

  // While a batch is open (scene or template loading), new components wait; closing the
  // outermost batch calls Awake then OnEnable on each of them in tree order.
  void BeginBatch();
  void EndBatch();

  void Destroy(Object* target, float delaySeconds = 0);
  void DontDestroyOnLoad(GameObject& object);

  // Root objects in creation order, of every scene.
  const std::vector<GameObject*>& rootObjects() const { return roots_; }
  // Every live object in creation order (includes inactive ones and those marked for removal).
  std::vector<GameObject*> AllObjects() const;
  size_t objectCount() const { return objects_.size(); }
  GameObject* FindObject(std::string_view nameOrPath) const;
  Component* FindObjectOfType(const ClassInfo& cls, bool includeInactive = false) const;
  std::vector<Component*> FindObjectsOfType(const ClassInfo& cls, bool includeInactive = false) const;
  template <class T> T* FindObjectOfType(bool includeInactive = false) const {
    return static_cast<T*>(FindObjectOfType(T::StaticClass(), includeInactive));
  }
  template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : FindObjectsOfType(T::StaticClass(), includeInactive)) out.push_back(static_cast<T*>(c));
    return out;
  }

  // Scenes: objects are created into the active scene id; 0 is the persistent set.
  int activeSceneId() const { return activeSceneId_; }
  void SetActiveSceneId(int id) { activeSceneId_ = id; }
  // Removes every object of the scene now (between frames): OnDisable, OnDestroy, children first.
  void UnloadScene(int sceneId);
  // Removes what is marked for removal now instead of at the end of the frame (a failed load).
  void FlushDestroyed() { RemoveMarked(); }
  // Tells the systems that a scene finished loading (called by the scene manager).
  void NotifySceneLoaded(int sceneId);
  // The components that draw with OnGUI, in start order (called by the UI system when it draws).
  void CallOnGUI();

  // Runs one frame of realDeltaSeconds (the measured frame time, or the fixed headless one).
  void Frame(float realDeltaSeconds);
  // Runs the start pass now (tests, and the loader after a synchronous load).
  void RunStartPass();

  // Costs of the frame's parts go to profiler (not owned) until it is set back to null.
  void SetProfiler(FrameProfiler* profiler) { profiler_ = profiler; }

  // Quitting: OnApplicationQuit to every component, then quitRequested() turns true.
  void Quit();
  bool quitRequested() const { return quitRequested_; }

  // Routines (used by Component).
  void AddRoutine(Component& owner, Routine::Handle handle);
  void StopRoutines(Component& owner);

  // Components currently in the tick lists (benchmarks and tests).
  size_t updateListSize() const { return update_.size(); }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  struct SystemEntry {
    std::type_index type;
    std::unique_ptr<WorldSystem> system;
  };
  struct RoutineSlot {
    Component* owner;
    Routine::Handle handle;
    bool running = false;
    bool stopped = false;
  };
  struct Delayed {
    ObjectHandle target;
    double due;
  };

  // Component lifecycle.
  void OnComponentAdded(Component& c);
  void Awaken(Component& c);
  void ChangeEnabled(Component& c, bool nowEnabled);
  void OnActiveChanged(GameObject& root);
  void Tick(std::vector<Component*>& list, void (Component::*hook)());
  template <class F> void Timed(std::string_view section, F&& f);
  template <class Hook> void RunSystems(Hook hook);
  void InsertSorted(std::vector<Component*>& list, Component& c);
  void ResumeRoutines(bool physicsPhase);
  void CompactRoutines();
  void MarkDestroyed(Object& target);
  void RemoveMarked();
  void RemoveObjectNow(GameObject& object);
  void RemoveComponentNow(Component& c);
  void Unlist(Component& c);
  void Compact(std::vector<Component*>& list);
  void DisableAndDestroyHooks(GameObject& object);

  std::vector<SystemEntry> systems_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> pendingAwake_;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> update_, fixedUpdate_, lateUpdate_, onGUI_;
  bool listsHaveHoles_ = false;
  std::vector<RoutineSlot> routines_;
  bool routinesHaveHoles_ = false;
  std::vector<Object*> destroyQueue_;
  std::vector<Delayed> delayed_;
  int batchDepth_ = 0;
  int activeSceneId_ = 1;
  long long nextSerial_ = 1;
  double fixedAccumulatorTime_ = 0;
  bool quitRequested_ = false;
  FrameProfiler* profiler_ = nullptr;
};

}  // namespace tb

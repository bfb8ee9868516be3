/*
 * Owns the game objects and drives their lifecycle one frame at a time. Components pass from added
 * to awoken, enabled, started and ticked, with flags on the component keeping Awake and Start to
 * one call each. Frame runs system input, Start, fixed steps, Update, routines, LateUpdate and
 * removal in that order. Destroy only marks and queues targets, or notes a delay; RemoveMarked
 * frees them later. The work lists hold raw pointers, so removal leaves null holes in them, and
 * RunStartPass compacts the tick lists before new entries go in.
 */
#include "platform/object/World.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <map>
#include <typeindex>

#include "platform/log/Log.h"

namespace tb {
namespace {
World* gCurrent = nullptr;

bool RunsBefore(const Component* a, const Component* b) {
  const int oa = a->GetClass().executionOrder(), ob = b->GetClass().executionOrder();
  return oa != ob ? oa < ob : false;
}

// Calls a hook and keeps an exception from leaving the frame.
template <class F> void Guarded(Component& c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    log::Error("{} on {}: {} failed: {}", c.GetClass().name(), c.gameObject().path(), hook, e.what());
  } catch (...) {
    log::Error("{} on {}: {} failed", c.GetClass().name(), c.gameObject().path(), hook);
  }
}

const char* HookName(void (Component::*hook)()) {
  if (hook == &Component::Update) return "Update";
  if (hook == &Component::OnGUI) return "OnGUI";
  if (hook == &Component::FixedUpdate) return "FixedUpdate";
  if (hook == &Component::LateUpdate) return "LateUpdate";
  return "hook";
}
}  // namespace

std::string_view WorldSystem::profileName() const {
  // Demangled once per class and kept.
  static std::map<std::type_index, std::string> names;
  // Map entries do not move when others are added, so the returned view stays valid.
  auto [it, inserted] = names.try_emplace(typeid(*this));
  if (inserted) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(*this).name();
    std::free(demangled);
    if (name.rfind("tb::", 0) == 0) name.erase(0, 4);
    it->second = name;
  }
  return it->second;
}

namespace {
double SecondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

template <class F> void World::Timed(std::string_view section, F&& f) {
  if (!profiler_) return f();
  const auto t0 = std::chrono::steady_clock::now();
  f();
  profiler_->AddSection(section, SecondsSince(t0));
}

template <class Hook> void World::RunSystems(Hook hook) {
  for (auto& s : systems_) {
    if (!profiler_) {
      hook(*s.system);
      continue;
    }
    const auto t0 = std::chrono::steady_clock::now();
    hook(*s.system);
    profiler_->AddSection(s.system->profileName(), SecondsSince(t0));
  }
}

World::World() {
  if (gCurrent) log::Error("a second World was created while one exists; the newest becomes current");
  gCurrent = this;
  // Time state is shared by the whole process, so a new World starts its clocks over.
  detail::TimeStateRef() = TimeState{};
}

World::~World() {
  // Remove everything with its hooks, children first, while systems still exist.
  for (GameObject* root : std::vector<GameObject*>(roots_)) MarkDestroyed(*root);
  RemoveMarked();
  // A coroutine handle does not free its frame, so frames left over are destroyed by hand.
  for (auto& slot : routines_)
    if (slot.handle) slot.handle.destroy();
  routines_.clear();
  objects_.clear();
  // Systems go in reverse order of addition.
  while (!systems_.empty()) systems_.pop_back();
  // An older World destroyed after a newer one was made leaves the newer current.
  if (gCurrent == this) gCurrent = nullptr;
}

World& World::Current() {
  if (!gCurrent) {
    log::Error("no World exists");
    std::terminate();
  }
  return *gCurrent;
}

World* World::CurrentOrNull() { return gCurrent; }

// Builds an object with its transform already in place. The tree links are set directly rather
// than through SetParent, since a fresh transform is dirty already and has no old parent to leave.
GameObject* World::CreateObject(std::string name, Transform* parent, const ClassInfo* transformClass) {
  auto* go = new GameObject();
  objects_.emplace_back(go);
  go->name_ = std::move(name);
  go->serial_ = nextSerial_++;
  go->sceneId_ = parent ? parent->gameObject().sceneId() : activeSceneId_;
  Component* t = nullptr;
  if (transformClass && transformClass != &Transform::StaticClass()) {
    if (!transformClass->IsA(Transform::StaticClass()) || !(t = transformClass->Create())) {
      log::Error("object {}: {} is not a transform class; a plain Transform is used", go->name_, transformClass->name());
    }
  }
  if (!t) t = new Transform();
  t->gameObject_ = go;
  t->serial_ = nextSerial_++;
  // Marked as done so the transform skips Awake, Start and the tick lists.
  t->awoken_ = t->started_ = true;
  go->components_.emplace_back(t);
  go->transform_ = static_cast<Transform*>(t);
  t->transform_ = go->transform_;
  if (parent) {
    go->transform_->parent_ = parent;
    parent->children_.push_back(go->transform_);
    go->activeInHierarchy_ = parent->gameObject().activeInHierarchy();
  } else {
    roots_.push_back(go);
  }
  return go;
}

// While a batch is open new components wait in pendingAwake_, so objects built together can be
// complete before their Awake runs. Batches nest; the outermost EndBatch does the work.
void World::BeginBatch() { ++batchDepth_; }

void World::EndBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  std::vector<Component*> pending;
  pending.swap(pendingAwake_);
  for (Component* c : pending) {
    if (!c || c->isDestroyed() || c->awoken_) continue;
    // Components on inactive objects are dropped here; OnActiveChanged awakens them when the
    // object turns active.
    if (c->gameObject().activeInHierarchy()) Awaken(*c);
  }
}

void World::OnComponentAdded(Component& c) {
  c.serial_ = nextSerial_++;
  for (auto& s : systems_) s.system->OnComponentAdded(c);
  if (batchDepth_ > 0) {
    pendingAwake_.push_back(&c);
    return;
  }
  if (c.gameObject().activeInHierarchy()) Awaken(c);
}

void World::Awaken(Component& c) {
  // Set before the hook so an activity change made inside Awake cannot awaken it again.
  c.awoken_ = true;
  Guarded(c, "Awake", [&] { c.Awake(); });
  // Checked again because Awake may have disabled, deactivated or destroyed the component.
  if (!c.isDestroyed() && c.enabled_ && c.gameObject().activeInHierarchy()) ChangeEnabled(c, true);
}

// enabledInWorld_ records whether OnEnable has run without a matching OnDisable, which keeps the
// two paired however often this is called. It flips before the hook, so a nested call with the
// same value does nothing.
void World::ChangeEnabled(Component& c, bool nowEnabled) {
  if (nowEnabled) {
    if (c.enabledInWorld_) return;
    c.enabledInWorld_ = true;
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    // The component's pendingStart_ flag prevents a second queue entry when it is switched off and
    // on before its Start.
    if (!c.started_ && !c.pendingStart_) {
      c.pendingStart_ = true;
      pendingStart_.push_back(&c);
    }
  } else {
    if (!c.enabledInWorld_) return;
    c.enabledInWorld_ = false;
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
  }
}

void World::OnActiveChanged(GameObject& root) {
  // Set the flags of the whole subtree first, then run the hooks in tree order.
  std::vector<std::pair<GameObject*, bool>> changed;
  auto walk = [&](auto& self, GameObject& go, bool parentActive) -> void {
    const bool was = go.activeInHierarchy_;
    go.UpdateActiveInHierarchy(parentActive);
    // Only objects whose flag really flipped get hooks, so moving between two active parents fires
    // none.
    if (was != go.activeInHierarchy_) changed.emplace_back(&go, go.activeInHierarchy_);
    for (Transform* child : go.transform().children()) self(self, child->gameObject(), go.activeInHierarchy_);
  };
  Transform* parent = root.transform().parent();
  walk(walk, root, parent ? parent->gameObject().activeInHierarchy() : true);
  for (auto [go, active] : changed) {
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      if (c->isDestroyed()) continue;
      if (active) {
        if (!c->awoken_) {
          if (batchDepth_ == 0) Awaken(*c);
        } else if (c->enabled_) {
          ChangeEnabled(*c, true);
        }
      } else {
        ChangeEnabled(*c, false);
        if (c->routineCount_ > 0) StopRoutines(*c);
      }
    }
  }
}

void World::InsertSorted(std::vector<Component*>& list, Component& c) {
  // Creation serials grow, so inserting after every entry of equal or lower order keeps both keys.
  auto it = std::upper_bound(list.begin(), list.end(), &c, RunsBefore);
  list.insert(it, &c);
}

void World::RunStartPass() {
  // Holes go first, since InsertSorted reads the class of the entries it compares and a null has
  // none. Frame calls this outside the ticks, so shifting indices disturbs no loop.
  if (listsHaveHoles_) {
    Compact(update_);
    Compact(fixedUpdate_);
    Compact(lateUpdate_);
    Compact(onGUI_);
    listsHaveHoles_ = false;
  }
  // Start may create objects whose components start in this same pass.
  while (!pendingStart_.empty()) {
    std::vector<Component*> batch;
    batch.swap(pendingStart_);
    std::stable_sort(batch.begin(), batch.end(), [](Component* a, Component* b) {
      // Nulls left by Unlist sort to the end; two nulls compare as equal, as a strict ordering
      // requires.
      if (!a || !b) return b != nullptr && a == nullptr ? false : (a != nullptr && b == nullptr);
      const int oa = a->GetClass().executionOrder(), ob = b->GetClass().executionOrder();
      return oa != ob ? oa < ob : a->serial_ < b->serial_;
    });
    for (Component* c : batch) {
      if (!c) continue;
      // Cleared even when Start is skipped, so a later ChangeEnabled can queue the component
      // again.
      c->pendingStart_ = false;
      if (c->started_ || c->isDestroyed() || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      const ClassInfo::Hooks& hooks = c->GetClass().hooks();
      // Listed before Start runs, so the first Update comes in this same frame if the component
      // stays enabled.
      if (hooks.update) InsertSorted(update_, *c);
      if (hooks.fixedUpdate) InsertSorted(fixedUpdate_, *c);
      if (hooks.lateUpdate) InsertSorted(lateUpdate_, *c);
      if (hooks.onGUI) InsertSorted(onGUI_, *c);
      Guarded(*c, "Start", [&] { c->Start(); });
    }
  }
}

void World::Tick(std::vector<Component*>& list, void (Component::*hook)()) {
  // Profiling: the ticks of consecutive components of one class are timed together (one clock
  // read per run of a class, not two per component).
  const ClassInfo* runClass = nullptr;
  std::chrono::steady_clock::time_point runStart;
  for (size_t i = 0; i < list.size(); ++i) {
    // Earlier hooks in the pass can turn later entries null, destroyed or inactive, so each is
    // checked when its turn comes.
    Component* c = list[i];
    if (!c || c->isDestroyed() || !c->isActiveAndEnabled()) continue;
    if (profiler_ && &c->GetClass() != runClass) {
      const auto now = std::chrono::steady_clock::now();
      if (runClass) profiler_->AddClass(*runClass, std::chrono::duration<double>(now - runStart).count());
      runClass = &c->GetClass();
      runStart = now;
    }
    Guarded(*c, HookName(hook), [&] { (c->*hook)(); });
  }
  if (profiler_ && runClass) profiler_->AddClass(*runClass, SecondsSince(runStart));
}

void World::Frame(float realDeltaSeconds) {
  const auto frameStart = profiler_ ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  TimeState& t = detail::TimeStateRef();
  if (realDeltaSeconds < 0) realDeltaSeconds = 0;
  t.frameCount++;
  t.unscaledDeltaTime = realDeltaSeconds;
  t.unscaledTime += realDeltaSeconds;
  t.realtimeSinceStartup += realDeltaSeconds;
  // Only scaled time is capped: a 0.5 s hitch with a cap of 0.1 and a scale of 2 advances time by
  // 0.2 but unscaledTime by 0.5.
  t.deltaTime = std::min(realDeltaSeconds, t.maximumDeltaTime) * t.timeScale;
  t.time += t.deltaTime;
  if (profiler_) profiler_->BeginFrame(t.frameCount);

  RunSystems([](WorldSystem& s) { s.OnInput(); });

  Timed("start", [&] { RunStartPass(); });

  // A step runs when the whole step fits; the small epsilon absorbs rounding of equal frames.
  while (t.fixedTime + t.fixedDeltaTime <= t.time + 1e-7) {
    // With a step of 0.02 and time moving from 0 to 0.05, steps end at 0.02 and 0.04; the
    // remaining 0.01 carries over to later frames.
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = true;
    Timed("fixedUpdate", [&] { Tick(fixedUpdate_, &Component::FixedUpdate); });
    const float step = t.fixedDeltaTime;
    RunSystems([step](WorldSystem& s) { s.OnPhysicsStep(step); });
    // Counted before routines resume, so a WaitForPhysicsStep begun in this step's FixedUpdate is
    // satisfied now, while one begun during the resume waits for the next step.
    t.physicsStepCount++;
    Timed("routines", [&] { ResumeRoutines(true); });
    t.inFixedStep = false;
  }

  Timed("update", [&] { Tick(update_, &Component::Update); });
  Timed("routines", [&] { ResumeRoutines(false); });
  RunSystems([](WorldSystem& s) { s.OnAfterUpdate(); });

  Timed("lateUpdate", [&] { Tick(lateUpdate_, &Component::LateUpdate); });

  // Removal follows the hooks, so targets destroyed during the frame stay allocated until here
  // unless UnloadScene frees them sooner.
  Timed("removal", [&] { RemoveMarked(); });
  RunSystems([](WorldSystem& s) { s.OnEndOfFrame(); });
  if (profiler_) profiler_->EndFrame(SecondsSince(frameStart));
}

void World::AddRoutine(Component& owner, Routine::Handle handle) {
  routines_.push_back({&owner, handle});
  owner.routineCount_++;
}

void World::StopRoutines(Component& owner) {
  for (auto& slot : routines_) {
    if (slot.owner != &owner || slot.stopped || !slot.handle) continue;
    slot.stopped = true;
    // A running coroutine may not be destroyed, so it is only flagged and ResumeRoutines frees it
    // once control returns there. A freed slot stays as a hole, since ResumeRoutines may be
    // indexing the vector.
    if (!slot.running) {
      slot.handle.destroy();
      slot.handle = {};
      owner.routineCount_--;
      routinesHaveHoles_ = true;
    }
  }
}

void World::ResumeRoutines(bool physicsPhase) {
  const TimeState& t = detail::TimeStateRef();
  // Routines started during this pass lie past count and are not looked at until the next one.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    if (routines_[i].stopped || !routines_[i].handle) continue;
    Routine::promise_type& p = routines_[i].handle.promise();
    bool ready = false;
    if (physicsPhase) {
      ready = p.wait == WaitKind::PhysicsStep && t.physicsStepCount > p.afterStep;
    } else if (t.frameCount > p.afterFrame) {
      // The frame test above holds these waits to a later frame: a WaitForSeconds(0) begun in
      // frame 10 resumes after Update in frame 11.
      switch (p.wait) {
        case WaitKind::NextFrame: ready = true; break;
        case WaitKind::ScaledSeconds: ready = t.time >= p.until; break;
        case WaitKind::RealSeconds: ready = t.realtimeSinceStartup >= p.until; break;
        case WaitKind::Condition: ready = !p.condition || p.condition(); break;
        default: break;
      }
    }
    if (!ready) continue;
    p.wait = WaitKind::None;
    routines_[i].running = true;
    Routine::Handle h = routines_[i].handle;
    h.resume();
    // The vector may have grown while the routine ran.
    RoutineSlot& slot = routines_[i];
    slot.running = false;
    // stopped is set here when the routine's own code stopped its component's routines; its frame
    // can be destroyed now that it is suspended.
    if (h.done() || slot.stopped) {
      h.destroy();
      slot.handle = {};
      if (!slot.stopped) slot.owner->routineCount_--;
      else slot.owner->routineCount_--;
      slot.stopped = true;
      routinesHaveHoles_ = true;
    }
  }
  if (routinesHaveHoles_) CompactRoutines();
}

void World::CompactRoutines() {
  std::erase_if(routines_, [](const RoutineSlot& s) { return !s.handle; });
  routinesHaveHoles_ = false;
}

// A delay counts scaled time and keeps a handle, not a pointer, so a target removed in the
// meantime is ignored when due. Zero or negative delays mark at once.
void World::Destroy(Object* target, float delaySeconds) {
  if (!target || target->isDestroyed()) return;
  if (delaySeconds > 0) {
    delayed_.push_back({target->handle(), detail::TimeStateRef().time + delaySeconds});
    return;
  }
  MarkDestroyed(*target);
}

void World::MarkDestroyed(Object& target) {
  if (target.destroyed_) return;
  if (auto* t = dynamic_cast<Transform*>(&target)) {
    log::Error("object {}: its transform cannot be removed on its own; remove the object", t->gameObject().path());
    return;
  }
  // Flags the whole subtree right away, so ticks skip it, but only the target is queued; the rest
  // goes when RemoveObjectNow recurses.
  auto markTree = [](auto& self, GameObject& go) -> void {
    go.destroyed_ = true;
    for (auto& c : go.components_) c->destroyed_ = true;
    for (Transform* child : go.transform().children()) self(self, child->gameObject());
  };
  if (auto* go = dynamic_cast<GameObject*>(&target)) markTree(markTree, *go);
  else target.destroyed_ = true;
  destroyQueue_.push_back(&target);
}

// The OnDisable calls come before the first OnDestroy, so a component's OnDestroy finds its
// siblings switched off but still allocated.
void World::DisableAndDestroyHooks(GameObject& object) {
  for (auto& c : object.components_)
    if (c->enabledInWorld_) ChangeEnabled(*c, false);
  for (auto& c : object.components_) {
    if (c->routineCount_ > 0) StopRoutines(*c);
    // OnDestroy answers Awake: a component that was not awoken gets none.
    if (c->awoken_ && c.get() != object.transform_) Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
  }
}

void World::Unlist(Component& c) {
  // Entries are nulled, not erased, because a Tick may be indexing one of these lists.
  for (auto* list : {&update_, &fixedUpdate_, &lateUpdate_, &onGUI_, &pendingStart_, &pendingAwake_}) {
    auto it = std::find(list->begin(), list->end(), &c);
    if (it != list->end()) {
      *it = nullptr;
      listsHaveHoles_ = true;
    }
  }
}

void World::Compact(std::vector<Component*>& list) { std::erase(list, nullptr); }

void World::RemoveComponentNow(Component& c) {
  if (c.enabledInWorld_) ChangeEnabled(c, false);
  if (c.routineCount_ > 0) StopRoutines(c);
  if (c.awoken_) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
  Unlist(c);
  auto& comps = c.gameObject().components_;
  auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == &c; });
  if (it == comps.end()) return;
  if (c.GetClass().hooks().visibility) --c.gameObject().visibilityListeners_;
  comps.erase(it);  // frees the component; its handle turns absent
}

// Each recursive call detaches its object from the parent, which is what ends the loops.
void World::RemoveObjectNow(GameObject& object) {
  // Children first.
  while (!object.transform().children().empty()) RemoveObjectNow(object.transform().children().back()->gameObject());
  DisableAndDestroyHooks(object);
  // A hook may have added children or components; remove those too.
  while (!object.transform().children().empty()) RemoveObjectNow(object.transform().children().back()->gameObject());
  for (auto& c : object.components_) Unlist(*c);
  object.transform().DetachFromParent();
  auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == &object; });
  // Resetting leaves a hole in objects_ instead of shifting entries; RemoveMarked erases the holes
  // once its queue is empty.
  if (it != objects_.end()) it->reset();
}

void World::RemoveMarked() {
  const double now = detail::TimeStateRef().time;
  if (!delayed_.empty()) {
    // Keeps entries not yet due in front: at time 5, dues of 7, 4 and 5 leave 7 waiting and mark
    // the other two in order.
    auto due = std::stable_partition(delayed_.begin(), delayed_.end(), [now](const Delayed& d) { return d.due > now; });
    std::vector<Delayed> ready(due, delayed_.end());
    delayed_.erase(due, delayed_.end());
    for (const Delayed& d : ready)
      if (Object* o = detail::Resolve(d.target)) MarkDestroyed(*o);
  }
  bool removedObjects = false;
  // Repeats because an OnDestroy may destroy more. Handles replace the pointers, since removing a
  // parent can free another queued target.
  while (!destroyQueue_.empty()) {
    std::vector<ObjectHandle> batch;
    for (Object* o : destroyQueue_) batch.push_back(o->handle());
    destroyQueue_.clear();
    for (ObjectHandle h : batch) {
      Object* o = detail::Resolve(h);
      if (!o) continue;  // removed with its parent already
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        RemoveObjectNow(*go);
        removedObjects = true;
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        RemoveComponentNow(*c);
      }
    }
  }
  if (removedObjects) std::erase(objects_, nullptr);
}

void World::DontDestroyOnLoad(GameObject& object) {
  // Starts at the root because UnloadScene judges a whole tree by its root's scene id.
  Transform& root = object.transform().root();
  auto walk = [](auto& self, GameObject& go) -> void {
    go.sceneId_ = 0;
    for (Transform* c : go.transform().children()) self(self, c->gameObject());
  };
  walk(walk, root.gameObject());
}

void World::UnloadScene(int sceneId) {
  for (auto& s : systems_) s.system->OnSceneUnloading(sceneId);
  for (GameObject* root : std::vector<GameObject*>(roots_))
    if (root->sceneId() == sceneId) MarkDestroyed(*root);
  // Frees at once instead of at the end of the frame, along with anything else already queued or
  // due.
  RemoveMarked();
}

void World::NotifySceneLoaded(int sceneId) {
  for (auto& s : systems_) s.system->OnSceneLoaded(sceneId);
}

void World::CallOnGUI() { Tick(onGUI_, &Component::OnGUI); }

std::vector<GameObject*> World::AllObjects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_)
    if (o) out.push_back(o.get());
  return out;
}

GameObject* World::FindObject(std::string_view nameOrPath) const {
  // A slash means a path from a root: "/Tank" matches only a root, while "Tank" matches at any
  // depth. Same-named roots are tried in turn until one holds an active match.
  if (nameOrPath.find('/') != std::string_view::npos) {
    std::string_view path = nameOrPath;
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (GameObject* root : roots_) {
      if (root->name() != rootName || !root->activeInHierarchy()) continue;
      Transform* t = slash == std::string_view::npos ? &root->transform() : root->transform().Find(path.substr(slash + 1));
      if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
  }
  for (auto& o : objects_)
    if (o && o->activeInHierarchy() && o->name() == nameOrPath) return o.get();
  return nullptr;
}

Component* World::FindObjectOfType(const ClassInfo& cls, bool includeInactive) const {
  for (auto& o : objects_) {
    if (!o || (!includeInactive && !o->activeInHierarchy())) continue;
    if (Component* c = o->GetComponent(cls)) return c;
  }
  return nullptr;
}

std::vector<Component*> World::FindObjectsOfType(const ClassInfo& cls, bool includeInactive) const {
  std::vector<Component*> out;
  for (auto& o : objects_) {
    if (!o || (!includeInactive && !o->activeInHierarchy())) continue;
    for (auto& c : o->components_)
      if (c->GetClass().IsA(cls)) out.push_back(c.get());
  }
  return out;
}

void World::Quit() {
  if (quitRequested_) return;
  for (auto& o : objects_) {
    if (!o) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      // Disabled and inactive components get the hook too, as long as they were awoken.
      if (c->awoken_) Guarded(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    }
  }
  quitRequested_ = true;
}

}  // namespace tb

/*
 * Forwards a component's calls to its object or to the World and defines the Routine members that
 * manage a coroutine handle. Starting a routine by name looks up a starter in the class table; the
 * starter calls the member function and hands the resulting Routine to the other StartRoutine
 * overload. That overload takes the handle over and either destroys it or gives it to the World.
 */
#include "platform/object/Component.h"

#include "platform/log/Log.h"
#include "platform/object/World.h"

namespace tb {

const ClassInfo& Component::StaticClass() {
  // The root of the class chain: a null base ends the IsA walk, and a null factory makes Create
  // return null.
  static const ClassInfo info("Component", nullptr, nullptr, {}, {});
  return info;
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The new flag is stored even when this returns early; the World hears of a change only for an
  // awoken component, not destroyed, on an active object.
  if (!awoken_ || isDestroyed() || !gameObject_->activeInHierarchy()) return;
  World::Current().ChangeEnabled(*this, enabled);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

void Component::SendMessage(std::string_view name, const MessageArg& arg) const { gameObject_->SendMessage(name, arg); }
void Component::BroadcastMessage(std::string_view name, const MessageArg& arg) const {
  gameObject_->BroadcastMessage(name, arg);
}
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

void Component::StartRoutine(Routine routine) {
  // Release moves the handle out of the parameter, so each path below must destroy it or pass it
  // on, or the coroutine frame leaks.
  Routine::Handle h = routine.Release();
  if (!h) return;
  if (h.done()) {
    h.destroy();
    return;
  }
  if (!gameObject_->activeInHierarchy() || isDestroyed()) {
    log::Warning("{} on {}: routine not kept, the object is inactive", GetClass().name(), gameObject_->path());
    h.destroy();
    return;
  }
  World::Current().AddRoutine(*this, h);
}

bool Component::StartRoutine(std::string_view name, const MessageArg& arg) {
  RoutineStarter start = GetClass().FindRoutine(name);
  if (!start) {
    log::Warning("{} on {} has no routine named {}", GetClass().name(), gameObject_->path(), name);
    return false;
  }
  if (!start(*this, arg)) {
    log::Warning("routine {} of {} on {}: an argument of kind {} does not fit", name, GetClass().name(),
                 gameObject_->path(), arg.kindName());
    return false;
  }
  // True means that the argument fitted and the member was called. The routine may still have
  // finished at once or been dropped because the object is inactive.
  return true;
}

void Component::StopAllRoutines() { World::Current().StopRoutines(*this); }

void Destroy(Object* target, float delaySeconds) {
  if (target) World::Current().Destroy(target, delaySeconds);
}

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrows the exception in flight so that the handlers below can tell its type; a bare throw
    // is valid only while an exception is being handled.
    throw;
  } catch (const std::exception& e) {
    log::Error("a routine failed and was stopped: {}", e.what());
  } catch (...) {
    log::Error("a routine failed and was stopped");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  // Without this test a self-move would destroy the coroutine and then keep its dead handle.
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

namespace detail {
double ScaledClock() { return Time::timeAsDouble(); }
double RealClock() { return Time::realtimeAsDouble(); }
long long FrameCounter() { return Time::frameCount(); }
long long PhysicsStepCounter() { return detail::TimeStateRef().physicsStepCount; }
}  // namespace detail

}  // namespace tb

#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Routine Fire_Control_CS::Reload() {
//     co_await WaitForSeconds(reloadTime);
//     isLoaded = true;
//   }
//   StartRoutine(Reload());          // or StartRoutine("Reload") through the class table
//
// A started routine runs at once, inside the call that started it, up to its first wait.
// Waits: NextFrame (after the next frame's Update), WaitForSeconds (scaled time, checked after
// Update), WaitForSecondsRealtime (real time, checked after Update), WaitForPhysicsStep (after the
// next physics step's contact callbacks), WaitUntil(condition) (polled once per frame after Update).
// Routines end with their component's removal or when its object is deactivated; disabling the
// component alone does not stop them.
#include <coroutine>
#include <functional>

namespace tb {

enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds, PhysicsStep, Condition };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;             // ScaledSeconds / RealSeconds: resume when the clock reaches it
    long long afterFrame = 0;     // resume only in a later frame than this one
    long long afterStep = 0;      // PhysicsStep: resume once the step counter has passed this
    std::function<bool()> condition;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool done() const { return !handle_ || handle_.done(); }
  // Gives up ownership of the frame (the scheduler takes it).
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

namespace detail {
// Clock readings for the awaitables (kept by the World).
double ScaledClock();
double RealClock();
long long FrameCounter();
long long PhysicsStepCounter();
}  // namespace detail

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::NextFrame;
    h.promise().afterFrame = detail::FrameCounter();
  }
  void await_resume() const noexcept {}
};

struct WaitForSeconds {
  explicit WaitForSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::ScaledSeconds;
    h.promise().until = detail::ScaledClock() + seconds;
    h.promise().afterFrame = detail::FrameCounter();
  }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::RealSeconds;
    h.promise().until = detail::RealClock() + seconds;
    h.promise().afterFrame = detail::FrameCounter();
  }
  void await_resume() const noexcept {}
};

struct WaitForPhysicsStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::PhysicsStep;
    h.promise().afterStep = detail::PhysicsStepCounter();
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h) noexcept {
    h.promise().wait = WaitKind::Condition;
    h.promise().condition = std::move(condition);
    h.promise().afterFrame = detail::FrameCounter();
  }
  void await_resume() const noexcept {}
};

}  // namespace tb

#pragma once
// Receives the cost of each part of a frame when profiling is on (`--profile`). The World times
// its phases, each system hook and each component class's ticks; with no profiler set it times
// nothing.
#include <string_view>

namespace tb {

class ClassInfo;

class FrameProfiler {
 public:
  virtual ~FrameProfiler() = default;
  virtual void BeginFrame(long long frame) = 0;
  // A phase of the frame ("start", "fixedUpdate", "update", "routines", "lateUpdate", "removal")
  // or a system hook under the system's profileName() (input is the input system's hook).
  virtual void AddSection(std::string_view name, double seconds) = 0;
  // The cost of Update, FixedUpdate or LateUpdate calls of one class (one call, or a run of
  // consecutive components of the class in the tick order).
  virtual void AddClass(const ClassInfo& cls, double seconds) = 0;
  virtual void EndFrame(double frameSeconds) = 0;
};

}  // namespace tb

#pragma once
// The frame clock. The World advances it; everything else reads it through these functions.
// Pausing sets the time scale to 0: no physics steps run and scaled time stands still, while
// real time goes on.
namespace tb {

struct TimeState {
  double time = 0;              // scaled seconds since start (the step's time inside FixedUpdate)
  double unscaledTime = 0;      // unscaled seconds since start
  double fixedTime = 0;         // scaled time of the last physics step
  double realtimeSinceStartup = 0;
  float deltaTime = 0;          // scaled frame time (fixedDeltaTime inside FixedUpdate)
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.025f;
  float timeScale = 1;
  float maximumDeltaTime = 0.3333333f;
  long long frameCount = 0;
  long long physicsStepCount = 0;
  int targetFrameRate = -1;     // frames per second; -1 = as fast as the display allows
  int vSyncCount = 1;
  bool inFixedStep = false;
};

namespace detail {
TimeState& TimeStateRef();
}

class Time {
 public:
  static float deltaTime() { return S().inFixedStep ? S().fixedDeltaTime : S().deltaTime; }
  static float unscaledDeltaTime() { return S().unscaledDeltaTime; }
  static float fixedDeltaTime() { return S().fixedDeltaTime; }
  static void SetFixedDeltaTime(float seconds) { S().fixedDeltaTime = seconds > 0.0001f ? seconds : 0.0001f; }
  static float time() { return float(S().inFixedStep ? S().fixedTime : S().time); }
  static double timeAsDouble() { return S().inFixedStep ? S().fixedTime : S().time; }
  static float unscaledTime() { return float(S().unscaledTime); }
  static float realtimeSinceStartup() { return float(S().realtimeSinceStartup); }
  static double realtimeAsDouble() { return S().realtimeSinceStartup; }
  static float timeScale() { return S().timeScale; }
  static void SetTimeScale(float scale) { S().timeScale = scale < 0 ? 0 : scale; }
  static long long frameCount() { return S().frameCount; }
  static int targetFrameRate() { return S().targetFrameRate; }
  static void SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }
  static int vSyncCount() { return S().vSyncCount; }
  static void SetVSyncCount(int count) { S().vSyncCount = count; }
  static bool inFixedTimeStep() { return S().inFixedStep; }

 private:
  static TimeState& S() { return detail::TimeStateRef(); }
};

}  // namespace tb

/*
 * Waits between frames: natively by sleeping the thread, in the browser through emscripten_sleep,
 * which lets the page run. The browser waits share lastYield, so EndOfFrame yields on its own only
 * if 16 ms have passed since the last one.
 */
#include "platform/time/FramePacing.h"

#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace tb {

#ifdef __EMSCRIPTEN__
namespace {
FramePacing::Clock::time_point lastYield = FramePacing::Clock::now();

void Yield(int milliseconds) {
  emscripten_sleep(unsigned(milliseconds));
  lastYield = FramePacing::Clock::now();
}
}  // namespace

void FramePacing::WaitUntilTime(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  // A time already past still yields, with a sleep of 0, so a late frame does not starve the page.
  Yield(int(std::max<long long>(0, left)));
}

FramePacing::Clock::duration FramePacing::EndOfFrame() {
  // A hidden page draws nothing and its timers are slowed: the game waits for it to come back.
  const Clock::time_point hiddenFrom = Clock::now();
  bool hidden = false;
  while (EM_ASM_INT({ return document.hidden ? 1 : 0; })) {
    hidden = true;
    Yield(100);
  }
  // The loop above has already yielded, so the check below is not needed.
  if (hidden) return Clock::now() - hiddenFrom;
  if (Clock::now() - lastYield >= std::chrono::milliseconds(16)) Yield(0);
  return Clock::duration::zero();
}
#else
void FramePacing::WaitUntilTime(Clock::time_point end) { std::this_thread::sleep_until(end); }
FramePacing::Clock::duration FramePacing::EndOfFrame() { return Clock::duration::zero(); }
#endif

}  // namespace tb

#pragma once
// How the program's frame loop waits between frames. On the desktop the loop owns the thread and
// sleeps; in the browser the page's event loop must run between frames (to show the frame, take
// input and timers), so a wait there hands control to the browser and comes back later.
#include <chrono>

namespace tb {

class FramePacing {
 public:
  using Clock = std::chrono::steady_clock;
  // Waits until `end` (a frame's planned end).
  template <class Duration> static void WaitUntil(std::chrono::time_point<Clock, Duration> end) {
    WaitUntilTime(std::chrono::time_point_cast<Clock::duration>(end));
  }
  // Called once after every frame. Desktop: nothing. Browser: lets the page run when no wait
  // has since the last call (at most every 1/60 s, so a headless run stays fast), and holds the
  // loop while the page is hidden. Returns how long it held the loop for a hidden page: time
  // the game must not count, or the first frame after would carry the whole absence.
  static Clock::duration EndOfFrame();

 private:
  static void WaitUntilTime(Clock::time_point end);
};

}  // namespace tb

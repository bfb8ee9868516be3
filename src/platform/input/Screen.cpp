/*
 * Keeps one process-wide screen state behind static accessors; the setters clamp what they store,
 * so width and height stay at least 1 and dpi above zero.
 */
#include "platform/input/Screen.h"

#include <algorithm>

#include "platform/object/SessionStatics.h"

namespace tb {
namespace {
struct ScreenState {
  int width = 1280;
  int height = 720;
  float dpi = 96;
};
ScreenState& State() {
  static ScreenState s;
  return s;
}
const bool kScreenReset = AddSessionStaticReset([] { State() = {}; });
}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
void Screen::SetSize(int width, int height) {
  State().width = std::max(1, width);
  State().height = std::max(1, height);
}
float Screen::dpi() { return State().dpi; }
// NaN fails the comparison as well, so it too becomes 96.
void Screen::SetDpi(float dpi) { State().dpi = dpi > 0 ? dpi : 96; }

}  // namespace tb

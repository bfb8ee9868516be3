/*
 * Hands emitted events to the one installed listener, kept in a function-local static, and returns
 * before copying the fields when none is set.
 */
#include "platform/log/Trace.h"

namespace tb::trace {
namespace {
Listener& Current() {
  static Listener listener;
  return listener;
}
}  // namespace

void SetListener(Listener listener) { Current() = std::move(listener); }
bool Listening() { return bool(Current()); }

void Emit(std::string_view event, std::initializer_list<Field> fields) {
  if (!Current()) return;
  std::vector<Field> copy(fields);
  Current()(event, copy);
}

}  // namespace tb::trace

#include "platform/object/SessionStatics.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/log/Log.h"
#include "platform/object/Object.h"
#include "platform/object/World.h"

namespace tb {
namespace {
std::vector<SessionStaticReset>& Resets() {
  static std::vector<SessionStaticReset> resets;
  return resets;
}
}  // namespace

bool AddSessionStaticReset(SessionStaticReset reset) {
  Resets().push_back(reset);
  return true;
}

void ResetSessionStatics() {
  if (World::CurrentOrNull()) log::Error("session state reset while a World exists");
  for (SessionStaticReset reset : Resets()) reset();
  // Slots keep their generations, so a reference kept from the last session stays absent; only
  // the order in which new objects take them starts over.
  using namespace detail;
  const bool empty = std::all_of(gHandleSlots.begin(), gHandleSlots.end(), [](const HandleSlot& s) { return !s.object; });
  if (empty) std::sort(gFreeHandleSlots.begin(), gFreeHandleSlots.end(), std::greater<>());
}

}  // namespace tb

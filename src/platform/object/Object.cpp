/*
 * Claims a handle table slot for each object at construction, reusing freed ones first, and
 * releases it at destruction.
 */
#include "platform/object/Object.h"

namespace tb {

Object::Object() {
  using namespace detail;
  uint32_t index;
  if (!gFreeHandleSlots.empty()) {
    index = gFreeHandleSlots.back();
    gFreeHandleSlots.pop_back();
  } else {
    index = uint32_t(gHandleSlots.size());
    gHandleSlots.emplace_back();
  }
  gHandleSlots[index].object = this;
  handle_ = {index, gHandleSlots[index].generation};
}

Object::~Object() {
  using namespace detail;
  HandleSlot& s = gHandleSlots[handle_.index];
  s.object = nullptr;
  // On wraparound generation 0 is skipped, so it never matches a live slot.
  if (++s.generation == 0) s.generation = 1;
  gFreeHandleSlots.push_back(handle_.index);
}

}  // namespace tb

/*
 * Holds the single TimeState behind every Time accessor, built on first use.
 */
#include "platform/time/Time.h"

namespace tb::detail {
TimeState& TimeStateRef() {
  static TimeState state;
  return state;
}
}  // namespace tb::detail

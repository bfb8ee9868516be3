#pragma once
// Battle events for the trace file ("spawn", "fire", "hit", "destroyed", ...). Code that sees an
// event emits it here; the program's trace writer (if a trace is being written) records it with
// the frame and time. Emitting costs almost nothing when nobody listens.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/math/Types.h"

namespace tb::trace {

using Value = std::variant<bool, int, float, double, std::string, Vector3>;
using Field = std::pair<std::string_view, Value>;
using Listener = std::function<void(std::string_view event, const std::vector<Field>& fields)>;

// One listener at a time (the trace writer); an empty function removes it.
void SetListener(Listener listener);
bool Listening();
void Emit(std::string_view event, std::initializer_list<Field> fields = {});

}  // namespace tb::trace

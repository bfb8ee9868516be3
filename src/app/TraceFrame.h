#pragma once
// The battle part of a trace frame record: the tanks, the score and the wallet.
#include <nlohmann/json.hpp>

namespace tb {

void FillTraceFrame(nlohmann::ordered_json& record);

}  // namespace tb

#pragma once
// Safe parsing into nlohmann::json (the scene and template loader works on that tree).
#include <nlohmann/json.hpp>

#include <string_view>

#include "platform/json/JsonLimits.h"
#include "platform/json/Result.h"

namespace tb {

// Checks the limits, then parses. A leading byte-order mark is skipped. For duplicate member
// names the last one wins. Errors give line and column ("parse error at line 3, column 7: ...").
Result<nlohmann::json> ParseJson(std::string_view text, const JsonLimits& limits = {});

}  // namespace tb

/*
 * Checks the limits before nlohmann's parser runs, then turns the exceptions that parser throws
 * into Failure results.
 */
#include "platform/json/Json.h"

#include "platform/json/JsonParseError.h"

namespace tb {

Result<nlohmann::json> ParseJson(std::string_view text, const JsonLimits& limits) {
  if (auto checked = CheckJsonLimits(text, limits); !checked) return Failure{checked.error()};
  text = StripByteOrderMark(text);
  // Blank input gets its own message instead of the parser's syntax error.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return Fail("empty input: no JSON value");
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    return Failure{JsonErrorText(e)};
  }
}

}  // namespace tb

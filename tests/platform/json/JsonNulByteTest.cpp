// A NUL byte is never part of JSON text; the parser would take it for the end of the input, so
// both parse entry points refuse it first, with its offset. Parse errors stay valid UTF-8.
#include <gtest/gtest.h>

#include "platform/json/Json.h"
#include "platform/json/JsonParseError.h"
#include "platform/json/JsonValue.h"
#include "platform/json/JsonWriter.h"

namespace tb {
namespace {

using namespace std::string_literals;

TEST(JsonNulByte, BothEntryPointsRefuseItWithItsOffset) {
  struct Case {
    std::string text;
    size_t offset;
  } cases[] = {
      {"123\0"s, 3},
      {"{\"a\":1}\0garbage"s, 7},
      {"\0"s, 0},
      {"[\"a\0b\"]"s, 3},
      {"\"\\\0\""s, 2},                     // after an escaping backslash
      {"\xEF\xBB\xBF{}\0"s, 5},             // the byte-order mark counts
      {"{\"a\": [1, 2]}\n\0\0\0\0"s, 14},  // the first of several
  };
  for (const Case& c : cases) {
    const std::string expected = "a NUL byte at byte offset " + std::to_string(c.offset);
    Result<nlohmann::json> tree = ParseJson(c.text);
    ASSERT_FALSE(tree) << "ParseJson took " << tree->dump();
    EXPECT_NE(tree.error().find(expected), std::string::npos) << tree.error();
    Result<JsonValue> document = ParseJsonDocument(c.text);
    ASSERT_FALSE(document) << "ParseJsonDocument took it";
    EXPECT_NE(document.error().find(expected), std::string::npos) << document.error();
  }
  EXPECT_TRUE(ParseJson("{\"a\": \"\\u0000\"}"));  // an escaped NUL is a character like any other
  EXPECT_TRUE(ParseJsonDocument("{\"a\": \"\\u0000\"}"));
}

TEST(JsonNulByte, ParseErrorsAreValidUtf8WithTheBrokenBytesEscaped) {
  const std::string cases[] = {"[\"a\xFF\"]", "[\xC3]", "[1,\xE2\x82", "{\"\xED\xA0\x80\": 1}", "[\x80\x80\x80]"};
  for (const std::string& text : cases) {
    Result<nlohmann::json> tree = ParseJson(text);
    ASSERT_FALSE(tree);
    EXPECT_TRUE(JsonWriter::IsValidUtf8(tree.error())) << tree.error();
    EXPECT_NE(tree.error().find("\\x"), std::string::npos) << tree.error();
    Result<JsonValue> document = ParseJsonDocument(text);
    ASSERT_FALSE(document);
    EXPECT_TRUE(JsonWriter::IsValidUtf8(document.error())) << document.error();
  }
  EXPECT_EQ(EscapeInvalidUtf8("ok \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"), "ok \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
  EXPECT_EQ(EscapeInvalidUtf8("a\xFF" "b\xC3"), "a\\xFFb\\xC3");
  EXPECT_EQ(EscapeInvalidUtf8("\xE2\x82" "x"), "\\xE2\\x82x");
}

}  // namespace
}  // namespace tb

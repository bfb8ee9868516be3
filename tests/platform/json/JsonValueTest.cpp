/*
 * Parses text into JsonValue trees, walks, edits and writes them, and checks the size and depth
 * limits as well as ParseJson, which yields an nlohmann tree instead. Lookups do not fail: an
 * absent member or element reads as a Missing value whose getters return nullopt, so chains of any
 * depth need no checks between the links. Parsing and writing return either a result or an error
 * text, so the tests assert success before they dereference.
 */
#include "platform/json/JsonValue.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/json/Json.h"

namespace tb {
namespace {

// Shared by the lookup and the write-back tests. The order inside "list" must match the kinds
// array in the first and the expected compact text in the second.
const char* kTable = R"({
  "English": {"start": "Start", "menu": {"title": "Menu"}, "count": 3, "empty": ""},
  "Russian": {"start": "Старт"},
  "list": [1, 2.5, true, null, "x", [], {}]
})";

TEST(JsonDocument, LooksUpMembersAndReadsMissingOnesAsNoValue) {
  const auto doc = ParseJsonDocument(kTable);
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ((*doc)["English"]["start"].GetString(), "Start");
  EXPECT_EQ((*doc)["English"]["menu"]["title"].GetString(), "Menu");
  EXPECT_EQ((*doc)["Russian"]["start"].GetString(), "Старт");

  // Absent at any depth: Missing, never a throw.
  EXPECT_FALSE((*doc)["German"]["start"].exists());
  EXPECT_EQ((*doc)["German"]["start"].GetString(), std::nullopt);
  EXPECT_FALSE((*doc)["Russian"]["menu"]["title"].exists());
  EXPECT_FALSE((*doc)["English"]["start"]["deeper"].exists());  // member of a string
  EXPECT_FALSE((*doc)["list"].At(99).exists());
  EXPECT_FALSE((*doc).At(0).exists());  // element of an object

  // Typed getters refuse the wrong kind.
  const JsonValue& count = (*doc)["English"]["count"];
  // A whole number can be read as int or float, but it is not turned into text or a bool.
  EXPECT_EQ(count.GetInt(), 3);
  EXPECT_EQ(count.GetFloat(), 3.0f);
  EXPECT_EQ(count.GetString(), std::nullopt);
  EXPECT_EQ(count.GetBool(), std::nullopt);
  EXPECT_EQ((*doc)["English"]["start"].GetInt(), std::nullopt);
  // An empty string is a value and differs from nullopt, so callers can tell "empty" from
  // "absent".
  EXPECT_EQ((*doc)["English"]["empty"].GetString(), "");

  const JsonValue& list = (*doc)["list"];
  ASSERT_EQ(list.size(), 7u);
  const JsonValue::Kind kinds[] = {JsonValue::Kind::Int,  JsonValue::Kind::Float,  JsonValue::Kind::Bool,
                                   JsonValue::Kind::Null, JsonValue::Kind::String, JsonValue::Kind::Array,
                                   JsonValue::Kind::Object};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(list.At(i).kind(), kinds[i]) << i;
  EXPECT_EQ(list.At(1).GetInt(), std::nullopt);  // 2.5 is not a whole number
  EXPECT_EQ(list.At(1).GetDouble(), 2.5);

  ASSERT_EQ(doc->members().size(), 3u);
  EXPECT_EQ(doc->members()[0].name, "English");  // text order
  EXPECT_EQ(doc->members()[2].name, "list");
}

TEST(JsonDocument, DuplicateNamesLastValueWinsAtFirstPlace) {
  std::string text = R"({"a":1,"b":2,"a":3,"c":{"x":1,"x":{"y":2}},"b":4})";
  const auto doc = ParseJsonDocument(text);
  ASSERT_TRUE(doc) << doc.error();
  ASSERT_EQ(doc->size(), 3u);
  // The second a overwrites the 1 in the first slot, so a stays ahead of b. The same holds inside
  // c, where x is replaced as a whole: the number 1 gives way to an object.
  EXPECT_EQ(*WriteJsonDocument(*doc), R"({"a":3,"b":4,"c":{"x":{"y":2}}})");

  // Many members: the merge is not quadratic and keeps text order.
  text = "{";
  // The names k0 to k2499 each occur twice, 2500 apart, so k10 is first 10 and then 2510. With
  // "last" that leaves 2501 members.
  for (int i = 0; i < 5000; ++i) text += fmt::format(R"("k{}":{},)", i % 2500, i);
  // Each piece above ends in a comma, so this final member is needed to make the text valid.
  text += R"("last":true})";
  const auto big = ParseJsonDocument(text);
  ASSERT_TRUE(big) << big.error();
  ASSERT_EQ(big->size(), 2501u);
  EXPECT_EQ(big->members()[10].name, "k10");
  EXPECT_EQ((*big)["k10"].GetInt(), 2510);
  EXPECT_EQ((*big)["last"].GetBool(), true);
}

TEST(JsonDocument, WritesBackCompactOrIndentedAndRoundTrips) {
  const auto doc = ParseJsonDocument(kTable);
  ASSERT_TRUE(doc);
  const auto compact = WriteJsonDocument(*doc);
  ASSERT_TRUE(compact) << compact.error();
  EXPECT_EQ(*compact,
            R"({"English":{"start":"Start","menu":{"title":"Menu"},"count":3,"empty":""},"Russian":{"start":"Старт"},)"
            R"("list":[1,2.5,true,null,"x",[],{}]})");
  const auto pretty = WriteJsonDocument(*doc, 2);
  ASSERT_TRUE(pretty);
  // The second argument is the number of spaces per level: 2 before "English", 4 before "start".
  EXPECT_NE(pretty->find("{\n  \"English\": {\n    \"start\": \"Start\",\n"), std::string::npos) << *pretty;
  for (const std::string& text : {*compact, *pretty}) {
    const auto again = ParseJsonDocument(text);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, *doc);
  }

  // Numbers keep their precision: doubles as doubles, big integers as written.
  const auto numbers = ParseJsonDocument(R"([0.1, 0.10000000149011612, -0, -0.0, 9223372036854775807, 1e300, 18446744073709551615])");
  ASSERT_TRUE(numbers);
  // The integer -0 comes out as 0 because integers have no negative zero, while -0.0 keeps its
  // sign. The last number, 2^64 - 1, is beyond int64 and becomes the nearest double, 2^64, which
  // is why it ends in 6.0.
  EXPECT_EQ(*WriteJsonDocument(*numbers),
            R"([0.1,0.10000000149011612,0,-0.0,9223372036854775807,1e+300,18446744073709551616.0])");
  EXPECT_EQ(numbers->At(0).GetFloat(), 0.1f);
  EXPECT_EQ(numbers->At(5).GetFloat(), std::nullopt);  // beyond float range

  // Floats come from the text itself, not from the double: this number lies just above the
  // midpoint between 1 and the next float, but its nearest double is the midpoint itself, which
  // would round down to 1.
  const auto nearMidpoint = ParseJsonDocument("[1.000000059604644776257986737988403547205962240695953369140625]");
  ASSERT_TRUE(nearMidpoint);
  // Floats just above 1 are 2^-23 apart, so the midpoint is 1 + 2^-24. Rounding that double to
  // float is a tie, which goes to the even neighbour, 1; the exact text lies above it and must
  // give 1 + 2^-23.
  EXPECT_EQ(nearMidpoint->At(0).GetDouble(), 1.0 + 0x1p-24);
  EXPECT_EQ(nearMidpoint->At(0).GetFloat(), std::nextafter(1.0f, 2.0f));

  // Escapes decode to UTF-8 and encode back.
  const auto text = ParseJsonDocument(R"(["caf\u00e9 \ud83d\ude00 \"q\" \\ \/ \b\f\n\r\t \u0001"])");
  ASSERT_TRUE(text) << text.error();
  // The surrogate pair joins into one code point: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
  EXPECT_EQ(text->At(0).GetString(), "café 😀 \"q\" \\ / \b\f\n\r\t \x01");
  // Only quotes, backslashes and control characters are escaped again; the slash and the non-ASCII
  // letters are written as they are.
  EXPECT_EQ(*WriteJsonDocument(*text), R"(["café 😀 \"q\" \\ / \b\f\n\r\t \u0001"])");
}

TEST(JsonDocument, BuildsAndEditsTrees) {
  JsonValue root = JsonValue::MakeObject();
  root.Set("name", JsonValue::FromString("Tank"));
  // Written as 0.1, so the value is still treated as a float; widened to double it would print as
  // 0.10000000149011612.
  root.Set("speed", JsonValue::FromFloat(0.1f));
  root.Set("mass", JsonValue::FromDouble(0.1));
  // Set returns a reference to the stored member, so the appends below change the array inside
  // root and not a copy.
  JsonValue& list = root.Set("list", JsonValue::MakeArray());
  list.Append(JsonValue::FromInt(-5));
  list.Append(JsonValue::FromBool(false));
  list.Append(JsonValue::MakeNull());
  // The lookup itself adds nothing to root: the written text has no "absent" key.
  list.Append(root["absent"]);  // Missing is written as null
  root.Set("name", JsonValue::FromString("Tiger"));  // replaced in place
  EXPECT_EQ(*WriteJsonDocument(root), R"({"name":"Tiger","speed":0.1,"mass":0.1,"list":[-5,false,null,null]})");
  EXPECT_TRUE(root.Remove("speed"));
  EXPECT_FALSE(root.Remove("speed"));
  EXPECT_EQ(*WriteJsonDocument(root), R"({"name":"Tiger","mass":0.1,"list":[-5,false,null,null]})");

  JsonValue notObject = JsonValue::FromInt(3);
  notObject.Set("a", JsonValue::FromInt(1));  // becomes an object
  EXPECT_EQ(*WriteJsonDocument(notObject), R"({"a":1})");
  EXPECT_EQ(*WriteJsonDocument(JsonValue::MakeObject(), 2), "{}");

  // A Missing value inside an array became null above, but as the whole document it is refused.
  EXPECT_FALSE(WriteJsonDocument(JsonValue()));
  EXPECT_FALSE(WriteJsonDocument(JsonValue::FromDouble(std::numeric_limits<double>::infinity())));
  // Set returns the new member, so the document written here is the bare string and not the
  // object. \xC0\x80 is an overlong form of the zero character, which UTF-8 forbids.
  const auto bad = WriteJsonDocument(JsonValue::MakeObject().Set("k", JsonValue::FromString("\xC0\x80")));
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("not valid UTF-8"), std::string::npos);
}

TEST(JsonLimits, DepthIsCountedOutsideStringsOnly) {
  const JsonLimits limits{.maxBytes = 1 << 20, .maxDepth = 8};
  EXPECT_TRUE(CheckJsonLimits(std::string(8, '[') + std::string(8, ']'), limits));
  EXPECT_FALSE(CheckJsonLimits(std::string(9, '[') + std::string(9, ']'), limits));
  // Square and curly brackets share one count, here nine. The text is not valid JSON, which does
  // not matter because this check only measures.
  EXPECT_FALSE(CheckJsonLimits("[{[{[{[{[1]}]}]}]}]", limits));
  // Brackets inside strings, also after escaped quotes, do not count.
  const std::string inString = R"(["\"[[[[[[[[[[[[[[[[\\", "{{{{{{{{{{{{"])";
  EXPECT_TRUE(CheckJsonLimits(inString, limits));
  EXPECT_TRUE(ParseJsonDocument(inString, limits));

  // The default: 64 levels.
  EXPECT_TRUE(ParseJsonDocument(std::string(64, '[') + std::string(64, ']')));
  const auto deep = ParseJsonDocument(std::string(100000, '['));
  ASSERT_FALSE(deep);
  // Offsets start at 0: bytes 0 to 63 open the 64 allowed levels and byte 64 is one too many. The
  // missing closing brackets are not what gets reported.
  EXPECT_EQ(deep.error(), "nesting deeper than 64 levels at byte 64");
}

TEST(ParseJson, GivesNlohmannTreesOrClearErrors) {
  const auto ok = ParseJson("\xEF\xBB\xBF{\"a\":[1,2],\"a\":\"last\"}");
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ((*ok)["a"], "last");

  struct Case { std::string text; std::string error; };
  const Case cases[] = {
      {"{\"a\":1", "parse error at line 1, column 7: syntax error while parsing object - unexpected end of input; "
                   "expected '}'"},
      {"{\n  \"a\": tru\n}", "parse error at line 3, column 0: syntax error while parsing value - invalid literal"},
      {"[1,]", "parse error at line 1, column 4"},
      {"", "empty input: no JSON value"},
      {std::string(65, '{'), "nesting deeper than 64 levels at byte 64"},
      {"[1] [2]", "parse error at line 1, column 5"},
  };
  for (const Case& c : cases) {
    const auto r = ParseJson(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().substr(0, c.error.size()), c.error) << r.error();
  }
  const auto big = ParseJson("[" + std::string(200, ' ') + "]", JsonLimits{.maxBytes = 100});
  ASSERT_FALSE(big);
  // 200 spaces and two brackets make 202 bytes.
  EXPECT_EQ(big.error(), "input of 202 bytes is larger than the limit of 100 bytes");
}

}  // namespace
}  // namespace tb

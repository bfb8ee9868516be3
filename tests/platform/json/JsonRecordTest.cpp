/*
 * Turns plain structs into compact JSON with ToJson and back with FromJson, and checks the text,
 * the values and the errors. Each struct's static Fields() pairs JSON names with member pointers;
 * that list sets the key order when writing and the names matched when reading, and structs nest
 * through vectors. Both calls return either success or an error text, which for a bad field holds
 * its path, such as containers[0].skins[0].isOpened. A failed read must leave the target as it
 * was, so the error tests fill it beforehand or compare it with its defaults.
 */
#include "platform/json/JsonRecord.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace tb {
namespace {

// Stays an aggregate so that tests can write {"Desert", true}; the member order is therefore part
// of how it is used.
struct SkinJson {
  std::string skinName;
  bool isOpened = false;
  // Pointers to members belong to no instance, so one constant list serves each object that is
  // read or written.
  static constexpr auto Fields() {
    return std::tuple{JsonField{"skinName", &SkinJson::skinName}, JsonField{"isOpened", &SkinJson::isOpened}};
  }
};

struct SkinsContainerJson {
  std::vector<SkinJson> skins;
  std::string containerName;
  std::string currentSkin;
  static constexpr auto Fields() {
    return std::tuple{JsonField{"skins", &SkinsContainerJson::skins},
                      JsonField{"containerName", &SkinsContainerJson::containerName},
                      JsonField{"currentSkin", &SkinsContainerJson::currentSkin}};
  }
};

struct SkinsDataJson {
  std::vector<SkinsContainerJson> containers;
  static constexpr auto Fields() { return std::tuple{JsonField{"containers", &SkinsDataJson::containers}}; }
};

enum class Mode { Off = 0, Free = 1, Locked = 2 };

// Several defaults are deliberately not zero (count 7, ratio 0.5, name "default", scale 1,1,1), so
// a test can tell a field that was left alone from one that was cleared.
struct Everything {
  bool flag = false;
  int count = 7;
  int64_t big = 0;
  uint16_t small = 0;
  float ratio = 0.5f;
  double precise = 0;
  std::string name = "default";
  Mode mode = Mode::Off;
  Vector2 anchor{0, 0};
  Vector3 rotation{0, 0, 0};
  Vector3 scale{1, 1, 1};
  Color tint;
  std::vector<int> ints;
  std::vector<float> floats;
  std::vector<bool> bools;
  std::vector<std::string> names;
  std::vector<SkinJson> skins;
  static constexpr auto Fields() {
    using E = Everything;
    // A new member must be listed here as well, or it would be neither written nor read.
    return std::tuple{JsonField{"flag", &E::flag},         JsonField{"count", &E::count},
                      JsonField{"big", &E::big},           JsonField{"small", &E::small},
                      JsonField{"ratio", &E::ratio},       JsonField{"precise", &E::precise},
                      JsonField{"name", &E::name},         JsonField{"mode", &E::mode},
                      JsonField{"anchor", &E::anchor},     JsonField{"rotation", &E::rotation},
                      JsonField{"scale", &E::scale},       JsonField{"tint", &E::tint},
                      JsonField{"ints", &E::ints},         JsonField{"floats", &E::floats},
                      JsonField{"bools", &E::bools},       JsonField{"names", &E::names},
                      JsonField{"skins", &E::skins}};
  }
};

TEST(JsonRecord, WritesCompactJsonInDeclarationOrder) {
  SkinsDataJson data;
  data.containers.push_back({{{"Desert", true}, {"Winter", false}}, "T-34", "Desert"});
  data.containers.push_back({{}, "Tiger \"II\"", ""});
  const auto json = ToJson(data);
  // Fatal on purpose: the lines below dereference json, which needs a value.
  ASSERT_TRUE(json) << json.error();
  EXPECT_EQ(*json,
            R"({"containers":[{"skins":[{"skinName":"Desert","isOpened":true},{"skinName":"Winter","isOpened":false}],)"
            R"("containerName":"T-34","currentSkin":"Desert"},{"skins":[],"containerName":"Tiger \"II\"","currentSkin":""}]})");

  SkinsDataJson back;
  ASSERT_TRUE(FromJson(*json, back));
  ASSERT_EQ(back.containers.size(), 2u);
  EXPECT_EQ(back.containers[0].skins[0].skinName, "Desert");
  EXPECT_TRUE(back.containers[0].skins[0].isOpened);
  EXPECT_FALSE(back.containers[0].skins[1].isOpened);
  EXPECT_EQ(back.containers[1].containerName, "Tiger \"II\"");
}

TEST(JsonRecord, RoundTripsEveryFieldKind) {
  Everything e;
  e.flag = true;
  e.count = -123456;
  // The hardest int64 to read: its magnitude, 9223372036854775808, is one more than the largest
  // positive value, so reading the digits first and negating afterwards would overflow.
  e.big = std::numeric_limits<int64_t>::min();
  e.small = 65535;
  e.ratio = 0.1f;
  e.precise = 0.1;
  // The space after \x01 is needed: a hex escape takes in every hex digit that follows, so
  // "\x01end" would swallow the e.
  e.name = "Привет, \"мир\"\n\t\\ \x01 end";
  e.mode = Mode::Locked;
  e.anchor = {-12.5f, 3e-5f};
  e.rotation = {0, 90, 359.9f};
  e.scale = {1, 2, 3};
  e.tint = Color(0.25f, 0.5f, 1, 0.75f);
  e.ints = {1, -2, 3};
  e.floats = {1.0f, 1e-7f, 3.4e38f};
  e.bools = {true, false};
  e.names = {"", "a"};
  e.skins = {{"S", true}};

  const auto json = ToJson(e);
  ASSERT_TRUE(json) << json.error();
  EXPECT_NE(json->find(R"("anchor":{"x":-12.5,"y":3e-05})"), std::string::npos) << *json;
  // Whole floats keep a fraction, so b is written as 1.0 and not 1.
  EXPECT_NE(json->find(R"("tint":{"r":0.25,"g":0.5,"b":1.0,"a":0.75})"), std::string::npos) << *json;
  // The search starts at "ints" because the name field, written earlier, has spaces in its own
  // text; none of the values from ints onwards contains one.
  EXPECT_EQ(json->find(' ', json->find("\"ints\"")), std::string::npos) << "compact output has no spaces";

  Everything back;
  back.ints = {9, 9, 9, 9};  // arrays are replaced, not merged
  const auto read = FromJson(*json, back);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(back.flag, e.flag);
  EXPECT_EQ(back.count, e.count);
  EXPECT_EQ(back.big, e.big);
  EXPECT_EQ(back.small, e.small);
  EXPECT_EQ(std::bit_cast<uint32_t>(back.ratio), std::bit_cast<uint32_t>(e.ratio));
  EXPECT_EQ(back.precise, e.precise);
  EXPECT_EQ(back.name, e.name);
  EXPECT_EQ(back.mode, e.mode);
  EXPECT_EQ(back.anchor, e.anchor);
  EXPECT_EQ(back.rotation, e.rotation);
  EXPECT_EQ(back.scale, e.scale);
  EXPECT_EQ(back.tint, e.tint);
  EXPECT_EQ(back.ints, e.ints);
  EXPECT_EQ(back.floats, e.floats);
  EXPECT_EQ(back.bools, e.bools);
  EXPECT_EQ(back.names, e.names);
  ASSERT_EQ(back.skins.size(), 1u);
  EXPECT_EQ(back.skins[0].skinName, "S");
}

TEST(JsonRecord, FloatsReadBackBitEqual) {
  struct Case { float value; const char* text; };
  // Each text is the short form that still reads back to the same float. The smallest denormal is
  // about 1.4e-45, yet 1e-45 is enough because no other float is nearer. Whole values such as
  // 16777216.0 keep their ".0", and negative zero keeps its sign.
  const Case cases[] = {
      {0.1f, "0.1"},     {1e-7f, "1e-07"},       {3.4e38f, "3.4e+38"}, {1.0f, "1.0"}, {-0.0f, "-0.0"},
      {123456.79f, "123456.79"}, {16777216.0f, "16777216.0"}, {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::min(), "1.1754944e-38"}, {std::numeric_limits<float>::denorm_min(), "1e-45"},
  };
  struct One {
    float v = 0;
    static constexpr auto Fields() { return std::tuple{JsonField{"v", &One::v}}; }
  };
  for (const Case& c : cases) {
    const auto json = ToJson(One{c.value});
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, std::string(R"({"v":)") + c.text + "}");
    // Starts at a value that is in none of the cases, so a read that stored nothing would show.
    One back{42};
    ASSERT_TRUE(FromJson(*json, back));
    // Bits are compared because -0.0f == 0.0f is true and would hide a lost sign.
    EXPECT_EQ(std::bit_cast<uint32_t>(back.v), std::bit_cast<uint32_t>(c.value)) << c.text;
  }

  // A sweep over random bit patterns: every finite float comes back exactly.
  std::mt19937 rng(7);
  std::vector<float> floats;
  // About one pattern in 256 has all exponent bits set and is infinity or NaN, which JSON cannot
  // hold; those are skipped and drawn again. The fixed seed makes each run test the same numbers.
  while (floats.size() < 20000) {
    const float f = std::bit_cast<float>(uint32_t(rng()));
    if (std::isfinite(f)) floats.push_back(f);
  }
  struct Many {
    std::vector<float> v;
    static constexpr auto Fields() { return std::tuple{JsonField{"v", &Many::v}}; }
  };
  const auto json = ToJson(Many{floats});
  ASSERT_TRUE(json);
  Many back;
  ASSERT_TRUE(FromJson(*json, back));
  ASSERT_EQ(back.v.size(), floats.size());
  // Fatal, so that the first mismatch ends the loop instead of printing thousands of failures.
  for (size_t i = 0; i < floats.size(); ++i)
    ASSERT_EQ(std::bit_cast<uint32_t>(back.v[i]), std::bit_cast<uint32_t>(floats[i])) << floats[i];
}

TEST(JsonRecord, ReadingIgnoresUnknownMembersKeepsDefaultsAndAcceptsBom) {
  const std::string text = "\xEF\xBB\xBF"
                           R"({"future":{"deep":[1,2,{"x":null}]},"containers":[{"containerName":"A","extra":5,)"
                           R"("skins":[{"isOpened":true}]}]})";
  SkinsDataJson data;
  const auto read = FromJson(text, data);
  // The unknown "future" member is skipped with all its nested content, and so is "extra", which
  // sits between known members.
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ(data.containers.size(), 1u);
  EXPECT_EQ(data.containers[0].containerName, "A");
  EXPECT_EQ(data.containers[0].currentSkin, "");
  ASSERT_EQ(data.containers[0].skins.size(), 1u);
  EXPECT_EQ(data.containers[0].skins[0].skinName, "");
  EXPECT_TRUE(data.containers[0].skins[0].isOpened);

  Everything e;
  ASSERT_TRUE(FromJson(R"({"count":3.0,"scale":{"y":5},"ratio":2})", e));
  EXPECT_EQ(e.count, 3);  // a whole number written with a fraction still reads as an int
  // A vector is read component by component: only y was given, so x and z keep the 1 from the
  // default.
  EXPECT_EQ(e.scale, Vector3(1, 5, 1));
  EXPECT_EQ(e.ratio, 2.0f);
  EXPECT_EQ(e.name, "default");
}

TEST(JsonRecord, BadInputIsAClearErrorAndChangesNothing) {
  struct Case { std::string text; std::string fragment; };
  // The texts are matched as fragments of the error. Column 28 is one past the 27 characters of
  // the cut-off input, and "not json" fails at its second letter, where "null" would need a u. In
  // the last case \xC3 opens a two-byte sequence but \x28 cannot continue one; those bytes sit in
  // an ordinary literal because a raw string would keep the escapes as text.
  const Case cases[] = {
      {R"({"containers":[{"skins":[{"skinName":"A","isOpened":"yes"}]}]})",
       "containers[0].skins[0].isOpened: expected a bool, found a string"},
      {R"({"containers":{}})", "containers: expected an array, found an object"},
      {R"([1,2])", "expected an object, found an array"},
      {R"({"containers":[{"skinName":)", "parse error at line 1, column 28"},
      {"not json", "parse error at line 1, column 2"},
      {"", "empty input"},
      {"\xEF\xBB\xBF  \n", "empty input"},
      {std::string(65, '[') + std::string(65, ']'), "nesting deeper than 64 levels"},
      {R"({"containers":[{"containerName":"caf)" "\xC3\x28" R"("}]})", "invalid string: ill-formed UTF-8 byte"},
  };
  for (const Case& c : cases) {
    SkinsDataJson data;
    // An existing entry makes a partly applied read visible, for example one that cleared the
    // array before it met the error.
    data.containers.push_back({{}, "kept", ""});
    const auto read = FromJson(c.text, data);
    ASSERT_FALSE(read) << c.text;
    EXPECT_NE(read.error().find(c.fragment), std::string::npos) << "error: " << read.error();
    ASSERT_EQ(data.containers.size(), 1u);
    EXPECT_EQ(data.containers[0].containerName, "kept");
  }

  struct NumberCase { std::string text; std::string fragment; };
  // The limits differ by stage: 1e39 fits a double and fails only when stored in the float field,
  // while 1e400 exceeds even a double and is refused as a number, with no field path in the
  // expected text. A null counts as a wrong type here, not as a missing member.
  const NumberCase numbers[] = {
      {R"({"count":3000000000})", "count: 3000000000 is out of range (-2147483648 to 2147483647)"},
      {R"({"small":-1})", "small: -1 is out of range (0 to 65535)"},
      {R"({"count":1.5})", "count: expected a whole number, found a number with a fraction"},
      {R"({"ratio":1e39})", "ratio: 1e+39 is out of float range"},
      {R"({"ratio":null})", "ratio: expected a number, found null"},
      {R"({"anchor":{"x":"1"}})", "anchor.x: expected a number, found a string"},
      {R"({"skins":[{"skinName":"a"},{"skinName":4}]})", "skins[1].skinName: expected a string, found a whole number"},
      {R"({"ratio":1e400})", "number overflow"},
  };
  for (const NumberCase& c : numbers) {
    Everything e;
    const auto read = FromJson(c.text, e);
    ASSERT_FALSE(read) << c.text;
    EXPECT_NE(read.error().find(c.fragment), std::string::npos) << "error: " << read.error();
    EXPECT_EQ(e.count, 7);
  }
}

TEST(JsonRecord, InputOverTheSizeLimitIsRefused) {
  SkinsDataJson data;
  const std::string text = R"({"containers":[)" + std::string(100, ' ') + "]}";
  const auto read = FromJson(text, data, JsonLimits{.maxBytes = 64});
  ASSERT_FALSE(read);
  // The 117 bytes are 15 for the opening text, 100 spaces and 2 closing brackets.
  EXPECT_NE(read.error().find("input of 117 bytes is larger than the limit of 64 bytes"), std::string::npos)
      << read.error();
  // The same text passes under the default limits, so size alone caused the refusal.
  EXPECT_TRUE(FromJson(text, data));
}

TEST(JsonRecord, NonFiniteFloatsAndBadTextCannotBeWritten) {
  Everything e;
  e.floats = {1, std::numeric_limits<float>::quiet_NaN()};
  auto json = ToJson(e);
  ASSERT_FALSE(json);
  EXPECT_EQ(json.error(), "floats[1]: infinity or NaN cannot be written as JSON");

  // Puts every field back to its default, so the infinity set next is the only bad value left.
  e = {};
  e.rotation.z = std::numeric_limits<float>::infinity();
  json = ToJson(e);
  ASSERT_FALSE(json);
  EXPECT_EQ(json.error(), "rotation.z: infinity or NaN cannot be written as JSON");

  SkinsDataJson data;
  // The byte \xFF never occurs in UTF-8. The valid skin in front proves that the reported index is
  // that of the failing element.
  data.containers.push_back({{{"ok", true}, {"bad\xFF", true}}, "c", ""});
  json = ToJson(data);
  ASSERT_FALSE(json);
  EXPECT_EQ(json.error(), "containers[0].skins[1].skinName: text is not valid UTF-8");
}

}  // namespace
}  // namespace tb

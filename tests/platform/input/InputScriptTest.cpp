/*
 * Parses input scripts from JSON text and checks the sorted actions they produce, or the
 * complaints about faulty ones. Nothing is played here: the tests end at the list of actions. A
 * valid script comes back ordered by time, while a faulty one gives no script at all, just one
 * text that names each bad action. The expected messages fix the wording, because a script's
 * writer has little else to go by.
 */
#include <gtest/gtest.h>

#include "platform/input/InputScript.h"
#include "platform/input/KeyCodes.h"

namespace tb::test {
namespace {

TEST(InputScripts, ParsesEveryActionAndSortsByTime) {
  const char* text = R"({"actions": [
    {"at": 2.0, "key_down": "Tab"},
    {"at": 0.5, "down": "Canvas/Button_Fire"},
    {"at": 0.5, "down": [200, 300], "finger": 1},
    {"at": 0.6, "move": [40, -10], "finger": 1, "over": 0.5},
    {"at": 1.2, "up": 1},
    {"at": 1.5, "tap": "Panel_Lock", "finger": 2},
    {"at": 2.1, "key_up": "escape"},
    {"at": 3, "screenshot": "shots/end.png"},
    {"at": 4, "quit": true}]})";
  Result<InputScript> s = InputScript::Parse(text, "s.json");
  ASSERT_TRUE(s) << s.error();
  // Fixes the count before the entries are indexed below.
  ASSERT_EQ(s->actions.size(), 9u);
  const auto& a = s->actions;
  EXPECT_EQ(a[0].verb, ScriptVerb::Down);
  EXPECT_EQ(a[0].widget, "Canvas/Button_Fire");
  // Index is the action's place in the file, counted from 0, not its place after sorting. Later
  // error messages can therefore still point at the right entry: the action at 2.0 s stands first
  // in the file but ends up at a[5].
  EXPECT_EQ(a[0].index, 1);
  EXPECT_EQ(a[1].point, Vector2(200, 300));  // equal times keep the file's order
  EXPECT_EQ(a[1].finger, 1);
  EXPECT_EQ(a[2].verb, ScriptVerb::Move);
  // The move's pair is stored as written, negative values included, since it is an offset from
  // where the finger is and not a target.
  EXPECT_EQ(a[2].point, Vector2(40, -10));
  EXPECT_DOUBLE_EQ(a[2].over, 0.5);
  EXPECT_EQ(a[3].verb, ScriptVerb::Up);
  // For "up" the value itself is the finger number, while the other touch actions take it from a
  // separate "finger" field.
  EXPECT_EQ(a[3].finger, 1);
  EXPECT_EQ(a[4].verb, ScriptVerb::Tap);
  EXPECT_EQ(a[4].finger, 2);
  EXPECT_EQ(a[5].verb, ScriptVerb::KeyDown);
  // Key names are matched without regard to case: the script writes "Tab" here and "escape" for
  // the next key.
  EXPECT_EQ(a[5].keyCode, KeyCode::Tab);
  EXPECT_EQ(a[6].keyCode, KeyCode::Escape);
  // A screenshot keeps its file name in text; the folder part is allowed.
  EXPECT_EQ(a[7].text, "shots/end.png");
  EXPECT_EQ(a[8].verb, ScriptVerb::Quit);
}

TEST(InputScripts, ErrorsNameTheFileTheActionAndTheField) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The rows cover the whole script, then a single action, then a single field. The index counts
  // from 0, so a good action before the one with "down": [1] makes the message say action 1. A
  // field can be unknown everywhere, like "speed", or known but wrong for its verb, like "over" on
  // "up", and the two have different messages. Screenshot names are limited to .png and may not
  // contain "..", which keeps a script from climbing out of the output folder by that route. The
  // last row is broken JSON and has no action to name.
  const Case cases[] = {
      {R"([])", "s.json: a script is an object with an \"actions\" array"},
      {R"({"actions": [], "speed": 2})", "s.json: unknown key \"speed\""},
      {R"({"actions": [{"at": 1}]})", "s.json: action 0: needs one of down, move, up, tap"},
      {R"({"actions": [{"down": "A"}]})", "s.json: action 0, field \"at\": is missing"},
      {R"({"actions": [{"at": -1, "down": "A"}]})", "s.json: action 0, field \"at\": must not be negative"},
      {R"({"actions": [{"at": "soon", "down": "A"}]})", "s.json: action 0, field \"at\": must be a number"},
      {R"({"actions": [{"at": 0, "down": "A"}, {"at": 1, "down": [1]}]})",
       "s.json: action 1, field \"down\": must be an array of two numbers [x, y]"},
      {R"({"actions": [{"at": 0, "down": 5}]})", "s.json: action 0, field \"down\": must name a widget or give a point"},
      {R"({"actions": [{"at": 0, "up": -1}]})", "s.json: action 0, field \"up\": must be a finger number from 0 to 63"},
      {R"({"actions": [{"at": 0, "key_down": "hyperspace"}]})",
       "s.json: action 0, field \"key_down\": \"hyperspace\" is not a key name"},
      {R"({"actions": [{"at": 0, "up": 0, "over": 1}]})",
       "s.json: action 0, field \"over\": does not belong to a \"up\" action"},
      {R"({"actions": [{"at": 0, "tap": "A", "down": "B"}]})", "s.json: action 0: has both \"down\" and \"tap\""},
      {R"({"actions": [{"at": 0, "screenshot": "../../etc/x.png"}]})",
       "s.json: action 0, field \"screenshot\": must not contain \"..\""},
      {R"({"actions": [{"at": 0, "screenshot": "shot.jpg"}]})",
       "s.json: action 0, field \"screenshot\": must be a file name ending in .png"},
      {R"({"actions": [{"at": 0, "quit": false}]})", "s.json: action 0, field \"quit\": must be true"},
      {R"({"actions": [{"at": 0, "quit": true, "speed": 1}]})", "s.json: action 0, field \"speed\": is not an action field"},
      {R"({"actions": [{"at": 0, "quit": true})", "s.json: parse error"},
  };
  for (const Case& c : cases) {
    Result<InputScript> s = InputScript::Parse(c.json, "s.json");
    ASSERT_FALSE(s) << c.json;
    // A part of the error is enough, as one text may list several faults.
    EXPECT_NE(s.error().find(c.message), std::string::npos) << "got: " << s.error() << "\nwanted: " << c.message;
  }
  // Every faulty action is listed, one line each.
  Result<InputScript> s = InputScript::Parse(R"({"actions": [{"at": 0, "up": "x"}, {"at": 0}, {"at": 1, "quit": true}]})", "s.json");
  // The third action is valid, but two faults are enough to refuse the whole script.
  ASSERT_FALSE(s);
  EXPECT_NE(s.error().find("action 0"), std::string::npos);
  // The newline in front shows that the second fault starts its own line, with the file name
  // repeated, so each line can be read alone.
  EXPECT_NE(s.error().find("\ns.json: action 1"), std::string::npos);
}

}  // namespace
}  // namespace tb::test

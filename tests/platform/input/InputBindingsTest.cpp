/*
 * Loads the bindings that ship with the game and looks up what each desktop key and mouse button
 * does, then feeds Parse a list of faulty texts and checks the message for each. The first test
 * guards the data and the second guards the parser's wording, so a failure in one does not point
 * at the other.
 */
#include <gtest/gtest.h>

#include "platform/input/InputBindings.h"
#include "platform/input/KeyCodes.h"

namespace tb::test {
namespace {

TEST(InputBindingsFile, TheShippedBindingsLoadAndCoverTheDesktopControls) {
  Result<InputBindings> b = InputBindings::Load("InputBindings");
  ASSERT_TRUE(b) << b.error();
  // Returns the control of the first binding that matches both source and code. The source has to
  // be compared too, since a key and a mouse button can have the same number.
  auto controlOf = [&](BindingSource source, int code) -> std::string {
    for (const InputBinding& x : b->bindings)
      if (x.source == source && x.code == code) return x.control;
    // An empty string stands for no binding, which the last check of this test relies on.
    return "";
  };
  // Several keys may lead to one control, as w and up do here, so the lookup goes from key to
  // control and not the other way.
  EXPECT_EQ(controlOf(BindingSource::Key, KeyCodeFromName("w")), "Button_Forward");
  EXPECT_EQ(controlOf(BindingSource::Key, KeyCodeFromName("up")), "Button_Forward");
  EXPECT_EQ(controlOf(BindingSource::Key, KeyCodeFromName("s")), "Button_Backward");
  EXPECT_EQ(controlOf(BindingSource::Key, KeyCodeFromName("a")), "Button_Left");
  EXPECT_EQ(controlOf(BindingSource::Key, KeyCodeFromName("right")), "Button_Right");
  EXPECT_EQ(controlOf(BindingSource::Key, KeyCode::Space), "Button_Stop");
  EXPECT_EQ(controlOf(BindingSource::Key, KeyCodeFromName("f")), "Button_Fire");
  EXPECT_EQ(controlOf(BindingSource::Key, KeyCodeFromName("left ctrl")), "Button_Fire");
  // Mouse button 1 is the right button; 0 is the left.
  EXPECT_EQ(controlOf(BindingSource::MouseButton, 1), "Button_Aim");
  EXPECT_EQ(controlOf(BindingSource::Key, KeyCodeFromName("p")), "Button_Pause");
  // Tab, O, F12 and Escape are read by the game as keys, not bound to controls.
  for (const char* key : {"tab", "o", "f12", "escape"}) EXPECT_EQ(controlOf(BindingSource::Key, KeyCodeFromName(key)), "") << key;
}

TEST(InputBindingsFile, ErrorsNameTheEntryAndTheField) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Messages go from general to specific: the file, then the binding counted from 0, then the
  // field. A good entry comes before "wubble" so that the index in the message has to be 1 and
  // cannot be a constant. Each binding needs one input and one effect, so leaving out either is
  // reported with the list of choices. "lefttrigger-" fails although stick axes accept a minus,
  // because a trigger moves one way from rest.
  const Case cases[] = {
      {R"({"bindings": {}})", "b.json: \"bindings\" must be an array"},
      {R"({"bindings": [], "deadZone": 1})", "b.json: unknown key \"deadZone\""},
      {R"({"bindings": [], "axisThreshold": 2})", "b.json: \"axisThreshold\" must be a number between 0 and 1"},
      {R"({"bindings": [{"key": "w"}]})", "b.json: binding 0: needs exactly one of \"control\", \"pressKey\""},
      {R"({"bindings": [{"control": "X"}]})", "b.json: binding 0: needs exactly one of \"key\", \"mouse\", \"gamepad\""},
      {R"({"bindings": [{"key": "w", "control": "A"}, {"key": "wubble", "control": "A"}]})",
       "b.json: binding 1, field \"key\": \"wubble\" is not a key name"},
      {R"({"bindings": [{"mouse": "fourth", "control": "A"}]})",
       "b.json: binding 0, field \"mouse\": \"fourth\" is not left, right or middle"},
      {R"({"bindings": [{"gamepad": "lefttrigger-", "control": "A"}]})",
       "b.json: binding 0, field \"gamepad\": \"lefttrigger-\" is not a gamepad button or axis"},
      {R"({"bindings": [{"key": "q", "pressKey": "tab"}]})",
       "b.json: binding 0, field \"pressKey\": only gamepad inputs can act as keys"},
      {R"({"bindings": [{"key": "q", "control": 3}]})", "b.json: binding 0, field \"control\": must be a non-empty string"},
      {R"({"bindings": [{"key": "q", "control": "A", "repeat": true}]})", "b.json: binding 0: unknown field \"repeat\""},
  };
  for (const Case& c : cases) {
    Result<InputBindings> b = InputBindings::Parse(c.json, "b.json");
    // Stops at the first text that parses, because error() is read next and belongs to a failed
    // result.
    ASSERT_FALSE(b) << c.json;
    // Searches for the message as a part of the error, so Parse may add text around it without
    // breaking the test.
    EXPECT_NE(b.error().find(c.message), std::string::npos) << "got: " << b.error() << "\nwanted: " << c.message;
  }
}

}  // namespace
}  // namespace tb::test

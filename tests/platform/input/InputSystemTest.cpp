/*
 * Drives the input system frame by frame: a test queues raw pointer, key, mouse and gamepad
 * events, or sets a script, then calls Step and reads the result through the static Input queries.
 * Queued events show up only after that Step, and one-frame states such as Began, GetKeyDown and
 * control events must be read before the next one. Bindings turn keys, buttons and axes into named
 * control events, and a capture takes a press before it reaches them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/KeyCodes.h"
#include "platform/time/Time.h"
#include "support/WorldFixture.h"

namespace tb::test {
namespace {

// Puts an InputSystem into the fixture's world and offers helpers that flatten the current frame's
// touches and control events into pairs, so that a whole frame, order included, can be compared at
// once.
class InputFrames : public WorldFixture {
 protected:
  InputFrames() {
    InputSystemSettings s;
    // With no bindings asset named, the controls a test sees come from the table it passes to
    // Bind.
    s.bindingsAsset.clear();
    input_ = world().AddSystem(std::make_unique<InputSystem>(s));
  }
  static std::vector<std::pair<int, TouchPhase>> Touches() {
    std::vector<std::pair<int, TouchPhase>> out;
    for (const Touch& t : Input::touches()) out.emplace_back(t.fingerId, t.phase);
    return out;
  }
  // A failed ASSERT here leaves only this helper, not the calling test, which then goes on without
  // the new bindings.
  void Bind(const char* json) {
    Result<InputBindings> b = InputBindings::Parse(json, "test");
    ASSERT_TRUE(b) << b.error();
    input_->SetBindings(std::move(*b));
  }
  static std::vector<std::pair<std::string, bool>> Controls() {
    std::vector<std::pair<std::string, bool>> out;
    for (const ControlEvent& e : Input::controlEvents()) out.emplace_back(std::string(e.control), e.pressed);
    return out;
  }
  // Not owned: the world holds the system, and this is the pointer AddSystem handed back.
  InputSystem* input_;
};

using P = TouchPhase;
using List = std::vector<std::pair<int, TouchPhase>>;

TEST_F(InputFrames, TouchesKeepArrivalOrderAndAgeThroughTheirPhases) {
  input_->QueuePointerDown(5, {10, 10});
  input_->QueuePointerDown(1, {20, 20});
  Step();
  EXPECT_EQ(Touches(), (List{{5, P::Began}, {1, P::Began}}));
  input_->QueuePointerMove(1, {25, 18});
  Step();
  EXPECT_EQ(Touches(), (List{{5, P::Stationary}, {1, P::Moved}}));
  // GetTouch takes a position in the touch list, not a finger id; finger 1 just happens to be
  // second here. The delta is (25, 18) - (20, 20) = (5, -2).
  EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vector2(5, -2));
  EXPECT_EQ(Input::GetTouch(1).position, Vector2(25, 18));
  input_->QueuePointerUp(5);
  Step();
  EXPECT_EQ(Touches(), (List{{5, P::Ended}, {1, P::Stationary}}));
  EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vector2(0, 0));
  // An ended touch stays listed for one frame, so game code can see it lift, and is gone after the
  // next Step.
  Step();
  EXPECT_EQ(Touches(), (List{{1, P::Stationary}}));
  // A finger that touches and lifts within one frame is seen down for one frame first.
  input_->QueuePointerDown(2, {1, 1});
  input_->QueuePointerUp(2);
  Step();
  EXPECT_EQ(Touches(), (List{{1, P::Stationary}, {2, P::Began}}));
  Step();
  EXPECT_EQ(Touches(), (List{{1, P::Stationary}, {2, P::Ended}}));
}

TEST_F(InputFrames, TheMouseIsFingerZeroAndKeysAnswerByNameAndCode) {
  input_->QueueMouseButton(0, true, {300, 200});
  input_->QueueKey("escape", true);
  Step();
  EXPECT_EQ(Touches(), (List{{0, P::Began}}));
  EXPECT_TRUE(Input::GetKeyDown("escape"));
  EXPECT_TRUE(Input::GetKeyDown(27));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  input_->QueueMouseMove({310, 190});
  Step();
  EXPECT_FALSE(Input::GetKeyDown("escape"));
  // Names are matched without regard to case, and GetKey stays true while held, where GetKeyDown
  // has already gone false.
  EXPECT_TRUE(Input::GetKey("Escape"));
  EXPECT_EQ(Input::GetTouch(0).phase, P::Moved);
  input_->QueueKey(KeyCode::Escape, false);
  input_->QueueMouseButton(0, false, {310, 190});
  Step();
  EXPECT_TRUE(Input::GetKeyUp("escape"));
  EXPECT_FALSE(Input::GetKey("escape"));
  EXPECT_EQ(Touches(), (List{{0, P::Ended}}));
  EXPECT_FALSE(Input::GetKeyDown("no such key"));
}

TEST_F(InputFrames, BindingsPressControlsOnceWhileAnySourceHoldsThem) {
  // "lefty-" is the negative half of the left stick's vertical axis, so -0.9 counts as pressed at
  // a threshold of 0.5 and -0.2 does not. "pressKey" feeds a key's state instead of a control.
  Bind(R"({"axisThreshold": 0.5, "bindings": [
      {"key": "w", "control": "Button_Forward"}, {"key": "up", "control": "Button_Forward"},
      {"gamepad": "lefty-", "control": "Button_Forward"}, {"mouse": "right", "control": "Button_Aim"},
      {"gamepad": "rightshoulder", "pressKey": "tab"}]})");
  using C = std::vector<std::pair<std::string, bool>>;
  input_->QueueKey("w", true);
  input_->QueueKey("up", true);
  input_->QueueGamepadAxis(1, -0.9f);
  Step();
  // Three sources go down in one frame, yet the control reports a single press.
  EXPECT_EQ(Controls(), (C{{"Button_Forward", true}}));
  input_->QueueKey("w", false);
  input_->QueueGamepadAxis(1, -0.2f);  // back inside the threshold
  Step();
  // "w" and the stick have let go, but "up" still holds the control, so no release is due.
  EXPECT_EQ(Controls(), C{});
  input_->QueueKey("up", false);
  input_->QueueMouseButton(1, true, {0, 0});
  Step();
  EXPECT_EQ(Controls(), (C{{"Button_Forward", false}, {"Button_Aim", true}}));
  EXPECT_TRUE(Input::touches().empty());  // the right button is no finger
  input_->QueueGamepadButton(10, true);   // SDL's right shoulder acts as the Tab key
  Step();
  EXPECT_TRUE(Input::GetKeyDown("tab"));
  input_->QueueGamepadButton(10, false);
  Step();
  EXPECT_TRUE(Input::GetKeyUp("tab"));
}

// A key let go in the frame it went down presses its control for that frame and releases it in
// the next, as a finger lifted within a frame is seen down first; pressed again before that
// release it simply stays held.
TEST_F(InputFrames, AControlTappedWithinOneFrameIsHeldForThatFrame) {
  Bind(R"({"bindings": [{"key": "f", "control": "Button_Fire"}, {"key": "p", "control": "Button_Pause"}]})");
  using C = std::vector<std::pair<std::string, bool>>;
  input_->QueueKey("f", true);
  input_->QueueKey("f", false);
  Step();
  EXPECT_EQ(Controls(), (C{{"Button_Fire", true}}));
  // The key reports down and up in the same frame; only the control's release waits for the next
  // one.
  EXPECT_TRUE(Input::GetKeyDown("f"));
  EXPECT_TRUE(Input::GetKeyUp("f"));
  input_->QueueKey("p", true);
  Step();
  // The release owed from the last frame comes before this frame's new press.
  EXPECT_EQ(Controls(), (C{{"Button_Fire", false}, {"Button_Pause", true}}));
  Step();
  EXPECT_EQ(Controls(), C{});
  input_->QueueKey("p", false);
  // Down, up, down within one frame leaves the key held at its end, so the control gives one press
  // and owes no release.
  input_->QueueKey("f", true);
  input_->QueueKey("f", false);
  input_->QueueKey("f", true);
  Step();
  EXPECT_EQ(Controls(), (C{{"Button_Pause", false}, {"Button_Fire", true}}));
  Step();
  EXPECT_EQ(Controls(), C{}) << "held down again: no release";
  input_->QueueKey("f", false);
  Step();
  EXPECT_EQ(Controls(), (C{{"Button_Fire", false}}));
}

TEST_F(InputFrames, ScriptActionsRunAtTheirTimeInUnscaledSeconds) {
  // "move" is an offset spread over "over" seconds: from (100, 100) by (40, 20) it passes (120,
  // 110) at 0.15 and ends at (140, 120) at 0.2. A Step advances 0.025 s.
  Result<InputScript> s = InputScript::Parse(R"({"actions": [
      {"at": 0.05, "down": [100, 100], "finger": 3},
      {"at": 0.1, "move": [40, 20], "finger": 3, "over": 0.1},
      {"at": 0.25, "up": 3},
      {"at": 0.25, "key_down": "o"},
      {"at": 0.3, "quit": true}]})", "s.json");
  ASSERT_TRUE(s) << s.error();
  input_->SetScript(std::move(*s));
  Time::SetTimeScale(0);  // a pause does not shift the script
  Step();                 // t = 0.025
  EXPECT_TRUE(Input::touches().empty());
  Step();  // 0.05
  EXPECT_EQ(Touches(), (List{{3, P::Began}}));
  Step(2);  // 0.1: the move starts, nothing of it done yet
  // Index 0 is the first touch in the list, which here is finger 3.
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 100));
  Step(2);  // 0.15: half way
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(120, 110));
  EXPECT_EQ(Input::GetTouch(0).phase, P::Moved);
  Step(2);  // 0.2: done
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(140, 120));
  Step();   // 0.225
  EXPECT_EQ(Input::GetTouch(0).phase, P::Stationary);
  Step();   // 0.25
  EXPECT_EQ(Touches(), (List{{3, P::Ended}}));
  EXPECT_TRUE(Input::GetKeyDown("o"));
  EXPECT_FALSE(world().quitRequested());
  Step(2);
  EXPECT_TRUE(world().quitRequested());
  EXPECT_TRUE(input_->scriptFinished());
  // The time scale is set through a static call, so it is put back rather than left at 0 for later
  // tests.
  Time::SetTimeScale(1);
}

TEST_F(InputFrames, ScriptScreenshotsGoToTheHandlerAndUnknownWidgetsAreReported) {
  // Both actions are due at time 0, so the first Step runs them, and the failed tap does not hold
  // back the screenshot. The message counts actions from 0, which makes the tap action 1.
  Result<InputScript> s = InputScript::Parse(
      R"({"actions": [{"at": 0, "screenshot": "a.png"}, {"at": 0, "tap": "Nowhere"}]})", "s.json");
  ASSERT_TRUE(s) << s.error();
  input_->SetScript(std::move(*s));
  std::vector<std::string> shots;
  input_->SetScreenshotHandler([&](const std::string& p) { shots.push_back(p); });
  // A locator that finds nothing stands for a screen without the widget; the tap must then be
  // logged and create no touch.
  input_->SetWidgetLocator([](std::string_view) { return std::nullopt; });
  log::Capture capture;
  log::SetEchoToStderr(false);
  Step();
  log::SetEchoToStderr(true);
  EXPECT_EQ(shots, (std::vector<std::string>{"a.png"}));
  EXPECT_TRUE(capture.Contains("s.json: action 1: no active widget is named \"Nowhere\""));
  EXPECT_TRUE(Input::touches().empty());
}

TEST_F(InputFrames, ACaptureTakesTheNextPressAwayFromTheGameAndTheBindings) {
  Bind(R"({"bindings": [{"key": "f", "control": "Button_Fire"}, {"gamepad": "a", "control": "Button_Fire"},
                        {"gamepad": "righttrigger", "control": "Button_Fire"}]})");
  InputBinding a, trigger;
  // Parsing fills in the code for each source name, and the cases below queue events with those
  // codes. The lambdas hold a and trigger by reference, so both must outlive the loop.
  ASSERT_TRUE(ParseGamepadSource("a", a));
  ASSERT_TRUE(ParseGamepadSource("righttrigger", trigger));
  struct Case {
    const char* what;
    std::function<void(bool down)> press;
    BindingSource source;
    std::string name;
  };
  const Case cases[] = {
      {"a bound key", [&](bool d) { input_->QueueKey("f", d); }, BindingSource::Key, "f"},
      {"the quit key", [&](bool d) { input_->QueueKey("escape", d); }, BindingSource::Key, "escape"},
      {"a bound pad button", [&](bool d) { input_->QueueGamepadButton(a.code, d); }, BindingSource::GamepadButton, "a"},
      {"a trigger", [&](bool d) { input_->QueueGamepadAxis(trigger.code, d ? 1.0f : 0.0f); }, BindingSource::GamepadAxis,
       "righttrigger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    input_->BeginCapture();
    c.press(true);
    Step();
    EXPECT_FALSE(Input::anyKeyDown());
    EXPECT_TRUE(Controls().empty()) << "the press reached a binding";
    // The first press closes the capture by itself. The binding then waits in TakeCaptured, which
    // hands it over once and is empty afterwards.
    EXPECT_FALSE(input_->capturing());
    std::optional<InputBinding> taken = input_->TakeCaptured();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->source, c.source);
    EXPECT_EQ(taken->sourceName, c.name);
    EXPECT_FALSE(input_->TakeCaptured()) << "handed out once";
    // The release belongs to the captured press and must be swallowed too, or the game would see a
    // key go up that it never saw go down.
    c.press(false);
    Step();
    EXPECT_TRUE(Controls().empty()) << "the release reached a binding";
    EXPECT_FALSE(Input::GetKeyUp("f") || Input::GetKeyUp("escape"));
    // With the capture closed the same press works as before.
    c.press(true);
    Step();
    if (c.source == BindingSource::Key) {
      EXPECT_TRUE(Input::anyKeyDown());
    }
    // Escape has no entry in the bindings above, so it reaches the key state but presses no
    // control.
    if (c.name != "escape") {
      EXPECT_EQ(Controls(), (std::vector<std::pair<std::string, bool>>{{"Button_Fire", true}}));
    }
    // Let go and step before the next case, or a Button_Fire still held or just released would
    // spoil its check for no control events.
    c.press(false);
    Step();
  }
  // Pointers pass while a capture waits; a cancelled capture takes nothing.
  input_->BeginCapture();
  input_->QueuePointerDown(3, {5, 5});
  Step();
  EXPECT_EQ(Touches(), (List{{3, P::Began}}));
  // Cancelling before a key arrives leaves nothing to collect, and the next press of "f" goes to
  // the game as usual.
  input_->CancelCapture();
  input_->QueueKey("f", true);
  Step();
  EXPECT_TRUE(Input::GetKeyDown("f"));
  EXPECT_FALSE(input_->TakeCaptured());
}

}  // namespace
}  // namespace tb::test

// What enters the input phase is captured in order and, played back into a fresh input system,
// gives every frame the same touches, keys and control presses; playback shuts out other input;
// rumble requests are kept as the last request, clamped, with or without a gamepad.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Screen.h"
#include "platform/time/Time.h"
#include "support/WorldFixture.h"

namespace tb::test {
namespace {

// The input state a frame sees, as text, for comparing frames.
std::string StateText() {
  // Tab is 9 and Escape is 27. The w key is left out of the text, so its effect shows through the
  // control events. Floats are printed with {}, which gives the shortest text that reads back to
  // the same value, so equal texts mean equal positions. Input is global state: call this after
  // the frame it should describe and before the next one.
  std::string s;
  for (const Touch& t : Input::touches())
    s += fmt::format("touch {} {} ({},{}) d({},{}); ", t.fingerId, int(t.phase), t.position.x, t.position.y,
                     t.deltaPosition.x, t.deltaPosition.y);
  for (int key : {int('f'), 9, 27}) s += fmt::format("key {} {}{}{}; ", key, Input::GetKey(key), Input::GetKeyDown(key), Input::GetKeyUp(key));
  for (const ControlEvent& c : Input::controlEvents()) s += fmt::format("control {} {}; ", c.control, c.pressed);
  s += fmt::format("mouse {} ({},{}) {}; screen {}x{}", Input::mousePresent(), Input::mousePosition().x,
                   Input::mousePosition().y, Input::GetMouseButton(1), Screen::width(), Screen::height());
  return s;
}

std::unique_ptr<InputSystem> MakeInput() {
  InputSystemSettings s;
  // With no asset named, the shipped bindings stay out and the tests depend on just the four
  // bindings parsed below.
  s.bindingsAsset.clear();
  auto input = std::make_unique<InputSystem>(s);
  Result<InputBindings> b = InputBindings::Parse(
      R"({"axisThreshold": 0.5, "bindings": [{"key": "w", "control": "Button_Forward"},
          {"gamepad": "lefty-", "control": "Button_Forward"}, {"mouse": "right", "control": "Button_Aim"},
          {"gamepad": "rightshoulder", "pressKey": "tab"}]})",
      "test");
  EXPECT_TRUE(b) << b.error();
  input->SetBindings(std::move(*b));
  return input;
}

TEST(InputCapture, CapturedFramesPlayBackToTheSameInputState) {
  // The recording runs at this size; playback begins at another, so the size has to travel with
  // the input to make the texts match.
  Screen::SetSize(1280, 720);
  struct Frame {
    std::vector<InputEvent> input;
    std::string state;
  };
  // Lives outside the block below, because the recording world is destroyed at its end and
  // playback must start from a fresh one.
  std::vector<Frame> recorded;
  {
    World world;
    // The world takes ownership; the pointer is valid as long as the world is.
    InputSystem* input = world.AddSystem(MakeInput());
    Result<InputScript> script = InputScript::Parse(R"({"actions": [
        {"at": 0.05, "down": [100, 100], "finger": 3},
        {"at": 0.1, "move": [40, 20], "finger": 3, "over": 0.1},
        {"at": 0.1, "key_down": "f"}, {"at": 0.2, "key_up": "f"},
        {"at": 0.25, "up": 3}, {"at": 0.3, "tap": [5, 5]}]})",
                                                    "script");
    ASSERT_TRUE(script) << script.error();
    input->SetScript(std::move(*script));
    // Sixteen frames of 0.025 s make 0.4 s, enough for the tap at 0.3 s to begin and end.
    for (int frame = 0; frame < 16; ++frame) {
      // Live input is mixed with the script on purpose. In frame 3 the w key goes up while the
      // stick, at -0.9 since frame 2, still holds Button_Forward, so the control is released in
      // frame 8 when the axis returns to 0. Gamepad button 10 acts as Tab, and mouse button 0
      // becomes finger 0.
      switch (frame) {
        case 1: input->QueueKey("w", true), input->QueuePointerDown(1, {640, 360}); break;
        case 2: input->QueueGamepadAxis(1, -0.9f), input->QueuePointerMove(1, {650, 355}); break;
        case 3: input->QueueMouseButton(1, true, {300, 200}), input->QueueKey("w", false); break;
        case 4: input->QueueGamepadButton(10, true), input->QueueMouseMove({310, 190}); break;
        case 5: input->QueueGamepadButton(10, false), input->QueuePointerUp(1); break;
        case 7: input->QueueMouseButton(0, true, {20, 30}), input->QueueMouseMove({25, 35}); break;
        case 8: input->QueueMouseButton(0, false, {25, 35}), input->QueueGamepadAxis(1, 0); break;
        default: break;
      }
      world.Frame(0.025f);
      // frameInput() is a view into the input system, so its events are copied into recorded
      // before the next frame.
      const std::span<const InputEvent> in = input->frameInput();
      recorded.push_back({{in.begin(), in.end()}, StateText()});
    }
  }
  // Queued events come first, as they were queued, then the script's actions with their positions.
  EXPECT_EQ(recorded[1].input, (std::vector<InputEvent>{{InputEventKind::Key, int('w'), true},
                                                        {InputEventKind::PointerDown, 1, true, 0, {640, 360}},
                                                        {InputEventKind::PointerDown, 3, true, 0, {100, 100}}}));

  // A different size from the recording. The playback world gets no script: the script's touches
  // were captured as plain pointer events, such as finger 3 going down in frame 1, at 0.05 s.
  Screen::SetSize(640, 480);
  World world;
  InputSystem* input = world.AddSystem(MakeInput());
  input->SetPlayback(true);
  for (size_t frame = 0; frame < recorded.size(); ++frame) {
    if (frame == 0) {
      // The recorded screen comes with the input; a playback ignores input from elsewhere.
      const InputEvent screen{InputEventKind::ScreenSize, 1280, false, 720};
      // The screen event carries the width in its code and the height in its value. Play is called
      // a second time for this frame below, so calls must add to the frame's input; replacing it
      // would leave the screen at 640x480.
      input->Play({&screen, 1});
      // This touch must leave no trace. If it got through, finger 7 would appear in the state text
      // of frame 0.
      input->QueuePointerDown(7, {1, 1});
    }
    // Play has to come before Frame, which consumes the events.
    input->Play(recorded[frame].input);
    world.Frame(0.025f);
    EXPECT_EQ(StateText(), recorded[frame].state) << "frame " << frame;
  }
}

TEST(InputCapture, ReleaseAllAndQuitArePartOfTheInput) {
  World world;
  InputSystem* input = world.AddSystem(MakeInput());
  // Pressed as live input before playback is switched on, so the release below has to act on a key
  // that playback did not press itself.
  input->QueueKey("w", true);
  world.Frame(0.025f);
  ASSERT_TRUE(Input::GetKey("w"));
  input->SetPlayback(true);
  const InputEvent events[] = {{InputEventKind::ReleaseAll}, {InputEventKind::MousePresence, 0, true}, {InputEventKind::Quit}};
  input->Play(events);
  world.Frame(0.025f);
  EXPECT_FALSE(Input::GetKey("w"));
  // A release of everything counts as an ordinary key release for this frame, so code waiting for
  // GetKeyUp still sees it.
  EXPECT_TRUE(Input::GetKeyUp("w"));
  EXPECT_TRUE(Input::mousePresent());
  EXPECT_TRUE(world.quitRequested());
  // Played events are reported by frameInput() as well, so a playback could be captured in turn.
  EXPECT_EQ(input->frameInput().size(), 3u);
}

TEST(InputCapture, RumbleKeepsTheLastRequestClampedWithoutAGamepad) {
  World world;
  InputSystem* input = world.AddSystem(MakeInput());
  // Nothing is reported before the first request, which differs from a request of zero strength.
  EXPECT_FALSE(input->lastRumble());
  using R = InputSystem::RumbleRequest;
  struct Case {
    float low, high;
    int ms;
    R expected;
  } cases[] = {
      {0.25f, 0.5f, 120, {0.25f, 0.5f, 120}},
      {2.0f, -1.0f, 20000, {1.0f, 0.0f, 10000}},
      {std::nanf(""), 1.0f, -5, {0.0f, 1.0f, 0}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Advances the frame so that each request has a new frame number, which the stored request
    // must carry.
    world.Frame(0.025f);
    input->Rumble(c.low, c.high, c.ms);
    R expected = c.expected;
    expected.frame = Time::frameCount();
    ASSERT_TRUE(input->lastRumble());
    EXPECT_EQ(*input->lastRumble(), expected);
    EXPECT_EQ(input->rumbleCount(), ++n);
  }
}

}  // namespace
}  // namespace tb::test

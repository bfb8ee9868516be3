/*
 * Checks that named touch button messages set and clear the static pressing flags of
 * Key_Bindings_CS. One table pairs the prefix of a message with the flag it drives, and the
 * fixture uses that table to clear the flags around a test and to count those set. The tests put a
 * Touch_Pad_Event_Listener_CS on an object, send it messages by name and read the flags directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Key_Bindings_CS.h"
#include "core/Touch_Pad_Event_Listener_CS.h"
#include "support/WorldFixture.h"

namespace tb::test {
namespace {

struct ButtonCase {
  const char* button;
  bool* flag;
};

const ButtonCase kButtons[] = {
    {"Forward", &Key_Bindings_CS::IsForwardButtonPressing}, {"Backward", &Key_Bindings_CS::IsBackwardButtonPressing},
    {"Left", &Key_Bindings_CS::IsLeftButtonPressing},       {"Right", &Key_Bindings_CS::IsRightButtonPressing},
    {"Stop", &Key_Bindings_CS::IsStopButtonPressing},       {"Lock", &Key_Bindings_CS::IsLockButtonPressing},
    {"Aim", &Key_Bindings_CS::IsAimButtonPressing},         {"Fire", &Key_Bindings_CS::IsFireButtonPressing},
    {"Camera", &Key_Bindings_CS::IsCameraButtonPressing},   {"Zoom", &Key_Bindings_CS::IsZoomButtonPressing},
    {"Pause", &Key_Bindings_CS::IsPauseButtonPressing},
};

class TouchPad : public WorldFixture {
 protected:
  TouchPad() {
    // The flags are static, so a value left by an earlier test would otherwise still be set here
    // and upset PressedCount.
    for (const ButtonCase& c : kButtons) *c.flag = false;
  }
  ~TouchPad() override {
    for (const ButtonCase& c : kButtons) *c.flag = false;
  }
  int PressedCount() const {
    int n = 0;
    // Counting over the whole table shows that a message touched no other flag: a count of 1
    // beside a true flag rules out a wrong second one.
    for (const ButtonCase& c : kButtons) n += *c.flag ? 1 : 0;
    return n;
  }
};

// The operations are reached by name, as the buttons' pointer events call them.
TEST_F(TouchPad, EachPressSetsOnlyItsFlagAndItsReleaseClearsIt) {
  GameObject* pad = Make("TouchControls");
  pad->AddComponent<Touch_Pad_Event_Listener_CS>();
  for (const ButtonCase& c : kButtons) {
    SCOPED_TRACE(c.button);
    // The name is put together from the table, so "Forward" sends "ForwardButtonDown".
    pad->SendMessage(std::string(c.button) + "ButtonDown");
    EXPECT_TRUE(*c.flag);
    EXPECT_EQ(PressedCount(), 1);
    pad->SendMessage(std::string(c.button) + "ButtonDown");  // a second press changes nothing
    EXPECT_TRUE(*c.flag);
    pad->SendMessage(std::string(c.button) + "ButtonUp");
    EXPECT_FALSE(*c.flag);
    EXPECT_EQ(PressedCount(), 0);
  }
}

TEST_F(TouchPad, FlagsAreClassWideAndOutliveTheListener) {
  GameObject* pad = Make("TouchControls");
  pad->AddComponent<Touch_Pad_Event_Listener_CS>();
  pad->SendMessage("FireButtonDown");
  pad->SendMessage("LeftButtonDown");
  Destroy(pad);
  Step();
  EXPECT_TRUE(Key_Bindings_CS::IsFireButtonPressing);
  EXPECT_TRUE(Key_Bindings_CS::IsLeftButtonPressing);
  // Another listener (the next scene's controls) releases them.
  GameObject* next = Make("TouchControls");
  next->AddComponent<Touch_Pad_Event_Listener_CS>();
  next->SendMessage("FireButtonUp");
  next->SendMessage("LeftButtonUp");
  EXPECT_EQ(PressedCount(), 0);
}

}  // namespace
}  // namespace tb::test

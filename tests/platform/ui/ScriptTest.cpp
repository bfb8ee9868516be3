/*
 * Runs an input script against widgets named in it and checks that their handlers fire at the
 * scripted times. The script gives names or paths, not coordinates, so the touch position has to
 * come from the widget's place on the scaled canvas.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/input/Input.h"

namespace tb::test {
namespace {

using ScriptedUi = UiFixture;

TEST_F(ScriptedUi, AScriptPressesButtonsByNameAndPathAndTheirHandlersRun) {
  GameObject* canvas = MakeCanvas("TouchControls");
  canvas->AddComponent<CanvasScaler>()->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;  // 800 x 600 reference
  GameObject* pad = Make("Touch_Pad");
  auto* probe = pad->AddComponent<PadProbe>();
  // The fire button in the lower-right corner, placed by anchors.
  GameObject* fire = MakeUi("Button_Fire", canvas);
  RectTransform& rt = Rt(fire);
  rt.SetAnchorMin({1, 0});
  rt.SetAnchorMax({1, 0});
  rt.SetPivot({1, 0});
  rt.SetSizeDelta({120, 120});
  rt.SetAnchoredPosition({-20, 20});
  fire->AddComponent<Image>();
  auto* trigger = fire->AddComponent<EventTrigger>();
  trigger->Add("pointerDown", CallOf(pad, "FireButtonDown"));
  trigger->Add("pointerUp", CallOf(pad, "FireButtonUp"));
  GameObject* other = MakeImageBox("Button_Other", canvas, 0, 0, 100, 100);
  auto* button = other->AddComponent<Button>();
  button->onClick.calls.push_back(CallOf(pad, "Clicked"));

  Screen::SetSize(1600, 1200);  // twice the reference: the button is 240 px, centred 160 px from the corner
  // "up" gives the finger to lift, the one that "down" set with "finger".
  Result<InputScript> script = InputScript::Parse(R"({"actions": [
      {"at": 0.05, "down": "Button_Fire", "finger": 1},
      {"at": 0.1, "up": 1},
      {"at": 0.15, "tap": "TouchControls/Button_Other"}]})", "press.json");
  ASSERT_TRUE(script) << script.error();
  input_->SetScript(std::move(*script));
  // Frames last 25 ms, so two of them reach the action at 0.05 s.
  Step(2);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"FireButtonDown"}));
  ASSERT_EQ(Input::touchCount(), 1);
  // The right edge is at 1600 - 20 * 2 = 1560, and half of 240 px further left is 1440.
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(1600 - 160, 160));
  Step(2);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"FireButtonDown", "FireButtonUp"}));
  // The tap falls due in the second frame; its release and click need one more.
  Step(3);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"FireButtonDown", "FireButtonUp", "Clicked"}));
  EXPECT_TRUE(input_->scriptFinished());
}

}  // namespace
}  // namespace tb::test

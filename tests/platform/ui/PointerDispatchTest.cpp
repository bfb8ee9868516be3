/*
 * Checks how pointer input travels from the input queue to widgets. A test queues downs, moves and
 * ups per finger, runs a frame with Step, and compares the event order that each Recorder logged;
 * queued input is delivered by Step, while Raycast can be asked directly once the widgets are laid
 * out. Later tests replace the Recorder with an EventTrigger that calls PadProbe methods by name,
 * driven by touches, by bound keys and by a scene built from JSON. The expected lists are exact,
 * so an extra, missing or reordered event fails a test.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include <nlohmann/json.hpp>

#include "platform/scenes/SceneLoader.h"

namespace tb::test {
namespace {

// Records the pointer events it receives.
class Recorder : public Component, public PointerHandler {
  TB_COMPONENT(Recorder, Component)
 public:
  // Mask returned by pointerEvents(). A test narrows it to make the widget decline some kinds of
  // event, such as drags.
  unsigned handles = kAllPointerEvents;
  std::vector<std::string> events;
  std::vector<Vector2> dragDeltas;
  unsigned pointerEvents() const override { return handles; }
  void OnPointerEnter(PointerEventData&) override { events.push_back("enter"); }
  void OnPointerExit(PointerEventData&) override { events.push_back("exit"); }
  // Down and up carry the pointer id, so a log also shows which finger caused them.
  void OnPointerDown(PointerEventData& e) override { events.push_back("down" + std::to_string(e.pointerId)); }
  void OnPointerUp(PointerEventData& e) override { events.push_back("up" + std::to_string(e.pointerId)); }
  void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
  void OnBeginDrag(PointerEventData&) override { events.push_back("beginDrag"); }
  void OnDrag(PointerEventData& e) override {
    events.push_back("drag");
    // Kept apart from the log so that movement can be compared as numbers; entry i belongs to the
    // i-th "drag".
    dragDeltas.push_back(e.delta);
  }
  void OnEndDrag(PointerEventData&) override { events.push_back("endDrag"); }
  void OnDrop(PointerEventData&) override { events.push_back("drop"); }
};
TB_DEFINE_COMPONENT(Recorder)

using Events = std::vector<std::string>;

class PointerDispatch : public UiFixture {
 protected:
  // The Image gives the pointer something to hit, and the Recorder sits on the same object, so the
  // object hit is also the one that logs.
  Recorder* Widget(std::string name, GameObject* parent, float x, float y, float w, float h) {
    return MakeImageBox(std::move(name), parent, x, y, w, h)->AddComponent<Recorder>();
  }
};

TEST_F(PointerDispatch, TheTopMostTargetGetsThePress) {
  GameObject* low = MakeCanvas("Low", 0);
  GameObject* high = MakeCanvas("High", 5);
  Recorder* back = Widget("Back", low, 0, 0, 400, 400);
  Recorder* front = Widget("Front", low, 100, 100, 100, 100);        // later sibling: on top of Back
  Recorder* onHigh = Widget("OnHigh", high, 150, 150, 100, 100);     // higher sorting order: on top of both
  GameObject* glass = MakeImageBox("Glass", low, 0, 0, 800, 600);    // covers everything of Low, but
  glass->GetComponent<Image>()->SetRaycastTarget(false);             // lets pointers through
  // Index 0 puts Glass beneath Back and Front. The point that proves it lets pointers through is
  // therefore (600, 500), where no other widget lies and the result must be null.
  glass->transform().SetSiblingIndex(0);
  Step();

  struct Case {
    Vector2 at;
    GameObject* expected;
  };
  // (50, 50) lies in Back alone, (120, 120) in Back and Front, and (170, 170) in all three, since
  // OnHigh spans 150 to 250 on both axes.
  const Case cases[] = {{{50, 50}, &back->gameObject()},
                        {{120, 120}, &front->gameObject()},
                        {{170, 170}, &onHigh->gameObject()},
                        {{600, 500}, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(ui_->Raycast(c.at), c.expected) << c.at.x << "," << c.at.y;

  // A canvas group that does not block raycasts lets them reach what lies below.
  high->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  // No Step in between: the query must see the changed group at once.
  EXPECT_EQ(ui_->Raycast({170, 170}), &front->gameObject());
  // An inactive widget is not hit.
  front->gameObject().SetActive(false);
  EXPECT_EQ(ui_->Raycast({120, 120}), &back->gameObject());

  Down(0, {50, 50});
  Step();
  EXPECT_EQ(back->events, (Events{"enter", "down0"}));
  // Raycast only asks and sends no events: OnHigh was hit by a query above, yet its log is still
  // empty.
  EXPECT_TRUE(onHigh->events.empty());
}

TEST_F(PointerDispatch, SeveralFingersAtOnceEachWithItsOwnWidget) {
  GameObject* canvas = MakeCanvas();
  Recorder* left = Widget("Left", canvas, 0, 0, 100, 100);
  Recorder* right = Widget("Right", canvas, 300, 0, 100, 100);
  Step();
  Down(1, {50, 50});
  Down(2, {350, 50});
  Step();
  EXPECT_EQ(left->events, (Events{"enter", "down1"}));
  EXPECT_EQ(right->events, (Events{"enter", "down2"}));
  Up(2);  // the second finger lifts first; the first one stays down
  Step();
  // Lifting ends the hover too, so "exit" follows the click although the finger never moved off
  // the widget.
  EXPECT_EQ(right->events, (Events{"enter", "down2", "up2", "click", "exit"}));
  EXPECT_EQ(left->events, (Events{"enter", "down1"}));
  // Finger 1 must keep its own press state after finger 2 has gone. The assertion guards the
  // dereference on the next line.
  ASSERT_NE(ui_->pointer(1), nullptr);
  EXPECT_EQ(ui_->pointer(1)->pointerPress.get(), &left->gameObject());
  Up(1);
  Step();
  EXPECT_EQ(left->events.back(), "exit");
  // The state of a finger lasts only as long as its touch; after the lift the lookup gives null.
  EXPECT_EQ(ui_->pointer(1), nullptr);
}

TEST_F(PointerDispatch, PointerUpGoesToThePressedWidgetAndClicksOnlyOverIt) {
  GameObject* canvas = MakeCanvas();
  Recorder* a = Widget("A", canvas, 0, 0, 100, 100);
  // The slide below covers 300 px, far beyond the drag threshold, so with the drag bits set the
  // logs would hold drag entries as well.
  a->handles = kPointerDown | kPointerUp | kPointerClick | kPointerEnter | kPointerExit;  // no drags
  Recorder* b = Widget("B", canvas, 300, 0, 100, 100);
  b->handles = a->handles;
  Step();
  Down(0, {50, 50});
  Step();
  MoveTo(0, {350, 50});  // slides over B and is lifted there
  Step();
  Up(0);
  Step();
  // A was pressed, so it gets the up even though the finger is over B by then; it gets no click
  // because the finger is no longer over it.
  EXPECT_EQ(a->events, (Events{"enter", "down0", "exit", "up0"}));
  EXPECT_EQ(b->events, (Events{"enter", "exit"}));  // neither the up nor a click

  // Pressed and lifted within one frame: the finger is down for one frame, then it clicks.
  a->events.clear();
  Down(0, {50, 50});
  Up(0);
  Step();
  EXPECT_EQ(a->events, (Events{"enter", "down0"}));
  Step();
  // No new input was queued for this frame: the up left over from the frame before is delivered
  // now.
  EXPECT_EQ(a->events, (Events{"enter", "down0", "up0", "click", "exit"}));
}

TEST_F(PointerDispatch, DragsBeginPastTheThresholdAndFollowThePointer) {
  GameObject* canvas = MakeCanvas();
  Recorder* pad = Widget("Pad", canvas, 0, 0, 400, 400);
  Recorder* target = Widget("Target", canvas, 500, 0, 100, 100);
  Step();
  Down(3, {100, 100});
  Step();
  MoveTo(3, {105, 100});  // 5 px: under the 10 px threshold
  Step();
  EXPECT_EQ(pad->events, (Events{"enter", "down3"}));
  // About 32 px from the press point, so the drag starts; "beginDrag" and the first "drag" both
  // arrive in this frame.
  MoveTo(3, {130, 110});
  Step();
  MoveTo(3, {550, 50});  // dragged out and dropped on Target
  Step();
  Up(3);
  Step();
  // Leaving the pad does not end its drag: "exit" comes first, then the same frame's "drag". On
  // release the pad gets "up3" before "endDrag", and no click.
  EXPECT_EQ(pad->events, (Events{"enter", "down3", "beginDrag", "drag", "exit", "drag", "up3", "endDrag"}));
  ASSERT_EQ(pad->dragDeltas.size(), 2u);
  // Measured from (105, 100), the last position, and not from the press at (100, 100): the 5 px
  // moved under the threshold are not added to the first drag.
  EXPECT_EQ(pad->dragDeltas[0], Vector2(25, 10));  // movement since the frame before
  EXPECT_EQ(pad->dragDeltas[1], Vector2(420, -60));
  EXPECT_EQ(target->events, (Events{"enter", "drop", "exit"}));
}

TEST_F(PointerDispatch, EventTriggerCallsNamedOperationsOnItsTarget) {
  GameObject* canvas = MakeCanvas();
  GameObject* pad = Make("Touch_Pad");
  auto* probe = pad->AddComponent<PadProbe>();
  GameObject* button = MakeImageBox("Button_Forward", canvas, 0, 0, 100, 100);
  auto* trigger = button->AddComponent<EventTrigger>();
  trigger->Add("pointerDown", CallOf(pad, "ForwardButtonDown"));
  trigger->Add("pointerUp", CallOf(pad, "ForwardButtonUp"));
  EventCall withInt = CallOf(pad, "SetAmount");
  // "int" passes the fixed intValue stored in the call, whatever the event was.
  withInt.argument = "int";
  withInt.intValue = 7;
  trigger->Add("click", withInt);
  EventCall withValue = CallOf(pad, "OnVector");
  // "value" passes what the event itself carries, here the pointer position: (40, 60) arrives as
  // (40, 60, 0).
  withValue.argument = "value";
  trigger->Add("pointerDown", withValue);
  Step();
  Down(0, {40, 60});
  Step();
  Up(0);
  Step();
  // Calls on the same event run in the order they were added, and the click comes after the up.
  EXPECT_EQ(probe->calls, (Events{"ForwardButtonDown", "OnVector", "ForwardButtonUp", "SetAmount(7)"}));
  EXPECT_EQ(probe->lastVector, Vector3(40, 60, 0));

  // A call of an operation the target lacks is a set-up error, reported once.
  log::Capture capture;
  // The warning is expected, so it is kept off stderr; the echo is global and is switched back on
  // below.
  log::SetEchoToStderr(false);
  trigger->Add("pointerDown", CallOf(pad, "NoSuchOperation"));
  // Two presses run into the missing operation twice, but the count below must still be 1.
  for (int i = 0; i < 2; ++i) {
    Down(0, {40, 60});
    Step();
    Up(0);
    Step();
  }
  log::SetEchoToStderr(true);
  EXPECT_EQ(capture.Count(log::Level::Warning), 1);
  EXPECT_TRUE(capture.Contains("NoSuchOperation"));
  EXPECT_TRUE(capture.Contains("Button_Forward"));
}

TEST_F(PointerDispatch, KeyBindingsPressTheWidgetOfTheirControlByName) {
  GameObject* canvas = MakeCanvas();
  GameObject* pad = Make("Touch_Pad");
  auto* probe = pad->AddComponent<PadProbe>();
  GameObject* button = MakeImageBox("Button_Fire", canvas, 0, 0, 100, 100);
  auto* trigger = button->AddComponent<EventTrigger>();
  trigger->Add("pointerDown", CallOf(pad, "FireButtonDown"));
  trigger->Add("pointerUp", CallOf(pad, "FireButtonUp"));
  // A widget lying on top does not matter: the binding names its widget.
  MakeImageBox("Cover", canvas, 0, 0, 800, 600);
  // Both keys are bound to one control, which stays pressed while at least one of them is held.
  Result<InputBindings> bindings = InputBindings::Parse(
      R"({"bindings": [{"key": "f", "control": "Button_Fire"}, {"key": "left ctrl", "control": "Button_Fire"}]})", "test");
  ASSERT_TRUE(bindings) << bindings.error();
  input_->SetBindings(std::move(*bindings));
  Step();
  input_->QueueKey("f", true);
  Step();
  input_->QueueKey("left ctrl", true);  // a second key on the same control: still one press
  Step();
  // "left ctrl" is still down, so letting go of "f" must not release the button; the release comes
  // with the last key.
  input_->QueueKey("f", false);
  Step();
  EXPECT_EQ(probe->calls, (Events{"FireButtonDown"}));
  input_->QueueKey("left ctrl", false);
  Step();
  EXPECT_EQ(probe->calls, (Events{"FireButtonDown", "FireButtonUp"}));
}

TEST_F(PointerDispatch, ATouchControlsSceneWiresItsTriggersByPath) {
  // The scene form of the same wiring: references by path inside the trigger entries.
  const char* scene = R"({"objects": [
    {"name": "Touch_Pad", "components": [{"type": "PadProbe"}]},
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "Button_Forward",
       "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                       "anchoredPosition": [20, 20], "sizeDelta": [80, 80]},
                      {"type": "Image", "sprite": "RoundedRect", "imageType": 1, "color": [1, 1, 1, 0.5]},
                      {"type": "EventTrigger", "triggers": [
                        {"event": "pointerDown", "target": "Touch_Pad", "operation": "ForwardButtonDown"},
                        {"event": "pointerUp", "target": "Touch_Pad", "operation": "ForwardButtonUp"}]}]}]}]})";
  Result<std::vector<GameObject*>> built = SceneLoader::BuildScene(nlohmann::json::parse(scene), "touch.json");
  ASSERT_TRUE(built) << built.error();
  Step();
  auto* probe = world().FindObjectOfType<PadProbe>();
  ASSERT_NE(probe, nullptr);
  // The button spans 20 to 100 on both axes, so this is its centre.
  Down(0, {60, 60});
  Step();
  Up(0);
  Step();
  EXPECT_EQ(probe->calls, (Events{"ForwardButtonDown", "ForwardButtonUp"}));

  // A trigger naming an event that does not exist is a set-up error naming the object.
  log::Capture capture;
  log::SetEchoToStderr(false);
  // The event name is misspelt on purpose.
  const char* bad = R"({"objects": [{"name": "Bad", "components": [{"type": "RectTransform"}, {"type": "EventTrigger",
      "triggers": [{"event": "pointerDonw", "target": null, "operation": "X"}]}]}]})";
  // The scene still builds: a bad trigger entry is reported in the log and does not fail the load.
  ASSERT_TRUE(SceneLoader::BuildScene(nlohmann::json::parse(bad), "bad.json"));
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("EventTrigger on Bad, trigger 0: \"pointerDonw\" is not one of"));
}

}  // namespace
}  // namespace tb::test

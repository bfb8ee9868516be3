// The layout editor's left-handed preset and named layouts, chosen by tapping the editor's
// buttons in a battle the way a finger does, and kept across a restart of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

#include "content/ContentFixture.h"
#include "layout_editor/bl_LayoutCustomizer.h"
#include "layout_editor/bl_ModifiableLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace tb::test {
namespace {

// Compares snapshots of the touch controls' screen rectangles taken before and after presets,
// drags, saves and loads. Boxes gathers one snapshot by name, and OpenLayouts leads from a running
// battle through the pause screen to the layouts panel, so it needs the battle unpaused and the
// editor closed. A second Start within a test stands for the restart: what still holds after it
// must have been stored. The last suite opens the same panel once per language to check its texts.
constexpr const char* kEditor = "Layout_Editor/Content";
constexpr const char* kPanel = "Layout_Editor/Content/Layouts_Panel";
// These buttons are children of Drive_Pad, so moving the pad carries them along. ScreenBox also
// uses this list to choose the path.
const char* const kPadButtons[] = {"Button_Forward", "Button_Backward", "Button_Left", "Button_Right", "Button_Stop"};
// These lie directly under Touch_Controls and move independently of the pad.
const char* const kOutside[] = {"Button_Aim", "Button_Fire", "Button_Zoom", "Button_Pause"};

struct Box {
  float xMin, xMax, yMin, yMax;
  // Exact comparison, with no tolerance. It lets whole snapshots be compared with EXPECT_EQ; where
  // small rounding is acceptable the tests use ExpectNear.
  bool operator==(const Box&) const = default;
};

class LayoutPresetsPlay : public ContentFixture {
 protected:
  // Opposite corners 0 and 2 give the lower and upper edges, which describes the rectangle fully
  // as long as it is not rotated. A missing object fails the test and yields a box of zeros.
  Box ScreenBox(const std::string& name) {
    // The name is a std::string, so the search compares the text and not the pointers.
    const bool onPad = std::find(std::begin(kPadButtons), std::end(kPadButtons), name) != std::end(kPadButtons);
    GameObject* go = world().FindObject(std::string(onPad ? "Touch_Controls/Drive_Pad/" : "Touch_Controls/") + name);
    EXPECT_NE(go, nullptr) << name;
    auto* rect = go ? dynamic_cast<RectTransform*>(&go->transform()) : nullptr;
    if (!rect) return {};
    Vector3 c[4];
    rect->GetWorldCorners(c);
    return {c[0].x, c[2].x, c[0].y, c[2].y};
  }
  // Keyed by name, so two snapshots can be compared as a whole or looked up control by control.
  std::map<std::string, Box> Boxes() {
    std::map<std::string, Box> out;
    out["Drive_Pad"] = ScreenBox("Drive_Pad");
    for (const char* n : kPadButtons) out[n] = ScreenBox(n);
    for (const char* n : kOutside) out[n] = ScreenBox(n);
    return out;
  }
  bool Shown(const std::string& path) {
    GameObject* go = world().FindObject(path);
    return go && go->activeInHierarchy();
  }
  // From the battle's pause screen into the editor and its layouts panel.
  void OpenLayouts() {
    Tap("Button_Pause");
    Tap("Pause_Screen/Panel/Button_Edit_Controls");
    ASSERT_TRUE(Shown(kEditor));
    Tap(std::string(kEditor) + "/Toolbar/Button_Layouts");
    ASSERT_TRUE(Shown(kPanel));
  }
  // A missing button is reported as a failure as well as returning false, so a check that a button
  // is disabled cannot pass merely because the button is not there.
  bool Interactable(const std::string& button) {
    GameObject* go = world().FindObject(std::string(kPanel) + "/" + button);
    Button* b = go ? go->GetComponent<Button>() : nullptr;
    EXPECT_NE(b, nullptr) << button;
    return b && b->interactable();
  }
};

void ExpectNear(const Box& a, const Box& b, float eps = 0.05f) {
  EXPECT_NEAR(a.xMin, b.xMin, eps);
  EXPECT_NEAR(a.xMax, b.xMax, eps);
  EXPECT_NEAR(a.yMin, b.yMin, eps);
  EXPECT_NEAR(a.yMax, b.yMax, eps);
}

TEST_F(LayoutPresetsPlay, TheLeftHandedLayoutAppliedInTheEditorIsMirroredAfterARestart) {
  Start("Battle_Training");
  // Measured before the editor is opened; every later position in this test is worked out from it.
  const std::map<std::string, Box> authored = Boxes();
  // The mirror formula below needs the screen's width in the same units as the boxes.
  const float width = 1280;
  OpenLayouts();
  Tap(std::string(kPanel) + "/Button_Left_Handed");
  // Choosing a preset only changes the controls on screen; Apply is what keeps it for the next
  // start.
  Tap(std::string(kEditor) + "/Toolbar/Button_Apply");
  EXPECT_FALSE(Shown(kEditor));

  Start("Battle_Training");
  const std::map<std::string, Box> now = Boxes();
  // Mirroring swaps the edges, so the new left edge comes from the old right one. On a width of
  // 1280, a box from 100 to 300 becomes one from 980 to 1180; heights stay as they are.
  auto mirrored = [&](const Box& b) { return Box{width - b.xMax, width - b.xMin, b.yMin, b.yMax}; };
  // The pad and the controls outside it lie at their mirror images.
  for (const char* n : {"Drive_Pad", "Button_Aim", "Button_Fire", "Button_Zoom", "Button_Pause"}) {
    SCOPED_TRACE(n);
    ExpectNear(now.at(n), mirrored(authored.at(n)));
  }
  // The pad's buttons moved with it, each keeping its place on the pad.
  const float shift = now.at("Drive_Pad").xMin - authored.at("Drive_Pad").xMin;
  EXPECT_GT(shift, 400);
  for (const char* n : kPadButtons) {
    SCOPED_TRACE(n);
    const Box& a = authored.at(n);
    // The buttons are shifted, not mirrored one by one. Mirroring them would exchange Left and
    // Right under the player's thumb.
    ExpectNear(now.at(n), Box{a.xMin + shift, a.xMax + shift, a.yMin, a.yMax});
  }
  EXPECT_LT(now.at("Button_Left").xMax, now.at("Button_Right").xMin) << "Left stays left of Right";
  EXPECT_GT(now.at("Button_Left").xMin, width / 2) << "the pad is on the right";
  EXPECT_LT(now.at("Button_Fire").xMax, width / 2) << "the fire cluster is on the left";

  // Default brings back the authored layout.
  OpenLayouts();
  Tap(std::string(kPanel) + "/Button_Default");
  Tap(std::string(kEditor) + "/Toolbar/Button_Apply");
  // Read straight after Apply, without another start, so the running battle itself must show the
  // authored places again.
  for (const auto& [name, box] : Boxes()) {
    SCOPED_TRACE(name);
    ExpectNear(box, authored.at(name));
  }
}

TEST_F(LayoutPresetsPlay, ASavedLayoutComesBackWithEqualRectanglesAfterSwitchingToDefault) {
  Start("Battle_Training");
  const std::map<std::string, Box> authored = Boxes();
  OpenLayouts();
  // An empty slot can be neither loaded nor deleted; its buttons become usable only after Save.
  EXPECT_FALSE(Interactable("Slot_2/Button_Load")) << "nothing saved yet";
  EXPECT_FALSE(Interactable("Slot_2/Button_Delete"));
  // A layout of the player's own: the left-handed one with the pad dragged up by its backdrop.
  Tap(std::string(kPanel) + "/Button_Left_Handed");
  Tap(std::string(kPanel) + "/Button_Close");
  const std::string padMark = std::string("Drive_Pad") + bl_ModifiableLayout::kMarkSuffix;
  const Box pad = ScreenBox("Drive_Pad");
  // The point has to miss the buttons, since a press on one of their marks would drag that button
  // instead of the pad.
  const Vector2 corner(pad.xMin + 40, pad.yMin + 40);  // on the backdrop, beside the buttons
  PressAt(corner);
  // A single move by (-20, 30) relative to the pressed point, so the pad's lower edge should rise
  // by 30.
  input->QueuePointerMove(0, corner + Vector2(-20, 30));
  Step();
  Lift();
  EXPECT_NEAR(ScreenBox("Drive_Pad").yMin, pad.yMin + 30, 1);
  // Compares the button's height above the pad's lower edge with the authored one, which is
  // independent of where the pad now stands.
  EXPECT_NEAR(ScreenBox("Button_Forward").yMin - ScreenBox("Drive_Pad").yMin,
              authored.at("Button_Forward").yMin - authored.at("Drive_Pad").yMin, 0.05f)
      << "the buttons go with their pad";
  // Marks are separate objects from the controls. One left behind would make the next press on the
  // button miss it.
  EXPECT_NEAR(CentreOf(std::string("Button_Forward") + bl_ModifiableLayout::kMarkSuffix).y,
              CentreOf("Touch_Controls/Drive_Pad/Button_Forward").y, 0.5f)
      << "and so do their marks";
  Tap(std::string(kEditor) + "/Toolbar/Button_Layouts");
  Tap(std::string(kPanel) + "/Slot_2/Button_Save");
  EXPECT_TRUE(Interactable("Slot_2/Button_Load"));
  EXPECT_TRUE(Interactable("Slot_2/Button_Delete"));
  // Taken after the drag and the save, as the exact state the slot has to give back.
  const std::map<std::string, Box> saved = Boxes();

  // Going to Default first makes the load do real work; otherwise the controls would already be in
  // the saved places.
  Tap(std::string(kPanel) + "/Button_Default");
  EXPECT_EQ(Boxes(), authored);
  Tap(std::string(kPanel) + "/Slot_2/Button_Load");
  EXPECT_EQ(Boxes(), saved);
  // Drops the loaded layout from the battle but not the slot, which the next part relies on.
  Tap(std::string(kEditor) + "/Toolbar/Button_Cancel");

  // The saved layout outlives a restart and can be deleted.
  Start("Battle_Training");
  EXPECT_EQ(Boxes(), authored) << "Cancel stored nothing";
  OpenLayouts();
  Tap(std::string(kPanel) + "/Slot_2/Button_Load");
  EXPECT_EQ(Boxes(), saved);
  Tap(std::string(kPanel) + "/Slot_2/Button_Delete");
  EXPECT_FALSE(Interactable("Slot_2/Button_Load"));
  EXPECT_FALSE(Interactable("Slot_2/Button_Delete"));
}

// The layouts panel in each shipped language: translated, and every label fits its button.
class LayoutPanelLanguages : public LayoutPresetsPlay, public ::testing::WithParamInterface<const char*> {};

// Runs once for each language name listed at the end.
TEST_P(LayoutPanelLanguages, TheLayoutsPanelIsTranslatedAndItsLabelsFit) {
  struct Expected {
    const char* language;
    const char* leftHanded;
    const char* save;
  };
  static const Expected kCases[] = {
      {"English", "Left-handed", "Save"}, {"Russian", "Для левши", "Сохранить"}, {"German", "Linkshändig", "Speichern"}};
  const Expected* expected = nullptr;
  // Both sides are C strings, so one is turned into a std::string to compare the text and not the
  // addresses.
  for (const Expected& e : kCases)
    if (std::string(e.language) == GetParam()) expected = &e;
  ASSERT_NE(expected, nullptr);
  // Has to be set before Start, so that the battle is built with this language.
  systemLanguage = GetParam();
  Start("Battle_Training");
  OpenLayouts();
  auto text = [&](const std::string& label) {
    GameObject* go = world().FindObject(std::string(kPanel) + "/" + label);
    Text* t = go ? go->GetComponent<Text>() : nullptr;
    // A marker instead of an empty string, so a failure tells a missing label from one without
    // text.
    return t ? t->text() : std::string("(none)");
  };
  EXPECT_EQ(text("Button_Left_Handed/Label"), expected->leftHanded);
  EXPECT_EQ(text("Slot_3/Button_Save/Label"), expected->save);
  ExpectLabelsFit(*world().FindObject(kPanel), 12);
  ExpectLabelsFit(*world().FindObject(std::string(kEditor) + "/Toolbar"), 12);
}

// Each value needs a row of the same spelling in kCases, or the test stops at the check for a
// found row.
INSTANTIATE_TEST_SUITE_P(Languages, LayoutPanelLanguages, ::testing::Values("English", "Russian", "German"));

}  // namespace
}  // namespace tb::test

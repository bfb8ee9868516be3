// The mirrored (left-hand) preset on the shipped touch controls, and named layouts saved,
// switched and deleted through the key-value store.
#include <gtest/gtest.h>

#include <string>

#include "LayoutFixture.h"
#include "layout_editor/LayoutMirror.h"
#include "layout_editor/NamedLayouts.h"
#include "layout_editor/bl_LayoutPresets.h"
#include "platform/scenes/Prefabs.h"

namespace tb::test {
namespace {

// Screen edges of a control. The mirror test compares these because mirroring also changes anchors
// and pivot, so anchored positions before and after are not comparable.
struct Span {
  float xMin, xMax, yMin, yMax;
};
// Corner 0 is the lower left and corner 2 the upper right, so these two give all four edges of an
// unrotated rectangle.
Span ScreenSpan(RectTransform& r) {
  Vector3 c[4];
  r.GetWorldCorners(c);
  return {c[0].x, c[2].x, c[0].y, c[2].y};
}

class LayoutPresets : public LayoutFixture {
 protected:
  // Needs a live world and sets editor_ first, since the presets component sits on the editor's
  // object. Call it again after StartWorld, which destroys the world presets_ pointed into.
  void BuildWithPresets() {
    BuildScene();
    presets_ = editor_->gameObject().AddComponent<bl_LayoutPresets>();
  }
  // Every registered control's placement and opacity, in registration order.
  std::vector<LayoutRectData> Placements() const {
    std::vector<LayoutRectData> out;
    for (const Ref<bl_ModifiableLayout>& c : editor_->layoutMarks()) {
      LayoutRectData d(c->ThisRectTransform());
      // Opacity is read from the control's canvas group, as the rect transform does not hold it.
      d.Opacity = c->CanvasAlpha()->alpha;
      out.push_back(d);
    }
    return out;
  }
  bl_LayoutPresets* presets_ = nullptr;
};

TEST_F(LayoutPresets, TheMirroredPresetPutsTheShippedPadAndEveryOtherControlAtItsMirrorImage) {
  BuildWithPresets();
  auto touch = Prefabs::Get("Touch_Controls");
  ASSERT_TRUE(touch.ok()) << touch.error();
  GameObject* controls = Instantiate(*touch);
  ASSERT_NE(controls, nullptr);
  Step();
  const float width = float(Screen::width());

  struct Before {
    bl_ModifiableLayout* control;
    Span span;
    bl_ModifiableLayout* group;
  };
  // Taken before mirroring, because the spans and groups recorded here are the reference for every
  // later check.
  std::vector<Before> before;
  int shipped = 0;
  for (bl_ModifiableLayout* c : editor_->AllLayouts()) {
    before.push_back({c, ScreenSpan(Rt(c)), c->EnclosingGroup()});
    // Fire and Forward from the fixture are registered too, but their root is "HUD", so they add 0
    // here.
    shipped += c->transform().root().gameObject().name() == "Touch_Controls";
  }
  EXPECT_EQ(shipped, 13) << "the template's editable controls (the three lock controls among them) and its drive pad";
  ASSERT_EQ(editor_->layoutGroups().size(), 1u);
  bl_ModifiableLayout* pad = editor_->layoutGroups()[0].get();
  ASSERT_EQ(pad->gameObject().name(), "Drive_Pad");
  const auto spanOf = [&](const bl_ModifiableLayout* c) {
    for (const Before& b : before)
      if (b.control == c) return b.span;
    // ASSERT macros return void and cannot be used in a lambda that returns a Span, so a miss is
    // recorded as a failure and an empty span lets the test go on.
    ADD_FAILURE() << "not registered";
    return Span{};
  };

  presets_->SetMirrored();
  Step();
  // The pad moves as one piece. If it spanned 20..220 on the 800 wide screen it would land on
  // 580..780, a shift of 560, and a button at 30..80 would go to 590..640, not to its own mirror
  // image 720..770.
  const float padShift = ScreenSpan(Rt(pad)).xMin - spanOf(pad).xMin;
  int inPad = 0;
  for (const Before& b : before) {
    SCOPED_TRACE(b.control->gameObject().path());
    RectTransform& rect = Rt(b.control);
    const Span now = ScreenSpan(rect);
    const LayoutRectData& authored = b.control->originalRectData();
    EXPECT_NEAR(now.yMin, b.span.yMin, 1e-2f);
    EXPECT_NEAR(now.yMax, b.span.yMax, 1e-2f);
    EXPECT_EQ(rect.sizeDelta(), authored.SizeDelta);
    if (b.group) {
      // Inside the pad: carried along with it, authored placement on the pad.
      ++inPad;
      EXPECT_EQ(b.group, pad);
      EXPECT_EQ(LayoutRectData(&rect), authored);
      EXPECT_NEAR(now.xMin, b.span.xMin + padShift, 1e-2f);
      EXPECT_NEAR(now.xMax, b.span.xMax + padShift, 1e-2f);
      continue;
    }
    // The edges trade places: Fire at 600..700 lands on 800 - 700 = 100 to 800 - 600 = 200.
    EXPECT_NEAR(now.xMin, width - b.span.xMax, 1e-2f);
    EXPECT_NEAR(now.xMax, width - b.span.xMin, 1e-2f);
    // The new minimum comes from the old maximum, which keeps min <= max for stretched controls.
    // Fire's anchors at x 0 both become 1, and y is untouched.
    EXPECT_EQ(rect.anchorMin(), Vector2(1 - authored.AnchorMax.x, authored.AnchorMin.y));
    EXPECT_EQ(rect.anchorMax(), Vector2(1 - authored.AnchorMin.x, authored.AnchorMax.y));
    EXPECT_EQ(rect.pivot(), Vector2(1 - authored.Pivot.x, authored.Pivot.y));
  }
  // Proves that the pad branch of the loop really ran.
  EXPECT_EQ(inPad, 5);
  auto control = [&](const char* name) { return ScreenSpan(Rt(&controls->transform().Find(std::string("Drive_Pad/") + name)->gameObject())); };
  EXPECT_LT(control("Button_Left").xMax, control("Button_Right").xMin) << "Left stays left of Right";
  EXPECT_GT(control("Button_Left").xMin, width / 2);
  EXPECT_LT(ScreenSpan(Rt(&controls->transform().Find("Button_Fire")->gameObject())).xMax, width / 2);
  // Mirroring the mirror image is the authored placement.
  for (const Before& b : before)
    EXPECT_EQ(LayoutMirror::Mirrored(LayoutMirror::Mirrored(b.control->originalRectData())),
              b.control->originalRectData());
}

TEST_F(LayoutPresets, ANamedLayoutSavedSwitchedAwayAndBackRestoresEqualRectangles) {
  BuildWithPresets();
  Rt(fire_).SetAnchoredPosition({420, 260});
  Rt(fire_).SetSizeDelta({140, 120});
  fire_->CanvasAlpha()->alpha = 0.4f;
  Rt(forward_).SetAnchoredPosition({30, 350});
  presets_->SaveLayout("Mine");
  const std::vector<LayoutRectData> mine = Placements();

  presets_->SetMirrored();
  presets_->SaveLayout("Left hand");
  const std::vector<LayoutRectData> left = Placements();
  // If mirroring had changed nothing, switching between the two layouts would prove nothing.
  ASSERT_NE(left, mine);
  // Moves the controls off both saved layouts, so the next switch has to bring "Mine" back by
  // itself.
  editor_->SetAllToDefault();
  EXPECT_NE(Placements(), mine);

  presets_->SwitchLayout("Mine");
  EXPECT_EQ(Placements(), mine);
  presets_->SwitchLayout("Left hand");
  EXPECT_EQ(Placements(), left);

  // After a restart the names and layouts are still there.
  StartWorld();
  BuildWithPresets();
  EXPECT_EQ(presets_->LayoutNames(), (std::vector<std::string>{"Mine", "Left hand"}));
  EXPECT_EQ(LayoutRectData(&Rt(fire_)), fire_->originalRectData()) << "the authored layout until one is chosen";
  presets_->SwitchLayout("Mine");
  EXPECT_EQ(Placements(), mine);

  presets_->DeleteLayout("Mine");
  EXPECT_EQ(presets_->LayoutNames(), std::vector<std::string>{"Left hand"});
  // Deleting must remove the stored placements as well as the listed name, so both are checked.
  EXPECT_FALSE(NamedLayouts::SwitchTo(*editor_, "Mine"));
  EXPECT_FALSE(KeyValueStore::Instance().HasKey(LayoutSetupData::StorageKey(NamedLayouts::SetupKeyFor("default", "Mine"))));
}

TEST_F(LayoutPresets, BadNamesAndTooManyLayoutsAreRefusedAndStoreNothing) {
  BuildWithPresets();
  // Refused in turn: empty, 33 characters long, containing a line break, and the DEL control
  // character.
  for (const std::string& name : {std::string(), std::string(33, 'x'), std::string("a\nb"), std::string("\x7f")}) {
    EXPECT_FALSE(NamedLayouts::Save(*editor_, name)) << '"' << name << '"';
  }
  EXPECT_TRUE(NamedLayouts::Names("default").empty());
  for (size_t i = 0; i < NamedLayouts::kMaxLayouts; ++i) {
    presets_->SaveNewLayout();
    // Generated names count from 1, so i = 0 gives "Layout 1".
    EXPECT_EQ(presets_->lastSavedName, fmt::format("Layout {}", i + 1));
  }
  // With the list full a new name is refused, while saving under an existing one overwrites it and
  // leaves the count unchanged.
  EXPECT_FALSE(NamedLayouts::Save(*editor_, "One more"));
  EXPECT_TRUE(NamedLayouts::Save(*editor_, "Layout 3")) << "replacing one is allowed";
  EXPECT_EQ(NamedLayouts::Names("default").size(), NamedLayouts::kMaxLayouts);
}

}  // namespace
}  // namespace tb::test

/*
 * Checks the data behind the layout editor without opening the editor itself. A rectangle is
 * captured into a record and applied again, records are collected under keys in a setup, and the
 * setup goes to the key-value store as JSON and back. The remaining tests cover the pivot change
 * that keeps a rectangle in place, the settings asset with its fallback, and the vertices of a
 * mark's outline. The settings are kept between calls, so the test that switches the assets folder
 * resets them each time.
 */
#include <gtest/gtest.h>

#include "LayoutFixture.h"
#include "layout_editor/LayoutSetupData.h"
#include "layout_editor/bl_LayoutCustomizerSettings.h"
#include "platform/storage/SystemInfo.h"

namespace tb::test {
namespace {

class LayoutData : public LayoutFixture {};

// The record is taken from the rectangle and put straight back; comparing world corners shows an
// error in any mix of anchors, pivot, turn and scale.
TEST_F(LayoutData, FetchThenApplyLeavesTheRectangleUnchanged) {
  GameObject* canvas = MakeUi("Canvas", nullptr);
  canvas->AddComponent<Canvas>();
  struct Case {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, position, size;
    Vector3 euler, scale;
  };
  const Case cases[] = {
      {"point anchors", {0, 0}, {0, 0}, {0, 0}, {600, 100}, {100, 100}, {0, 0, 0}, {1, 1, 1}},
      {"stretched, turned, scaled", {0.1f, 0.2f}, {0.9f, 0.4f}, {0.3f, 0.7f}, {-12.5f, 7.25f}, {-20, 35},
       {0, 0, 33}, {1.5f, 0.75f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* go = MakeUi(c.what, canvas);
    RectTransform& rt = Rt(go);
    rt.SetAnchorMin(c.anchorMin);
    rt.SetAnchorMax(c.anchorMax);
    rt.SetPivot(c.pivot);
    rt.SetAnchoredPosition(c.position);
    rt.SetSizeDelta(c.size);
    rt.SetEulerAngles(c.euler);
    rt.SetLocalScale(c.scale);
    Vector3 before[4];
    rt.GetWorldCorners(before);

    LayoutRectData data(&rt);
    EXPECT_EQ(data.Opacity, 1);
    EXPECT_EQ(data.AnchorMin, c.anchorMin);
    EXPECT_EQ(data.Pivot, c.pivot);
    EXPECT_EQ(data.Scale, c.scale);
    data.Apply(&rt);
    Vector3 after[4];
    rt.GetWorldCorners(after);
    for (int i = 0; i < 4; ++i) ExpectNear(Vector2(after[i]), Vector2(before[i]), 1e-3f);
    // Fetched again after Apply, the record itself must match too, not just the corners.
    EXPECT_EQ(LayoutRectData(&rt), data);
  }
  // No rectangle: nothing happens.
  LayoutRectData empty;
  empty.Fetch(nullptr);
  empty.Apply(nullptr);
  EXPECT_EQ(empty, LayoutRectData{});
}

TEST_F(LayoutData, PivotChangeKeepsTheRectangleOnScreen) {
  GameObject* canvas = MakeUi("Canvas", nullptr);
  canvas->AddComponent<Canvas>();
  GameObject* go = MakeBox("Box", canvas, 200, 300, 100, 50);
  Step();
  RectTransform& rt = Rt(go);
  Vector3 before[4];
  rt.GetWorldCorners(before);
  const Vector3 local = rt.localPosition();
  bl_LayoutBase::SetRectTransformPivot(&rt, {0.5f, 0.5f});
  EXPECT_EQ(rt.pivot(), Vector2(0.5f, 0.5f));
  // The pivot goes from the corner to the centre of a 100 by 50 box, so the local position moves
  // by half of each side, 50 and 25, while the corners stay where they were.
  ExpectNear(Vector2(rt.localPosition() - local), {50, 25});
  Vector3 after[4];
  rt.GetWorldCorners(after);
  for (int i = 0; i < 4; ++i) ExpectNear(Vector2(after[i]), Vector2(before[i]));
  // A null rectangle has to be accepted without effect.
  bl_LayoutBase::SetRectTransformPivot(nullptr, {0, 0});
}

// Floats must survive the trip through text bit for bit, so the records hold awkward values: a
// third, an angle just below 360, a very small and a large number.
TEST_F(LayoutData, SavedSetupReadsBackEqualUnderTheProductKey) {
  auto a = std::make_shared<LayoutRectData>();
  a->AnchorPosition = {0.1f, 1.0f / 3.0f};
  a->SizeDelta = {170, 170};
  a->AnchorMin = a->AnchorMax = {1, 0};
  a->Pivot = {0.5f, 0.5f};
  a->Rotation = {0, 0, 359.99997f};
  a->Scale = {1, 1, 1};
  a->Opacity = 0.37f;
  auto b = std::make_shared<LayoutRectData>();
  b->AnchorPosition = {-7.125e-5f, 123456.79f};
  b->Opacity = 0.02f;
  LayoutSetupData setup;
  setup.AddData("fire", a, "HUD/Fire");
  setup.AddData("forward", b, "HUD/Forward");
  {
    log::Capture log;
    // A key already in use is refused with a log line. The size of 2 and the pointer check below
    // show that the first record stays in place.
    setup.AddData("fire", b, "HUD/Fire2");
    EXPECT_TRUE(log.Contains("There is a layout with the same key."));
    EXPECT_TRUE(log.Contains("HUD/Fire2"));
  }
  ASSERT_EQ(setup.Layouts.size(), 2u);
  EXPECT_EQ(setup.GetDataFor("fire"), a);  // the very record
  EXPECT_EQ(setup.GetDataFor("aim"), nullptr);

  // Nothing is stored under this name yet, so the result is empty.
  EXPECT_FALSE(LayoutSetupData::LoadSetup("default"));
  LayoutSetupData::SaveFor("default", setup);
  const std::string key = std::string(SystemInfo::ProductName()) + ".layoutsetup.default";
  EXPECT_EQ(key, "TankBattle.layoutsetup.default");
  const std::string stored = KeyValueStore::Instance().GetString(key);
  // With 0 as its start position rfind can match only at the beginning, which makes this a prefix
  // check. It pins the stored format: member order, whole numbers written as 170.0 and fractions
  // with just enough digits, such as 0.33333334.
  EXPECT_EQ(stored.rfind(R"({"Layouts":[{"Key":"fire","Data":{"AnchorPosition":{"x":0.1,"y":0.33333334},)"
                         R"("SizeDelta":{"x":170.0,"y":170.0},"AnchorMin":{"x":1.0,"y":0.0},"AnchorMax":{"x":1.0,"y":0.0},)"
                         R"("Pivot":{"x":0.5,"y":0.5},"Rotation":{"x":0.0,"y":0.0,"z":359.99997},)"
                         R"("Scale":{"x":1.0,"y":1.0,"z":1.0},"Opacity":0.37}},{"Key":"forward",)",
                         0),
            0u)
      << stored;

  std::optional<LayoutSetupData> back = LayoutSetupData::LoadSetup("default");
  ASSERT_TRUE(back);
  ASSERT_EQ(back->Layouts.size(), 2u);
  EXPECT_EQ(back->Layouts[0].Key, "fire");
  // Compared by value, because reading back creates records of its own.
  EXPECT_EQ(*back->Layouts[0].Data, *a);
  EXPECT_EQ(back->Layouts[1].Key, "forward");
  EXPECT_EQ(*back->Layouts[1].Data, *b);
  EXPECT_FALSE(LayoutSetupData::LoadSetup("other"));
}

// Text that is not JSON, a Layouts that is not a list and a Key that is not a string each give no
// setup and exactly one logged error.
TEST_F(LayoutData, UnreadableStoredSetupsAreNone) {
  const char* bad[] = {"", "not json", R"({"Layouts":{"Key":"fire"}})", R"({"Layouts":[{"Key":5}]})"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    KeyValueStore::Instance().SetString(LayoutSetupData::StorageKey("default"), text);
    log::Capture log;
    EXPECT_FALSE(LayoutSetupData::LoadSetup("default"));
    EXPECT_EQ(log.Count(log::Level::Error), 1);
  }
  // Missing members take their defaults.
  Result<LayoutSetupData> partial = LayoutSetupData::LoadSetupFromJson(R"({"Layouts":[{"Key":"aim","Data":{"Opacity":0.5}}]})");
  ASSERT_TRUE(partial) << partial.error();
  EXPECT_EQ(partial->Layouts[0].Data->Scale, Vector3(1, 1, 1));
  EXPECT_EQ(partial->Layouts[0].Data->Opacity, 0.5f);
}

TEST(LayoutSettings, TheShippedAssetGivesTheMarkLook) {
  Paths::SetAssetsDir({});
  // Instance keeps its result, so each change of the assets folder needs a reset before the next
  // call can see it.
  bl_LayoutCustomizerSettings::ResetForTests();
  const bl_LayoutCustomizerSettings* s = bl_LayoutCustomizerSettings::Instance();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->markSizeMargin, 10);
  EXPECT_EQ(s->markSelectedColor, Color(0, 1, 0, 1));
  EXPECT_EQ(bl_LayoutCustomizerSettings::Instance(), s);  // kept

  TempDir empty;
  Paths::SetAssetsDir(empty.path());
  bl_LayoutCustomizerSettings::ResetForTests();
  // In a folder without the asset Instance gives null, while Current still answers with a margin
  // of 10.
  EXPECT_EQ(bl_LayoutCustomizerSettings::Instance(), nullptr);
  EXPECT_EQ(bl_LayoutCustomizerSettings::Current().markSizeMargin, 10);
  // The folder and the kept settings outlive this test, so both are put back for the tests that
  // follow.
  Paths::SetAssetsDir({});
  bl_LayoutCustomizerSettings::ResetForTests();
}

TEST(MarkOutline, SixteenMitredSymmetricVertices) {
  const Rect rect(10.3f, 20.6f, 100, 50);
  // The outline is four bars of four vertices each: 0 to 3 bottom, 4 to 7 top, 8 to 11 left, 12 to
  // 15 right. Neighbouring bars share their corner points, which the equalities below check.
  const bl_MarkUIFrame::Outline o = bl_MarkUIFrame::BuildOutline(rect, 1, 3, 0);
  ASSERT_EQ(o.size(), 16u);
  // The outer lower-left corner is snapped; the upper-right is its mirror about the centre.
  EXPECT_EQ(o[0], Vector2(10, 21));
  // The centre is (60.3, 45.6), so the mirrored corner lies at (110.6, 70.2) and is not on whole
  // pixels itself.
  ExpectNear(o[6], Vector2(2 * rect.center().x - 10, 2 * rect.center().y - 21));
  // Bottom bar: outer corners and the inner ones 3 to the inside of each (mitred).
  ExpectNear(o[1], o[0] + Vector2(3, 3));
  ExpectNear(o[2], o[3] + Vector2(-3, 3));
  EXPECT_EQ(o[3].y, o[0].y);
  // Left bar runs from the outer left corners to the same inner corners.
  EXPECT_EQ(o[8], o[0]);
  EXPECT_EQ(o[11], o[1]);
  EXPECT_EQ(o[10], o[4]);
  // Right bar meets the bottom and top bars' inner corners.
  EXPECT_EQ(o[12], o[2]);
  EXPECT_EQ(o[13], o[7]);
  // Thickness follows whole pixels at the canvas scale, and the offset moves the edges inwards.
  const bl_MarkUIFrame::Outline scaled = bl_MarkUIFrame::BuildOutline(Rect(0, 0, 100, 100), 2, 1.3f, 5);
  EXPECT_EQ(scaled[0], Vector2(5, 5));
  // A thickness of 1.3 at scale 2 is 2.6 pixels, rounded to 3, which is 1.5 canvas units.
  ExpectNear(scaled[1] - scaled[0], Vector2(1.5f, 1.5f));
  ExpectNear(scaled[6], Vector2(95, 95));
}

}  // namespace
}  // namespace tb::test

// The editor reached from another panel (LayoutEditorOpener), and controls that live inside the
// editor's own content (a preview of the battle's controls shown in the menu).
#include <gtest/gtest.h>

#include "LayoutFixture.h"
#include "layout_editor/LayoutEditorOpener.h"

namespace tb::test {
namespace {

// Each test starts with the fixture's scene already built; a test that needs a bare or fresh world
// calls StartWorld first.
class EditorOpener : public LayoutFixture {
 protected:
  void SetUp() override { BuildScene(); }
  bl_LayoutMark* MarkOf(bl_ModifiableLayout* c) { return c->LayoutMark(); }
};

// A control below the hidden content is not known to the editor beforehand, yet it must get its
// mark during the same opening that first shows it.
TEST_F(EditorOpener, ControlsInsideTheContentGetTheirMarksWhenTheEditorFirstOpens) {
  GameObject* preview = MakeStretch("Preview", content_);
  bl_ModifiableLayout* inside = MakeControl("Preview_Fire", preview, "preview_fire", 300, 200, 90);
  EXPECT_FALSE(inside->gameObject().activeInHierarchy()) << "the content is hidden until the editor opens";
  editor_->ActiveCustomizer();
  // Two of the marks belong to the controls of the fixture's scene, the third to the preview.
  ASSERT_EQ(editor_->layoutMarks().size(), 3u) << "the control registered when the content was shown";
  bl_LayoutMark* mark = MarkOf(inside);
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->gameObject().activeInHierarchy());
  EXPECT_EQ(mark->gameObject().name(), std::string("Preview_Fire") + bl_ModifiableLayout::kMarkSuffix);
  const Vector2 over = Centre(Rt(mark));
  EXPECT_NEAR(over.x, Centre(Rt(inside)).x, 0.5f);
  EXPECT_NEAR(over.y, Centre(Rt(inside)).y, 0.5f);
  // Its placement is stored with the rest and comes back when the next scene's copy is created.
  mark->Move({40, -20});
  // The mark's move reaches the control one to one here: 300 + 40 and 200 - 20.
  EXPECT_EQ(Pos(inside), Vector2(340, 180));
  editor_->ApplyModifications();
  ASSERT_NE(editor_->LayoutData().GetDataFor("preview_fire"), nullptr);
  EXPECT_FALSE(inside->gameObject().activeInHierarchy());
  StartWorld();
  BuildScene();
  world().BeginBatch();
  // The new copy sits under another parent, outside the editor's content, so the key
  // "preview_fire" is what links it to the stored placement.
  bl_ModifiableLayout* again = MakeControl("Preview_Fire", MakeStretch("HUD2", nullptr), "preview_fire", 300, 200, 90);
  world().EndBatch();
  Step();
  EXPECT_EQ(Pos(again), Vector2(340, 180));
}

TEST_F(EditorOpener, OpenHidesThePanelsItNamesUntilApplyOrCancel) {
  world().BeginBatch();
  GameObject* pause = MakeStretch("Pause", nullptr);
  GameObject* panel = MakeStretch("Panel", pause);
  GameObject* dim = MakeStretch("Dim", pause);
  GameObject* hiddenBefore = MakeStretch("Hint", pause);
  // Hidden before the editor opens, this one shows whether closing brings back only what the
  // opener itself hid.
  hiddenBefore->SetActive(false);
  auto* opener = MakeStretch("Edit", panel)->AddComponent<LayoutEditorOpener>();
  opener->hideWhileEditing = {Ref<GameObject>(panel), Ref<GameObject>(dim), Ref<GameObject>(hiddenBefore)};
  world().EndBatch();
  Step();
  // The second round also proves that the opener works again after the editor was closed by Apply.
  for (const bool apply : {true, false}) {
    // The broadcast starts at the parent and reaches the opener below it, which itself sits inside
    // the panel that Open hides.
    pause->BroadcastMessage("Open");
    EXPECT_TRUE(content_->activeSelf()) << "the scene's editor is open";
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(dim->activeSelf());
    if (apply) {
      editor_->ApplyModifications();
    } else {
      editor_->Cancel();
    }
    EXPECT_FALSE(content_->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(dim->activeSelf());
    EXPECT_FALSE(hiddenBefore->activeSelf()) << "what was hidden before stays hidden";
  }
}

TEST_F(EditorOpener, WithoutAnEditorInTheSceneOpeningOnlyWarns) {
  // Replaces the world SetUp filled, so the opener finds no editor.
  StartWorld();
  world().BeginBatch();
  GameObject* panel = MakeStretch("Panel", nullptr);
  auto* opener = MakeStretch("Edit", panel)->AddComponent<LayoutEditorOpener>();
  opener->hideWhileEditing = {Ref<GameObject>(panel)};
  world().EndBatch();
  Step();
  log::Capture log;
  opener->Open();
  EXPECT_TRUE(log.Contains("no layout editor"));
  // With no editor to close, nothing would bring a hidden panel back, so it has to stay visible.
  EXPECT_TRUE(panel->activeSelf());
}

}  // namespace
}  // namespace tb::test

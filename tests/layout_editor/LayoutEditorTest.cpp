/*
 * Drives the control layout editor over a HUD with two controls, fire and forward, built by
 * LayoutFixture. ActiveCustomizer opens the editor and puts a mark over each control; moving a
 * mark moves its control, and selecting it binds the window's sliders to that control.
 * ApplyModifications stores the setup, while Cancel puts placement and size back. A test that
 * needs a later session calls StartWorld and BuildScene again: the objects are new, the key-value
 * store stays. Mark moves are in screen pixels, so expected HUD positions depend on the hudScale
 * passed to BuildScene.
 */
#include <gtest/gtest.h>

#include "LayoutFixture.h"
#include "layout_editor/LayoutSetupData.h"
#include "platform/render/Camera.h"

namespace tb::test {
namespace {

class LayoutEditor : public LayoutFixture {
 protected:
  // Null until the editor is first opened, since ActiveCustomizer makes the marks.
  bl_LayoutMark* MarkOf(bl_ModifiableLayout* c) { return c->LayoutMark(); }
  // The control's centre on the screen (pixels).
  static Vector2 ScreenCentre(bl_ModifiableLayout* c) { return Centre(Rt(c)); }
};

TEST_F(LayoutEditor, OpeningPlacesOneMarkOverEachControl) {
  BuildScene({.editorScale = 1, .hudScale = 2});
  EXPECT_TRUE(editor_->IsSetupLoaded());
  EXPECT_EQ(editor_->layoutMarks().size(), 2u);
  EXPECT_FALSE(content_->activeSelf());
  EXPECT_FALSE(window_->content->activeSelf());
  EXPECT_EQ(MarkOf(fire_), nullptr);

  int opened = 0;
  editor_->onOpen.AddListener([&] { ++opened; });
  editor_->ActiveCustomizer();
  Step();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(content_->activeSelf());
  bl_LayoutMark* mark = MarkOf(fire_);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->gameObject().name(), "Fire [Mark]");
  EXPECT_EQ(mark->transform().parent(), &editor_->marksPanel->transform());
  EXPECT_TRUE(mark->gameObject().activeInHierarchy());
  // The HUD's scale of 2 over the editor's scale of 1.
  EXPECT_EQ(mark->scaleDifference, 2);
  // Over the control's centre: the control's size plus the margin, in HUD units, taken to the
  // editor's canvas (x2 for the HUD's scale).
  ExpectNear(Centre(Rt(mark)), ScreenCentre(fire_));
  // (100 + 10) x 2 = 220 on each axis.
  ExpectNear(Rt(mark).sizeDelta(), {220, 220});
  EXPECT_EQ(Rt(mark).pivot(), Vector2(0.5f, 0.5f));
  EXPECT_EQ(Rt(mark).localScale(), Vector3(1, 1, 1));

  editor_->Cancel();
  EXPECT_FALSE(content_->activeSelf());
  EXPECT_FALSE(mark->gameObject().activeSelf());
  editor_->ActiveCustomizer();
  EXPECT_EQ(MarkOf(fire_), mark);  // made once per scene
}

TEST_F(LayoutEditor, AppliedPlacementsAndOpacityComeBackAfterARestart) {
  BuildScene({.editorScale = 1, .hudScale = 2});
  editor_->ActiveCustomizer();
  const Vector2 fireCentre = ScreenCentre(fire_);
  // At HUD scale 2 these pixels are (15, -10) units, which takes fire from (600, 100) to (615,
  // 90).
  MarkOf(fire_)->Move({30, -20});  // screen pixels
  ExpectNear(ScreenCentre(fire_), fireCentre + Vector2(30, -20));
  ExpectNear(Pos(fire_), {615, 90});
  MarkOf(forward_)->Move({-10, 40});
  // The sliders act on the selected control only, so forward is selected before its opacity is
  // set, and fire stays at 1.
  MarkOf(forward_)->Selected();
  window_->opacitySlider->SetValue(0.4f);
  EXPECT_FLOAT_EQ(Opacity(forward_), 0.4f);
  int applied = 0;
  editor_->onChangesApplied.AddListener([&] { ++applied; });
  editor_->ApplyModifications();
  EXPECT_EQ(applied, 1);
  EXPECT_FALSE(content_->activeSelf());
  ASSERT_TRUE(KeyValueStore::Instance().HasKey("TankBattle.layoutsetup.default"));

  StartWorld();
  BuildScene({.editorScale = 1, .hudScale = 2});
  ExpectNear(Pos(fire_), {615, 90});
  ExpectNear(Pos(forward_), {95, 120});
  EXPECT_FLOAT_EQ(Opacity(forward_), 0.4f);
  EXPECT_FLOAT_EQ(Opacity(fire_), 1);
  EXPECT_EQ(fire_->originalRectData().AnchorPosition, Vector2(600, 100));  // authored, not stored
  // The stored record is what the control now holds.
  EXPECT_EQ(fire_->ThisRectData(), editor_->LayoutData().GetDataFor("fire"));
}

// A stored layout that would hide a control (off the screen, shrunk to nothing, scaled to 0,
// transparent) or make it huge is clamped into the editor's limits when it is applied, with a
// warning naming the control, so every control stays visible and can be pressed.
TEST_F(LayoutEditor, AStoredLayoutThatWouldHideAControlIsClampedOnLoad) {
  // Saved before BuildScene, because the stored setup is loaded and applied while the scene is
  // built.
  LayoutSetupData setup;
  auto fire = std::make_shared<LayoutRectData>();
  fire->AnchorPosition = {100000, -5000};
  fire->SizeDelta = {1, 1};
  fire->Scale = {0, 0, 1};
  fire->Opacity = -1;
  auto forward = std::make_shared<LayoutRectData>();
  forward->AnchorPosition = {100, 100};
  forward->SizeDelta = {1e9f, 80};
  // A pivot of 7 comes back as 0, not as the nearest bound of 1.
  forward->Pivot = {7, 0};
  forward->Opacity = 3;
  setup.AddData("fire", fire, "test");
  setup.AddData("forward", forward, "test");
  LayoutSetupData::SaveFor("default", setup);

  log::Capture log;
  BuildScene({.editorScale = 1, .hudScale = 1});
  EXPECT_TRUE(log.Contains("control \"fire\" would hide it"));
  EXPECT_TRUE(log.Contains("size, opacity"));
  EXPECT_TRUE(log.Contains("control \"fire\" puts it off the screen"));
  EXPECT_TRUE(log.Contains("control \"forward\" would hide it"));
  // The size limits are factors of the authored size: 0.5 x 100 = 50 here.
  EXPECT_EQ(Size(fire_), Vector2(50, 50)) << "the smallest size the editor allows";
  // A scale of 0 goes back to 1 instead of to some smallest scale.
  EXPECT_EQ(Rt(fire_).localScale(), Vector3(1, 1, 1));
  EXPECT_FLOAT_EQ(Opacity(fire_), fire_->allowedOpacity.x);
  // Each axis is limited on its own: the width stops at 1.7 x 80 = 136, while the height of 80 is
  // within range and stays.
  EXPECT_EQ(Size(forward_), Vector2(136, 80)) << "the largest size the editor allows";
  EXPECT_EQ(Rt(forward_).pivot(), Vector2(0, 0));
  EXPECT_FLOAT_EQ(Opacity(forward_), 1);
  // Corner 0 is the bottom left and corner 2 the top right, so these two are enough to show that
  // an upright rectangle lies inside the screen.
  Vector3 screen[4], control[4];
  Rt(&hudCanvas_->gameObject()).GetWorldCorners(screen);
  for (bl_ModifiableLayout* c : {fire_, forward_}) {
    SCOPED_TRACE(c->layoutKey);
    Rt(c).GetWorldCorners(control);
    EXPECT_GE(control[0].x, screen[0].x - 1e-3f);
    EXPECT_GE(control[0].y, screen[0].y - 1e-3f);
    EXPECT_LE(control[2].x, screen[2].x + 1e-3f);
    EXPECT_LE(control[2].y, screen[2].y + 1e-3f);
  }
  // What the control now holds is what the editor shows and saves.
  EXPECT_EQ(fire_->ThisRectData()->AnchorPosition, Pos(fire_));
}

TEST_F(LayoutEditor, CancelRestoresPlacementAndSizeButKeepsOpacity) {
  BuildScene();
  editor_->ActiveCustomizer();
  bl_LayoutMark* mark = MarkOf(fire_);
  // The mark's own placement is noted before any change, as Cancel has to restore it along with
  // the control's.
  const Vector2 markPos = Rt(mark).anchoredPosition();
  const Vector2 markSize = Rt(mark).sizeDelta();
  mark->Move({25, 25});
  mark->Selected();
  window_->sizeSlider->SetValue(1.5f);
  window_->opacitySlider->SetValue(0.3f);
  // Makes sure the slider did change the size; otherwise the checks after Cancel would pass
  // without anything to restore.
  ASSERT_NE(Size(fire_), Vector2(100, 100));

  editor_->Cancel();
  ExpectNear(Pos(fire_), {600, 100});
  ExpectNear(Size(fire_), {100, 100});
  EXPECT_EQ(Rt(fire_).pivot(), Vector2(0, 0));
  ExpectNear(Rt(mark).anchoredPosition(), markPos);
  ExpectNear(Rt(mark).sizeDelta(), markSize);
  // Opacity is outside what Cancel undoes, so 0.3 stays on the control although nothing was
  // stored.
  EXPECT_FLOAT_EQ(Opacity(fire_), 0.3f);
  EXPECT_FALSE(KeyValueStore::Instance().HasKey("TankBattle.layoutsetup.default"));
}

TEST_F(LayoutEditor, SizeFactorGrowsTheControlAboutItsCentreAndTheMarkAlong) {
  BuildScene({.editorScale = 1, .hudScale = 2});
  editor_->ActiveCustomizer();
  const Vector2 centre = ScreenCentre(fire_);
  const Vector2 markSize = Rt(MarkOf(fire_)).sizeDelta();
  MarkOf(fire_)->Selected();
  EXPECT_FLOAT_EQ(window_->sizeSlider->value(), 1);
  EXPECT_FLOAT_EQ(window_->sizeSlider->minValue(), 0.5f);
  EXPECT_FLOAT_EQ(window_->sizeSlider->maxValue(), 1.7f);
  // The factor applies to the authored size, not the current one: 1.2 and then 1.7 give 120 and
  // 170, not 204.
  window_->sizeSlider->SetValue(1.2f);
  ExpectNear(Size(fire_), {120, 120});
  window_->sizeSlider->SetValue(1.7f);
  ExpectNear(Size(fire_), {170, 170});
  // The pivot is the lower left corner, so growing by 70 about the centre also has to shift the
  // position by -35 on each axis.
  ExpectNear(ScreenCentre(fire_), centre);
  EXPECT_EQ(Rt(fire_).pivot(), Vector2(0, 0));  // back to the authored pivot
  // 70 canvas units of the HUD are 140 of the editor's canvas.
  ExpectNear(Rt(MarkOf(fire_)).sizeDelta() - markSize, {140, 140});
  EXPECT_FLOAT_EQ(fire_->GetSizeFactor(), 1.7f);
  // Beyond the range the slider clamps.
  window_->sizeSlider->SetValue(3);
  ExpectNear(Size(fire_), {170, 170});
}

TEST_F(LayoutEditor, TheFirstSliderTapAfterSelectingChangesTheControl) {
  BuildScene();
  editor_->ActiveCustomizer();
  Step();
  Tap(Centre(Rt(MarkOf(fire_))) + Vector2(0, 30));  // inside the mark, off the handle
  ASSERT_EQ(window_->currentLayout.get(), fire_);
  EXPECT_TRUE(window_->content->activeSelf());
  // Selecting shows the control's values and changes nothing.
  EXPECT_FLOAT_EQ(window_->sizeSlider->value(), 1);
  EXPECT_FLOAT_EQ(window_->opacitySlider->value(), 1);
  EXPECT_EQ(Size(fire_), Vector2(100, 100));
  EXPECT_FLOAT_EQ(Opacity(fire_), 1);

  // The first tap near the end of Size counts: 0.5 + 0.95 x 1.2 = 1.64.
  Tap(AlongSlider(window_->sizeSlider.get(), 0.95f));
  EXPECT_NEAR(window_->sizeSlider->value(), 1.64f, 1e-3f);
  ExpectNear(Size(fire_), {164, 164});
  Tap(AlongSlider(window_->opacitySlider.get(), 0.5f));
  // The opacity slider runs from 0.02 to 1, so its middle gives 0.02 + 0.5 x 0.98 = 0.51, and a
  // quarter gives 0.265.
  EXPECT_NEAR(Opacity(fire_), 0.51f, 1e-3f);

  // Selecting another control shows its values; a control that allows no size hides the slider.
  forward_->allowModifySize = false;
  Tap(Centre(Rt(MarkOf(forward_))) + Vector2(0, 30));
  ASSERT_EQ(window_->currentLayout.get(), forward_);
  EXPECT_FALSE(window_->sizeSlider->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(window_->opacitySlider->value(), 1);
  // Setting the slider to forward's opacity must not write that value into fire, which the slider
  // drove until now.
  EXPECT_NEAR(Opacity(fire_), 0.51f, 1e-3f);
  Tap(AlongSlider(window_->opacitySlider.get(), 0.25f));
  EXPECT_NEAR(Opacity(forward_), 0.265f, 1e-3f);
  // With the window hidden its sliders take no taps.
  window_->Hide();
  Step();
  Tap(AlongSlider(window_->opacitySlider.get(), 0.9f));
  // A tap that got through would have set 0.02 + 0.9 x 0.98 = 0.902.
  EXPECT_NEAR(Opacity(forward_), 0.265f, 1e-3f);
}

TEST_F(LayoutEditor, SelectionTintsTheTappedMarkOnly) {
  BuildScene();
  editor_->ActiveCustomizer();
  MarkOf(fire_)->Selected();
  StepSeconds(0.2f);
  auto frameTint = [](bl_LayoutMark* m) { return m->GetComponent<bl_MarkUIFrame>()->tint(); };
  // The handle has to be found even while it is inactive, since the result of Find is used without
  // a check.
  auto handle = [](bl_LayoutMark* m) { return m->transform().Find("Handle")->gameObject().activeSelf(); };
  EXPECT_EQ(frameTint(MarkOf(fire_)), Color(0, 1, 0, 1));
  EXPECT_TRUE(handle(MarkOf(fire_)));
  EXPECT_EQ(frameTint(MarkOf(forward_)), Color::White());
  EXPECT_FALSE(handle(MarkOf(forward_)));
  // Selecting forward is enough to deselect fire; no separate call clears the old mark.
  MarkOf(forward_)->Selected();
  StepSeconds(0.2f);
  EXPECT_EQ(frameTint(MarkOf(fire_)), Color::White());
  EXPECT_FALSE(handle(MarkOf(fire_)));
  EXPECT_EQ(frameTint(MarkOf(forward_)), Color(0, 1, 0, 1));
}

TEST_F(LayoutEditor, DraggingAMarkWithAPointerMovesItsControlAsFar) {
  BuildScene({.editorScale = 1, .hudScale = 2});
  editor_->ActiveCustomizer();
  Step();
  const Vector2 start = Centre(Rt(MarkOf(fire_)));
  const Vector2 controlStart = ScreenCentre(fire_);
  input_->QueuePointerDown(1, start + Vector2(0, 30));  // inside the mark, off the handle
  Step();
  EXPECT_EQ(window_->currentLayout.get(), fire_);  // a press selects
  // The moves are small and spread over six steps, ending (-60, 30) from the press.
  for (int i = 1; i <= 6; ++i) {
    input_->QueuePointerMove(1, start + Vector2(0, 30) + Vector2(-10.0f * i, 5.0f * i));
    Step();
  }
  input_->QueuePointerUp(1);
  Step();
  const Vector2 markMoved = Centre(Rt(MarkOf(fire_))) - start;
  // Half the pointer's 60 pixels is enough here, which leaves room for travel that does not yet
  // count as a drag.
  EXPECT_LT(markMoved.x, -30);
  // The control is compared with the mark's real movement, not the pointer's, so the two have to
  // stay together.
  ExpectNear(ScreenCentre(fire_) - controlStart, markMoved, 1e-2f);
}

TEST_F(LayoutEditor, ControlsOnACameraCanvasMoveByTheMarksDelta) {
  GameObject* cam = Make("Main Camera");
  cam->SetTag("MainCamera");
  auto* camera = cam->AddComponent<Camera>();
  BuildScene({.hudMode = CanvasRenderMode::Camera});
  hudCanvas_->SetWorldCamera(camera);
  Step();
  editor_->ActiveCustomizer();
  bl_LayoutMark* mark = MarkOf(fire_);
  // The mark stays beside its control, in the control's canvas.
  EXPECT_EQ(mark->transform().parent(), fire_->transform().parent());
  const Vector2 markPos = Rt(mark).anchoredPosition();
  // Mark and control share a parent here, so the same delta is added to both positions without a
  // scale: 600 + 12 and 100 - 7.
  mark->Move({12, -7});
  ExpectNear(Pos(fire_), Vector2(612, 93));
  ExpectNear(Rt(mark).anchoredPosition(), markPos + Vector2(12, -7));
}

TEST_F(LayoutEditor, StepButtonsResetAndResetAll) {
  BuildScene({.editorScale = 2, .hudScale = 1});
  editor_->ActiveCustomizer();
  MarkOf(fire_)->Selected();
  const Vector2 centre = ScreenCentre(fire_);
  // 1 steps right and 2 steps up, with negative values for the opposite way. Each step is 2 pixels
  // here, so one right and two up make (2, 4); the 7 is ignored.
  window_->Move(1);
  window_->Move(2);
  window_->Move(2);
  window_->Move(7);  // not a direction
  ExpectNear(ScreenCentre(fire_), centre + Vector2(2, 4));
  window_->Move(-1);
  window_->Move(-2);
  ExpectNear(ScreenCentre(fire_), centre + Vector2(0, 2));

  window_->opacitySlider->SetValue(0.5f);
  // Unlike Cancel, a reset brings the opacity back as well as the placement.
  window_->ResetLayout();
  ExpectNear(Pos(fire_), {600, 100});
  EXPECT_FLOAT_EQ(Opacity(fire_), 1);
  ExpectNear(Centre(Rt(MarkOf(fire_))), ScreenCentre(fire_));

  MarkOf(forward_)->Move({50, 50});
  // Reaches forward although fire is the selected control, and leaves the store untouched:
  // defaults are kept only once they are applied.
  editor_->SetAllToDefault();
  ExpectNear(Pos(forward_), {100, 100});
  EXPECT_FALSE(KeyValueStore::Instance().HasKey("TankBattle.layoutsetup.default"));

  // The panel toggle folds the sliders away and switches the icon.
  window_->TogglePropsWindow();
  EXPECT_FALSE(window_->propsWindow->activeSelf());
  EXPECT_EQ(window_->visibilityImg->sprite(), "Ring");
  window_->TogglePropsWindow();
  EXPECT_TRUE(window_->propsWindow->activeSelf());
  EXPECT_EQ(window_->visibilityImg->sprite(), "Circle");
}

TEST_F(LayoutEditor, TheOKeyOpensTheEditor) {
  BuildScene();
  MakeWith<DemoLayoutCustomizer>("Opener");
  Step();
  // Shows that the opener alone leaves the editor closed, so the key is what opens it below.
  EXPECT_FALSE(content_->activeSelf());
  input_->QueueKey("o", true);
  // Queued input reaches the components in the next step.
  Step();
  EXPECT_TRUE(content_->activeSelf());
  EXPECT_NE(MarkOf(fire_), nullptr);
}

TEST_F(LayoutEditor, ControlsWithoutAnEditorKeepTheirPlaceAndDuplicateKeysAreSavedOnce) {
  world().BeginBatch();
  GameObject* hud = MakeUi("HUD", nullptr);
  hud->AddComponent<Canvas>();
  bl_ModifiableLayout* lonely = MakeControl("Lonely", hud, "", 10, 20, 30);
  world().EndBatch();
  // The empty key passed to MakeControl is replaced by the object's path in the hierarchy.
  EXPECT_EQ(lonely->layoutKey, "HUD/Lonely");
  // No editor has been built in this world yet, so Init finds no stored placement to apply.
  lonely->Init();
  ExpectNear(Pos(lonely), {10, 20});
  // Removes this HUD, with a step to complete it, before BuildScene makes its own.
  Destroy(hud);
  Step();

  BuildScene();
  // Changed after the scene is built, so both controls carry the key fire when the setup is put
  // together.
  forward_->layoutKey = "fire";
  log::Capture log;
  editor_->ActiveCustomizer();
  editor_->ApplyModifications();
  EXPECT_TRUE(log.Contains("There is a layout with the same key."));
  std::optional<LayoutSetupData> stored = LayoutSetupData::LoadSetup("default");
  ASSERT_TRUE(stored);
  // The second control with the key is warned about and left out, so one record is stored for the
  // two.
  EXPECT_EQ(stored->Layouts.size(), 1u);
}

}  // namespace
}  // namespace tb::test

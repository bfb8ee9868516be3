/*
 * Checks the layout arithmetic of RectTransform: how anchors, pivot, size delta and anchored
 * position turn into a rectangle and a local position, and which of them stay fixed when a parent
 * is resized, a node is moved or reparented, or a pivot changes. Setters take effect at once, so
 * most checks read results without running a frame. Tests with a canvas also need its rectangle
 * fitted to the screen, which Step or a direct Layout call does. Tables hold the plain cases, and
 * the other tests compare world corners before and after a change.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"

namespace tb::test {
namespace {

// Positions are Vector3 in the transform; callers cut them to x and y, so z is not compared here.
void ExpectNear(const Vector2& a, const Vector2& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

using RectTransforms = UiFixture;

// One widget in a 400 x 200 parent whose pivot is its centre (parent rect -200..200, -100..100).
struct LayoutCase {
  const char* what;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  // Its origin is the pivot, so x and y are minus the pivot fraction times the size: pivot (1, 1)
  // with 100 x 50 gives (-100, -50).
  Rect expectedRect;          // own space
  // Where the widget's pivot lies, measured from the parent's pivot.
  Vector2 expectedLocal;      // local position (parent space)
};

TEST_F(RectTransforms, LayoutTable) {
  // Size is the parent's size times the anchor span, plus sizeDelta. The position is the point at
  // the pivot's fraction between the anchors, plus anchoredPosition. For the bottom band the width
  // is 400 * 1 + 0 = 400 and the height 200 * 0 + 30 = 30; the reference point is (0, -100), and
  // adding (0, 5) gives (0, -95).
  const LayoutCase cases[] = {
      {"centred point anchors", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {-50, -25, 100, 50}, {0, 0}},
      {"lower-left corner, pivot at its corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0, 100, 50}, {-190, -80}},
      {"upper-right corner, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {-100, -50, 100, 50}, {190, 80}},
      {"stretched over the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-200, -100, 400, 200}, {0, 0}},
      {"stretched with 10 px insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {-190, -90, 380, 180}, {0, 0}},
      {"horizontal band along the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 30}, {-200, 0, 400, 30}, {0, -95}},
      {"stretched, pivot off centre", {0, 0}, {1, 1}, {0, 1}, {5, -5}, {0, 0}, {0, -200, 400, 200}, {-195, 95}},
  };
  GameObject* parent = MakeUi("Parent", nullptr);
  Rt(parent).SetSizeDelta({400, 200});
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* go = MakeUi(c.what, parent);
    RectTransform& rt = Rt(go);
    rt.SetAnchorMin(c.anchorMin);
    rt.SetAnchorMax(c.anchorMax);
    rt.SetPivot(c.pivot);
    rt.SetSizeDelta(c.sizeDelta);
    rt.SetAnchoredPosition(c.anchoredPosition);
    const Rect r = rt.rect();
    EXPECT_NEAR(r.x, c.expectedRect.x, 1e-3f);
    EXPECT_NEAR(r.y, c.expectedRect.y, 1e-3f);
    EXPECT_NEAR(r.width, c.expectedRect.width, 1e-3f);
    EXPECT_NEAR(r.height, c.expectedRect.height, 1e-3f);
    ExpectNear(Vector2(rt.localPosition()), c.expectedLocal);
  }
}

TEST_F(RectTransforms, ParentResizeMovesAndStretchesChildrenAtOnce) {
  GameObject* parent = MakeUi("Parent", nullptr);
  Rt(parent).SetSizeDelta({400, 200});
  GameObject* corner = MakeBox("Corner", parent, 10, 10, 50, 50);  // lower-left anchored
  GameObject* fill = MakeUi("Fill", parent);
  Rt(fill).SetAnchorMin({0, 0});
  Rt(fill).SetAnchorMax({1, 1});
  Rt(fill).SetSizeDelta({0, 0});
  GameObject* inner = MakeBox("Inner", fill, 0, 0, 10, 10);  // a grandchild follows too

  // No frame runs after this: the resize must reach children and grandchildren by itself.
  Rt(parent).SetSizeDelta({800, 400});
  // The parent's lower-left corner is now (-400, -200), and the unchanged offset (10, 10) is added
  // to it.
  ExpectNear(Vector2(Rt(corner).localPosition()), {-390, -190});
  ExpectNear(Rt(fill).size(), {800, 400});
  ExpectNear(Vector2(Rt(inner).position()), {-400, -200});
  EXPECT_EQ(Rt(corner).anchoredPosition(), Vector2(10, 10));
}

TEST_F(RectTransforms, MovingThroughTheTransformMovesTheAnchoredPosition) {
  GameObject* parent = MakeUi("Parent", nullptr);
  Rt(parent).SetSizeDelta({400, 200});
  GameObject* box = MakeBox("Box", parent, 10, 10, 50, 50);
  // The anchor is the parent's lower-left corner (-200, -100), so local (0, 0) becomes an anchored
  // position of (200, 100).
  box->transform().SetLocalPosition({0, 0, 128});
  ExpectNear(Rt(box).anchoredPosition(), {200, 100});
  Rt(parent).SetSizeDelta({600, 200});  // the moved place is kept relative to the anchor
  // The anchor has moved to (-300, -100); adding (200, 100) gives (-100, 0).
  ExpectNear(Vector2(box->transform().localPosition()), {-100, 0});
  // Layout rewrites x and y only; the depth set through the transform must survive it.
  EXPECT_FLOAT_EQ(box->transform().localPosition().z, 128);
}

TEST_F(RectTransforms, PivotChangeWithoutMoving) {
  GameObject* canvas = MakeCanvas();
  GameObject* box = MakeBox("Box", canvas, 100, 100, 100, 50);
  RectTransform& rt = Rt(box);
  Vector3 before[4];
  rt.GetWorldCorners(before);
  const Vector3 local = rt.localPosition();

  rt.SetPivotKeepingPlace({0.5f, 0.5f});
  // Half of 100 x 50: the position moves by the pivot's shift, so the rectangle itself does not.
  ExpectNear(Vector2(rt.localPosition() - local), {50, 25});
  EXPECT_EQ(rt.pivot(), Vector2(0.5f, 0.5f));
  Vector3 after[4];
  rt.GetWorldCorners(after);
  for (int i = 0; i < 4; ++i) ExpectNear(Vector2(after[i]), Vector2(before[i]));

  // Through a rotation and a scale the rectangle stays put as well.
  rt.SetLocalEulerAngles({0, 0, 30});
  rt.SetLocalScale({2, 2, 1});
  // Taken again because the rotation and scale have just moved the corners.
  rt.GetWorldCorners(before);
  // The pivot shifts by (50, -25) in own units. That offset has to be scaled by 2 and turned by 30
  // degrees before it is added to the position, or the corners would drift.
  rt.SetPivotKeepingPlace({1, 0});
  rt.GetWorldCorners(after);
  for (int i = 0; i < 4; ++i) ExpectNear(Vector2(after[i]), Vector2(before[i]));

  // A plain pivot change keeps the anchored position and moves the rectangle.
  rt.SetLocalEulerAngles({0, 0, 0});
  rt.SetLocalScale({1, 1, 1});
  const Vector2 anchored = rt.anchoredPosition();
  rt.SetPivot({0, 0});
  ExpectNear(rt.anchoredPosition(), anchored);
}

TEST_F(RectTransforms, ReparentKeepsTheScreenPlaceAndSize) {
  GameObject* canvas = MakeCanvas();
  GameObject* a = MakeBox("A", canvas, 100, 100, 300, 300);
  GameObject* b = MakeBox("B", canvas, 500, 50, 200, 200);
  Rt(b).SetLocalScale({2, 2, 1});
  GameObject* stretched = MakeUi("Stretched", a);
  Rt(stretched).SetAnchorMin({0, 0});
  Rt(stretched).SetAnchorMax({1, 1});
  Rt(stretched).SetSizeDelta({-100, -100});  // 200 x 200 in A
  Step();
  Vector3 before[4];
  Rt(stretched).GetWorldCorners(before);

  // The second argument asks to keep the world placement, so the local values are recomputed for
  // the new parent.
  stretched->transform().SetParent(&b->transform(), true);
  Vector3 after[4];
  Rt(stretched).GetWorldCorners(after);
  for (int i = 0; i < 4; ++i) ExpectNear(Vector2(after[i]), Vector2(before[i]));
  // The size in own units stays; the node's local scale (1/2) absorbs the parent's scale of 2.
  ExpectNear(Rt(stretched).size(), {200, 200});
  EXPECT_NEAR(stretched->transform().localScale().x, 0.5f, 1e-5f);
  // It now follows B's rectangle, which it fills exactly.
  Rt(b).SetSizeDelta({300, 300});
  ExpectNear(Rt(stretched).size(), {300, 300});
}

struct ScaleCase {
  const char* what;
  CanvasScaleMode mode;
  ScreenMatchMode match;
  // 0 follows the width, 1 the height, and values between blend the two; used by
  // MatchWidthOrHeight only.
  float matchWidthOrHeight;
  Vector2 screen;
  float expected;
};

TEST_F(RectTransforms, CanvasScaleFactorTableAndTheCanvasFitsTheScreen) {
  // For 1600 x 900 against 800 x 600 the ratios are 2 in width and 1.5 in height. Expand takes the
  // smaller and Shrink the larger. Half way in log space is the geometric mean, sqrt(2 * 1.5) =
  // sqrt(3), and not 1.75. Constant pixel size ignores the screen and uses the scaler's own 1.5.
  const ScaleCase cases[] = {
      {"constant pixel size", CanvasScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0, {1600, 900}, 1.5f},
      {"match width", CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, {1600, 900}, 2},
      {"match height", CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 1, {1600, 900}, 1.5f},
      {"half way, in log space", CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, {1600, 900}, std::sqrt(3.0f)},
      {"expand", CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, {1600, 900}, 1.5f},
      {"shrink", CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, {1600, 900}, 2},
      {"reference size", CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, {800, 600}, 1},
  };
  GameObject* canvas = MakeCanvas();
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->scaleFactor = 1.5f;
  scaler->referenceResolution = {800, 600};
  GameObject* corner = MakeUi("TopRight", canvas);
  Rt(corner).SetAnchorMin({1, 1});
  Rt(corner).SetAnchorMax({1, 1});
  Rt(corner).SetPivot({1, 1});
  Rt(corner).SetSizeDelta({100, 40});
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.what);
    scaler->uiScaleMode = c.mode;
    scaler->screenMatchMode = c.match;
    scaler->matchWidthOrHeight = c.matchWidthOrHeight;
    // The screen size is global; the fixture's constructor sets it back to 800 x 600 for the next
    // test.
    Screen::SetSize(int(c.screen.x), int(c.screen.y));
    ui_->Layout();
    const float sf = canvas->GetComponent<Canvas>()->scaleFactor();
    EXPECT_NEAR(sf, c.expected, 1e-4f);
    // The canvas is measured in its own units: at factor 2, a 1600 x 900 screen is 800 x 450.
    ExpectNear(Rt(canvas).size(), c.screen / c.expected, 1e-2f);
    // The top-right widget ends at the screen's top-right corner, 100 x 40 canvas units large.
    Vector3 w[4];
    Rt(corner).GetWorldCorners(w);
    // Corner 2 is the upper right and corner 0 the lower left.
    ExpectNear(Vector2(w[2]), c.screen, 1e-2f);
    ExpectNear(Vector2(w[0]), c.screen - Vector2(100, 40) * c.expected, 1e-2f);
  }
}

TEST_F(RectTransforms, SceneFieldsAndNodePositionLoadThroughTheFieldDeclarations) {
  GameObject* canvas = MakeCanvas();
  // Fits the canvas to 800 x 600 first, since the box's position and size are worked out from it.
  Step();
  GameObject* box = MakeUi("Box", canvas);
  // What the scene loader does: the node's position first, then the component's fields.
  box->transform().SetLocalPosition({10, 20, 0});
  struct Writer : FieldVisitor {
    void Value(std::string_view n, bool&) override {}
    void Value(std::string_view n, int&) override {}
    void Value(std::string_view n, float&) override {}
    void Value(std::string_view n, std::string&) override {}
    // Fields that are not named here, such as the pivot and the anchored position, keep their
    // values.
    void Value(std::string_view n, Vector2& v) override {
      if (n == "anchorMin") v = {0, 0};
      if (n == "anchorMax") v = {1, 0};
      if (n == "sizeDelta") v = {-40, 30};
    }
    void Value(std::string_view, Vector3&) override {}
    void Value(std::string_view, Vector4&) override {}
    void Value(std::string_view, Color&) override {}
    void Value(std::string_view, Prefab&) override {}
    void Reference(std::string_view, const RefTarget&) override {}
    void Array(std::string_view, ArrayAccess&) override {}
    void Struct(std::string_view, StructAccess&) override {}
  } writer;
  Rt(box).VisitFields(writer);
  // The anchors span the full width and no height: 800 - 40 = 760, and 0 + 30 = 30.
  ExpectNear(Rt(box).size(), {760, 30});
  // The position given on the node stays as an offset from the new anchors' reference point.
  ExpectNear(Rt(box).anchoredPosition(), {10, 20});
  Vector3 w[4];
  Rt(box).GetWorldCorners(w);
  // The reference point is the middle of the bottom edge, (400, 0). Adding (10, 20) puts the pivot
  // at (410, 20), and half the size, (380, 15), leads back to (30, 5).
  ExpectNear(Vector2(w[0]), {30, 5});
}

}  // namespace
}  // namespace tb::test

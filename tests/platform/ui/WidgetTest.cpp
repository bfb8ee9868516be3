/*
 * Checks what widgets show and report: button tints, the geometry of filled images, slider values
 * and the overlay's draw order. Input goes through the fixture's queue and Step, and results are
 * read from the widgets or from the vertices and indices that UISystem::Draw records in a
 * Canvas2D, so no pixels are compared. Frames last 25 ms, which the fade checks rely on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "platform/render/Canvas2D.h"
#include "platform/time/Time.h"
#include "platform/ui/Overlay.h"

namespace tb::test {
namespace {

void ExpectColor(const Color& c, const Color& e, float eps = 1e-3f) {
  EXPECT_NEAR(c.r, e.r, eps);
  EXPECT_NEAR(c.g, e.g, eps);
  EXPECT_NEAR(c.b, e.b, eps);
  EXPECT_NEAR(c.a, e.a, eps);
}

using Widgets = UiFixture;

// Draws two full-screen rectangles on the overlay, the curtain first but at the lower depth.
class CurtainProbe : public Component {
  TB_COMPONENT(CurtainProbe, Component)
 public:
  void OnGUI() override {
    // Drawn first but expected on top, so call order and depth order disagree and the test can
    // tell them apart. The alpha of 3 is out of range to show the clamp.
    Overlay::DrawRect(Rect(0, 0, 800, 600), {0, 0, 0, 3}, -2);
    Overlay::DrawRect(Rect(0, 0, 800, 600), {0, 0, 1, 1}, 0);
  }
};
TB_DEFINE_COMPONENT(CurtainProbe)

TEST_F(Widgets, ColourBlockTransitionsFadeInRealTime) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = MakeImageBox("Button", canvas, 0, 0, 100, 100);
  auto* button = go->AddComponent<Button>();
  ColorBlock colors;
  colors.normalColor = {1, 1, 1, 1};
  colors.highlightedColor = {0.9f, 0.9f, 0.9f, 1};
  colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
  colors.disabledColor = {0.2f, 0.2f, 0.2f, 0.4f};
  colors.fadeDuration = 0.1f;
  button->SetColors(colors);
  Image* image = go->GetComponent<Image>();
  // No graphic was assigned: the button has to find the Image on its own object.
  ASSERT_EQ(button->targetGraphic(), image);
  Step();
  ExpectColor(image->tint(), colors.normalColor);

  // Pressed: a quarter of the way after one 25 ms frame, there after four, paused or not.
  Time::SetTimeScale(0);
  Down(0, {50, 50});
  Step();
  EXPECT_EQ(button->currentState(), SelectionState::Pressed);
  // 25 ms of a 100 ms fade from 1 to 0.5 gives 1 - 0.25 * 0.5 = 0.875, although the time scale is
  // 0.
  ExpectColor(image->tint(), {0.875f, 0.875f, 0.875f, 1});
  Step(3);
  ExpectColor(image->tint(), colors.pressedColor);
  Time::SetTimeScale(1);
  Up(0);
  Step(4);
  // A lifted finger no longer hovers, so the button returns to normal and not to the highlighted
  // colour.
  ExpectColor(image->tint(), colors.normalColor);
  ExpectColor(image->color(), Color::White());  // the widget's own colour is left alone

  // Disabled: the disabled colour, and no click.
  int clicks = 0;
  // Added only now, so the click from the press above is not counted.
  button->onClick.AddListener([&] { ++clicks; });
  button->SetInteractable(false);
  Step(4);
  ExpectColor(image->tint(), colors.disabledColor);
  Down(0, {50, 50});
  Step();
  Up(0);
  Step();
  EXPECT_EQ(clicks, 0);

  // A canvas group above that turns non-interactable disables it as well; the multiplier
  // brightens every state.
  button->SetInteractable(true);
  colors.colorMultiplier = 2;
  colors.normalColor = {0.25f, 0.5f, 0.4f, 0.5f};
  // Without a fade, each new state shows in full after a single frame.
  colors.fadeDuration = 0;
  button->SetColors(colors);
  Step();
  ExpectColor(image->tint(), {0.5f, 1, 0.8f, 1});
  canvas->AddComponent<CanvasGroup>()->interactable = false;
  Step();
  EXPECT_EQ(button->currentState(), SelectionState::Disabled);
  // The disabled colour times the multiplier of 2, alpha included: 0.2 becomes 0.4 and 0.4 becomes
  // 0.8.
  ExpectColor(image->tint(), {0.4f, 0.4f, 0.4f, 0.8f});
  canvas->GetComponent<CanvasGroup>()->interactable = true;
  Down(0, {50, 50});
  Step();
  Up(0);
  Step();
  EXPECT_EQ(clicks, 1);
}

// Area and centre of the triangles recorded since `firstIndex`.
void TrianglesOf(const Canvas2D& c, size_t firstIndex, float& area, Vector2& centroid) {
  area = 0;
  centroid = {0, 0};
  const auto& v = c.vertices();
  const auto& idx = c.indices();
  for (size_t i = firstIndex; i + 2 < idx.size(); i += 3) {
    const Vector2 a = v[idx[i]].position, b = v[idx[i + 1]].position, d = v[idx[i + 2]].position;
    // The absolute value makes the winding irrelevant; overlapping triangles would be counted
    // twice.
    const float t = 0.5f * std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y));
    area += t;
    // Each triangle's centre is weighted by its area, so the result does not depend on how the
    // shape was cut up.
    centroid += t * (a + b + d) / 3.0f;
  }
  // With nothing drawn the centre stays (0, 0) and there is no division by zero.
  if (area > 0) centroid /= area;
}

TEST_F(Widgets, RadialAndHorizontalFillGeometry) {
  GameObject* canvas = MakeCanvas();
  Image* image = MakeImageBox("Ring", canvas, 100, 100, 100, 100)->GetComponent<Image>();
  image->type = ImageType::Filled;
  struct Case {
    const char* what;
    ImageFillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float area;
    Vector2 centroid;
  };
  // The image covers 100 to 200 on both axes, 10000 in area. Area and centre together show which
  // part is filled: 30 % from the right is the strip from 170 to 200, area 3000, centre x 185.
  const Case cases[] = {
      {"radial 360 from the bottom, clockwise: the lower-left quarter", ImageFillMethod::Radial360, 0, true, 0.25f,
       2500, {125, 125}},
      {"radial 360 from the bottom, counter-clockwise: the lower-right quarter", ImageFillMethod::Radial360, 0, false,
       0.25f, 2500, {175, 125}},
      {"radial 360 from the top, clockwise, half: the right half", ImageFillMethod::Radial360, 2, true, 0.5f, 5000,
       {175, 150}},
      {"radial 360 full", ImageFillMethod::Radial360, 0, true, 1, 10000, {150, 150}},
      {"radial 90 from the lower-left corner, clockwise, half: the upper-left triangle", ImageFillMethod::Radial90, 0,
       true, 0.5f, 5000, {100 + 100 / 3.0f, 200 - 100 / 3.0f}},
      {"horizontal from the right, 30 %", ImageFillMethod::Horizontal, 1, true, 0.3f, 3000, {185, 150}},
      {"empty", ImageFillMethod::Radial360, 0, true, 0, 0, {0, 0}},
  };
  Canvas2D c;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    image->fillMethod = k.method;
    image->fillOrigin = k.origin;
    image->fillClockwise = k.clockwise;
    image->SetFillAmount(k.amount);
    // Starts a new recording for each case, which is why the triangles are read from index 0.
    c.Begin(800, 600);
    ui_->Draw(c);
    float area;
    Vector2 centre;
    TrianglesOf(c, 0, area, centre);
    EXPECT_NEAR(area, k.area, 0.5f);
    if (k.area > 0) {
      EXPECT_NEAR(centre.x, k.centroid.x, 0.05f);
      EXPECT_NEAR(centre.y, k.centroid.y, 0.05f);
    }
  }
}

TEST_F(Widgets, SliderFollowsPressAndDragAndReportsChanges) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = MakeImageBox("Slider", canvas, 100, 100, 200, 20);
  auto* slider = go->AddComponent<Slider>();
  GameObject* fillArea = MakeUi("Fill Area", go);
  Rt(fillArea).SetAnchorMin({0, 0});
  Rt(fillArea).SetAnchorMax({1, 1});
  Rt(fillArea).SetSizeDelta({0, 0});
  GameObject* fill = MakeUi("Fill", fillArea);
  fill->AddComponent<Image>()->SetRaycastTarget(false);
  // With no size delta the fill is exactly as large as its anchor span, so moving anchorMax
  // resizes it.
  Rt(fill).SetSizeDelta({0, 0});
  GameObject* handleArea = MakeUi("Handle Slide Area", go);
  Rt(handleArea).SetAnchorMin({0, 0});
  Rt(handleArea).SetAnchorMax({1, 1});
  Rt(handleArea).SetSizeDelta({0, 0});
  GameObject* handle = MakeUi("Handle", handleArea);
  Rt(handle).SetSizeDelta({20, 0});
  slider->SetFillRect(&Rt(fill));
  slider->SetHandleRect(&Rt(handle));
  std::vector<float> changes;
  slider->onValueChanged.AddListener([&](float v) { changes.push_back(v); });
  Step();

  // The slide area runs from x = 100 to 300, so (150 - 100) / 200 = 0.25.
  Down(0, {150, 110});  // a quarter along the slide area
  Step();
  EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
  EXPECT_NEAR(Rt(fill).anchorMax().x, 0.25f, 1e-4f);
  EXPECT_NEAR(Rt(handle).anchorMin().x, 0.25f, 1e-4f);
  Vector3 corners[4];
  Rt(fill).GetWorldCorners(corners);
  EXPECT_NEAR(corners[2].x, 150, 1e-3f);
  MoveTo(0, {255, 112});  // a slider drags without a threshold
  Step();
  // (255 - 100) / 200 = 0.775.
  EXPECT_NEAR(slider->value(), 0.775f, 1e-4f);
  MoveTo(0, {900, 112});  // clamped at the end
  Step();
  Up(0);
  Step();
  // One notice for each change of value; the release adds none.
  EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.775f, 1.0f}));

  slider->SetValue(1);  // unchanged: no notice
  slider->SetValueWithoutNotify(0.5f);
  EXPECT_EQ(changes.size(), 3u);
  slider->SetMinValue(0);
  slider->SetMaxValue(10);
  slider->SetWholeNumbers(true);
  // Drops whatever the changes of range and rounding may have reported, so only the next SetValue
  // counts.
  changes.clear();
  slider->SetValue(3.4f);
  EXPECT_EQ(slider->value(), 3);
  EXPECT_NEAR(slider->normalizedValue(), 0.3f, 1e-5f);
  // Listeners get the rounded value, not the 3.4 that was asked for.
  EXPECT_EQ(changes.back(), 3.0f);
}

TEST_F(Widgets, OverlayDrawsAfterTheCanvasesWithTheLowestDepthOnTop) {
  GameObject* canvas = MakeCanvas();
  MakeImageBox("Widget", canvas, 0, 0, 10, 10)->GetComponent<Image>()->SetColor({0, 1, 0, 1});
  Make("Curtain")->AddComponent<CurtainProbe>();
  Step();
  Canvas2D c;
  c.Begin(800, 600);
  ui_->Draw(c);
  // Counts the canvas's image but not the two overlay rectangles.
  EXPECT_EQ(ui_->drawnGraphics(), 1);
  // Three rectangles of four vertices each, so they start at 0, 4 and 8 in drawing order; a later
  // one covers an earlier one.
  ASSERT_EQ(c.vertices().size(), 12u);
  EXPECT_EQ(c.vertices()[0].color, PackColor({0, 1, 0, 1}));  // the canvas first
  EXPECT_EQ(c.vertices()[4].color, PackColor({0, 0, 1, 1}));  // depth 0
  EXPECT_EQ(c.vertices()[8].color, PackColor({0, 0, 0, 1}));  // depth -2, alpha clamped to 1, on top
}

}  // namespace
}  // namespace tb::test

// Layout groups place their active children in the UI layout pass: rows, columns and grids with
// padding, spacing and alignment; inactive children are skipped and the rest close up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/LayoutGroup.h"

namespace tb::test {
namespace {

enum class Kind { Horizontal, Vertical, Grid };

struct Case {
  const char* name;
  Kind kind;
  Vector4 padding;  // left, right, top, bottom
  TextAnchor alignment;
  float spacing;
  bool control;                    // childControlWidth and childControlHeight
  std::vector<Vector2> sizes;      // the children's own sizes; the second child is inactive
  std::vector<Rect> expected;      // screen rectangles of the active children, in order
};

class LayoutGroups : public UiFixture {
 protected:
  static Rect ScreenRect(GameObject* go) {
    Vector3 c[4];
    Rt(go).GetWorldCorners(c);
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
  }
};

// The group's rectangle is [100, 500] x [100, 300] on the screen (top edge at y 300).
TEST_F(LayoutGroups, PlaceActiveChildrenWithPaddingSpacingAndAlignment) {
  const Case cases[] = {
      {"row from the top left", Kind::Horizontal, {10, 10, 20, 20}, TextAnchor::UpperLeft, 5, false,
       {{50, 40}, {99, 99}, {60, 30}, {70, 50}},
       {{110, 240, 50, 40}, {165, 250, 60, 30}, {230, 230, 70, 50}}},
      {"column in the middle", Kind::Vertical, {0, 0, 0, 0}, TextAnchor::MiddleCenter, 10, false,
       {{50, 40}, {99, 99}, {60, 30}, {70, 50}},
       {{275, 230, 50, 40}, {270, 190, 60, 30}, {265, 130, 70, 50}}},
      {"row at the lower right", Kind::Horizontal, {0, 20, 0, 10}, TextAnchor::LowerRight, 0, false,
       {{50, 40}, {99, 99}, {60, 30}},
       {{370, 110, 50, 40}, {420, 110, 60, 30}}},
      {"row sharing the width", Kind::Horizontal, {0, 0, 0, 0}, TextAnchor::UpperLeft, 10, true,
       {{50, 40}, {99, 99}, {60, 30}, {70, 50}},
       {{100, 100, 380.0f / 3, 200}, {100 + 380.0f / 3 + 10, 100, 380.0f / 3, 200},
        {100 + 2 * (380.0f / 3 + 10), 100, 380.0f / 3, 200}}},
      {"grid of as many columns as fit", Kind::Grid, {10, 0, 10, 0}, TextAnchor::UpperLeft, 10, false,
       {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}},
       {{110, 230, 80, 60}, {200, 230, 80, 60}, {290, 230, 80, 60}, {380, 230, 80, 60}, {110, 160, 80, 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* canvas = MakeCanvas();
    GameObject* box = MakeBox("Group", canvas, 100, 100, 400, 200);
    LayoutGroup* group = nullptr;
    if (c.kind == Kind::Grid) {
      auto* grid = box->AddComponent<GridLayoutGroup>();
      grid->cellSize = {80, 60};
      grid->spacing = {c.spacing, c.spacing};
      group = grid;
    } else {
      HorizontalOrVerticalLayoutGroup* line = nullptr;
      if (c.kind == Kind::Horizontal) line = box->AddComponent<HorizontalLayoutGroup>();
      else line = box->AddComponent<VerticalLayoutGroup>();
      line->spacing = c.spacing;
      line->childControlWidth = line->childControlHeight = c.control;
      group = line;
    }
    group->padding = c.padding;
    group->childAlignment = c.alignment;
    std::vector<GameObject*> active;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      // Scattered anchors and pivots: the group anchors each child itself, keeping its size.
      GameObject* child = MakeBox("Child_" + std::to_string(i), box, 3, 7, c.sizes[i].x, c.sizes[i].y);
      Rt(child).SetPivot({0.25f * float(i % 3), 0.5f});
      Rt(child).SetAnchorMin({1, 0.5f});
      Rt(child).SetAnchorMax({1, 0.5f});
      if (i == 1) child->SetActive(false);
      else active.push_back(child);
    }
    Step();
    ASSERT_EQ(active.size(), c.expected.size());
    for (size_t i = 0; i < active.size(); ++i) {
      SCOPED_TRACE(active[i]->name());
      const Rect r = ScreenRect(active[i]);
      EXPECT_NEAR(r.x, c.expected[i].x, 0.01f);
      EXPECT_NEAR(r.y, c.expected[i].y, 0.01f);
      EXPECT_NEAR(r.width, c.expected[i].width, 0.01f);
      EXPECT_NEAR(r.height, c.expected[i].height, 0.01f);
    }
    world().Destroy(canvas);
    Step();
  }
}

// Activating a child makes room for it at the next pass; a group inside a group is laid out
// after its parent group has sized it.
TEST_F(LayoutGroups, FollowChildrenComingAndGoingAndNestInsideEachOther) {
  GameObject* canvas = MakeCanvas();
  GameObject* outer = MakeBox("Outer", canvas, 0, 0, 600, 100);
  auto* row = outer->AddComponent<HorizontalLayoutGroup>();
  row->childControlWidth = row->childControlHeight = true;
  GameObject* left = MakeBox("Left", outer, 0, 0, 10, 10);
  GameObject* right = MakeBox("Right", outer, 0, 0, 10, 10);
  right->SetActive(false);
  auto* column = left->AddComponent<VerticalLayoutGroup>();
  column->childAlignment = TextAnchor::LowerCenter;
  GameObject* leaf = MakeBox("Leaf", left, 0, 0, 40, 20);
  Step();
  EXPECT_NEAR(ScreenRect(left).width, 600, 0.01f);
  EXPECT_NEAR(ScreenRect(leaf).x, 280, 0.01f);
  EXPECT_NEAR(ScreenRect(leaf).y, 0, 0.01f);
  right->SetActive(true);
  Step();
  EXPECT_NEAR(ScreenRect(left).width, 300, 0.01f);
  EXPECT_NEAR(ScreenRect(right).x, 300, 0.01f);
  EXPECT_NEAR(ScreenRect(leaf).x, 130, 0.01f) << "the inner column follows its new width in the same pass";
}

}  // namespace
}  // namespace tb::test

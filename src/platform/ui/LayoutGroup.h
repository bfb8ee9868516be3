#pragma once
// Layout groups place the children of their widget in a row, a column or a grid, in the UI
// layout pass of every frame (after the root canvases are fitted to the screen), outer groups
// before inner ones. Children whose objects are inactive, or that have no RectTransform, are
// skipped and keep their place in nothing: the others close up. A placed child is anchored at the
// group's top-left corner; its pivot stays as it is.
//
//   padding         space kept free inside the group's rectangle: x left, y right, z top,
//                   w bottom (canvas units)
//   childAlignment  where the block of children sits in the free space when it is smaller, and
//                   where each child sits across a row or column (TextAnchor values)
//
// HorizontalLayoutGroup and VerticalLayoutGroup keep each child's own size (its rectangle's)
// along the row (or column) unless childControlWidth / childControlHeight is set: a controlled
// axis gives the children equal shares of the free length along the row (less the spacing), and
// the whole free length across it. GridLayoutGroup gives every child cellSize and fills rows from the top
// left: constraintCount columns, or with 0 as many as fit the free width (at least one).
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/Component.h"
#include "platform/ui/Text.h"

namespace tb {

class RectTransform;

class LayoutGroup : public Component {
  TB_COMPONENT(LayoutGroup, Component)
 public:
  // Per-scene values.
  Vector4 padding{0, 0, 0, 0};
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(FieldVisitor& v) override;

  // Places the children now (the layout pass calls it; tests and tools may too).
  void SetLayout();

  // Every enabled group of active objects, outermost first (sorted on request). Main thread.
  static const std::vector<LayoutGroup*>& ActiveGroupsOutermostFirst();

 protected:
  // The active children with a RectTransform, in sibling order (reused storage).
  const std::vector<RectTransform*>& LayoutChildren();
  // Places child with its top-left corner at offset (x right, y down) from the group's top-left
  // corner, with that size.
  static void Place(RectTransform& child, Vector2 offset, Vector2 size);
  // Where a block of size block sits in the free area (its top-left offset from the group's
  // top-left corner) by childAlignment.
  Vector2 Aligned(Vector2 free, Vector2 block) const;
  // The group's rectangle size less the padding (not below 0).
  Vector2 FreeSize() const;
  virtual void Arrange() = 0;

 private:
  std::vector<RectTransform*> children_;
};

// Children side by side (Horizontal) or one below the other (Vertical).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  TB_COMPONENT(HorizontalOrVerticalLayoutGroup, LayoutGroup)
 public:
  // Per-scene values.
  float spacing = 0;  // canvas units between neighbours
  bool childControlWidth = false;
  bool childControlHeight = false;

  void VisitFields(FieldVisitor& v) override;

 protected:
  void ArrangeAlong(bool vertical);
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  TB_COMPONENT(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)
 protected:
  void Arrange() override { ArrangeAlong(false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  TB_COMPONENT(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)
 protected:
  void Arrange() override { ArrangeAlong(true); }
};

class GridLayoutGroup : public LayoutGroup {
  TB_COMPONENT(GridLayoutGroup, LayoutGroup)
 public:
  // Per-scene values.
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  int constraintCount = 0;  // columns; 0: as many as fit

  void VisitFields(FieldVisitor& v) override;

 protected:
  void Arrange() override;
};

}  // namespace tb

#pragma once
// The node of a user-interface widget: a Transform whose local position follows from a
// rectangle laid out in its parent's rectangle.
//
//   anchorMin, anchorMax  corners of the anchor area, as fractions of the parent rectangle
//   pivot                 the point of the own rectangle the node sits on (fractions of it)
//   anchoredPosition      offset of the pivot from the anchor reference point (canvas units)
//   sizeDelta             size minus the anchor area's size (canvas units)
//
// size = parentSize x (anchorMax - anchorMin) + sizeDelta; the anchor reference point is the
// point of the parent rectangle at lerp(anchorMin, anchorMax, pivot); the local position (x, y)
// is that point plus anchoredPosition (z stays free). A parent that is no RectTransform counts
// as an empty rectangle at its origin. Create one with
// World::CreateObject(name, parent, &RectTransform::StaticClass()).
//
// Layout is applied whenever a value is set and at each UI layout pass (a parent's size change
// moves its children at once). Moving the node through the Transform interface (SetPosition,
// SetLocalPosition) moves its anchored position along. Re-parenting keeps the rectangle's size
// and the position the Transform keeps (the screen place with worldPositionStays).
#include "platform/math/Types.h"
#include "platform/object/Transform.h"
#include "platform/render/CameraMath.h"

namespace tb {

enum class RectAxis { Horizontal = 0, Vertical = 1 };

class RectTransform : public Transform {
  TB_COMPONENT(RectTransform, Transform)
 public:
  RectTransform() = default;

  const Vector2& anchorMin() const { return anchorMin_; }
  const Vector2& anchorMax() const { return anchorMax_; }
  const Vector2& pivot() const { return pivot_; }
  const Vector2& sizeDelta() const { return sizeDelta_; }
  Vector2 anchoredPosition() const;
  void SetAnchorMin(const Vector2& v);
  void SetAnchorMax(const Vector2& v);
  // Keeps anchoredPosition: with point anchors the rectangle moves around its pivot.
  void SetPivot(const Vector2& v);
  void SetAnchoredPosition(const Vector2& v);
  void SetSizeDelta(const Vector2& v);
  // Changes the pivot without moving the rectangle: the local position moves by
  // (new - old pivot) x size (through the node's own rotation and scale).
  void SetPivotKeepingPlace(const Vector2& v);

  // Edges relative to the anchor area's corners (lower-left and upper-right).
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(const Vector2& v);
  void SetOffsetMax(const Vector2& v);
  // Sets the size along one axis, keeping anchors and pivot.
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);

  // The rectangle in the node's own space: x, y = -pivot x size; width, height = size.
  Rect rect() const;
  Vector2 size() const;
  // Corners in world space: bottom-left, top-left, top-right, bottom-right. On a screen overlay
  // canvas world space is screen pixels.
  void GetWorldCorners(Vector3 (&out)[4]) const;
  void GetLocalCorners(Vector3 (&out)[4]) const;

  // Re-applies the layout if the parent's rectangle changed since the last time.
  void EnsureLayout();

  void VisitFields(FieldVisitor& v) override;

 protected:
  void OnParentChanged() override;

 private:
  Rect ParentRect() const;
  Vector2 AnchorReference(const Rect& parentRect) const;
  Vector2 SizeIn(const Rect& parentRect) const;
  // Takes over a position written through the Transform interface since the last layout.
  void Sync() const;
  // Writes the local position from the layout and moves the children when the rectangle changed.
  void Apply();

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
  mutable Vector2 anchoredPosition_{0, 0};
  mutable Vector2 lastLocal_{0, 0};  // local (x, y) as the layout last wrote or read it
  Rect parentRectUsed_;              // the parent rectangle of the last layout
  Rect lastRect_;                    // own rectangle at the last layout (children follow it)
};

}  // namespace tb

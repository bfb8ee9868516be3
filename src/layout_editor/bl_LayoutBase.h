#pragma once
// Shared base of the layout editor's components (the editor, the editable controls and their
// marks): the widget's own rectangle, its placement record and the nearest canvas above it, each
// found on first use. Also the editor's helpers on rectangles.
#include <memory>

#include "layout_editor/LayoutRectData.h"
#include "platform/object/Component.h"

namespace tb {

class Canvas;
class RectTransform;

class bl_LayoutBase : public Component {
  TB_COMPONENT(bl_LayoutBase, Component)
 public:
  // This widget's placement record, made from its rectangle on first use. Records are shared
  // with the stored setup they were taken from or given to.
  const std::shared_ptr<LayoutRectData>& ThisRectData();
  void SetThisRectData(std::shared_ptr<LayoutRectData> data) { m_thisRect = std::move(data); }
  // The object's RectTransform (null on an object without one).
  RectTransform* ThisRectTransform();
  // The nearest canvas on or above the widget.
  Canvas* ParentCanvas();

  // Sets target's pivot, anchor min, anchor max, anchored position, world rotation and size
  // delta to source's, in this order. Nothing happens when either is null.
  static void CopyRectProperties(const RectTransform* source, RectTransform* target);
  // Changes the pivot without moving the rectangle on screen. Nothing happens for null.
  static void SetRectTransformPivot(RectTransform* rectTransform, const Vector2& pivot);

 protected:
  // Run-time state.
  std::shared_ptr<LayoutRectData> m_thisRect;
  Ref<RectTransform> m_rectTransform;
  Ref<Canvas> m_canvas;
};

}  // namespace tb

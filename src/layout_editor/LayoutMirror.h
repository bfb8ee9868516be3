#pragma once
// The left-hand preset of the layout editor: every control at the horizontal mirror image of its
// authored placement. A placement record is mirrored about the vertical centre line of the
// parent's rectangle (anchors x -> 1 - x with min and max swapped, pivot x -> 1 - x, anchored
// x -> -x, rotation about y and z negated); a control whose parent is not its canvas is then
// shifted so that its rectangle on the canvas is the mirror image about the canvas's centre line,
// so every control lands on the mirrored screen position whatever container it sits in.
// A group (bl_ModifiableLayout::isGroup, such as the drive pad) moves whole: it lands at its
// mirrored screen position and the controls inside it keep their authored placement in it, so
// the pad's backdrop goes with its buttons and Left stays left of Right.
#include "layout_editor/LayoutRectData.h"

namespace tb {

class bl_LayoutCustomizer;

class LayoutMirror {
 public:
  // The record mirrored about its parent's vertical centre line; size, scale and opacity stay.
  static LayoutRectData Mirrored(const LayoutRectData& data);
  // Places every group and every control outside a group at the mirror image of its authored
  // placement, and the controls inside a group at their authored placement in it (opacity
  // stays; marks follow). Stored at the editor's next Apply, as Reset all.
  static void ApplyTo(bl_LayoutCustomizer& editor);
};

}  // namespace tb

#pragma once
// The mark over one control while the layout editor is open: a frame the player drags to move
// the control and taps to select it. It lives under the editor's marks panel (beside the control
// when the control's canvas is a camera or world canvas).
#include <memory>
#include <vector>

#include "layout_editor/bl_LayoutBase.h"

namespace tb {

class Graphic;
class bl_ModifiableLayout;

class bl_LayoutMark : public bl_LayoutBase {
  TB_COMPONENT(bl_LayoutMark, bl_LayoutBase)
 public:
  // Seconds of real time a selection tint takes.
  static constexpr float kFadeSeconds = 0.1f;

  void VisitFields(FieldVisitor& v) override;

  // Per-scene values: objects shown only while selected, widgets tinted to show selection.
  std::vector<Ref<GameObject>> selectedUI;
  std::vector<Ref<Graphic>> coloredUI;
  // Run-time state: control canvas scale factor / editor canvas scale factor.
  float scaleDifference = 1;

  RectTransform* TargetModifier() const;
  bl_ModifiableLayout* LayoutEntity() const;
  // The control's canvas and placement record.
  Canvas* TargetCanvas() const;
  std::shared_ptr<LayoutRectData> TargetRectData() const;

  // Links the mark to its control; nothing happens for null.
  void Init(bl_ModifiableLayout* entity);
  // A drag by delta screen pixels: moves the mark and its control together.
  void Move(const Vector2& delta);
  // The player tapped the mark.
  void Selected();
  // Records the mark's own rectangle.
  void FethRect();
  // Re-applies the records (the mark's and its control's) to both rectangles.
  void ApplyRect();
  // Places the mark over its control, markSizeMargin larger, pivot at its centre.
  void CalculateLayoutMark();
  // Fades every coloured widget to color (kFadeSeconds, real time, alpha included).
  void ChangeColor(const Color& color);
  // Shows or hides the selection objects and tints the mark (selected colour or white).
  void SetActiveSectionUI(bool active);

 private:
  // Run-time state.
  Ref<RectTransform> m_layoutTarget;
  Ref<bl_ModifiableLayout> entity_;
};

}  // namespace tb

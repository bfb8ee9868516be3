#pragma once
// On each on-screen control the layout editor may change: its stable key in the stored setup,
// the limits of size and opacity, its authored placement and, once the editor has been opened,
// its mark.
//
// When created it records its placement (as ThisRectData and as the authored originalRectData)
// and registers with the scene's editor; once the editor's setup is loaded, the stored entry
// under layoutKey (if any) is applied to it. Opacity lives in a CanvasGroup on the control
// (found, or added with alpha allowedOpacity.y).
//
// A group (isGroup) is a container of other controls, such as the drive pad with its backdrop:
// it registers with the editor as a group, not as a control, its mark lies under the marks of
// the controls inside it, and moving or resetting it carries their marks along.
#include <string>

#include "layout_editor/LayoutRectData.h"
#include "layout_editor/bl_LayoutBase.h"

namespace tb {

class CanvasGroup;
class bl_LayoutMark;

class bl_ModifiableLayout : public bl_LayoutBase {
  TB_COMPONENT(bl_ModifiableLayout, bl_LayoutBase)
 public:
  static constexpr const char* kMarkSuffix = " [Mark]";

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;

  // Per-scene values. An empty key is replaced by the object's path (with a warning), so the
  // control still has a stable key.
  std::string layoutKey;
  bool allowModifySize = true;
  Vector2 allowedSizeRange{0.5f, 1.7f};  // size factor (min, max), relative to the authored size
  bool allowModifyOpacity = true;
  Vector2 allowedOpacity{0.02f, 1};  // opacity (min, max)
  bool isGroup = false;

  bl_LayoutMark* LayoutMark() const;
  const LayoutRectData& originalRectData() const { return originalRectData_; }
  CanvasGroup* CanvasAlpha();

  // Applies the editor's stored entry for layoutKey, if there is one (opacity too, with
  // allowModifyOpacity). A stored entry that would hide the control or make it unusable is
  // clamped first, with a warning naming the control: size and opacity into the editor's
  // ranges, values the editor never writes (non-finite numbers, a vanishing scale, anchors or
  // pivot outside 0..1) back to the authored ones, and the control moved inside its screen.
  void Init();
  // Makes the mark on the first call: a copy of the editor's mark template under its marks
  // panel, named after the control + " [Mark]", linked and hidden.
  void Prepare();
  // Refreshes the mark's and the control's records from their rectangles, and the opacity from
  // the control's group (with allowModifyOpacity).
  void FetchRectTransform();
  // Places the mark over the control.
  void PositioneMark();
  // Back to the authored placement, mark placed again, opacity 1 (with allowModifyOpacity).
  void ResetToOriginal();
  // Size = factor x the authored size, grown about the control's centre; the mark grows by the
  // same change (converted from the control's canvas units to the mark's).
  void ModifySizeByFactor(float factor);
  void SetActiveMark(bool active);
  // Current width / authored width (1 for an authored width of 0).
  float GetSizeFactor();
  // Places the marks of the registered controls inside this one over them again (after the
  // group moved).
  void PositionMemberMarks();
  // The registered group this control sits in (the nearest one above it), or none.
  bl_ModifiableLayout* EnclosingGroup() const;

 private:
  friend class bl_LayoutCustomizer;
  void KeepUsable(LayoutRectData& data) const;
  // Moves a control that a stored entry put partly off its screen back inside (on Start).
  void KeepOnScreen();
  bool checkOnScreen_ = false;
  // Run-time state.
  Ref<bl_LayoutMark> mark_;
  LayoutRectData originalRectData_;
  Ref<CanvasGroup> m_canvasAlpha;
};

}  // namespace tb

/*
 * Keeps an editing mark and the control under it in step. Init links the two and stores the ratio
 * of their canvas scales, CalculateLayoutMark fits the mark around the control, and Move shifts
 * both together. Controls on screen overlay canvases have their marks in the editor's panel, where
 * distances must be converted between canvases; on other canvases the mark stays beside the
 * control.
 */
#include "layout_editor/bl_LayoutMark.h"

#include "layout_editor/bl_LayoutCustomizer.h"
#include "layout_editor/bl_LayoutCustomizerSettings.h"
#include "layout_editor/bl_ModifiableLayout.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace tb {

TB_DEFINE_COMPONENT(bl_LayoutMark, .messages = {TB_MESSAGE(bl_LayoutMark, Selected)})

void bl_LayoutMark::VisitFields(FieldVisitor& v) {
  v.Field("selectedUI", selectedUI);
  v.Field("coloredUI", coloredUI);
}

RectTransform* bl_LayoutMark::TargetModifier() const { return m_layoutTarget.get(); }

bl_ModifiableLayout* bl_LayoutMark::LayoutEntity() const { return entity_.get(); }

Canvas* bl_LayoutMark::TargetCanvas() const {
  bl_ModifiableLayout* entity = entity_.get();
  return entity ? entity->ParentCanvas() : nullptr;
}

std::shared_ptr<LayoutRectData> bl_LayoutMark::TargetRectData() const {
  bl_ModifiableLayout* entity = entity_.get();
  return entity ? entity->ThisRectData() : nullptr;
}

void bl_LayoutMark::Init(bl_ModifiableLayout* entity) {
  if (!entity) return;
  entity_ = entity;
  m_layoutTarget = entity->ThisRectTransform();
  Canvas* target = entity->ParentCanvas();
  bl_LayoutCustomizer* editor = bl_LayoutCustomizer::Instance();
  Canvas* editorCanvas = editor ? editor->ParentCanvas() : ParentCanvas();
  scaleDifference = target && editorCanvas ? target->scaleFactor() / editorCanvas->scaleFactor() : 1.0f;
}

void bl_LayoutMark::Move(const Vector2& delta) {
  RectTransform* mark = ThisRectTransform();
  RectTransform* target = m_layoutTarget.get();
  if (!mark || !target) return;
  Canvas* targetCanvas = TargetCanvas();
  // On a camera or world canvas the mark shares the control's parent, so the same delta serves
  // both without conversion.
  if (!targetCanvas || targetCanvas->renderMode() != CanvasRenderMode::ScreenOverlay) {
    mark->SetAnchoredPosition(mark->anchoredPosition() + delta);
    target->SetAnchoredPosition(target->anchoredPosition() + delta);
    if (bl_ModifiableLayout* e = entity_.get(); e && e->isGroup) e->PositionMemberMarks();
    return;
  }
  Canvas* own = ParentCanvas();
  const Vector2 before = mark->anchoredPosition();
  mark->SetAnchoredPosition(before + delta / (own ? own->scaleFactor() : 1.0f));
  const Vector2 change = mark->anchoredPosition() - before;
  // The control follows the distance the mark really moved, converted to its own canvas units.
  // With the control's canvas at scale 2 and the editor's at 1, a drag of 10 pixels moves the mark
  // 10 units and the control 10 / 2 = 5, which is again 10 pixels.
  target->SetAnchoredPosition(target->anchoredPosition() + change / scaleDifference);
  // Moving a group carries its members along but not their marks in the editor's panel, so those
  // are fitted again.
  if (bl_ModifiableLayout* e = entity_.get(); e && e->isGroup) e->PositionMemberMarks();
}

void bl_LayoutMark::Selected() {
  if (bl_LayoutCustomizer* editor = bl_LayoutCustomizer::Instance()) editor->OnMarkSelected(this);
}

void bl_LayoutMark::FethRect() { ThisRectData()->Fetch(ThisRectTransform()); }

void bl_LayoutMark::ApplyRect() {
  ThisRectData()->Apply(ThisRectTransform());
  if (std::shared_ptr<LayoutRectData> target = TargetRectData()) target->Apply(m_layoutTarget.get());
}

void bl_LayoutMark::CalculateLayoutMark() {
  RectTransform* mark = ThisRectTransform();
  RectTransform* target = m_layoutTarget.get();
  if (!mark || !target) return;
  Transform* markParent = mark->parent();
  // Under the control's own parent both rectangles are measured in the same space, so the
  // control's properties can be copied unchanged.
  mark->SetParent(target->parent(), false);
  m_canvas = nullptr;  // the mark's canvas follows its parent
  CopyRectProperties(target, mark);
  // With the pivot at the centre the margin spreads evenly: a margin of 10 adds 5 units on each
  // side.
  SetRectTransformPivot(mark, Vector2(0.5f, 0.5f));
  const float margin = bl_LayoutCustomizerSettings::Current().markSizeMargin;
  mark->SetSizeDelta(mark->sizeDelta() + Vector2(margin, margin));

  Canvas* targetCanvas = TargetCanvas();
  if (targetCanvas && targetCanvas->renderMode() != CanvasRenderMode::ScreenOverlay) return;

  // Back to the original parent with the world placement kept, which turns any difference between
  // the canvas scales into a local scale on the mark.
  mark->SetParent(markParent, true);
  m_canvas = nullptr;
  const Vector3 scale = mark->localScale();
  const Vector3 d = scale - Vector3(1, 1, 1);
  // Folds that scale into the size. A mark 100 units wide at scale 2 becomes 200 wide at scale 1,
  // so later size changes work in plain panel units. Deviations shorter than 0.00001 count as
  // rounding noise. Only scale.x is used, which relies on uniform scaling.
  if (glm::dot(d, d) >= 1e-10f) {
    mark->SetSizeDelta(mark->sizeDelta() * scale.x);
    mark->SetLocalScale(Vector3(1, 1, 1));
  }
}

void bl_LayoutMark::ChangeColor(const Color& color) {
  for (const Ref<Graphic>& g : coloredUI)
    if (Graphic* graphic = g.get()) graphic->CrossFadeColor(color, kFadeSeconds, true, true);
}

void bl_LayoutMark::SetActiveSectionUI(bool active) {
  for (const Ref<GameObject>& o : selectedUI)
    if (GameObject* object = o.get()) object->SetActive(active);
  ChangeColor(active ? bl_LayoutCustomizerSettings::Current().markSelectedColor : Color::White());
}

}  // namespace tb

/*
 * Makes a control editable: it remembers the authored rectangle, applies a stored placement and
 * lets the editor resize, fade and reset the control. Awake captures the original and registers
 * with the editor, Init brings in stored data, and Prepare creates the mark. Edits act on the live
 * rectangle and CanvasGroup; FetchRectTransform copies them into the records. Sizes are expressed
 * as factors of the authored size.
 */
#include "layout_editor/bl_ModifiableLayout.h"

#include <cmath>

#include "layout_editor/bl_LayoutCustomizer.h"
#include "layout_editor/bl_LayoutMark.h"
#include "platform/log/Log.h"
#include "platform/scenes/ObjectWriter.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace tb {

TB_DEFINE_COMPONENT(bl_ModifiableLayout)

void bl_ModifiableLayout::VisitFields(FieldVisitor& v) {
  v.Field("layoutKey", layoutKey);
  v.Field("allowModifySize", allowModifySize);
  v.Field("allowedSizeRange", allowedSizeRange);
  v.Field("allowModifyOpacity", allowModifyOpacity);
  v.Field("allowedOpacity", allowedOpacity);
  v.Field("isGroup", isGroup);
}

void bl_ModifiableLayout::Awake() {
  if (!ThisRectTransform()) log::Warning("{}: bl_ModifiableLayout needs a RectTransform", gameObject().path());
  if (layoutKey.empty()) {
    // A key made this way changes when the object is renamed or moved in the hierarchy.
    layoutKey = gameObject().path();
    log::Warning("{}: bl_ModifiableLayout has no layoutKey; its path is used as the key", layoutKey);
  }
  m_thisRect = std::make_shared<LayoutRectData>(ThisRectTransform());
  // A copy by value, taken before Init can apply a stored placement, so reset and size factors
  // keep referring to the authored rectangle.
  originalRectData_ = *m_thisRect;
  bl_LayoutCustomizer::AddLayoutMarkInstance(this);
  // A control that wakes after the setup was loaded applies its stored placement itself.
  if (bl_LayoutCustomizer* editor = bl_LayoutCustomizer::Instance(); editor && editor->IsSetupLoaded()) Init();
}

bl_LayoutMark* bl_ModifiableLayout::LayoutMark() const { return mark_.get(); }

CanvasGroup* bl_ModifiableLayout::CanvasAlpha() {
  if (!m_canvasAlpha) {
    CanvasGroup* group = GetComponent<CanvasGroup>();
    if (!group) {
      group = gameObject().AddComponent<CanvasGroup>();
      // A newly added group starts at the upper end of the allowed opacity range.
      group->alpha = allowedOpacity.y;
    }
    m_canvasAlpha = group;
  }
  return m_canvasAlpha.get();
}

void bl_ModifiableLayout::Init() {
  std::shared_ptr<LayoutRectData> stored;
  if (!bl_LayoutCustomizer::LoadLayoutDataFor(*this, stored)) return;
  // The record is taken over by pointer, not copied, so changes made through it are visible to any
  // other holder.
  m_thisRect = stored;
  stored->Apply(ThisRectTransform());
  if (allowModifyOpacity) CanvasAlpha()->alpha = stored->Opacity;
}

void bl_ModifiableLayout::Prepare() {
  // One mark per control: further calls do nothing while it exists.
  if (mark_) return;
  bl_LayoutCustomizer* editor = bl_LayoutCustomizer::Instance();
  bl_LayoutMark* markTemplate = editor ? editor->markUITemplate.get() : nullptr;
  if (!markTemplate) {
    log::Warning("{}: no layout editor with a mark template; the control gets no mark", gameObject().path());
    return;
  }
  RectTransform* panel = editor->marksPanel.get();
  GameObject* copy = Instantiate(markTemplate->gameObject(), panel ? static_cast<Transform*>(panel) : nullptr);
  if (!copy) return;
  copy->SetName(gameObject().name() + kMarkSuffix);
  mark_ = copy->GetComponent<bl_LayoutMark>();
  if (mark_) mark_->Init(this);
  // The mark starts hidden, already linked to its control; SetActiveMark shows it.
  copy->SetActive(false);
}

void bl_ModifiableLayout::FetchRectTransform() {
  if (bl_LayoutMark* m = mark_.get()) m->FethRect();
  ThisRectData()->Fetch(ThisRectTransform());
  if (allowModifyOpacity) ThisRectData()->Opacity = CanvasAlpha()->alpha;
}

void bl_ModifiableLayout::PositioneMark() {
  if (bl_LayoutMark* m = mark_.get()) m->CalculateLayoutMark();
}

void bl_ModifiableLayout::ResetToOriginal() {
  originalRectData_.Apply(ThisRectTransform());
  // The marks are measured from the control, so they are fitted only after its rectangle is back
  // in place.
  PositioneMark();
  if (isGroup) PositionMemberMarks();
  if (allowModifyOpacity) CanvasAlpha()->alpha = 1;
}

void bl_ModifiableLayout::ModifySizeByFactor(float factor) {
  RectTransform* rect = ThisRectTransform();
  if (!rect) return;
  // A centred pivot makes the control grow evenly in all directions; the authored pivot is put
  // back at the end.
  SetRectTransformPivot(rect, Vector2(0.5f, 0.5f));
  const Vector2 before = rect->sizeDelta();
  rect->SetSizeDelta(originalRectData_.SizeDelta * factor);
  const Vector2 change = rect->sizeDelta() - before;
  if (bl_LayoutMark* m = mark_.get(); m && m->ThisRectTransform()) {
    Canvas* own = ParentCanvas();
    Canvas* marks = m->ParentCanvas();
    const float ratio = own && marks ? own->scaleFactor() / marks->scaleFactor() : 1.0f;
    RectTransform* markRect = m->ThisRectTransform();
    // Adding the change, rather than scaling the mark, keeps its margin constant. If a control
    // authored at 200 x 100 goes from factor 1 to 1.5, it grows by 100 x 50; with its canvas at
    // scale 2 and the mark's at 1, the mark grows by 200 x 100.
    markRect->SetSizeDelta(markRect->sizeDelta() + change * ratio);
  }
  SetRectTransformPivot(rect, originalRectData_.Pivot);
}

void bl_ModifiableLayout::SetActiveMark(bool active) {
  if (bl_LayoutMark* m = mark_.get()) m->gameObject().SetActive(active);
}

float bl_ModifiableLayout::GetSizeFactor() {
  RectTransform* rect = ThisRectTransform();
  // Width alone gives the factor: 300 over an authored 200 is 1.5. An authored width of 0 would
  // mean dividing by zero, so 1 is returned.
  if (!rect || originalRectData_.SizeDelta.x == 0) return 1;
  return rect->sizeDelta().x / originalRectData_.SizeDelta.x;
}

void bl_ModifiableLayout::PositionMemberMarks() {
  bl_LayoutCustomizer* editor = bl_LayoutCustomizer::Instance();
  if (!editor) return;
  // The group itself is left out, since Move and ResetToOriginal take care of its own mark.
  for (const Ref<bl_ModifiableLayout>& ref : editor->layoutMarks())
    if (bl_ModifiableLayout* c = ref.get(); c && c != this && c->transform().IsChildOf(transform())) c->PositioneMark();
}

bl_ModifiableLayout* bl_ModifiableLayout::EnclosingGroup() const {
  bl_LayoutCustomizer* editor = bl_LayoutCustomizer::Instance();
  if (!editor) return nullptr;
  // Climbs from the parent, so a group never counts as its own enclosing group and the nearest one
  // wins: for a button in group B inside group A, the result is B.
  for (const Transform* p = transform().parent(); p; p = p->parent())
    for (const Ref<bl_ModifiableLayout>& g : editor->layoutGroups())
      if (g && &g->transform() == p) return g.get();
  return nullptr;
}

}  // namespace tb

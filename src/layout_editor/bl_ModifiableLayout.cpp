/*
 * Makes one control, or a group of them, editable by holding its authored placement, its current
 * record and its mark. On waking it remembers the authored rectangle, registers with the editor
 * and, once the setup is loaded, takes its stored entry after forcing unusable values back into
 * limits. A check in Start then moves a control that landed off the screen back inside. While the
 * editor is open, it calls in here to create and place the mark, to record the rectangle, and to
 * resize or reset the control, always measured against the authored placement.
 */
#include "layout_editor/bl_ModifiableLayout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/ranges.h>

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
    layoutKey = gameObject().path();
    log::Warning("{}: bl_ModifiableLayout has no layoutKey; its path is used as the key", layoutKey);
  }
  m_thisRect = std::make_shared<LayoutRectData>(ThisRectTransform());
  // A copy by value, taken before Init can apply a stored entry. Resets, size factors and the
  // checks on stored data all rely on it staying the authored placement.
  originalRectData_ = *m_thisRect;
  bl_LayoutCustomizer::AddLayoutMarkInstance(this);
  // When the setup is not loaded yet, nothing is applied here; having registered, the control is
  // initialised by the editor's LoadSetup.
  if (bl_LayoutCustomizer* editor = bl_LayoutCustomizer::Instance(); editor && editor->IsSetupLoaded()) Init();
}

bl_LayoutMark* bl_ModifiableLayout::LayoutMark() const { return mark_.get(); }

CanvasGroup* bl_ModifiableLayout::CanvasAlpha() {
  if (!m_canvasAlpha) {
    CanvasGroup* group = GetComponent<CanvasGroup>();
    if (!group) {
      group = gameObject().AddComponent<CanvasGroup>();
      // A newly added group starts at the upper opacity limit; one already on the object keeps its
      // alpha.
      group->alpha = allowedOpacity.y;
    }
    m_canvasAlpha = group;
  }
  return m_canvasAlpha.get();
}

void bl_ModifiableLayout::Init() {
  std::shared_ptr<LayoutRectData> stored;
  if (!bl_LayoutCustomizer::LoadLayoutDataFor(*this, stored)) return;
  // Corrects the entry in place, before it becomes this control's record, so the record and the
  // rectangle agree.
  KeepUsable(*stored);
  m_thisRect = stored;
  stored->Apply(ThisRectTransform());
  // Where the control lands on the screen is known once the canvases are laid out.
  checkOnScreen_ = true;
  if (allowModifyOpacity) CanvasAlpha()->alpha = stored->Opacity;
}

namespace {
bool Finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float ClampOrDefault(float v, float lo, float hi, float fallback) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
}  // namespace

// Checks a stored entry field by field against what the editor could have produced, replaces what
// fails and collects the names of the replaced fields for one warning.
void bl_ModifiableLayout::KeepUsable(LayoutRectData& data) const {
  const LayoutRectData& authored = originalRectData_;
  std::vector<std::string> changed;
  const auto check = [&](bool ok, const char* what, auto& value, const auto& sane) {
    if (ok) return;
    changed.emplace_back(what);
    value = sane;
  };
  // Values the editor cannot produce go back to the authored ones.
  check(Finite(data.AnchorPosition), "position", data.AnchorPosition, authored.AnchorPosition);
  check(Finite(data.Rotation), "rotation", data.Rotation, authored.Rotation);
  // Anchors and pivot are fractions of a rectangle, so both coordinates must lie in 0..1; the
  // anchors must also be in order, min not above max.
  const auto inUnit = [](const Vector2& v) { return Finite(v) && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1; };
  check(inUnit(data.AnchorMin) && inUnit(data.AnchorMax) && data.AnchorMin.x <= data.AnchorMax.x &&
            data.AnchorMin.y <= data.AnchorMax.y,
        "anchors", data.AnchorMin, authored.AnchorMin);
  // The check above replaced only the minimum. Both anchors must come from the same source, or a
  // stored maximum could end up below the authored minimum.
  if (changed.size() && changed.back() == "anchors") data.AnchorMax = authored.AnchorMax;
  check(inUnit(data.Pivot), "pivot", data.Pivot, authored.Pivot);
  // A scale near 0 shrinks the control to nothing; the editor never scales.
  const auto visibleScale = [](float s) { return std::isfinite(s) && std::abs(s) >= 0.25f && std::abs(s) <= 4; };
  // The limits apply to the magnitude, so a mirrored scale such as -1 passes. The z scale only has
  // to be finite.
  check(Finite(data.Scale) && visibleScale(data.Scale.x) && visibleScale(data.Scale.y), "scale", data.Scale,
        authored.Scale);
  // The size stays within the editor's factor range of the authored size.
  const Vector2 range = allowModifySize ? allowedSizeRange : Vector2(1, 1);
  const auto sizeAxis = [&](float stored, float original) {
    // A size delta can be negative when the anchors are stretched, which turns the limits round.
    // With an original of -40 and a range of 0.5 to 1.5, a is -20 and b is -60, so they must be
    // sorted before clamping.
    const float a = original * range.x, b = original * range.y;
    return ClampOrDefault(stored, std::min(a, b), std::max(a, b), original);
  };
  const Vector2 size{sizeAxis(data.SizeDelta.x, authored.SizeDelta.x),
                     sizeAxis(data.SizeDelta.y, authored.SizeDelta.y)};
  // NaN compares unequal to everything, so a non-finite size counts as changed here and is
  // replaced by the authored one.
  check(size == data.SizeDelta, "size", data.SizeDelta, size);
  const float opacity = ClampOrDefault(data.Opacity, allowedOpacity.x, allowedOpacity.y, allowedOpacity.y);
  if (allowModifyOpacity) check(opacity == data.Opacity, "opacity", data.Opacity, opacity);
  if (!changed.empty())
    log::Warning("{}: the stored layout of control \"{}\" would hide it or make it unusable ({}); clamped to the "
                 "editor's limits",
                 gameObject().path(), layoutKey, fmt::join(changed, ", "));
}

void bl_ModifiableLayout::Start() {
  // The flag is set only by an applied stored entry, so a control still at its authored placement
  // is not checked.
  if (checkOnScreen_) KeepOnScreen();
}

void bl_ModifiableLayout::KeepOnScreen() {
  checkOnScreen_ = false;
  RectTransform* rect = ThisRectTransform();
  // Measured against the root canvas, because a nested canvas may cover only part of the screen.
  Canvas* canvas = ParentCanvas() ? ParentCanvas()->rootCanvas() : nullptr;
  const RectTransform* screen = canvas ? canvas->gameObject().GetComponent<RectTransform>() : nullptr;
  Transform* parent = rect ? rect->parent() : nullptr;
  if (!rect || !screen || !parent || screen == rect) return;
  // How far (world units) the control must move to lie inside the screen; one larger than the
  // screen is centred on it.
  const auto shiftInside = [&] {
    Vector3 own[4], bounds[4];
    rect->GetWorldCorners(own);
    screen->GetWorldCorners(bounds);
    Vector3 shift{0, 0, 0};
    for (int axis = 0; axis < 2; ++axis) {
      // The smallest and largest of the four corners give an upright box, which also covers a
      // rotated control.
      const auto [lo, hi] = std::minmax({bounds[0][axis], bounds[1][axis], bounds[2][axis], bounds[3][axis]});
      const auto [a, b] = std::minmax({own[0][axis], own[1][axis], own[2][axis], own[3][axis]});
      // On a screen from 0 to 1920, a control from 1900 to 2000 gets 1920 - 2000 = -80, and one
      // from -30 to 70 gets +30. The size test comes first because a control wider than the screen
      // cannot satisfy both edges.
      if (b - a >= hi - lo) shift[axis] = (lo + hi) / 2 - (a + b) / 2;
      else if (a < lo) shift[axis] = lo - a;
      else if (b > hi) shift[axis] = hi - b;
    }
    return shift;
  };
  const Vector3 shift = shiftInside();
  if (shift[0] == 0 && shift[1] == 0) return;
  // A scene that places the control off the screen itself is the designer's choice.
  const LayoutRectData stored = *ThisRectData();
  // The control is put at its authored placement just long enough to measure it, then the stored
  // one is restored before any return.
  originalRectData_.Apply(rect);
  const Vector3 authoredShift = shiftInside();
  stored.Apply(rect);
  if (authoredShift[0] != 0 || authoredShift[1] != 0) return;
  // The shift is in world units while the anchored position is in the parent's, so it is converted
  // by the parent's rotation and scale first.
  const Vector3 local = parent->InverseTransformVector(shift);
  rect->SetAnchoredPosition(rect->anchoredPosition() + Vector2(local.x, local.y));
  // Without this the record would still hold the position off the screen, and applying it again
  // would undo the move.
  ThisRectData()->AnchorPosition = rect->anchoredPosition();
  log::Warning("{}: the stored layout of control \"{}\" puts it off the screen; moved back inside", gameObject().path(),
               layoutKey);
}

void bl_ModifiableLayout::Prepare() {
  // Makes repeated calls harmless. The editor prepares all controls twice when opening, and only
  // those still without a mark get one.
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
  // The mark stays hidden until SetActiveMark shows it as the editor opens.
  copy->SetActive(false);
}

// Overwrites the records of the mark and the control with what is on screen now. The editor calls
// it on opening, to have something to cancel to, and on Apply, to have something to store.
void bl_ModifiableLayout::FetchRectTransform() {
  if (bl_LayoutMark* m = mark_.get()) m->FethRect();
  ThisRectData()->Fetch(ThisRectTransform());
  if (allowModifyOpacity) ThisRectData()->Opacity = CanvasAlpha()->alpha;
}

void bl_ModifiableLayout::PositioneMark() {
  if (bl_LayoutMark* m = mark_.get()) m->CalculateLayoutMark();
}

void bl_ModifiableLayout::ResetToOriginal() {
  // Only the rectangle changes, not the record, so Cancel can still bring back the placement from
  // before the reset.
  originalRectData_.Apply(ThisRectTransform());
  PositioneMark();
  // Members move with their group, but their marks usually lie under the marks panel and have to
  // be placed again.
  if (isGroup) PositionMemberMarks();
  if (allowModifyOpacity) CanvasAlpha()->alpha = 1;
}

void bl_ModifiableLayout::ModifySizeByFactor(float factor) {
  RectTransform* rect = ThisRectTransform();
  if (!rect) return;
  // Sizing about the centre lets the control grow evenly to all sides. The authored pivot is put
  // back at the end without moving the rectangle.
  SetRectTransformPivot(rect, Vector2(0.5f, 0.5f));
  const Vector2 before = rect->sizeDelta();
  // Starts from the authored size each time: 100 x 50 with factor 1.2 becomes 120 x 60, whatever
  // the size was before.
  rect->SetSizeDelta(originalRectData_.SizeDelta * factor);
  const Vector2 change = rect->sizeDelta() - before;
  if (bl_LayoutMark* m = mark_.get(); m && m->ThisRectTransform()) {
    Canvas* own = ParentCanvas();
    Canvas* marks = m->ParentCanvas();
    // Converts the change into the mark's canvas units. If the control's canvas has scale factor 2
    // and the mark's has 1, a change of 10 becomes 20 on the mark. The mark grows by the change
    // rather than taking the control's size, so it keeps its margin.
    const float ratio = own && marks ? own->scaleFactor() / marks->scaleFactor() : 1.0f;
    RectTransform* markRect = m->ThisRectTransform();
    markRect->SetSizeDelta(markRect->sizeDelta() + change * ratio);
  }
  SetRectTransformPivot(rect, originalRectData_.Pivot);
}

void bl_ModifiableLayout::SetActiveMark(bool active) {
  if (bl_LayoutMark* m = mark_.get()) m->gameObject().SetActive(active);
}

float bl_ModifiableLayout::GetSizeFactor() {
  RectTransform* rect = ThisRectTransform();
  // A zero authored width would mean dividing by zero, so the factor is then 1.
  if (!rect || originalRectData_.SizeDelta.x == 0) return 1;
  // Taken from the width alone, since ModifySizeByFactor scales both axes by the same factor: 120
  // over an authored 100 gives 1.2.
  return rect->sizeDelta().x / originalRectData_.SizeDelta.x;
}

void bl_ModifiableLayout::PositionMemberMarks() {
  bl_LayoutCustomizer* editor = bl_LayoutCustomizer::Instance();
  if (!editor) return;
  for (const Ref<bl_ModifiableLayout>& ref : editor->layoutMarks())
    if (bl_ModifiableLayout* c = ref.get(); c && c != this && c->transform().IsChildOf(transform())) c->PositioneMark();
}

bl_ModifiableLayout* bl_ModifiableLayout::EnclosingGroup() const {
  bl_LayoutCustomizer* editor = bl_LayoutCustomizer::Instance();
  if (!editor) return nullptr;
  // Climbs from the parent upwards, so the nearest group wins when groups are nested, and a group
  // never counts as its own.
  for (const Transform* p = transform().parent(); p; p = p->parent())
    for (const Ref<bl_ModifiableLayout>& g : editor->layoutGroups())
      if (g && &g->transform() == p) return g.get();
  return nullptr;
}

}  // namespace tb

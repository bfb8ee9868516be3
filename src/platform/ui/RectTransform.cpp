/*
 * Keeps a widget's local position in step with its anchors, pivot and size. The setters share one
 * order: Sync takes in a move made from outside, the value changes, and Apply writes the new
 * position and descends into child rectangles. lastLocal_ and parentRectUsed_ remember the
 * position and parent rectangle of the last layout, and differences from them reveal an outside
 * move or a resized parent.
 */
#include "platform/ui/RectTransform.h"

#include "platform/ui/ClassCast.h"

namespace tb {

TB_DEFINE_COMPONENT(RectTransform)

namespace {
Vector2 Lerp(const Vector2& a, const Vector2& b, const Vector2& t) { return a + (b - a) * t; }
Vector2 Min(const Rect& r) { return {r.x, r.y}; }
Vector2 Size(const Rect& r) { return {r.width, r.height}; }
}  // namespace

Rect RectTransform::ParentRect() const {
  if (auto* p = ClassCast<RectTransform>(parent())) return p->rect();
  return Rect{};
}

// For a parent starting at x = -100 with width 200, anchors 0 and 1 and pivot 0.25 give -100 + 200
// x 0.25 = -50.
Vector2 RectTransform::AnchorReference(const Rect& pr) const {
  return Min(pr) + Size(pr) * Lerp(anchorMin_, anchorMax_, pivot_);
}

Vector2 RectTransform::SizeIn(const Rect& pr) const { return Size(pr) * (anchorMax_ - anchorMin_) + sizeDelta_; }

void RectTransform::Sync() const {
  const Vector2 local(localPosition());
  if (local == lastLocal_) return;
  // Measured against the parent rectangle of the last layout, with the anchors and pivot still
  // unchanged. This is why setters call Sync before they assign; otherwise the move would be read
  // against the wrong reference point.
  anchoredPosition_ = local - AnchorReference(parentRectUsed_);
  lastLocal_ = local;
}

void RectTransform::Apply() {
  Sync();
  parentRectUsed_ = ParentRect();
  const Vector2 local = AnchorReference(parentRectUsed_) + anchoredPosition_;
  const Vector3& current = localPosition();
  if (local != Vector2(current)) SetLocalPosition(Vector3(local, current.z));
  lastLocal_ = local;
  const Rect r = rect();
  // Children depend on this node only through its rectangle, so an unchanged one ends the descent.
  // A pivot change shifts the rectangle's x and y and therefore does reach them.
  if (r == lastRect_) return;
  lastRect_ = r;
  for (Transform* child : children())
    if (auto* rt = ClassCast<RectTransform>(child)) rt->Apply();
}

void RectTransform::EnsureLayout() {
  if (ParentRect() != parentRectUsed_ || Vector2(localPosition()) != lastLocal_) Apply();
}

Vector2 RectTransform::anchoredPosition() const {
  Sync();
  return anchoredPosition_;
}

void RectTransform::SetAnchorMin(const Vector2& v) {
  Sync();
  anchorMin_ = v;
  Apply();
}
void RectTransform::SetAnchorMax(const Vector2& v) {
  Sync();
  anchorMax_ = v;
  Apply();
}
void RectTransform::SetPivot(const Vector2& v) {
  Sync();
  pivot_ = v;
  Apply();
}
void RectTransform::SetAnchoredPosition(const Vector2& v) {
  Sync();
  anchoredPosition_ = v;
  Apply();
}
void RectTransform::SetSizeDelta(const Vector2& v) {
  Sync();
  sizeDelta_ = v;
  Apply();
}

void RectTransform::SetPivotKeepingPlace(const Vector2& v) {
  Sync();
  const Vector2 shift = (v - pivot_) * size();
  // The shift is in the node's own units, so it is scaled and rotated into the parent's space.
  // With width 100, scale 2 and no rotation, moving the pivot from 0.5 to 0 gives -50, then -100.
  const Vector3 moved = localPosition() + localRotation() * (Vector3(shift, 0) * localScale());
  pivot_ = v;
  // Written after pivot_ changes, so that the Sync inside Apply derives the anchored position for
  // the new pivot.
  SetLocalPosition(moved);
  Apply();
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
Vector2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vector2(1, 1) - pivot_); }

void RectTransform::SetOffsetMin(const Vector2& v) {
  Sync();
  const Vector2 change = v - (anchoredPosition_ - sizeDelta_ * pivot_);
  // The upper-right edge stays put. With pivot 0.5, raising the minimum by 10 shrinks sizeDelta by
  // 10 and moves the pivot by 5, and the two cancel at that edge.
  sizeDelta_ -= change;
  anchoredPosition_ += change * (Vector2(1, 1) - pivot_);
  Apply();
}

void RectTransform::SetOffsetMax(const Vector2& v) {
  Sync();
  const Vector2 change = v - (anchoredPosition_ + sizeDelta_ * (Vector2(1, 1) - pivot_));
  sizeDelta_ += change;
  anchoredPosition_ += change * pivot_;
  Apply();
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  Sync();
  const int i = int(axis);
  const Rect pr = ParentRect();
  const float parentSize = i == 0 ? pr.width : pr.height;
  // Solves the size formula for sizeDelta: a size of 150 in a parent of 200 with anchors 0 and 0.5
  // needs 150 - 100 = 50.
  sizeDelta_[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
  Apply();
}

// Uses the parent rectangle of the last layout, so a parent's resize shows only once Apply has run
// here.
Vector2 RectTransform::size() const { return SizeIn(parentRectUsed_); }

Rect RectTransform::rect() const {
  const Vector2 s = size();
  return Rect(-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y);
}

void RectTransform::GetLocalCorners(Vector3 (&out)[4]) const {
  const Rect r = rect();
  out[0] = {r.x, r.y, 0};
  out[1] = {r.x, r.yMax(), 0};
  out[2] = {r.xMax(), r.yMax(), 0};
  out[3] = {r.xMax(), r.y, 0};
}

void RectTransform::GetWorldCorners(Vector3 (&out)[4]) const {
  GetLocalCorners(out);
  const Matrix4& m = localToWorldMatrix();
  for (Vector3& c : out) c = Vector3(m * Vector4(c, 1));
}

void RectTransform::OnParentChanged() {
  // The Transform has placed the node already (keeping its world or its local placement);
  // keep the rectangle's size and read the anchored position from where the node now is.
  const Vector2 keepSize = size();
  const Rect pr = ParentRect();
  // keepSize had to be read while parentRectUsed_ still held the old parent. A stretched width of
  // 200 moved into a parent of 400 gets sizeDelta -200.
  sizeDelta_ = keepSize - Size(pr) * (anchorMax_ - anchorMin_);
  parentRectUsed_ = pr;
  lastLocal_ = Vector2(localPosition());
  anchoredPosition_ = lastLocal_ - AnchorReference(pr);
  lastRect_ = rect();
}

void RectTransform::VisitFields(FieldVisitor& v) {
  Sync();
  v.Field("anchorMin", anchorMin_);
  v.Field("anchorMax", anchorMax_);
  v.Field("pivot", pivot_);
  v.Field("anchoredPosition", anchoredPosition_);
  v.Field("sizeDelta", sizeDelta_);
  // Makes values that the visitor has written take effect; the Sync above lets it read the current
  // position.
  Apply();
}

}  // namespace tb

/*
 * Arranges the children of layout groups in rows, columns or grids. SetLayout starts an Arrange,
 * which collects the children, measures the area inside the padding, computes the block they will
 * fill, aligns that block and places each child. Offsets run from the parent's top-left corner
 * with y down until Place turns them into anchored positions with y up. Groups are listed
 * outermost first, so that a parent can size a nested group before that one divides its own space.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/object/GameObject.h"
#include "platform/ui/ClassCast.h"
#include "platform/ui/RectTransform.h"

namespace tb {

TB_DEFINE_COMPONENT(LayoutGroup)
TB_DEFINE_COMPONENT(HorizontalOrVerticalLayoutGroup)
TB_DEFINE_COMPONENT(HorizontalLayoutGroup)
TB_DEFINE_COMPONENT(VerticalLayoutGroup)
TB_DEFINE_COMPONENT(GridLayoutGroup)

namespace {
std::vector<LayoutGroup*>& EnabledGroups() {
  static std::vector<LayoutGroup*> list;
  return list;
}
int DepthOf(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
  return depth;
}
// The tolerance keeps rounding noise from counting as a change in Place, which would trigger
// needless layout.
bool Near(float a, float b) { return std::fabs(a - b) < 1e-4f; }
bool Near(const Vector2& a, const Vector2& b) { return Near(a.x, b.x) && Near(a.y, b.y); }
}  // namespace

void LayoutGroup::OnEnable() { EnabledGroups().push_back(this); }
void LayoutGroup::OnDisable() { std::erase(EnabledGroups(), this); }

// Sorts the shared list in place, so the next call starts almost in order. The result is that same
// list: enabling or disabling a group while walking it invalidates the walk.
const std::vector<LayoutGroup*>& LayoutGroup::ActiveGroupsOutermostFirst() {
  std::vector<LayoutGroup*>& list = EnabledGroups();
  // Insertion sort by depth: few groups, stable (equal depths keep enabling order), no allocation.
  for (size_t i = 1; i < list.size(); ++i) {
    LayoutGroup* g = list[i];
    const int d = DepthOf(g->transform());
    size_t j = i;
    for (; j > 0 && DepthOf(list[j - 1]->transform()) > d; --j) list[j] = list[j - 1];
    list[j] = g;
  }
  return list;
}

void LayoutGroup::VisitFields(FieldVisitor& v) {
  v.Field("padding", padding);
  v.Field("childAlignment", childAlignment);
}

void LayoutGroup::SetLayout() {
  // FreeSize casts the transform to RectTransform without a check and relies on this one.
  if (!ClassCast<RectTransform>(&transform())) return;
  Arrange();
}

// Returns the group's own buffer, which the next call refills. Inactive children are left out and
// so take up no slot or spacing.
const std::vector<RectTransform*>& LayoutGroup::LayoutChildren() {
  children_.clear();
  for (Transform* child : transform().children()) {
    if (!child->gameObject().activeSelf()) continue;
    if (auto* rt = ClassCast<RectTransform>(child)) children_.push_back(rt);
  }
  return children_;
}

Vector2 LayoutGroup::FreeSize() const {
  const Vector2 size = static_cast<const RectTransform&>(transform()).size();
  // padding holds left, right, top, bottom in x, y, z, w. Padding larger than the rectangle gives
  // a free size of 0, not a negative one.
  return {std::max(0.0f, size.x - padding.x - padding.y), std::max(0.0f, size.y - padding.z - padding.w)};
}

Vector2 LayoutGroup::Aligned(Vector2 free, Vector2 block) const {
  const int a = int(childAlignment);
  // The alignment counts row by row through a 3 by 3 table: 5 gives column 2 (right, 1) and row 1
  // (middle, 0.5).
  const float fx = float(a % 3) * 0.5f;  // 0 left, 0.5 centre, 1 right
  const float fy = float(a / 3) * 0.5f;  // 0 top, 0.5 middle, 1 bottom
  // A block larger than the free area gives a negative remainder and overflows: centred, 120 in
  // 100 starts 10 before the padding edge.
  return {padding.x + (free.x - block.x) * fx, padding.z + (free.y - block.y) * fy};
}

void LayoutGroup::Place(RectTransform& child, Vector2 offset, Vector2 size) {
  // Only what changed is written: every setter lays the child (and its children) out again.
  const Vector2 corner{0, 1};
  if (!Near(child.anchorMin(), corner)) child.SetAnchorMin(corner);
  if (!Near(child.anchorMax(), corner)) child.SetAnchorMax(corner);
  if (!Near(child.sizeDelta(), size)) child.SetSizeDelta(size);
  const Vector2 pivot = child.pivot();
  // The anchored position locates the pivot, and y changes sign. Offset (10, 20), size (100, 40)
  // and a centred pivot give (60, -40).
  const Vector2 position{offset.x + pivot.x * size.x, -(offset.y + (1 - pivot.y) * size.y)};
  if (!Near(child.anchoredPosition(), position)) child.SetAnchoredPosition(position);
}

void HorizontalOrVerticalLayoutGroup::VisitFields(FieldVisitor& v) {
  LayoutGroup::VisitFields(v);
  v.Field("spacing", spacing);
  v.Field("childControlWidth", childControlWidth);
  v.Field("childControlHeight", childControlHeight);
}

void HorizontalOrVerticalLayoutGroup::ArrangeAlong(bool vertical) {
  const std::vector<RectTransform*>& children = LayoutChildren();
  // Also guards the arithmetic below: with no children, size() - 1 would wrap around and share
  // would divide by zero.
  if (children.empty()) return;
  const Vector2 free = FreeSize();
  const int along = vertical ? 1 : 0, across = 1 - along;
  const bool controlAlong = vertical ? childControlHeight : childControlWidth;
  const bool controlAcross = vertical ? childControlWidth : childControlHeight;
  const float gaps = spacing * float(children.size() - 1);
  // Three children in 320 units with spacing 10 leave 300, so 100 each. If the gaps alone exceed
  // the space, the share is 0.
  const float share = std::max(0.0f, (free[along] - gaps) / float(children.size()));

  // The block: the children's lengths plus the spacing along, the widest child across.
  Vector2 block{0, 0};
  for (RectTransform* child : children) {
    const Vector2 own = child->size();
    block[along] += controlAlong ? share : own[along];
    // A controlled child spans the whole free width across, which leaves the block nothing to
    // shift by on that axis.
    block[across] = std::max(block[across], controlAcross ? free[across] : own[across]);
  }
  block[along] += gaps;
  const Vector2 origin = Aligned(free, block);
  const int a = int(childAlignment);
  const float acrossFraction = vertical ? float(a % 3) * 0.5f : float(a / 3) * 0.5f;

  float cursor = origin[along];
  for (RectTransform* child : children) {
    Vector2 size = child->size();
    if (controlAlong) size[along] = share;
    if (controlAcross) size[across] = free[across];
    Vector2 offset;
    offset[along] = cursor;
    // Aligns each child within the block as the block is aligned in the parent: centred in a
    // column 100 wide, a child 60 wide moves in by 20.
    offset[across] = origin[across] + (block[across] - size[across]) * acrossFraction;
    Place(*child, offset, size);
    cursor += size[along] + spacing;
  }
}

void GridLayoutGroup::VisitFields(FieldVisitor& v) {
  LayoutGroup::VisitFields(v);
  v.Field("cellSize", cellSize);
  v.Field("spacing", spacing);
  v.Field("constraintCount", constraintCount);
}

void GridLayoutGroup::Arrange() {
  const std::vector<RectTransform*>& children = LayoutChildren();
  if (children.empty()) return;
  const Vector2 free = FreeSize();
  const int count = int(children.size());
  int columns = constraintCount;
  if (columns <= 0) {
    const float pitch = cellSize.x + spacing.x;
    // One spacing is added because the last column has none after it: 320 free, cells of 100 and
    // spacing 10 give 330 / 110 = 3 columns. A pitch of zero or less cannot be divided by, so all
    // children go in one row.
    columns = pitch > 0 ? int(std::floor((free.x + spacing.x) / pitch)) : count;
  }
  // At least one column even when no cell fits, and no more than there are children, so that empty
  // columns do not widen the block and upset its alignment.
  columns = std::clamp(columns, 1, count);
  // Rounds up: 7 children in 3 columns need 9 / 3 = 3 rows.
  const int rows = (count + columns - 1) / columns;
  const Vector2 block{float(columns) * cellSize.x + float(columns - 1) * spacing.x,
                      float(rows) * cellSize.y + float(rows - 1) * spacing.y};
  const Vector2 origin = Aligned(free, block);
  for (int i = 0; i < count; ++i) {
    // Fills row by row from the top left. A short last row starts at the block's left edge
    // whatever the alignment, which moves the block as a whole.
    const int column = i % columns, row = i / columns;
    Place(*children[size_t(i)],
          {origin.x + float(column) * (cellSize.x + spacing.x), origin.y + float(row) * (cellSize.y + spacing.y)},
          cellSize);
  }
}

}  // namespace tb

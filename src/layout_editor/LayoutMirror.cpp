/*
 * Works in separate passes over one list of entries: restore the authored placements, measure the
 * spans on the world x axis, sort by depth, then mirror and shift. Measuring has to finish before
 * anything is mirrored, because moving a parent also moves the spans of its children. The shift
 * makes up for a parent that is not centred on the canvas, which mirroring the record alone cannot
 * do.
 */
#include "layout_editor/LayoutMirror.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "layout_editor/bl_LayoutCustomizer.h"
#include "layout_editor/bl_ModifiableLayout.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace tb {
namespace {

// The result lies in [0, 360): 30 gives 330, and -30 gives fmod(390, 360) = 30. The outer fmod
// turns the 360 that comes from 0 back into 0.
float MirrorAngle(float degrees) { return std::fmod(360.0f - std::fmod(degrees, 360.0f), 360.0f); }

struct Span {
  float min = 0, max = 0;
};
Span WorldSpanX(const RectTransform& rect) {
  Vector3 c[4];
  rect.GetWorldCorners(c);
  const float a = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
  const float b = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  return {a, b};
}
int Depth(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
  return depth;
}

}  // namespace

LayoutRectData LayoutMirror::Mirrored(const LayoutRectData& d) {
  LayoutRectData m = d;
  m.AnchorMin.x = 1 - d.AnchorMax.x;
  m.AnchorMax.x = 1 - d.AnchorMin.x;
  m.Pivot.x = 1 - d.Pivot.x;
  m.AnchorPosition.x = -d.AnchorPosition.x;
  m.Rotation.y = MirrorAngle(d.Rotation.y);
  m.Rotation.z = MirrorAngle(d.Rotation.z);
  return m;
}

void LayoutMirror::ApplyTo(bl_LayoutCustomizer& editor) {
  struct Entry {
    bl_ModifiableLayout* control;
    RectTransform* rect;
    Span canvas;  // the root canvas's span on the world x axis
    Span authored;
    bool inGroup = false;
  };
  std::vector<Entry> entries;
  // Authored placements first, all of them, so nested controls measure from authored parents.
  for (bl_ModifiableLayout* control : editor.AllLayouts()) {
    RectTransform* rect = control->ThisRectTransform();
    if (!rect) continue;
    control->originalRectData().Apply(rect);
    entries.push_back({control, rect, {}, {}, control->EnclosingGroup() != nullptr});
  }
  for (Entry& e : entries) {
    e.authored = WorldSpanX(*e.rect);
    const Canvas* canvas = e.control->ParentCanvas();
    const Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
    const RectTransform* area = root ? dynamic_cast<const RectTransform*>(&root->transform()) : nullptr;
    // Without a root canvas rectangle the control's own span stands in, so the target below
    // becomes authored.min and the control keeps its authored left edge.
    e.canvas = area ? WorldSpanX(*area) : e.authored;
  }
  // Parents before children: a child's shift is measured against its parent's final place.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return Depth(*a.rect) < Depth(*b.rect); });
  for (Entry& e : entries) {
    if (e.inGroup) continue;  // authored inside its group, which moves it
    Mirrored(e.control->originalRectData()).Apply(e.rect);
    // On a canvas from 0 to 1000, a control authored at 100..200 gets 0 + 1000 - 200 = 800 as its
    // new left edge and covers 800..900.
    const float target = e.canvas.min + e.canvas.max - e.authored.max;
    const float now = WorldSpanX(*e.rect).min;
    // Anchored positions are in the parent's units.
    const Transform* parent = e.rect->parent();
    const float scale = parent ? parent->lossyScale().x : 1.0f;
    // A world gap of 50 under a parent scaled by 2 is a step of 25. A parent scale near zero is
    // skipped, as the division would blow up.
    if (std::fabs(target - now) > 1e-4f && std::fabs(scale) > 1e-6f) {
      Vector2 p = e.rect->anchoredPosition();
      p.x += (target - now) / scale;
      e.rect->SetAnchoredPosition(p);
    }
  }
  for (Entry& e : entries) e.control->PositioneMark();
}

}  // namespace tb

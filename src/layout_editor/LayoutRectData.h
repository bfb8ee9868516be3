#pragma once
// The placement of one on-screen control: its rectangle in the UI layout model (anchored
// position and size delta in canvas units, anchors and pivot as fractions), its world rotation
// as Euler angles in degrees, its local scale, and its opacity (0..1). Stored in this member
// order; floats are written so that they read back equal.
#include <tuple>

#include "platform/json/JsonRecord.h"
#include "platform/math/Types.h"

namespace tb {

class RectTransform;

struct LayoutRectData {
  Vector2 AnchorPosition{0, 0};
  Vector2 SizeDelta{0, 0};
  Vector2 AnchorMin{0, 0};
  Vector2 AnchorMax{0, 0};
  Vector2 Pivot{0, 0};
  Vector3 Rotation{0, 0, 0};
  Vector3 Scale{1, 1, 1};
  float Opacity = 1;

  LayoutRectData() = default;
  // Opacity 1, the rest fetched from rect (defaults for null).
  explicit LayoutRectData(const RectTransform* rect) { Fetch(rect); }

  // Copies anchored position, size delta, anchors, pivot, world rotation and local scale from
  // rect; Opacity stays. Nothing happens for null.
  void Fetch(const RectTransform* rect);
  // Sets on rect, in this order: anchor min, anchor max, pivot, world rotation, local scale,
  // anchored position, size delta. Opacity is not applied here. Nothing happens for null.
  void Apply(RectTransform* rect) const;

  bool operator==(const LayoutRectData&) const = default;

  static constexpr auto Fields() {
    return std::tuple{JsonField{"AnchorPosition", &LayoutRectData::AnchorPosition},
                      JsonField{"SizeDelta", &LayoutRectData::SizeDelta},
                      JsonField{"AnchorMin", &LayoutRectData::AnchorMin},
                      JsonField{"AnchorMax", &LayoutRectData::AnchorMax},
                      JsonField{"Pivot", &LayoutRectData::Pivot},
                      JsonField{"Rotation", &LayoutRectData::Rotation},
                      JsonField{"Scale", &LayoutRectData::Scale},
                      JsonField{"Opacity", &LayoutRectData::Opacity}};
  }
};

}  // namespace tb

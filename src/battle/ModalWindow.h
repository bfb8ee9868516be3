#pragma once
// A window that wants the player's whole attention (the calendar, the shop, the options, the
// controls card): while it is shown, the overlays it lists in blockWhileShown (widgets on canvases
// that sort above it, such as the language picker or the shop button) are dimmed and take no
// touches, so only one window can be used at a time and nothing opens over it. They come back
// when no shown window lists them any more. The windows it lists in hideWhileShown (the one it
// was opened from, such as the pause panel under the options) are hidden while it is shown and
// shown again when it goes, so no window shows through another.
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class ModalWindow : public Component {
  TB_COMPONENT(ModalWindow, Component)
 public:
  static constexpr float kDimmedAlpha = 0.35f;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Per-scene value.
  std::vector<Ref<GameObject>> blockWhileShown;
  std::vector<Ref<GameObject>> hideWhileShown;

  // Some shown window blocks go.
  static bool IsBlocked(const GameObject& go);

 private:
  static void Apply();
  void ShowHidden(bool show);
  bool shown_ = false;
};

}  // namespace tb

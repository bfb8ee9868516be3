#pragma once
// The option that shows the frame-rate counter in battle: "Show_FPS" (a bool argument, from the
// options' On and Off buttons) stores the choice in the key-value store and lights the chosen
// button; FPS_Counter_CS asks Shown() each frame. Off by default.
#include <string_view>

#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Image;

class FpsCounterOption : public Component {
  TB_COMPONENT(FpsCounterOption, Component)
 public:
  static constexpr std::string_view kStoreKey = "Display_Show_FPS";

  // Per-scene widgets, each may be absent: backgrounds of the On and Off buttons.
  Ref<Image> onImage, offImage;
  Color selectedColor{0.25f, 0.55f, 1.0f, 1.0f};
  Color unselectedColor{0.3f, 0.34f, 0.4f, 0.95f};

  void VisitFields(FieldVisitor& v) override;
  void Start() override;

  void Show_FPS(bool shown);
  // The stored choice.
  static bool Shown();

 private:
  void ShowChoice(bool shown);
};

}  // namespace tb

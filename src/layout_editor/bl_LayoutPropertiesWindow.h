#pragma once
// The layout editor's properties window for the selected control: size and opacity sliders
// (each offered only where the control allows it, within its limits), step buttons that nudge
// the control, a reset button and a toggle that folds the slider panel away.
//
// The window listens to its sliders itself (from Awake). While PrepareForLayout sets the sliders
// for a new control, the swallow flags internalMod / internalOpaMod ignore the notifications that
// causes, so configuring never changes the control and the player's first change always does.
#include <string>
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class Image;
class Slider;
class bl_ModifiableLayout;

class bl_LayoutPropertiesWindow : public Component {
  TB_COMPONENT(bl_LayoutPropertiesWindow, Component)
 public:
  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  // Per-scene values.
  float buttonMoveSteps = 2;  // screen pixels per step button press
  Ref<GameObject> content;    // the whole window
  Ref<GameObject> propsWindow;  // the foldable panel with the sliders
  Ref<Slider> opacitySlider;
  Ref<Slider> sizeSlider;
  Ref<Image> visibilityImg;
  std::vector<std::string> visibleIcons;  // sprite names: [0] while the panel shows, [1] hidden

  // Run-time state.
  Ref<bl_ModifiableLayout> currentLayout;
  bool internalMod = false;
  bool internalOpaMod = false;

  void PrepareForLayout(bl_ModifiableLayout* layout);
  void OnOpacityChange(float value);
  void OnSizeChange(float value);
  // 1 right, -1 left, 2 up, -2 down, buttonMoveSteps screen pixels, through the control's mark.
  void Move(int direction);
  void TogglePropsWindow();
  void ResetLayout();
  void Show();
  void Hide();

 private:
  void SetIcon(int index);

  Ref<Slider> boundOpacity_, boundSize_;
  int opacityListener_ = 0, sizeListener_ = 0;
};

}  // namespace tb

#pragma once
// The floating durability text of one tank ("213/300"), a Text on the screen canvas named by the
// tank's damage control, which creates it at start and calls Get_Damage on every damaging hit.
// Each call shows the text above the hull and fades it out over `time` seconds; a newer call
// takes over from a running fade. While the player's own hull is behind the camera its text is
// shown enlarged near the bottom of the screen instead; other tanks' texts are hidden then.
//
// Placement is in screen pixels (the canvas is a screen overlay, whose world space is pixels),
// at depth 128, through the main camera, once per frame of a display. A text that would cover
// one of the panels named in keepClearOf (the score tables, with whatever of them is shown) is
// moved down below it.
#include <string>
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Text;

class Damage_Display_CS : public Component {
  TB_COMPONENT(Damage_Display_CS, Component)
 public:
  // Per-scene values.
  float offset = 256;             // text height above the hull, scaled by the hull's apparent size
  float time = 1.5f;              // seconds a display lasts and fades
  Vector3 zoomScale{2, 2, 2};     // scale of the player's text at the bottom of the screen
  std::vector<std::string> keepClearOf;  // scene paths of screen panels the text stays off

  // Run-time state.
  Ref<Transform> thisTransform;
  Ref<Text> thisText;
  Ref<Transform> targetTransform;  // the tank's hull, set by the damage control
  bool isPlayer = false;           // set by the damage control
  int displayingID = 0;            // number of the newest running display; 0 when none runs

  void VisitFields(FieldVisitor& v) override;
  // Takes the node and the Text and hides the text.
  void Start() override;

  // Sets the text to ceiling(durability) "/" initialDurability and starts Display.
  void Get_Damage(float durability, float initialDurability);
  // One display: placed each frame, opacity 1 - elapsed/time; ends early when a newer one starts.
  Routine Display();

  // The durability text: both numbers as plain decimals without trailing zeros, the first
  // rounded up ("213/300" for 212.4 of 300).
  static std::string Format(float durability, float initialDurability);

 private:
  void TakeParts();
  void Place();
  void KeepClear(Transform& node);
  std::vector<Ref<GameObject>> panels_;
  bool panelsFound_ = false;
};

}  // namespace tb

#pragma once
// The player's own durability in a fixed place of the HUD: a bar whose fill is the durability
// left over the start durability and a text "left / start" (whole hit points, rounded up, as the
// floating text shows them). While the player has no living tank (destroyed, waiting to
// respawn) the bar's content is hidden.
#include "platform/object/Component.h"

namespace tb {

class Damage_Control_CS;
class Image;
class Text;

class DurabilityBar : public Component {
  TB_COMPONENT(DurabilityBar, Component)
 public:
  // Per-scene values, each may be absent.
  Ref<GameObject> content;  // shown only while the player's tank lives
  Ref<Image> fillImage;     // a filled image: its fill is the share left
  Ref<Text> valueText;

  void VisitFields(FieldVisitor& v) override;
  void Update() override;

 private:
  Damage_Control_CS* PlayerDamage();
  Ref<Damage_Control_CS> player_;
  int shownLeft_ = -1, shownStart_ = -1;
};

}  // namespace tb

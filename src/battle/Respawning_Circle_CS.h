#pragma once
// The on-screen countdown of the player's respawn: a circular image whose fill runs from empty
// to full over the respawn interval, shown together with the image on this object while the
// countdown runs, and a text in it with the whole seconds left (rounded up). Scene singleton: the last one created is `instance`; the player's spawner
// starts its routine "Respawn".
#include "platform/object/Component.h"

namespace tb {

class Image;
class Text;

class Respawning_Circle_CS : public Component {
  TB_COMPONENT(Respawning_Circle_CS, Component)
 public:
  // Per-scene value.
  Ref<Image> timerCircleImage;  // the filled circle
  Ref<Text> secondsText;        // the seconds left (may be absent); its object is shown and hidden
  // Found at creation.
  Ref<Transform> thisTransform;
  Ref<Image> thisImage;  // the Image on this object (may be absent)

  static inline Ref<Respawning_Circle_CS> instance;

  void Awake() override;
  // Hides both images.
  void Start() override;
  void VisitFields(FieldVisitor& v) override;

  // Timed routine: shows both images and the text; each frame while the elapsed game time is at
  // most time, the circle's fill is elapsed / time and the text the seconds left; then hides them. A countdown started later ends an
  // earlier one.
  Routine Respawn(float time);

 private:
  void Show(bool show);
  int generation_ = 0;
};

}  // namespace tb

#pragma once
// The reload indicator of the player's gun: a background image (on this object) and a ring
// (timerCircleImage) that fills from 0 just after a shot to 1 when loaded; both are hidden
// while the gun is loaded. The scene's indicator is the last one created.
#include "platform/object/Component.h"

namespace tb {

class Fire_Control_CS;
class Image;

class Reloading_Circle_CS : public Component {
  TB_COMPONENT(Reloading_Circle_CS, Component)
 public:
  // Per-scene value.
  Ref<Image> timerCircleImage;  // the filling ring

  // Run-time state.
  Ref<Transform> thisTransform;
  Ref<Image> thisImage;                  // the background
  Ref<Fire_Control_CS> fireControlScript;  // set by the player's fire control

  static inline Ref<Reloading_Circle_CS> instance;

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  // Takes the background image and hides both images.
  void Start() override;
  void Update() override;

 private:
  void Show(bool visible);
  bool shown_ = true;  // both images' state as last written
};

}  // namespace tb

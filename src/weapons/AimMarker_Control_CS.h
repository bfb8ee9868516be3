#pragma once
// The aim marker of the player's tank: an image on the screen canvas placed where the player's
// aiming control points (red when an enemy is locked, white for a free point, hidden in mode 0
// and when the point is behind the main camera). The scene's marker is the last one created.
#include "platform/object/Component.h"

namespace tb {

class Aiming_Control_CS;
class Image;

class AimMarker_Control_CS : public Component {
  TB_COMPONENT(AimMarker_Control_CS, Component)
 public:
  // Run-time state.
  Ref<Transform> thisTransform;
  Ref<Image> thisImage;
  Ref<Aiming_Control_CS> aimingScript;  // set by the player's aiming control

  static inline Ref<AimMarker_Control_CS> instance;

  void Awake() override;
  void Start() override;
  void Update() override;
};

}  // namespace tb

#pragma once
// Warns the player that their tank nears the battlefield's boundary wall: the text on this
// object shows while the player's hull is within warningDistance of the wall's inner face (or
// beyond it) and hides otherwise. The ground is found when the component starts (none: no
// warning); the player's tank each frame, so a respawned tank is followed. Each change is
// traced ("boundary_warning": shown).
#include "platform/object/Component.h"

namespace tb {

class Battlefield_Terrain_CS;
class Text;

class BoundaryWarning : public Component {
  TB_COMPONENT(BoundaryWarning, Component)
 public:
  // Per-scene values.
  float warningDistance = 25;  // metres from the wall
  Ref<Text> thisText;          // the warning; the Text on this object when left empty

  // Run-time state.
  Ref<Battlefield_Terrain_CS> ground;
  bool isWarning = false;  // the player's hull is near the wall

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;
};

}  // namespace tb

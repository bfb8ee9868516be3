#pragma once
// A wheel without physics of its own (idler, support roller, sprocket modelled as a visual): it
// turns about its own y axis by its side's reference wheel turn, scaled by the ratio of the
// radii, while its side's Track_Scroll_CS is switched on.
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Track_Scroll_CS;

class Wheel_Sync_CS : public Component {
  TB_COMPONENT(Wheel_Sync_CS, Component)
 public:
  // Per-tank value: metres added to the wheel's own radius (its mesh's x half-extent).
  float radiusOffset = 0;

  // Run-time state.
  Ref<Track_Scroll_CS> scrollTrackScript;  // the track of its side
  Ref<Transform> thisTransform;
  Vector3 currentAng{0, 0, 0};             // its local angles, degrees
  float radiusRate = 1;                    // reference radius / own radius

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  // Called by each track at its start. Ignored when isLeft is not this wheel's side (local
  // position y > 0 is left); otherwise the track and the radius ratio are taken.
  void Get_Reference(bool isLeft, Track_Scroll_CS* tempSrollTrackScript, float referenceWheelRadius);
  void Pause(bool isPaused);

  // This wheel's radius from its mesh (x half-extent of the bounds), 0 without a mesh.
  float meshRadius() const;
};

}  // namespace tb

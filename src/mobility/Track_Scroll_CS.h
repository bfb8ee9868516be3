#pragma once
// Scrolls a track's texture by how far its side's reference wheel turned this frame. On a track
// object (a child of the hull); its renderer's own material copy is changed in the texture slot
// textureName. Synced wheels (Wheel_Sync_CS) read deltaAng to turn with it.
#include <string>

#include "platform/math/Types.h"
#include "platform/object/Component.h"
#include "platform/render/Material.h"

namespace tb {

class Track_Scroll_CS : public Component {
  TB_COMPONENT(Track_Scroll_CS, Component)
 public:
  // Per-tank values (the track builder fills them from the running gear).
  bool isLeft = false;
  Ref<Transform> referenceWheel;    // if unset, found below the track's parent by the two names
  std::string referenceName;
  std::string referenceParentName;
  float scrollRate = 0.0005f;       // texture offset per degree of wheel turn
  bool scrollYAxis = false;         // scroll the y offset instead of x
  std::string textureName = "_MainTex";
  bool hasChanged = false;          // build data

  // Run-time state.
  float deltaAng = 0;               // the reference wheel's turn this frame, degrees
  MaterialPtr thisMaterial;         // the renderer's own copy
  float previousAng = 0;            // the reference wheel's angle last frame, degrees
  Vector2 offset{0, 0};             // current texture offset

  void VisitFields(FieldVisitor& v) override;
  // Takes the material copy, finds the reference wheel (none: an error and the component is
  // removed) and hands side, itself and the reference radius to every Wheel_Sync_CS below the
  // track's parent.
  void Start() override;
  void Update() override;
  // Per frame: deltaAng = previous - current angle about the wheel's y (the short way round);
  // offset += deltaAng x scrollRate; the material's slot offset = offset.
  void Calculate_Delta_Angle();
  void Pause(bool isPaused);
  void OnDestroy() override;
};

}  // namespace tb

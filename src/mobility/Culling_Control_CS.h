#pragma once
// Switches a tank's track scrolling and bending, and its visual suspension arms, off while the
// tank is out of view or small on screen. On the tank object that is rendered (the hull), so it hears its visibility notices.
// Each frame: animation is on when the tank is visible and the height of the main camera's view
// at the tank's distance (2 d tan(fov / 2)) is under Threshold metres.
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class SuspensionArm;
class Track_Deform_CS;
class Track_Scroll_CS;

class Culling_Control_CS : public Component {
  TB_COMPONENT(Culling_Control_CS, Component)
 public:
  // Per-tank value, metres of view height.
  float Threshold = 30;

  // Run-time state.
  bool isVisible = false;
  Ref<Transform> thisTransform;
  std::vector<Ref<Track_Deform_CS>> deformScripts;
  std::vector<Ref<Track_Scroll_CS>> scrollScripts;
  std::vector<Ref<SuspensionArm>> armScripts;

  // Height in metres of a camera's view at distance metres for a vertical field of view.
  static float ViewHeight(float distance, float fieldOfViewDegrees);

  void VisitFields(FieldVisitor& v) override;
  // Collects the deformation, scroll and arm components of the tank's tree.
  void Start() override;
  void Update() override;
  void OnBecameVisible() override { isVisible = true; }
  void OnBecameInvisible() override { isVisible = false; }
};

}  // namespace tb

#pragma once
// The gun sight of the player's tank: a second camera on the cannon that looks along the gun.
// Holding the aim button for 0.25 s switches from the camera rig to the sight and shows the
// reticle; releasing it switches back and turns the rig to look where the gun points. While the
// sight is on, dragging the finger that pressed the zoom button zooms it within minFOV..maxFOV.
// A tank that is not the player's loses its gun camera object when it is linked.
#include <string>

#include "platform/object/Component.h"

namespace tb {

class Camera;
class Image;
class ID_Control_CS;
class GunCamera_Control_Input_00_Base_CS;

class GunCamera_Control_CS : public Component {
  TB_COMPONENT(GunCamera_Control_CS, Component)
 public:
  // How far ahead of the sight the rig is pointed when the view returns to it, metres.
  static constexpr float kLookAheadDistance = 64;

  // Per-scene values.
  Ref<Camera> gunCamera;              // the sight camera; default: the camera on this object
  float minFOV = 5;                   // narrowest field of view, degrees
  float maxFOV = 50;                  // widest field of view, degrees
  std::string reticleName = "Reticle";  // scene object that carries the reticle image

  // Run-time state.
  float zoomInput = 0;  // relative zoom request of this frame
  Ref<Transform> thisTransform;  // the sight camera's object
  float targetFOV = 0;   // degrees; the camera's field of view at start
  float currentFOV = 0;  // degrees; kept between switches
  Ref<Image> reticleImage;
  Ref<GunCamera_Control_Input_00_Base_CS> inputScript;
  float currentZoomVelocity = 0;  // smooth-damp state, degrees per second

  // Initialize: needs the camera rig and its pivot (else an error and the component removes
  // itself); tags its object "MainCamera", switches the sight camera off, finds the reticle
  // (a warning when there is none), adds and prepares the mobile variant.
  void Start() override;
  // Input (switch step, then zoom step), then Zoom() while the sight is on.
  void Update() override;
  void VisitFields(FieldVisitor& v) override;

  void Zoom();
  // 1: the sight on (rig camera off, reticle shown); 0: back to the rig, pointed along the gun
  // (sight off, reticle hidden). Other values do nothing.
  void Switch_Mode(int mode);
  // The sight camera is switched on.
  bool isSightOn() const;

  // Linkage: a tank that is not the player's removes this whole object at once.
  void Get_ID_Script(ID_Control_CS* idScript);
  // "Pause": no input, no zoom while paused.
  void Pause(bool isPaused);
  // Back to the rig if the sight is on, then the sight object is removed.
  void Destroyed_Linkage();

 private:
  void ShowReticle(bool show);
};

}  // namespace tb

#pragma once
// Touch input of the gun sight. Switch step: the aim button held for 0.25 s turns the sight on
// (in the first frame after that time); its release turns it off again, ends any zoom drag and
// points the rig along the gun, also after a tap too short to show the sight. Zoom step, only
// while the sight is on: each frame the finger that pressed the zoom button moves right the
// sight widens by gunCameraZoomSensibilityMobile (5 per cent), left it narrows by as much.
#include "core/GunCamera_Control_Input_00_Base_CS.h"
#include "platform/math/Types.h"

namespace tb {

class GunCamera_Control_Input_02_Mobile_CS : public GunCamera_Control_Input_00_Base_CS {
  TB_COMPONENT(GunCamera_Control_Input_02_Mobile_CS, GunCamera_Control_Input_00_Base_CS)
 public:
  // Seconds the aim button must be held before the sight comes on.
  static constexpr float kHoldSeconds = 0.25f;

  // Run-time state.
  bool isAimButtonDown = false;  // latch of the aim button
  float pressingCount = 0;       // seconds the aim button has been held (scaled time)
  bool isZoomButtonDown = false;  // latch of the zoom drag
  Vector2 previousTouchPos{0.0f};
  int fingerID = 0;

  void Get_Input() override;

 private:
  void Switch();
  void Zooming();
};

}  // namespace tb

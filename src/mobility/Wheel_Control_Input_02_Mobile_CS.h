#pragma once
// The on-screen button input of the wheel drive (the player's tank). Once per frame it turns the
// held button flags of Key_Bindings_CS into the drive's moveAxis: the steering follows the
// left/right buttons within about a frame and is 0 as soon as they are released, the throttle
// ramps towards its target at a fixed rate (forward 1, backward -0.5, stop 0 quickly, coasting
// to 0 slowly: full to none in 5 s), and while steering without a drive button a rolling tank
// keeps at least a quarter throttle.
// Releasing a drive button in a turn starts the coast from the speed the hull has, not above it.
#include "core/Wheel_Control_Input_00_Base_CS.h"
#include "platform/math/Types.h"

namespace tb {

class Wheel_Control_Input_02_Mobile_CS : public Wheel_Control_Input_00_Base_CS {
  TB_COMPONENT(Wheel_Control_Input_02_Mobile_CS, Wheel_Control_Input_00_Base_CS)
 public:
  // Throttle rates, per second.
  static constexpr float kDriveRate = 2.0f;
  static constexpr float kStopRate = 4.0f;
  static constexpr float kCoastRate = 0.2f;
  // Throttle of a reverse command.
  static constexpr float kReverseTarget = -0.5f;
  // Least throttle held while steering a rolling tank without a drive button.
  static constexpr float kSteeringThrottle = 0.25f;

  // Reads the flags, writes the drive's moveAxis; dt is the frame time.
  void Get_Input() override;

  // Run-time state (all start at 0).
  Vector2 currentAxis{0, 0};  // the smoothed axes handed to the drive
  Vector2 targetAxis{0, 0};   // what the buttons ask for
  float turnVelocity = 0;     // smoothing state of the steering axis
  bool driveButtonHeld = false;  // forward or backward was held in the last frame
};

}  // namespace tb

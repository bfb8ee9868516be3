#pragma once
// The approach law shared by the turret and the cannon drive: each physics step a signed angle
// error (degrees, positive when the angle must grow) becomes a normalised turn rate that eases
// in over accelerationTime and slows down before arrival, braking over decelerationTime.
namespace tb {

struct TurnLawSettings {
  float rotationSpeed = 15;      // full-rate speed, degrees per second
  float accelerationTime = 0.2f;  // seconds from rate 0 to full
  float decelerationTime = 0.2f;  // seconds from full rate to 0; also scales the braking angle
};

class TurnLaw {
 public:
  // One step of stepSeconds for an error of errorDegrees. ioTurnRate is the drive's rate
  // (-1..1), previousTurnRate its value after the last step; both end up holding the new rate.
  // Returns the change of angle in degrees (turnRate x rotationSpeed x stepSeconds).
  static float Step(const TurnLawSettings& settings, float errorDegrees, float stepSeconds, float& ioTurnRate,
                    float& ioPreviousTurnRate);
  // The aim counts as reached at an error of at most this many degrees.
  static constexpr float readyAngle = 2;
};

}  // namespace tb

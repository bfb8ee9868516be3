#pragma once
// Gun laying for shells that fly under gravity alone: the elevation of the flatter trajectory
// through a point, and the lead of a moving target. Degrees, metres, seconds.
#include "platform/math/Types.h"

namespace tb {

class Ballistics {
 public:
  // Elevation above the horizon, degrees, of the flatter trajectory from the muzzle that passes
  // a point horizontalDistance metres away and height metres higher, at muzzle speed `speed`
  // (m/s) under vertical gravity `gravityY` (negative). 45 when the point is out of reach or
  // straight above (horizontal distance 0).
  static float Elevation(float horizontalDistance, float height, float speed, float gravityY);
  // Elevation towards a world point from a world position (the cannon), as Elevation.
  static float ElevationTowards(const Vector3& from, const Vector3& point, float speed, float gravityY);
  // The aim point moved by the target's velocity over the shell's flight time from `from`
  // (distance / speed); one pass, no iteration.
  static Vector3 Lead(const Vector3& from, const Vector3& aimPoint, const Vector3& targetVelocity, float speed);
  // Elevation of the given forward direction above the horizon, degrees.
  static float Tilt(const Vector3& forward);
};

}  // namespace tb

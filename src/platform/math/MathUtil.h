#pragma once
// Scalar and vector helpers the game's controllers share: angle folding, critically damped
// smoothing, bounded steps towards a target, angles between vectors. Angles are degrees,
// everything is single precision, and nothing here reads the clock: callers pass the time step.
#include <limits>

#include "platform/math/Types.h"

namespace tb {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr float kDegToRad = 0.017453292519943295f;
inline constexpr float kRadToDeg = 57.29577951308232f;

// x modulo 360 in [0, 360), minus 360 when above 180: the result lies in (-180, 180].
float Fold(float degrees);
// Shortest signed turn from a to b, in (-180, 180]: Fold(b - a).
float DeltaAngle(float fromDegrees, float toDegrees);

// Critically damped approach of current to target. ioVelocity is the caller-held rate state
// (units per second), smoothTime the approximate time to reach the target in seconds (raised to
// at least 0.0001), maxSpeed caps the rate (kInfinity for none), dt the time step in seconds.
// When the step reaches or passes the target, the result is the target and the rate 0.
float SmoothDamp(float current, float target, float& ioVelocity, float smoothTime, float maxSpeed, float dt);
// The same along the straight line between two points; the cap limits the length of the change.
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& ioVelocity, float smoothTime,
                   float maxSpeed, float dt);
// Smooth-damp of an angle in degrees along the shorter way round.
float SmoothDampAngle(float current, float target, float& ioVelocity, float smoothTime, float maxSpeed, float dt);

// Steps current towards target by at most maxDelta; when the rest is not larger than maxDelta
// the result is target. A negative maxDelta moves away.
float MoveTowards(float current, float target, float maxDelta);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
// Steps an angle towards target along the shorter way round by at most maxDelta degrees.
float MoveTowardsAngle(float current, float target, float maxDelta);

// Unsigned angle between two directions in degrees, [0, 180]; 0 when either is (nearly) zero.
float Angle(const Vector3& from, const Vector3& to);
// Angle(from, to) signed like dot(axis, cross(from, to)): positive for a turn in the engine's
// rotation sense about axis (about +y, a positive turn takes +z towards +x). In [-180, 180].
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// a + (b - a) * t with t clamped to [0, 1].
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float v);
// Interpolates angles along the shorter way round; t clamped to [0, 1].
float LerpAngle(float a, float b, float t);
// t wrapped into [0, length) (length > 0).
float Repeat(float t, float length);
// t bounced back and forth in [0, length] (length > 0).
float PingPong(float t, float length);

}  // namespace tb

#pragma once
// The side view of a track: the belt laid around the wheels of one side. Circles are given in
// the track node's frame as (z, y) centres (z forward, y up) with their radii, in the order the
// belt meets them going counter-clockwise in that view (forward along the bottom, back along the
// top). The belt's inner surface touches each circle from outside; between circles it runs on
// their common outer tangent, around a circle it follows the arc between the two tangent points.
//
// The belt must be convex: every circle has to lie on the outline (a support roller below the
// line from sprocket to idler is never touched and makes Build fail).
#include <string>
#include <vector>

#include "platform/json/Result.h"
#include "platform/math/Types.h"

namespace tb {

struct TrackCircle {
  Vector2 center{0, 0};  // (z, y) in metres
  float radius = 0.5f;   // metres [Limit: > 0]
};

// One wrapped circle of the finished loop: the belt arrives at startAngle and leaves at
// endAngle (degrees, counter-clockwise from +z in the (z, y) view; endAngle >= startAngle).
struct TrackArc {
  TrackCircle circle;
  float startAngle = 0;
  float endAngle = 0;
};

struct TrackLoopSettings {
  std::vector<TrackCircle> circles;  // at least 2, in belt order
  float maxArcStepDegrees = 10;     // arcs are sampled at most this far apart [Limit: > 0]
};

class TrackLoop {
 public:
  // The arcs of the loop, one per circle in the given order.
  static Result<std::vector<TrackArc>> Wrap(const TrackLoopSettings& settings);
  // Points of the inner surface in order (x = 0), ready for MakeTrackStrip as a closed path.
  static std::vector<Vector3> Path(const std::vector<TrackArc>& arcs, float maxArcStepDegrees = 10);
  // Length of the closed path in metres.
  static float Length(const std::vector<Vector3>& path);
};

}  // namespace tb

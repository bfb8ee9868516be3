#include "mobility/TrackLoop.h"

#include <cmath>

#include "platform/math/MathUtil.h"

namespace tb {
namespace {

// Outer tangent from circle a to circle b for a counter-clockwise belt: the belt's outside is on
// the right of its direction of travel. Returns the unit normal n (pointing out of the belt);
// the tangent points are a.center + a.radius n and b.center + b.radius n.
bool OuterTangentNormal(const TrackCircle& a, const TrackCircle& b, Vector2& outNormal) {
  const Vector2 d = b.center - a.center;
  const float length = glm::length(d);
  if (length < 1e-5f) return false;
  const float along = (a.radius - b.radius) / length;
  if (std::fabs(along) >= 1.0f) return false;  // one circle holds the other
  const Vector2 dir = d / length;
  const Vector2 right(dir.y, -dir.x);
  outNormal = right * std::sqrt(1.0f - along * along) + dir * along;
  return true;
}

float AngleOf(const Vector2& n) { return std::atan2(n.y, n.x) * kRadToDeg; }

}  // namespace

Result<std::vector<TrackArc>> TrackLoop::Wrap(const TrackLoopSettings& s) {
  const size_t n = s.circles.size();
  if (n < 2) return Fail("track loop: needs at least 2 wheels, got {}", n);
  for (size_t i = 0; i < n; ++i)
    if (!(s.circles[i].radius > 0)) return Fail("track loop: wheel {} has radius {} (must be > 0)", i, s.circles[i].radius);

  // Normal of the tangent leaving circle i towards circle i + 1.
  std::vector<Vector2> leave(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    if (!OuterTangentNormal(s.circles[i], s.circles[j], leave[i]))
      return Fail("track loop: wheels {} and {} overlap or coincide, no belt runs between them", i, j);
  }
  std::vector<TrackArc> arcs(n);
  float turned = 0;
  for (size_t i = 0; i < n; ++i) {
    const float arrive = AngleOf(leave[(i + n - 1) % n]);
    float sweep = AngleOf(leave[i]) - arrive;
    while (sweep < -1e-3f) sweep += 360.0f;
    while (sweep >= 360.0f - 1e-3f) sweep -= 360.0f;
    if (sweep < 0) sweep = 0;
    arcs[i] = {s.circles[i], arrive, arrive + sweep};
    turned += sweep;
  }
  // A convex loop turns once; a wheel inside the outline makes the belt turn back on itself.
  if (std::fabs(turned - 360.0f) > 0.5f)
    return Fail("track loop: the wheels do not form a convex outline in the given order (the belt turns {:.1f} degrees)",
                turned);
  return arcs;
}

std::vector<Vector3> TrackLoop::Path(const std::vector<TrackArc>& arcs, float maxArcStepDegrees) {
  std::vector<Vector3> path;
  const float step = maxArcStepDegrees > 0.01f ? maxArcStepDegrees : 0.01f;
  for (const TrackArc& arc : arcs) {
    const float sweep = arc.endAngle - arc.startAngle;
    const int pieces = sweep < 1e-3f ? 0 : int(std::ceil(sweep / step));
    for (int k = 0; k <= pieces; ++k) {
      const float a = (arc.startAngle + (pieces ? sweep * float(k) / float(pieces) : 0.0f)) * kDegToRad;
      const Vector2 p = arc.circle.center + arc.circle.radius * Vector2(std::cos(a), std::sin(a));
      path.emplace_back(0.0f, p.y, p.x);
    }
  }
  return path;
}

float TrackLoop::Length(const std::vector<Vector3>& path) {
  float total = 0;
  for (size_t i = 0; i < path.size(); ++i) total += glm::length(path[(i + 1) % path.size()] - path[i]);
  return total;
}

}  // namespace tb

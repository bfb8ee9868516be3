#include "platform/render/ProceduralMeshes.h"

#include "platform/log/Log.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/Noise.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace tb {
namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// Quad a, b, c, d (a ring of four already added vertices) turned so its front faces `hint`.
void AddQuadFacing(MeshBuilder& b, uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3, const Vector3& hint) {
  const auto& p = b.positions();
  // Diagonals stay well defined when one edge has collapsed to a point.
  const Vector3 n = glm::cross(p[i2] - p[i0], p[i3] - p[i1]);
  // Only the sign counts, so the hint need not be unit length. Corners (0,0,0), (0,1,0), (1,1,0),
  // (1,0,0) have diagonals (1,1,0) and (1,-1,0), whose cross product is (0,0,-2): hint (0,0,-1)
  // keeps the order, (0,0,1) reverses it.
  if (glm::dot(n, hint) >= 0) b.AddQuad(i0, i1, i2, i3);
  else b.AddQuad(i0, i3, i2, i1);
}

void AddTriangleFacing(MeshBuilder& b, uint32_t i0, uint32_t i1, uint32_t i2, const Vector3& hint) {
  const auto& p = b.positions();
  const Vector3 n = glm::cross(p[i1] - p[i0], p[i2] - p[i0]);
  if (glm::dot(n, hint) >= 0) b.AddTriangle(i0, i1, i2);
  else b.AddTriangle(i0, i2, i1);
}

// A flat quad of four corners in ring order with the given outward normal and uvs.
void AddFlat(MeshBuilder& b, const Vector3 (&p)[4], const Vector2 (&uv)[4], const Vector3& normal) {
  // Four fresh vertices per call, so neighbouring faces never share a normal and the edges between
  // them stay hard.
  uint32_t i[4];
  for (int k = 0; k < 4; ++k) i[k] = b.AddVertex(p[k], normal, uv[k]);
  AddQuadFacing(b, i[0], i[1], i[2], i[3], normal);
}

// Planar uvs: the corners projected on two axes.
void AddPlanar(MeshBuilder& b, const Vector3 (&p)[4], const Vector3& normal, const Vector3& uAxis,
               const Vector3& vAxis, float uvPerMetre) {
  // Uvs come from position, so adjoining faces on the same axes continue one another's texture. At
  // uvPerMetre 0.5 a corner 3 m along uAxis gets u = 1.5.
  Vector2 uv[4];
  for (int k = 0; k < 4; ++k) uv[k] = Vector2(glm::dot(p[k], uAxis), glm::dot(p[k], vAxis)) * uvPerMetre;
  AddFlat(b, p, uv, normal);
}

// Shapes are built around y and then turned: X takes +y to +x, Z takes +y to +z. Both are pure
// rotations, so winding and outward normals stay right.
Matrix4 AxisFromY(Axis axis) {
  switch (axis) {
    case Axis::X: return glm::rotate(Matrix4(1.0f), -kTwoPi / 4, Vector3(0, 0, 1));
    case Axis::Z: return glm::rotate(Matrix4(1.0f), kTwoPi / 4, Vector3(1, 0, 0));
    case Axis::Y: break;
  }
  return Matrix4(1.0f);
}

}  // namespace

MeshPtr MakeBox(const BoxMeshSettings& s, std::string name) {
  MeshBuilder b;
  const Vector3 h = s.size * 0.5f;
  struct Face { Vector3 n, up; };
  const Face faces[6] = {{{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}},
                         {{1, 0, 0}, {0, 1, 0}},  {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, -1}}};
  for (const Face& f : faces) {
    // Seen from outside (looking along -n): right = cross(up, -n).
    const Vector3 right = glm::cross(f.up, -f.n);
    // n, right and up each have one non-zero component, so the componentwise product with h picks
    // the half size on that axis.
    const Vector3 c = s.center + f.n * h;
    const Vector3 r = right * h, u = f.up * h;
    const Vector3 p[4] = {c - r - u, c - r + u, c + r + u, c + r - u};
    const float w = 2 * glm::length(r), ht = 2 * glm::length(u);
    // A 2 x 1 m face at uvPerMetre 0.5 gets uvs up to (1, 0.5). At zero or less the texture is
    // stretched once over each face whatever its size.
    const Vector2 scale = s.uvPerMetre > 0 ? Vector2(w, ht) * s.uvPerMetre : Vector2(1, 1);
    const Vector2 uv[4] = {{0, 0}, {0, scale.y}, {scale.x, scale.y}, {scale.x, 0}};
    AddFlat(b, p, uv, f.n);
  }
  return b.Build(std::move(name));
}

// Sub-mesh 0 is the side; sub-mesh 1, present only with caps, holds both ends.
MeshPtr MakeCylinder(const CylinderMeshSettings& s, std::string name) {
  MeshBuilder b;
  const int n = std::max(3, s.segments);
  const float hh = s.height * 0.5f;
  std::vector<uint32_t> ring;
  // Runs to n inclusive: the last column sits on the first but has u = 1 instead of 0. Sharing one
  // column would squeeze the whole texture backwards into the last segment.
  for (int i = 0; i <= n; ++i) {
    const float a = kTwoPi * i / n;
    const Vector3 dir(std::cos(a), 0, std::sin(a));
    const float u = float(i) / n;
    ring.push_back(b.AddVertex(dir * s.radius + Vector3(0, -hh, 0), dir, {u, 0}));
    ring.push_back(b.AddVertex(dir * s.radius + Vector3(0, hh, 0), dir, {u, 1}));
  }
  for (int i = 0; i < n; ++i) {
    const float a = kTwoPi * (i + 0.5f) / n;
    AddQuadFacing(b, ring[2 * i], ring[2 * i + 1], ring[2 * i + 3], ring[2 * i + 2],
                  {std::cos(a), 0, std::sin(a)});
  }
  if (s.caps) {
    b.NextSubMesh();
    for (float sign : {-1.0f, 1.0f}) {
      const Vector3 normal(0, sign, 0);
      // Caps need their own vertices because their normals point along the axis. This ring can
      // wrap with % n: its uvs form a disc around (0.5, 0.5), so there is no seam to double.
      const uint32_t c = b.AddVertex({0, sign * hh, 0}, normal, {0.5f, 0.5f});
      const uint32_t first = b.vertexCount();
      for (int i = 0; i < n; ++i) {
        const float a = kTwoPi * i / n;
        b.AddVertex({std::cos(a) * s.radius, sign * hh, std::sin(a) * s.radius}, normal,
                    {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
      }
      for (int i = 0; i < n; ++i) AddTriangleFacing(b, c, first + i, first + (i + 1) % n, normal);
    }
  }
  // The right-hand matrix acts first: the cylinder is turned about the origin, then moved. The
  // other way round, s.center would be rotated too.
  b.TransformSince(0, glm::translate(Matrix4(1.0f), s.center) * AxisFromY(s.axis));
  return b.Build(std::move(name));
}

// Rows of seg + 1 vertices run from the top pole to the bottom one, with the seam column doubled.
// At least 2 rings keep the top and bottom fans in different rows. 3 segments and 2 rings give 12
// vertices and 6 triangles.
MeshPtr MakeSphere(const SphereMeshSettings& s, std::string name) {
  MeshBuilder b;
  const int seg = std::max(3, s.segments), rings = std::max(2, s.rings);
  for (int r = 0; r <= rings; ++r) {
    const float polar = kTwoPi * 0.5f * r / rings;  // 0 at the top
    for (int i = 0; i <= seg; ++i) {
      const float a = kTwoPi * i / seg;
      const Vector3 n(std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a));
      b.AddVertex(n * s.radius, n, {float(i) / seg, 1.0f - float(r) / rings});
    }
  }
  const uint32_t stride = seg + 1;
  for (int r = 0; r < rings; ++r) {
    for (int i = 0; i < seg; ++i) {
      const uint32_t a = r * stride + i, c = (r + 1) * stride + i;
      const float polar = kTwoPi * 0.5f * (r + 0.5f) / rings, az = kTwoPi * (i + 0.5f) / seg;
      const Vector3 hint(std::sin(polar) * std::cos(az), std::cos(polar), std::sin(polar) * std::sin(az));
      // At a pole one edge of the quad has no length, so the row is a fan of single triangles.
      // Each column keeps its own pole vertex because u differs.
      if (r == 0) AddTriangleFacing(b, a, c, c + 1, hint);
      else if (r == rings - 1) AddTriangleFacing(b, a, a + 1, c, hint);
      else AddQuadFacing(b, a, a + 1, c + 1, c, hint);
    }
  }
  return b.Build(std::move(name));
}

// One-sided, in the xy plane around the origin, with its front towards -z.
MeshPtr MakeQuad(float width, float height, std::string name) {
  MeshBuilder b;
  const float w = width * 0.5f, h = height * 0.5f;
  const Vector3 p[4] = {{-w, -h, 0}, {-w, h, 0}, {w, h, 0}, {w, -h, 0}};
  const Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  AddFlat(b, p, uv, {0, 0, -1});
  return b.Build(std::move(name));
}

// A level grid around the origin, facing up, whose uvs cover 0..1 once over the whole plane, not
// per metre or per cell.
MeshPtr MakePlane(float size, int cells, std::string name) {
  MeshBuilder b;
  cells = std::max(1, cells);
  const float step = size / cells, h = size * 0.5f;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      b.AddVertex({-h + x * step, 0, -h + z * step}, {0, 1, 0}, {float(x) / cells, float(z) / cells});
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      // Rows are cells + 1 vertices long. With 2 cells, the cell at x = z = 1 has a = 4 and
      // corners 4, 7, 8, 5.
      const uint32_t a = z * (cells + 1) + x;
      AddQuadFacing(b, a, a + cells + 1, a + cells + 2, a + 1, {0, 1, 0});
    }
  return b.Build(std::move(name));
}

namespace {

struct ProfilePoint {
  float r, h;
};

// Turns a profile (r = distance from the y axis, h = height) around the y axis. The profile runs
// with the solid on its left, so each segment's outward normal is its direction turned clockwise.
// Each segment gets its own vertices (hard edges between segments).
void Lathe(MeshBuilder& b, const std::vector<ProfilePoint>& profile, int segments, float vStart, float vTotal) {
  // v follows the length walked along the profile, so the texture is spread by distance. With
  // vStart 0 and the profile's length as vTotal it runs from 0 to 1.
  float v = vStart;
  for (size_t k = 0; k + 1 < profile.size(); ++k) {
    const ProfilePoint p0 = profile[k], p1 = profile[k + 1];
    const float dr = p1.r - p0.r, dh = p1.h - p0.h;
    const float len = std::sqrt(dr * dr + dh * dh);
    // A segment without length has no direction, and dividing by len would spoil its normals.
    if (len < 1e-6f) continue;
    // A segment straight up, (dr, dh) = (0, 1), gives (1, 0), away from the axis; one straight
    // outwards, (1, 0), gives (0, -1), facing down.
    const float nr = dh / len, nh = -dr / len;
    const float v0 = v / vTotal, v1 = (v + len) / vTotal;
    v += len;
    const uint32_t first = b.vertexCount();
    for (int i = 0; i <= segments; ++i) {
      const float a = kTwoPi * i / segments, ca = std::cos(a), sa = std::sin(a);
      const Vector3 n(nr * ca, nh, nr * sa);
      const float u = float(i) / segments;
      b.AddVertex({p0.r * ca, p0.h, p0.r * sa}, n, {u, v0});
      b.AddVertex({p1.r * ca, p1.h, p1.r * sa}, n, {u, v1});
    }
    for (int i = 0; i < segments; ++i) {
      const float a = kTwoPi * (i + 0.5f) / segments;
      const Vector3 hint(nr * std::cos(a), nh, nr * std::sin(a));
      const uint32_t a0 = first + 2 * i, a1 = a0 + 1, b0 = a0 + 2, b1 = a0 + 3;
      // Where one end of the segment lies on the axis, its vertices in both columns coincide, so
      // one triangle replaces the quad.
      if (p0.r < 1e-6f) AddTriangleFacing(b, a0, a1, b1, hint);
      else if (p1.r < 1e-6f) AddTriangleFacing(b, a0, a1, b0, hint);
      else AddQuadFacing(b, a0, a1, b1, b0, hint);
    }
  }
}

float ProfileLength(const std::vector<ProfilePoint>& p) {
  float len = 0;
  for (size_t k = 0; k + 1 < p.size(); ++k) len += std::hypot(p[k + 1].r - p[k].r, p[k + 1].h - p[k].h);
  return len;
}

}  // namespace

// Built around y and turned to s.axis at the end. Sub-mesh 0 is the tyre; rim, hub and bolts are
// added after NextSubMesh.
MeshPtr MakeWheel(const WheelMeshSettings& s, std::string name) {
  MeshBuilder b;
  const int seg = std::max(6, s.segments);
  const float R = s.radius, halfW = s.width * 0.5f;
  // The clamps keep the radii in order even for contradictory settings: hubR is at most 0.9 rimR,
  // the lip is at 0.94 rimR and rimR stays below R, so the rim profile never doubles back.
  const float rimR = std::clamp(s.rimRadius, 0.05f * R, 0.95f * R);
  const float hubR = std::clamp(s.hubRadius, 0.0f, rimR * 0.9f);
  const float rimFace = std::max(0.0f, halfW - s.rimDepth);
  const float hubFace = rimFace + std::max(0.0f, s.hubHeight);
  // With R 0.5, rimR 0.3 and halfW 0.1 both limits come to 0.03. The cap of 0.3 halfW leaves tread
  // between the two bevels.
  const float bevel = s.bevel ? std::min(0.15f * (R - rimR), 0.3f * halfW) : 0.0f;
  const float lip = rimR * 0.94f;
  // The tyre: side wall, (bevel,) tread, (bevel,) side wall, with the solid on the left.
  const std::vector<ProfilePoint> tyre =
      bevel > 0 ? std::vector<ProfilePoint>{{rimR, -halfW}, {R - bevel, -halfW}, {R, -halfW + bevel},
                                            {R, halfW - bevel}, {R - bevel, halfW}, {rimR, halfW}}
                : std::vector<ProfilePoint>{{rimR, -halfW}, {R, -halfW}, {R, halfW}, {rimR, halfW}};
  Lathe(b, tyre, seg, 0, ProfileLength(tyre));
  b.NextSubMesh();
  // The rim on each side: lip down into the recess, rim face, and a hub if it stands out.
  std::vector<ProfilePoint> rimTop = {{rimR, halfW}, {lip, rimFace}};
  if (s.hubHeight > 0) rimTop.insert(rimTop.end(), {{hubR, rimFace}, {hubR, hubFace}, {0, hubFace}});
  else rimTop.push_back({0, rimFace});
  std::vector<ProfilePoint> rimBottom;
  // Negating h mirrors the profile, which would put the solid on its right; walking it in reverse
  // puts it back on the left, as Lathe needs.
  for (auto it = rimTop.rbegin(); it != rimTop.rend(); ++it) rimBottom.push_back({it->r, -it->h});
  Lathe(b, rimTop, seg, 0, ProfileLength(rimTop));
  Lathe(b, rimBottom, seg, 0, ProfileLength(rimBottom));
  if (s.bolts > 0 && rimR - hubR > 0.02f) {
    // Limited by the free gap and by the wheel's size: the second term is 0.05 R, so R 0.5 with a
    // gap of 0.2 gives min(0.04, 0.025) = 0.025.
    const float boltR = std::min(0.2f * (rimR - hubR), 0.025f * R / 0.5f);
    const float ringR = hubR + (rimR - hubR) * 0.35f;
    const auto bolt = MakeCylinder({.radius = boltR, .height = boltR * 1.4f, .segments = 6});
    for (float sign : {-1.0f, 1.0f}) {
      for (int i = 0; i < s.bolts; ++i) {
        const float a = kTwoPi * (i + 0.5f) / s.bolts;
        const Matrix4 m = glm::translate(Matrix4(1.0f), {ringR * std::cos(a), sign * rimFace, ringR * std::sin(a)});
        b.Append(*bolt, m);
      }
    }
  }
  b.TransformSince(0, AxisFromY(s.axis));
  MeshPtr mesh = b.Build(name);
  constexpr int kLowSegments = 8;
  if (mesh && s.lowDetailRadiusPixels > 0 && (seg > kLowSegments || s.bolts > 0 || s.hubHeight > 0 || s.bevel)) {
    WheelMeshSettings low = s;
    low.segments = kLowSegments;
    low.bolts = 0;
    low.hubHeight = 0;
    low.bevel = false;
    low.lowDetailRadiusPixels = 0;
    mesh->SetLowDetail(MakeWheel(low, name + " (low detail)"), s.lowDetailRadiusPixels);
  }
  return mesh;
}

// Sweeps a rectangular band along the path, which is the band's inner surface; thickness is added
// along the normals. Sub-mesh 0 is the outer face; the inner face, both edges and an open strip's
// end caps share sub-mesh 1. Returns null after logging an error when there are fewer than 2
// points or no usable width axis.
MeshPtr MakeTrackStrip(const TrackStripSettings& s, std::string name) {
  const size_t n = s.path.size();
  if (n < 2 || glm::length(s.widthAxis) < 1e-6f) {
    log::Error("MakeTrackStrip '{}': needs at least 2 path points and a width axis (got {} points)", name, n);
    return nullptr;
  }
  const Vector3 axis = glm::normalize(s.widthAxis);
  // Two points enclose nothing, so such a path is treated as open even when s.closed is set.
  const bool closed = s.closed && n >= 3;
  std::vector<Vector3> tangent(n), normal(n);
  for (size_t i = 0; i < n; ++i) {
    // The tangent runs from the previous point to the next, which blends the two segments at a
    // bend. Closed paths wrap around; open ones use the single segment at each end.
    const Vector3 prev = closed ? s.path[(i + n - 1) % n] : s.path[i == 0 ? 0 : i - 1];
    const Vector3 next = closed ? s.path[(i + 1) % n] : s.path[std::min(i + 1, n - 1)];
    Vector3 t = next - prev;
    t = glm::length(t) > 1e-9f ? glm::normalize(t) : Vector3(0, 0, 1);
    tangent[i] = t;
    // A path along +z with width axis +x gets the normal +y; walked the other way it gets -y.
    const Vector3 c = glm::cross(t, axis);
    normal[i] = glm::length(c) > 1e-9f ? glm::normalize(c) : Vector3(0, 1, 0);
  }
  if (closed) {
    // On a closed loop the walking direction does not decide which side is outside: if the normals
    // on balance point towards the centroid, all are turned together. Open strips keep the side
    // their direction gives.
    Vector3 centroid(0.0f);
    for (const Vector3& p : s.path) centroid += p;
    centroid /= float(n);
    float facing = 0;
    for (size_t i = 0; i < n; ++i) facing += glm::dot(normal[i], s.path[i] - centroid);
    if (facing < 0)
      for (Vector3& v : normal) v = -v;
  }
  // Arc length at each ring; a closed band repeats its first point at the end.
  const size_t ringCount = closed ? n + 1 : n;
  std::vector<float> dist(ringCount, 0.0f);
  for (size_t i = 1; i < ringCount; ++i) dist[i] = dist[i - 1] + glm::length(s.path[i % n] - s.path[i - 1]);
  float link = std::max(1e-4f, s.linkLength);
  // Fits a whole number of links to the loop, so v ends on an integer, where a repeating texture
  // meets itself. A 10 m loop with 0.3 m links holds 33.3, rounded to 33, so each link becomes
  // about 0.303 m.
  if (s.wholeLinks && closed) link = dist.back() / std::max(1.0f, std::round(dist.back() / link));

  MeshBuilder b;
  const float hw = s.width * 0.5f;
  auto corner = [&](size_t ring, bool outer, bool right) {
    const size_t i = ring % n;
    return s.path[i] + normal[i] * (outer ? s.thickness : 0.0f) + axis * (right ? hw : -hw);
  };
  // Faces: 0 outer, 1 inner, 2 left edge, 3 right edge.
  for (int face = 0; face < 4; ++face) {
    if (face == 1) b.NextSubMesh();
    // Each face has its own two vertices per ring: sharing them would blend the normals and round
    // off the edges.
    const uint32_t first = b.vertexCount();
    for (size_t r = 0; r < ringCount; ++r) {
      const size_t i = r % n;
      const float v = dist[r] / link;
      Vector3 nrm, p0, p1;
      switch (face) {
        case 0: nrm = normal[i], p0 = corner(r, true, false), p1 = corner(r, true, true); break;
        case 1: nrm = -normal[i], p0 = corner(r, false, false), p1 = corner(r, false, true); break;
        case 2: nrm = -axis, p0 = corner(r, false, false), p1 = corner(r, true, false); break;
        default: nrm = axis, p0 = corner(r, false, true), p1 = corner(r, true, true); break;
      }
      b.AddVertex(p0, nrm, {0, v});
      b.AddVertex(p1, nrm, {1, v});
    }
    for (size_t r = 0; r + 1 < ringCount; ++r) {
      const size_t i = r % n, j = (r + 1) % n;
      // The sum of both rings' normals points out of the segment between them. It is not
      // normalised because only its side matters.
      Vector3 hint = face == 0 ? normal[i] + normal[j] : face == 1 ? -(normal[i] + normal[j]) : face == 2 ? -axis : axis;
      const uint32_t a = first + uint32_t(2 * r);
      AddQuadFacing(b, a, a + 1, a + 3, a + 2, hint);
    }
  }
  if (!closed) {
    for (size_t end : {size_t(0), n - 1}) {
      // Each cap faces away from the strip: back along the first tangent, forwards along the last.
      const Vector3 out = end == 0 ? -tangent[0] : tangent[n - 1];
      const Vector3 p[4] = {corner(end, false, false), corner(end, true, false), corner(end, true, true),
                            corner(end, false, true)};
      const Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      AddFlat(b, p, uv, out);
    }
  }
  return b.Build(std::move(name));
}

namespace {

// The terrain over the chosen sample columns and rows (ascending, region's ends included). A
// skirt hangs skirtDepth metres below the border so a coarser neighbour leaves no gap.
MeshPtr BuildTerrain(const HeightMap& hm, const TerrainMeshSettings& s, const std::vector<int>& xs,
                     const std::vector<int>& zs, float skirtDepth, std::string name) {
  MeshBuilder b;
  const int cols = int(xs.size());
  auto mix = [](const Color& a, const Color& c, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return Color(a.r + (c.r - a.r) * t, a.g + (c.g - a.g) * t, a.b + (c.b - a.b) * t, 1);
  };
  // Also works with e0 above e1, where it falls instead of rising: smooth(0.93, 0.82, y) is 0 from
  // 0.93 up, 0.5 at 0.875 and 1 from 0.82 down. The two edges must differ.
  auto smooth = [](float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
  };
  auto vertex = [&](int x, int z, float drop) {
    // Indices count from the whole map's corner, not the region's, so chunks with the same origin
    // line up. The noise below uses this position and the sample index, so equal settings also
    // colour a shared border sample alike.
    const Vector3 p = s.origin + Vector3(x * hm.spacing, hm.At(x, z), z * hm.spacing);
    const Vector3 nrm = hm.Normal(x, z);
    if (s.colorBySlope) {
      const float patches = FractalNoise(p.x / 30.0f, p.z / 30.0f, 3, s.seed);
      const float speck = LatticeHash(x, z, s.seed + 17);
      Color c = mix(s.grass, s.grassDry, smooth(0.45f, 0.7f, patches));
      // nrm.y is 1 on level ground and falls with steepness: dirt comes in between about 22 and 35
      // degrees, rock between about 39 and 52. The dirt weight can reach 1.35, which mix clamps.
      c = mix(c, s.dirt, smooth(0.93f, 0.82f, nrm.y) + 0.35f * smooth(0.72f, 0.9f, patches));
      c = mix(c, s.rock, smooth(0.78f, 0.62f, nrm.y));
      const float shade = 0.92f + 0.16f * speck;
      b.SetColor({c.r * shade, c.g * shade, c.b * shade, 1});
    }
    // drop lowers only the position; normal, colour and uv stay those of the surface, so a skirt
    // is shaded like the border above it.
    return b.AddVertex(p - Vector3(0, drop, 0), nrm, {p.x / s.uvTile, p.z / s.uvTile});
  };
  for (int z : zs)
    for (int x : xs) vertex(x, z, 0);
  for (int z = 0; z + 1 < int(zs.size()); ++z)
    for (int x = 0; x + 1 < cols; ++x) {
      const uint32_t a = z * cols + x;
      AddQuadFacing(b, a, a + cols, a + cols + 1, a + 1, {0, 1, 0});
    }
  if (skirtDepth > 0) {
    // Each border, walked along its samples, with a lowered copy below it, facing outwards.
    auto skirt = [&](std::vector<uint32_t> top, const Vector3& out) {
      std::vector<uint32_t> low;
      for (uint32_t i : top) {
        // Turns a vertex index back into its sample: with 5 columns, index 13 is column 3 of row
        // 2. This relies on the grid being added first, row by row from index 0.
        const int x = xs[i % cols], z = zs[i / cols];
        low.push_back(vertex(x, z, skirtDepth));
      }
      for (size_t k = 0; k + 1 < top.size(); ++k) AddQuadFacing(b, top[k], low[k], low[k + 1], top[k + 1], out);
    };
    std::vector<uint32_t> south, north, west, east;
    for (int x = 0; x < cols; ++x) south.push_back(x), north.push_back(uint32_t((zs.size() - 1) * cols + x));
    for (int z = 0; z < int(zs.size()); ++z) west.push_back(z * cols), east.push_back(z * cols + cols - 1);
    skirt(south, {0, 0, -1});
    skirt(north, {0, 0, 1});
    skirt(west, {-1, 0, 0});
    skirt(east, {1, 0, 0});
  }
  return b.Build(std::move(name));
}

// Every step-th sample from first to last, last included.
std::vector<int> Samples(int first, int last, int step) {
  // From 0 to 9 in steps of 2 gives 0, 2, 4, 6, 8, 9; from 0 to 8 gives 0, 2, 4, 6, 8 with no
  // repeat, because the loop stops before last. Keeping last lets coarse and full meshes cover the
  // same ground.
  std::vector<int> v;
  for (int i = first; i < last; i += step) v.push_back(i);
  v.push_back(last);
  return v;
}

}  // namespace

MeshPtr MakeTerrain(const HeightMap& hm, const TerrainMeshSettings& s, std::string name) {
  if (!hm.valid()) {
    log::Error("MakeTerrain '{}': the height map is invalid ({} x {} samples, spacing {}, {} heights)", name,
               hm.columns, hm.rows, hm.spacing, hm.heights.size());
    return nullptr;
  }
  const int x0 = s.x0, z0 = s.z0;
  // Both ends are included, and a negative x1 or z1 stands for the map's last column or row.
  const int x1 = s.x1 < 0 ? hm.columns - 1 : s.x1, z1 = s.z1 < 0 ? hm.rows - 1 : s.z1;
  if (x0 < 0 || z0 < 0 || x1 >= hm.columns || z1 >= hm.rows || x1 <= x0 || z1 <= z0) {
    log::Error("MakeTerrain '{}': region [{}, {}] x [{}, {}] does not fit {} x {} samples", name, x0, x1, z0, z1,
               hm.columns, hm.rows);
    return nullptr;
  }
  MeshPtr mesh = BuildTerrain(hm, s, Samples(x0, x1, 1), Samples(z0, z1, 1), 0, name);
  // A chunk big enough to be worth it gets a stand-in on every second sample, with a skirt
  // that hides the seams to full-detail neighbours.
  if (mesh && s.lowDetailRadiusPixels > 0 && x1 - x0 >= 8 && z1 - z0 >= 8) {
    // The skirt is at least 0.5 deep and grows with the spacing, as wider samples can leave taller
    // gaps.
    mesh->SetLowDetail(BuildTerrain(hm, s, Samples(x0, x1, 2), Samples(z0, z1, 2), std::max(0.5f, hm.spacing),
                                    name + " (low detail)"),
                       s.lowDetailRadiusPixels);
  }
  return mesh;
}

// The ridge runs along z above x = 0. Sub-mesh 0 is the two slopes, sub-mesh 1 the gable ends and
// the flat underside.
MeshPtr MakeRoof(const RoofMeshSettings& s, std::string name) {
  MeshBuilder b;
  const float halfSpan = s.width * 0.5f;
  const float slope = s.height / std::max(1e-3f, halfSpan);
  // The overhang carries on down the same slope: width 8, height 2 and overhang 0.5 give slope
  // 0.5, so the eaves lie at x = 4.5 and y = -0.25.
  const float ex = halfSpan + s.overhang, ey = -s.overhang * slope;
  const float dz = s.depth * 0.5f + s.overhang;
  const Vector3 ridgeF(0, s.height, -dz), ridgeB(0, s.height, dz);
  for (float side : {-1.0f, 1.0f}) {
    const Vector3 eaveF(side * ex, ey, -dz), eaveB(side * ex, ey, dz);
    // Perpendicular to the fall line (halfSpan, -height), as their dot product cancels to zero.
    const Vector3 nrm = glm::normalize(Vector3(side * s.height, halfSpan, 0));
    const Vector3 p[4] = {eaveF, ridgeF, ridgeB, eaveB};
    const float along = glm::length(ridgeF - eaveF);
    const Vector2 uv[4] = {{0, 0}, {0, along * s.uvPerMetre}, {2 * dz * s.uvPerMetre, along * s.uvPerMetre},
                           {2 * dz * s.uvPerMetre, 0}};
    AddFlat(b, p, uv, nrm);
  }
  b.NextSubMesh();
  for (float end : {-1.0f, 1.0f}) {
    const Vector3 nrm(0, 0, end);
    const uint32_t a = b.AddVertex({-ex, ey, end * dz}, nrm, Vector2(-ex, ey) * s.uvPerMetre);
    const uint32_t c = b.AddVertex({0, s.height, end * dz}, nrm, Vector2(0, s.height) * s.uvPerMetre);
    const uint32_t d = b.AddVertex({ex, ey, end * dz}, nrm, Vector2(ex, ey) * s.uvPerMetre);
    AddTriangleFacing(b, a, c, d, nrm);
  }
  const Vector3 under[4] = {{-ex, ey, -dz}, {-ex, ey, dz}, {ex, ey, dz}, {ex, ey, -dz}};
  AddPlanar(b, under, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, s.uvPerMetre);
  return b.Build(std::move(name));
}

// The wall stands on y = 0, centred on x and z. Sub-mesh 0 is the wall with the inner sides of its
// openings; sub-mesh 1 exists only when windows were built, so a wall whose windows do not fit has
// a single sub-mesh.
MeshPtr MakeWall(const WallMeshSettings& s, std::string name) {
  MeshBuilder b;
  const float hw = s.width * 0.5f, ht = s.thickness * 0.5f, uvs = s.uvPerMetre;
  // Column and row boundaries; with windows the cells at odd (column, row) are openings.
  std::vector<float> xs = {-hw}, ys = {0};
  int windows = std::max(0, s.windows);
  // The remaining width is split into equal piers, one more than the windows. A 6 m wall with two
  // 1.5 m windows has 1 m piers and column bounds -3, -2, -0.5, 0.5, 2, 3, so columns 1 and 3 are
  // openings.
  const float pier = windows > 0 ? (s.width - windows * s.windowWidth) / (windows + 1) : 0;
  // There must be wall both below and above the window: isOpening relies on the middle one of
  // three rows being the window row.
  const bool fits = pier > 0.05f && s.sillHeight > 0 && s.sillHeight + s.windowHeight < s.height;
  if (windows > 0 && !fits) {
    log::Warning("MakeWall '{}': {} windows of {} x {} m do not fit a {} x {} m wall; built without windows", name,
                 windows, s.windowWidth, s.windowHeight, s.width, s.height);
    windows = 0;
  }
  for (int i = 0; i < windows; ++i) {
    const float left = -hw + pier * (i + 1) + s.windowWidth * i;
    xs.push_back(left);
    xs.push_back(left + s.windowWidth);
  }
  xs.push_back(hw);
  if (windows > 0) {
    ys.push_back(s.sillHeight);
    ys.push_back(s.sillHeight + s.windowHeight);
  }
  ys.push_back(s.height);
  auto isOpening = [&](size_t cx, size_t cy) { return windows > 0 && cx % 2 == 1 && cy == 1; };
  const Vector3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
  for (size_t cy = 0; cy + 1 < ys.size(); ++cy) {
    for (size_t cx = 0; cx + 1 < xs.size(); ++cx) {
      if (isOpening(cx, cy)) continue;
      const float xa = xs[cx], xb = xs[cx + 1], ya = ys[cy], yb = ys[cy + 1];
      for (float side : {-1.0f, 1.0f}) {
        const Vector3 p[4] = {{xa, ya, side * ht}, {xa, yb, side * ht}, {xb, yb, side * ht}, {xb, ya, side * ht}};
        // u runs along +x on the -z side and along -x on the +z side, so the texture is not
        // mirrored on either. Planar uvs also carry it unbroken across cell borders.
        AddPlanar(b, p, {0, 0, side}, X * -side, Y, uvs);
      }
    }
  }
  // Outer edges: ends, top, bottom.
  for (float side : {-1.0f, 1.0f}) {
    // side picks two faces at once: -1 the left end and the bottom, +1 the right end and the top.
    const float x = side * hw;
    const Vector3 e[4] = {{x, 0, -ht}, {x, s.height, -ht}, {x, s.height, ht}, {x, 0, ht}};
    AddPlanar(b, e, X * side, Z, Y, uvs);
    const float y = side > 0 ? s.height : 0;
    const Vector3 t[4] = {{-hw, y, -ht}, {-hw, y, ht}, {hw, y, ht}, {hw, y, -ht}};
    AddPlanar(b, t, Y * side, X, Z, uvs);
  }
  // Reveals of each opening face into it.
  for (size_t cx = 1; windows > 0 && cx + 1 < xs.size(); cx += 2) {
    const float xa = xs[cx], xb = xs[cx + 1], ya = ys[1], yb = ys[2];
    const Vector3 l[4] = {{xa, ya, -ht}, {xa, yb, -ht}, {xa, yb, ht}, {xa, ya, ht}};
    AddPlanar(b, l, X, Z, Y, uvs);
    const Vector3 r[4] = {{xb, ya, -ht}, {xb, yb, -ht}, {xb, yb, ht}, {xb, ya, ht}};
    AddPlanar(b, r, -X, Z, Y, uvs);
    const Vector3 bot[4] = {{xa, ya, -ht}, {xa, ya, ht}, {xb, ya, ht}, {xb, ya, -ht}};
    AddPlanar(b, bot, Y, X, Z, uvs);
    const Vector3 top[4] = {{xa, yb, -ht}, {xa, yb, ht}, {xb, yb, ht}, {xb, yb, -ht}};
    AddPlanar(b, top, -Y, X, Z, uvs);
  }
  if (windows > 0) {
    b.NextSubMesh();
    for (size_t cx = 1; cx + 1 < xs.size(); cx += 2) {
      const float xa = xs[cx], xb = xs[cx + 1], ya = ys[1], yb = ys[2];
      for (float side : {-1.0f, 1.0f}) {
        // Two panes per opening, one facing each way, set back inside the wall: at thickness 0.2
        // they lie at z = -0.03 and 0.03.
        const float z = side * ht * 0.3f;
        const Vector3 p[4] = {{xa, ya, z}, {xa, yb, z}, {xb, yb, z}, {xb, ya, z}};
        const Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        AddFlat(b, p, uv, {0, 0, side});
      }
    }
  }
  return b.Build(std::move(name));
}

namespace {

// Ear clipping of a simple polygon; returns index triples into the polygon.
std::vector<uint32_t> Triangulate(const std::vector<Vector2>& poly) {
  // A simple polygon of n points yields n - 2 triangles. The square (0,0), (1,0), (1,1), (0,1)
  // first loses corner 0 as triangle (3, 0, 1), which leaves (1, 2, 3).
  std::vector<uint32_t> out;
  const size_t n = poly.size();
  float area = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vector2 a = poly[i], c = poly[(i + 1) % n];
    area += a.x * c.y - c.x * a.y;
  }
  std::vector<uint32_t> idx(n);
  for (size_t i = 0; i < n; ++i) idx[i] = static_cast<uint32_t>(area >= 0 ? i : n - 1 - i);  // make it counter-clockwise
  auto cross = [](Vector2 a, Vector2 b, Vector2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  size_t guard = 0;
  while (idx.size() > 3 && guard++ < n * n) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      const size_t m = idx.size();
      const uint32_t ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
      const Vector2 a = poly[ia], b = poly[ib], c = poly[ic];
      if (cross(a, b, c) <= 1e-12f) continue;  // reflex or flat corner
      bool inside = false;
      // A corner can be cut off only if no other remaining point lies in its triangle; >= counts
      // points on the triangle's edges as inside.
      for (uint32_t k : idx) {
        if (k == ia || k == ib || k == ic) continue;
        const Vector2 p = poly[k];
        if (cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0) { inside = true; break; }
      }
      if (inside) continue;
      // One cut per pass: the erase shifts the later entries, so the scan starts again on the
      // smaller polygon.
      out.insert(out.end(), {ia, ib, ic});
      idx.erase(idx.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // not simple: give up on the rest
  }
  if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
  return out;
}

}  // namespace

// Sweeps the profile along x, centred on x = 0. Sub-mesh 0 is the sides with hard edges, sub-mesh
// 1 the two ends. The profile may wind either way but must not cross itself, or the ends may be
// only partly filled.
MeshPtr MakeExtrusion(const ExtrusionMeshSettings& s, std::string name) {
  const size_t n = s.profile.size();
  if (n < 3) {
    log::Error("MakeExtrusion '{}': the profile needs at least 3 points (got {})", name, n);
    return nullptr;
  }
  float area = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vector2 a = s.profile[i], c = s.profile[(i + 1) % n];
    area += a.x * c.y - c.x * a.y;
  }
  // The edge rule below gives inward normals for a clockwise profile; -1 turns them outwards.
  const float orient = area >= 0 ? 1.0f : -1.0f;
  const float hl = s.length * 0.5f;
  MeshBuilder b;
  float perimeter = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vector2 a = s.profile[i], c = s.profile[(i + 1) % n];
    const Vector2 d = c - a;
    const float len = glm::length(d);
    if (len < 1e-6f) continue;
    // Profile x is world z, profile y is world y; outward of a counter-clockwise edge is (dy, -dx).
    const Vector3 nrm = glm::normalize(Vector3(0, -d.x, d.y)) * orient;
    const Vector3 p[4] = {{-hl, a.y, a.x}, {hl, a.y, a.x}, {hl, c.y, c.x}, {-hl, c.y, c.x}};
    // u is the distance walked around the profile, so the texture continues across edges. A 1 m
    // square at uvPerMetre 1 has its sides at u 0..1, 1..2, 2..3 and 3..4.
    const float u0 = perimeter * s.uvPerMetre, u1 = (perimeter + len) * s.uvPerMetre;
    const Vector2 uv[4] = {{u0, 0}, {u0, s.length * s.uvPerMetre}, {u1, s.length * s.uvPerMetre}, {u1, 0}};
    AddFlat(b, p, uv, nrm);
    perimeter += len;
  }
  b.NextSubMesh();
  // Both ends reuse these triples, offset by their own first vertex; AddTriangleFacing turns the
  // winding for the opposite end.
  const std::vector<uint32_t> tris = Triangulate(s.profile);
  for (float side : {-1.0f, 1.0f}) {
    const Vector3 nrm(side, 0, 0);
    const uint32_t first = b.vertexCount();
    for (const Vector2& q : s.profile) b.AddVertex({side * hl, q.y, q.x}, nrm, q * s.uvPerMetre);
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
      AddTriangleFacing(b, first + tris[t], first + tris[t + 1], first + tris[t + 2], nrm);
  }
  return b.Build(std::move(name));
}

}  // namespace tb

#include "platform/render/RenderQueue.h"

#include "platform/math/Euler.h"

#include <algorithm>
#include <cmath>

namespace tb {

namespace {
InstanceData Instance(const Matrix4& model) {
  const glm::mat3 m(model);
  // A node scaled to zero has no inverse; its triangles are degenerate anyway.
  const float det = glm::determinant(m);
  return {model, std::fabs(det) > 1e-12f ? glm::transpose(glm::inverse(m)) : m};
}
float MaxSide(const Bounds& b) {
  const Vector3 s = b.size();
  return std::max({s.x, s.y, s.z});
}
}  // namespace

ShadowSetup FitShadow(const CameraView& camera, const Environment& env, float aspect, int shadowMapSize) {
  ShadowSetup s;
  if (!env.shadows || !camera.shadows || shadowMapSize <= 0 || glm::length(env.lightDirection) < 1e-6f) return s;
  const Matrix4 inv = glm::inverse(camera.projection * camera.view);
  // The camera's view volume from its near plane to the shadow distance: its 8 corners.
  const float range = std::min(env.shadowDistance, camera.farClip);
  Vector3 corners[8];
  const Matrix4 view = camera.view;
  for (int i = 0; i < 4; ++i) {
    const float x = (i & 1) ? 1.0f : -1.0f, y = (i & 2) ? 1.0f : -1.0f;
    Vector4 n = inv * Vector4(x, y, -1, 1), f = inv * Vector4(x, y, 1, 1);
    const Vector3 pn = Vector3(n) / n.w, pf = Vector3(f) / f.w;
    const float zn = (view * Vector4(pn, 1)).z, zf = (view * Vector4(pf, 1)).z;
    const float t = std::fabs(zf - zn) > 1e-6f ? std::clamp((range - zn) / (zf - zn), 0.0f, 1.0f) : 1.0f;
    corners[i] = pn;
    corners[i + 4] = pn + (pf - pn) * t;
  }
  Vector3 center(0.0f);
  for (const Vector3& c : corners) center += c;
  center /= 8.0f;
  float radius = 0;
  for (const Vector3& c : corners) radius = std::max(radius, glm::length(c - center));
  // A sphere keeps the box's size the same whichever way the camera turns.
  radius = std::ceil(radius);
  const Vector3 dir = glm::normalize(env.lightDirection);
  const Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  const Quaternion rot = LookRotation(dir, up);
  const Matrix4 lightRot = ViewFromPose(Vector3(0.0f), rot);
  const float texel = 2.0f * radius / shadowMapSize;
  Vector3 c = Vector3(lightRot * Vector4(center, 1));
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  center = Vector3(glm::inverse(lightRot) * Vector4(c, 1));
  // Casters up to this far towards the light beyond the view still throw shadows into it.
  const float behind = 120.0f;
  const Matrix4 lightView = ViewFromPose(center - dir * (radius + behind), rot);
  const Matrix4 lightProj = OrthographicLH(radius, 1.0f, 0.0f, 2 * radius + behind);
  s.enabled = true;
  s.lightViewProjection = lightProj * lightView;
  s.texelWorldSize = texel;
  (void)aspect;
  return s;
}

void RenderQueue::Build(const CameraView& camera, std::span<const DrawItem> items, const Environment& env,
                        int screenWidth, int screenHeight, int shadowMapSize) {
  opaqueEntries_.clear();
  transparentEntries_.clear();
  shadowEntries_.clear();
  opaque_.clear();
  transparent_.clear();
  shadow_.clear();
  instanceItems_.clear();
  instances_.clear();
  instancesMade_ = false;
  visible_ = culled_ = 0;
  pixelViewport_ = PixelViewport(camera.viewport, screenWidth, screenHeight);
  drawsSky_ = camera.clear == ClearMode::Sky;
  viewProjection_ = camera.projection * camera.view;
  const float aspect = pixelViewport_.height > 0 ? pixelViewport_.width / pixelViewport_.height : 1.0f;
  shadowSetup_ = FitShadow(camera, env, aspect, shadowMapSize);
  const Frustum frustum = Frustum::FromMatrix(viewProjection_);
  const Frustum lightFrustum = Frustum::FromMatrix(shadowSetup_.lightViewProjection);
  // Pixels covered by one metre seen from one metre away (the low-detail switch).
  const float pixelsAtUnitDistance = camera.projection[1][1] * pixelViewport_.height * 0.5f;
  const float minCasterSize = env.minShadowCasterSize;

  for (const DrawItem& item : items) {
    if (!item.mesh || item.mesh->vertexCount() == 0 || item.layer < 0 || item.layer > 31 ||
        !(camera.cullingMask & (1u << item.layer))) {
      ++culled_;
      continue;
    }
    const auto& subs = item.mesh->subMeshes();
    const size_t n = std::min(subs.size(), item.materials.size());
    const bool inView = frustum.Intersects(item.worldBounds);
    const bool casts = shadowSetup_.enabled && item.castShadows && lightFrustum.Intersects(item.worldBounds);
    if (inView) ++visible_;
    else ++culled_;
    if (!inView && !casts) continue;
    const float distance = glm::length(item.worldBounds.center() - camera.position);
    const Mesh* low = item.mesh->lowDetail();
    if (low && low->subMeshes().size() != subs.size()) low = nullptr;
    if (inView) {
      const Mesh* mesh = item.mesh;
      if (low && glm::length(item.worldBounds.extents()) * pixelsAtUnitDistance < item.mesh->lowDetailRadiusPixels() * distance)
        mesh = low;
      AddRanges(item, *mesh, n, distance, false);
    }
    if (casts && (minCasterSize <= 0 || MaxSide(item.worldBounds) >= minCasterSize))
      AddRanges(item, low ? *low : *item.mesh, n, distance, true);
  }
  // Opaque: group equal draws, then nearest batches first (less overdraw).
  std::sort(opaqueEntries_.begin(), opaqueEntries_.end(), [](const Entry& a, const Entry& b) {
    if (a.material != b.material) return a.material < b.material;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
    if (a.indexCount != b.indexCount) return a.indexCount < b.indexCount;
    if (a.item->receiveShadows != b.item->receiveShadows) return a.item->receiveShadows < b.item->receiveShadows;
    return a.distance < b.distance;
  });
  MakeBatches(opaqueEntries_, opaque_, true);
  std::stable_sort(opaque_.begin(), opaque_.end(),
                   [](const RenderBatch& a, const RenderBatch& b) { return a.distance < b.distance; });
  // Transparent: farthest first; neighbours that happen to match still share a draw.
  std::stable_sort(transparentEntries_.begin(), transparentEntries_.end(),
                   [](const Entry& a, const Entry& b) { return a.distance > b.distance; });
  MakeBatches(transparentEntries_, transparent_, true);
  // Shadow casters need depth only: the material does not matter.
  std::sort(shadowEntries_.begin(), shadowEntries_.end(), [](const Entry& a, const Entry& b) {
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
    return a.indexCount < b.indexCount;
  });
  MakeBatches(shadowEntries_, shadow_, false);
}

void RenderQueue::AddRanges(const DrawItem& item, const Mesh& mesh, size_t count, float distance, bool shadow) {
  const auto& subs = mesh.subMeshes();
  // What may share a range: the same material in the view; any caster in the shadow map.
  auto drawn = [&](size_t i) -> const Material* {
    const Material* m = item.materials[i].get();
    if (!m || subs[i].indexCount == 0) return nullptr;
    if (shadow && (m->transparent() || !m->castShadows())) return nullptr;
    return m;
  };
  for (size_t i = 0; i < count;) {
    const Material* m = drawn(i);
    if (!m) {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < count && subs[j].indexStart == subs[j - 1].indexStart + subs[j - 1].indexCount &&
           (shadow ? drawn(j) != nullptr : drawn(j) == m))
      ++j;
    const uint32_t start = subs[i].indexStart, end = subs[j - 1].indexStart + subs[j - 1].indexCount;
    const Entry e{&item, &mesh, int(i), start, end - start, shadow ? nullptr : m, distance};
    if (shadow) shadowEntries_.push_back(e);
    else (m->transparent() ? transparentEntries_ : opaqueEntries_).push_back(e);
    i = j;
  }
}

void RenderQueue::MakeBatches(std::vector<Entry>& entries, std::vector<RenderBatch>& out, bool withMaterial) {
  for (const Entry& e : entries) {
    const bool receive = e.item->receiveShadows;
    if (!out.empty()) {
      RenderBatch& b = out.back();
      if (b.mesh == e.mesh && b.subMesh == e.subMesh && b.indexCount == e.indexCount && (!withMaterial || (b.material == e.material && b.receiveShadows == receive)) &&
          b.instanceCount < kMaxInstancesPerBatch) {
        ++b.instanceCount;
        b.distance = e.material && e.material->transparent() ? std::max(b.distance, e.distance)
                                                             : std::min(b.distance, e.distance);
        instanceItems_.push_back(e.item);
        continue;
      }
    }
    RenderBatch b;
    b.mesh = e.mesh;
    b.subMesh = e.subMesh;
    b.indexStart = e.indexStart;
    b.indexCount = e.indexCount;
    b.material = withMaterial ? e.material : nullptr;
    b.receiveShadows = receive;
    b.firstInstance = static_cast<uint32_t>(instanceItems_.size());
    b.instanceCount = 1;
    b.distance = e.distance;
    out.push_back(b);
    instanceItems_.push_back(e.item);
  }
}

const std::vector<InstanceData>& RenderQueue::instances() const {
  if (!instancesMade_) {
    instances_.clear();
    instances_.reserve(instanceItems_.size());
    for (const DrawItem* item : instanceItems_) instances_.push_back(Instance(item->model));
    instancesMade_ = true;
  }
  return instances_;
}

void RenderQueue::AddTo(FrameStats& stats) const {
  auto add = [&](const std::vector<RenderBatch>& list, bool shadowPass) {
    for (const RenderBatch& b : list) {
      ++stats.drawCalls;
      if (shadowPass) ++stats.shadowDrawCalls;
      stats.triangles += long(b.indexCount / 3) * b.instanceCount;
    }
  };
  add(shadow_, true);
  add(opaque_, false);
  add(transparent_, false);
  if (drawsSky_) {
    ++stats.drawCalls;
    stats.triangles += 1;
  }
  stats.visibleItems += visible_;
  stats.culledItems += culled_;
  ++stats.views;
}

}  // namespace tb

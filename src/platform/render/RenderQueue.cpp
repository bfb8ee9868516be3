/*
 * Turns the draw items seen by one camera into ordered batches for a shadow, an opaque and a
 * transparent pass. Build culls items, cuts their meshes into index ranges, sorts these and folds
 * equal neighbours into instanced batches; with merging on, single small draws are then joined
 * into shared geometry. The three lists index one common array of instance sources through
 * firstInstance. Instance data and merged geometry are made on first request from pointers kept by
 * Build, so the items, meshes and materials must outlive those calls.
 */
#include "platform/render/RenderQueue.h"

#include "platform/math/Euler.h"

#include <algorithm>
#include <fmt/format.h>
#include <cmath>

namespace tb {

namespace {
// The inverse transpose keeps normals perpendicular to their surface under uneven scale: a model
// stretched by 2 along x needs normals scaled by 0.5 there. The result is not normalized.
glm::mat3 NormalMatrix(const Matrix4& model) {
  const glm::mat3 m(model);
  // A node scaled to zero has no inverse; its triangles are degenerate anyway.
  const float det = glm::determinant(m);
  return std::fabs(det) > 1e-12f ? glm::transpose(glm::inverse(m)) : m;
}
// Packs scale into xy and offset into zw. Without a material it returns the identity transform,
// which leaves uvs unchanged.
Vector4 MainST(const Material* m) {
  if (!m) return {1, 1, 0, 0};
  const Vector2 scale = m->textureScale(Material::kMainTex), offset = m->textureOffset(Material::kMainTex);
  return {scale.x, scale.y, offset.x, offset.y};
}
Vector4 ColorOf(const Material* m) {
  // White is neutral, since this colour is multiplied into others.
  if (!m) return Vector4(1.0f);
  const Color& c = m->color();
  return {c.r, c.g, c.b, c.a};
}
// Everything the renderer reads from a material but its colour and main-texture uv transform.
bool DrawAlike(const Material& a, const Material& b) {
  if (&a == &b) return true;
  if (a.blendMode() != b.blendMode() || a.unlit() != b.unlit() || a.doubleSided() != b.doubleSided() ||
      a.smoothness() != b.smoothness() || !(a.emission() == b.emission()) || a.mainTexture() != b.mainTexture())
    return false;
  // The detail map's scale and offset count only if there is such a map, so leftover values on
  // materials without one do not keep them apart.
  const TexturePtr& detail = a.texture(Material::kDetailTex);
  if (detail != b.texture(Material::kDetailTex)) return false;
  return !detail || (a.textureScale(Material::kDetailTex) == b.textureScale(Material::kDetailTex) &&
                     a.textureOffset(Material::kDetailTex) == b.textureOffset(Material::kDetailTex));
}
float MaxSide(const Bounds& b) {
  const Vector3 s = b.size();
  return std::max({s.x, s.y, s.z});
}
}  // namespace

// Wraps the shadowed part of the view in a sphere and fits a square light projection round it.
// When shadows are off it returns the setup as constructed, and Build tests the enabled flag
// before using the light frustum.
ShadowSetup FitShadow(const CameraView& camera, const Environment& env, float aspect, int shadowMapSize) {
  ShadowSetup s;
  // A direction of almost no length cannot be normalized below.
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
    // Depth is linear along a corner's edge in view space, so the cut at the shadow distance is a
    // plain ratio. With near 0.1, far 1000 and range 100, t is 99.9 / 999.9, about 0.1.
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
  // With the light almost vertical, the usual up axis would be parallel to it and could not define
  // a rotation.
  const Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  const Quaternion rot = LookRotation(dir, up);
  const Matrix4 lightRot = ViewFromPose(Vector3(0.0f), rot);
  // The radius was rounded up to a whole number, so tiny differences between frames do not alter
  // the texel size. A radius of 42 on a 2048 map gives about 0.041 units per texel.
  const float texel = 2.0f * radius / shadowMapSize;
  // Moves the centre in whole texels across the light's view; without this, shadow edges would
  // shimmer as the camera moves. The light rotation has no translation, so the grid stays fixed in
  // the world. With a texel of 0.04, x = 1.03 becomes 1.00. Depth needs no snapping, as it does
  // not shift the grid.
  Vector3 c = Vector3(lightRot * Vector4(center, 1));
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  center = Vector3(glm::inverse(lightRot) * Vector4(c, 1));
  // Casters up to this far towards the light beyond the view still throw shadows into it.
  const float behind = 120.0f;
  // Pulls the light's viewpoint back past the sphere. For a radius of 42 the depth range is 204:
  // the first 120 hold casters outside the view, and the sphere fills the rest.
  const Matrix4 lightView = ViewFromPose(center - dir * (radius + behind), rot);
  const Matrix4 lightProj = OrthographicLH(radius, 1.0f, 0.0f, 2 * radius + behind);
  s.enabled = true;
  s.lightViewProjection = lightProj * lightView;
  s.texelWorldSize = texel;
  (void)aspect;
  return s;
}

// Starts over on each call. The order of the steps matters: entries are sorted before batching,
// and opaque batches are merged before the shadow ones, which lets shadow parts reuse the vertices
// of view parts later.
void RenderQueue::Build(const CameraView& camera, std::span<const DrawItem> items, const Environment& env,
                        int screenWidth, int screenHeight, int shadowMapSize) {
  opaqueEntries_.clear();
  transparentEntries_.clear();
  shadowEntries_.clear();
  opaque_.clear();
  transparent_.clear();
  shadow_.clear();
  instanceSources_.clear();
  instances_.clear();
  states_.clear();
  stateOf_.clear();
  mergedParts_.clear();
  mergedIndexCount_ = 0;
  // Dropping these flags makes the accessors rebuild their arrays on the next request; the merged
  // vertices and indices are cleared there, not here.
  instancesMade_ = mergedMade_ = false;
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
    // The layer range is tested before the shift, since shifting a 32-bit value by a negative
    // amount or by 32 or more is undefined.
    if (!item.mesh || item.mesh->vertexCount() == 0 || item.layer < 0 || item.layer > 31 ||
        !(camera.cullingMask & (1u << item.layer))) {
      ++culled_;
      continue;
    }
    const auto& subs = item.mesh->subMeshes();
    // Submeshes and materials pair up by index, so a submesh without a material slot is not drawn.
    const size_t n = std::min(subs.size(), item.materials.size());
    const bool inView = frustum.Intersects(item.worldBounds);
    // Tested apart from the view, because an item off screen can still throw a shadow into it.
    // Such an item counts as culled but goes on to the shadow list.
    const bool casts = shadowSetup_.enabled && item.castShadows && lightFrustum.Intersects(item.worldBounds);
    if (inView) ++visible_;
    else ++culled_;
    if (!inView && !casts) continue;
    const float distance = glm::length(item.worldBounds.center() - camera.position);
    const Mesh* low = item.mesh->lowDetail();
    // The low-detail mesh takes the item's materials by submesh index, so it is usable only with
    // the same number of submeshes.
    if (low && low->subMeshes().size() != subs.size()) low = nullptr;
    if (inView) {
      const Mesh* mesh = item.mesh;
      // Compares the projected radius with the mesh's limit, multiplied through by distance so
      // that a distance of zero needs no division. With 810 pixels at unit distance, a radius of 1
      // at distance 50 covers 16.2 pixels; a limit of 20 picks the low mesh, as 810 < 1000.
      if (low && glm::length(item.worldBounds.extents()) * pixelsAtUnitDistance < item.mesh->lowDetailRadiusPixels() * distance)
        mesh = low;
      AddRanges(item, *mesh, n, distance, false);
    }
    // Shadows take the low-detail mesh whenever there is a usable one, whatever the distance. A
    // limit of zero or less turns the size test off.
    if (casts && (minCasterSize <= 0 || MaxSide(item.worldBounds) >= minCasterSize))
      AddRanges(item, low ? *low : *item.mesh, n, distance, true);
  }
  // Opaque: group equal draws, then nearest batches first (less overdraw).
  std::sort(opaqueEntries_.begin(), opaqueEntries_.end(), [](const Entry& a, const Entry& b) {
    // These keys must cover what MakeBatches compares, as it looks only at the previous batch.
    // Distance comes last, so it orders entries within a group without splitting it.
    if (a.state != b.state) return a.state < b.state;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
    if (a.indexCount != b.indexCount) return a.indexCount < b.indexCount;
    if (a.item->receiveShadows != b.item->receiveShadows) return a.item->receiveShadows < b.item->receiveShadows;
    return a.distance < b.distance;
  });
  MakeBatches(opaqueEntries_, opaque_, true);
  if (merging_) MergeLoneBatches(opaque_, true);
  // Merging appends its batches at the end of the list, so the order by distance has to be
  // restored after it.
  std::stable_sort(opaque_.begin(), opaque_.end(),
                   [](const RenderBatch& a, const RenderBatch& b) { return a.distance < b.distance; });
  // Transparent: farthest first; neighbours that happen to match still share a draw.
  std::stable_sort(transparentEntries_.begin(), transparentEntries_.end(),
                   [](const Entry& a, const Entry& b) { return a.distance > b.distance; });
  // Joining only neighbours keeps the back-to-front order that blending needs. Merging lone
  // batches regroups them by state and would break that order, so it is not applied here.
  MakeBatches(transparentEntries_, transparent_, true);
  // Shadow casters need depth only: the material does not matter.
  std::sort(shadowEntries_.begin(), shadowEntries_.end(), [](const Entry& a, const Entry& b) {
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
    return a.indexCount < b.indexCount;
  });
  MakeBatches(shadowEntries_, shadow_, false);
  if (merging_) MergeLoneBatches(shadow_, false);
}

// Gives materials that draw alike one common representative, the first one met in this Build, so
// their draws can share a batch. Colour and main uv transform may differ, because they travel with
// the instance. Answers are remembered per material, and m must not be null when merging is on;
// with merging off a material stands for itself.
const Material* RenderQueue::StateOf(const Material* m) {
  if (!merging_) return m;
  for (const auto& [material, state] : stateOf_)
    if (material == m) return state;
  const Material* state = m;
  for (const Material* s : states_)
    if (DrawAlike(*s, *m)) {
      state = s;
      break;
    }
  if (state == m) states_.push_back(m);
  stateOf_.emplace_back(m, state);
  return state;
}

// Joins neighbouring submeshes that can be drawn together into one entry. The count must not
// exceed the submeshes of this mesh or the item's materials, which Build ensures for both detail
// levels.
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
    // The ranges must also touch in the index buffer. Starts and counts of (0, 36), (36, 12) and
    // (60, 6) with one material become a run of 48 indices and a separate one of 6.
    while (j < count && subs[j].indexStart == subs[j - 1].indexStart + subs[j - 1].indexCount &&
           (shadow ? drawn(j) != nullptr : drawn(j) == m))
      ++j;
    const uint32_t start = subs[i].indexStart, end = subs[j - 1].indexStart + subs[j - 1].indexCount;
    // A run is known by its first submesh and its index count. Both are needed, because items with
    // other materials may cut the same mesh into runs that start alike but end elsewhere.
    const Entry e{&item, &mesh, int(i), start, end - start, shadow ? nullptr : m, shadow ? nullptr : StateOf(m),
                  distance};
    if (shadow) shadowEntries_.push_back(e);
    else (m->transparent() ? transparentEntries_ : opaqueEntries_).push_back(e);
    i = j;
  }
}

// Expects sorted entries and an empty output list. One instance source is appended per entry, in
// order, so the instances of a batch lie side by side from firstInstance on.
void RenderQueue::MakeBatches(std::vector<Entry>& entries, std::vector<RenderBatch>& out, bool withMaterial) {
  for (const Entry& e : entries) {
    const bool receive = e.item->receiveShadows;
    if (!out.empty()) {
      RenderBatch& b = out.back();
      // A full batch fails this test, and the next equal entry opens a new one. The index start
      // needs no check, as mesh and submesh already fix it.
      if (b.mesh == e.mesh && b.subMesh == e.subMesh && b.indexCount == e.indexCount &&
          (!withMaterial || (b.material == e.state && b.receiveShadows == receive)) &&
          b.instanceCount < kMaxInstancesPerBatch) {
        ++b.instanceCount;
        // A transparent batch keeps its farthest distance and others their nearest, matching the
        // way the two lists are sorted. Shadow entries have no material and take the nearest.
        b.distance = e.material && e.material->transparent() ? std::max(b.distance, e.distance)
                                                             : std::min(b.distance, e.distance);
        // Stores the entry's own material, not the shared state, because the colour and uv
        // transform are read from it.
        instanceSources_.push_back({e.item, e.material});
        continue;
      }
    }
    RenderBatch b;
    b.mesh = e.mesh;
    b.subMesh = e.subMesh;
    b.indexStart = e.indexStart;
    b.indexCount = e.indexCount;
    b.material = withMaterial ? e.state : nullptr;
    b.receiveShadows = receive;
    b.firstInstance = static_cast<uint32_t>(instanceSources_.size());
    b.instanceCount = 1;
    b.distance = e.distance;
    out.push_back(b);
    instanceSources_.push_back({e.item, e.material});
  }
}

// Replaces groups of single-instance batches of small meshes by one batch each, with a null mesh
// and a range in the merged index array. The parts are only recorded here; mergedVertices does the
// baking.
void RenderQueue::MergeLoneBatches(std::vector<RenderBatch>& batches, bool withMaterial) {
  lone_.clear();
  for (size_t i = 0; i < batches.size(); ++i) {
    const RenderBatch& b = batches[i];
    if (b.instanceCount == 1 && b.mesh && b.mesh->vertexCount() <= kMaxMergedMeshVertices) lone_.push_back(i);
  }
  if (lone_.size() < 2) return;
  // The uv transform is baked into the merged uvs, which a detail map reads as well: with one,
  // only draws with the same transform are merged (and keep it as their instance's).
  auto material = [&](size_t i) { return instanceSources_[batches[i].firstInstance].material; };
  auto keepsST = [&](size_t i) {
    const Material* state = batches[i].material;
    return state && state->texture(Material::kDetailTex) != nullptr;
  };
  // Batches that compare equal here end up in one merged draw. When the uv transform is reached
  // the materials are already equal, so asking about a alone answers for both. Shadow batches have
  // no material, so they all compare equal and form a single group.
  auto less = [&](size_t a, size_t b) {
    const RenderBatch &x = batches[a], &y = batches[b];
    if (x.material != y.material) return x.material < y.material;
    if (withMaterial && x.receiveShadows != y.receiveShadows) return x.receiveShadows < y.receiveShadows;
    if (keepsST(a)) {
      const Vector4 sa = MainST(material(a)), sb = MainST(material(b));
      for (int k = 0; k < 4; ++k)
        if (sa[k] != sb[k]) return sa[k] < sb[k];
    }
    return false;
  };
  auto alike = [&](size_t a, size_t b) { return !less(a, b) && !less(b, a); };
  std::stable_sort(lone_.begin(), lone_.end(), less);
  for (size_t g = 0; g < lone_.size();) {
    size_t end = g + 1;
    while (end < lone_.size() && alike(lone_[g], lone_[end])) ++end;
    if (end - g >= 2) {
      // This reference points into the vector that grows below, so it must not be used after the
      // push_back.
      const RenderBatch& first = batches[lone_[g]];
      RenderBatch merged;
      merged.mesh = nullptr;
      merged.material = withMaterial ? first.material : nullptr;
      merged.receiveShadows = first.receiveShadows;
      // The start is known before any geometry exists, because mergedVertices appends the parts in
      // the order recorded here. After a first group of 36 + 12 indices, the next one starts at
      // 48.
      merged.indexStart = mergedIndexCount_;
      merged.distance = first.distance;
      merged.instanceCount = 1;
      merged.firstInstance = static_cast<uint32_t>(instanceSources_.size());
      // Positions and colours are baked into the vertices, so the instance has no item and gets an
      // identity model and white. The material is kept only where the uv transform stays unbaked.
      instanceSources_.push_back({nullptr, keepsST(lone_[g]) ? material(lone_[g]) : nullptr});
      for (size_t k = g; k < end; ++k) {
        RenderBatch& b = batches[lone_[k]];
        const InstanceSource& src = instanceSources_[b.firstInstance];
        mergedParts_.push_back({src.item, b.mesh, b.indexStart, b.indexCount, withMaterial ? src.material : nullptr});
        merged.indexCount += b.indexCount;
        merged.distance = std::min(merged.distance, b.distance);
        b.instanceCount = 0;  // taken
      }
      mergedIndexCount_ += merged.indexCount;
      batches.push_back(merged);
    }
    g = end;
  }
  // Removal waits until the end, since lone_ holds positions in this vector. The sources of
  // removed batches remain in their array, so the firstInstance values of the others still hold.
  std::erase_if(batches, [](const RenderBatch& b) { return b.instanceCount == 0; });
}

// Keeps the order of the sources, so a batch's firstInstance indexes this array directly.
const std::vector<InstanceData>& RenderQueue::instances() const {
  if (!instancesMade_) {
    instances_.clear();
    instances_.reserve(instanceSources_.size());
    for (const InstanceSource& s : instanceSources_) {
      const Matrix4 model = s.item ? s.item->model : Matrix4(1.0f);
      instances_.push_back({model, NormalMatrix(model), ColorOf(s.item ? s.material : nullptr), MainST(s.material)});
    }
    instancesMade_ = true;
  }
  return instances_;
}

// Bakes the recorded parts into world-space vertices and fills the index array in the same pass.
// One span is stored per part, so span k describes part k.
const std::vector<MergedVertex>& RenderQueue::mergedVertices() const {
  if (!mergedMade_) {
    mergedVertices_.clear();
    mergedIndices_.clear();
    mergedSpans_.clear();
    mergedIndices_.reserve(mergedIndexCount_);
    for (const MergedPart& p : mergedParts_) {
      const Mesh& mesh = *p.mesh;
      const auto& indices = mesh.indices();
      // The vertices the range uses (a range of a mesh lies mostly in one span of them).
      uint32_t lo = UINT32_MAX, hi = 0;
      // Finds the lowest and highest vertex used, so that a small range of a mesh does not copy
      // all of its vertices.
      for (uint32_t i = p.indexStart; i < p.indexStart + p.indexCount; ++i) {
        lo = std::min(lo, indices[i]);
        hi = std::max(hi, indices[i]);
      }
      // A shadow caster already in the view's merged geometry uses the vertices there (only the
      // positions matter to it).
      const MergedSpan* shared = nullptr;
      // A part without a material is a shadow caster. View parts come earlier in the list, so
      // their spans are already there, and the span found must contain the whole range this part
      // needs.
      if (!p.material)
        for (size_t k = 0; k < mergedSpans_.size() && !shared; ++k) {
          const MergedSpan& s = mergedSpans_[k];
          const MergedPart& q = mergedParts_[k];
          if (q.material && q.item == p.item && q.mesh == p.mesh && s.lo <= lo && hi <= s.hi) shared = &s;
        }
      if (shared) {
        for (uint32_t i = p.indexStart; i < p.indexStart + p.indexCount; ++i)
          mergedIndices_.push_back(indices[i] - shared->lo + shared->base);
        // A copy is stored although no vertices were added; otherwise later spans would no longer
        // line up with their parts.
        mergedSpans_.push_back(*shared);
        continue;
      }
      const uint32_t base = static_cast<uint32_t>(mergedVertices_.size());
      mergedSpans_.push_back({lo, hi, base});
      // Moves the indices from the mesh's numbering to the merged one: with lo = 100 and base =
      // 500, index 130 becomes 530.
      for (uint32_t i = p.indexStart; i < p.indexStart + p.indexCount; ++i) mergedIndices_.push_back(indices[i] - lo + base);
      const Matrix4& model = p.item->model;
      const glm::mat3 normal = NormalMatrix(model);
      const Vector4 color = ColorOf(p.material);
      // A material with a detail map keeps its uv transform on the instance (see MergeLoneBatches).
      const bool bakeST = p.material && !p.material->texture(Material::kDetailTex);
      const Vector4 st = bakeST ? MainST(p.material) : Vector4(1, 1, 0, 0);
      const auto& positions = mesh.vertices();
      const auto& normals = mesh.normals();
      const auto& uvs = mesh.uvs();
      const auto& colors = mesh.colors();
      // Copies the whole span, including vertices the range skips, because the indices above were
      // shifted by one constant.
      for (uint32_t v = lo; v <= hi; ++v) {
        MergedVertex out;
        out.position = Vector3(model * Vector4(positions[v], 1.0f));
        // A mesh without normals gets one pointing up, which is then transformed like the others.
        out.normal = normal * (normals.empty() ? Vector3(0, 1, 0) : normals[v]);
        const Vector2 uv = uvs.empty() ? Vector2(0.0f) : uvs[v];
        out.uv = uv * Vector2(st.x, st.y) + Vector2(st.z, st.w);
        const Color c = colors.empty() ? Color::White() : colors[v];
        out.color = Vector4(c.r, c.g, c.b, c.a) * color;
        mergedVertices_.push_back(out);
      }
    }
    mergedMade_ = true;
  }
  return mergedVertices_;
}

const std::vector<uint32_t>& RenderQueue::mergedIndices() const {
  // Called for its side effect, as vertices and indices are built together.
  mergedVertices();
  return mergedIndices_;
}

// Sums up draws and instances by mesh name, busiest names first, in a form such as "opaque 3:
// crate 2 (15), (merged) 1 (1)", where the brackets hold the instances. Different meshes with the
// same name count as one group.
std::string RenderQueue::Breakdown() const {
  std::string out;
  auto list = [&](const char* title, const std::vector<RenderBatch>& batches) {
    struct Group {
      std::string_view name;
      int draws = 0;
      uint32_t instances = 0;
    };
    std::vector<Group> groups;
    for (const RenderBatch& b : batches) {
      const std::string_view name = b.mesh ? std::string_view(b.mesh->name()) : std::string_view("(merged)");
      auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.name == name; });
      if (g == groups.end()) g = groups.insert(groups.end(), Group{name});
      ++g->draws;
      g->instances += b.instanceCount;
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.draws > b.draws; });
    if (!out.empty()) out += "; ";
    out += fmt::format("{} {}:", title, batches.size());
    for (const Group& g : groups) out += fmt::format(" {} {} ({}),", g.name, g.draws, g.instances);
    // Drops the comma after the last group. An empty list has none, and would lose its colon
    // instead.
    if (!groups.empty()) out.pop_back();
  };
  list("shadow", shadow_);
  list("opaque", opaque_);
  list("transparent", transparent_);
  return out;
}

// Adds to the totals instead of setting them, so one FrameStats can collect several views.
void RenderQueue::AddTo(FrameStats& stats) const {
  auto add = [&](const std::vector<RenderBatch>& list, bool shadowPass) {
    for (const RenderBatch& b : list) {
      ++stats.drawCalls;
      if (shadowPass) ++stats.shadowDrawCalls;
      // The index count covers a single instance, hence the multiplication; a merged batch counts
      // as one instance with the indices of all its parts.
      stats.triangles += long(b.indexCount / 3) * b.instanceCount;
    }
  };
  add(shadow_, true);
  add(opaque_, false);
  add(transparent_, false);
  // The sky is in none of the lists, so it is counted here as one draw of one triangle.
  if (drawsSky_) {
    ++stats.drawCalls;
    stats.triangles += 1;
  }
  stats.visibleItems += visible_;
  stats.culledItems += culled_;
  ++stats.views;
}

}  // namespace tb

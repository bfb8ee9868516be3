#pragma once
// The renderer's per-view work list, shared by the GL and the null renderer so both count the
// same: frustum and layer culling, grouping of equal draws into instanced batches, front-to-back
// order of opaque batches, back-to-front order of transparent ones, and the shadow casters with
// the light's view fitted around the camera. Neighbouring sub-meshes with the same material are
// drawn as one index range (in the shadow map, all that cast); a mesh with a low-detail stand-in
// is drawn with it while it covers few pixels, and in the shadow map.
//
// With merging on (the default), materials that differ only in colour and main-texture offset
// and scale draw alike: each instance carries its own colour and uv transform, so a wreck's
// darkened parts share the live tanks' draws. Small meshes left alone in their batch (a tank's
// own track, a terrain chunk) are merged: their vertices are moved into world space (colour and
// uv transform baked in) and drawn together, one draw per material in the view and one in the
// shadow map. Built once per RenderView; reuses its memory from frame to frame. The per-instance
// data and the merged vertices are made on the first instances() / mergedVertices() call after
// Build (a renderer that only counts never pays for them), from the items Build was given:
// those must stay alive and unchanged until then.
#include "platform/render/Renderer.h"

#include <string>
#include <utility>
#include <vector>

namespace tb {

struct InstanceData {
  Matrix4 model;
  glm::mat3 normal;     // inverse transpose of the model's 3x3 part
  Vector4 color;        // the material's colour (display values)
  Vector4 mainST;       // main-texture uv scale (xy) and offset (zw)
};

// A vertex of the merged geometry, in world space.
struct MergedVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
  Vector4 color;  // vertex colour x material colour
};

struct RenderBatch {
  // The drawn mesh: a renderer's mesh or its low-detail stand-in; null for a range of the merged
  // geometry (mergedVertices / mergedIndices), drawn with one instance.
  const Mesh* mesh = nullptr;
  int subMesh = 0;             // the first sub-mesh drawn
  uint32_t indexStart = 0, indexCount = 0;  // neighbouring sub-meshes drawn alike are one range
  // Null in the shadow list. Colour and main-texture uv transform come from the instances.
  const Material* material = nullptr;
  bool receiveShadows = true;
  uint32_t firstInstance = 0;
  uint32_t instanceCount = 0;
  float distance = 0;  // metres from the camera (nearest instance for opaque, farthest for transparent)
};

struct ShadowSetup {
  bool enabled = false;
  Matrix4 lightViewProjection{1.0f};  // world to the shadow map's clip space
  float texelWorldSize = 0;           // metres per shadow-map texel
};

// The light's view for a camera: a box around the camera's view up to the shadow distance,
// snapped to whole shadow-map texels so the shadows do not shimmer as the camera moves.
ShadowSetup FitShadow(const CameraView& camera, const Environment& env, float aspect, int shadowMapSize);

class RenderQueue {
 public:
  static constexpr uint32_t kMaxInstancesPerBatch = 256;
  // Meshes with at most this many vertices may be merged.
  static constexpr size_t kMaxMergedMeshVertices = 1024;

  // Off: every material draws on its own and no geometry is merged (a reference picture).
  void SetMerging(bool on) { merging_ = on; }
  bool merging() const { return merging_; }

  void Build(const CameraView& camera, std::span<const DrawItem> items, const Environment& env, int screenWidth,
             int screenHeight, int shadowMapSize);

  const std::vector<RenderBatch>& opaque() const { return opaque_; }
  const std::vector<RenderBatch>& transparent() const { return transparent_; }
  const std::vector<RenderBatch>& shadowCasters() const { return shadow_; }
  const std::vector<InstanceData>& instances() const;
  const std::vector<MergedVertex>& mergedVertices() const;
  // Indices into mergedVertices.
  const std::vector<uint32_t>& mergedIndices() const;
  const Matrix4& viewProjection() const { return viewProjection_; }
  const ShadowSetup& shadow() const { return shadowSetup_; }
  const Rect& pixelViewport() const { return pixelViewport_; }
  bool drawsSky() const { return drawsSky_; }
  // Adds this view's draw calls and triangles to the frame's counters.
  void AddTo(FrameStats& stats) const;
  // Diagnostics: the draws of each list grouped by mesh name, most draws first, e.g.
  // "shadow 12: Track 8 (8), Hull 1 (16); opaque ...": draws (instances) per name.
  std::string Breakdown() const;

 private:
  struct Entry {
    const DrawItem* item;
    const Mesh* mesh;
    int subMesh;
    uint32_t indexStart, indexCount;
    const Material* material;
    const Material* state;  // the first material seen that draws like this one
    float distance;
  };
  // What an instance is made from: the item's matrix and the material's colour and uv
  // transform. A null item is the identity (merged geometry); a null material is white with no
  // uv transform.
  struct InstanceSource {
    const DrawItem* item;
    const Material* material;
  };
  // A mesh range moved into the merged geometry.
  struct MergedPart {
    const DrawItem* item;
    const Mesh* mesh;
    uint32_t indexStart, indexCount;
    const Material* material;  // colour and uv transform baked in; null = none
  };
  // Entries for the drawn sub-meshes 0..count-1 of mesh (the item's mesh or its stand-in).
  void AddRanges(const DrawItem& item, const Mesh& mesh, size_t count, float distance, bool shadow);
  const Material* StateOf(const Material* m);
  void MakeBatches(std::vector<Entry>& entries, std::vector<RenderBatch>& out, bool withMaterial);
  // Replaces lone batches of small meshes that draw alike by ranges of the merged geometry.
  void MergeLoneBatches(std::vector<RenderBatch>& batches, bool withMaterial);

  bool merging_ = true;
  std::vector<Entry> opaqueEntries_, transparentEntries_, shadowEntries_;
  std::vector<RenderBatch> opaque_, transparent_, shadow_;
  std::vector<InstanceSource> instanceSources_;  // in instance order
  std::vector<const Material*> states_;          // distinct ways of drawing seen this view
  std::vector<std::pair<const Material*, const Material*>> stateOf_;  // material -> state, by material
  std::vector<size_t> lone_;                     // scratch: batches that may be merged
  std::vector<MergedPart> mergedParts_;
  uint32_t mergedIndexCount_ = 0;
  mutable std::vector<InstanceData> instances_;
  mutable std::vector<MergedVertex> mergedVertices_;
  mutable std::vector<uint32_t> mergedIndices_;
  struct MergedSpan {
    uint32_t lo, hi;  // the part's vertices lo..hi of its mesh
    uint32_t base;    // where they start in mergedVertices_
  };
  mutable std::vector<MergedSpan> mergedSpans_;  // per part
  mutable bool instancesMade_ = false, mergedMade_ = false;
  Matrix4 viewProjection_{1.0f};
  ShadowSetup shadowSetup_;
  Rect pixelViewport_;
  bool drawsSky_ = false;
  int visible_ = 0, culled_ = 0;
};

}  // namespace tb

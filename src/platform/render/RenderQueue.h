#pragma once
// The renderer's per-view work list, shared by the GL and the null renderer so both count the
// same: frustum and layer culling, grouping of equal mesh + material draws into instanced
// batches, front-to-back order of opaque batches, back-to-front order of transparent ones, and
// the shadow casters with the light's view fitted around the camera. Neighbouring sub-meshes
// with the same material are drawn as one index range (in the shadow map, all that cast); a
// mesh with a low-detail stand-in is drawn with it while it covers few pixels, and in the
// shadow map. Built once per RenderView; reuses its memory from frame to frame. The
// per-instance matrices are made on the first instances() call after Build (a renderer that
// only counts never pays for them), from the items Build was given: those must stay alive and
// unchanged until then.
#include "platform/render/Renderer.h"

#include <vector>

namespace tb {

struct InstanceData {
  Matrix4 model;
  glm::mat3 normal;  // inverse transpose of the model's 3x3 part
};

struct RenderBatch {
  const Mesh* mesh = nullptr;  // the drawn mesh: a renderer's mesh or its low-detail stand-in
  int subMesh = 0;             // the first sub-mesh drawn
  uint32_t indexStart = 0, indexCount = 0;  // neighbouring sub-meshes drawn alike are one range
  const Material* material = nullptr;  // null in the shadow list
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

  void Build(const CameraView& camera, std::span<const DrawItem> items, const Environment& env, int screenWidth,
             int screenHeight, int shadowMapSize);

  const std::vector<RenderBatch>& opaque() const { return opaque_; }
  const std::vector<RenderBatch>& transparent() const { return transparent_; }
  const std::vector<RenderBatch>& shadowCasters() const { return shadow_; }
  const std::vector<InstanceData>& instances() const;
  const Matrix4& viewProjection() const { return viewProjection_; }
  const ShadowSetup& shadow() const { return shadowSetup_; }
  const Rect& pixelViewport() const { return pixelViewport_; }
  bool drawsSky() const { return drawsSky_; }
  // Adds this view's draw calls and triangles to the frame's counters.
  void AddTo(FrameStats& stats) const;

 private:
  struct Entry {
    const DrawItem* item;
    const Mesh* mesh;
    int subMesh;
    uint32_t indexStart, indexCount;
    const Material* material;
    float distance;
  };
  // Entries for the drawn sub-meshes 0..count-1 of mesh (the item's mesh or its stand-in).
  void AddRanges(const DrawItem& item, const Mesh& mesh, size_t count, float distance, bool shadow);
  void MakeBatches(std::vector<Entry>& entries, std::vector<RenderBatch>& out, bool withMaterial);

  std::vector<Entry> opaqueEntries_, transparentEntries_, shadowEntries_;
  std::vector<RenderBatch> opaque_, transparent_, shadow_;
  std::vector<const DrawItem*> instanceItems_;  // in instance order
  mutable std::vector<InstanceData> instances_;
  mutable bool instancesMade_ = false;
  Matrix4 viewProjection_{1.0f};
  ShadowSetup shadowSetup_;
  Rect pixelViewport_;
  bool drawsSky_ = false;
  int visible_ = 0, culled_ = 0;
};

}  // namespace tb

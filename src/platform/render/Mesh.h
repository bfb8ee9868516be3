#pragma once
// Triangle mesh data shared by renderers (immutable assets are shared; a renderer that changes
// its mesh works on its own copy made with Clone). Triangles are wound clockwise seen from
// their front: for a triangle (a, b, c), cross(b - a, c - a) points out of the front face.
// Sub-meshes are index ranges, each drawn with the material of the same position in the
// renderer's material list.
#include "platform/math/Types.h"
#include "platform/render/Bounds.h"
#include "platform/render/GpuResource.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tb {

struct SubMesh {
  uint32_t indexStart = 0;
  uint32_t indexCount = 0;  // a multiple of 3
};

class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : name_(std::move(name)) {}
  // Copies the data, not the device copy.
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh&) = delete;
  // An independent copy with the given name (a renderer's own mesh it may rewrite).
  std::shared_ptr<Mesh> Clone(std::string name) const;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Vertex streams. Normals, uvs and colours are either empty (defaults: up, (0,0), white)
  // or as long as the positions.
  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector2>& uvs() const { return uvs_; }
  const std::vector<Color>& colors() const { return colors_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<SubMesh>& subMeshes() const { return subMeshes_; }
  size_t vertexCount() const { return vertices_.size(); }
  size_t triangleCount() const { return indices_.size() / 3; }

  // Replaces the positions and recomputes the bounds. With the same vertex count this copies in
  // place (no allocation) and only the positions are sent to the device again: the path for a
  // mesh rewritten every frame. A different count drops the other streams that no longer match
  // and the triangles, which must be set again.
  void SetVertices(std::span<const Vector3> positions);
  // Each returns false (and logs) when the length differs from the vertex count.
  bool SetNormals(std::span<const Vector3> normals);
  bool SetUVs(std::span<const Vector2> uvs);
  bool SetColors(std::span<const Color> colors);
  // Replaces all triangles; subMeshes empty means one sub-mesh over all indices. Returns false
  // (and logs, keeping the old triangles) when an index or a range is out of bounds.
  bool SetTriangles(std::vector<uint32_t> indices, std::vector<SubMesh> subMeshes = {});

  // Smooth normals from the triangles (area weighted).
  void RecalculateNormals();
  void RecalculateBounds();
  // Local-space box around every vertex.
  const Bounds& bounds() const { return bounds_; }

  // A hint that the positions change often (they are kept in a stream of their own on the
  // device). Any mesh may be rewritten; this only makes it cheaper.
  void MarkDynamic() { dynamic_ = true; }
  bool dynamic() const { return dynamic_; }

  // Counters the renderer compares with its device copy: positions changed / anything else.
  uint64_t positionsVersion() const { return positionsVersion_; }
  uint64_t layoutVersion() const { return layoutVersion_; }
  // The renderer's device copy (renderer use only).
  std::unique_ptr<GpuResource>& gpu() const { return gpu_; }

  // A coarser stand-in with the same sub-meshes (and so the same materials), drawn instead of
  // this mesh while its bounds' projected radius is below switchRadiusPixels, and always in the
  // shadow map. Null removes it. Not copied by Clone (a copy may change its shape).
  void SetLowDetail(std::shared_ptr<const Mesh> mesh, float switchRadiusPixels);
  const Mesh* lowDetail() const { return lowDetail_.get(); }
  float lowDetailRadiusPixels() const { return lowDetailPixels_; }

 private:
  std::string name_;
  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uvs_;
  std::vector<Color> colors_;
  std::vector<uint32_t> indices_;
  std::vector<SubMesh> subMeshes_;
  Bounds bounds_;
  bool dynamic_ = false;
  uint64_t positionsVersion_ = 1;
  uint64_t layoutVersion_ = 1;
  mutable std::unique_ptr<GpuResource> gpu_;
  std::shared_ptr<const Mesh> lowDetail_;
  float lowDetailPixels_ = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace tb

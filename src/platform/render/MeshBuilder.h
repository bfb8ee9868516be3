#pragma once
// Collects vertices and triangles for one mesh, sub-mesh by sub-mesh. Triangles and quads are
// given clockwise seen from their front (see Mesh.h).
#include "platform/render/Mesh.h"

namespace tb {

class MeshBuilder {
 public:
  // Colour given to the vertices added from now on (default white).
  void SetColor(const Color& c) { color_ = c; }
  uint32_t AddVertex(const Vector3& position, const Vector3& normal, const Vector2& uv);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  // a, b, c, d clockwise seen from the front: triangles (a, b, c) and (a, c, d).
  void AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
  // A flat quad from four corner positions (clockwise from the front) with the face normal and
  // uvs (0,0) (0,1) (1,1) (1,0) scaled by uvScale.
  void AddFlatQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                   const Vector2& uvScale = {1, 1});
  // Ends the current sub-mesh (if it has triangles) and starts the next.
  void NextSubMesh();
  // Appends another mesh transformed by m (normals by its inverse transpose). Its sub-meshes
  // are merged into the current one.
  void Append(const Mesh& mesh, const Matrix4& m);
  // Transforms the vertices added since vertex index `first`.
  void TransformSince(uint32_t first, const Matrix4& m);

  uint32_t vertexCount() const { return static_cast<uint32_t>(positions_.size()); }
  const std::vector<Vector3>& positions() const { return positions_; }
  std::vector<Vector3>& mutablePositions() { return positions_; }
  // The mesh made so far (the builder is left empty).
  std::shared_ptr<Mesh> Build(std::string name);

 private:
  std::vector<Vector3> positions_, normals_;
  std::vector<Vector2> uvs_;
  std::vector<Color> colors_;
  std::vector<uint32_t> indices_;
  std::vector<SubMesh> subMeshes_;
  uint32_t subMeshStart_ = 0;
  Color color_ = Color::White();
};

}  // namespace tb

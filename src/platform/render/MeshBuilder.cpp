/*
 * Gathers vertex arrays and an index list, then hands them to a Mesh. AddVertex returns the index
 * that AddTriangle and AddQuad take, NextSubMesh closes the index range begun at subMeshStart_,
 * and Build closes the last range, fills the mesh and resets the builder, colour included. The
 * four vertex arrays grow together here, so one index reads the same vertex in each.
 */
#include "platform/render/MeshBuilder.h"

namespace tb {

uint32_t MeshBuilder::AddVertex(const Vector3& p, const Vector3& n, const Vector2& uv) {
  positions_.push_back(p);
  normals_.push_back(n);
  uvs_.push_back(uv);
  colors_.push_back(color_);
  return static_cast<uint32_t>(positions_.size() - 1);
}

void MeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  indices_.push_back(a);
  indices_.push_back(b);
  indices_.push_back(c);
}

void MeshBuilder::AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  AddTriangle(a, b, c);
  AddTriangle(a, c, d);
}

void MeshBuilder::AddFlatQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                              const Vector2& s) {
  // Corners (0,0,0), (0,0,1), (1,0,1) give (0,1,0), so a quad listed clockwise from above faces
  // up.
  Vector3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  n = len > 0 ? n / len : Vector3(0, 1, 0);
  const uint32_t ia = AddVertex(a, n, {0, 0});
  const uint32_t ib = AddVertex(b, n, {0, s.y});
  const uint32_t ic = AddVertex(c, n, {s.x, s.y});
  const uint32_t id = AddVertex(d, n, {s.x, 0});
  AddQuad(ia, ib, ic, id);
}

void MeshBuilder::NextSubMesh() {
  const uint32_t end = static_cast<uint32_t>(indices_.size());
  // No triangles since the last call means no entry, so the next sub-mesh takes this position in
  // the material list.
  if (end == subMeshStart_) return;
  subMeshes_.push_back({subMeshStart_, end - subMeshStart_});
  subMeshStart_ = end;
}

void MeshBuilder::Append(const Mesh& mesh, const Matrix4& m) {
  const uint32_t base = vertexCount();
  // Keeps normals perpendicular to the surface under uneven scaling; m must be invertible.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  const auto& v = mesh.vertices();
  for (size_t i = 0; i < v.size(); ++i) {
    positions_.push_back(Vector3(m * Vector4(v[i], 1.0f)));
    const Vector3 n = mesh.normals().empty() ? Vector3(0, 1, 0) : mesh.normals()[i];
    normals_.push_back(glm::normalize(nm * n));
    uvs_.push_back(mesh.uvs().empty() ? Vector2(0) : mesh.uvs()[i]);
    colors_.push_back(mesh.colors().empty() ? color_ : mesh.colors()[i] * color_);
  }
  // Incoming indices count from 0; with 10 vertices already here, index 2 becomes 12.
  for (uint32_t i : mesh.indices()) indices_.push_back(base + i);
}

void MeshBuilder::TransformSince(uint32_t first, const Matrix4& m) {
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  for (size_t i = first; i < positions_.size(); ++i) {
    positions_[i] = Vector3(m * Vector4(positions_[i], 1.0f));
    normals_[i] = glm::normalize(nm * normals_[i]);
  }
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) {
  NextSubMesh();
  auto mesh = std::make_shared<Mesh>(std::move(name));
  mesh->SetVertices(positions_);
  mesh->SetNormals(normals_);
  mesh->SetUVs(uvs_);
  mesh->SetColors(colors_);
  mesh->SetTriangles(std::move(indices_), std::move(subMeshes_));
  *this = MeshBuilder();
  return mesh;
}

}  // namespace tb

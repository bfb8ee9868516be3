/*
 * Holds a mesh's vertex streams and triangles and keeps them consistent as they change. Positions
 * come first: SetVertices fixes the vertex count that SetNormals, SetUVs, SetColors and
 * SetTriangles check their input against, and a rejected call leaves the mesh as it was. Each
 * accepted change to this data raises a version counter, which tells the renderer how much of its
 * device copy is stale.
 */
#include "platform/render/Mesh.h"

#include "platform/log/Log.h"

#include <algorithm>

namespace tb {

// gpu_ and the low-detail mesh are left out, so the copy starts without them, and its version
// counters begin again at 1.
Mesh::Mesh(const Mesh& o)
    : name_(o.name_), vertices_(o.vertices_), normals_(o.normals_), uvs_(o.uvs_), colors_(o.colors_),
      indices_(o.indices_), subMeshes_(o.subMeshes_), bounds_(o.bounds_), dynamic_(o.dynamic_) {}

void Mesh::SetLowDetail(std::shared_ptr<const Mesh> mesh, float switchRadiusPixels) {
  // A mesh that held itself here would own itself and never be freed.
  lowDetail_ = mesh.get() == this ? nullptr : std::move(mesh);
  lowDetailPixels_ = std::max(0.0f, switchRadiusPixels);
}

std::shared_ptr<Mesh> Mesh::Clone(std::string name) const {
  auto copy = std::make_shared<Mesh>(*this);
  copy->name_ = std::move(name);
  return copy;
}

void Mesh::SetVertices(std::span<const Vector3> positions) {
  if (positions.size() == vertices_.size()) {
    // The other streams and the triangles stay, so normals still describe the old shape until they
    // are set or recalculated.
    std::copy(positions.begin(), positions.end(), vertices_.begin());
    ++positionsVersion_;
  } else {
    vertices_.assign(positions.begin(), positions.end());
    if (normals_.size() != vertices_.size()) normals_.clear();
    if (uvs_.size() != vertices_.size()) uvs_.clear();
    if (colors_.size() != vertices_.size()) colors_.clear();
    indices_.clear();
    subMeshes_.clear();
    ++positionsVersion_;
    ++layoutVersion_;
  }
  RecalculateBounds();
}

namespace {
template <class T>
bool Assign(std::vector<T>& dst, std::span<const T> src, size_t count, const std::string& mesh,
            const char* what) {
  // An empty src passes and clears the stream, which brings back its default.
  if (!src.empty() && src.size() != count) {
    log::Error("Mesh '{}': {} has {} entries but the mesh has {} vertices", mesh, what, src.size(), count);
    return false;
  }
  dst.assign(src.begin(), src.end());
  return true;
}
}  // namespace

bool Mesh::SetNormals(std::span<const Vector3> n) {
  if (!Assign(normals_, n, vertices_.size(), name_, "normals")) return false;
  ++layoutVersion_;
  return true;
}
bool Mesh::SetUVs(std::span<const Vector2> uv) {
  if (!Assign(uvs_, uv, vertices_.size(), name_, "uvs")) return false;
  ++layoutVersion_;
  return true;
}
bool Mesh::SetColors(std::span<const Color> c) {
  if (!Assign(colors_, c, vertices_.size(), name_, "colors")) return false;
  ++layoutVersion_;
  return true;
}

bool Mesh::SetTriangles(std::vector<uint32_t> indices, std::vector<SubMesh> subMeshes) {
  if (indices.size() % 3 != 0) {
    log::Error("Mesh '{}': {} indices is not a whole number of triangles", name_, indices.size());
    return false;
  }
  const size_t n = vertices_.size();
  for (uint32_t i : indices) {
    if (i >= n) {
      log::Error("Mesh '{}': index {} is out of range ({} vertices)", name_, i, n);
      return false;
    }
  }
  if (subMeshes.empty()) subMeshes.push_back({0, static_cast<uint32_t>(indices.size())});
  for (const SubMesh& s : subMeshes) {
    // The sum is done in size_t: in 32 bits, a start of 4294967293 plus a count of 6 would wrap to
    // 3 and pass.
    if (s.indexCount % 3 != 0 || size_t(s.indexStart) + s.indexCount > indices.size()) {
      log::Error("Mesh '{}': sub-mesh [{}, +{}) does not fit {} indices", name_, s.indexStart,
                 s.indexCount, indices.size());
      return false;
    }
  }
  indices_ = std::move(indices);
  subMeshes_ = std::move(subMeshes);
  ++layoutVersion_;
  return true;
}

void Mesh::RecalculateNormals() {
  normals_.assign(vertices_.size(), Vector3(0.0f));
  for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
    const uint32_t a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
    // The cross product's length is twice the area: larger faces weigh more.
    const Vector3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    normals_[a] += n;
    normals_[b] += n;
    normals_[c] += n;
  }
  for (Vector3& n : normals_) {
    const float len = glm::length(n);
    // A vertex in no triangle, or only in zero-area ones, has a sum near zero that cannot be
    // normalised, so it gets up.
    n = len > 1e-20f ? n / len : Vector3(0, 1, 0);
  }
  ++layoutVersion_;
}

void Mesh::RecalculateBounds() {
  bounds_ = Bounds();
  for (const Vector3& v : vertices_) bounds_.Encapsulate(v);
}

}  // namespace tb

#include "platform/navigation/NavMeshData.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "platform/navigation/DetourSupport.h"
#include "platform/navigation/NavMeshDataImpl.h"
#include "platform/object/WorkerThreads.h"

namespace tb {

static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertices are passed to Recast as floats");

NavMeshData::NavMeshData() = default;
NavMeshData::~NavMeshData() = default;
NavMeshData::NavMeshData(const NavMeshData&) = default;
NavMeshData& NavMeshData::operator=(const NavMeshData&) = default;
NavMeshData::NavMeshData(NavMeshData&&) noexcept = default;
NavMeshData& NavMeshData::operator=(NavMeshData&&) noexcept = default;

std::uint64_t NavMeshData::key() const { return impl_ ? impl_->key : 0; }
int NavMeshData::layerCount() const { return impl_ ? int(impl_->layers.size()) : 0; }
Vector3 NavMeshData::boundsMin() const { return impl_ ? nav::ToVector3(impl_->boundsMin) : Vector3(0); }
Vector3 NavMeshData::boundsMax() const { return impl_ ? nav::ToVector3(impl_->boundsMax) : Vector3(0); }
const NavMeshBuildSettings& NavMeshData::settings() const {
  static const NavMeshBuildSettings kDefaults;
  return impl_ ? impl_->settings : kDefaults;
}

namespace {

// Bumped whenever the build or the byte form changes, so old cache files stop matching.
constexpr std::uint32_t kFormatVersion = 1;
constexpr char kMagic[8] = {'T', 'B', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr int kMaxTileBits = 14;  // leaves 8 bits of polygon index and 10 of salt in a 32-bit ref

void HashSettings(nav::Hasher& h, const NavMeshBuildSettings& s) {
  h.Value(kFormatVersion);
  h.Value(s.cellSize);
  h.Value(s.cellHeight);
  h.Value(s.agentRadius);
  h.Value(s.agentHeight);
  h.Value(s.agentMaxClimb);
  h.Value(s.agentMaxSlope);
  h.Value(s.tileSize);
  h.Value(s.maxSimplificationError);
  h.Value(int(s.frontFace));
}

// Voxel quantities derived from the settings.
struct CellConfig {
  int walkableHeight = 0;
  int walkableClimb = 0;
  int walkableRadius = 0;
  int borderSize = 0;
  int tileSize = 0;
  float cs = 0, ch = 0;
};

CellConfig DeriveCells(const NavMeshBuildSettings& s) {
  CellConfig c;
  c.cs = s.cellSize;
  c.ch = s.cellHeight;
  c.walkableHeight = int(std::ceil(s.agentHeight / s.cellHeight));
  c.walkableClimb = int(std::floor(s.agentMaxClimb / s.cellHeight));
  c.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
  c.borderSize = c.walkableRadius + 3;
  c.tileSize = s.tileSize;
  return c;
}

bool ValidateSettings(const NavMeshBuildSettings& s, std::string& err) {
  auto bad = [&](const char* field, float value, const char* rule) {
    err = fmt::format("navigation mesh settings: {} = {} {}", field, value, rule);
    return false;
  };
  if (!(s.cellSize > 0.01f)) return bad("cellSize", s.cellSize, "must be above 0.01 m");
  if (!(s.cellHeight > 0.01f)) return bad("cellHeight", s.cellHeight, "must be above 0.01 m");
  if (!(s.agentRadius >= 0)) return bad("agentRadius", s.agentRadius, "must be >= 0");
  if (!(s.agentHeight >= 3 * s.cellHeight))
    return bad("agentHeight", s.agentHeight, "must be at least 3 cell heights");
  if (!(s.agentMaxClimb >= 0)) return bad("agentMaxClimb", s.agentMaxClimb, "must be >= 0");
  if (!(s.agentMaxSlope >= 0 && s.agentMaxSlope < 90))
    return bad("agentMaxSlope", s.agentMaxSlope, "must lie in [0, 90) degrees");
  if (!(s.maxSimplificationError >= 0))
    return bad("maxSimplificationError", s.maxSimplificationError, "must be >= 0");
  const CellConfig c = DeriveCells(s);
  if (s.tileSize < 8 || s.tileSize + 2 * c.borderSize > 255) {
    err = fmt::format(
        "navigation mesh settings: tileSize = {} must lie in [8, {}] for agentRadius {} m and "
        "cellSize {} m",
        s.tileSize, 255 - 2 * c.borderSize, s.agentRadius, s.cellSize);
    return false;
  }
  return true;
}

bool ValidateGeometry(std::span<const Vector3> verts, std::span<const int> idx, std::string& err) {
  if (idx.empty()) {
    err = "navigation mesh geometry: no triangles";
    return false;
  }
  if (idx.size() % 3 != 0) {
    err = fmt::format("navigation mesh geometry: {} indices is not a whole number of triangles",
                      idx.size());
    return false;
  }
  for (std::size_t i = 0; i < idx.size(); ++i) {
    if (idx[i] < 0 || std::size_t(idx[i]) >= verts.size()) {
      err = fmt::format(
          "navigation mesh geometry: index {} (triangle {}) refers to vertex {} of {}", i, i / 3,
          idx[i], verts.size());
      return false;
    }
  }
  for (std::size_t i = 0; i < verts.size(); ++i) {
    const Vector3& v = verts[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      err = fmt::format("navigation mesh geometry: vertex {} is not finite ({}, {}, {})", i, v.x,
                        v.y, v.z);
      return false;
    }
  }
  return true;
}

// Keeps the first error Recast reports so a failed tile can say why.
class BuildContext final : public rcContext {
 public:
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string firstError;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, std::size_t(len));
  }
};

struct TileJob {
  std::vector<std::vector<std::uint8_t>> layers;
  std::string error;
};

// Rasterises the triangles of one tile (with its border) and splits the result into
// tile-cache layers.
class TileRasterizer {
 public:
  TileRasterizer(const CellConfig& cells, const float* bmin, const float* bmax,
                 std::span<const Vector3> verts, std::span<const int> tris,
                 const std::vector<unsigned char>& areas, const std::vector<int>& bucketStart,
                 const std::vector<int>& bucketTris, int tilesX)
      : c_(cells), verts_(verts), tris_(tris), areas_(areas), bucketStart_(bucketStart),
        bucketTris_(bucketTris), tilesX_(tilesX) {
    dtVcopy(bmin_, bmin);
    dtVcopy(bmax_, bmax);
  }

  void Build(int tileIndex, TileJob& out) {
    const int tx = tileIndex % tilesX_;
    const int tz = tileIndex / tilesX_;
    const float tileWorld = float(c_.tileSize) * c_.cs;
    const float borderWorld = float(c_.borderSize) * c_.cs;
    float tbmin[3], tbmax[3];
    tbmin[0] = bmin_[0] + float(tx) * tileWorld - borderWorld;
    tbmin[1] = bmin_[1];
    tbmin[2] = bmin_[2] + float(tz) * tileWorld - borderWorld;
    tbmax[0] = bmin_[0] + float(tx + 1) * tileWorld + borderWorld;
    tbmax[1] = bmax_[1];
    tbmax[2] = bmin_[2] + float(tz + 1) * tileWorld + borderWorld;
    const int size = c_.tileSize + 2 * c_.borderSize;

    BuildContext ctx;
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* chf = nullptr;
    rcHeightfieldLayerSet* lset = nullptr;
    auto fail = [&](const char* step) {
      out.error = fmt::format("navigation mesh build: tile ({}, {}): {} failed{}{}", tx, tz, step,
                              ctx.firstError.empty() ? "" : ": ", ctx.firstError);
    };
    do {
      if (!solid || !rcCreateHeightfield(&ctx, *solid, size, size, tbmin, tbmax, c_.cs, c_.ch)) {
        fail("creating the height field");
        break;
      }
      bool ok = true;
      for (int i = bucketStart_[tileIndex]; i < bucketStart_[tileIndex + 1] && ok; ++i) {
        const int t = bucketTris_[i];
        const float* a = nav::Ptr(verts_[std::size_t(tris_[3 * t])]);
        const float* b = nav::Ptr(verts_[std::size_t(tris_[3 * t + 1])]);
        const float* d = nav::Ptr(verts_[std::size_t(tris_[3 * t + 2])]);
        ok = rcRasterizeTriangle(&ctx, a, b, d, areas_[std::size_t(t)], *solid, c_.walkableClimb);
      }
      if (!ok) {
        fail("rasterising");
        break;
      }
      rcFilterLowHangingWalkableObstacles(&ctx, c_.walkableClimb, *solid);
      rcFilterLedgeSpans(&ctx, c_.walkableHeight, c_.walkableClimb, *solid);
      rcFilterWalkableLowHeightSpans(&ctx, c_.walkableHeight, *solid);
      chf = rcAllocCompactHeightfield();
      if (!chf || !rcBuildCompactHeightfield(&ctx, c_.walkableHeight, c_.walkableClimb, *solid, *chf)) {
        fail("compacting the height field");
        break;
      }
      rcFreeHeightField(solid);
      solid = nullptr;
      if (!rcErodeWalkableArea(&ctx, c_.walkableRadius, *chf)) {
        fail("eroding the walkable area");
        break;
      }
      lset = rcAllocHeightfieldLayerSet();
      if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, c_.borderSize, c_.walkableHeight, *lset)) {
        fail("splitting into layers");
        break;
      }
      nav::PassThroughCompressor comp;
      for (int i = 0; i < lset->nlayers; ++i) {
        const rcHeightfieldLayer& layer = lset->layers[i];
        dtTileCacheLayerHeader header;
        std::memset(&header, 0, sizeof(header));  // padding too: the bytes are hashed and stored
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        header.ty = tz;
        header.tlayer = i;
        dtVcopy(header.bmin, layer.bmin);
        dtVcopy(header.bmax, layer.bmax);
        header.width = (unsigned char)layer.width;
        header.height = (unsigned char)layer.height;
        header.minx = (unsigned char)layer.minx;
        header.maxx = (unsigned char)layer.maxx;
        header.miny = (unsigned char)layer.miny;
        header.maxy = (unsigned char)layer.maxy;
        header.hmin = (unsigned short)layer.hmin;
        header.hmax = (unsigned short)layer.hmax;
        unsigned char* data = nullptr;
        int dataSize = 0;
        const dtStatus st = dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas,
                                                  layer.cons, &data, &dataSize);
        if (dtStatusFailed(st)) {
          fail("packing a layer");
          break;
        }
        out.layers.emplace_back(data, data + dataSize);
        dtFree(data);
      }
    } while (false);
    if (solid) rcFreeHeightField(solid);
    if (chf) rcFreeCompactHeightfield(chf);
    if (lset) rcFreeHeightfieldLayerSet(lset);
  }

 private:
  CellConfig c_;
  float bmin_[3], bmax_[3];
  std::span<const Vector3> verts_;
  std::span<const int> tris_;
  const std::vector<unsigned char>& areas_;
  const std::vector<int>& bucketStart_;
  const std::vector<int>& bucketTris_;
  int tilesX_;
};

int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Bits needed for v values (31 for anything beyond 2^30, such as a damaged file's tile count).
int Log2(int v) {
  int r = 0;
  while (r < 31 && (1 << r) < v) ++r;
  return r;
}

}  // namespace

std::uint64_t NavMeshData::Key(std::span<const Vector3> vertices, std::span<const int> indices,
                               const NavMeshBuildSettings& settings) {
  nav::Hasher h;
  HashSettings(h, settings);
  h.Value(std::uint64_t(vertices.size()));
  h.Bytes(vertices.data(), vertices.size_bytes());
  h.Value(std::uint64_t(indices.size()));
  h.Bytes(indices.data(), indices.size_bytes());
  return h.Finish();
}

bool NavMeshData::Build(std::span<const Vector3> inVertices, std::span<const int> inIndices,
                        const NavMeshBuildSettings& settings, NavMeshData& outData,
                        std::string& outError, const NavMeshProgress& progress) {
  if (!ValidateSettings(settings, outError)) return false;
  if (!ValidateGeometry(inVertices, inIndices, outError)) return false;
  auto report = [&](float f) {
    if (progress) progress(f);
  };
  report(0.0f);

  auto impl = std::make_shared<Impl>();
  impl->settings = settings;
  impl->key = Key(inVertices, inIndices, settings);
  const CellConfig cells = DeriveCells(settings);

  // Bounds of the geometry; the tile grid starts at its minimum corner.
  float bmin[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
  float bmax[3] = {-bmin[0], -bmin[1], -bmin[2]};
  for (const int i : inIndices) {
    const float* v = nav::Ptr(inVertices[std::size_t(i)]);
    dtVmin(bmin, v);
    dtVmax(bmax, v);
  }
  // Room above the highest surface for the agent's clearance test.
  bmax[1] += settings.agentHeight;
  if ((bmax[1] - bmin[1]) / settings.cellHeight >= float(RC_SPAN_MAX_HEIGHT)) {
    outError = fmt::format(
        "navigation mesh build: geometry spans {} m vertically, more than {} cells of cellHeight "
        "{} m",
        bmax[1] - bmin[1], RC_SPAN_MAX_HEIGHT, settings.cellHeight);
    return false;
  }
  dtVcopy(impl->boundsMin, bmin);
  dtVcopy(impl->boundsMax, bmax);
  dtVcopy(impl->origin, bmin);
  int gridW = 0, gridH = 0;
  rcCalcGridSize(bmin, bmax, cells.cs, &gridW, &gridH);
  const int tilesX = std::max(1, (gridW + cells.tileSize - 1) / cells.tileSize);
  const int tilesZ = std::max(1, (gridH + cells.tileSize - 1) / cells.tileSize);
  if (Log2(tilesX * tilesZ) > kMaxTileBits) {
    outError = fmt::format(
        "navigation mesh build: {} x {} tiles is too many; raise tileSize ({}) or cellSize ({})",
        tilesX, tilesZ, settings.tileSize, settings.cellSize);
    return false;
  }
  impl->tilesX = tilesX;
  impl->tilesZ = tilesZ;

  // Walkable triangles by slope, with the top side given by the winding.
  const int triCount = int(inIndices.size() / 3);
  std::vector<int> tris(inIndices.begin(), inIndices.end());
  if (settings.frontFace == FrontFace::CounterClockwise) {
    for (int t = 0; t < triCount; ++t) std::swap(tris[std::size_t(3 * t + 1)], tris[std::size_t(3 * t + 2)]);
  }
  std::vector<unsigned char> areas(std::size_t(triCount), RC_NULL_AREA);
  {
    BuildContext ctx;
    rcMarkWalkableTriangles(&ctx, settings.agentMaxSlope, nav::Ptr(inVertices[0]),
                            int(inVertices.size()), tris.data(), triCount, areas.data());
  }

  // Triangles per tile (counting sort into buckets), each tile with its border.
  const int tileCount = tilesX * tilesZ;
  const float tileWorld = float(cells.tileSize) * cells.cs;
  const float borderWorld = float(cells.borderSize) * cells.cs;
  auto tileRange = [&](int t, int& x0, int& x1, int& z0, int& z1) {
    const float* a = nav::Ptr(inVertices[std::size_t(tris[std::size_t(3 * t)])]);
    const float* b = nav::Ptr(inVertices[std::size_t(tris[std::size_t(3 * t + 1)])]);
    const float* d = nav::Ptr(inVertices[std::size_t(tris[std::size_t(3 * t + 2)])]);
    const float minX = std::min({a[0], b[0], d[0]}) - borderWorld - bmin[0];
    const float maxX = std::max({a[0], b[0], d[0]}) + borderWorld - bmin[0];
    const float minZ = std::min({a[2], b[2], d[2]}) - borderWorld - bmin[2];
    const float maxZ = std::max({a[2], b[2], d[2]}) + borderWorld - bmin[2];
    x0 = std::clamp(int(std::floor(minX / tileWorld)), 0, tilesX - 1);
    x1 = std::clamp(int(std::floor(maxX / tileWorld)), 0, tilesX - 1);
    z0 = std::clamp(int(std::floor(minZ / tileWorld)), 0, tilesZ - 1);
    z1 = std::clamp(int(std::floor(maxZ / tileWorld)), 0, tilesZ - 1);
  };
  std::vector<int> bucketStart(std::size_t(tileCount) + 1, 0);
  for (int t = 0; t < triCount; ++t) {
    int x0, x1, z0, z1;
    tileRange(t, x0, x1, z0, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) ++bucketStart[std::size_t(z * tilesX + x + 1)];
  }
  for (int i = 0; i < tileCount; ++i) bucketStart[std::size_t(i + 1)] += bucketStart[std::size_t(i)];
  std::vector<int> bucketTris(static_cast<std::size_t>(bucketStart[std::size_t(tileCount)]));
  {
    std::vector<int> fill(bucketStart.begin(), bucketStart.end() - 1);
    for (int t = 0; t < triCount; ++t) {
      int x0, x1, z0, z1;
      tileRange(t, x0, x1, z0, z1);
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) bucketTris[std::size_t(fill[std::size_t(z * tilesX + x)]++)] = t;
    }
  }
  constexpr float kPrepareShare = 0.05f;
  report(kPrepareShare);

  // Tiles are independent: workers take them in turn; this thread works too and reports.
  std::vector<TileJob> jobs(static_cast<std::size_t>(tileCount));
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::mutex mutex;
  std::condition_variable doneChanged;
  auto work = [&](bool reporting) {
    TileRasterizer raster(cells, bmin, bmax, inVertices, tris, areas, bucketStart, bucketTris,
                          tilesX);
    for (int i = next++; i < tileCount; i = next++) {
      raster.Build(i, jobs[std::size_t(i)]);
      const int d = ++done;
      if (reporting) {
        report(kPrepareShare + (1.0f - kPrepareShare) * float(d) / float(tileCount) * 0.999f);
      } else {
        std::lock_guard lock(mutex);
        doneChanged.notify_one();
      }
    }
  };
  int threads = !kHaveWorkerThreads          ? 1
                : settings.buildThreads > 0 ? settings.buildThreads
                                            : int(std::max(1u, std::thread::hardware_concurrency()));
  threads = std::clamp(threads, 1, tileCount);
  {
    std::vector<std::jthread> workers;
    workers.reserve(std::size_t(threads - 1));
    for (int i = 1; i < threads; ++i) workers.emplace_back([&] { work(false); });
    work(true);
    std::unique_lock lock(mutex);
    while (done.load() < tileCount) {
      doneChanged.wait_for(lock, std::chrono::milliseconds(50));
      report(kPrepareShare + (1.0f - kPrepareShare) * float(done.load()) / float(tileCount) * 0.999f);
    }
  }

  for (TileJob& job : jobs) {
    if (!job.error.empty()) {
      outError = job.error;
      return false;
    }
    for (auto& layer : job.layers) impl->layers.push_back(std::move(layer));
  }
  impl->maxTiles = NextPow2(std::max(1, int(impl->layers.size())));
  const int tileBits = Log2(impl->maxTiles);
  if (tileBits > kMaxTileBits) {
    outError = fmt::format("navigation mesh build: {} tile layers is too many; raise tileSize ({})",
                           impl->layers.size(), settings.tileSize);
    return false;
  }
  impl->maxPolys = 1 << (22 - tileBits);
  outData.impl_ = std::move(impl);
  report(1.0f);
  return true;
}

// ---- byte form ----

namespace {

class Writer {
 public:
  template <class T> void Value(const T& v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof(T));
  }
  void Bytes(const std::vector<std::uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
  std::vector<std::uint8_t> bytes;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  template <class T> bool Value(T& v) {
    if (b_.size() - pos_ < sizeof(T)) return false;
    std::memcpy(&v, b_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  bool Bytes(std::size_t n, std::vector<std::uint8_t>& out) {
    if (b_.size() - pos_ < n) return false;
    out.assign(b_.begin() + std::ptrdiff_t(pos_), b_.begin() + std::ptrdiff_t(pos_ + n));
    pos_ += n;
    return true;
  }
  std::size_t pos() const { return pos_; }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
};

void WriteSettings(Writer& w, const NavMeshBuildSettings& s) {
  w.Value(s.cellSize);
  w.Value(s.cellHeight);
  w.Value(s.agentRadius);
  w.Value(s.agentHeight);
  w.Value(s.agentMaxClimb);
  w.Value(s.agentMaxSlope);
  w.Value(std::int32_t(s.tileSize));
  w.Value(s.maxSimplificationError);
  w.Value(std::int32_t(s.frontFace));
}

bool ReadSettings(Reader& r, NavMeshBuildSettings& s) {
  std::int32_t tileSize = 0, frontFace = 0;
  bool ok = r.Value(s.cellSize) && r.Value(s.cellHeight) && r.Value(s.agentRadius) &&
            r.Value(s.agentHeight) && r.Value(s.agentMaxClimb) && r.Value(s.agentMaxSlope) &&
            r.Value(tileSize) && r.Value(s.maxSimplificationError) && r.Value(frontFace);
  s.tileSize = tileSize;
  s.frontFace = frontFace == 1 ? FrontFace::CounterClockwise : FrontFace::Clockwise;
  return ok && (frontFace == 0 || frontFace == 1);
}

// A stored layer as the tile cache rebuilds tiles from it: the header, then heights, areas and
// connections of every cell, uncompressed. Detour trusts these grids, so a file whose checksum
// matches but whose grids were not written by a build (a hand-made or hostile one) must not
// reach it: every connection leads to a walkable cell inside the layer that connects back.
bool LayerGridIsSound(const std::vector<std::uint8_t>& layer, const dtTileCacheLayerHeader& header) {
  const int w = header.width, h = header.height;
  const std::size_t cells = std::size_t(w) * std::size_t(h);
  const std::size_t headerSize = (sizeof(dtTileCacheLayerHeader) + 3) & ~std::size_t(3);
  if (w == 0 || h == 0 || layer.size() != headerSize + 3 * cells) return false;
  const std::uint8_t* areas = layer.data() + headerSize + cells;
  const std::uint8_t* cons = areas + cells;
  constexpr int kDx[4] = {-1, 0, 1, 0}, kDy[4] = {0, 1, 0, -1};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(x + y * w);
      for (int dir = 0; dir < 4; ++dir) {
        if (!(cons[i] & (1 << dir))) continue;
        const int nx = x + kDx[dir], ny = y + kDy[dir];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h || areas[i] == DT_TILECACHE_NULL_AREA) return false;
        const std::size_t n = std::size_t(nx + ny * w);
        if (areas[n] == DT_TILECACHE_NULL_AREA || !(cons[n] & (1 << ((dir + 2) & 3)))) return false;
      }
    }
  return true;
}

std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
  nav::Hasher h;
  h.Bytes(bytes.data(), bytes.size());
  return h.Finish();
}

}  // namespace

std::vector<std::uint8_t> NavMeshData::Serialize() const {
  if (!impl_) return {};
  const Impl& d = *impl_;
  Writer w;
  std::size_t total = 256;
  for (const auto& l : d.layers) total += l.size() + 4;
  w.bytes.reserve(total);
  for (char c : kMagic) w.Value(c);
  w.Value(kFormatVersion);
  w.Value(d.key);
  WriteSettings(w, d.settings);
  for (float f : d.boundsMin) w.Value(f);
  for (float f : d.boundsMax) w.Value(f);
  for (float f : d.origin) w.Value(f);
  w.Value(std::int32_t(d.tilesX));
  w.Value(std::int32_t(d.tilesZ));
  w.Value(std::int32_t(d.maxTiles));
  w.Value(std::int32_t(d.maxPolys));
  w.Value(std::uint32_t(d.layers.size()));
  for (const auto& l : d.layers) {
    w.Value(std::uint32_t(l.size()));
    w.Bytes(l);
  }
  w.Value(Checksum(w.bytes));
  return std::move(w.bytes);
}

bool NavMeshData::Deserialize(std::span<const std::uint8_t> bytes, NavMeshData& outData,
                              std::string& outError) {
  if (bytes.size() < sizeof(kMagic) + sizeof(std::uint64_t) ||
      std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
    outError = "not a navigation mesh file (wrong tag)";
    return false;
  }
  const std::size_t bodySize = bytes.size() - sizeof(std::uint64_t);
  std::uint64_t stored = 0;
  std::memcpy(&stored, bytes.data() + bodySize, sizeof(stored));
  if (stored != Checksum(bytes.first(bodySize))) {
    outError = "checksum mismatch (file damaged or cut short)";
    return false;
  }
  Reader r(bytes.first(bodySize));
  char magic[8];
  for (char& c : magic) r.Value(c);
  auto impl = std::make_shared<Impl>();
  std::uint32_t version = 0;
  if (!r.Value(version) || version != kFormatVersion) {
    outError = fmt::format("format version {} is not {}", version, kFormatVersion);
    return false;
  }
  std::int32_t tilesX = 0, tilesZ = 0, maxTiles = 0, maxPolys = 0;
  std::uint32_t layerCount = 0;
  bool ok = r.Value(impl->key) && ReadSettings(r, impl->settings);
  for (float& f : impl->boundsMin) ok = ok && r.Value(f);
  for (float& f : impl->boundsMax) ok = ok && r.Value(f);
  for (float& f : impl->origin) ok = ok && r.Value(f);
  ok = ok && r.Value(tilesX) && r.Value(tilesZ) && r.Value(maxTiles) && r.Value(maxPolys) &&
       r.Value(layerCount);
  if (!ok) {
    outError = "header cut short";
    return false;
  }
  std::string settingsError;
  if (!ValidateSettings(impl->settings, settingsError)) {
    outError = "stored " + settingsError;
    return false;
  }
  if (tilesX <= 0 || tilesZ <= 0 || maxTiles <= 0 || maxPolys <= 0 ||
      Log2(maxTiles) > kMaxTileBits || std::uint32_t(maxTiles) < layerCount ||
      Log2(maxTiles) + Log2(maxPolys) > 22) {
    outError = fmt::format("implausible tile parameters ({} x {} tiles, {} layers, max {})",
                           tilesX, tilesZ, layerCount, maxTiles);
    return false;
  }
  impl->tilesX = tilesX;
  impl->tilesZ = tilesZ;
  impl->maxTiles = maxTiles;
  impl->maxPolys = maxPolys;
  impl->layers.resize(layerCount);
  for (std::uint32_t i = 0; i < layerCount; ++i) {
    std::uint32_t size = 0;
    if (!r.Value(size) || size < sizeof(dtTileCacheLayerHeader) ||
        !r.Bytes(size, impl->layers[i])) {
      outError = fmt::format("layer {} of {} cut short", i, layerCount);
      return false;
    }
    dtTileCacheLayerHeader header;
    std::memcpy(&header, impl->layers[i].data(), sizeof(header));
    if (header.magic != DT_TILECACHE_MAGIC || header.version != DT_TILECACHE_VERSION ||
        header.tx < 0 || header.tx >= tilesX || header.ty < 0 || header.ty >= tilesZ) {
      outError = fmt::format("layer {} has a bad header", i);
      return false;
    }
    if (!LayerGridIsSound(impl->layers[i], header)) {
      outError = fmt::format("layer {} has cells that do not fit together", i);
      return false;
    }
  }
  if (r.pos() != bodySize) {
    outError = "trailing bytes after the last layer";
    return false;
  }
  outData.impl_ = std::move(impl);
  return true;
}

}  // namespace tb

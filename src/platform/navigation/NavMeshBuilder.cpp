/*
 * Turns a triangle soup into tile-cache layers, one tile at a time. Begin validates the input,
 * measures the bounds, marks the walkable triangles and sorts them into per-tile buckets; building
 * a tile then reads that shared, no longer changing state and writes to the tile's own job slot.
 * That split lets several threads build tiles without a lock, sharing just two atomic counters,
 * one for tiles handed out and one for tiles finished. Finish runs after every tile is done and
 * moves the layers into the mesh in tile order, so thread timing cannot change the result.
 */
#include "platform/navigation/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "platform/navigation/DetourSupport.h"
#include "platform/navigation/NavMeshData.h"
#include "platform/navigation/NavMeshDataImpl.h"

namespace tb {

// Begin hands Recast the address of the first vertex and a count, so the vertices must be tightly
// packed float triples with no padding.
static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertices are passed to Recast as floats");

namespace {

// Runs before any index is followed, so the rest of the build can use indices without checking
// them. Vertices that no triangle uses are checked as well, so a stray NaN in one still fails the
// build.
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
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. The message also gives the triangle: index 7 lies in triangle 7 / 3 = 2.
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

// What one tile produced. An empty error means success; when it is set, Finish rejects the whole
// build, so layers packed before the failure are not used.
struct TileJob {
  std::vector<std::vector<std::uint8_t>> layers;
  std::string error;
};

// Rasterises the triangles of one tile (with its border) and splits the result into
// tile-cache layers.
class TileRasterizer {
 public:
  // Keeps spans and references rather than copies, so the geometry, areas and buckets must outlive
  // this object. BuildTile makes one on its stack for a single tile.
  TileRasterizer(const nav::CellConfig& cells, const float* bmin, const float* bmax,
                 std::span<const Vector3> verts, std::span<const int> tris,
                 const std::vector<unsigned char>& areas, const std::vector<int>& bucketStart,
                 const std::vector<int>& bucketTris, int tilesX)
      : c_(cells), verts_(verts), tris_(tris), areas_(areas), bucketStart_(bucketStart),
        bucketTris_(bucketTris), tilesX_(tilesX) {
    dtVcopy(bmin_, bmin);
    dtVcopy(bmax_, bmax);
  }

  // Runs the Recast steps from triangles to packed layers. Everything it changes is local or in
  // out, so calls for different tiles can run at the same time.
  void Build(int tileIndex, TileJob& out) {
    // Tiles are numbered row by row along x: with 5 tiles per row, index 7 is tx = 2, tz = 1. The
    // bucket sort in Begin uses the same numbering.
    const int tx = tileIndex % tilesX_;
    const int tz = tileIndex / tilesX_;
    const float tileWorld = float(c_.tileSize) * c_.cs;
    const float borderWorld = float(c_.borderSize) * c_.cs;
    float tbmin[3], tbmax[3];
    // The box is the tile plus a border on each side, so that erosion sees walls just outside the
    // tile. With the default settings a tile is 32 m and its border 3.5 m: tile 0 runs from -3.5 m
    // to 35.5 m off the origin, which is 78 cells.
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
    // A loop that runs once, so that any failing step can break out to the shared cleanup below
    // it.
    do {
      if (!solid || !rcCreateHeightfield(&ctx, *solid, size, size, tbmin, tbmax, c_.cs, c_.ch)) {
        fail("creating the height field");
        break;
      }
      bool ok = true;
      // The tile's triangles are the slice of bucketTris between its own start and the next
      // tile's; an empty slice leaves an empty height field.
      for (int i = bucketStart_[tileIndex]; i < bucketStart_[tileIndex + 1] && ok; ++i) {
        const int t = bucketTris_[i];
        const float* a = nav::Ptr(verts_[std::size_t(tris_[3 * t])]);
        const float* b = nav::Ptr(verts_[std::size_t(tris_[3 * t + 1])]);
        const float* d = nav::Ptr(verts_[std::size_t(tris_[3 * t + 2])]);
        // Steep and downward facing triangles are rasterised too, with the null area: they cannot
        // be walked on but still take up space and block what is beneath them.
        ok = rcRasterizeTriangle(&ctx, a, b, d, areas_[std::size_t(t)], *solid, c_.walkableClimb);
      }
      if (!ok) {
        fail("rasterising");
        break;
      }
      // The order matters: this filter can turn low obstacles walkable, and the two after it then
      // remove ledges and spots without headroom from that result.
      rcFilterLowHangingWalkableObstacles(&ctx, c_.walkableClimb, *solid);
      rcFilterLedgeSpans(&ctx, c_.walkableHeight, c_.walkableClimb, *solid);
      rcFilterWalkableLowHeightSpans(&ctx, c_.walkableHeight, *solid);
      chf = rcAllocCompactHeightfield();
      if (!chf || !rcBuildCompactHeightfield(&ctx, c_.walkableHeight, c_.walkableClimb, *solid, *chf)) {
        fail("compacting the height field");
        break;
      }
      rcFreeHeightField(solid);
      // Nulled so that the cleanup at the end does not free it a second time. The height field is
      // not needed once compacted, and freeing it here lowers the peak memory of each thread.
      solid = nullptr;
      // Shrinks the walkable area by the agent radius, so the agent's centre can follow the mesh
      // edge. It has to come before the split, while the border cells are still there to erode
      // from.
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
        // The tile cache calls its second grid axis y, which is world z here. Layers stacked in
        // the same tile share tx and ty and differ in tlayer.
        header.tx = tx;
        header.ty = tz;
        header.tlayer = i;
        dtVcopy(header.bmin, layer.bmin);
        dtVcopy(header.bmax, layer.bmax);
        // The byte casts lose nothing, because ValidateSettings keeps a tile with its borders
        // within 255 cells.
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
          // Leaves just the layer loop, but that is the last step, so control goes on to the
          // cleanup with the error set.
          break;
        }
        // Detour allocated the buffer, so its bytes are copied into our own vector and the buffer
        // goes back through dtFree.
        out.layers.emplace_back(data, data + dataSize);
        dtFree(data);
      }
    } while (false);
    if (solid) rcFreeHeightField(solid);
    if (chf) rcFreeCompactHeightfield(chf);
    if (lset) rcFreeHeightfieldLayerSet(lset);
  }

 private:
  nav::CellConfig c_;
  float bmin_[3], bmax_[3];
  std::span<const Vector3> verts_;
  std::span<const int> tris_;
  const std::vector<unsigned char>& areas_;
  const std::vector<int>& bucketStart_;
  const std::vector<int>& bucketTris_;
  int tilesX_;
};

}  // namespace

// State of one build, from a successful Begin to a successful Finish. Apart from the jobs, the
// counters and lastStepWork, nothing in it changes while tiles are being built.
struct NavMeshBuilder::Impl {
  std::span<const Vector3> vertices;
  // The mesh being made. Begin fills in its settings, key, bounds and grid, Finish adds the layers
  // and limits and hands it over.
  std::shared_ptr<NavMeshData::Impl> data;
  nav::CellConfig cells;
  float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
  int tileCount = 0;
  std::vector<int> tris;                 // indices, wound so that the top side faces up
  std::vector<unsigned char> areas;      // per triangle: walkable or not
  std::vector<int> bucketStart;          // per tile: its first entry in bucketTris
  std::vector<int> bucketTris;           // triangles touching each tile (border included)
  std::vector<TileJob> jobs;             // per tile
  // Index of the next tile to hand out. BuildNextTile can push it past tileCount, so compare it
  // with < and not with equality.
  std::atomic<int> next{0};
  // Raised after a tile's job is written, so whoever reads the full count can also see all the
  // results.
  std::atomic<int> done{0};
  std::int64_t lastStepWork = 0;

  // Cells of the bordered tile plus the triangles in its bucket. By default 78 * 78 = 6084 cells,
  // so a tile with 200 triangles counts 6284. A triangle that touches several tiles counts in each
  // of them.
  std::int64_t TileWork(int tile) const {
    const std::int64_t side = cells.tileSize + 2 * cells.borderSize;
    return side * side + (bucketStart[std::size_t(tile + 1)] - bucketStart[std::size_t(tile)]);
  }
  void BuildTile(int tile) {
    TileRasterizer raster(cells, bmin, bmax, vertices, tris, areas, bucketStart, bucketTris,
                          data->tilesX);
    raster.Build(tile, jobs[std::size_t(tile)]);
    ++done;
  }
};

// Defined here because the unique_ptr needs the complete Impl to destroy it, and the header just
// declares that type.
NavMeshBuilder::NavMeshBuilder() = default;
NavMeshBuilder::~NavMeshBuilder() = default;

// Drops any earlier build first and installs the new one as its last act, so after a failure the
// builder is empty: no tiles, and Step and BuildNextTile return false. Settings are checked first
// because the cell sizes are divisors later on.
bool NavMeshBuilder::Begin(std::span<const Vector3> inVertices, std::span<const int> inIndices,
                           const NavMeshBuildSettings& settings, std::string& outError) {
  impl_.reset();
  if (!nav::ValidateSettings(settings, outError)) return false;
  if (!ValidateGeometry(inVertices, inIndices, outError)) return false;
  auto m = std::make_unique<Impl>();
  m->vertices = inVertices;
  m->data = std::make_shared<NavMeshData::Impl>();
  NavMeshData::Impl& impl = *m->data;
  impl.settings = settings;
  // Hashes the indices as the caller passed them, before any winding swap, so that
  // NavMeshData::Key gives the same value for the same input.
  impl.key = NavMeshData::Key(inVertices, inIndices, settings);
  const nav::CellConfig cells = nav::DeriveCells(settings);
  m->cells = cells;

  // Bounds of the geometry; the tile grid starts at its minimum corner.
  float* bmin = m->bmin;
  float* bmax = m->bmax;
  for (int k = 0; k < 3; ++k) {
    // Starts with inverted bounds so that the first vertex sets both corners; the geometry check
    // has made sure there is one.
    bmin[k] = std::numeric_limits<float>::max();
    bmax[k] = -bmin[k];
  }
  // Goes through the indices, not the vertices, so a far-off vertex that no triangle uses does not
  // stretch the tile grid.
  for (const int i : inIndices) {
    const float* v = nav::Ptr(inVertices[std::size_t(i)]);
    dtVmin(bmin, v);
    dtVmax(bmax, v);
  }
  // Room above the highest surface for the agent's clearance test.
  bmax[1] += settings.agentHeight;
  // Recast stores span heights in a limited number of bits. The test includes the clearance just
  // added on top.
  if ((bmax[1] - bmin[1]) / settings.cellHeight >= float(RC_SPAN_MAX_HEIGHT)) {
    outError = fmt::format(
        "navigation mesh build: geometry spans {} m vertically, more than {} cells of cellHeight "
        "{} m",
        bmax[1] - bmin[1], RC_SPAN_MAX_HEIGHT, settings.cellHeight);
    return false;
  }
  dtVcopy(impl.boundsMin, bmin);
  dtVcopy(impl.boundsMax, bmax);
  dtVcopy(impl.origin, bmin);
  int gridW = 0, gridH = 0;
  rcCalcGridSize(bmin, bmax, cells.cs, &gridW, &gridH);
  // Rounds up to whole tiles: 130 cells at 64 per tile give (130 + 63) / 64 = 3. Geometry with no
  // extent along an axis, such as an upright wall, still gets one tile.
  const int tilesX = std::max(1, (gridW + cells.tileSize - 1) / cells.tileSize);
  const int tilesZ = std::max(1, (gridH + cells.tileSize - 1) / cells.tileSize);
  // Catches an oversized grid before the buckets are allocated. Finish tests the limit again,
  // because one tile can yield several layers.
  if (nav::Log2(tilesX * tilesZ) > nav::kMaxTileBits) {
    outError = fmt::format(
        "navigation mesh build: {} x {} tiles is too many; raise tileSize ({}) or cellSize ({})",
        tilesX, tilesZ, settings.tileSize, settings.cellSize);
    return false;
  }
  impl.tilesX = tilesX;
  impl.tilesZ = tilesZ;

  // Walkable triangles by slope, with the top side given by the winding.
  const int triCount = int(inIndices.size() / 3);
  std::vector<int>& tris = m->tris;
  tris.assign(inIndices.begin(), inIndices.end());
  if (settings.frontFace == FrontFace::CounterClockwise) {
    // Swapping two corners turns (0, 1, 2) into (0, 2, 1), which flips the normal so that the
    // slope test sees the top side facing up.
    for (int t = 0; t < triCount; ++t) std::swap(tris[std::size_t(3 * t + 1)], tris[std::size_t(3 * t + 2)]);
  }
  // Recast marks just the triangles that pass the slope test and leaves the others alone, so they
  // must start out as not walkable.
  m->areas.assign(std::size_t(triCount), RC_NULL_AREA);
  {
    BuildContext ctx;
    rcMarkWalkableTriangles(&ctx, settings.agentMaxSlope, nav::Ptr(inVertices[0]),
                            int(inVertices.size()), tris.data(), triCount, m->areas.data());
  }

  // Triangles per tile (counting sort into buckets), each tile with its border.
  const int tileCount = tilesX * tilesZ;
  const float tileWorld = float(cells.tileSize) * cells.cs;
  const float borderWorld = float(cells.borderSize) * cells.cs;
  // Range of tiles whose bordered box the triangle's bounds reach. By default a triangle from x =
  // 30 to 31 m off the origin widens to 26.5 to 34.5 and falls in tiles 0 and 1 of 32 m each.
  // Clamping brings the part that sticks out of the grid back to the edge tiles.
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
  std::vector<int>& bucketStart = m->bucketStart;
  // Counts go one slot late, so the running sum turns them into start offsets: counts 2, 0, 3 are
  // stored as 0, 2, 0, 3 and become 0, 2, 2, 5. The extra last entry is the total and ends the
  // last tile's slice.
  bucketStart.assign(std::size_t(tileCount) + 1, 0);
  for (int t = 0; t < triCount; ++t) {
    int x0, x1, z0, z1;
    tileRange(t, x0, x1, z0, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) ++bucketStart[std::size_t(z * tilesX + x + 1)];
  }
  for (int i = 0; i < tileCount; ++i) bucketStart[std::size_t(i + 1)] += bucketStart[std::size_t(i)];
  std::vector<int>& bucketTris = m->bucketTris;
  bucketTris.resize(static_cast<std::size_t>(bucketStart[std::size_t(tileCount)]));
  {
    // Write positions, copied so that bucketStart keeps the starts. This pass must visit the same
    // tiles as the counting pass or a bucket would overflow. Triangles stay in input order within
    // each bucket, which keeps the build repeatable.
    std::vector<int> fill(bucketStart.begin(), bucketStart.end() - 1);
    for (int t = 0; t < triCount; ++t) {
      int x0, x1, z0, z1;
      tileRange(t, x0, x1, z0, z1);
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) bucketTris[std::size_t(fill[std::size_t(z * tilesX + x)]++)] = t;
    }
  }
  m->tileCount = tileCount;
  m->jobs.resize(std::size_t(tileCount));
  impl_ = std::move(m);
  return true;
}

// Reads and advances the tile counter in separate steps, which is why it must not run beside
// BuildNextTile. With a budget of 8192 and default tiles of at least 6084, a second tile would
// reach 12168, so each call builds one.
bool NavMeshBuilder::Step(std::int64_t budget) {
  if (!impl_) return false;
  Impl& m = *impl_;
  m.lastStepWork = 0;
  // A tile that would overrun the budget waits for the next call, unless it is the first.
  for (int i = m.next.load(); i < m.tileCount; i = m.next.load()) {
    const std::int64_t work = m.TileWork(i);
    // The first test lets one tile through whatever the budget, so even a budget of 0 makes
    // progress.
    if (m.lastStepWork > 0 && m.lastStepWork + work > budget) break;
    m.next.store(i + 1);
    m.BuildTile(i);
    m.lastStepWork += work;
  }
  return m.next.load() < m.tileCount;
}

bool NavMeshBuilder::BuildNextTile() {
  if (!impl_) return false;
  // The atomic increment gives each caller a different index, so no tile is built twice. Calls
  // after the last tile still raise the counter, which does no harm.
  const int i = impl_->next++;
  if (i >= impl_->tileCount) return false;
  impl_->BuildTile(i);
  return true;
}

int NavMeshBuilder::tileCount() const { return impl_ ? impl_->tileCount : 0; }
int NavMeshBuilder::tilesDone() const { return impl_ ? impl_->done.load() : 0; }
std::int64_t NavMeshBuilder::tileWork(int tile) const {
  return impl_ && tile >= 0 && tile < impl_->tileCount ? impl_->TileWork(tile) : 0;
}
std::int64_t NavMeshBuilder::lastStepWork() const { return impl_ ? impl_->lastStepWork : 0; }

// Tests the finished count and not the handed-out one, since a tile may have been taken by a
// thread that is still working on it. outData is assigned at the very end, so a failure leaves it
// as it was.
bool NavMeshBuilder::Finish(NavMeshData& outData, std::string& outError) {
  if (!impl_ || impl_->done.load() < impl_->tileCount) {
    outError = "navigation mesh build: finished before every tile was built";
    return false;
  }
  Impl& m = *impl_;
  NavMeshData::Impl& impl = *m.data;
  for (TileJob& job : m.jobs) {
    if (!job.error.empty()) {
      outError = job.error;
      return false;
    }
    for (auto& layer : job.layers) impl.layers.push_back(std::move(layer));
  }
  // Rounded up to a power of two because the tile index takes whole bits of a polygon reference. A
  // mesh without any walkable layer still gets room for one tile.
  impl.maxTiles = nav::NextPow2(std::max(1, int(impl.layers.size())));
  const int tileBits = nav::Log2(impl.maxTiles);
  if (tileBits > nav::kMaxTileBits) {
    outError = fmt::format("navigation mesh build: {} tile layers is too many; raise tileSize ({})",
                           impl.layers.size(), impl.settings.tileSize);
    return false;
  }
  // Tile and polygon index share 22 bits, which leaves 10 of a 32-bit reference for Detour's salt.
  // 100 layers give 128 tiles, 7 bits, and so 1 << 15 = 32768 polygons per tile.
  impl.maxPolys = 1 << (22 - tileBits);
  outData.impl_ = std::move(m.data);
  // The builder is empty again, so a second Finish fails until another Begin.
  impl_.reset();
  return true;
}

}  // namespace tb

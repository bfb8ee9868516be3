/*
 * Holds a finished navigation mesh as tile-cache layers with their settings, and covers its key,
 * its build in one call and its byte form. Build drives a NavMeshBuilder from start to end, on the
 * calling thread alone or with workers, and reports progress from the calling thread. Serialize
 * writes a tag, version, key, settings, grid and layers followed by a checksum. Deserialize reads
 * the same order back and checks each part before relying on it, handing over a mesh only when
 * everything fits. Write and read order must change together, along with the format version.
 */
#include "platform/navigation/NavMeshData.h"

#include <DetourTileCacheBuilder.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "platform/navigation/DetourSupport.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshDataImpl.h"
#include "platform/object/WorkerThreads.h"

namespace tb {

// Key also hashes the vertices as raw bytes, and padding would give equal geometry different keys.
static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertices are passed to Recast as floats");

// The default copies share one Impl through its shared pointer, so copying a mesh does not
// duplicate its layers.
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
// Returns a reference, so an empty mesh needs an object that outlives the call: a static set of
// defaults.
const NavMeshBuildSettings& NavMeshData::settings() const {
  static const NavMeshBuildSettings kDefaults;
  return impl_ ? impl_->settings : kDefaults;
}

namespace {

// Bumped whenever the build or the byte form changes, so old cache files stop matching.
constexpr std::uint32_t kFormatVersion = 1;
// Eight characters without a terminating zero, so it is compared by size and not as a string.
constexpr char kMagic[8] = {'T', 'B', 'N', 'A', 'V', 'M', 'S', 'H'};

// Hashes field by field, which keeps struct padding out. buildThreads is left out on purpose: it
// does not affect the result, so a machine with other thread settings can use the same file. A new
// setting that shapes the mesh belongs here and in WriteSettings and ReadSettings.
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

}  // namespace

namespace nav {

// Height and radius round up and climb rounds down, so rounding to cells does not promise the
// agent more than it can do. The defaults give height ceil(12.5) = 13, climb 3 and radius 4 cells.
CellConfig DeriveCells(const NavMeshBuildSettings& s) {
  CellConfig c;
  c.cs = s.cellSize;
  c.ch = s.cellHeight;
  c.walkableHeight = int(std::ceil(s.agentHeight / s.cellHeight));
  c.walkableClimb = int(std::floor(s.agentMaxClimb / s.cellHeight));
  c.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
  // The border must exceed the radius, so that erosion from walls outside a tile is complete at
  // the tile's edge. By default it is 4 + 3 = 7 cells.
  c.borderSize = c.walkableRadius + 3;
  c.tileSize = s.tileSize;
  return c;
}

// Each float test is written as a negated comparison so that NaN, which fails every comparison, is
// rejected too. Deserialize runs stored settings through the same checks.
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
  // Divides by the cell sizes, so it has to follow their checks.
  const CellConfig c = DeriveCells(s);
  // Layer sizes are stored in single bytes, hence 255 for the tile with both borders. With the
  // default border of 7 the allowed range is [8, 241].
  if (s.tileSize < 8 || s.tileSize + 2 * c.borderSize > 255) {
    err = fmt::format(
        "navigation mesh settings: tileSize = {} must lie in [8, {}] for agentRadius {} m and "
        "cellSize {} m",
        s.tileSize, 255 - 2 * c.borderSize, s.agentRadius, s.cellSize);
    return false;
  }
  return true;
}

// Smallest power of two not below v: 5 gives 8, 8 stays 8, and anything up to 1 gives 1.
int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Rounds up: the number of bits needed to number v items, so 5 gives 3, 8 gives 3 and 1 gives 0.
// The bound of 31 keeps the shift within an int.
int Log2(int v) {
  int r = 0;
  while (r < 31 && (1 << r) < v) ++r;
  return r;
}

}  // namespace nav

// The counts go in ahead of the bytes, so data cannot move between the two arrays and hash the
// same. The hash follows the exact bytes: reordering vertices or triangles gives a new key even if
// the shape is equal.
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

// Runs Begin, all tiles, then Finish. A failure in Begin or Finish returns false with outData
// unchanged and without a final report of 1.
bool NavMeshData::Build(std::span<const Vector3> inVertices, std::span<const int> inIndices,
                        const NavMeshBuildSettings& settings, NavMeshData& outData,
                        std::string& outError, const NavMeshProgress& progress) {
  auto report = [&](float f) {
    if (progress) progress(f);
  };
  report(0.0f);
  NavMeshBuilder builder;
  if (!builder.Begin(inVertices, inIndices, settings, outError)) return false;
  // Preparing (bounds, slopes, triangles sorted into tiles) is a small share; tiles the rest.
  constexpr float kPrepareShare = 0.05f;
  auto tilesReport = [&] {
    // The factor 0.999 keeps the fraction below 1 until Finish has succeeded. With half the tiles
    // done it reports 0.05 + 0.95 * 0.5 * 0.999, about 0.52.
    report(kPrepareShare + (1.0f - kPrepareShare) * float(builder.tilesDone()) /
                               float(builder.tileCount()) * 0.999f);
  };
  report(kPrepareShare);
  // Platforms without worker threads ignore the setting. hardware_concurrency may return 0 when it
  // does not know, hence the max.
  int threads = !kHaveWorkerThreads          ? 1
                : settings.buildThreads > 0 ? settings.buildThreads
                                            : int(std::max(1u, std::thread::hardware_concurrency()));
  // More threads than tiles would have nothing to do. Begin leaves at least one tile, so the clamp
  // range is valid.
  threads = std::clamp(threads, 1, builder.tileCount());
  if (threads == 1) {
    // A slice of work between reports, so a loading screen on this thread keeps drawing.
    while (builder.Step(NavMeshBuilder::kSliceWork)) tilesReport();
  } else {
    // Workers take tiles in turn; this thread works too and reports after each of its tiles.
    std::mutex mutex;
    std::condition_variable tileDone;
    {
      // jthread joins when this block ends, so no worker still uses the builder, mutex or
      // condition variable when Finish runs. The mutex and condition variable are declared outside
      // the block to outlive the workers.
      std::vector<std::jthread> workers;
      workers.reserve(std::size_t(threads - 1));
      // Starts at 1 because the calling thread is one of the threads.
      for (int i = 1; i < threads; ++i)
        workers.emplace_back([&] {
          while (builder.BuildNextTile()) {
            // The tile is already counted here. Taking the lock means the notify cannot fall
            // between the waiting thread's test of tilesDone and its wait, where it would be
            // missed.
            std::lock_guard lock(mutex);
            tileDone.notify_one();
          }
        });
      while (builder.BuildNextTile()) tilesReport();
      std::unique_lock lock(mutex);
      // No tile is left to take, but workers may still be on their last ones. The count is tested
      // again after each wake-up, so a spurious one does no harm.
      while (builder.tilesDone() < builder.tileCount()) {
        // The timeout keeps reports coming at least about every 50 ms, so a loading screen keeps
        // drawing during a slow tile.
        tileDone.wait_for(lock, std::chrono::milliseconds(50));
        tilesReport();
      }
    }
  }
  if (!builder.Finish(outData, outError)) return false;
  report(1.0f);
  return true;
}

// ---- byte form ----

namespace {

// Appends values as their bytes in memory, in the machine's own byte order. Use it just for plain
// types without pointers or padding.
class Writer {
 public:
  template <class T> void Value(const T& v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof(T));
  }
  void Bytes(const std::vector<std::uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
  std::vector<std::uint8_t> bytes;
};

// Reads back what Writer wrote, with a bounds check on each read. A failed read changes neither
// the position nor the output, and pos_ never passes the end.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  template <class T> bool Value(T& v) {
    // Compares with the bytes that remain instead of adding to pos_, since the sum could overflow
    // for a large size.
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

// Integers go out as 32 bits, whatever the size of int. buildThreads is not stored, so a loaded
// mesh has the default 0.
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

// Must read in the order of WriteSettings. It checks that the bytes are there and that the winding
// is known; the ranges are left to ValidateSettings.
bool ReadSettings(Reader& r, NavMeshBuildSettings& s) {
  std::int32_t tileSize = 0, frontFace = 0;
  bool ok = r.Value(s.cellSize) && r.Value(s.cellHeight) && r.Value(s.agentRadius) &&
            r.Value(s.agentHeight) && r.Value(s.agentMaxClimb) && r.Value(s.agentMaxSlope) &&
            r.Value(tileSize) && r.Value(s.maxSimplificationError) && r.Value(frontFace);
  s.tileSize = tileSize;
  // Any value other than 1 falls back to Clockwise here, but the return below refuses all but 0
  // and 1.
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
  // Detour pads the header to a multiple of 4 bytes before the grids, so the offset is rounded up
  // the same way.
  const std::size_t headerSize = (sizeof(dtTileCacheLayerHeader) + 3) & ~std::size_t(3);
  // Three grids of one byte per cell: a 64 x 64 layer needs 3 * 4096 = 12288 bytes after the
  // header. The exact size match is what keeps the reads below inside the vector.
  if (w == 0 || h == 0 || layer.size() != headerSize + 3 * cells) return false;
  const std::uint8_t* areas = layer.data() + headerSize + cells;
  const std::uint8_t* cons = areas + cells;
  // Connection bit 0 leads to -x, 1 to +y, 2 to +x and 3 to -y. The opposite direction is
  // therefore (dir + 2) & 3: for 3 that is 1. The upper four bits of a connection byte are not
  // checked here.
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

// Uses the same hasher as the key, but over the file's bytes, to notice damage.
std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
  nav::Hasher h;
  h.Bytes(bytes.data(), bytes.size());
  return h.Finish();
}

}  // namespace

// An empty mesh gives an empty vector, which Deserialize refuses as too short.
std::vector<std::uint8_t> NavMeshData::Serialize() const {
  if (!impl_) return {};
  const Impl& d = *impl_;
  Writer w;
  // Just a reservation to avoid regrowing: 256 for the fixed fields and checksum, and 4 per layer
  // for its size. The vector would still grow if that fell short.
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
  // The checksum is computed before its own bytes are appended, so it covers everything ahead of
  // it, tag included.
  w.Value(Checksum(w.bytes));
  // A member is not moved on return by itself, so the move is spelled out to avoid copying the
  // whole buffer.
  return std::move(w.bytes);
}

bool NavMeshData::Deserialize(std::span<const std::uint8_t> bytes, NavMeshData& outData,
                              std::string& outError) {
  // The length test comes first: it keeps the tag comparison inside the buffer and the subtraction
  // for bodySize from wrapping.
  if (bytes.size() < sizeof(kMagic) + sizeof(std::uint64_t) ||
      std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
    outError = "not a navigation mesh file (wrong tag)";
    return false;
  }
  const std::size_t bodySize = bytes.size() - sizeof(std::uint64_t);
  std::uint64_t stored = 0;
  std::memcpy(&stored, bytes.data() + bodySize, sizeof(stored));
  // Checked before any field is parsed, so ordinary damage is reported as such and not as some odd
  // value further in.
  if (stored != Checksum(bytes.first(bodySize))) {
    outError = "checksum mismatch (file damaged or cut short)";
    return false;
  }
  Reader r(bytes.first(bodySize));
  char magic[8];
  // Skips the tag, which was compared above; the length test guarantees these reads succeed.
  for (char& c : magic) r.Value(c);
  auto impl = std::make_shared<Impl>();
  std::uint32_t version = 0;
  // Must come before the other fields, because their layout depends on the version.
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
  if (!nav::ValidateSettings(impl->settings, settingsError)) {
    outError = "stored " + settingsError;
    return false;
  }
  // Positive values are tested first, so the logarithms and the unsigned cast get sensible input.
  // Requiring maxTiles to cover layerCount also bounds the resize below. The 22 bits match Finish:
  // 128 tiles and 32768 polygons take 7 + 15 and just fit.
  if (tilesX <= 0 || tilesZ <= 0 || maxTiles <= 0 || maxPolys <= 0 ||
      nav::Log2(maxTiles) > nav::kMaxTileBits || std::uint32_t(maxTiles) < layerCount ||
      nav::Log2(maxTiles) + nav::Log2(maxPolys) > 22) {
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
    // A layer must at least hold its header, or the copy below would read past its end.
    if (!r.Value(size) || size < sizeof(dtTileCacheLayerHeader) ||
        !r.Bytes(size, impl->layers[i])) {
      outError = fmt::format("layer {} of {} cut short", i, layerCount);
      return false;
    }
    dtTileCacheLayerHeader header;
    // Copied out instead of cast in place, since a byte vector's data need not be read through
    // another type.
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
  // Every byte of the body must be used up; leftovers mean the counts and the contents disagree.
  if (r.pos() != bodySize) {
    outError = "trailing bytes after the last layer";
    return false;
  }
  // The caller's mesh is replaced here, after the last check, so a rejected file leaves it as it
  // was.
  outData.impl_ = std::move(impl);
  return true;
}

}  // namespace tb

#pragma once
// Internal to platform/navigation: the pieces Detour's tile cache needs from its user, and a
// small content hash.
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/math/Types.h"

namespace tb::nav {

// Every walkable polygon carries this flag; the query filters include it.
inline constexpr unsigned short kPolyFlagWalk = 0x01;

// Tile layers are stored as they are: the layers are small and loading stays a copy.
class PassThroughCompressor final : public dtTileCacheCompressor {
 public:
  int maxCompressedSize(int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed,
                    int maxCompressedSize, int* compressedSize) override;
  dtStatus decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer,
                      int maxBufferSize, int* bufferSize) override;
};

// Scratch memory for one tile rebuild, reset before each tile. Grows to the largest tile seen,
// so steady-state carving allocates only what Detour itself allocates for the new tile.
class LinearAllocator final : public dtTileCacheAlloc {
 public:
  explicit LinearAllocator(std::size_t capacity);
  ~LinearAllocator() override;
  void reset() override;
  void* alloc(std::size_t size) override;
  void free(void*) override {}

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t top_ = 0;
  std::size_t highWater_ = 0;
  std::vector<void*> overflow_;  // blocks beyond the buffer, freed at reset
};

// Marks the polygons of each rebuilt tile walkable.
class WalkableFlagsProcess final : public dtTileCacheMeshProcess {
 public:
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
               unsigned short* polyFlags) override;
};

// A 64-bit content hash, fed word by word. Stable across runs and builds.
class Hasher {
 public:
  void Bytes(const void* data, std::size_t size);
  template <class T> void Value(const T& v) { Bytes(&v, sizeof(T)); }
  std::uint64_t Finish() const;

 private:
  std::uint64_t h_ = 0x243F6A8885A308D3ull;
  std::uint64_t length_ = 0;
};

inline const float* Ptr(const Vector3& v) { return &v.x; }
inline Vector3 ToVector3(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace tb::nav

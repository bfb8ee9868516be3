/*
 * Supplies Detour's tile cache with a copying compressor, a scratch allocator and polygon flags,
 * and provides a separate content hash. The allocator hands out slices of one buffer, falls back
 * to malloc when that is full, and takes everything back at reset.
 */
#include "platform/navigation/DetourSupport.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>

#include <cstdlib>

namespace tb::nav {

dtStatus PassThroughCompressor::compress(const unsigned char* buffer, int bufferSize,
                                         unsigned char* compressed, int maxCompressedSize,
                                         int* compressedSize) {
  // On this failure neither the output nor its size is written.
  if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(compressed, buffer, std::size_t(bufferSize));
  *compressedSize = bufferSize;
  return DT_SUCCESS;
}

dtStatus PassThroughCompressor::decompress(const unsigned char* compressed, int compressedSize,
                                           unsigned char* buffer, int maxBufferSize,
                                           int* bufferSize) {
  if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(buffer, compressed, std::size_t(compressedSize));
  *bufferSize = compressedSize;
  return DT_SUCCESS;
}

LinearAllocator::LinearAllocator(std::size_t capacity) : buffer_(capacity) {}

// Overflow blocks come from malloc, so destroying the vector of pointers would not free them.
LinearAllocator::~LinearAllocator() { reset(); }

// Invalidates every block handed out before. The buffer may move when it grows, which is why it
// grows here and not in alloc: a demand of 1000 bytes on a buffer of 800 makes it 1250.
void LinearAllocator::reset() {
  for (void* p : overflow_) std::free(p);
  overflow_.clear();
  // Grow once to the largest tile seen so the next rebuild of it fits in the buffer.
  if (highWater_ > buffer_.size()) buffer_.resize(highWater_ + highWater_ / 4);
  top_ = 0;
  highWater_ = 0;
}

void* LinearAllocator::alloc(std::size_t size) {
  // Rounds up to a multiple of 16, so 20 becomes 32.
  const std::size_t aligned = (size + 15) & ~std::size_t(15);
  // Counts overflow blocks too, so reset sees the whole demand.
  highWater_ += aligned;
  if (top_ + aligned <= buffer_.size()) {
    void* p = buffer_.data() + top_;
    top_ += aligned;
    return p;
  }
  void* p = std::malloc(aligned);
  if (p) overflow_.push_back(p);
  return p;
}

// Polygons of other areas get no flag, so query filters reject them.
void WalkableFlagsProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                                   unsigned short* polyFlags) {
  for (int i = 0; i < params->polyCount; ++i) {
    polyFlags[i] = polyAreas[i] == DT_TILECACHE_WALKABLE_AREA ? kPolyFlagWalk : 0;
  }
}

namespace {
// Each step can be inverted, as the multipliers are odd, so distinct inputs stay distinct.
inline std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return x;
}
inline std::uint64_t Rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
}  // namespace

// Words are cut afresh in each call, so the split matters: 12 bytes at once are a word and a tail
// of 4, but 4 and then 8 are a tail and then a word.
void Hasher::Bytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  length_ += size;
  while (size >= 8) {
    std::uint64_t k;
    std::memcpy(&k, p, 8);
    h_ = Rotl(h_ ^ Mix(k), 27) * 5 + 0x52dce729;
    p += 8;
    size -= 8;
  }
  if (size > 0) {
    std::uint64_t k = 0;
    std::memcpy(&k, p, size);
    // Mixing in the tail size makes one zero byte and two zero bytes feed different words.
    h_ = Rotl(h_ ^ Mix(k ^ (std::uint64_t(size) << 56)), 27) * 5 + 0x52dce729;
  }
}

std::uint64_t Hasher::Finish() const { return Mix(h_ ^ length_); }

}  // namespace tb::nav

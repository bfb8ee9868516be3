#include "platform/math/Random.h"

#include <random>

namespace tb::Random {
namespace {
std::mt19937_64& Engine() {
  static std::mt19937_64 engine(12345);
  return engine;
}
}  // namespace

void InitState(uint64_t seed) { Engine().seed(seed); }

float value() {
  // 24 random bits give every float in [0, 1] on an even grid, 1 included.
  return float(Engine()() >> 40) / float((1u << 24) - 1);
}

float Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}

int Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const uint64_t span = uint64_t(int64_t(maxExclusive) - minInclusive);
  return int(int64_t(minInclusive) + int64_t(Engine()() % span));
}

}  // namespace tb::Random

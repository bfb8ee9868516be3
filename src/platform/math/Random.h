#pragma once
// The one seeded random generator of the program (`--seed`), so headless runs repeat exactly.
#include <cstdint>

namespace tb::Random {

void InitState(uint64_t seed);
// Uniform in [0, 1].
float value();
// Uniform in [minInclusive, maxInclusive].
float Range(float minInclusive, float maxInclusive);
// Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);

}  // namespace tb::Random

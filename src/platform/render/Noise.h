#pragma once
// Deterministic noise for generated textures and terrain: the same inputs give the same values
// on every machine. Values lie in 0..1.
#include <cstdint>

namespace tb {

// Hash of integer lattice coordinates and a seed, in 0..1.
float LatticeHash(int x, int y, uint32_t seed);
// Smoothly interpolated value noise; period (in lattice cells, > 0) makes it tile, 0 = no tiling.
float ValueNoise(float x, float y, uint32_t seed, int period = 0);
// Sum of octaves of value noise, each twice the frequency and `gain` times the weight of the
// one before; normalised back to 0..1.
float FractalNoise(float x, float y, int octaves, uint32_t seed, float gain = 0.5f, int period = 0);

}  // namespace tb

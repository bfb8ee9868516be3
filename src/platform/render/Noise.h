#pragma once
// Deterministic noise for generated textures and terrain: the same inputs give the same values
// on every machine. Values lie in 0..1.
#include <cstdint>
#include <span>

namespace tb {

// Hash of integer lattice coordinates and a seed, in 0..1.
float LatticeHash(int x, int y, uint32_t seed);
// Smoothly interpolated value noise; period (in lattice cells, > 0) makes it tile, 0 = no tiling.
float ValueNoise(float x, float y, uint32_t seed, int period = 0);
// Sum of octaves of value noise, each twice the frequency and `gain` times the weight of the
// one before; normalised back to 0..1.
float FractalNoise(float x, float y, int octaves, uint32_t seed, float gain = 0.5f, int period = 0);
// FractalNoise(xs[i], ys[j], ...) for every pair, into out[j * xs.size() + i] (out holds
// xs.size() * ys.size() values), equal to the value of each call. Tiling only (period > 0):
// the lattice is hashed once per octave and the cell and fade of each column and row computed
// once, which makes a texture's worth of samples several times cheaper than one call each.
void FractalNoiseGrid(std::span<const float> xs, std::span<const float> ys, int octaves, uint32_t seed, float gain,
                      int period, std::span<float> out);

}  // namespace tb

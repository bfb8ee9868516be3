/*
 * Computes textures pixel by pixel: each maker gets a texture from New, derives a colour from
 * position, noise or distance, and returns the filled texture. Surface patterns use the repeating
 * wrap mode, while the disc, puff, glow, ring and rounded square clamp at their borders and carry
 * their shape in alpha. Mix, Scale and Smooth are the shared colour and ramp helpers. Randomness
 * comes from the seeded lattice noise, so equal arguments give equal pixels.
 */
#include "platform/render/ProceduralTextures.h"

#include "platform/render/Noise.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tb {
namespace {

// The defaults serve surfaces that repeat. Makers of single shapes pass Clamp, since with Repeat
// filtering at a border would blend in the opposite edge.
TexturePtr New(std::string name, int w, int h, TextureFilter filter = TextureFilter::Trilinear,
               TextureWrap wrap = TextureWrap::Repeat) {
  return std::make_shared<Texture>(std::move(name), TextureSettings{w, h, wrap, filter});
}

Color Mix(const Color& a, const Color& b, float t) {
  // Clamping lets callers pass a raw ratio or noise value without overshooting either colour.
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Alpha is left alone and nothing is clamped, so a factor above 1 brightens.
Color Scale(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }
float Smooth(float e0, float e1, float x) {
  // With e0 above e1 the ramp falls instead of rising: Smooth(0.12, 0.05, x) is 0 at x = 0.12 and
  // 1 at x = 0.05.
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

TexturePtr MakeSolidTexture(const Color& color, int size, std::string name) {
  auto t = New(std::move(name), size, size, TextureFilter::Bilinear);
  t->Fill(color);
  return t;
}

TexturePtr MakeCheckerTexture(const Color& a, const Color& b, int size, int cells, std::string name) {
  auto t = New(std::move(name), size, size, TextureFilter::Nearest);
  // Both guards keep the divisor at 1 or more, even for zero cells or more cells than pixels. The
  // division rounds down, so size 64 with 8 cells gives 8 pixels each, but size 10 with 3 cells
  // gives 3 pixels and a cut fourth cell.
  const int cell = std::max(1, size / std::max(1, cells));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) t->SetPixel(x, y, ((x / cell + y / cell) % 2) ? b : a);
  return t;
}

TexturePtr MakeNoiseTexture(const NoiseTextureSettings& s, std::string name) {
  auto t = New(std::move(name), s.size, s.size);
  // Scales pixels so that the texture spans exactly s.cells lattice cells. The same number is
  // passed as the period below, which makes the right edge continue into the left one.
  const float k = float(s.cells) / s.size;
  for (int y = 0; y < s.size; ++y)
    for (int x = 0; x < s.size; ++x)
      t->SetPixel(x, y, Mix(s.low, s.high, FractalNoise(x * k, y * k, s.octaves, s.seed, 0.5f, s.cells)));
  return t;
}

// Paints three noise layers over a base colour: where a layer's noise passes its threshold, its
// colour covers what lies beneath. The pattern picks the palette and, for Urban, block sampling
// and fewer octaves.
TexturePtr MakeCamouflageTexture(CamoPattern pattern, int size, uint32_t seed, std::string name) {
  struct Palette { Color base, c1, c2, c3; };
  Palette p;
  const char* defaultName = "";
  switch (pattern) {
    case CamoPattern::Green:
      p = {{0.34f, 0.37f, 0.21f}, {0.20f, 0.26f, 0.14f}, {0.36f, 0.28f, 0.18f}, {0.11f, 0.11f, 0.09f}};
      defaultName = "CamoGreen";
      break;
    case CamoPattern::Desert:
      p = {{0.76f, 0.66f, 0.46f}, {0.62f, 0.50f, 0.33f}, {0.46f, 0.35f, 0.23f}, {0.86f, 0.79f, 0.62f}};
      defaultName = "CamoDesert";
      break;
    case CamoPattern::Winter:
      p = {{0.90f, 0.91f, 0.92f}, {0.72f, 0.74f, 0.76f}, {0.47f, 0.49f, 0.52f}, {0.26f, 0.27f, 0.29f}};
      defaultName = "CamoWinter";
      break;
    case CamoPattern::Urban:
      p = {{0.58f, 0.59f, 0.60f}, {0.40f, 0.41f, 0.43f}, {0.75f, 0.76f, 0.77f}, {0.18f, 0.19f, 0.20f}};
      defaultName = "CamoUrban";
      break;
  }
  // An empty name falls back to the pattern's own name.
  auto t = New(name.empty() ? defaultName : std::move(name), size, size);
  const int period = 4;
  const float k = float(period) / size;
  // One block is a 32nd of the texture, 8 pixels at size 256; below 32 pixels the guard keeps it
  // at 1, as i is divided by it.
  const int block = std::max(1, size / 32);
  // The higher the threshold, the less of the noise passes it, so the last colour tends to cover
  // the least.
  const float thresholds[3] = {0.53f, 0.56f, 0.62f};
  const Color layers[3] = {p.c1, p.c2, p.c3};
  const bool urban = pattern == CamoPattern::Urban;
  // Urban is blocky: the noise is sampled at the corner of each block.
  std::vector<float> samples(static_cast<size_t>(size));
  // One array serves both axes because the texture is square. For Urban at size 256, pixels 8 to
  // 15 all sample 8 * 4 / 256 = 0.125, so a block has one noise value.
  for (int i = 0; i < size; ++i) samples[size_t(i)] = urban ? float((i / block) * block) * k : float(i) * k;
  std::vector<float> noise[3];
  for (int l = 0; l < 3; ++l) {
    noise[l].resize(size_t(size) * size_t(size));
    // Layers step the seed by 31 and octaves by 101, so no two layers share a lattice: their
    // offsets are 0, 101, 202, 303, then 31, 132 and so on, then 62, 163 and so on.
    FractalNoiseGrid(samples, samples, urban ? 2 : 4, seed + 31u * l, 0.45f, period, noise[l]);
  }
  const float edge = urban ? 0.0f : 0.012f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Row by row, as FractalNoiseGrid lays out its values.
      const size_t at = size_t(y) * size_t(size) + size_t(x);
      Color c = p.base;
      for (int l = 0; l < 3; ++l) c = Mix(c, layers[l], Smooth(thresholds[l] - edge, thresholds[l] + edge, noise[l][at]));
      // A little grain so large blotches do not look flat.
      c = Scale(c, 0.95f + 0.1f * LatticeHash(x, y, seed + 7));
      t->SetPixel(x, y, c);
    }
  }
  return t;
}

TexturePtr MakeTrackLinkTexture(int w, int h, std::string name) {
  auto t = New(std::move(name), w, h);
  const Color gap{0.06f, 0.06f, 0.06f}, plate{0.27f, 0.26f, 0.25f}, bar{0.40f, 0.39f, 0.37f};
  const Color guide{0.16f, 0.16f, 0.15f}, pin{0.33f, 0.32f, 0.30f};
  for (int y = 0; y < h; ++y) {
    const float v = (y + 0.5f) / h;
    for (int x = 0; x < w; ++x) {
      const float u = (x + 0.5f) / w;
      // The tests below run in painting order and a later one overwrites an earlier one: the guide
      // slot cuts through the grouser bar because it comes after it.
      Color c = plate;
      if (v > 0.36f && v < 0.56f) c = Mix(bar, plate, std::fabs(v - 0.44f) / 0.14f);  // grouser, lit on its top
      if (u > 0.43f && u < 0.57f && v > 0.2f && v < 0.8f) c = guide;                  // guide horn slot
      if (v < 0.09f || v > 0.93f) c = gap;                                              // hinge gap
      if ((v < 0.16f && v >= 0.09f) && (u < 0.12f || u > 0.88f)) c = pin;               // pin ends
      // Distance to the nearer side; the outer 8 % of the width darkens down to 75 %.
      const float edge = std::min(u, 1.0f - u);
      c = Scale(c, 0.75f + 0.25f * Smooth(0.0f, 0.08f, edge));
      // u and v span 16 cells and the period is 16, so the wear joins up when the texture repeats.
      const float wear = ValueNoise(u * 16, v * 16, 13, 16);
      c = Scale(c, 0.9f + 0.2f * wear);
      t->SetPixel(x, y, c);
    }
  }
  return t;
}

TexturePtr MakeTerrainDetailTexture(int size, uint32_t seed, std::string name) {
  auto t = New(std::move(name), size, size);
  const int period = 16;
  const float k = float(period) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The noise is centred on zero, so this term keeps v within 0.39..0.61, and the grain below
      // adds at most 0.04 either way.
      float v = 0.5f + 0.22f * (FractalNoise(x * k, y * k, 4, seed, 0.55f, period) - 0.5f);
      // Fine grain.
      v += 0.08f * (LatticeHash(x, y, seed + 3) - 0.5f);
      // Pebbles: a few bright and dark spots.
      const float pebble = ValueNoise(x * k * 6, y * k * 6, seed + 5, period * 6);
      if (pebble > 0.82f) v += 0.18f * Smooth(0.82f, 0.9f, pebble);
      // The reversed ramp darkens more as the noise nears 0.05 and stays full below that.
      if (pebble < 0.12f) v -= 0.15f * Smooth(0.12f, 0.05f, pebble);
      // Grass strokes: short streaks along y.
      const float stroke = ValueNoise(x * k * 24, y * k * 5, seed + 9, period * 24);
      if (stroke > 0.75f) v -= 0.12f * Smooth(0.75f, 0.9f, stroke);
      t->SetPixel(x, y, {v, v, v, 1});
    }
  }
  return t;
}

TexturePtr MakeBrickTexture(int size, uint32_t seed, std::string name) {
  auto t = New(std::move(name), size, size);
  const int rows = 8, perRow = 4;
  const float mortar = 0.06f;
  const Color brick{0.55f, 0.30f, 0.22f}, brick2{0.65f, 0.40f, 0.30f}, mortarC{0.72f, 0.70f, 0.65f};
  for (int y = 0; y < size; ++y) {
    const float fy = float(y) / size * rows;
    const int row = int(fy);
    for (int x = 0; x < size; ++x) {
      // Odd rows shift by half a brick, so fx runs from 0.5 to almost 4.5 there.
      const float fx = float(x) / size * perRow + (row % 2 ? 0.5f : 0.0f);
      const int col = int(std::floor(fx));
      const float bx = fx - std::floor(fx), by = fy - row;
      // A brick is a quarter of the texture wide but an eighth high, so the vertical share is
      // doubled to give joints of equal thickness: 0.06 / 4 = 0.12 / 8 = 0.015 of the size.
      const bool isMortar = bx < mortar || by < mortar * 2;
      Color c = isMortar ? mortarC
                         : Mix(brick, brick2, LatticeHash(((col % perRow) + perRow) % perRow, row, seed));
      c = Scale(c, 0.9f + 0.2f * ValueNoise(x * 0.25f, y * 0.25f, seed + 1, size / 4));
      t->SetPixel(x, y, c);
    }
  }
  return t;
}

TexturePtr MakeRoofTileTexture(int size, uint32_t seed, std::string name) {
  auto t = New(std::move(name), size, size);
  const int rows = 8, perRow = 8;
  const Color tile{0.50f, 0.22f, 0.16f}, tile2{0.40f, 0.18f, 0.14f};
  for (int y = 0; y < size; ++y) {
    const float fy = float(y) / size * rows;
    const int row = int(fy);
    const float by = fy - row;
    for (int x = 0; x < size; ++x) {
      const float fx = float(x) / size * perRow + (row % 2 ? 0.5f : 0.0f);
      const float bx = fx - std::floor(fx);
      // In odd rows the tile cut by the right edge has column 8, which wraps to 0 and so gets the
      // same colour as its other half at the left edge.
      const int col = ((int(std::floor(fx)) % perRow) + perRow) % perRow;
      // Each tile is a half cylinder: darker at its sides and at its lower edge (the overlap).
      float shade = 0.65f + 0.35f * std::sin(bx * 3.14159f);
      // Shade climbs from 70 % to full over the first quarter of the row.
      shade *= 0.7f + 0.3f * Smooth(0.0f, 0.25f, by);
      Color c = Scale(Mix(tile, tile2, LatticeHash(col, row, seed)), shade);
      t->SetPixel(x, y, c);
    }
  }
  return t;
}

TexturePtr MakeCircleTexture(int size, std::string name) {
  auto t = New(std::move(name), size, size, TextureFilter::Bilinear, TextureWrap::Clamp);
  const float r = size * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Measured from the pixel's centre, so the rim fades over one pixel: at size 64, a distance
      // of 31.5 gives alpha 0.5.
      const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
      t->SetPixel(x, y, {1, 1, 1, std::clamp(r - d, 0.0f, 1.0f)});
    }
  return t;
}

TexturePtr MakePuffTexture(int size, std::string name) {
  auto t = New(std::move(name), size, size, TextureFilter::Bilinear, TextureWrap::Clamp);
  const float r = size * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = (x + 0.5f - r) / r, dy = (y + 0.5f - r) / r;
      // The edge wanders with the noise, so a cloud of puffs does not look like a cloud of discs.
      const float lump = FractalNoise(x * 6.0f / size, y * 6.0f / size, 3, 71, 0.5f, 6);
      // Noise scales the distance by 0.8 to 1.15, so a low value pushes the edge out and a high
      // one pulls it in. Half way out with lump 0.5, d is 0.4875, k about 0.76 and alpha about
      // 0.49.
      const float d = std::sqrt(dx * dx + dy * dy) * (0.8f + 0.35f * lump);
      const float k = std::clamp(1.0f - d * d, 0.0f, 1.0f);
      const float shade = 0.82f + 0.18f * lump;
      t->SetPixel(x, y, {shade, shade, shade, k * k * (0.7f + 0.3f * lump)});
    }
  return t;
}

TexturePtr MakeGlowTexture(int size, std::string name) {
  auto t = New(std::move(name), size, size, TextureFilter::Bilinear, TextureWrap::Clamp);
  const float r = size * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
      const float halo = std::clamp(1.0f - d, 0.0f, 1.0f);
      // A narrow bell over the wide halo: it is 1 at the centre, about 0.32 at a quarter of the
      // radius and practically 0 at the rim.
      const float core = std::exp(-d * d * 18.0f);
      // The core burns white whatever the tint: the colour channels carry it.
      const float c = std::clamp(0.55f + core, 0.0f, 1.0f);
      t->SetPixel(x, y, {c, c, c, std::clamp(halo * halo + core, 0.0f, 1.0f)});
    }
  t->SetAdditive(true);
  return t;
}

TexturePtr MakeRingTexture(int size, float thickness, std::string name) {
  auto t = New(std::move(name), size, size, TextureFilter::Bilinear, TextureWrap::Clamp);
  // Thickness is a share of the radius: 0.25 at size 64 puts the inner edge at 24 of 32 pixels,
  // and 1 leaves no hole.
  const float r = size * 0.5f, inner = r * (1.0f - std::clamp(thickness, 0.0f, 1.0f));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
      // The smaller of the distances to the two edges is positive just between them, so both edges
      // get a one-pixel fade.
      t->SetPixel(x, y, {1, 1, 1, std::clamp(std::min(r - d, d - inner), 0.0f, 1.0f)});
    }
  return t;
}

TexturePtr MakeRoundedRectTexture(int size, int radius, std::string name) {
  auto t = New(std::move(name), size, size, TextureFilter::Bilinear, TextureWrap::Clamp);
  // Limiting the radius to half the size turns larger values into a full circle.
  const float h = size * 0.5f, rad = std::clamp(float(radius), 0.0f, h);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Signed distance to a rounded square.
      const float qx = std::fabs(x + 0.5f - h) - (h - rad), qy = std::fabs(y + 0.5f - h) - (h - rad);
      const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
      // The second term counts inside the corner centres, where outside is 0. At size 32 and
      // radius 8, a pixel in the middle of the left border has qx = 7.5 and d = -0.5, hence full
      // alpha, while the corner pixel has d of about 2.6 and alpha 0.
      const float d = outside + std::min(std::max(qx, qy), 0.0f) - rad;
      t->SetPixel(x, y, {1, 1, 1, std::clamp(0.5f - d, 0.0f, 1.0f)});
    }
  return t;
}

}  // namespace tb

/*
 * Checks the generated textures, the Texture pixel store, Material's named slots and
 * AssetLibrary's create-on-first-use lookup. The two helpers reduce a texture to one number, its
 * average brightness or the harshness of its wrap edge, so procedural output is judged by
 * thresholds instead of stored pictures. The Texture tests write through SetPixel and read back
 * through GetPixel, which exposes the rounding to bytes in between. The material and library tests
 * compare shared pointers, where equality means the same object and not an equal copy.
 */
#include "platform/log/Log.h"
#include "platform/render/AssetLibrary.h"
#include "platform/render/Material.h"
#include "platform/render/ProceduralTextures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tb {
namespace {

// Steps through the RGBA bytes four at a time, weighs red, green and blue equally and leaves alpha
// out. The result runs from 0 to 1; the texture needs at least one pixel, or the division is by
// zero.
float MeanLuma(const Texture& t) {
  double sum = 0;
  for (size_t i = 0; i < t.pixels().size(); i += 4) sum += (t.pixels()[i] + t.pixels()[i + 1] + t.pixels()[i + 2]) / 3.0;
  return float(sum / (t.pixels().size() / 4) / 255.0);
}

// Largest colour step across the texture's wrap edges compared to steps inside it.
float SeamRatio(const Texture& t) {
  auto diff = [&](int x0, int y0, int x1, int y1) {
    const Color a = t.GetPixel(x0, y0), b = t.GetPixel(x1, y1);
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
  };
  // Both sums run over the rows. At width 128 the seam is the step from column 127 to column 0,
  // and the inside step is from column 63 to column 64.
  double seam = 0, inside = 0;
  for (int i = 0; i < t.height(); ++i) {
    seam += diff(t.width() - 1, i, 0, i);
    inside += diff(t.width() / 2 - 1, i, t.width() / 2, i);
  }
  // The floor keeps a texture with no step in its middle from dividing by zero. A flat colour
  // gives 0 / 1e-6 = 0 and so passes a seam limit, which is why the caller also counts distinct
  // pixels.
  return float(seam / std::max(1e-6, inside));
}

TEST(ProceduralTextures, DeterministicTileableAndVaried) {
  struct Case {
    const char* name;
    TexturePtr (*make)();
  };
  const Case cases[] = {
      {"camo green", [] { return MakeCamouflageTexture(CamoPattern::Green, 128, 3); }},
      {"camo desert", [] { return MakeCamouflageTexture(CamoPattern::Desert, 128, 3); }},
      {"camo winter", [] { return MakeCamouflageTexture(CamoPattern::Winter, 128, 3); }},
      {"camo urban", [] { return MakeCamouflageTexture(CamoPattern::Urban, 128, 3); }},
      {"noise", [] { return MakeNoiseTexture({.size = 128}); }},
      {"terrain detail", [] { return MakeTerrainDetailTexture(128); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two separate calls with the same arguments, so equal pixels show that the result depends on
    // nothing but them.
    const TexturePtr a = c.make(), b = c.make();
    EXPECT_EQ(a->pixels(), b->pixels());
    EXPECT_LT(SeamRatio(*a), 3.0f) << "wrap edge no harsher than the middle";
    int distinct = 0;
    // Compares the red byte alone with the first pixel's. At 128 x 128 there are 16384 pixels, so
    // more than 4096 must differ.
    for (size_t i = 4; i < a->pixels().size(); i += 4) distinct += a->pixels()[i] != a->pixels()[0];
    EXPECT_GT(distinct, int(a->pixels().size() / 4 / 4)) << "not a flat colour";
  }
  // Detail maps multiply around 1 ("x2"): mean close to grey.
  EXPECT_NEAR(MeanLuma(*MakeTerrainDetailTexture(128)), 0.5f, 0.06f);
  // Palettes differ: winter is bright, green is dark.
  EXPECT_GT(MeanLuma(*MakeCamouflageTexture(CamoPattern::Winter, 64)), 0.6f);
  EXPECT_LT(MeanLuma(*MakeCamouflageTexture(CamoPattern::Green, 64)), 0.4f);
}

TEST(ProceduralTextures, TrackLinkAndShapes) {
  const TexturePtr link = MakeTrackLinkTexture(64, 64);
  // The hinge gap at the link's end is darker than its plate.
  EXPECT_LT(link->GetPixel(5, 1).r, link->GetPixel(5, 40).r);
  const TexturePtr circle = MakeCircleTexture(64);
  EXPECT_EQ(circle->GetPixel(32, 32).a, 1.0f);
  EXPECT_EQ(circle->GetPixel(0, 0).a, 0.0f);
  EXPECT_EQ(circle->wrap(), TextureWrap::Clamp);
  const TexturePtr ring = MakeRingTexture(64, 0.25f);
  EXPECT_EQ(ring->GetPixel(32, 32).a, 0.0f);
  EXPECT_EQ(ring->GetPixel(32, 60).a, 1.0f);
}

TEST(Texture, SizeLimitsAndVersions) {
  // The capture has to exist before the texture does, because the constructor logs the message
  // checked below. Echo is off just around it, to keep the expected message out of the test
  // output.
  log::Capture capture;
  log::SetEchoToStderr(false);
  Texture t("huge", {.width = 100000, .height = 0});
  log::SetEchoToStderr(true);
  EXPECT_EQ(t.width(), 8192);
  EXPECT_EQ(t.height(), 1);
  EXPECT_TRUE(capture.Contains("Texture 'huge'"));
  const uint64_t v = t.version();
  t.SetPixel(-1, 0, {1, 0.5f, 0, 1});  // wraps to the last column
  EXPECT_GT(t.version(), v);
  // 0.5 * 255 = 127.5 is stored as 128 and reads back as about 0.502, hence a tolerance of one
  // byte step.
  EXPECT_NEAR(t.GetPixel(8191, 0).g, 0.5f, 1.0f / 255);
}

TEST(Texture, ChannelsRoundToTheNearestByteHalvesUp) {
  // Every channel value on the 1/255 steps, a tie and the floats either side of each tie, the
  // range's ends, values outside it and NaN; then an even sweep.
  std::vector<float> values = {-1.0f, -0.0f, 0.0f, 1.0f, 1.5f, std::nanf("")};
  for (int k = 0; k < 255; ++k) {
    // For k = 127 the tie is 127.5 / 255 = 0.5, which must become 128, while the float just below
    // it may still round to 127.
    const float tie = (float(k) + 0.5f) / 255.0f;
    values.insert(values.end(), {float(k) / 255.0f, std::nextafter(tie, 0.0f), tie, std::nextafter(tie, 1.0f)});
  }
  for (int i = 0; i <= 100000; ++i) values.push_back(float(i) / 100000.0f);
  Texture t("channels", {.width = 1, .height = 1});
  for (float v : values) {
    t.SetPixel(0, 0, {v, v, v, v});
    // NaN is handled first because clamp would pass it through and lround has no defined result
    // for it. lround takes halves away from zero, which is upwards once the value is clamped to
    // 0..1.
    const long expected = std::isnan(v) ? 0 : std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f);
    ASSERT_EQ(std::lround(t.GetPixel(0, 0).r * 255.0f), expected) << "for " << v;
  }
}

TEST(Material, SlotsByName) {
  auto shared = std::make_shared<Material>("track");
  const TexturePtr tex = MakeTrackLinkTexture();
  shared->SetMainTexture(tex);
  EXPECT_EQ(shared->texture("_MainTex"), tex);
  EXPECT_EQ(shared->textureOffset("_MainTex"), Vector2(0, 0));
  EXPECT_EQ(shared->textureScale("_BumpMap"), Vector2(1, 1));
  EXPECT_FALSE(shared->texture("_BumpMap"));
  // Reading a default offset, scale or texture from an unset slot must not create that slot, so
  // this check comes after the reads.
  EXPECT_FALSE(shared->HasSlot("_BumpMap"));
  // An instance changes alone.
  const MaterialPtr mine = shared->Clone();
  EXPECT_EQ(mine->name(), "track (Instance)");
  mine->SetTextureOffset("_MainTex", {0.25f, -3});
  // Filling a second slot must leave the offset already set on the first one as it was.
  mine->SetTextureOffset("_DetailTex", {1, 1});
  EXPECT_EQ(mine->textureOffset("_MainTex"), Vector2(0.25f, -3));
  EXPECT_EQ(shared->textureOffset("_MainTex"), Vector2(0, 0));
  EXPECT_EQ(mine->texture("_MainTex"), tex) << "the texture is shared, not copied";
}

TEST(AssetLibrary, BuiltinsAreMadeOnFirstUse) {
  AssetLibrary lib;
  lib.AddBuiltins();
  EXPECT_TRUE(lib.HasMesh("Cube"));
  const MeshPtr cube = lib.FindMesh("Cube");
  ASSERT_TRUE(cube);
  EXPECT_EQ(cube, lib.FindMesh("Cube")) << "made once, then shared";
  EXPECT_EQ(cube->triangleCount(), 12u);
  EXPECT_TRUE(lib.FindTexture("CamoDesert"));
  EXPECT_TRUE(lib.FindMaterial("Default"));
  EXPECT_FALSE(lib.FindMesh("NoSuchMesh"));
  int made = 0;
  // The counter shows when the generator runs: not on registration, once on the first lookup, and
  // not again on the second.
  lib.AddMeshGenerator("Hull", [&made] {
    ++made;
    return std::make_shared<Mesh>("Hull");
  });
  EXPECT_EQ(made, 0);
  lib.FindMesh("Hull");
  lib.FindMesh("Hull");
  EXPECT_EQ(made, 1);
  lib.Clear(false);
  EXPECT_FALSE(lib.HasMesh("Cube"));
  // The shared instance is separate from the local library, so clearing that one leaves these
  // built-ins in place.
  EXPECT_TRUE(AssetLibrary::Instance().HasTexture("TrackLink"));
}

}  // namespace
}  // namespace tb

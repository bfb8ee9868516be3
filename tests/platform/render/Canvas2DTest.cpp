/*
 * Records shapes into a Canvas2D and inspects the vertices, indices and batches it gathers,
 * without drawing to a screen. Begin comes before the draws and, when called again, starts a fresh
 * recording; the clip, matrix and transform in force at a draw apply to it. A plain rect becomes
 * four vertices in draw order, so dividing a vertex number by 4 tells which rect it came from.
 * Measure judges fills and slices by area and centroid, however they were cut into triangles.
 * MergeDraws is a later step that joins batches and renumbers the texture and matrix slots in a
 * new set of vertices.
 */
#include "platform/render/Canvas2D.h"
#include "platform/render/ProceduralTextures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tb {
namespace {

// Area and centroid of everything recorded (triangles in screen space).
struct Coverage {
  float area = 0;
  Vector2 centroid{0};
};
Coverage Measure(const Canvas2D& c) {
  Coverage out;
  Vector2 weighted(0);
  for (size_t t = 0; t < c.indices().size(); t += 3) {
    const Vector2 a = c.vertices()[c.indices()[t]].position, b = c.vertices()[c.indices()[t + 1]].position,
                  d = c.vertices()[c.indices()[t + 2]].position;
    // Half the absolute cross product, so winding does not matter. Overlapping triangles count
    // twice, which makes an overlap show up as too much area.
    const float area = std::fabs((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)) * 0.5f;
    out.area += area;
    weighted += (a + b + d) / 3.0f * area;
  }
  // With nothing drawn the centroid stays at zero instead of becoming NaN.
  if (out.area > 0) out.centroid = weighted / out.area;
  return out;
}

TEST(Canvas2D, RectsBatchByClipAndGatherTextures) {
  Canvas2D c;
  c.Begin(800, 600);
  const TexturePtr tex = MakeCircleTexture(16);
  c.DrawRect({0, 0, 10, 10}, Color::White());
  c.DrawRect({20, 0, 10, 10}, {1, 0, 0, 1});
  c.DrawRect({40, 0, 10, 10}, Color::White(), tex.get());
  ASSERT_EQ(c.batches().size(), 1u) << "plain colour and a texture share a batch";
  EXPECT_EQ(c.batches()[0].textureCount, 1);
  EXPECT_EQ(c.vertices()[0].texture, kCanvasUntextured);
  // Vertex 8 is the first of the third rect, and its texture is the first one in the batch, hence
  // slot 0.
  EXPECT_EQ(c.vertices()[8].texture, 0u);
  c.PushClipRect({0, 0, 100, 100});
  c.DrawRect({60, 0, 10, 10}, Color::White(), tex.get());
  c.PushClipRect({50, 50, 100, 100});
  // Pushing a clip opens no batch by itself: the last batch keeps the first clip until something
  // is drawn under the new one.
  EXPECT_EQ(c.batches().back().clip, Rect(0, 0, 100, 100));
  c.DrawRect({60, 60, 10, 10}, Color::White(), tex.get());
  EXPECT_EQ(c.batches().back().clip, Rect(50, 50, 50, 50)) << "nested clips intersect";
  c.PopClipRect();
  c.PopClipRect();
  // No clip is in force here, so a visible rect would need a fourth batch. The five visible rects
  // make the 10 triangles.
  c.DrawRect({0, 0, 1, 1}, Color::Clear());
  EXPECT_EQ(c.batches().size(), 3u) << "fully transparent draws are dropped";
  EXPECT_EQ(c.triangleCount(), 10u);
  // Vertex 1 is the top-left corner: a quad starts at the bottom-left and goes up first, which
  // puts the top-right corner at vertex 2.
  const CanvasVertex& v = c.vertices()[1];
  EXPECT_EQ(v.position, Vector2(0, 10));
  EXPECT_EQ(c.vertices()[4].color, PackColor({1, 0, 0, 1}));
  EXPECT_EQ(PackColor({1, 0, 0, 1}), 0xFF0000FFu);
}

// Alternating textures: each batch holds up to its slot count, a texture seen again reuses its
// slot, and additive textures are marked per vertex.
TEST(Canvas2D, BatchesGatherTexturesUpToTheirSlots) {
  // The batches hold raw pointers, so this vector keeps the textures alive while they are
  // compared.
  std::vector<TexturePtr> textures;
  for (int i = 0; i < 10; ++i) textures.push_back(MakeSolidTexture({0.1f * float(i), 0, 0, 1}));
  textures[3]->SetAdditive(true);
  struct Case {
    int slots;
    size_t batches;
  };
  // The 20 draws go through textures 0..9 twice. One slot forces a batch per draw and two slots
  // pair them up; eight slots hold 0..7, then 8, 9, 0..5, then 6..9.
  for (const Case& k : {Case{1, 20}, Case{2, 10}, Case{8, 3}}) {
    Canvas2D c;
    c.SetTextureSlots(k.slots);
    c.Begin(800, 600);
    for (int round = 0; round < 2; ++round)
      for (const TexturePtr& t : textures) c.DrawRect({0, 0, 4, 4}, Color::White(), t.get());
    EXPECT_EQ(c.batches().size(), k.batches) << k.slots << " slots";
    for (const CanvasBatch& b : c.batches()) {
      EXPECT_LE(b.textureCount, k.slots);
      for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i) {
        const CanvasVertex& v = c.vertices()[c.indices()[i]];
        // The low four bits are the slot within the batch; the additive mark sits above them and
        // has to be masked off.
        const uint32_t slot = v.texture & 15u;
        ASSERT_LT(int(slot), b.textureCount);
        // Quad q drew texture q mod 10: the vertex's slot must hold that one.
        const size_t drawn = (c.indices()[i] / 4) % textures.size();
        EXPECT_EQ(b.textures[slot], textures[drawn].get());
        EXPECT_EQ((v.texture & kCanvasAdditive) != 0, drawn == 3);
      }
    }
  }
}

// Batches join into draws while clip and depth testing agree and the textures and matrices fit;
// each vertex then names its texture and matrix by the draw's slots.
TEST(Canvas2D, MergedDrawsKeepEachVertexsTextureAndMatrix) {
  const TexturePtr a = MakeSolidTexture({1, 0, 0, 1}), b = MakeSolidTexture({0, 1, 0, 1});
  Canvas2D c;
  c.Begin(800, 600);
  c.DrawRect({0, 0, 4, 4}, Color::White(), a.get());  // draw 0: screen
  for (int i = 0; i < 40; ++i) {                       // draws 1, 2: 40 world labels, 32 matrices a draw
    // The matrices differ, so no two labels can share a matrix slot, and the true asks for depth
    // testing, which keeps labels apart from screen rects.
    c.SetMatrix(Matrix4(float(i + 1)), true);
    c.DrawRect({0, 0, 1, 1}, Color::White(), i % 2 ? a.get() : b.get());
  }
  c.ResetMatrix();
  // This matches draw 0 in state but cannot join it, because the labels lie between them and the
  // drawing order must hold.
  c.DrawRect({0, 0, 4, 4}, Color::White());  // draw 3: screen again
  c.PushClipRect({0, 0, 10, 10});
  c.DrawRect({0, 0, 4, 4}, Color::White(), b.get());  // draw 4: clipped
  c.PopClipRect();
  std::vector<CanvasVertex> vertices;
  std::vector<CanvasDraw> draws;
  // The merged vertices keep the recorded numbering, so the canvas's own indices serve both sets;
  // only the texture field is read from the merged one below.
  c.MergeDraws(vertices, draws);
  ASSERT_EQ(draws.size(), 5u);
  EXPECT_EQ(draws[1].matrixCount, kCanvasMatrixSlots);
  EXPECT_EQ(draws[2].matrixCount, 40 - kCanvasMatrixSlots);
  EXPECT_TRUE(draws[1].depthTest && draws[2].depthTest && !draws[3].depthTest);
  EXPECT_TRUE(draws[4].clipped);
  uint32_t covered = 0;
  for (const CanvasDraw& d : draws) {
    // Draws must follow one another in the index buffer without gap or overlap; together with the
    // final total this proves that no triangle is lost or drawn twice.
    EXPECT_EQ(d.firstIndex, covered);
    covered += d.indexCount;
    for (uint32_t i = d.firstIndex; i < d.firstIndex + d.indexCount; ++i) {
      const uint32_t v = c.indices()[i], t = vertices[v].texture;
      const uint32_t slot = t & 15u, matrix = t >> kCanvasMatrixShift;
      ASSERT_LT(int(matrix), d.matrixCount);
      // Leads from the draw's slot back to the recorded matrix number. Screen space is recorded as
      // -1 and takes up a slot too.
      const int recordedMatrix = d.matrices[matrix];
      const uint32_t recordedSlot = c.vertices()[v].texture & 15u;
      // The vertex's quad: 0 the first screen rect, 1..40 the labels, then the last two.
      const int quad = int(v / 4);
      EXPECT_EQ(recordedMatrix, quad >= 1 && quad <= 40 ? quad - 1 : -1) << "quad " << quad;
      if (quad == 41) {
        EXPECT_EQ(slot, kCanvasUntextured);
      } else {
        ASSERT_LT(int(slot), d.textureCount);
        // Label quad q was drawn with i = q - 1, and odd i used texture a: quad 2 has i = 1 and so
        // expects a.
        const Texture* expected = quad == 0 ? a.get() : quad == 42 ? b.get() : (quad - 1) % 2 ? a.get() : b.get();
        EXPECT_EQ(d.textures[slot], expected) << "quad " << quad << " recorded slot " << recordedSlot;
      }
    }
  }
  EXPECT_EQ(covered, c.indices().size());
}

TEST(Canvas2D, RotationAndTransform) {
  Canvas2D c;
  c.Begin(800, 600);
  // About the centre (1, 1) the corner (0, 0) is the offset (-1, -1), which a quarter turn makes
  // (1, -1), giving (2, 0).
  c.DrawRotatedRect({0, 0, 2, 2}, 90, {0.5f, 0.5f}, Color::White());
  // Turned a quarter counter-clockwise about its centre: bottom-left goes to bottom-right.
  EXPECT_NEAR(glm::length(c.vertices()[0].position - Vector2(2, 0)), 0, 1e-5);
  c.Begin(800, 600);
  // Scaling comes before the shift: the top-right corner (2, 2) becomes (4, 6) and then (104, 56).
  // The other order would scale the shift as well.
  c.SetTransform(Affine2D::RotateAbout({0, 0}, 0, {2, 3}).Then({{1, 0}, {0, 1}, {100, 50}}));
  c.DrawRect({1, 1, 1, 1}, Color::White());
  EXPECT_EQ(c.vertices()[2].position, Vector2(104, 56));
}

TEST(Canvas2D, FillAmountsCoverTheirShare) {
  struct Case {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float area;  // share of the rect
  };
  // The radial amounts are stops where swept angle and covered area are the same share. In between
  // they differ: 36 of 360 degrees about the centre of a square cover about 9.1%, not 10%.
  const Case cases[] = {
      {"horizontal 30%", FillMethod::Horizontal, 0, true, 0.3f, 0.3f},
      {"vertical from top", FillMethod::Vertical, 1, true, 0.6f, 0.6f},
      {"radial 360 eighth", FillMethod::Radial360, 0, true, 0.125f, 0.125f},
      {"radial 360 quarter", FillMethod::Radial360, 2, false, 0.25f, 0.25f},
      {"radial 360 five eighths", FillMethod::Radial360, 1, true, 0.625f, 0.625f},
      {"radial 360 full", FillMethod::Radial360, 3, true, 1.0f, 1.0f},
      {"radial 180 half", FillMethod::Radial180, 0, true, 0.5f, 0.5f},
      {"radial 180 full", FillMethod::Radial180, 2, false, 1.0f, 1.0f},
      {"radial 90 half", FillMethod::Radial90, 0, true, 0.5f, 0.5f},
      {"radial 90 full", FillMethod::Radial90, 2, true, 1.0f, 1.0f},
      {"nothing", FillMethod::Radial360, 0, true, 0.0f, 0.0f},
  };
  // The rect is not square, so this also fixes how the sweep is measured: an eighth must end at a
  // corner, a 40 x 20 triangle of area 400 out of 3200. A true 45 degree turn from the bottom
  // would cover only 200.
  const Rect r{100, 100, 80, 40};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas2D c;
    c.Begin(800, 600);
    c.DrawFilledRect(r, {k.method, k.amount, k.origin, k.clockwise}, Color::White());
    EXPECT_NEAR(Measure(c).area, k.area * r.width * r.height, 1e-2);
    // A partial fill cuts the image off rather than squeezing it: vertices stay within the rect
    // and uvs match those of the full rect.
    for (const CanvasVertex& v : c.vertices()) {
      EXPECT_GE(v.position.x, r.x - 1e-3);
      EXPECT_LE(v.position.x, r.xMax() + 1e-3);
      // uvs follow positions
      EXPECT_NEAR(v.uv.x, (v.position.x - r.x) / r.width, 1e-4);
      EXPECT_NEAR(v.uv.y, (v.position.y - r.y) / r.height, 1e-4);
    }
  }
}

TEST(Canvas2D, RadialFillTurnsTheWayAsked) {
  const Rect r{0, 0, 100, 100};
  Canvas2D c;
  c.Begin(800, 600);
  // From the bottom, clockwise on screen (y up) sweeps over the left side first.
  c.DrawFilledRect(r, {FillMethod::Radial360, 0.25f, 0, true}, Color::White());
  // This quarter is the lower-left quadrant, with its centroid at (25, 25); turning the other way
  // gives the lower-right one at (75, 25).
  const Coverage cw = Measure(c);
  EXPECT_LT(cw.centroid.x, 50);
  EXPECT_LT(cw.centroid.y, 50);
  c.Begin(800, 600);
  c.DrawFilledRect(r, {FillMethod::Radial360, 0.25f, 0, false}, Color::White());
  EXPECT_GT(Measure(c).centroid.x, 50);
  // Radial 90 from the bottom-left corner, half: clockwise takes the upper-left triangle.
  c.Begin(800, 600);
  // The triangle (0, 0), (0, 100), (100, 100) has its centroid at about (33, 67), above the
  // diagonal; the opposite turn would put it below.
  c.DrawFilledRect(r, {FillMethod::Radial90, 0.5f, 0, true}, Color::White());
  EXPECT_GT(Measure(c).centroid.y, Measure(c).centroid.x);
}

TEST(Canvas2D, NineSliceKeepsCorners) {
  const TexturePtr tex = MakeRoundedRectTexture(64, 16);
  Canvas2D c;
  c.Begin(800, 600);
  c.DrawSlicedRect({0, 0, 200, 100}, {16, 16, 16, 16}, Color::White(), tex.get());
  // The nine pieces share no vertices, since each is a quad of its own.
  ASSERT_EQ(c.vertices().size(), 9u * 4);
  // The bottom-left corner quad keeps 16 x 16 pixels and a quarter of the texture's uvs.
  EXPECT_EQ(c.vertices()[2].position, Vector2(16, 16));
  EXPECT_NEAR(c.vertices()[2].uv.x, 0.25f, 1e-6);
  // The full area shows that the pieces meet without gaps or overlaps.
  EXPECT_NEAR(Measure(c).area, 200 * 100, 1e-2);
  // Borders larger than the rect shrink to fit.
  c.Begin(800, 600);
  // Borders of 16 + 16 exceed the 20 available, so each shrinks to 10 and the corners meet in the
  // middle.
  c.DrawSlicedRect({0, 0, 20, 20}, {16, 16, 16, 16}, Color::White(), tex.get());
  EXPECT_NEAR(Measure(c).area, 400, 1e-3);
  EXPECT_EQ(c.vertices()[2].position, Vector2(10, 10));
}

TEST(Canvas2D, WorldMatrixStartsANewBatch) {
  Canvas2D c;
  c.Begin(800, 600);
  c.DrawRect({0, 0, 1, 1}, Color::White());
  c.SetMatrix(Matrix4(2.0f), true);
  c.DrawRect({0, 0, 1, 1}, Color::White());
  c.ResetMatrix();
  c.DrawRect({0, 0, 1, 1}, Color::White());
  ASSERT_EQ(c.batches().size(), 3u);
  // A batch names its matrix by position in matrices(), and -1 stands for plain screen space. The
  // third rect starts a batch of its own although its state equals the first's.
  EXPECT_EQ(c.batches()[1].matrix, 0);
  EXPECT_TRUE(c.matrices()[0].depthTest);
  EXPECT_EQ(c.batches()[2].matrix, -1);
}

}  // namespace
}  // namespace tb

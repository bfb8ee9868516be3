/*
 * Turns lists of draw items into batches and checks the result without opening a window. A typical
 * test fills a list, sets up a camera and an Environment, calls RenderQueue::Build, then reads
 * back the opaque, transparent and shadow lists or the totals from AddTo. Two tests build the same
 * items with merging off and on, where draw calls may fall but triangles may not change. FitShadow
 * is called directly to check the light's box, and NullRenderer is driven through a frame to check
 * its counts. Many expected numbers depend on the shared camera standing at z = -10.
 */
#include "platform/log/Log.h"
#include "platform/math/Euler.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/render/RenderQueue.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>

namespace tb {
namespace {

CameraView LookingAlongZ(float aspect = 16.0f / 9) {
  CameraView cam;
  cam.position = {0, 2, -10};
  cam.view = ViewFromPose(cam.position, kIdentity);
  cam.projection = PerspectiveLH(60, aspect, 0.3f, 500);
  // Must stay equal to the far plane passed to PerspectiveLH above.
  cam.farClip = 500;
  return cam;
}

// glm keeps the translation in the fourth column, which is why a test can read a position back as
// model[3].
Matrix4 At(const Vector3& p) { return glm::translate(Matrix4(1.0f), p); }

// Tests compare batches with these meshes and materials by address, so a Scene has to outlive the
// checks on its queue. The wheel has two sub-meshes and takes two materials; the box takes one.
struct Scene {
  MeshPtr box = MakeBox();
  MeshPtr wheel = MakeWheel();
  std::vector<MaterialPtr> steel = {std::make_shared<Material>("steel")};
  std::vector<MaterialPtr> paint = {std::make_shared<Material>("paint")};
  std::vector<MaterialPtr> wheelMats = {std::make_shared<Material>("rubber"), std::make_shared<Material>("rim")};
  std::vector<MaterialPtr> glass = [] {
    auto m = std::make_shared<Material>("glass");
    m->SetBlendMode(BlendMode::Transparent);
    return std::vector<MaterialPtr>{m};
  }();
  std::vector<DrawItem> items;
};

// Builds 28 items twice. Without merging, steel and painted boxes are separate draws; with it,
// their differing colour and offset move into the instance data and the two draws become one.
TEST(RenderQueue, EqualDrawsShareOneInstancedBatch) {
  Scene s;
  // Paint differs from steel only in colour and uv offset: with merging both are one draw whose
  // instances carry their own colour and offset.
  s.paint[0]->SetColor({0.8f, 0.1f, 0.1f});
  // The offset ends up in the last two components of the instance's mainST, after the scale: (1,
  // 1, 0.25, 0.5).
  s.paint[0]->SetTextureOffset(Material::kMainTex, {0.25f, 0.5f});
  for (int i = 0; i < 16; ++i) s.items.push_back(MakeDrawItem(*s.box, s.steel, At({float(i) - 8, 0, 10})));
  for (int i = 0; i < 4; ++i) s.items.push_back(MakeDrawItem(*s.box, s.paint, At({float(i), 1, 12})));
  for (int i = 0; i < 8; ++i) s.items.push_back(MakeDrawItem(*s.wheel, s.wheelMats, At({float(i), 0, 8})));
  for (bool merging : {false, true}) {
    SCOPED_TRACE(merging ? "merging" : "not merging");
    RenderQueue q;
    q.SetMerging(merging);
    Environment env;
    // With shadows off, the draw calls and triangles below come from the view and the sky alone.
    env.shadows = false;
    q.Build(LookingAlongZ(), s.items, env, 1280, 720, 2048);
    // Boxes (steel and painted apart without merging), tyres, rims.
    const size_t draws = merging ? 3 : 4;
    ASSERT_EQ(q.opaque().size(), draws);
    uint32_t instances = 0, painted = 0;
    for (const RenderBatch& b : q.opaque()) {
      instances += b.instanceCount;
      for (uint32_t i = b.firstInstance; i < b.firstInstance + b.instanceCount; ++i) {
        const InstanceData& d = q.instances()[i];
        // Painted instances are recognised by their colour, since their place in the instance
        // array depends on how the queue sorted and batched them.
        if (d.color != Vector4(0.8f, 0.1f, 0.1f, 1)) continue;
        ++painted;
        EXPECT_EQ(d.mainST, Vector4(1, 1, 0.25f, 0.5f));
        EXPECT_EQ(b.mesh, s.box.get());
        if (merging) {
          // The 16 steel and 4 painted boxes together.
          EXPECT_EQ(b.instanceCount, 20u);
        }
      }
    }
    EXPECT_EQ(painted, 4u);
    // A wheel gives two instances, one in the tyre batch and one in the rim batch, hence 8 twice.
    EXPECT_EQ(instances, 16u + 4 + 8 + 8);
    // The instance array holds exactly what the batches refer to, with nothing left over.
    EXPECT_EQ(q.instances().size(), instances);
    // Nearest batch first.
    for (size_t i = 1; i < q.opaque().size(); ++i) EXPECT_LE(q.opaque()[i - 1].distance, q.opaque()[i].distance);
    FrameStats stats;
    q.AddTo(stats);
    EXPECT_EQ(stats.drawCalls, int(draws) + 1);  // and the sky
    // The sky is one triangle and a box twelve, so the boxes add 20 * 12 = 240 in both modes.
    EXPECT_EQ(stats.triangles, 1 + 20 * 12 + 8 * long(s.wheel->triangleCount()));
    // Items are counted, not sub-meshes: 16 + 4 + 8 = 28, although there are 36 instances.
    EXPECT_EQ(stats.visibleItems, 28);
  }
}

// Every item has a mesh object of its own, so instancing cannot join any of them; whatever is
// saved comes from copying small meshes into one shared vertex array. The items are built without
// and then with merging, and the totals of both runs are compared at the end.
TEST(RenderQueue, LoneSmallMeshesThatDrawAlikeAreMergedInWorldSpace) {
  // Three distinct small meshes whose materials differ only in colour and uv offset; one with
  // another texture; a mesh too large to merge; two with a detail map and different offsets.
  auto material = [](Color c, Vector2 offset, TexturePtr texture = nullptr, TexturePtr detail = nullptr) {
    auto m = std::make_shared<Material>();
    m->SetColor(c);
    m->SetTextureOffset(Material::kMainTex, offset);
    if (texture) m->SetMainTexture(texture);
    if (detail) m->SetTexture(Material::kDetailTex, detail);
    return std::vector<MaterialPtr>{m};
  };
  const TexturePtr other = std::make_shared<Texture>("other", TextureSettings{});
  const TexturePtr detail = std::make_shared<Texture>("detail", TextureSettings{});
  // a, d, e and f are equal boxes but separate objects, which keeps them from being instanced
  // together.
  const MeshPtr a = MakeBox({}, "a"), b = MakeBox({.size = {2, 1, 1}}, "b"), d = MakeBox({}, "d");
  const MeshPtr c = MakeTrackStrip({.path = {{0, 0, 0}, {0, 0, 2}, {0, 1, 2}, {0, 1, 0}}}, "c");  // two sub-meshes
  const MeshPtr big = MakePlane(10, 40, "big"), e = MakeBox({}, "e"), f = MakeBox({}, "f");
  // Guards the premise: if the limit rose above this plane's size, the plane would be merged and
  // the counts below would no longer fit.
  ASSERT_GT(big->vertexCount(), RenderQueue::kMaxMergedMeshVertices);
  const auto red = material({1, 0, 0}, {0.5f, 0}), green = material({0, 1, 0}, {0, 0.25f}), white = material({}, {});
  // One material for both sub-meshes of c lets them be drawn as one range, so c counts as a single
  // batch even without merging.
  const std::vector<MaterialPtr> whiteTwice = {white[0], white[0]};
  const auto textured = material({}, {}, other);
  const auto detail1 = material({}, {0.1f, 0}, nullptr, detail), detail2 = material({}, {0.2f, 0}, nullptr, detail);
  // glm::rotate multiplies on the right, so vertices are turned first and then moved. The turn
  // makes sure that merging applies the whole matrix and not just the position.
  const Matrix4 atA = glm::rotate(At({-3, 0, 10}), 0.7f, Vector3(0, 1, 0));
  std::vector<DrawItem> items = {MakeDrawItem(*a, red, atA),         MakeDrawItem(*b, green, At({0, 0, 10})),
                                 MakeDrawItem(*c, whiteTwice, At({3, 0, 10})), MakeDrawItem(*d, textured, At({6, 0, 10})),
                                 MakeDrawItem(*big, white, At({0, -1, 20})), MakeDrawItem(*e, detail1, At({-6, 0, 10})),
                                 MakeDrawItem(*f, detail2, At({-8, 0, 10}))};
  // Keeps b out of the merged draw in the view, yet it may still join the merged draw in the
  // shadow map, which does not depend on receiving shadows.
  items[1].receiveShadows = false;
  Environment env;
  // Without a lower size limit all seven items cast, small boxes included.
  env.minShadowCasterSize = 0;
  FrameStats off, on;
  for (bool merging : {false, true}) {
    RenderQueue q;
    q.SetMerging(merging);
    q.Build(LookingAlongZ(), items, env, 1280, 720, 1024);
    q.AddTo(merging ? on : off);
    if (!merging) {
      EXPECT_EQ(q.opaque().size(), 7u);
      EXPECT_EQ(q.shadowCasters().size(), 7u);
      EXPECT_TRUE(q.mergedIndices().empty());
      continue;
    }
    // a and c in one draw; b (receiving no shadows), d, big, e and f on their own.
    ASSERT_EQ(q.opaque().size(), 6u);
    const RenderBatch* merged = nullptr;
    // A merged batch belongs to no single mesh, so its mesh pointer is null.
    for (const RenderBatch& batch : q.opaque())
      if (!batch.mesh) merged = &batch;
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->indexCount, a->indices().size() + c->indices().size());
    EXPECT_EQ(merged->instanceCount, 1u);
    // Its vertices are already in world space; any other model matrix would move them a second
    // time.
    EXPECT_EQ(q.instances()[merged->firstInstance].model, Matrix4(1.0f));
    // In the shadow map everything small is one draw; the large mesh casts on its own.
    ASSERT_EQ(q.shadowCasters().size(), 2u);
    // The shadow map's merged draw (b included) reuses the view's vertices of a and c.
    const size_t abc = a->vertexCount() + b->vertexCount() + c->vertexCount();
    // Each of the six small meshes is stored once. If the shadow draw copied a and c again, the
    // array would be larger by their vertices.
    EXPECT_EQ(q.mergedVertices().size(), abc + d->vertexCount() + e->vertexCount() + f->vertexCount());
    // a's first vertex in world space, its colour and uv offset baked in.
    const Vector3 world = Vector3(atA * Vector4(a->vertices()[0], 1));
    const Vector2 uv = a->uvs()[0] + Vector2(0.5f, 0);
    // Position and uv went through arithmetic and are compared with a tolerance; the colour is
    // expected to be exact.
    const bool found = std::any_of(q.mergedVertices().begin(), q.mergedVertices().end(), [&](const MergedVertex& v) {
      return glm::length(v.position - world) < 1e-5f && glm::length(v.uv - uv) < 1e-6f && v.color == Vector4(1, 0, 0, 1);
    });
    EXPECT_TRUE(found);
    // The merged indices of view and shadow map point into one vertex array, so an index at or
    // past its end would read foreign memory when drawn.
    for (uint32_t i : q.mergedIndices()) ASSERT_LT(i, q.mergedVertices().size());
    // The diagnostic line names the lists and meshes: draws (instances).
    const std::string breakdown = q.Breakdown();
    // rfind with position 0 matches at the start of the string or not at all, so the line has to
    // begin with the shadow list.
    EXPECT_EQ(breakdown.rfind("shadow 2:", 0), 0u) << breakdown;
    // Also fixes the order: b stands straight ahead and comes before the merged draw.
    EXPECT_NE(breakdown.find("opaque 6: b 1 (1), (merged) 1 (1), "), std::string::npos) << breakdown;
    EXPECT_NE(breakdown.find("big 1 (1)"), std::string::npos) << breakdown;
  }
  EXPECT_EQ(on.triangles, off.triangles);
  // The view goes from 7 draws to 6 and the shadow map from 7 to 2. The sky is in both totals and
  // cancels out.
  EXPECT_EQ(off.drawCalls - on.drawCalls, 1 + 5);
}

// Of four boxes one is kept. Each of the others fails for a single reason: behind the camera,
// outside the side planes, or on a masked layer.
TEST(RenderQueue, CullsByFrustumAndLayer) {
  Scene s;
  s.items.push_back(MakeDrawItem(*s.box, s.steel, At({0, 0, 10})));     // seen
  s.items.push_back(MakeDrawItem(*s.box, s.steel, At({0, 0, -30})));    // behind
  // At 20 m the view reaches about 20.5 m to either side, far short of 300.
  s.items.push_back(MakeDrawItem(*s.box, s.steel, At({300, 0, 10})));   // far right
  s.items.push_back(MakeDrawItem(*s.box, s.steel, At({0, 0, 20}), 5));  // layer 5
  CameraView cam = LookingAlongZ();
  // Clears bit 5 and leaves all other layers visible. The box on layer 5 is 30 m straight ahead,
  // so nothing but the mask can remove it.
  cam.cullingMask = ~(1u << 5);
  Environment env;
  env.shadows = false;
  RenderQueue q;
  q.Build(cam, s.items, env, 1280, 720, 2048);
  ASSERT_EQ(q.opaque().size(), 1u);
  EXPECT_EQ(q.opaque()[0].instanceCount, 1u);
  FrameStats stats;
  q.AddTo(stats);
  EXPECT_EQ(stats.visibleItems, 1);
  // Items dropped by the mask and by the frustum share one counter.
  EXPECT_EQ(stats.culledItems, 3);
}

// Blending needs far surfaces drawn first, so batching must give way to depth order here: equal
// draws may be joined only if nothing lies between them.
TEST(RenderQueue, TransparentDrawsComeFarthestFirst) {
  Scene s;
  auto smoke = std::make_shared<Material>("smoke");
  smoke->SetBlendMode(BlendMode::Additive);
  const std::vector<MaterialPtr> smokeMats = {smoke};
  // Added out of order, so that the far-to-near result has to come from the queue's own sorting.
  for (float z : {10.0f, 30.0f, 20.0f}) s.items.push_back(MakeDrawItem(*s.box, s.glass, At({0, 0, z})));
  s.items.push_back(MakeDrawItem(*s.box, smokeMats, At({0, 0, 15})));
  s.items.push_back(MakeDrawItem(*s.box, s.steel, At({0, 0, 5})));
  Environment env;
  RenderQueue q;
  q.Build(LookingAlongZ(), s.items, env, 1280, 720, 2048);
  // Far to near: glass at 30 and 20 (one batch), smoke at 15, glass at 10. The smoke between
  // them in depth keeps the near glass box out of the first batch.
  ASSERT_EQ(q.transparent().size(), 3u);
  EXPECT_EQ(q.transparent()[0].instanceCount, 2u);
  EXPECT_EQ(q.transparent()[1].material, smoke.get());
  EXPECT_EQ(q.transparent()[2].instanceCount, 1u);
  for (size_t i = 1; i < 3; ++i) EXPECT_GT(q.transparent()[i - 1].distance, q.transparent()[i].distance);
  // Inside one batch instances are drawn in order: farthest first.
  const RenderBatch& glass = q.transparent()[0];
  // The camera looks along +z, so the larger z is the farther box.
  EXPECT_GT(q.instances()[glass.firstInstance].model[3].z, q.instances()[glass.firstInstance + 1].model[3].z);
  // Only opaque materials cast shadows.
  ASSERT_EQ(q.shadowCasters().size(), 1u);
  EXPECT_EQ(q.shadowCasters()[0].instanceCount, 1u);
}

// The first wheel has a material for its tyre only, the second for its rim only. Together they
// must draw the triangles of exactly one wheel.
TEST(RenderQueue, SubMeshesWithoutMaterialAreSkipped) {
  Scene s;
  s.items.push_back(MakeDrawItem(*s.wheel, s.steel, At({0, 0, 10})));  // one material for two sub-meshes
  std::vector<MaterialPtr> holes = {nullptr, s.steel[0]};
  s.items.push_back(MakeDrawItem(*s.wheel, holes, At({1, 0, 10})));
  Environment env;
  env.shadows = false;
  RenderQueue q;
  q.Build(LookingAlongZ(), s.items, env, 1280, 720, 2048);
  long tris = 0;
  // Adds up triangles instead of counting batches, so the check holds however the parts are
  // grouped.
  for (const RenderBatch& b : q.opaque()) tris += b.indexCount / 3 * b.instanceCount;
  const long tyre = s.wheel->subMeshes()[0].indexCount / 3, rim = s.wheel->subMeshes()[1].indexCount / 3;
  EXPECT_EQ(tris, tyre + rim);
}

// Sub-meshes that follow each other in the index buffer can be drawn with one call if their
// material is the same. The view may join them on that condition; the shadow map joins them even
// when the materials differ.
TEST(RenderQueue, NeighbouringSubMeshesWithOneMaterialAreOneRange) {
  Scene s;
  const MeshPtr wheel = MakeWheel({.lowDetailRadiusPixels = 0});  // tyre and rim, one after the other
  const uint32_t all = uint32_t(wheel->indices().size());
  struct Case {
    const char* name;
    // One entry per sub-mesh, in order; a null entry leaves that part undrawn.
    std::vector<MaterialPtr> materials;
    std::vector<uint32_t> viewRanges;  // index counts of the view's batches
  };
  const Case cases[] = {
      {"one material", {s.steel[0], s.steel[0]}, {all}},
      {"two materials", {s.wheelMats[0], s.wheelMats[1]},
       {wheel->subMeshes()[0].indexCount, wheel->subMeshes()[1].indexCount}},
      {"rim only", {nullptr, s.steel[0]}, {wheel->subMeshes()[1].indexCount}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DrawItem> items;
    for (int i = 0; i < 3; ++i) items.push_back(MakeDrawItem(*wheel, c.materials, At({float(i), 0, 5})));
    Environment env;
    env.minShadowCasterSize = 0;
    RenderQueue q;
    q.Build(LookingAlongZ(), items, env, 1280, 720, 1024);
    std::vector<uint32_t> ranges;
    for (const RenderBatch& b : q.opaque()) {
      ranges.push_back(b.indexCount);
      EXPECT_EQ(b.instanceCount, 3u);
    }
    // Batches are ordered by distance and not by sub-mesh, so both lists are sorted before
    // comparing.
    std::sort(ranges.begin(), ranges.end());
    std::vector<uint32_t> expected = c.viewRanges;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ranges, expected);
    // The shadow map needs no material: whatever casts is one range.
    ASSERT_EQ(q.shadowCasters().size(), 1u);
    // Two view ranges mean tyre and rim with different materials, which cast as one range of all
    // indices. Otherwise the shadow range equals the view's, so a rim drawn alone also casts
    // alone.
    EXPECT_EQ(q.shadowCasters()[0].indexCount, c.viewRanges.size() == 2 ? all : c.viewRanges[0]);
  }
}

TEST(RenderQueue, FarWheelsUseTheirStandInAndSmallCastersCastNoShadow) {
  Scene s;
  const MeshPtr wheel = MakeWheel({.radius = 0.4f, .bolts = 8});  // 0.8 m across
  ASSERT_NE(wheel->lowDetail(), nullptr);
  EXPECT_LT(wheel->lowDetail()->triangleCount(), wheel->triangleCount() / 2);
  const MeshPtr hull = MakeBox({.size = {3, 1.2f, 6}});
  // The wheel, 0.8 m across, falls under a limit of 0.9 m and casts nothing; with a limit of 0 it
  // casts at both distances.
  struct Case {
    float distance;       // metres in front of the camera
    float minCasterSize;  // metres
    bool lowInView, wheelCasts;
  };
  // At 1280 x 720 and 60 degrees the 0.57 m bounds radius is 14 pixels at about 25 m.
  const Case cases[] = {{8, 0.9f, false, false}, {60, 0.9f, true, false}, {8, 0, false, true}, {60, 0, true, true}};
  // By the same measure the radius is about 44 pixels at 8 m and 6 pixels at 60 m, well to either
  // side of the switch.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " m, casters from " << c.minCasterSize << " m");
    // Subtracting 10 turns a distance from the camera into a world z: 8 m ahead is z = -2.
    std::vector<DrawItem> items = {MakeDrawItem(*wheel, s.wheelMats, At({0, 0, c.distance - 10})),
                                   MakeDrawItem(*hull, s.paint, At({3, 0, c.distance - 10}))};
    Environment env;
    env.minShadowCasterSize = c.minCasterSize;
    RenderQueue q;
    q.SetMerging(false);  // the lone hull and wheel would share one merged draw
    q.Build(LookingAlongZ(), items, env, 1280, 720, 1024);
    // Counted so that a wheel missing from the view fails the test instead of skipping the mesh
    // check.
    int wheelBatches = 0;
    for (const RenderBatch& b : q.opaque()) {
      if (b.mesh == hull.get()) continue;
      ++wheelBatches;
      EXPECT_EQ(b.mesh, c.lowInView ? wheel->lowDetail() : wheel.get());
    }
    EXPECT_EQ(wheelBatches, 2);  // tyre and rim
    bool wheelCasts = false, hullCasts = false;
    for (const RenderBatch& b : q.shadowCasters()) {
      if (b.mesh == hull.get()) {
        hullCasts = true;
      } else {
        wheelCasts = true;
        // Holds at 8 m too, where the view still draws the full wheel.
        EXPECT_EQ(b.mesh, wheel->lowDetail());
      }
    }
    EXPECT_TRUE(hullCasts);
    EXPECT_EQ(wheelCasts, c.wheelCasts);
  }
  // A copy that may change its shape has no stand-in.
  EXPECT_EQ(wheel->Clone("bent")->lowDetail(), nullptr);
}

// Rebuilds the eight corners of the visible volume in world space and checks that the light's
// matrix maps them all into its clip cube. A corner outside would have no place in the shadow map.
TEST(RenderQueue, ShadowBoxHoldsTheCameraViewUpToTheShadowDistance) {
  struct Case {
    const char* name;
    Vector3 position, euler, light;
  };
  // The noon light is parallel to the world's up axis, where a light view built from that axis
  // alone would break down.
  const Case cases[] = {
      {"level view, evening sun", {0, 2, 0}, {0, 0, 0}, {-0.6f, -0.4f, 0.7f}},
      {"looking down, noon sun", {50, 30, -20}, {60, 130, 0}, {0, -1, 0}},
      {"turned, low sun", {-10, 5, 40}, {10, 250, 5}, {0.9f, -0.2f, -0.1f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraView cam;
    cam.position = c.position;
    cam.view = ViewFromPose(c.position, QuatFromEuler(c.euler));
    // The far plane lies well beyond the shadow distance, so the projection's own far corners
    // cannot serve and the ones at 80 m are worked out below.
    cam.projection = PerspectiveLH(60, 16.0f / 9, 0.3f, 1000);
    Environment env;
    env.lightDirection = c.light;
    env.shadowDistance = 80;
    const ShadowSetup s = FitShadow(cam, env, 16.0f / 9, 2048);
    ASSERT_TRUE(s.enabled);
    const Matrix4 inv = glm::inverse(cam.projection * cam.view);
    // The bits of i choose the corner: bit 0 right or left, bit 1 top or bottom, bit 2 far or
    // near. For example i = 5 is right, bottom, at 80 m.
    for (int i = 0; i < 8; ++i) {
      // Corners of the view at the near plane and at 80 m.
      Vector4 p = inv * Vector4((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, -1, 1);
      Vector3 corner = Vector3(p) / p.w;
      if (i & 4) {
        const Vector3 dir = glm::normalize(corner - c.position);
        const Vector3 fwd = QuatFromEuler(c.euler) * Vector3(0, 0, 1);
        // 80 m is depth along the view direction, not length along the corner's ray. Dividing by
        // the cosine between them stretches the ray, here to about 124 m.
        corner = c.position + dir * (80 / glm::dot(dir, fwd));
      }
      // Compared without dividing by w, which a directional light's parallel projection leaves at
      // 1. The small margin allows for rounding.
      const Vector4 clip = s.lightViewProjection * Vector4(corner, 1);
      EXPECT_LE(std::fabs(clip.x), 1.0001f);
      EXPECT_LE(std::fabs(clip.y), 1.0001f);
      EXPECT_GE(clip.z, -1.0001f);
      EXPECT_LE(clip.z, 1.0001f);
    }
    EXPECT_GT(s.texelWorldSize, 0);
    // An upper bound keeps the fit tight: at 2048 texels a side, 0.2 m each would be a box about
    // 410 m wide.
    EXPECT_LT(s.texelWorldSize, 0.2f);
  }
  CameraView cam = LookingAlongZ();
  Environment off;
  off.shadows = false;
  EXPECT_FALSE(FitShadow(cam, off, 1, 2048).enabled);
  cam.shadows = false;
  // A default Environment has shadows on, so here the camera's flag alone turns them off.
  EXPECT_FALSE(FitShadow(cam, Environment{}, 1, 2048).enabled);
}

// Runs one frame with no graphics output: the counters must read as if it had been drawn, while
// anything that needs pixels must report failure.
TEST(NullRenderer, CountsLikeAFrameAndRefusesScreenshots) {
  Scene s;
  for (int i = 0; i < 5; ++i) s.items.push_back(MakeDrawItem(*s.box, s.steel, At({float(i), 0, 10})));
  NullRenderer r(1280, 720);
  EXPECT_TRUE(r.headless());
  r.BeginFrame();
  r.RenderView(LookingAlongZ(), s.items, Environment{});
  r.canvas().DrawRect({0, 0, 10, 10}, Color::White());
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  EXPECT_FALSE(r.ReadPixels(pixels, w, h));
  std::string error;
  EXPECT_FALSE(r.SaveScreenshot("/tmp/never.png", error));
  EXPECT_NE(error.find("headless"), std::string::npos);
  // Has to exist before the request and EndFrame, or the message would be logged unseen.
  log::Capture capture;
  // Keeps the expected message out of the test output; it is switched back on right after the
  // frame.
  log::SetEchoToStderr(false);
  r.RequestScreenshot("/tmp/never.png");
  r.EndFrame();
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("not written"));
  const FrameStats& st = r.lastFrameStats();
  EXPECT_EQ(st.views, 1);
  EXPECT_EQ(st.shadowDrawCalls, 1);
  EXPECT_EQ(st.canvasDrawCalls, 1);
  EXPECT_EQ(st.drawCalls, 1 + 1 + 1 + 1);  // shadow, boxes, sky, canvas
  // Five boxes of 12 triangles in both the view and the shadow map make 120, the sky adds 1 and
  // the rectangle 2.
  EXPECT_EQ(st.triangles, 12 * 5 * 2 + 1 + 2);
  r.Resize(640, 480);
  EXPECT_EQ(r.width(), 640);
  r.BeginFrame();
  EXPECT_EQ(r.canvas().width(), 640);
  // stats() belongs to the frame in progress and starts again from zero, whereas lastFrameStats()
  // above described the finished one.
  EXPECT_EQ(r.stats().drawCalls, 0);
}

}  // namespace
}  // namespace tb

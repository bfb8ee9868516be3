// Windowed rendering: these run under an X display with OpenGL (ctest runs them through
// xvfb-run as test_platform_render.windowed) and read back what was drawn.
#include "platform/log/Log.h"
#include "platform/math/Euler.h"
#include "platform/object/World.h"
#include "platform/render/AssetLibrary.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/render/ProceduralTextures.h"

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
// The test reads its screenshots back; the library only writes them.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tb {
namespace {

constexpr int kW = 320, kH = 240;

struct Picture {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  // Pixel at a screen point (y up from the bottom).
  const uint8_t* At(float x, float y) const {
    const int px = std::clamp(int(x), 0, w - 1), py = std::clamp(h - 1 - int(y), 0, h - 1);
    return &rgba[(size_t(py) * w + px) * 4];
  }
  float Luma(float x, float y) const {
    const uint8_t* p = At(x, y);
    return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
  }
};

class WindowedRender : public ::testing::Test {
 protected:
  void SetUp() override {
    const bool required = std::getenv("TB_WINDOWED_TESTS") != nullptr;
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!required && (!display || !*display || (driver && std::string(driver) == "dummy")))
      GTEST_SKIP() << "needs an X display; ctest runs these through xvfb-run as test_platform_render.windowed";
    std::string error;
    // A loaded machine's X server sometimes refuses a connection for a moment: try a few times.
    for (int attempt = 0; attempt < 5 && !window_; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
      window_ = Window::Create({.title = "render test", .width = kW, .height = kH, .resizable = false, .vsync = false},
                               error);
    }
    if (!window_) {
      if (required) FAIL() << error;
      GTEST_SKIP() << error;
    }
    renderer_ = GlRenderer::Create(*window_, {}, error);
    ASSERT_TRUE(renderer_) << error;
    ASSERT_EQ(renderer_->width(), kW);
    BuildScene();
  }

  void BuildScene() {
    // Rolling ground around a flat square where the box stands.
    HeightMap h(41, 41, 2.0f);
    for (int z = 0; z < h.rows; ++z)
      for (int x = 0; x < h.columns; ++x) {
        const float dx = x * 2.0f - 40, dz = z * 2.0f - 40;
        const float flat = std::clamp((std::hypot(dx, dz) - 12) / 10, 0.0f, 1.0f);
        h.At(x, z) = flat * 3 * std::sin(dx * 0.15f) * std::cos(dz * 0.12f);
      }
    terrain_ = MakeTerrain(h, {.origin = {-40, 0, -40}});
    auto ground = std::make_shared<Material>("ground");
    ground->SetMainTexture(MakeNoiseTexture({.size = 64, .low = {0.6f, 0.6f, 0.6f}, .high = {0.9f, 0.9f, 0.9f}}));
    ground->SetTexture(Material::kDetailTex, MakeTerrainDetailTexture(64));
    groundMats_ = {ground};
    box_ = MakeBox({.size = {2, 2, 2}, .center = {0, 1, 0}})->Clone("box (own copy)");
    box_->MarkDynamic();
    auto red = std::make_shared<Material>("red");
    red->SetColor({0.85f, 0.1f, 0.08f});
    boxMats_ = {red};
    camera_.position = {0, 7, -14};
    const Quaternion rot = QuatFromEuler(20, 0, 0);
    camera_.view = ViewFromPose(camera_.position, rot);
    camera_.projection = PerspectiveLH(60, float(kW) / kH, 0.3f, 500);
    camera_.farClip = 500;
    env_.lightDirection = glm::normalize(Vector3(0.8f, -0.6f, -0.3f));  // low, towards the camera's right
    env_.fogDensity = 0.002f;
  }

  Picture Draw(bool shadows, const std::function<void(Canvas2D&)>& overlay = {}) {
    env_.shadows = shadows;
    items_ = {MakeDrawItem(*terrain_, groundMats_, Matrix4(1.0f)), MakeDrawItem(*box_, boxMats_, Matrix4(1.0f))};
    renderer_->BeginFrame();
    renderer_->RenderView(camera_, items_, env_);
    if (overlay) overlay(renderer_->canvas());
    Picture p;
    EXPECT_TRUE(renderer_->ReadPixels(p.rgba, p.w, p.h));
    renderer_->EndFrame();
    return p;
  }

  Vector3 Screen(const Vector3& world) const {
    return WorldToScreenPoint(camera_.view, camera_.projection, {0, 0, float(kW), float(kH)}, world);
  }

  std::unique_ptr<Window> window_;
  std::unique_ptr<GlRenderer> renderer_;
  MeshPtr terrain_, box_;
  std::vector<MaterialPtr> groundMats_, boxMats_;
  std::vector<DrawItem> items_;
  CameraView camera_;
  Environment env_;
};

TEST_F(WindowedRender, LitBoxOnTerrainIsNotBlank) {
  const Picture p = Draw(true);
  ASSERT_EQ(p.w, kW);
  // Plenty of different tones.
  double sum = 0, sq = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float l = p.Luma(float(x), float(y));
      sum += l, sq += l * l;
    }
  const double mean = sum / (kW * kH), stddev = std::sqrt(sq / (kW * kH) - mean * mean);
  EXPECT_GT(stddev, 12) << "mean " << mean;
  EXPECT_GT(mean, 40);
  EXPECT_LT(mean, 230);
  // Sky at the top is blue, the box is red where the camera math says it is.
  const uint8_t* sky = p.At(kW / 2.0f, kH - 3.0f);
  EXPECT_GT(sky[2], sky[0] + 20);
  const Vector3 boxAt = Screen({0, 1, -1});
  const uint8_t* box = p.At(boxAt.x, boxAt.y);
  EXPECT_GT(box[0], 2 * box[1]) << int(box[0]) << "," << int(box[1]) << "," << int(box[2]);
  // The lit top of the box is brighter than its side facing away from the light.
  const Vector3 top = Screen({0, 2, 0}), front = Screen({0, 1, -1});
  EXPECT_GT(p.Luma(top.x, top.y + 2), p.Luma(front.x, front.y));
  const FrameStats& stats = renderer_->lastFrameStats();
  EXPECT_EQ(stats.drawCalls, 1 + 2 + 1);  // shadow pass (box and terrain merged), scene, sky
  // The null renderer plans the same frame.
  NullRenderer null(kW, kH);
  null.BeginFrame();
  null.RenderView(camera_, items_, env_);
  null.EndFrame();
  EXPECT_EQ(null.lastFrameStats().drawCalls, stats.drawCalls);
  EXPECT_EQ(null.lastFrameStats().triangles, stats.triangles);
}

TEST_F(WindowedRender, BoxCastsItsShadowWhereTheLightSays) {
  const Picture lit = Draw(false), shadowed = Draw(true);
  // Where the light ray through the centre of the box's top meets the flat ground.
  const Vector3 c(0, 2, 0);
  const Vector3 ground = c + env_.lightDirection * (c.y / -env_.lightDirection.y);
  const Vector3 s = Screen(ground);
  ASSERT_GT(s.z, 0);
  EXPECT_LT(shadowed.Luma(s.x, s.y), 0.8f * lit.Luma(s.x, s.y));
  // Ground away from the box is lit the same either way.
  const Vector3 far = Screen({-10, 0, 6});
  EXPECT_NEAR(shadowed.Luma(far.x, far.y), lit.Luma(far.x, far.y), 6);
}

TEST_F(WindowedRender, RewrittenVerticesAndTextureOffsetShow) {
  const Vector3 oldAt = Screen({0, 1, -1});
  std::vector<Vector3> v = box_->vertices();
  for (Vector3& p : v) p.x += 5;
  box_->SetVertices(v);
  const Picture p = Draw(false);
  const Vector3 newAt = Screen({5, 1, -1});
  EXPECT_GT(p.At(newAt.x, newAt.y)[0], 2 * p.At(newAt.x, newAt.y)[1]);
  EXPECT_LT(p.At(oldAt.x, oldAt.y)[0], 2 * p.At(oldAt.x, oldAt.y)[1]) << "nothing left at the old place";

  // A checker seen straight on, unlit: moving _MainTex by one cell swaps the colours.
  auto checker = std::make_shared<Material>("checker");
  checker->SetUnlit(true);
  checker->SetMainTexture(MakeCheckerTexture({1, 1, 1, 1}, {0, 0, 0, 1}, 64, 8));
  std::vector<MaterialPtr> mats = {checker};
  const MeshPtr quad = MakeQuad(2, 2);
  CameraView cam;
  cam.view = ViewFromPose({0, 0, -1.5f}, kIdentity);
  cam.projection = PerspectiveLH(90, float(kW) / kH, 0.1f, 10);
  cam.position = {0, 0, -1.5f};
  Environment env;
  env.fogDensity = 0;
  auto centre = [&]() {
    const DrawItem item = MakeDrawItem(*quad, mats, Matrix4(1.0f));
    renderer_->BeginFrame();
    renderer_->RenderView(cam, std::span<const DrawItem>(&item, 1), env);
    Picture pic;
    renderer_->ReadPixels(pic.rgba, pic.w, pic.h);
    renderer_->EndFrame();
    // Just inside the cell at the quad's centre.
    return pic.Luma(kW / 2.0f + 3, kH / 2.0f + 3);
  };
  const float before = centre();
  checker->SetTextureOffset("_MainTex", {1.0f / 8, 0});
  const float after = centre();
  EXPECT_GT(std::fabs(before - after), 200) << before << " -> " << after;
}

TEST_F(WindowedRender, CanvasTextAndScreenshot) {
  const Picture p = Draw(true, [](Canvas2D& c) {
    c.DrawRect({4, kH - 24.0f, 40, 20}, {1, 0, 0, 1});
    TextStyle style;
    style.size = 20;
    style.color = {1, 1, 1, 1};
    style.outline = true;
    c.DrawText({60, kH - 40.0f, 200, 36}, "Победа! Victory", style);
  });
  const uint8_t* red = p.At(20, kH - 14.0f);
  EXPECT_GE(red[0], 250);
  EXPECT_LE(red[1], 5);
  int white = 0, black = 0;
  for (int y = kH - 40; y < kH - 4; ++y)
    for (int x = 60; x < 260; ++x) {
      const uint8_t* q = p.At(float(x), float(y));
      white += q[0] > 240 && q[1] > 240 && q[2] > 240;
      black += q[0] < 20 && q[1] < 20 && q[2] < 20;
    }
  EXPECT_GT(white, 150) << "glyphs drawn";
  EXPECT_GT(black, 150) << "their outline drawn";

  const std::filesystem::path path = std::filesystem::temp_directory_path() / "tb_render_test_shot.png";
  std::filesystem::remove(path);
  renderer_->BeginFrame();
  renderer_->RenderView(camera_, items_, env_);
  // A half-covering white veil over the sky: drawn once it lands halfway between sky and white.
  renderer_->canvas().DrawRect({kW - 44.0f, kH - 24.0f, 40, 20}, {1, 1, 1, 0.5f});
  renderer_->RequestScreenshot(path.string());
  renderer_->EndFrame();
  EXPECT_EQ(renderer_->lastFrameStats().canvasDrawCalls, 1);
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no screenshot at " << path;
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_GT(std::filesystem::file_size(path), 2000u);
  in.close();
  int w = 0, h = 0, channels = 0;
  uint8_t* shot = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
  ASSERT_NE(shot, nullptr);
  const int sky = p.At(kW - 24.0f, kH - 14.0f)[2];
  const int veiled = shot[(13 * w + (kW - 24)) * 4 + 2];  // image rows run from the top
  stbi_image_free(shot);
  EXPECT_NEAR(veiled, (255 + sky) / 2, 4);
  std::filesystem::remove(path);
}

TEST_F(WindowedRender, ViewportsAndClearModes) {
  // Left half: solid green; right half: the sky view; a depth-only overlay draws the box only.
  CameraView left = camera_, right = camera_;
  left.viewport = {0, 0, 0.5f, 1};
  left.clear = ClearMode::SolidColor;
  left.background = {0, 1, 0, 1};
  left.projection = PerspectiveLH(60, (kW / 2.0f) / kH, 0.3f, 500);
  right.viewport = {0.5f, 0, 0.5f, 1};
  right.projection = left.projection;
  items_ = {MakeDrawItem(*box_, boxMats_, Matrix4(1.0f))};
  renderer_->BeginFrame();
  renderer_->RenderView(left, items_, env_);
  renderer_->RenderView(right, items_, env_);
  Picture p;
  ASSERT_TRUE(renderer_->ReadPixels(p.rgba, p.w, p.h));
  renderer_->EndFrame();
  const uint8_t* g = p.At(5, 5);
  EXPECT_GT(g[1], 240);
  EXPECT_LT(g[0], 10);
  const uint8_t* sky = p.At(kW - 5.0f, kH - 5.0f);
  EXPECT_GT(sky[2], sky[1]);
  // The box appears in both halves, centred in each.
  for (float x0 : {0.0f, kW / 2.0f}) {
    const Vector3 s = WorldToScreenPoint(left.view, left.projection, {x0, 0, kW / 2.0f, float(kH)}, {0, 1, -1});
    const uint8_t* b = p.At(s.x, s.y);
    EXPECT_GT(b[0], 2 * b[1]) << x0;
  }
  EXPECT_EQ(renderer_->lastFrameStats().views, 2);
}

TEST_F(WindowedRender, WorldWithCamerasLightAndRenderers) {
  // The same scene through the components: a lit box on the terrain seen by the main camera,
  // and a small overlay camera of higher depth in the top-right corner.
  World world;
  RenderSystemSettings settings;
  settings.renderer = std::move(renderer_);
  settings.window = window_.get();
  RenderSystem& system = RenderSystem::Install(world, std::move(settings));
  AssetLibrary::Instance().AddMesh("TestTerrain", terrain_);
  AssetLibrary::Instance().AddMaterial("TestGround", groundMats_[0]);
  AssetLibrary::Instance().AddMaterial("TestRed", boxMats_[0]);
  GameObject* ground = world.CreateObject("Ground");
  ground->AddComponent<MeshFilter>()->SetMeshName("TestTerrain");
  ground->AddComponent<MeshRenderer>()->SetMaterialNames({"TestGround"});
  GameObject* box = world.CreateObject("Box");
  box->transform().SetPosition({0, 1, 0});
  box->transform().SetLocalScale({2, 2, 2});
  box->AddComponent<MeshFilter>()->SetMeshName("Cube");
  box->AddComponent<MeshRenderer>()->SetMaterialNames({"TestRed"});
  GameObject* sun = world.CreateObject("Sun");
  sun->transform().SetRotation(LookRotation(env_.lightDirection));
  sun->AddComponent<Light>();
  GameObject* eye = world.CreateObject("Main Camera");
  eye->SetTag("MainCamera");
  eye->transform().SetPosition(camera_.position);
  eye->transform().SetEulerAngles({20, 0, 0});
  Camera* main = eye->AddComponent<Camera>();
  Camera* corner = world.CreateObject("Corner")->AddComponent<Camera>();
  corner->SetRect({0.75f, 0.75f, 0.25f, 0.25f});
  corner->SetClearFlags(CameraClearFlags::SolidColor);
  corner->SetBackgroundColor({1, 0, 1, 1});
  corner->SetDepth(5);
  main->SetDepth(-1);
  Picture p;
  system.AddDrawPass(1000, [&](Canvas2D&) { system.renderer().ReadPixels(p.rgba, p.w, p.h); });
  world.Frame(0.025f);
  ASSERT_EQ(p.w, kW);
  const uint8_t* magenta = p.At(kW - 4.0f, kH - 4.0f);
  EXPECT_GT(magenta[0], 240);
  EXPECT_LT(magenta[1], 15);
  EXPECT_GT(magenta[2], 240);
  // The lit top of the box, where the main camera's math puts it.
  const Vector3 at = main->WorldToScreenPoint({0, 2, 0});
  const uint8_t* red = p.At(at.x, at.y + 2);
  EXPECT_GT(red[0], 2 * red[1]);
  const uint8_t* sky = p.At(kW / 2.0f, kH - 3.0f);
  EXPECT_GT(sky[2], sky[0] + 20);
  EXPECT_EQ(system.renderer().lastFrameStats().views, 2);
}

// Mean of the absolute channel differences of two pictures of the same size.
double MeanDifference(const Picture& a, const Picture& b) {
  double sum = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return sum / double(a.rgba.size());
}

TEST_F(WindowedRender, RenderScaleShadesFewerPixelsAndKeepsThePicture) {
  std::string error;
  renderer_.reset();
  renderer_ = GlRenderer::Create(*window_, {.countSamples = true}, error);
  ASSERT_TRUE(renderer_) << error;
  const Picture full = Draw(true);
  const FrameStats fullStats = renderer_->lastFrameStats();
  renderer_->SetRenderScale(0.5f);
  // A line drawn after the views stays sharp: the 2D pass runs at full resolution. A depth-tested
  // green sheet behind the box (as particles are drawn) stays hidden where the box is in front.
  const Matrix4 sheet = camera_.projection * camera_.view * glm::translate(Matrix4(1.0f), Vector3(0, 1, 3));
  const Picture half = Draw(true, [&](Canvas2D& c) {
    c.SetMatrix(sheet, true);
    c.DrawRect({-3, -3, 6, 6}, {0.1f, 0.9f, 0.1f, 1});
    c.ResetMatrix();
    c.DrawRect({10, 10, 1, 60}, Color::White());
  });
  const FrameStats halfStats = renderer_->lastFrameStats();
  ASSERT_EQ(half.w, kW);
  ASSERT_EQ(half.h, kH);
  EXPECT_EQ(fullStats.viewPixels, long(kW) * kH);
  EXPECT_EQ(halfStats.viewPixels, long(kW / 2) * (kH / 2));
  ASSERT_GT(fullStats.samplesPassed, 0);
  const double ratio = double(halfStats.samplesPassed) / double(fullStats.samplesPassed);
  EXPECT_GT(ratio, 0.2);
  EXPECT_LT(ratio, 0.3);
  // The same picture, only softer (and the sheet added): the box is red where it was.
  EXPECT_LT(MeanDifference(full, half), 12.0);
  const Vector3 at = Screen({0, 1, -1});
  const uint8_t* red = half.At(at.x, at.y);
  EXPECT_GT(red[0], 2 * red[1]);
  const Vector3 beside = Screen({2.6f, 1, 3});
  const uint8_t* green = half.At(beside.x, beside.y);
  EXPECT_GT(green[1], 2 * green[0]);
  // The one-pixel line is one pixel wide at full strength.
  EXPECT_GT(half.Luma(10, 40), 240);
  EXPECT_LT(half.Luma(12, 40), full.Luma(12, 40) + 20);
  // Back at full scale the picture is the first one again.
  renderer_->SetRenderScale(1.0f);
  const Picture again = Draw(true);
  EXPECT_LT(MeanDifference(full, again), 0.01);
}

TEST_F(WindowedRender, MergedAndInstancedDrawsKeepThePicture) {
  // A 4 x 4 field of checkered boxes, each with its own colour and uv offset (a wreck's darkened
  // copy, a scrolling track): the first half share one mesh (instanced), the second half each
  // have their own (merged into world space), one with another texture. With merging the field
  // is two draws in the view and one in the shadow map; without, a draw per box in each. The
  // picture is the same.
  const MeshPtr cube = MakeBox({.size = {1.2f, 1.2f, 1.2f}, .center = {0, 0.6f, 0}, .uvPerMetre = 1});
  const TexturePtr checker = MakeCheckerTexture({1, 1, 1}, {0.4f, 0.4f, 0.4f});
  const TexturePtr other = MakeCheckerTexture({1, 1, 1}, {0.1f, 0.1f, 0.1f}, 64, 4);
  std::vector<MeshPtr> own(16);
  std::vector<std::vector<MaterialPtr>> materials(16);
  for (int i = 0; i < 16; ++i) {
    auto m = std::make_shared<Material>(fmt::format("box {}", i));
    m->SetMainTexture(i == 12 ? other : checker);
    m->SetColor({0.3f + 0.04f * i, 0.5f, 0.9f - 0.05f * i});
    m->SetTextureOffset(Material::kMainTex, {0.07f * i, 0.03f * i});
    materials[i] = {m};
    if (i >= 8) own[i] = cube->Clone(fmt::format("own cube {}", i));
  }
  auto draw = [&](bool merge, FrameStats& stats) {
    renderer_->SetMergeDraws(merge);
    items_ = {MakeDrawItem(*terrain_, groundMats_, Matrix4(1.0f))};
    for (int i = 0; i < 16; ++i) {
      const Matrix4 model = glm::rotate(glm::translate(Matrix4(1.0f), Vector3((i % 4) * 3.0f - 4.5f, 0, (i / 4) * 3.0f - 4.5f)),
                                        glm::radians(i * 17.0f), Vector3(0, 1, 0));
      items_.push_back(MakeDrawItem(i >= 8 ? *own[i] : *cube, materials[i], model));
    }
    renderer_->BeginFrame();
    renderer_->RenderView(camera_, items_, env_);
    Picture p;
    EXPECT_TRUE(renderer_->ReadPixels(p.rgba, p.w, p.h));
    renderer_->EndFrame();
    stats = renderer_->lastFrameStats();
    return p;
  };
  env_.shadows = true;
  FrameStats merged, separate;
  const Picture a = draw(true, merged);
  const Picture b = draw(false, separate);
  renderer_->SetMergeDraws(true);
  ASSERT_EQ(merged.visibleItems, 17);
  // View: terrain, the shared mesh's 8, the 7 own meshes alike, the one with another texture.
  EXPECT_EQ(separate.drawCalls - separate.shadowDrawCalls, 1 + 16 + 1);
  EXPECT_EQ(merged.drawCalls - merged.shadowDrawCalls, 1 + 3 + 1);
  EXPECT_EQ(merged.shadowDrawCalls, 2);  // the shared mesh's 8, the rest merged
  EXPECT_EQ(merged.triangles, separate.triangles);
  EXPECT_LT(MeanDifference(a, b), 0.01);
  // The boxes show their own colours: blue-ish first, red-ish last.
  const Vector3 first = Screen({-4.5f, 0.6f, -4.5f}), last = Screen({4.5f, 0.6f, 4.5f});
  EXPECT_GT(a.At(first.x, first.y)[2], a.At(first.x, first.y)[0] + 30);
  EXPECT_GT(a.At(last.x, last.y)[0], a.At(last.x, last.y)[2]);
}

TEST_F(WindowedRender, GlowSpritesAddLightWherePuffsCover) {
  // Over the red box: a blue glow adds blue and keeps the red; a blue puff covers the red.
  const Vector3 box = Screen({0, 1, -1});
  const TexturePtr glow = MakeGlowTexture(), puff = MakePuffTexture();
  ASSERT_TRUE(glow->additive());
  ASSERT_FALSE(puff->additive());
  const Picture p = Draw(false, [&](Canvas2D& c) {
    c.DrawRect({box.x - 12, box.y - 5, 10, 10}, {0.2f, 0.3f, 1, 1}, glow.get());
    c.DrawRect({box.x + 2, box.y - 5, 10, 10}, {0.2f, 0.3f, 1, 1}, puff.get());
  });
  const Picture plain = Draw(false);
  const uint8_t* under = plain.At(box.x - 7, box.y);
  const uint8_t* lit = p.At(box.x - 7, box.y);
  const uint8_t* covered = p.At(box.x + 7, box.y);
  ASSERT_GT(under[0], 2 * under[2]);  // red box
  EXPECT_GE(lit[0], under[0]);
  EXPECT_GT(lit[2], under[2] + 80);
  EXPECT_LT(covered[0], under[0] * 0.8);
  EXPECT_GT(covered[2], under[2] + 80);
}

// A HUD over the scene: labels in four sizes (outlined, shadowed), sprites, a glow, a 9-slice
// panel and a reload ring, interleaved as widgets draw them, and labels standing in the world
// (each with its own matrix, hidden behind the box where it covers them). Gathering textures
// and matrices into few draws gives the same pixels as a call per texture and matrix change.
TEST_F(WindowedRender, HudGathersItsTexturesIntoFewDrawsWithTheSamePicture) {
  const TexturePtr circle = MakeCircleTexture(), ring = MakeRingTexture(), glow = MakeGlowTexture();
  const TexturePtr panel = MakeRoundedRectTexture();
  auto hud = [&](Canvas2D& c) {
    const float sizes[] = {12, 16, 24, 32};
    for (int row = 0; row < 4; ++row) {
      const float y = kH - 50.0f - row * 52.0f;
      c.DrawSlicedRect({4, y - 4, 150, 48}, {16, 16, 16, 16}, {0.1f, 0.1f, 0.2f, 0.7f}, panel.get());
      c.DrawRect({8, y, 24, 24}, {1, 0.8f, 0.2f, 1}, circle.get());
      TextStyle style;
      style.size = sizes[row];
      style.outline = row % 2 == 0;
      style.shadow = row % 2 == 1;
      c.DrawText({36, y, 200, 40}, "Ammo 42 / Броня", style);
      c.DrawFilledRect({250, y, 40, 40}, {.amount = 0.3f + 0.2f * row}, {0.3f, 1, 0.3f, 0.9f}, ring.get());
      c.DrawRect({280, y + 10, 30, 30}, {1, 0.5f, 0.2f, 1}, glow.get());
      c.DrawRect({300, y, 10, 4}, {1, 1, 1, 0.6f});
    }
    const Matrix4 clipFromWorld = camera_.projection * camera_.view;
    for (int i = 0; i < 6; ++i) {
      // Metre-high labels facing the camera's way, some behind the box.
      const Matrix4 model = glm::scale(glm::translate(Matrix4(1.0f), Vector3(i * 1.2f - 3.5f, 1.0f + 0.3f * i, 2.0f)),
                                       Vector3(0.03f));
      c.SetMatrix(clipFromWorld * model, true);
      TextStyle style;
      style.size = 24;
      style.color = {0.2f, 1, 1, 1};
      c.DrawText({0, 0, 80, 30}, "T" + std::to_string(i), style);
      c.DrawRect({0, -6, 40, 4}, {1, 0.2f, 0.2f, 1}, circle.get());
    }
    c.ResetMatrix();
  };
  auto draw = [&](int slots, FrameStats& stats) {
    renderer_->canvas().SetTextureSlots(slots);
    renderer_->canvas().SetMatrixSlots(slots == 1 ? 1 : kCanvasMatrixSlots);
    Picture p = Draw(false, hud);
    stats = renderer_->lastFrameStats();
    return p;
  };
  FrameStats one, gathered;
  const Picture a = draw(1, one);
  const Picture b = draw(kCanvasTextureSlots, gathered);
  renderer_->canvas().SetTextureSlots(kCanvasTextureSlots);
  renderer_->canvas().SetMatrixSlots(kCanvasMatrixSlots);
  EXPECT_GE(one.canvasDrawCalls, 16 + 6) << "a texture change per widget part, a matrix per label";
  EXPECT_LE(gathered.canvasDrawCalls, 2) << "screen pixels, then the depth-tested world labels";
  EXPECT_EQ(one.triangles, gathered.triangles);
  ASSERT_EQ(a.rgba.size(), b.rgba.size());
  int worst = 0;
  size_t differing = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) {
    const int d = std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    worst = std::max(worst, d);
    differing += d > 0;
  }
  EXPECT_LE(worst, 1) << differing << " channels differ";
  // The HUD is there: the yellow dot of the top row, and the cyan world labels.
  const uint8_t* dot = a.At(20, kH - 38.0f);
  EXPECT_GT(dot[0], 200);
  int cyan = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) cyan += a.rgba[i] < 90 && a.rgba[i + 1] > 200 && a.rgba[i + 2] > 200;
  EXPECT_GT(cyan, 30);
}

TEST_F(WindowedRender, ResizeAndFullscreen) {
  int told = 0, toldW = 0;
  window_->AddResizeListener([&](int w, int) { ++told, toldW = w; });
  window_->SetSize(200, 150);
  EXPECT_EQ(window_->width(), 200);
  EXPECT_EQ(window_->height(), 150);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(toldW, 200);
  // The renderer follows: the next frame's canvas and views use the new size.
  renderer_->BeginFrame();
  EXPECT_EQ(renderer_->canvas().width(), 200);
  Picture p;
  ASSERT_TRUE(renderer_->ReadPixels(p.rgba, p.w, p.h));
  renderer_->EndFrame();
  EXPECT_EQ(p.w, 200);
  window_->SetFullscreen(true);
  EXPECT_TRUE(window_->fullscreen());
  EXPECT_GE(window_->width(), 200);
  window_->SetFullscreen(false);
  EXPECT_FALSE(window_->fullscreen());
  EXPECT_NE(window_->id(), 0u);
}

}  // namespace
}  // namespace tb

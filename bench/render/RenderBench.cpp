// Rendering figures: draw calls, triangles and CPU cost per frame for a battle-sized scene of 16
// procedural tanks on a terrain (headless planning, and the real GL frame when a display is
// there), glyph cache builds, and 2D recording of a HUD-sized canvas.
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/log/Log.h"
#include "platform/math/Euler.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/Font.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Noise.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/render/ProceduralTextures.h"

namespace tb {
namespace {

constexpr float kPi = 3.14159265f;

// A tank as the game builds one: hull and turret prisms, a barrel, 8 road wheels a side, and
// two tracks whose meshes (and scrolling materials) are each tank's own.
struct TankScene {
  MeshPtr terrain, hull, turret, barrel, wheel;
  std::vector<MeshPtr> tracks;
  std::vector<MaterialPtr> groundMats, camoMats, steelMats, wheelMats;
  std::vector<std::vector<MaterialPtr>> trackMats;
  std::vector<DrawItem> items;
  CameraView camera;
  Environment env;

  TankScene() {
    HeightMap h(129, 129, 2.0f);
    for (int z = 0; z < h.rows; ++z)
      for (int x = 0; x < h.columns; ++x) h.At(x, z) = 6 * FractalNoise(x / 24.0f, z / 24.0f, 4, 3) - 3;
    heights = h;
    terrain = MakeTerrain(h, {.origin = {-128, 0, -128}});
    auto ground = std::make_shared<Material>("ground");
    ground->SetTexture(Material::kDetailTex, MakeTerrainDetailTexture());
    ground->SetTextureScale(Material::kDetailTex, {4, 4});
    groundMats = {ground};
    hull = MakeExtrusion({.profile = {{-3.2f, 0.5f}, {-3.5f, 1.1f}, {-2.2f, 1.7f}, {2.6f, 1.7f}, {3.5f, 1.0f}, {3.0f, 0.5f}},
                          .length = 3.0f});
    turret = MakeExtrusion({.profile = {{-1.6f, 0}, {-1.8f, 0.5f}, {-1.2f, 0.9f}, {1.3f, 0.9f}, {1.8f, 0.4f}, {1.5f, 0}},
                            .length = 2.2f});
    barrel = MakeCylinder({.radius = 0.09f, .height = 4, .segments = 12, .axis = Axis::Z, .center = {0, 0, 2}});
    wheel = MakeWheel({.radius = 0.38f, .width = 0.3f, .rimRadius = 0.26f, .axis = Axis::X});
    auto camo = std::make_shared<Material>("camo");
    camo->SetMainTexture(MakeCamouflageTexture(CamoPattern::Green, 256));
    camo->SetTextureScale(Material::kMainTex, {0.2f, 0.2f});
    camoMats = {camo, camo};
    auto steel = std::make_shared<Material>("steel");
    steel->SetColor({0.3f, 0.32f, 0.28f});
    steel->SetSmoothness(0.5f);
    steelMats = {steel, steel};
    auto rubber = std::make_shared<Material>("rubber");
    rubber->SetColor({0.12f, 0.12f, 0.12f});
    wheelMats = {rubber, steel};
    auto trackTex = MakeTrackLinkTexture();
    for (int t = 0; t < 16; ++t) {
      for (int side = 0; side < 2; ++side) {
        TrackStripSettings s;
        for (int i = 0; i <= 12; ++i) {  // front and rear curves, straight runs in between
          const float a = -kPi / 2 + kPi * i / 12;
          s.path.push_back({0, 0.45f + 0.42f * std::sin(-a), 3.0f + 0.42f * std::cos(a)});
        }
        for (int i = 0; i <= 12; ++i) {
          const float a = kPi / 2 + kPi * i / 12;
          s.path.push_back({0, 0.45f + 0.42f * std::sin(-a), -3.0f + 0.42f * std::cos(a)});
        }
        s.width = 0.6f;
        tracks.push_back(MakeTrackStrip(s));
        tracks.back()->MarkDynamic();
        auto m = std::make_shared<Material>("track");
        m->SetMainTexture(trackTex);
        m->SetColor({0.6f, 0.58f, 0.55f});
        trackMats.push_back({m, m});
      }
    }
    camera.position = {0, 14, -48};
    camera.view = ViewFromPose(camera.position, QuatFromEuler(14, 0, 0));
    camera.projection = PerspectiveLH(60, 16.0f / 9, 0.3f, 1000);
    Place();
  }

  // Every tank part as a draw item; tanks on a 4 x 4 grid in front of the camera.
  void Place() {
    items.clear();
    items.push_back(MakeDrawItem(*terrain, groundMats, Matrix4(1.0f)));
    for (int t = 0; t < 16; ++t) {
      Vector3 at(-24 + 16.0f * (t % 4), 0, -12 + 14.0f * (t / 4));
      at.y = heights.SampleHeight(at.x + 128, at.z + 128) - 0.1f;
      const Matrix4 root = glm::translate(Matrix4(1.0f), at) * glm::mat4_cast(QuatFromEuler(0, 25.0f * t, 0));
      items.push_back(MakeDrawItem(*hull, camoMats, root));
      const Matrix4 tur = root * glm::translate(Matrix4(1.0f), {0, 1.7f, -0.2f});
      items.push_back(MakeDrawItem(*turret, camoMats, tur));
      items.push_back(MakeDrawItem(*barrel, steelMats, tur * glm::translate(Matrix4(1.0f), {0, 0.45f, 1.6f})));
      for (int side = 0; side < 2; ++side) {
        const float x = side ? 1.25f : -1.25f;
        for (int w = 0; w < 8; ++w) {
          items.push_back(MakeDrawItem(*wheel, wheelMats, root * glm::translate(Matrix4(1.0f), {x, 0.45f, -2.6f + w * 0.75f})));
          items.back().castShadows = false;  // hidden under the hull and tracks anyway
        }
        const int k = t * 2 + side;
        items.push_back(MakeDrawItem(*tracks[k], trackMats[k], root * glm::translate(Matrix4(1.0f), {x, 0, 0})));
      }
    }
  }

  // What the track deformation does each frame: every track's vertices rewritten.
  void BendTracks(int frame) {
    for (size_t k = 0; k < tracks.size(); ++k) {
      std::vector<Vector3>& v = scratch;
      v = tracks[k]->vertices();
      for (Vector3& p : v)
        if (p.y < 0.3f) p.y += 0.02f * std::sin(0.1f * frame + p.z + float(k));
      tracks[k]->SetVertices(v);
    }
  }
  std::vector<Vector3> scratch;
  HeightMap heights;
};

void ReportFrame(benchmark::State& state, const FrameStats& s) {
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["shadow_draws"] = s.shadowDrawCalls;
  state.counters["triangles"] = double(s.triangles);
  state.counters["items_visible"] = s.visibleItems;
}

// CPU side of a frame: culling, batching and shadow fitting for the 16-tank scene.
void BM_SixteenTanksHeadless(benchmark::State& state) {
  TankScene scene;
  NullRenderer r(1280, 720);
  for (auto _ : state) {
    r.BeginFrame();
    r.RenderView(scene.camera, scene.items, scene.env);
    r.EndFrame();
  }
  ReportFrame(state, r.lastFrameStats());
  state.counters["draw_items"] = double(scene.items.size());
}
BENCHMARK(BM_SixteenTanksHeadless)->Unit(benchmark::kMicrosecond);

// The whole GL frame at 1280 x 720 (needs a display, e.g. under xvfb-run), the 3D view drawn at
// scale percent of the window. One window for all
// runs; a few frames first so the driver has compiled its shader variants.
void BM_SixteenTanksWindowed(benchmark::State& state) {
  static std::unique_ptr<Window> window;
  static std::unique_ptr<GlRenderer> renderer;
  static std::string error;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display (run under xvfb-run -a)");
    return;
  }
  if (!window) {
    log::SetMaxLevel(log::Level::Warning);
    window = Window::Create({.width = 1280, .height = 720, .resizable = false, .vsync = false}, error);
    if (window) renderer = GlRenderer::Create(*window, {}, error);
  }
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  GlRenderer& r = *renderer;
  static TankScene scene;
  scene.env.shadows = state.range(0) != 0;
  r.SetRenderScale(state.range(2) / 100.0f);
  int frame = 0;
  auto draw = [&] {
    ++frame;
    if (state.range(1)) scene.BendTracks(frame);
    r.BeginFrame();
    r.RenderView(scene.camera, scene.items, scene.env);
    r.EndFrame();
  };
  for (int i = 0; i < 3; ++i) draw();
  if (const char* shot = std::getenv("TB_BENCH_SHOT")) {
    r.BeginFrame();
    r.RenderView(scene.camera, scene.items, scene.env);
    r.SaveScreenshot(shot, error);
    r.EndFrame();
  }
  for (auto _ : state) draw();
  ReportFrame(state, r.lastFrameStats());
}
BENCHMARK(BM_SixteenTanksWindowed)
    ->ArgsProduct({{0, 1}, {0, 1}, {100}})
    ->Args({1, 0, 50})
    ->ArgNames({"shadows", "bend_tracks", "scale"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Rewriting the 32 track meshes' vertices (the per-frame deformation), CPU side.
void BM_TrackRewrite(benchmark::State& state) {
  TankScene scene;
  int frame = 0;
  for (auto _ : state) scene.BendTracks(frame++);
  state.counters["vertices"] = double(scene.tracks[0]->vertexCount() * scene.tracks.size());
}
BENCHMARK(BM_TrackRewrite)->Unit(benchmark::kMicrosecond);

// Glyph cache: baking Latin, Latin-1, Cyrillic and punctuation at one size into a new atlas.
void BM_GlyphCacheBuild(benchmark::State& state) {
  std::string error;
  for (auto _ : state) {
    state.PauseTiming();
    auto font = Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error);
    state.ResumeTiming();
    font->Prebake(int(state.range(0)));
    benchmark::DoNotOptimize(font->Atlas(int(state.range(0))).glyphCount());
  }
  auto font = Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error);
  font->Prebake(int(state.range(0)));
  state.counters["glyphs"] = font->Atlas(int(state.range(0))).glyphCount();
  state.counters["atlas_px"] = font->Atlas(int(state.range(0))).texture()->height();
}
BENCHMARK(BM_GlyphCacheBuild)->Arg(16)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond);

// Loading the font file and its metrics tables.
void BM_FontLoad(benchmark::State& state) {
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error));
}
BENCHMARK(BM_FontLoad)->Unit(benchmark::kMillisecond);

// Recording a battle HUD's worth of 2D: 200 widgets (sprites, fills, labels) per frame.
void BM_CanvasHud200(benchmark::State& state) {
  Canvas2D canvas;
  const TexturePtr ring = MakeRingTexture(), rounded = MakeRoundedRectTexture();
  Font::Default()->Prebake(18);
  TextStyle label;
  label.size = 18;
  label.outline = state.range(0) != 0;
  for (auto _ : state) {
    canvas.Begin(1280, 720);
    for (int i = 0; i < 200; ++i) {
      const Rect r{float(i % 20) * 64, float(i / 20) * 70, 60, 30};
      switch (i % 4) {
        case 0: canvas.DrawSlicedRect(r, {16, 16, 16, 16}, {0.2f, 0.2f, 0.2f, 0.7f}, rounded.get(), 0.5f); break;
        case 1: canvas.DrawFilledRect(r, {FillMethod::Radial360, 0.7f}, {1, 1, 1, 1}, ring.get()); break;
        case 2: canvas.DrawText(r, "Танк 12", label); break;
        default: canvas.DrawText(r, "Kills 7/20", label); break;
      }
    }
    benchmark::DoNotOptimize(canvas.vertices().data());
  }
  state.counters["batches"] = double(canvas.batches().size());
  state.counters["triangles"] = double(canvas.triangleCount());
}
BENCHMARK(BM_CanvasHud200)->Arg(0)->Arg(1)->ArgName("outline")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tb

/*
 * Drives rendering at the end of each frame. OnEndOfFrame settles the screen size and whether
 * anything is drawn, then UpdateVisibility tests renderers against the cameras, sends visibility
 * notices and gathers draw items on the way. If it presents and draws, it builds the environment,
 * has the renderer draw a view per camera and runs the 2D passes over them. Hooks may change the
 * scene between gathering and drawing, so itemsCurrent_ tells whether Collect must gather again.
 * Install keeps one system per world, and the latest one created answers the static screen-size
 * queries.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <ctime>

#include "platform/log/Log.h"
#include "platform/object/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Window.h"
#include "platform/time/Time.h"

namespace tb {

namespace {
// Not owning: the world holds the system, and the destructor clears this pointer if it still
// points to the dying one.
RenderSystem* gCurrent = nullptr;
constexpr int kDefaultWidth = 1280, kDefaultHeight = 720;

// Calls a hook and keeps an exception from leaving the frame.
template <class F> void Guarded(const char* what, const std::string& where, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    log::Error("{} on {} failed: {}", what, where, e.what());
  } catch (...) {
    log::Error("{} on {} failed", what, where);
  }
}
}  // namespace

RenderSystem::RenderSystem(RenderSystemSettings s)
    : renderer_(std::move(s.renderer)), window_(s.window), screenSize_(std::move(s.screenSize)) {}

RenderSystem& RenderSystem::Install(World& world, RenderSystemSettings settings) {
  // A second call for the same world changes nothing: the new settings, with their renderer, are
  // dropped and gCurrent stays as it is.
  if (RenderSystem* existing = world.GetSystem<RenderSystem>()) return *existing;
  if (!settings.renderer) {
    log::Error("RenderSystem: installed without a renderer; drawing to a headless screen of {} x {}", kDefaultWidth,
               kDefaultHeight);
    settings.renderer = std::make_unique<NullRenderer>(kDefaultWidth, kDefaultHeight);
  }
  RenderSystem* system = world.AddSystem(std::unique_ptr<RenderSystem>(new RenderSystem(std::move(settings))));
  gCurrent = system;
  return *system;
}

RenderSystem::~RenderSystem() {
  if (gCurrent == this) gCurrent = nullptr;
}

RenderSystem* RenderSystem::Current() { return gCurrent; }

int RenderSystem::screenWidth() {
  if (!gCurrent) return kDefaultWidth;
  if (gCurrent->screenSize_) {
    // The callback starts from the defaults, so a dimension it does not write keeps its default.
    // The result is at least 1, so callers can divide by it.
    int w = kDefaultWidth, h = kDefaultHeight;
    gCurrent->screenSize_(w, h);
    return std::max(1, w);
  }
  return gCurrent->renderer_->width();
}

int RenderSystem::screenHeight() {
  if (!gCurrent) return kDefaultHeight;
  if (gCurrent->screenSize_) {
    int w = kDefaultWidth, h = kDefaultHeight;
    // Asked afresh on each call, as in screenWidth, so a resize shows at once.
    gCurrent->screenSize_(w, h);
    return std::max(1, h);
  }
  return gCurrent->renderer_->height();
}

int RenderSystem::AddDrawPass(int order, DrawPass pass) {
  const int id = nextPassId_++;
  // Finds the place after passes of equal order, so these run in the order they were added: into
  // orders 0, 10, 10 a new 10 goes last and a 5 goes second.
  auto at = std::upper_bound(passes_.begin(), passes_.end(), order,
                             [](int o, const Pass& p) { return o < p.order; });
  passes_.insert(at, Pass{id, order, std::move(pass)});
  return id;
}

void RenderSystem::RemoveDrawPass(int id) {
  // An unknown or already removed id does nothing.
  std::erase_if(passes_, [id](const Pass& p) { return p.id == id; });
}

void RenderSystem::UpdateVisibility() {
  cameras_.assign(render_registry::Cameras().begin(), render_registry::Cameras().end());
  std::erase_if(cameras_, [](Camera* c) { return c->isDestroyed(); });
  frusta_.clear();
  // frusta_[i] belongs to cameras_[i], so the camera list must not change before the renderer loop
  // below is done.
  for (Camera* c : cameras_) frusta_.push_back(c->frustum());
  notices_.clear();
  // Moved out and cleared before any hook runs, so that renderers stopped by a hook wait for the
  // next pass instead of being lost.
  for (ObjectHandle h : render_registry::PendingInvisible()) notices_.push_back({h, false});
  render_registry::PendingInvisible().clear();
  // The frame's draw items come out of the same pass: each renderer's mesh, matrix and world
  // bounds are looked up once.
  items_.clear();
  for (MeshRenderer* r : render_registry::Renderers()) {
    if (r->isDestroyed()) continue;
    // Without drawing, a renderer matters only to the components that hear its notices; the
    // rest (most parts of a tank) are worked out if someone asks isVisible.
    r->tracked_ = drawing_ || r->gameObject().hearsVisibility();
    if (!r->tracked_) {
      r->visible_ = false;
      continue;
    }
    const Mesh* mesh = r->drawnMesh();
    Bounds b;
    if (mesh) {
      const Matrix4& model = r->transform().localToWorldMatrix();
      b = mesh->bounds().Transformed(model);
      const std::vector<MaterialPtr>* materials =
          drawing_ && mesh->vertexCount() > 0 ? &r->sharedMaterials() : nullptr;
      // Mesh, vertex and material conditions match those in Collect; if they differ, what is drawn
      // depends on whether a notice went out in that frame.
      if (materials && !materials->empty()) {
        DrawItem item;
        item.mesh = mesh;
        item.materials = *materials;
        item.model = model;
        item.worldBounds = b;
        item.layer = r->gameObject().layer();
        item.castShadows = r->castShadows();
        item.receiveShadows = r->receiveShadows();
        items_.push_back(item);
      }
    }
    // The mask keeps the shift within 32 bits: layer 33 would share bit 1.
    const uint32_t layerBit = 1u << (r->gameObject().layer() & 31);
    bool seen = false;
    // One camera that shows the layer and meets the bounds is enough; empty bounds count as
    // unseen.
    for (size_t i = 0; !seen && i < cameras_.size() && !b.empty(); ++i)
      seen = (cameras_[i]->cullingMask() & layerBit) && frusta_[i].Intersects(b);
    // Just a change queues a notice, so an object that stays in view is told once.
    if (seen != r->visible_) {
      r->visible_ = seen;
      notices_.push_back({r->gameObject().handle(), seen});
    }
  }
  // The hooks may create, enable or destroy anything: deliver from the copied list, and collect
  // the draw items again afterwards.
  itemsCurrent_ = notices_.empty() || !drawing_;
  for (const Notice& n : notices_) {
    // Resolved from the handle at delivery, because an earlier hook may have destroyed the object.
    auto* object = dynamic_cast<GameObject*>(detail::Resolve(n.object));
    if (!object || object->isDestroyed()) continue;
    // By index, with the size read again each time, since a hook may add components and invalidate
    // iterators.
    for (size_t i = 0; i < object->components().size(); ++i) {
      Component* c = object->components()[i].get();
      if (c->isDestroyed()) continue;
      if (n.visible) Guarded("OnBecameVisible", object->path(), [&] { c->OnBecameVisible(); });
      else Guarded("OnBecameInvisible", object->path(), [&] { c->OnBecameInvisible(); });
    }
  }
}

void RenderSystem::EnvironmentForFrame() {
  // Starts from the base each frame, so values from a disabled settings component or light do not
  // linger. Later steps override earlier ones: settings, then sun, then shadow quality.
  current_ = base_;
  if (RenderSettings* s = RenderSettings::active()) s->ApplyTo(current_);
  // A scene without a light keeps the base environment's sun.
  if (Light* sun = Light::sun()) {
    current_.lightDirection = sun->transform().forward();
    current_.lightColor = sun->color();
    current_.lightIntensity = sun->intensity();
    // The base environment can veto shadows, whatever the light asks for.
    current_.shadows = base_.shadows && sun->shadows() != LightShadows::None;
    current_.softShadows = sun->shadows() == LightShadows::Soft;
    current_.shadowStrength = sun->shadowStrength();
  }
  if (shadowQuality_ == ShadowQuality::Off) current_.shadows = false;
  // Quality can take away but not add: a soft-shadowed sun at a setting between Off and High still
  // casts shadows, with hard edges.
  if (shadowQuality_ != ShadowQuality::High) current_.softShadows = false;
}

// Gathers the items anew after hooks have run, without visibility tests or notices, so it cannot
// set off another round of hooks.
void RenderSystem::Collect() {
  items_.clear();
  for (MeshRenderer* r : render_registry::Renderers()) {
    if (r->isDestroyed()) continue;
    const Mesh* mesh = r->drawnMesh();
    if (!mesh || mesh->vertexCount() == 0) continue;
    const std::vector<MaterialPtr>& materials = r->sharedMaterials();
    if (materials.empty()) continue;
    DrawItem item = MakeDrawItem(*mesh, materials, r->transform().localToWorldMatrix(), r->gameObject().layer());
    item.castShadows = r->castShadows();
    item.receiveShadows = r->receiveShadows();
    items_.push_back(item);
  }
}

namespace {
// CPU time in seconds, of the calling thread or the whole process depending on the clock; time
// spent waiting is not in it.
double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}
}  // namespace

void RenderSystem::OnEndOfFrame() {
  const bool logStats = log::MaxLevel() >= log::Level::Debug;
  const double threadStart = logStats ? CpuSeconds(CLOCK_THREAD_CPUTIME_ID) : 0;
  auto* null = renderer_->headless() ? dynamic_cast<NullRenderer*>(renderer_.get()) : nullptr;
  if (screenSize_ && renderer_->headless()) {
    // Starts from the present size, so a callback that writes nothing leaves the virtual screen as
    // it is.
    int w = renderer_->width(), h = renderer_->height();
    screenSize_(w, h);
    if (null) null->Resize(w, h);
  }
  // A headless renderer that counts nothing needs no draw items, views or 2D passes.
  drawing_ = !null || null->counting();
  // Passed to the window just when the setting differs from the one last applied.
  if (window_ && Time::vSyncCount() != appliedVSync_) {
    window_->SetVSync(Time::vSyncCount() > 0);
    appliedVSync_ = Time::vSyncCount();
  }
  UpdateVisibility();
  // Visibility notices have gone out by now, so game code that relies on them works even when
  // nothing is presented.
  if (!presenting_) return;
  EnvironmentForFrame();
  renderer_->BeginFrame();
  // The frame is still opened and closed, but without views or passes.
  if (!drawing_) {
    renderer_->EndFrame();
    return;
  }
  if (!itemsCurrent_) Collect();
  // Cameras by depth; equal depths keep their enabling order.
  cameras_.assign(render_registry::Cameras().begin(), render_registry::Cameras().end());
  // The list is taken again because the hooks may have enabled, disabled or destroyed cameras
  // since the visibility pass.
  std::erase_if(cameras_, [](Camera* c) { return c->isDestroyed(); });
  std::stable_sort(cameras_.begin(), cameras_.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
  for (Camera* c : cameras_) renderer_->RenderView(c->MakeView(), items_, current_);
  // Passes come after all the views, so they draw on top, lowest order first.
  for (size_t i = 0; i < passes_.size(); ++i) {
    DrawPass& pass = passes_[i].draw;
    Guarded("a 2D draw pass", "the render system", [&] { pass(renderer_->canvas()); });
  }
  renderer_->EndFrame();
  if (logStats) {
    statsWindow_.renderThreadSeconds += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
    LogStats();
  }
}

// Adds up frames until five seconds have gathered, then logs the means and starts a new window.
void RenderSystem::LogStats() {
  constexpr double kStatsSeconds = 5;
  const FrameStats& f = renderer_->lastFrameStats();
  StatsWindow& w = statsWindow_;
  ++w.frames;
  w.drawCalls += f.drawCalls;
  // The description is built just when a frame beats the window's record, which spares the string
  // work on the others.
  if (f.drawCalls > w.maxDrawCalls) {
    w.maxDrawCalls = f.drawCalls;
    w.busiest = renderer_->DescribeLastView();
  }
  w.shadowDrawCalls += f.shadowDrawCalls;
  w.canvasDrawCalls += f.canvasDrawCalls;
  w.triangles += f.triangles;
  w.seconds += Time::unscaledDeltaTime();
  const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  // A negative start means no reading has been taken yet.
  if (w.processStart < 0) w.processStart = process;
  if (w.seconds < kStatsSeconds) return;
  const double n = w.frames;
  // CPU times per frame do not depend on how busy the machine is the way the frame rate does:
  // the render pass on the main thread, and the whole process (the rasterizer's threads too).
  log::Debug("Render: {} frames at {:.1f} fps; draw calls {:.0f} mean, {} most ({:.0f} shadow, {:.0f} 2D); "
             "{:.0f} triangles; render scale {:.0f} %; CPU per frame: render pass {:.1f} ms, process {:.1f} ms",
             w.frames, w.seconds > 0 ? n / w.seconds : 0.0, w.drawCalls / n, w.maxDrawCalls,
             w.shadowDrawCalls / n, w.canvasDrawCalls / n, w.triangles / n, renderer_->renderScale() * 100,
             1000 * w.renderThreadSeconds / n, 1000 * (process - w.processStart) / (n - 1));
  log::Debug("Render: the busiest frame's last view: {}", w.busiest);
  w = StatsWindow{};
  // The next window starts from this reading, so process time spent between the two windows is not
  // lost.
  w.processStart = process;
}

}  // namespace tb

#pragma once
// The renderer's frame interface. Per frame: BeginFrame; RenderView once per camera in depth
// order (each draws into its viewport on top of the ones before); 2D drawing on canvas();
// EndFrame draws the canvas, writes a requested screenshot and presents. The GL renderer
// draws into a window; the null renderer (headless) keeps a virtual screen of the same
// interface and does the same culling and batching, so the counters match, but draws nothing.
#include "platform/render/Bounds.h"
#include "platform/render/CameraMath.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tb {

enum class ClearMode {
  Sky,         // gradient sky behind everything
  SolidColor,  // the camera's background colour
  DepthOnly,   // keep the colour of the cameras before (overlays, gun sights)
  Nothing
};

struct CameraView {
  Matrix4 view{1.0f};        // world to view (see ViewFromPose)
  Matrix4 projection{1.0f};  // view to clip (see PerspectiveLH)
  Vector3 position{0.0f};    // world position (fog, highlights, sorting)
  float farClip = 1000;      // metres; bounds the shadowed range together with the environment
  Rect viewport{0, 0, 1, 1}; // normalised: 0..1 of the screen
  ClearMode clear = ClearMode::Sky;
  Color background{0.19f, 0.30f, 0.47f, 1};
  uint32_t cullingMask = 0xFFFFFFFFu;  // layers drawn (bit = layer)
  bool shadows = true;
};

// One renderer's mesh as it is drawn this frame. Sub-mesh i is drawn with materials[i]; sub-meshes
// without a material (and null materials) are skipped. The mesh and materials must live until
// the frame ends.
struct DrawItem {
  const Mesh* mesh = nullptr;
  std::span<const MaterialPtr> materials;
  Matrix4 model{1.0f};
  Bounds worldBounds;  // mesh bounds transformed by model (see MakeDrawItem)
  int layer = 0;       // 0..31
  bool castShadows = true;
  bool receiveShadows = true;
};
DrawItem MakeDrawItem(const Mesh& mesh, std::span<const MaterialPtr> materials, const Matrix4& model, int layer = 0);

// Light and atmosphere of a view.
struct Environment {
  Vector3 lightDirection{-0.35f, -0.8f, 0.45f};  // direction the light travels (world)
  Color lightColor{1.0f, 0.96f, 0.88f};
  float lightIntensity = 1.25f;
  bool shadows = true;
  bool softShadows = false;      // 4 filtered taps per pixel instead of 1 (costly on llvmpipe)
  float shadowStrength = 0.85f;  // 0 = no darkening, 1 = no direct light in shadow
  float shadowDistance = 60;     // metres from the camera
  // Casters smaller than this along every axis (metres) are left out of the shadow map: their
  // shadows are a few texels wide and mostly fall inside larger ones (wheels under a hull).
  // 0 = every caster.
  float minShadowCasterSize = 0.9f;
  Color ambientSky{0.52f, 0.60f, 0.72f};
  Color ambientGround{0.36f, 0.33f, 0.28f};
  float ambientIntensity = 0.6f;
  Color fogColor{0.70f, 0.78f, 0.86f};
  float fogDensity = 0.004f;     // per metre: fog = 1 - exp(-density * distance); 0 = none
  Color skyTop{0.28f, 0.46f, 0.74f};
  Color skyHorizon{0.70f, 0.78f, 0.86f};
  Color skyBottom{0.42f, 0.42f, 0.40f};
  float sunSize = 1;             // 0 = no sun disc
};

struct FrameStats {
  int drawCalls = 0;       // every draw command: shadow, scene, sky and 2D
  long triangles = 0;      // triangles of those draws (instances counted)
  int visibleItems = 0;    // draw items inside a camera's view
  int culledItems = 0;     // draw items left out by frustum or layer
  int shadowDrawCalls = 0;
  int canvasDrawCalls = 0;
  int views = 0;           // RenderView calls
  long viewPixels = 0;     // pixels of the 3D views' viewports in the target they are drawn into
  long samplesPassed = -1; // fragments that passed the depth test in the 3D views; -1 = not counted
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  virtual bool headless() const = 0;
  // Screen size in pixels (window drawable or virtual screen).
  virtual int width() const = 0;
  virtual int height() const = 0;

  virtual void BeginFrame() = 0;
  virtual void RenderView(const CameraView& camera, std::span<const DrawItem> items, const Environment& env) = 0;
  Canvas2D& canvas() { return canvas_; }
  virtual void EndFrame() = 0;

  // Asks for a PNG of this frame as it will be presented (3D and 2D), written by EndFrame.
  // Headless renderers cannot and log an error instead.
  void RequestScreenshot(std::string path) { screenshotPath_ = std::move(path); }
  // Reads the picture drawn so far this frame (after the views, before EndFrame; the canvas is
  // drawn first). RGBA8, rows top to bottom. False when headless.
  virtual bool ReadPixels(std::vector<uint8_t>& outRgba, int& outWidth, int& outHeight) = 0;
  // Writes the picture drawn so far as a PNG. False with outError set on failure or headless.
  bool SaveScreenshot(const std::string& path, std::string& outError);

  // The 3D views are drawn into a target of renderScale x the screen size in each direction and
  // scaled up to the screen; 2D drawing stays at full resolution. Clamped to 0.5..1; takes
  // effect at the next BeginFrame. Camera maths (WorldToScreenPoint, rays) keep screen pixels.
  void SetRenderScale(float scale);
  float renderScale() const { return renderScale_; }
  // Size of the 3D target for the current render scale (at least 1 x 1).
  int sceneWidth() const;
  int sceneHeight() const;

  // Diagnostics: the last view's draws grouped by list and mesh name (see RenderQueue::Breakdown).
  virtual std::string DescribeLastView() const { return {}; }

  // Counters of the frame being drawn (reset by BeginFrame) and of the last finished frame.
  const FrameStats& stats() const { return stats_; }
  const FrameStats& lastFrameStats() const { return lastStats_; }

 protected:
  Canvas2D canvas_;
  FrameStats stats_, lastStats_;
  std::string screenshotPath_;
  float renderScale_ = 1;
};

// Writes RGBA8 pixels (rows top to bottom) as a PNG. False with outError set on failure.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height, std::string& outError);

}  // namespace tb

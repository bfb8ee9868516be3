/*
 * Draws a frame with OpenGL: 3D views first, then the recorded 2D canvas on top. BeginFrame clears
 * the targets, RenderView may follow several times, and EndFrame brings a reduced-size picture
 * onto the window, draws the canvas, writes a requested screenshot and presents. Within a view the
 * order is data upload, shadow map, opaque batches, sky, transparent batches. Meshes and textures
 * are uploaded when first drawn and carry their device object with them; when one is destroyed its
 * names wait in the Graveyard for a moment when they can be deleted. The methods share OpenGL
 * state, above all the program tracked in boundProgram.
 */
#include "platform/render/GlRenderer.h"

#include "platform/log/Log.h"
#include "platform/render/GlApi.h"
#include "platform/render/RenderQueue.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tb {

namespace {

// ---- Shaders -------------------------------------------------------------------------------

const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
layout(location = 11) in vec4 aTint;
layout(location = 12) in vec4 aMainST;
uniform mat4 uViewProj;
uniform vec4 uDetailST;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec2 vDetailUv;
out vec4 vColor;
// The software rasterizer runs vertex shaders on one thread and fragment shaders on all of
// them: per-vertex work stays minimal, the shadow lookup position is found per fragment.
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vNormal = aNormalMatrix * aNormal;
  vUv = aUv * aMainST.xy + aMainST.zw;
  vDetailUv = aUv * uDetailST.xy + uDetailST.zw;
  vColor = aColor * aTint;
  gl_Position = uViewProj * world;
}
)";

// The lit surface shader. Each feature is compiled in only where a draw needs it (a variant per
// combination, built on first use): software rasterizers pay for every instruction, taken
// branch or not.
const char* const kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec2 vDetailUv;
in vec4 vColor;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
uniform sampler2D uMainTex;
uniform sampler2D uDetailTex;
uniform sampler2DShadow uShadowMap;
uniform vec3 uEmission;
uniform int uAdditive;
uniform int uDoubleSided;
uniform float uSmoothness;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uCameraPos;
uniform float uShadowStrength;
uniform float uShadowTexel;
out vec4 fragColor;

// Display encoding approximated by gamma 2 (a square and a square root): close to sRGB and far
// cheaper than pow on a software rasterizer.
vec3 ToLinear(vec3 c) { return c * c; }
vec3 ToDisplay(vec3 c) { return sqrt(max(c, vec3(0.0))); }

#ifdef SHADOWED
float Lit(vec3 n) {
  // Sampling the shadow map a little off the surface keeps lit faces free of self-shadowing.
  vec4 sp = uShadowMatrix * vec4(vWorldPos + n * uShadowNormalOffset, 1.0);
  vec3 p = sp.xyz / sp.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#ifdef SOFT_SHADOWS
  // Four filtered comparisons around the point: a soft 3 x 3 texel edge.
  float t = uShadowTexel * 0.75;
  float s = texture(uShadowMap, p + vec3(-t, -t, 0.0));
  s += texture(uShadowMap, p + vec3(t, -t, 0.0));
  s += texture(uShadowMap, p + vec3(-t, t, 0.0));
  s += texture(uShadowMap, p + vec3(t, t, 0.0));
  s *= 0.25;
#else
  // One filtered comparison (2 x 2 texels).
  float s = texture(uShadowMap, p);
#endif
  // Fade out towards the edge of the shadowed box instead of ending in a line.
  vec2 edge = min(p.xy, 1.0 - p.xy);
  float fade = clamp(min(edge.x, edge.y) * 20.0, 0.0, 1.0);
  return mix(1.0, s, fade);
}
#endif

void main() {
  vec4 base = texture(uMainTex, vUv) * vColor;
  vec3 albedo = ToLinear(base.rgb);
#ifdef DETAIL
  albedo *= texture(uDetailTex, vDetailUv).rgb * 2.0;
#endif
#ifdef UNLIT
  vec3 color = albedo;
#else
  vec3 n = normalize(vNormal);
  if (uDoubleSided != 0 && !gl_FrontFacing) n = -n;
  float direct = max(dot(n, uToLight), 0.0);
#ifdef SHADOWED
  if (direct > 0.0) direct *= mix(1.0, Lit(n), uShadowStrength);
#endif
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 color = albedo * (ambient + uLightColor * direct);
#ifdef SPECULAR
  vec3 h = normalize(uToLight + normalize(uCameraPos - vWorldPos));
  float gloss = exp2(2.0 + uSmoothness * 9.0);
  color += uLightColor * (pow(max(dot(n, h), 0.0), gloss) * uSmoothness * 0.6 * direct);
#endif
#endif
  color += ToLinear(uEmission);
  float fog = 1.0 - exp(-uFogDensity * length(vWorldPos - uCameraPos));
  if (uAdditive != 0) color *= 1.0 - fog;
  else color = mix(color, uFogColor, fog);
  fragColor = vec4(ToDisplay(color), base.a);
}
)";

// Positions and model matrix sit at the same locations as in the lit shader, so the same vertex
// arrays and BindInstances serve both passes.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (aModel * vec4(aPosition, 1.0)); }
)";

// Empty because the shadow map has no colour attachment; depth is written without any help from
// the shader.
const char* const kShadowFragment = R"(
void main() {}
)";

// Vertex numbers 0, 1 and 2 give the corners (-1, -1), (3, -1) and (-1, 3), one triangle that
// covers the whole screen without a vertex buffer. With z = w its depth is exactly 1, the value
// the depth buffer is cleared to.
const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
out vec3 vDir;
// A full-screen triangle at the far plane. Far-plane points are an affine function of the
// screen position, so the view direction can be interpolated and only normalised per pixel.
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = far.xyz / far.w - uCameraPos;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Above the horizon the blend follows the square root of the height, so y = 0.25 is already
// halfway to the top colour. The exponentials of the sun are skipped for directions far from it,
// and a sun size of 0 leaves the sun out. The colours are written as given, without the gamma step
// of the lit shader.
const char* const kSkyFragment = R"(
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uSunSize;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vDir);
  float y = dir.y;
  vec3 c = y >= 0.0 ? mix(uHorizon, uTop, sqrt(y)) : mix(uHorizon, uBottom, smoothstep(0.0, 0.35, -y));
  float d = dot(dir, uToSun);
  if (uSunSize > 0.0 && d > 0.7) {
    float disc = smoothstep(1.0 - 0.00012 * uSunSize, 1.0 - 0.00006 * uSunSize, d);
    c += uSunColor * (disc + exp2(290.0 * (d - 1.0)) * 0.35 + exp2(17.0 * (d - 1.0)) * 0.08);
  }
  fragColor = vec4(c, 1.0);
}
)";

// The array size must equal kCanvasMatrixSlots and the shift kCanvasMatrixShift. A texture value
// of 0x203, for instance, means matrix slot 2 and texture slot 3.
const char* const kCanvasVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in uint aTexture;
uniform mat4 uMatrices[32];
out vec2 vUv;
out vec4 vColor;
flat out uint vTexture;
void main() {
  vUv = aUv;
  vColor = aColor;
  vTexture = aTexture;
  gl_Position = uMatrices[(aTexture >> 8u) & 31u] * vec4(aPosition, 0.0, 1.0);
}
)";

// One of eight textures per quad (slot 15 = none). Output is premultiplied: blending with
// (1, 1 - source alpha) gives normal cover, and alpha 0 adds the light (additive sprites), so
// both mix in one draw.
const char* const kCanvasFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in uint vTexture;
uniform sampler2D uTextures[8];
out vec4 fragColor;
void main() {
  vec2 dx = dFdx(vUv), dy = dFdy(vUv);
  uint slot = vTexture & 15u;
  vec4 t = vec4(1.0);
  if (slot == 0u) t = textureGrad(uTextures[0], vUv, dx, dy);
  else if (slot == 1u) t = textureGrad(uTextures[1], vUv, dx, dy);
  else if (slot == 2u) t = textureGrad(uTextures[2], vUv, dx, dy);
  else if (slot == 3u) t = textureGrad(uTextures[3], vUv, dx, dy);
  else if (slot == 4u) t = textureGrad(uTextures[4], vUv, dx, dy);
  else if (slot == 5u) t = textureGrad(uTextures[5], vUv, dx, dy);
  else if (slot == 6u) t = textureGrad(uTextures[6], vUv, dx, dy);
  else if (slot == 7u) t = textureGrad(uTextures[7], vUv, dx, dy);
  vec4 c = t * vColor;
  fragColor = vec4(c.rgb * c.a, (vTexture & 16u) != 0u ? 0.0 : c.a);
}
)";

// ---- Device objects -------------------------------------------------------------------------

// Device objects of resources destroyed while the renderer lives; freed at the next frame.
struct Graveyard {
  std::vector<GLuint> buffers, arrays, textures;
};

// Lives in the mesh's gpu slot and so can outlast the renderer. The weak pointer tells: once the
// graveyard is gone, the destructor leaves the names alone.
struct GlMesh final : GpuResource {
  GlMesh(const void* owner, std::weak_ptr<Graveyard> g) : GpuResource(owner), graveyard(std::move(g)) {}
  ~GlMesh() override {
    if (auto g = graveyard.lock()) {
      g->arrays.push_back(vao);
      g->buffers.insert(g->buffers.end(), {positions, attributes, elements});
    }
  }
  std::weak_ptr<Graveyard> graveyard;
  GLuint vao = 0, positions = 0, attributes = 0, elements = 0;
  // Compared with the mesh's own counters in Upload, where a difference triggers the refill.
  uint64_t positionsVersion = 0, layoutVersion = 0;
  size_t vertexCount = 0;
};

// The counterpart of GlMesh for textures, with the same ownership: held by the texture, its name
// handed to the graveyard on destruction.
struct GlTexture final : GpuResource {
  GlTexture(const void* owner, std::weak_ptr<Graveyard> g) : GpuResource(owner), graveyard(std::move(g)) {}
  ~GlTexture() override {
    if (auto g = graveyard.lock()) g->textures.push_back(id);
  }
  std::weak_ptr<Graveyard> graveyard;
  GLuint id = 0;
  uint64_t version = 0;
};

// Returns 0 and fills error on failure, in which case the shader object is already deleted and the
// caller has nothing to free.
GLuint Compile(GLenum type, const char* source, const char* name, std::string& error) {
  const GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader '") + name + "' does not compile: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The sources carry no version line: each is compiled as the GLSL of this build's GL (3.30 core,
// or ES 3.00 in the browser).
GLuint Link(const char* vsBody, const char* fsBody, const char* name, std::string& error) {
  // The header has to come first, because GLSL accepts the version line only ahead of all other
  // code. Feature defines therefore travel at the start of the body.
  const std::string vs = std::string(gl::kShaderHeader) + vsBody, fs = std::string(gl::kShaderHeader) + fsBody;
  const GLuint v = Compile(GL_VERTEX_SHADER, vs.c_str(), name, error);
  if (!v) return 0;
  const GLuint f = Compile(GL_FRAGMENT_SHADER, fs.c_str(), name, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only marked here; OpenGL frees them together with the program, so just
  // the program needs deleting later.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader '") + name + "' does not link: " + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Per-instance attributes (InstanceData: model, normal matrix, tint, main uv transform) on the
// bound vertex array.
void EnableInstanceAttributes() {
  // A matrix takes one location per column: the model uses 4 to 7, the normal matrix 8 to 10, then
  // tint 11 and uv transform 12. Divisor 1 advances them once per instance instead of once per
  // vertex.
  for (int i = 4; i <= 12; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribDivisor(i, 1);
  }
}

// As the shaders decode display colours (gamma 2).
Vector3 ToLinear(const Color& c, float k = 1) { return Vector3(c.r * c.r, c.g * c.g, c.b * c.b) * k; }

}  // namespace

// ---- Renderer -------------------------------------------------------------------------------

struct GlRenderer::Impl {
  // Not owned. It is used for the size and for presenting, so the window has to outlive the
  // renderer.
  Window* window = nullptr;
  // A copy that Init may change: shadowMapSize drops to 0 when the shadow framebuffer is not
  // supported.
  GlRendererSettings settings;
  std::shared_ptr<Graveyard> graveyard = std::make_shared<Graveyard>();
  RenderQueue queue;

  // Variants of the lit shader by feature.
  enum LitFeature { kShadowed = 1, kDetail = 2, kUnlit = 4, kSpecular = 8, kSoftShadows = 16, kLitVariants = 32 };
  // A failed variant stays marked, so it is neither compiled nor reported again at the next draw.
  struct LitProgram {
    GLuint id = 0;
    bool failed = false;
    uint64_t viewSerial = 0;  // the view whose uniforms it holds
    struct {
      GLint viewProj, shadowMatrix, shadowNormalOffset, detailST, emission, additive, doubleSided,
          smoothness, toLight, lightColor, ambientSky, ambientGround, fogColor, fogDensity, cameraPos,
          shadowStrength, shadowTexel;
    } u{};
  };
  // The index is the sum of the feature bits, and 32 entries cover all combinations of the five.
  LitProgram lit[kLitVariants];
  // Uniforms of the view being drawn, given to each variant when it is first used in the view.
  struct {
    Matrix4 viewProj{1.0f}, shadowMatrix{1.0f};
    float shadowNormalOffset = 0, fogDensity = 0, shadowStrength = 0, shadowTexel = 0;
    Vector3 toLight{0, 1, 0}, lightColor{1}, ambientSky{0}, ambientGround{0}, fogColor{0}, cameraPos{0};
  } view;
  // Raised by RenderView before it draws, so it is at least 1 there and a new variant, still at 0,
  // receives its uniforms.
  uint64_t viewSerial = 0;
  // Mirrors the program in use so that UseLit can skip needless switches. Code that calls
  // glUseProgram directly must update it too, or the next lit draw may run with the wrong program.
  GLuint boundProgram = 0;
  GLuint shadow = 0, sky = 0, canvas = 0;
  GLint shadowViewProj = -1;
  GLint skyInvViewProj = -1, skyCameraPos = -1, skyTop = -1, skyHorizon = -1, skyBottom = -1, skyToSun = -1, skySunColor = -1,
        skySunSize = -1;
  GLint canvasMatrix = -1, canvasTexture = -1;

  GLuint instanceBuffer = 0;
  // In bytes, and it only grows. The same holds for the capacities of the merged buffers.
  size_t instanceCapacity = 0;
  // The view's merged geometry (RenderQueue::mergedVertices), sent once per view.
  GLuint mergedVao = 0, mergedVbo = 0, mergedEbo = 0;
  size_t mergedVboCapacity = 0, mergedEboCapacity = 0;
  GLuint shadowFbo = 0, shadowDepth = 0;
  GLuint emptyVao = 0;
  GLuint canvasVao = 0, canvasVbo = 0, canvasEbo = 0;
  size_t canvasVboCapacity = 0, canvasEboCapacity = 0;
  std::vector<CanvasVertex> canvasVertices;  // the canvas's vertices renumbered for merged draws
  std::vector<CanvasDraw> canvasDraws;
  GLuint white = 0, grey = 0;
  float maxAnisotropy = 1;
  // The reduced-resolution 3D target (render scale below 1).
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneW = 0, sceneH = 0;
  bool sceneDepthStencil = false;  // the window's depth buffer carries stencil
  GLenum sceneDepthFormat = GL_DEPTH_COMPONENT24;  // as the window's, so depth can be copied across
  bool offscreen = false;          // this frame's views go to sceneFbo
  bool resolved = true;            // this frame's offscreen picture is on the window already
  bool depthCopy = true;           // false once the device refused to copy depth across
  bool scaleUnavailable = false;
  GLuint samplesQuery = 0;
  // Interleaving space for Upload, kept between calls to save allocations.
  std::vector<float> scratch;
  int glErrorsLogged = 0;

  bool Init(std::string& error);
  // The variant for these features, built on first use and holding this view's uniforms; null
  // when it cannot be built (logged once).
  LitProgram* UseLit(int features);
  bool BuildLit(int features, std::string& error);
  void Destroy();
  void BuryDead();
  GlMesh* Upload(const Mesh& mesh);
  // Binds the vertex array of a batch: its mesh's, or the merged geometry's.
  void BindGeometry(const RenderBatch& b);
  void UploadMerged(const RenderQueue& q);
  GLuint Bind(const Texture* texture, GLuint fallback);
  void BindInstances(uint32_t firstInstance);
  void DrawShadowPass(const RenderQueue& q);
  void DrawBatches(const std::vector<RenderBatch>& batches, bool transparent, bool shadowed, bool soft);
  void DrawSky(const CameraView& camera, const Environment& env);
  // Draws what the canvas recorded; returns the number of draw calls.
  int DrawCanvas(Canvas2D& canvas, int width, int height);
  // Makes (or resizes) the offscreen 3D target; false when the device cannot.
  bool PrepareSceneTarget(int width, int height);
  // Scales this frame's offscreen picture up onto the window, once.
  void Resolve(int width, int height);
  // The framebuffer the frame's 3D views draw into; 0 is the window. The shadow pass returns to it
  // when done.
  GLuint target() const { return offscreen ? sceneFbo : 0; }
  void CheckErrors(const char* where);
};

bool GlRenderer::Impl::BuildLit(int f, std::string& error) {
  LitProgram& p = lit[f];
  std::string defines;
  // Bits 1 and 16 together, features 17, give a shadowed variant with the four-tap lookup.
  // SOFT_SHADOWS has no effect without SHADOWED, as its code lies inside that block.
  if (f & kShadowed) defines += "#define SHADOWED\n";
  if (f & kDetail) defines += "#define DETAIL\n";
  if (f & kUnlit) defines += "#define UNLIT\n";
  if (f & kSpecular) defines += "#define SPECULAR\n";
  if (f & kSoftShadows) defines += "#define SOFT_SHADOWS\n";
  const std::string vs = defines + kLitVertex, fs = defines + kLitFragment;
  p.id = Link(vs.c_str(), fs.c_str(), "lit", error);
  if (!p.id) {
    p.failed = true;
    return false;
  }
// A uniform that a variant does not use gets location -1, which OpenGL ignores when it is set.
// That is why UseLit and DrawBatches can set the full list without asking which features are
// compiled in.
#define TB_UNIFORM(field, name) p.u.field = glGetUniformLocation(p.id, name)
  TB_UNIFORM(viewProj, "uViewProj");
  TB_UNIFORM(shadowMatrix, "uShadowMatrix");
  TB_UNIFORM(shadowNormalOffset, "uShadowNormalOffset");
  TB_UNIFORM(detailST, "uDetailST");
  TB_UNIFORM(emission, "uEmission");
  TB_UNIFORM(additive, "uAdditive");
  TB_UNIFORM(doubleSided, "uDoubleSided");
  TB_UNIFORM(smoothness, "uSmoothness");
  TB_UNIFORM(toLight, "uToLight");
  TB_UNIFORM(lightColor, "uLightColor");
  TB_UNIFORM(ambientSky, "uAmbientSky");
  TB_UNIFORM(ambientGround, "uAmbientGround");
  TB_UNIFORM(fogColor, "uFogColor");
  TB_UNIFORM(fogDensity, "uFogDensity");
  TB_UNIFORM(cameraPos, "uCameraPos");
  TB_UNIFORM(shadowStrength, "uShadowStrength");
  TB_UNIFORM(shadowTexel, "uShadowTexel");
#undef TB_UNIFORM
  // Sampler units stay with the program, so setting them once is enough. The numbers must match
  // the units that DrawBatches (0 and 1) and RenderView (2) bind to.
  glUseProgram(p.id);
  glUniform1i(glGetUniformLocation(p.id, "uMainTex"), 0);
  glUniform1i(glGetUniformLocation(p.id, "uDetailTex"), 1);
  glUniform1i(glGetUniformLocation(p.id, "uShadowMap"), 2);
  boundProgram = p.id;
  return true;
}

GlRenderer::Impl::LitProgram* GlRenderer::Impl::UseLit(int f) {
  LitProgram& p = lit[f];
  if (!p.id) {
    if (p.failed) return nullptr;
    std::string error;
    if (!BuildLit(f, error)) {
      log::Error("Renderer: {}; draws that need it are skipped", error);
      return nullptr;
    }
  }
  if (boundProgram != p.id) {
    glUseProgram(p.id);
    boundProgram = p.id;
  }
  // Uniform values belong to a program, not to the context. A variant first used halfway through a
  // view therefore still holds the values of an older view and gets the current ones here, once
  // per view.
  if (p.viewSerial != viewSerial) {
    p.viewSerial = viewSerial;
    glUniformMatrix4fv(p.u.viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProj));
    glUniformMatrix4fv(p.u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(view.shadowMatrix));
    glUniform1f(p.u.shadowNormalOffset, view.shadowNormalOffset);
    glUniform3fv(p.u.toLight, 1, glm::value_ptr(view.toLight));
    glUniform3fv(p.u.lightColor, 1, glm::value_ptr(view.lightColor));
    glUniform3fv(p.u.ambientSky, 1, glm::value_ptr(view.ambientSky));
    glUniform3fv(p.u.ambientGround, 1, glm::value_ptr(view.ambientGround));
    glUniform3fv(p.u.fogColor, 1, glm::value_ptr(view.fogColor));
    glUniform1f(p.u.fogDensity, view.fogDensity);
    glUniform3fv(p.u.cameraPos, 1, glm::value_ptr(view.cameraPos));
    glUniform1f(p.u.shadowStrength, view.shadowStrength);
    glUniform1f(p.u.shadowTexel, view.shadowTexel);
  }
  return &p;
}

bool GlRenderer::Impl::Init(std::string& error) {
  // The plain variant is built now so that a driver that cannot build it fails here.
  if (!BuildLit(0, error)) return false;
  // Each link runs only if the one before succeeded, so a non-zero canvas at the end proves that
  // all three exist, and error holds the message of the one that failed.
  shadow = Link(kShadowVertex, kShadowFragment, "shadow", error);
  sky = shadow ? Link(kSkyVertex, kSkyFragment, "sky", error) : 0;
  canvas = sky ? Link(kCanvasVertex, kCanvasFragment, "canvas", error) : 0;
  if (!canvas) return false;
  shadowViewProj = glGetUniformLocation(shadow, "uLightViewProj");
  skyInvViewProj = glGetUniformLocation(sky, "uInvViewProj");
  skyCameraPos = glGetUniformLocation(sky, "uCameraPos");
  skyTop = glGetUniformLocation(sky, "uTop");
  skyHorizon = glGetUniformLocation(sky, "uHorizon");
  skyBottom = glGetUniformLocation(sky, "uBottom");
  skyToSun = glGetUniformLocation(sky, "uToSun");
  skySunColor = glGetUniformLocation(sky, "uSunColor");
  skySunSize = glGetUniformLocation(sky, "uSunSize");
  canvasMatrix = glGetUniformLocation(canvas, "uMatrices");
  canvasTexture = glGetUniformLocation(canvas, "uTextures");

  glGenBuffers(1, &instanceBuffer);
  glGenVertexArrays(1, &emptyVao);
  glGenVertexArrays(1, &mergedVao);
  glGenBuffers(1, &mergedVbo);
  glGenBuffers(1, &mergedEbo);
  // The vertex array remembers the pointers set while it is bound. Those of the instance
  // attributes are left open here, because BindInstances sets them for each draw.
  glBindVertexArray(mergedVao);
  glBindBuffer(GL_ARRAY_BUFFER, mergedVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MergedVertex), reinterpret_cast<void*>(offsetof(MergedVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MergedVertex), reinterpret_cast<void*>(offsetof(MergedVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MergedVertex), reinterpret_cast<void*>(offsetof(MergedVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(MergedVertex), reinterpret_cast<void*>(offsetof(MergedVertex, color)));
  EnableInstanceAttributes();
  // The index buffer binding is part of the vertex array's state, so it is made while the array is
  // bound and must not be undone before the array is released.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mergedEbo);
  glBindVertexArray(0);

  // Shadow map: depth texture compared in hardware (each tap is a 2 x 2 filtered comparison).
  const int size = std::max(0, settings.shadowMapSize);
  // Size 0 means no shadows: shadowFbo stays 0, and RenderView then builds its queue with a shadow
  // map size of 0.
  if (size > 0) {
    glGenTextures(1, &shadowDepth);
    glBindTexture(GL_TEXTURE_2D, shadowDepth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::SetShadowMapOutsideLit();
    // Needed by sampler2DShadow: a lookup returns the result of the comparison, 1 where the
    // point's depth is at most the stored one (lit), instead of the depth itself. Linear filtering
    // then blends the results of neighbouring texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth, 0);
    // The framebuffer has depth alone, so drawing to and reading from colour are switched off;
    // otherwise desktop OpenGL may call it incomplete.
    const GLenum noColour = GL_NONE;
    glDrawBuffers(1, &noColour);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log::Warning("Renderer: the shadow map framebuffer is not supported; shadows are off");
      glDeleteFramebuffers(1, &shadowFbo);
      shadowFbo = 0;
      // Cleared as well because RenderView derives the texel size from it.
      settings.shadowMapSize = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  glGenVertexArrays(1, &canvasVao);
  glGenBuffers(1, &canvasVbo);
  glGenBuffers(1, &canvasEbo);
  glBindVertexArray(canvasVao);
  glBindBuffer(GL_ARRAY_BUFFER, canvasVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, canvasEbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex), reinterpret_cast<void*>(offsetof(CanvasVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex), reinterpret_cast<void*>(offsetof(CanvasVertex, uv)));
  glEnableVertexAttribArray(2);
  // Normalised, so a byte of 255 arrives in the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(CanvasVertex), reinterpret_cast<void*>(offsetof(CanvasVertex, color)));
  glEnableVertexAttribArray(3);
  // The integer version of the call hands the bits over unchanged. The ordinary one would convert
  // the value to float, and the shader could not pick slots out of it.
  glVertexAttribIPointer(3, 1, GL_UNSIGNED_INT, sizeof(CanvasVertex), reinterpret_cast<void*>(offsetof(CanvasVertex, texture)));
  glBindVertexArray(0);

  auto solid = [](uint8_t v) {
    GLuint t = 0;
    const uint8_t px[4] = {v, v, v, 255};
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return t;
  };
  white = solid(255);
  grey = solid(128);
  if (gl::HasAnisotropicFiltering())
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
  // Limited by the setting and by the device: a setting of 8 gives 4 on a device that allows 4.
  // Without the extension the limit is 1, which leaves anisotropic filtering off.
  maxAnisotropy = std::clamp(float(settings.anisotropy), 1.0f, std::max(1.0f, maxAnisotropy));

  glUseProgram(canvas);
  // Texture slot i of the canvas shader reads from unit i, the unit DrawCanvas binds the draw's
  // texture i to.
  const GLint units[kCanvasTextureSlots] = {0, 1, 2, 3, 4, 5, 6, 7};
  glUniform1iv(canvasTexture, kCanvasTextureSlots, units);
  glUseProgram(0);
  // BuildLit left its variant recorded as bound. Without this reset the first lit draw would skip
  // glUseProgram and run with no program.
  boundProgram = 0;
  // Pixel rows are packed without padding in uploads and read-backs.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  CheckErrors("set-up");
  return true;
}

// Needs the OpenGL context to be current. It also serves after an Init that stopped halfway, since
// names that were not created are 0 and OpenGL ignores 0 when deleting.
void GlRenderer::Impl::Destroy() {
  BuryDead();
  for (LitProgram& p : lit)
    if (p.id) glDeleteProgram(p.id);
  const GLuint programs[] = {shadow, sky, canvas};
  for (GLuint p : programs)
    if (p) glDeleteProgram(p);
  const GLuint buffers[] = {instanceBuffer, canvasVbo, canvasEbo, mergedVbo, mergedEbo};
  glDeleteBuffers(5, buffers);
  const GLuint arrays[] = {emptyVao, canvasVao, mergedVao};
  glDeleteVertexArrays(3, arrays);
  const GLuint textures[] = {shadowDepth, white, grey};
  glDeleteTextures(3, textures);
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
  const GLuint renderbuffers[] = {sceneColor, sceneDepth};
  glDeleteRenderbuffers(2, renderbuffers);
  if (samplesQuery) glDeleteQueries(1, &samplesQuery);
}

bool GlRenderer::Impl::PrepareSceneTarget(int width, int height) {
  // One failure settles the matter for this renderer's lifetime, which also keeps the warnings
  // below from repeating each frame.
  if (scaleUnavailable) return false;
  if (window->msaaSamples() > 0) {
    // A multisampled window cannot receive a scaled copy.
    log::Warning("Renderer: render scale needs a window without multisampling; drawing at full size");
    scaleUnavailable = true;
    return false;
  }
  if (sceneFbo && sceneW == width && sceneH == height) return true;
  if (!sceneFbo) {
    // The copy of depth needs the window's depth format.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint depthBits = 0, stencilBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                          &stencilBits);
    glGetError();  // some drivers report an error for an absent attachment
    sceneDepthStencil = stencilBits > 0;
    // Chosen once, when the target is first made, and reused when it is resized. A window
    // reporting 24 depth bits without stencil gets the plain 24-bit format, and so does one that
    // reports no depth.
    sceneDepthFormat = sceneDepthStencil ? GL_DEPTH24_STENCIL8
                       : depthBits >= 32 ? gl::kDepth32
                       : depthBits == 16 ? GL_DEPTH_COMPONENT16
                                         : GL_DEPTH_COMPONENT24;
    glGenFramebuffers(1, &sceneFbo);
    glGenRenderbuffers(1, &sceneColor);
    glGenRenderbuffers(1, &sceneDepth);
  }
  // On a size change the same renderbuffers get new storage, and their old contents are dropped.
  glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, sceneDepthFormat, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, sceneDepthStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                            GL_RENDERBUFFER, sceneDepth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    log::Warning("Renderer: the offscreen target for the render scale is not supported; drawing at full size");
    scaleUnavailable = true;
    return false;
  }
  // Recorded only after success, as the early return above trusts these numbers.
  sceneW = width;
  sceneH = height;
  return true;
}

// Runs from both ReadPixels and EndFrame; the resolved flag makes the second call in a frame do
// nothing. When it does copy, it leaves the window's framebuffer bound, which DrawCanvas and the
// read-back depend on.
void GlRenderer::Impl::Resolve(int width, int height) {
  if (!offscreen || resolved) return;
  resolved = true;
  // Blits are cut by the scissor rect too, so a leftover one would copy just part of the picture.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // Depth can only be copied with nearest filtering; OpenGL rejects a linear depth blit. It is a
  // separate call so that a refused depth copy still leaves the colours on the window.
  if (depthCopy) {
    // Particles and 3D text of the 2D pass are depth-tested against the scene.
    glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    if (glGetError() != GL_NO_ERROR) {
      log::Warning("Renderer: the device cannot copy the scaled depth; 3D parts of the 2D pass are not hidden by the scene");
      depthCopy = false;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Deletes the names left by destroyed meshes and textures. It happens here rather than in their
// destructors because deleting needs the OpenGL context, which is in use when a frame begins.
void GlRenderer::Impl::BuryDead() {
  Graveyard& g = *graveyard;
  if (!g.buffers.empty()) glDeleteBuffers(GLsizei(g.buffers.size()), g.buffers.data());
  if (!g.arrays.empty()) glDeleteVertexArrays(GLsizei(g.arrays.size()), g.arrays.data());
  if (!g.textures.empty()) glDeleteTextures(GLsizei(g.textures.size()), g.textures.data());
  g.buffers.clear();
  g.arrays.clear();
  g.textures.clear();
}

// Reading an error clears it, so the loop runs until none is left. Past ten messages errors are
// still taken off and counted, but not logged.
void GlRenderer::Impl::CheckErrors(const char* where) {
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    if (glErrorsLogged < 10) log::Error("Renderer: OpenGL error 0x{:x} in {}", unsigned(e), where);
    ++glErrorsLogged;
  }
}

// Returns the mesh's device object, up to date with the mesh. It may leave vertex array 0 and a
// different array buffer bound, so callers bind what they need afterwards.
GlMesh* GlRenderer::Impl::Upload(const Mesh& mesh) {
  auto& slot = mesh.gpu();
  auto* gm = dynamic_cast<GlMesh*>(slot.get());
  // A new object is made if the mesh has none, if another renderer made it, or if its renderer is
  // gone. The last test matters because a new renderer can end up at the address of a destroyed
  // one, and the owner comparison would then pass.
  if (!gm || gm->owner() != this || gm->graveyard.expired()) {
    // Replacing the slot destroys the old object, whose destructor passes its names to its own
    // renderer's graveyard if that still exists.
    slot = std::make_unique<GlMesh>(this, graveyard);
    gm = static_cast<GlMesh*>(slot.get());
    glGenVertexArrays(1, &gm->vao);
    glGenBuffers(1, &gm->positions);
    glGenBuffers(1, &gm->attributes);
    glGenBuffers(1, &gm->elements);
    glBindVertexArray(gm->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gm->positions);
    glEnableVertexAttribArray(0);
    // Positions have a stream of their own, 12 bytes per vertex, so a mesh that bends can refill
    // them without touching the rest.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, gm->attributes);
    glEnableVertexAttribArray(1);
    // The other stream interleaves 9 floats per vertex, 36 bytes: normal at byte 0, uv at 12,
    // colour at 20.
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 36, nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(20));
    EnableInstanceAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm->elements);
    glBindVertexArray(0);
  }
  const size_t n = mesh.vertexCount();
  if (gm->layoutVersion != mesh.layoutVersion()) {
    // Must be bound before the index upload below, which goes to whichever index buffer the
    // current vertex array holds.
    glBindVertexArray(gm->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gm->positions);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * 12), mesh.vertices().data(),
                 mesh.dynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    scratch.resize(n * 9);
    const auto& nn = mesh.normals();
    const auto& uv = mesh.uvs();
    const auto& col = mesh.colors();
    for (size_t i = 0; i < n; ++i) {
      float* d = &scratch[i * 9];
      // An absent array is replaced by a default: normal straight up, uv 0, white. An array that
      // is not empty must have an entry for each vertex.
      const Vector3 nv = nn.empty() ? Vector3(0, 1, 0) : nn[i];
      const Vector2 t = uv.empty() ? Vector2(0) : uv[i];
      const Color c = col.empty() ? Color::White() : col[i];
      d[0] = nv.x, d[1] = nv.y, d[2] = nv.z, d[3] = t.x, d[4] = t.y, d[5] = c.r, d[6] = c.g, d[7] = c.b, d[8] = c.a;
    }
    glBindBuffer(GL_ARRAY_BUFFER, gm->attributes);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scratch.size() * 4), scratch.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices().size() * 4), mesh.indices().data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    gm->layoutVersion = mesh.layoutVersion();
    // The full refill included the positions, so both versions are brought up to date; otherwise
    // the next call would send the positions again.
    gm->positionsVersion = mesh.positionsVersion();
    gm->vertexCount = n;
  } else if (gm->positionsVersion != mesh.positionsVersion()) {
    // Only the positions changed (a mesh bent every frame): refill that stream alone, orphaning
    // the old storage so the draw does not wait for the previous frame.
    glBindBuffer(GL_ARRAY_BUFFER, gm->positions);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * 12), nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(n * 12), mesh.vertices().data());
    gm->positionsVersion = mesh.positionsVersion();
  }
  return gm;
}

// Returns the texture's name, uploading first if its version has changed, and leaves the final
// bind to the caller. The upload itself binds to the active unit, so callers select their unit
// before calling; otherwise another unit's texture would be displaced.
GLuint GlRenderer::Impl::Bind(const Texture* texture, GLuint fallback) {
  if (!texture) return fallback;
  auto& slot = texture->gpu();
  auto* gt = dynamic_cast<GlTexture*>(slot.get());
  if (!gt || gt->owner() != this || gt->graveyard.expired()) {
    slot = std::make_unique<GlTexture>(this, graveyard);
    gt = static_cast<GlTexture*>(slot.get());
    glGenTextures(1, &gt->id);
  }
  if (gt->version != texture->version()) {
    glBindTexture(GL_TEXTURE_2D, gt->id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->pixels().data());
    const GLint wrap = texture->wrap() == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    switch (texture->filter()) {
      case TextureFilter::Nearest:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        break;
      case TextureFilter::Bilinear:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        break;
      // The smaller levels are computed from the image just uploaded, so this has to come after
      // glTexImage2D. They are rebuilt whenever the pixels change.
      case TextureFilter::Trilinear:
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (maxAnisotropy > 1) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAnisotropy);
        break;
    }
    gt->version = texture->version();
  }
  return gt->id;
}

void GlRenderer::Impl::BindGeometry(const RenderBatch& b) {
  // Upload runs first, as part of the argument, so it does not matter that it unbinds the vertex
  // array.
  glBindVertexArray(b.mesh ? Upload(*b.mesh)->vao : mergedVao);
}

void GlRenderer::Impl::UploadMerged(const RenderQueue& q) {
  const auto& vertices = q.mergedVertices();
  const auto& indices = q.mergedIndices();
  if (indices.empty()) return;
  // Orphaned each view so the device never waits for the last one's draws.
  auto send = [](GLenum target, GLuint buffer, size_t bytes, const void* data, size_t& capacity) {
    glBindBuffer(target, buffer);
    // At least doubles, so slow growth does not resize at each view: from 1000 bytes a need of
    // 1200 gives 2000, while a need of 5000 gives 5000.
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(target, 0, GLsizeiptr(bytes), data);
  };
  // Bound for the index buffer's sake, whose binding belongs to the vertex array. Binding it with
  // another array current would change that array.
  glBindVertexArray(mergedVao);
  send(GL_ARRAY_BUFFER, mergedVbo, vertices.size() * sizeof(MergedVertex), vertices.data(), mergedVboCapacity);
  send(GL_ELEMENT_ARRAY_BUFFER, mergedEbo, indices.size() * 4, indices.data(), mergedEboCapacity);
  glBindVertexArray(0);
}

// OpenGL 3.3 and ES 3.0 cannot start a draw at a given instance, so the start is built into the
// attribute offsets instead. The pointers go into the vertex array that is bound, hence
// BindGeometry has to be called first.
void GlRenderer::Impl::BindInstances(uint32_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  const size_t base = size_t(first) * sizeof(InstanceData);
  // One pointer per matrix column: 16 bytes apart for the model, 12 for the normal matrix.
  for (int c = 0; c < 4; ++c)
    glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(base + offsetof(InstanceData, model) + c * 16));
  for (int c = 0; c < 3; ++c)
    glVertexAttribPointer(8 + c, 3, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(base + offsetof(InstanceData, normal) + c * 12));
  glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                        reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
  glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                        reinterpret_cast<void*>(base + offsetof(InstanceData, mainST)));
}

// Draws the casters' depth as seen from the light. The instance and merged buffers must have been
// filled already, and the caller sets its own viewport afterwards, since this one stays at the
// shadow map's size.
void GlRenderer::Impl::DrawShadowPass(const RenderQueue& q) {
  const int size = settings.shadowMapSize;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, size, size);
  // Clearing obeys both the scissor rect and the depth mask, so these two lines must come before
  // glClear or old depth would survive.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);  // (depth is written only while the test is on)
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // thin parts and open meshes cast from both faces
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth slightly away from the light so that a lit surface does not come out
  // behind its own copy in the map.
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(shadow);
  boundProgram = shadow;
  glUniformMatrix4fv(shadowViewProj, 1, GL_FALSE, glm::value_ptr(q.shadow().lightViewProjection));
  for (const RenderBatch& b : q.shadowCasters()) {
    BindGeometry(b);
    BindInstances(b.firstInstance);
    // OpenGL takes the start as a byte offset into the index buffer: index 30 lies at byte 120.
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(size_t(b.indexStart) * 4), GLsizei(b.instanceCount));
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, target());
}

// Draws the batches in the order given. The caller sets depth writing and switches blending on or
// off; transparent only decides whether the blend function is chosen per material.
void GlRenderer::Impl::DrawBatches(const std::vector<RenderBatch>& batches, bool transparent, bool shadowed,
                                   bool soft) {
  for (const RenderBatch& b : batches) {
    const Material& m = *b.material;
    const Texture* detail = m.texture(Material::kDetailTex).get();
    // Collects the smallest set of features that still draws the material properly. A glossy
    // surface under soft shadows gives 1 + 16 + 8 = 25; an unlit one with a detail texture gives 4
    // + 2 = 6, as unlit materials take neither shadows nor highlights.
    int features = detail ? kDetail : 0;
    if (m.unlit()) features |= kUnlit;
    else if (shadowed && b.receiveShadows) features |= kShadowed | (soft ? kSoftShadows : 0);
    if (!m.unlit() && m.smoothness() > 0) features |= kSpecular;
    LitProgram* p = UseLit(features);
    // The variant could not be built and UseLit has already logged it; the other batches go on.
    if (!p) continue;
    if (m.doubleSided()) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    // Alpha gets factors of its own so that covering an opaque pixel leaves it opaque: source 0.5
    // over 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75. Additive
    // light is weighted by the source alpha and takes nothing away.
    if (transparent) {
      if (m.blendMode() == BlendMode::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Selected before Bind, which may upload to the active unit. Unit 2 holds the shadow map for
    // the whole view and must not be disturbed here.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, Bind(m.texture(Material::kMainTex).get(), white));
    if (detail) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, Bind(detail, grey));
    }
    const Vector2 ds = m.textureScale(Material::kDetailTex), dof = m.textureOffset(Material::kDetailTex);
    // These values belong to the material, so they are sent for each batch, unlike the view's
    // uniforms.
    glUniform4f(p->u.detailST, ds.x, ds.y, dof.x, dof.y);
    const Color& e = m.emission();
    glUniform3f(p->u.emission, e.r, e.g, e.b);
    glUniform1i(p->u.additive, m.blendMode() == BlendMode::Additive ? 1 : 0);
    glUniform1i(p->u.doubleSided, m.doubleSided() ? 1 : 0);
    glUniform1f(p->u.smoothness, m.smoothness());
    BindGeometry(b);
    BindInstances(b.firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(size_t(b.indexStart) * 4), GLsizei(b.instanceCount));
  }
}

// Called after the opaque batches, so the depth test rejects the sky wherever something has
// already been drawn.
void GlRenderer::Impl::DrawSky(const CameraView& camera, const Environment& env) {
  glUseProgram(sky);
  boundProgram = sky;
  const Matrix4 inv = glm::inverse(camera.projection * camera.view);
  glUniformMatrix4fv(skyInvViewProj, 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3fv(skyCameraPos, 1, glm::value_ptr(camera.position));
  glUniform3f(skyTop, env.skyTop.r, env.skyTop.g, env.skyTop.b);
  glUniform3f(skyHorizon, env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b);
  glUniform3f(skyBottom, env.skyBottom.r, env.skyBottom.g, env.skyBottom.b);
  // Points towards the light, opposite to the direction it shines. A zero direction cannot be
  // normalised and is replaced by straight up.
  const Vector3 toSun = glm::length(env.lightDirection) > 0 ? -glm::normalize(env.lightDirection) : Vector3(0, 1, 0);
  glUniform3f(skyToSun, toSun.x, toSun.y, toSun.z);
  glUniform3f(skySunColor, env.lightColor.r, env.lightColor.g, env.lightColor.b);
  glUniform1f(skySunSize, env.sunSize);
  // Still off on return. RenderView switches it back on after transparent batches and before a
  // view's clear, and BeginFrame does so too.
  glDepthMask(GL_FALSE);
  // The sky lies exactly at the cleared depth of 1, so a strict less-than test would reject it
  // everywhere.
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  // The core profile refuses to draw without a vertex array, even when the shader reads no
  // attributes.
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Expects the window's framebuffer to be bound and leaves the recorded canvas as it is; callers
// empty it with Begin so it is not drawn twice.
int GlRenderer::Impl::DrawCanvas(Canvas2D& c, int width, int height) {
  if (c.batches().empty()) return 0;
  c.MergeDraws(canvasVertices, canvasDraws);
  glViewport(0, 0, width, height);
  glUseProgram(canvas);
  boundProgram = canvas;
  glBindVertexArray(canvasVao);
  const size_t vbytes = canvasVertices.size() * sizeof(CanvasVertex), ibytes = c.indices().size() * 4;
  glBindBuffer(GL_ARRAY_BUFFER, canvasVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vbytes), canvasVertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, canvasEbo);
  // The canvas's own indices are used, as MergeDraws renumbers slots inside the vertices but does
  // not move any vertex.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ibytes), c.indices().data(), GL_STREAM_DRAW);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  // Draws with depth testing are hidden by the scene but, with depth writing off, do not hide one
  // another; their recorded order decides.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the shader premultiplies
  // Maps pixels to clip space with y up: at a width of 800, x = 0 becomes -1, 400 becomes 0 and
  // 800 becomes 1.
  const Matrix4 screen = glm::orthoLH_NO(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f);
  // The matrices of a draw are copied side by side so that one call can send them, in the slot
  // order the vertices refer to.
  Matrix4 matrices[kCanvasMatrixSlots];
  int draws = 0;
  for (const CanvasDraw& d : canvasDraws) {
    if (d.indexCount == 0) continue;
    if (d.depthTest) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    for (int i = 0; i < d.matrixCount; ++i)
      matrices[i] = d.matrices[i] >= 0 ? c.matrices()[size_t(d.matrices[i])].clipFromCanvas : screen;
    glUniformMatrix4fv(canvasMatrix, d.matrixCount, GL_FALSE, glm::value_ptr(matrices[0]));
    if (d.clipped) {
      glEnable(GL_SCISSOR_TEST);
      // Rounded outwards so that partly covered pixels are kept: a clip from 10.4 to 20.2 becomes
      // 10 to 21. An empty rect is held at size 0, as glScissor reports an error for a negative
      // one.
      const int x0 = int(std::floor(d.clip.x)), y0 = int(std::floor(d.clip.y));
      const int x1 = int(std::ceil(d.clip.xMax())), y1 = int(std::ceil(d.clip.yMax()));
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // Texture i goes to unit i. The first units are shared with the 3D pass, which binds its own
    // textures again for each view.
    for (int i = 0; i < d.textureCount; ++i) {
      glActiveTexture(GLenum(GL_TEXTURE0 + i));
      glBindTexture(GL_TEXTURE_2D, Bind(d.textures[i], white));
    }
    glDrawElements(GL_TRIANGLES, GLsizei(d.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(size_t(d.firstIndex) * 4));
    ++draws;
  }
  // Puts back the state that other methods count on, among it unit 0 as the active one and no
  // scissor rect.
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  return draws;
}

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() {
  // impl_ is null when Create gave up, because Create has then released the device objects itself.
  if (impl_) impl_->Destroy();
}

std::unique_ptr<GlRenderer> GlRenderer::Create(Window& window, const GlRendererSettings& settings, std::string& outError) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  r->impl_->window = &window;
  r->impl_->settings = settings;
  if (!r->impl_->Init(outError)) {
    r->impl_->Destroy();
    r->impl_.reset();
    return nullptr;
  }
  // Gives the canvas its size at once, so it can be drawn on and measured against before the first
  // BeginFrame.
  r->canvas_.Begin(window.width(), window.height());
  return r;
}

int GlRenderer::width() const { return impl_->window->width(); }
int GlRenderer::height() const { return impl_->window->height(); }

void GlRenderer::BeginFrame() {
  Impl& m = *impl_;
  m.window->NotifyResized();
  // Runs ahead of any drawing, so names of resources destroyed since the last frame are gone
  // before new ones are made.
  m.BuryDead();
  stats_ = FrameStats{};
  canvas_.Begin(width(), height());
  // A scissor rect or a disabled depth mask left from the last frame would limit the clears below.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  gl::ClearDepth(1.0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width(), height());
  // The window is cleared even when the views go to the offscreen target.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  m.offscreen = renderScale() < 1 && m.PrepareSceneTarget(sceneWidth(), sceneHeight());
  // Without an offscreen target there is nothing to copy, so the frame counts as resolved from the
  // start.
  m.resolved = !m.offscreen;
  if (m.offscreen) {
    glBindFramebuffer(GL_FRAMEBUFFER, m.sceneFbo);
    glViewport(0, 0, m.sceneW, m.sceneH);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
}

// Draws one camera's view into the frame's target. Data goes up first because the shadow pass and
// the main pass read the same buffers. The view's uniforms are only stored here; UseLit sends them
// to the variants the batches need.
void GlRenderer::RenderView(const CameraView& camera, std::span<const DrawItem> items, const Environment& env) {
  Impl& m = *impl_;
  const int targetW = m.offscreen ? m.sceneW : width(), targetH = m.offscreen ? m.sceneH : height();
  m.queue.Build(camera, items, env, targetW, targetH, m.shadowFbo ? m.settings.shadowMapSize : 0);
  const RenderQueue& q = m.queue;
  q.AddTo(stats_);
  const Rect vp = q.pixelViewport();
  // Less than a pixel of the target is covered. The queue's figures are in the statistics by then,
  // but nothing is uploaded or drawn.
  if (vp.width < 1 || vp.height < 1) return;
  stats_.viewPixels += long(std::lround(vp.width)) * long(std::lround(vp.height));

  // All instance data of the view in one upload.
  const size_t bytes = q.instances().size() * sizeof(InstanceData);
  glBindBuffer(GL_ARRAY_BUFFER, m.instanceBuffer);
  if (bytes > m.instanceCapacity) m.instanceCapacity = std::max(bytes, m.instanceCapacity * 2);
  // Fresh storage for each view: the device can finish earlier draws from the old block while this
  // one is filled.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.instanceCapacity), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), q.instances().data());
  m.UploadMerged(q);

  // Without casters the map is neither drawn nor sampled, and the cheaper variants without a
  // shadow lookup are chosen.
  const bool shadowed = q.shadow().enabled && !q.shadowCasters().empty();
  if (shadowed) m.DrawShadowPass(q);

  const GLint x = GLint(std::lround(vp.x)), y = GLint(std::lround(vp.y));
  const GLsizei w = GLsizei(std::lround(vp.width)), h = GLsizei(std::lround(vp.height));
  glViewport(x, y, w, h);
  // Clearing ignores the viewport. The scissor rect is what keeps one camera's clear from wiping
  // the rest of the target.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glDepthMask(GL_TRUE);
  switch (camera.clear) {
    // The colours can stay, since the sky is drawn over every pixel that no opaque surface covers.
    case ClearMode::Sky: glClear(GL_DEPTH_BUFFER_BIT); break;
    case ClearMode::SolidColor:
      glClearColor(camera.background.r, camera.background.g, camera.background.b, camera.background.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case ClearMode::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
    case ClearMode::Nothing: break;
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // our triangles are clockwise seen from the front
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  // Clip space to shadow-map texture space.
  const Matrix4 bias = glm::translate(Matrix4(1.0f), Vector3(0.5f)) * glm::scale(Matrix4(1.0f), Vector3(0.5f));
  auto& v = m.view;
  v.viewProj = q.viewProjection();
  v.shadowMatrix = bias * q.shadow().lightViewProjection;
  // One and a half shadow texels in world units, so the offset shrinks as the map gets finer.
  v.shadowNormalOffset = q.shadow().texelWorldSize * 1.5f;
  v.toLight = glm::length(env.lightDirection) > 0 ? -glm::normalize(env.lightDirection) : Vector3(0, 1, 0);
  v.lightColor = ToLinear(env.lightColor, env.lightIntensity);
  v.ambientSky = ToLinear(env.ambientSky, env.ambientIntensity);
  v.ambientGround = ToLinear(env.ambientGround, env.ambientIntensity);
  v.fogColor = ToLinear(env.fogColor);
  v.fogDensity = std::max(0.0f, env.fogDensity);
  v.cameraPos = camera.position;
  v.shadowStrength = std::clamp(env.shadowStrength, 0.0f, 1.0f);
  v.shadowTexel = m.settings.shadowMapSize > 0 ? 1.0f / m.settings.shadowMapSize : 0.0f;
  // Marks the uniforms held by all variants as outdated, so the values stored above must be
  // complete before the first batch is drawn.
  ++m.viewSerial;
  // Stays on unit 2 for the whole view, the unit BuildLit gave to uShadowMap.
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, m.shadowDepth);

  glDepthMask(GL_TRUE);
  const bool countSamples = m.settings.countSamples && gl::kCanCountSamples;
  if (countSamples) {
    if (!m.samplesQuery) glGenQueries(1, &m.samplesQuery);
    glBeginQuery(gl::kSamplesPassed, m.samplesQuery);
  }
  m.DrawBatches(q.opaque(), false, shadowed, env.softShadows);
  if (q.drawsSky()) m.DrawSky(camera, env);
  if (!q.transparent().empty()) {
    // Transparent surfaces are tested against the scene but write no depth, so one does not cut
    // out another behind it that is drawn later.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    m.DrawBatches(q.transparent(), true, shadowed, env.softShadows);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  if (countSamples) {
    glEndQuery(gl::kSamplesPassed);
    GLuint samples = 0;
    // Waits until the device has finished the view, so counting samples slows the frame down.
    glGetQueryObjectuiv(m.samplesQuery, GL_QUERY_RESULT, &samples);
    // The maximum lifts a negative starting value to 0 before this view's samples are added.
    stats_.samplesPassed = std::max(0L, stats_.samplesPassed) + long(samples);
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  m.CheckErrors("a 3D view");
}

void GlRenderer::SetMergeDraws(bool on) { impl_->queue.SetMerging(on); }

std::string GlRenderer::DescribeLastView() const { return impl_->queue.Breakdown(); }

// Returns the finished picture as RGBA bytes, top row first. It completes the frame as far as
// needed, so a call before EndFrame already includes the canvas recorded up to then.
bool GlRenderer::ReadPixels(std::vector<uint8_t>& out, int& w, int& h) {
  Impl& m = *impl_;
  m.Resolve(width(), height());
  // What has been recorded on the canvas belongs to the picture: draw it now, once.
  const int canvasDraws = m.DrawCanvas(canvas_, width(), height());
  stats_.canvasDrawCalls += canvasDraws;
  stats_.drawCalls += canvasDraws;
  stats_.triangles += static_cast<long>(canvas_.triangleCount());
  // Emptied so that EndFrame draws and counts only what is recorded after this point.
  canvas_.Begin(width(), height());
  w = width(), h = height();
  out.resize(size_t(w) * h * 4);
  // The back buffer holds the picture until it is presented; after that its contents are
  // undefined, so reading has to happen before Present.
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  // The device's rows run bottom-up; images run top-down.
  const size_t row = size_t(w) * 4;
  // Swaps rows from both ends towards the middle: with 5 rows, 0 with 4 and 1 with 3, while row 2
  // stays in place.
  for (int y = 0; y < h / 2; ++y) std::swap_ranges(out.begin() + y * row, out.begin() + (y + 1) * row, out.begin() + (h - 1 - y) * row);
  for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;  // the picture is opaque
  m.CheckErrors("reading the picture");
  return true;
}

void GlRenderer::EndFrame() {
  Impl& m = *impl_;
  // Has to come before the canvas. Copied later, the 3D picture would cover the 2D drawing, and
  // canvas parts tested against the scene would find no depth on the window.
  m.Resolve(width(), height());
  const int canvasDraws = m.DrawCanvas(canvas_, width(), height());
  stats_.canvasDrawCalls += canvasDraws;
  stats_.drawCalls += canvasDraws;
  stats_.triangles += static_cast<long>(canvas_.triangleCount());
  m.CheckErrors("the 2D pass");
  // Drawn: a screenshot's read-back must not draw (and count) the canvas a second time.
  canvas_.Begin(width(), height());
  // The picture a player sees: the user interface included.
  if (!screenshotPath_.empty()) {
    std::string error;
    if (SaveScreenshot(screenshotPath_, error)) log::Info("Screenshot written to {}", screenshotPath_);
    else log::Error("{}", error);
    // Cleared after a failure as well, so a path that cannot be written is tried once and not at
    // each frame.
    screenshotPath_.clear();
  }
  m.window->Present();
  // Keeps the finished frame's figures, since BeginFrame resets stats_.
  lastStats_ = stats_;
}

}  // namespace tb

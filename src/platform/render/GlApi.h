#pragma once
// The OpenGL API of the render module: OpenGL 3.3 core through libepoxy on the desktop, OpenGL
// ES 3.0 (WebGL 2) in the browser. The renderer's code and shaders are the same for both; the
// few places where the two differ are named here. Included by the render module's sources only.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#else
#include <epoxy/gl.h>
#endif

#include <cstring>

namespace tb::gl {

#ifdef __EMSCRIPTEN__
// GLSL ES 3.00: the desktop's GLSL 3.30 sources compile once default precisions are given.
inline constexpr const char* kShaderHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
// WebGL has no border colour: the shadow lookup treats points outside the map as lit itself.
inline void SetShadowMapOutsideLit() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}
inline constexpr GLenum kDepth32 = GL_DEPTH_COMPONENT32F;
// Occlusion queries answer only "any sample passed" there: no sample counts.
inline constexpr bool kCanCountSamples = false;
inline constexpr GLenum kSamplesPassed = GL_ANY_SAMPLES_PASSED;
inline void ClearDepth(double depth) { glClearDepthf(float(depth)); }
inline bool HasAnisotropicFiltering() {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (e && std::strcmp(e, "GL_EXT_texture_filter_anisotropic") == 0) return true;
  }
  return false;
}
#else
inline constexpr const char* kShaderHeader = "#version 330 core\n";
// Texels outside the shadow map read as lit (the bound texture's border).
inline void SetShadowMapOutsideLit() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float border[4] = {1, 1, 1, 1};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
}
inline constexpr GLenum kDepth32 = GL_DEPTH_COMPONENT32;
inline constexpr bool kCanCountSamples = true;
inline constexpr GLenum kSamplesPassed = GL_SAMPLES_PASSED;
inline void ClearDepth(double depth) { glClearDepth(depth); }
inline bool HasAnisotropicFiltering() {
  return epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_gl_version() >= 46;
}
#endif

}  // namespace tb::gl

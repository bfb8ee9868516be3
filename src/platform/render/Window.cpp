/*
 * Opens an SDL2 window with an OpenGL context and keeps its pixel size, fullscreen state and
 * vertical sync in step with what SDL reports. Create does the work that can fail, so a Window
 * handed to the caller has a current context and the other methods use impl_ without testing it.
 * Size changes meet in NotifyResized, which SetSize and SetFullscreen call themselves.
 */
#include "platform/render/Window.h"

#include "platform/log/Log.h"
#include "platform/render/GlApi.h"

#include <SDL.h>

namespace tb {

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // The context goes before the window it was made for, and the video subsystem last because both
  // need it. The tests let a half-built Impl be dropped from an early return in Create.
  ~Impl() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

std::unique_ptr<Window> Window::Create(const WindowSettings& s, std::string& outError) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    outError = std::string("cannot start the SDL video subsystem: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  // From here on each early return also undoes SDL_InitSubSystem, through ~Impl.
  w->impl_ = std::make_unique<Impl>();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
  int msaa = std::max(0, s.msaaSamples);
  // Two tries at most: with msaaSamples 4 the first asks for 4 samples and, when the window or
  // context fails, the second asks for 0. When 0 was wanted from the start, the first failure is
  // final.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
#ifdef __EMSCRIPTEN__
    // WebGL 2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaa > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaa);
    w->impl_->window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(1, s.width), std::max(1, s.height), flags);
    if (w->impl_->window) w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
    if (w->impl_->context) break;
    outError = std::string("cannot open an OpenGL 3.3 core window: ") + SDL_GetError();
    if (w->impl_->window) SDL_DestroyWindow(w->impl_->window);
    // Cleared so that ~Impl does not destroy the same window again.
    w->impl_->window = nullptr;
    if (msaa == 0) return nullptr;
    msaa = 0;  // try again without multisampling
  }
  if (!w->impl_->context) return nullptr;
  SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
#ifndef __EMSCRIPTEN__
  // epoxy_gl_version gives ten times the major version plus the minor, so 31 is reported as 3.1.
  // It needs a current context, hence its place after SDL_GL_MakeCurrent.
  if (epoxy_gl_version() < 33) {
    outError = "the OpenGL driver offers version " + std::to_string(epoxy_gl_version() / 10) + "." +
               std::to_string(epoxy_gl_version() % 10) + ", 3.3 is needed";
    return nullptr;
  }
#endif
  outError.clear();
  w->msaa_ = msaa;
  w->fullscreen_ = s.fullscreen;
  w->SetVSync(s.vsync);
  SDL_GL_GetDrawableSize(w->impl_->window, &w->width_, &w->height_);
  log::Info("Window {} x {} on {} ({})", w->width_, w->height_,
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return w;
}

Window::~Window() = default;

bool Window::NotifyResized() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  if (w == width_ && h == height_) return false;
  // Stored before the listeners run, so width() and height() already give the new size inside
  // them. A listener must not add or remove listeners, as the loop walks that very vector.
  width_ = w, height_ = h;
  for (auto& [id, fn] : listeners_) fn(w, h);
  return true;
}

int Window::AddResizeListener(std::function<void(int, int)> listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void Window::RemoveResizeListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Window::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::Warning("Window: cannot switch fullscreen {}: {}", on ? "on" : "off", SDL_GetError());
    return;
  }
  fullscreen_ = on;
  NotifyResized();
}

bool Window::SetVSync(bool on) {
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
    // After a refusal the interval in force is read back; the call still succeeds when that
    // already matches the wish.
    vsync_ = SDL_GL_GetSwapInterval() != 0;
    // Some displays (Xvfb) cannot change it at all; say so only when it stays the other way.
    if (vsync_ != on)
      log::Info("Window: the driver keeps vertical sync {} ({})", vsync_ ? "on" : "off", SDL_GetError());
    return vsync_ == on;
  }
  vsync_ = on;
  return true;
}

void Window::SetTitle(std::string_view title) { SDL_SetWindowTitle(impl_->window, std::string(title).c_str()); }

void Window::SetSize(int width, int height) {
  SDL_SetWindowSize(impl_->window, std::max(1, width), std::max(1, height));
  NotifyResized();
}

uint32_t Window::id() const { return SDL_GetWindowID(impl_->window); }
void* Window::nativeHandle() const { return impl_->window; }
void Window::Present() { SDL_GL_SwapWindow(impl_->window); }

void Window::Show() { SDL_ShowWindow(impl_->window); }

}  // namespace tb

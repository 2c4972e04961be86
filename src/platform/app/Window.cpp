#include "platform/app/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/app/WindowManager.h"
#include "platform/core/Log.h"

namespace eng {
namespace {

// SDL falls back to its offscreen or dummy driver when no display server answers; a window
// there is invisible, so it only counts as a display when someone asked for it by name
// (tests and screenshot runs set SDL_VIDEODRIVER=offscreen).
bool invisibleDriverNotRequested() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return true;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return false;
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return requested == nullptr || std::strstr(requested, driver) == nullptr;
}

void setContextAttributes(int samples) {
  SDL_GL_ResetAttributes();
#ifdef __ANDROID__
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

}  // namespace

std::unique_ptr<Window> Window::create(const WindowConfig& config, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return std::unique_ptr<Window>();
  };

  // Touches arrive as finger events only (otherwise each one comes twice), and the Android
  // back key reaches the game instead of closing the activity. Both must precede init.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");

  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return fail(std::string("no display (SDL: ") + SDL_GetError() + ")");
  if (invisibleDriverNotRequested()) {
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail("no display (SDL: only the '" + driver + "' video driver is available)");
  }

  std::unique_ptr<Window> w(new Window());
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  // On X11 fullscreen comes after the window is made (setFullscreen below): only then can
  // the window manager be asked whether it will carry it out. Elsewhere the system does, and
  // a window made fullscreen gets its drawable at that size from the start.
  const char* videoDriver = SDL_GetCurrentVideoDriver();
  const bool x11 = videoDriver && std::strcmp(videoDriver, "x11") == 0;
  if (config.fullscreen && !x11) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

  // Try with multisampling first; many virtual displays have no multisampled configs.
  const int attempts[2] = {config.msaaSamples > 0 ? config.msaaSamples : 0, 0};
  std::string windowError, contextError;
  for (int i = 0; i < 2 && !w->context_; ++i) {
    if (i == 1 && attempts[0] == 0) break;
    setContextAttributes(attempts[i]);
    SDL_Window* sw = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
    if (!sw) {
      windowError = SDL_GetError();
      continue;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(sw);
    if (!ctx) {
      contextError = SDL_GetError();
      SDL_DestroyWindow(sw);
      continue;
    }
    w->window_ = sw;
    w->context_ = ctx;
  }
  if (!w->context_) {
    w.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!contextError.empty())
      return fail("no display with OpenGL 3.3 (SDL: " + contextError + ")");
    return fail("no display (SDL: " + windowError + ")");
  }

  if (epoxy_is_desktop_gl() && epoxy_gl_version() < 33) {
    std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    w.reset();
    return fail("no display with OpenGL 3.3 (driver offers " + version + ")");
  }

  w->offscreen_ = videoDriver && std::strcmp(videoDriver, "offscreen") == 0;
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  w->samples_ = samples;
  w->setVsync(config.vsync);
  w->glDescription_ = std::string(reinterpret_cast<const char*>(glGetString(GL_RENDERER))) +
                      ", " + reinterpret_cast<const char*>(glGetString(GL_VERSION));
  w->fullscreen_ = config.fullscreen && !x11;
  if (config.fullscreen && x11) {
    w->setFullscreen(true);
    // Mesa's software driver reads the window's size again only after a swap: one cleared
    // frame shown now, so that the first real frame fills the new size.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    w->present();
  }
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  if (context_ || window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

PixelSize Window::size() const {
  PixelSize s;
  SDL_GL_GetDrawableSize(window_, &s.width, &s.height);
  return s;
}

void Window::present() {
  SDL_GL_SwapWindow(window_);
  // SDL's offscreen driver swaps a pbuffer that nothing presents, so nothing ever waits for
  // the GL driver: Mesa then queues frame after frame and its memory grows by megabytes a
  // frame. Finishing each frame keeps it flat (and makes frame times honest).
  if (offscreen_) glFinish();
}

bool Window::fullscreenByWindowManager() const { return windowManagerDoesFullscreen(window_); }

void Window::setFullscreen(bool on) {
  if (on == fullscreen_) return;
  if (!on && coversDisplay_) {
    SDL_SetWindowSize(window_, savedWidth_, savedHeight_);
    SDL_SetWindowPosition(window_, savedX_, savedY_);
    SDL_SetWindowBordered(window_, SDL_TRUE);
    coversDisplay_ = false;
    fullscreen_ = false;
    return;
  }
  if (on && !windowManagerDoesFullscreen(window_)) {
    SDL_Rect display;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0) {
      log::warn(std::string("window: cannot find the display to cover (SDL: ") + SDL_GetError() + ")");
      return;
    }
    log::info("window: no window manager carries out fullscreen here; the window covers the display");
    SDL_GetWindowPosition(window_, &savedX_, &savedY_);
    SDL_GetWindowSize(window_, &savedWidth_, &savedHeight_);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    SDL_RaiseWindow(window_);
    coversDisplay_ = true;
    fullscreen_ = true;
    return;
  }
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::warn(std::string("window: cannot change fullscreen mode (SDL: ") + SDL_GetError() + ")");
    return;
  }
  fullscreen_ = on;
}

void Window::setScreenSaverEnabled(bool enabled) {
  if (enabled)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

void Window::setVsync(bool on) {
  // Adaptive sync first (tears instead of stalling on a late frame), then plain vsync.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on)
    log::info(std::string("window: no vsync (SDL: ") + SDL_GetError() + ")");
}

}  // namespace eng

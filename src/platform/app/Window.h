// The game window and its OpenGL context (SDL2). Owns no input: the app layer pumps SDL
// events itself through native().
//
// Fullscreen is borderless at the desktop's resolution. Where a window manager carries out
// fullscreen requests, it is asked to; where none does (a bare X server: Xvfb, a kiosk),
// SDL would report the desktop's size while the window kept its own, so the picture would be
// drawn for a drawable it does not have. There the window itself is moved and sized over the
// whole display and put back on the way out.
#pragma once

#include <memory>
#include <string>

#include "platform/app/Display.h"

struct SDL_Window;

namespace eng {

struct WindowConfig {
  std::string title = "Redline";
  int width = 1280;  // in screen coordinates; the drawable may be larger on HiDPI screens
  int height = 720;
  bool resizable = true;
  bool fullscreen = false;  // borderless at desktop resolution
  bool vsync = true;
  int msaaSamples = 4;  // 0: none; falls back to none when the display cannot do it
};

class Window final : public Display {
 public:
  // Opens the window with an OpenGL 3.3 core context made current. On failure returns
  // nullptr and, in *error, a line that starts with "no display" when there is no usable
  // display (the app tells the player to use --headless then).
  static std::unique_ptr<Window> create(const WindowConfig& config, std::string* error);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  PixelSize size() const override;
  void present() override;
  void setFullscreen(bool on);
  void toggleFullscreen() { setFullscreen(!fullscreen_); }
  bool fullscreen() const { return fullscreen_; }
  // Whether fullscreen goes through the window manager (false: the window covers the display
  // itself, for want of one that would).
  bool fullscreenByWindowManager() const;
  void setScreenSaverEnabled(bool enabled) override;
  void setVsync(bool on);
  // Multisample count actually obtained (0 when MSAA was not available).
  int msaaSamples() const { return samples_; }
  // "renderer, version" of the GL implementation.
  std::string description() const override { return glDescription_; }

  // Internal: the SDL window, for the app's event pump and window-id checks only.
  SDL_Window* native() const { return window_; }

 private:
  Window() = default;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool fullscreen_ = false;
  bool coversDisplay_ = false;    // fullscreen without a window manager: moved over the display
  int savedX_ = 0, savedY_ = 0;   // the window's place and size before it covered the display
  int savedWidth_ = 0, savedHeight_ = 0;
  bool offscreen_ = false;  // SDL's offscreen video driver: nothing presents the frames
  int samples_ = 0;
  std::string glDescription_;
};

}  // namespace eng

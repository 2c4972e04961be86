// The game window on a real X server with no window manager (Xvfb on a 1920 x 1080 screen):
// fullscreen, back, a resize, and fullscreen again; each time the drawable the renderer is
// told about must be the window's real size on the server, and the picture read back from
// the server must fill the window to its corners. Its own test program: it needs SDL and
// Xlib, which the game's code never sees.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "platform/app/Window.h"
#include "platform/render/GlRenderer.h"
#include "../support/xvfb.h"

// After the engine's headers: Xlib's macros (None, Always...) must not reach them.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

// Mesa's GL driver and the D-Bus connection SDL's X11 driver opens keep a few allocations
// past shutdown. The driver's modules are kept loaded (pinGlDriver) so the leak checker can
// name them; this excuses those modules only.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libgallium\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\n"
         "leak:libLLVM\nleak:libglapi.so\nleak:libdbus-1.so\n";
}

namespace {
// Marks the loaded GL driver modules as never unloaded, so their frames stay symbolised.
void pinGlDriver() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        for (const char* part : {"_dri.so", "libgallium", "libEGL_mesa", "libGLX_mesa", "libLLVM", "libglapi"})
          if (name.find(part) != std::string::npos) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
}  // namespace
#else
namespace {
void pinGlDriver() {}
}  // namespace
#endif

namespace eng {
void PrintTo(const PixelSize& s, std::ostream* os) { *os << s.width << " x " << s.height; }
}  // namespace eng

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

class X11Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new test_support::XServer(kScreenWidth, kScreenHeight);
    if (server_->display().empty()) return;
    setenv("DISPLAY", server_->display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (server_->display().empty()) GTEST_SKIP() << "no Xvfb to run against";
    eng::WindowConfig config;
    config.vsync = false;
    config.msaaSamples = 0;
    std::string error;
    window = eng::Window::create(config, &error);
    ASSERT_TRUE(window) << error;
    renderer = eng::GlRenderer::create(&error);
    ASSERT_TRUE(renderer) << error;
    pinGlDriver();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window->native(), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    x = info.info.x11.display;
    xwindow = info.info.x11.window;
    settle();
  }
  void TearDown() override {
    renderer.reset();
    window.reset();
  }

  // Lets the server and SDL catch up with a change of size (no window manager: nothing else
  // takes part).
  void settle() {
    for (int i = 0; i < 5; ++i) {
      XSync(x, False);
      SDL_PumpEvents();
      SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
  }
  eng::PixelSize serverSize() {
    XWindowAttributes a;
    XGetWindowAttributes(x, xwindow, &a);
    return {a.width, a.height};
  }

  // A frame of the drawable's size with a coloured square in each corner over a grey clear,
  // shown, then the window's pixels as the server holds them.
  void drawCorners() {
    const eng::PixelSize size = window->size();
    eng::RenderFrame f;
    f.width = size.width;
    f.height = size.height;
    f.environment.skyEnabled = false;
    f.camera.clearColor = eng::Vec4(0.5f, 0.5f, 0.5f, 1.0f);
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height), s = 40.0f;
    const std::array<std::pair<eng::Vec2, eng::Vec4>, 4> corners = {{
        {{0, 0}, {1, 0, 0, 1}}, {{w - s, 0}, {0, 1, 0, 1}}, {{0, h - s}, {0, 0, 1, 1}}, {{w - s, h - s}, {1, 1, 0, 1}}}};
    for (const auto& [at, color] : corners) {
      eng::UiQuad q;
      q.min = at;
      q.max = at + eng::Vec2(s);
      q.color = q.colorBottom = color;
      f.ui.push_back(q);
    }
    renderer->render(f);
    window->present();
    XSync(x, False);  // the swap's image reaches the server through this connection
  }
  // (-1, -1, -1) off the window: the server would refuse to read there.
  Rgb serverPixel(int px, int py) {
    const eng::PixelSize real = serverSize();
    if (px < 0 || py < 0 || px >= real.width || py >= real.height) return {-1, -1, -1};
    XImage* img = XGetImage(x, xwindow, px, py, 1, 1, AllPlanes, ZPixmap);
    if (!img) return {-1, -1, -1};
    const unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
  }

  static test_support::XServer* server_;
  std::unique_ptr<eng::Window> window;
  std::unique_ptr<eng::GlRenderer> renderer;
  ::Display* x = nullptr;
  ::Window xwindow = 0;
};

test_support::XServer* X11Window::server_ = nullptr;

TEST_F(X11Window, FullscreenAndBackAndResizesKeepThePictureFillingTheWindow) {
  struct Step {
    const char* what;
    int action;  // 0: none, 1: fullscreen on, 2: off, 3: resize to 900 x 700
    eng::PixelSize expected;
  } steps[] = {
      {"opened", 0, {1280, 720}},
      {"fullscreen", 1, {kScreenWidth, kScreenHeight}},
      {"fullscreen off", 2, {1280, 720}},
      {"resized", 3, {900, 700}},
      {"fullscreen again", 1, {kScreenWidth, kScreenHeight}},
      {"back to the resized window", 2, {900, 700}},
  };
  EXPECT_FALSE(window->fullscreenByWindowManager()) << "Xvfb alone has no window manager";
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.action == 1) window->setFullscreen(true);
    if (s.action == 2) window->setFullscreen(false);
    if (s.action == 3) SDL_SetWindowSize(window->native(), 900, 700);
    settle();
    EXPECT_EQ(window->fullscreen(), s.action == 1);
    const eng::PixelSize told = window->size(), real = serverSize();
    EXPECT_EQ(real, s.expected) << "the window on the server";
    EXPECT_EQ(told, real) << "the drawable the renderer is told about";
    drawCorners();
    const int w = s.expected.width, h = s.expected.height;
    EXPECT_EQ(serverPixel(5, 5), (Rgb{255, 0, 0})) << "top left";
    EXPECT_EQ(serverPixel(w - 5, 5), (Rgb{0, 255, 0})) << "top right";
    EXPECT_EQ(serverPixel(5, h - 5), (Rgb{0, 0, 255})) << "bottom left";
    EXPECT_EQ(serverPixel(w - 5, h - 5), (Rgb{255, 255, 0})) << "bottom right";
    EXPECT_EQ(serverPixel(w / 2, h / 2), (Rgb{128, 128, 128})) << "middle";
  }
}

TEST_F(X11Window, OpenedFullscreenCoversTheScreen) {
  renderer.reset();  // while its window's context is current
  window.reset();
  eng::WindowConfig config;
  config.fullscreen = true;
  config.vsync = false;
  config.msaaSamples = 0;
  std::string error;
  window = eng::Window::create(config, &error);
  ASSERT_TRUE(window) << error;
  renderer = eng::GlRenderer::create(&error);
  ASSERT_TRUE(renderer) << error;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window->native(), &info));
  xwindow = info.info.x11.window;
  x = info.info.x11.display;
  settle();
  EXPECT_TRUE(window->fullscreen());
  EXPECT_EQ(serverSize(), (eng::PixelSize{kScreenWidth, kScreenHeight}));
  EXPECT_EQ(window->size(), serverSize());
  drawCorners();
  EXPECT_EQ(serverPixel(kScreenWidth - 5, 5), (Rgb{0, 255, 0})) << "top right";
  EXPECT_EQ(serverPixel(5, kScreenHeight - 5), (Rgb{0, 0, 255})) << "bottom left";
  // Leaving it gives the window the size it was made with.
  window->setFullscreen(false);
  settle();
  EXPECT_EQ(serverSize(), (eng::PixelSize{1280, 720}));
  EXPECT_EQ(window->size(), serverSize());
}

}  // namespace

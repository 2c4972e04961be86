#include "platform/core/App.h"

namespace eng {
namespace {
struct State {
  int width = 1280, height = 720;
  bool sleepAllowed = true;
  int fps = 60;
  int quality = 0;
  bool quit = false;
  bool headless = false;
  bool focused = true;
};
State& st() {
  static State s;
  return s;
}
}  // namespace

int Screen::width() { return st().width; }
int Screen::height() { return st().height; }
void Screen::setSize(int w, int h) {
  st().width = w > 0 ? w : 1;
  st().height = h > 0 ? h : 1;
}
void Screen::setSleepAllowed(bool allowed) { st().sleepAllowed = allowed; }
bool Screen::sleepAllowed() { return st().sleepAllowed; }

int Application::targetFrameRate() { return st().fps; }
void Application::setTargetFrameRate(int fps) { st().fps = fps; }
int Application::qualityLevel() { return st().quality; }
void Application::setQualityLevel(int level) { st().quality = level; }
void Application::quit() { st().quit = true; }
bool Application::quitRequested() { return st().quit; }
void Application::clearQuit() { st().quit = false; }
bool Application::headless() { return st().headless; }
void Application::setHeadless(bool on) { st().headless = on; }
bool Application::isFocused() { return st().focused; }
void Application::setFocused(bool on) { st().focused = on; }

}  // namespace eng

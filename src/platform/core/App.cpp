/*
 * Static access to the app state of whichever engine is current. Every call looks the state up
 * again through st(), so after another engine becomes current the same getters answer for that
 * one.
 */
#include "platform/core/App.h"

#include "platform/core/EngineServices.h"

namespace eng {
namespace {
// The current engine's app state; with no engine, the start-up settings.
AppState& st() { return EngineServices::current().app; }
}  // namespace

int Screen::width() { return st().width; }
int Screen::height() { return st().height; }
void Screen::setSize(int w, int h) {
  // Keeps both sides at least 1: setSize(0, 720) stores 1 by 720.
  st().width = w > 0 ? w : 1;
  st().height = h > 0 ? h : 1;
}
void Screen::setSleepAllowed(bool allowed) { st().sleepAllowed = allowed; }
bool Screen::sleepAllowed() { return st().sleepAllowed; }

int Application::targetFrameRate() { return st().fps; }
void Application::setTargetFrameRate(int fps) { st().fps = fps; }
int Application::qualityLevel() { return st().quality; }
void Application::setQualityLevel(int level) { st().quality = level; }
// Only raises a flag; it stays set until clearQuit(), and the code polling quitRequested() has to
// act on it.
void Application::quit() { st().quit = true; }
bool Application::quitRequested() { return st().quit; }
void Application::clearQuit() { st().quit = false; }
bool Application::headless() { return st().headless; }
void Application::setHeadless(bool on) { st().headless = on; }
bool Application::isFocused() { return st().focused; }
void Application::setFocused(bool on) { st().focused = on; }

}  // namespace eng

// App services the game reaches: screen size, sleep setting, quality preset, frame-rate
// target, quit, and the app pause notification. The app layer fills them in; with no engine
// they are the start-up settings every engine starts from.
#pragma once

#include <string>

namespace eng {

// The app services' state, one per engine (EngineServices.h). A new engine takes the
// settings of the start-up services and starts with no quit request and focused.
struct AppState {
  int width = 1280, height = 720;
  bool sleepAllowed = true;
  int fps = 60;
  int quality = 0;
  bool quit = false;
  bool headless = false;
  bool focused = true;
};

class Screen {
 public:
  static int width();
  static int height();
  static void setSize(int w, int h);
  // Whether the display may sleep while the game runs.
  static void setSleepAllowed(bool allowed);
  static bool sleepAllowed();
};

class Application {
 public:
  static int targetFrameRate();
  static void setTargetFrameRate(int fps);
  static int qualityLevel();
  static void setQualityLevel(int level);
  static void quit();
  static bool quitRequested();
  static void clearQuit();
  static bool headless();
  static void setHeadless(bool on);
  static bool isFocused();
  static void setFocused(bool on);
};

}  // namespace eng

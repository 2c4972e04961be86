// App services the game reaches: screen size, sleep setting, quality preset, frame-rate
// target, quit, and the app pause notification. The app layer fills them in.
#pragma once

#include <string>

namespace eng {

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

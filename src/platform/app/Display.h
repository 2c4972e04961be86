// Where the main loop's frames go: the game window, or nowhere for a headless run. The loop
// asks for the drawable's size every frame, so the viewport, the projection and the UI's
// scale follow a resize or a fullscreen change from the next frame on.
#pragma once

#include <string>

namespace eng {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

class Display {
 public:
  virtual ~Display() = default;
  // Drawable size in pixels (what the renderer draws into).
  virtual PixelSize size() const = 0;
  // Shows the frame just drawn.
  virtual void present() = 0;
  // Whether the screen may blank or sleep while the game runs.
  virtual void setScreenSaverEnabled(bool enabled) = 0;
  // What draws, for the log ("llvmpipe ..., 4.5 (Core Profile) Mesa ...").
  virtual std::string description() const = 0;
};

// Headless: a screen of a fixed size that shows nothing.
class NullDisplay final : public Display {
 public:
  explicit NullDisplay(PixelSize size = {1280, 720}) : size_(size) {}
  PixelSize size() const override { return size_; }
  void present() override {}
  void setScreenSaverEnabled(bool) override {}
  std::string description() const override { return "headless"; }

 private:
  PixelSize size_;
};

}  // namespace eng

// Feeds the engine's input state from SDL: fingers as touches, the mouse as one touch,
// keys (Escape and the Android back key as the back key), game controllers by name, and an
// emulated device tilt on desktop (Q/E keys, or the mouse's x while the right button is held).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/Input.h"

struct _SDL_GameController;

namespace eng {

class Engine;
class Window;

class SdlInput : public InputSource {
 public:
  // The mouse's touch id: far from SDL's small finger numbers.
  static constexpr int kMouseTouchId = 1000;

  SdlInput(Engine& engine, Window& window);
  ~SdlInput() override;
  void poll() override;

 private:
  void handleKey(int sym, bool down);
  int fingerToTouch(int64_t finger, bool create);
  void updateTilt();

  Engine& engine_;
  Window& window_;
  std::map<int64_t, int> fingers_;
  int nextFinger_ = 1;
  std::vector<_SDL_GameController*> controllers_;
  bool tiltLeft_ = false, tiltRight_ = false;
  bool rightMouse_ = false;
  float tilt_ = 0.0f;
  float mouseX_ = 0.0f, mouseY_ = 0.0f;
};

}  // namespace eng

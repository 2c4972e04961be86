// The input state the game reads each frame: touches, mouse, keys, device tilt and
// controller buttons and axes by name. Fed once per frame by an input source (SDL in a
// window, a script in headless runs and tests).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0.0f};  // screen pixels, origin bottom-left (as the game's touch maths expects)
  Vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

enum class Key : uint8_t {
  Left, Right, Up, Down, Back, Space, Enter, F11, Q, E, H, P, M, LeftShift, Count
};

class Input {
 public:
  // Game side ---------------------------------------------------------------------------
  static const std::vector<Touch>& touches();
  static int touchCount() { return static_cast<int>(touches().size()); }
  static bool getKey(Key k);
  static bool getKeyDown(Key k);  // pressed in this frame
  static bool getKeyUp(Key k);    // released in this frame
  static bool getMouseButton(int b);
  static bool getMouseButtonDown(int b);
  static bool getMouseButtonUp(int b);
  static Vec2 mousePosition();  // screen pixels, origin bottom-left
  // Device acceleration in g; (0, 0, -1) is a phone lying flat.
  static Vec3 acceleration();
  // Controller buttons and axes: "Gas", "Brake1", "Brake2", "Horn", "Horizontal".
  static bool getButton(std::string_view name);
  static bool getButtonDown(std::string_view name);
  static float getAxis(std::string_view name);
  static bool anyControllerConnected();
  // How many game controllers are connected now; follows plugging in and out.
  static int connectedControllers();

  // Feed side (one frame at a time) -------------------------------------------------------
  // Advances edges: Began touches become Stationary, Ended ones are removed, down/up flags
  // clear. Call once at the start of each frame before feeding events.
  static void beginFrame();
  static void touchDown(int fingerId, Vec2 pos);
  static void touchMove(int fingerId, Vec2 pos);
  static void touchUp(int fingerId, Vec2 pos);
  static void keyDown(Key k);
  static void keyUp(Key k);
  static void mouseDown(int b, Vec2 pos);
  static void mouseUp(int b, Vec2 pos);
  static void mouseMove(Vec2 pos);
  static void setAcceleration(Vec3 a);
  static void setButton(std::string_view name, bool down);
  static void setAxis(std::string_view name, float value);
  static void setControllerConnected(bool on);
  static void setConnectedControllers(int count);
  // Nothing down, no touches: the state a new engine starts with.
  static void reset();

  // Engine side ---------------------------------------------------------------------------
  struct NamedButton {
    std::string name;
    bool down = false, pressed = false;
    float axis = 0.0f;
  };
  struct State {
    std::vector<Touch> touches;
    std::array<bool, static_cast<size_t>(Key::Count)> key{}, keyDown{}, keyUp{};
    std::array<bool, 3> mouse{}, mouseDown{}, mouseUp{};
    Vec2 mousePos{0.0f};
    Vec3 accel{0.0f, 0.0f, -1.0f};
    std::vector<NamedButton> buttons;
    int controllers = 0;
  };
  // The current engine's input (EngineServices.h); a new engine's has nothing down.
  static State& state();
};

// Something that feeds the input state each frame.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Called at the start of each frame after Input::beginFrame().
  virtual void poll() = 0;
};

// Headless and test input: actions scheduled by frame number.
class ScriptedInput : public InputSource {
 public:
  struct Action {
    uint64_t frame;
    enum Kind : uint8_t { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, Button, Axis, Accel, Controllers } kind;
    int id = 0;
    Vec3 value{0.0f};
    std::string name;
    Key key = Key::Count;
  };
  void at(uint64_t frame, Action a);
  void keyDown(uint64_t frame, Key k) { at(frame, {frame, Action::KeyDown, 0, {}, {}, k}); }
  void keyUp(uint64_t frame, Key k) { at(frame, {frame, Action::KeyUp, 0, {}, {}, k}); }
  void touchDown(uint64_t frame, int id, Vec2 p) { at(frame, {frame, Action::TouchDown, id, Vec3(p, 0), {}, Key::Count}); }
  void touchMove(uint64_t frame, int id, Vec2 p) { at(frame, {frame, Action::TouchMove, id, Vec3(p, 0), {}, Key::Count}); }
  void touchUp(uint64_t frame, int id, Vec2 p) { at(frame, {frame, Action::TouchUp, id, Vec3(p, 0), {}, Key::Count}); }
  void button(uint64_t frame, std::string name, bool down) {
    at(frame, {frame, Action::Button, 0, Vec3(down ? 1.0f : 0.0f), std::move(name), Key::Count});
  }
  void axis(uint64_t frame, std::string name, float value) {
    at(frame, {frame, Action::Axis, 0, Vec3(value), std::move(name), Key::Count});
  }
  // From this frame on, `count` controllers are connected (0: the last one was unplugged).
  void controllers(uint64_t frame, int count) {
    at(frame, {frame, Action::Controllers, count, {}, {}, Key::Count});
  }
  void poll() override;

 private:
  std::vector<Action> actions_;  // sorted by frame
  size_t next_ = 0;
};

}  // namespace eng

// The pointer feed: once a frame turns the touches and mouse buttons into press, hold and
// release events and into drags for the scene's gesture listeners. A drag needs a press
// followed by movement: a frame held still ends the drag's delta (the next move restarts it
// without one), and two fingers at once make no drag.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Gestures.h"
#include "platform/core/Math.h"

class General : public eng::Component {
 public:
  enum class _InputType { None = 0, Mouse1 = 1, Mouse2 = 2, Touch = 3 };
  enum class _InputState { On = 0, Down = 1, Up = 2 };
  struct InputEvent {
    _InputType inputType = _InputType::None;
    _InputState inputState = _InputState::On;
    eng::Vec2 pos{0.0f};
  };

  eng::Vec2 lastPos{0.0f};
  bool dragging = false;
  bool draggingInitiated = false;

  void update() override;

  // The frame's single event from the current input.
  static InputEvent currentEvent();
  // The drag rules for one frame's event; sends drag and drag end to the listeners.
  void feedEvent(const InputEvent& e, const std::vector<eng::GestureListener*>& to);

 private:
  static void sendRaw(const std::vector<eng::GestureListener*>& to);
};

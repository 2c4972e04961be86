/*
 * Polls touches and mouse buttons once a frame and passes them to the scene's gesture listeners in
 * two ways. sendRaw reports each touch and button as down, held or up, while currentEvent reduces
 * the same input to one event, from which feedEvent builds drags. The drag state lives in lastPos,
 * dragging and draggingInitiated between frames, so feedEvent must see the frames in order.
 */
#include "frontend/General.h"

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"

namespace {
// A canceled touch counts as a release, so listeners still get their up call and a drag still
// ends.
bool ended(eng::TouchPhase p) { return p == eng::TouchPhase::Ended || p == eng::TouchPhase::Canceled; }
}  // namespace

void General::sendRaw(const std::vector<eng::GestureListener*>& to) {
  for (const eng::Touch& t : eng::Input::touches())
    for (eng::GestureListener* l : to) {
      if (t.phase == eng::TouchPhase::Began) l->onTouchDown(t.position);
      else if (ended(t.phase)) l->onTouchUp(t.position);
      else l->onTouchHeld(t.position);
    }
  const eng::Vec2 mouse = eng::Input::mousePosition();
  for (int b = 0; b < 2; ++b)
    for (eng::GestureListener* l : to) {
      // Buttons are reported as 1 and 2, and each sends at most one call per frame.
      if (eng::Input::getMouseButtonDown(b)) l->onMouseDown(b + 1, mouse);
      else if (eng::Input::getMouseButtonUp(b)) l->onMouseUp(b + 1, mouse);
      else if (eng::Input::getMouseButton(b)) l->onMouseHeld(b + 1, mouse);
    }
}

General::InputEvent General::currentEvent() {
  InputEvent e;
  const auto& touches = eng::Input::touches();
  if (touches.size() == 1) {
    const eng::Touch& t = touches.front();
    e.inputType = _InputType::Touch;
    e.inputState = t.phase == eng::TouchPhase::Began ? _InputState::Down
                   : ended(t.phase)                  ? _InputState::Up
                                                     : _InputState::On;
    e.pos = t.position;
    return e;
  }
  if (!touches.empty()) return e;  // two or more fingers: no event
  e.pos = eng::Input::mousePosition();
  // The first button wins when both are in use.
  for (int b = 0; b < 2; ++b) {
    const _InputType type = b == 0 ? _InputType::Mouse1 : _InputType::Mouse2;
    if (eng::Input::getMouseButtonDown(b)) return {type, _InputState::Down, e.pos};
    if (eng::Input::getMouseButton(b)) return {type, _InputState::On, e.pos};
    if (eng::Input::getMouseButtonUp(b)) return {type, _InputState::Up, e.pos};
  }
  return e;
}

void General::feedEvent(const InputEvent& e, const std::vector<eng::GestureListener*>& to) {
  if (e.inputType != _InputType::None) {
    if (e.inputState == _InputState::Down) {
      draggingInitiated = true;
      lastPos = e.pos;
    } else if (e.inputState == _InputState::On) {
      if (draggingInitiated) {
        const eng::Vec2 delta = e.pos - lastPos;
        // With x at 10 (down), 14, 14, 20, 25 the drags are 4 and 5: the still frame disarms, and
        // the step to 20 only arms again. dragging stays true, so the release still sends
        // onDragEnd.
        if (delta == eng::Vec2(0.0f)) {
          draggingInitiated = false;
        } else {
          dragging = true;
          // Listeners get 0 for touch, not the enum's 3.
          const int type = e.inputType == _InputType::Touch ? 0 : e.inputType == _InputType::Mouse1 ? 1 : 2;
          for (eng::GestureListener* l : to) l->onDrag({type, e.pos, delta});
        }
      } else {
        draggingInitiated = true;
      }
      lastPos = e.pos;
    }
    // Up and None both go on to end the drag.
    if (e.inputState != _InputState::Up) return;
  }
  if (dragging) {
    dragging = false;
    for (eng::GestureListener* l : to) l->onDragEnd(e.pos);
  }
  draggingInitiated = false;
}

void General::update() {
  // A copy: a listener may leave the registry while it hears the event.
  const std::vector<eng::GestureListener*> to = scene().registry<eng::GestureListener>();
  sendRaw(to);
  feedEvent(currentEvent(), to);
}

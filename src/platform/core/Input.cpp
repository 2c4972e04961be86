/*
 * Holds the input of the current engine as lasting values (held keys, positions, axes) beside edge
 * flags that last one frame. Each frame beginFrame clears the old edges, the feed then reports
 * events through the static calls, and game code reads the result. Each call looks the state up
 * again, so reads and writes follow whichever engine is current. ScriptedInput is one such feed:
 * it replays a list of actions, sorted by frame, through the same calls.
 */
#include "platform/core/Input.h"

#include <algorithm>

#include "platform/core/EngineServices.h"
#include "platform/core/Time.h"

namespace eng {

// The current engine's input; with no engine, the start-up services' (tests that feed
// input by hand without an engine).
Input::State& Input::state() { return EngineServices::current().input; }

namespace {
using NamedButton = Input::NamedButton;
Input::State& st() { return Input::state(); }
NamedButton* findButton(std::string_view name) {
  for (auto& b : st().buttons)
    if (b.name == name) return &b;
  return nullptr;
}
// Adds an entry the first time a name is fed. The reference points into a vector, so adding
// another name may invalidate it.
NamedButton& button(std::string_view name) {
  if (NamedButton* b = findButton(name)) return *b;
  st().buttons.push_back({std::string(name)});
  return st().buttons.back();
}
// Skips finished touches, which stay listed until the next beginFrame. A finger lifted and put
// down again within one frame therefore gets a second entry with the same id.
Touch* findTouch(int id) {
  for (auto& t : st().touches)
    if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  return nullptr;
}
size_t idx(Key k) { return static_cast<size_t>(k); }
}  // namespace

const std::vector<Touch>& Input::touches() { return st().touches; }
// Key::Count doubles as "no key" in scripted actions; the bound keeps it from indexing past the
// array.
bool Input::getKey(Key k) { return k < Key::Count && st().key[idx(k)]; }
bool Input::getKeyDown(Key k) { return k < Key::Count && st().keyDown[idx(k)]; }
bool Input::getKeyUp(Key k) { return k < Key::Count && st().keyUp[idx(k)]; }
bool Input::getMouseButton(int b) { return b >= 0 && b < 3 && st().mouse[static_cast<size_t>(b)]; }
bool Input::getMouseButtonDown(int b) { return b >= 0 && b < 3 && st().mouseDown[static_cast<size_t>(b)]; }
bool Input::getMouseButtonUp(int b) { return b >= 0 && b < 3 && st().mouseUp[static_cast<size_t>(b)]; }
Vec2 Input::mousePosition() { return st().mousePos; }
Vec3 Input::acceleration() { return st().accel; }
// A name that was never fed reads as up, and reading it adds no entry.
bool Input::getButton(std::string_view name) {
  const NamedButton* b = findButton(name);
  return b && b->down;
}
bool Input::getButtonDown(std::string_view name) {
  const NamedButton* b = findButton(name);
  return b && b->pressed;
}
float Input::getAxis(std::string_view name) {
  const NamedButton* b = findButton(name);
  return b ? b->axis : 0.0f;
}
bool Input::anyControllerConnected() { return st().controllers > 0; }
int Input::connectedControllers() { return st().controllers; }

void Input::beginFrame() {
  State& s = st();
  // Finished touches must go before the loop below, which would turn them into Stationary ones
  // that never end.
  s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                 [](const Touch& t) {
                                   return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                 }),
                  s.touches.end());
  for (Touch& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2(0.0f);
  }
  s.keyDown.fill(false);
  s.keyUp.fill(false);
  s.mouseDown.fill(false);
  s.mouseUp.fill(false);
  // Only the edge is cleared: down and axis keep their values until the feed changes them.
  for (auto& b : s.buttons) b.pressed = false;
}

void Input::touchDown(int id, Vec2 pos) {
  if (Touch* t = findTouch(id)) {  // a repeated down: treat as a move
    touchMove(id, pos);
    (void)t;
    return;
  }
  st().touches.push_back({id, pos, Vec2(0.0f), TouchPhase::Began});
}

void Input::touchMove(int id, Vec2 pos) {
  Touch* t = findTouch(id);
  if (!t) return;
  // Deltas add up over the frame: moves from x 10 to 14 and then to 20 give 10.
  t->deltaPosition += pos - t->position;
  t->position = pos;
  // A touch that moves in its first frame stays Began, so the game still sees it start.
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void Input::touchUp(int id, Vec2 pos) {
  Touch* t = findTouch(id);
  if (!t) return;
  t->deltaPosition += pos - t->position;
  t->position = pos;
  t->phase = TouchPhase::Ended;
}

void Input::keyDown(Key k) {
  if (k >= Key::Count) return;
  // The edge is tested before the held flag changes, so a repeated down gives no new edge. A down
  // and up in one frame leaves both edges set and the key not held.
  if (!st().key[idx(k)]) st().keyDown[idx(k)] = true;
  st().key[idx(k)] = true;
}

void Input::keyUp(Key k) {
  if (k >= Key::Count) return;
  if (st().key[idx(k)]) st().keyUp[idx(k)] = true;
  st().key[idx(k)] = false;
}

void Input::mouseDown(int b, Vec2 pos) {
  if (b < 0 || b >= 3) return;
  st().mousePos = pos;
  if (!st().mouse[static_cast<size_t>(b)]) st().mouseDown[static_cast<size_t>(b)] = true;
  st().mouse[static_cast<size_t>(b)] = true;
}

void Input::mouseUp(int b, Vec2 pos) {
  if (b < 0 || b >= 3) return;
  st().mousePos = pos;
  if (st().mouse[static_cast<size_t>(b)]) st().mouseUp[static_cast<size_t>(b)] = true;
  st().mouse[static_cast<size_t>(b)] = false;
}

void Input::mouseMove(Vec2 pos) { st().mousePos = pos; }
void Input::setAcceleration(Vec3 a) { st().accel = a; }

void Input::setButton(std::string_view name, bool down) {
  NamedButton& b = button(name);
  if (down && !b.down) b.pressed = true;
  b.down = down;
}

void Input::setAxis(std::string_view name, float value) { button(name).axis = std::clamp(value, -1.0f, 1.0f); }
// Connecting keeps a higher count: 0 becomes 1, but 2 stays 2.
void Input::setControllerConnected(bool on) { st().controllers = on ? std::max(1, st().controllers) : 0; }
void Input::setConnectedControllers(int count) { st().controllers = std::max(0, count); }
void Input::reset() { st() = State{}; }

void ScriptedInput::at(uint64_t frame, Action a) {
  a.frame = frame;
  // Searches only the actions not yet played, so next_ stays valid. Actions for the same frame
  // keep the order they were added in.
  auto pos = std::upper_bound(actions_.begin() + static_cast<std::ptrdiff_t>(next_), actions_.end(), frame,
                              [](uint64_t f, const Action& x) { return f < x.frame; });
  actions_.insert(pos, std::move(a));
}

void ScriptedInput::poll() {
  const uint64_t frame = Time::frameCount();
  // Uses <= so that an action whose frame has already passed still runs at the next poll.
  while (next_ < actions_.size() && actions_[next_].frame <= frame) {
    const Action& a = actions_[next_++];
    switch (a.kind) {
      case Action::TouchDown: Input::touchDown(a.id, Vec2(a.value)); break;
      case Action::TouchMove: Input::touchMove(a.id, Vec2(a.value)); break;
      case Action::TouchUp: Input::touchUp(a.id, Vec2(a.value)); break;
      case Action::KeyDown: Input::keyDown(a.key); break;
      case Action::KeyUp: Input::keyUp(a.key); break;
      case Action::Button: Input::setButton(a.name, a.value.x > 0.5f); break;
      case Action::Axis: Input::setAxis(a.name, a.value.x); break;
      case Action::Accel: Input::setAcceleration(a.value); break;
      case Action::Controllers: Input::setConnectedControllers(a.id); break;
    }
  }
}

}  // namespace eng

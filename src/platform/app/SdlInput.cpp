/*
 * Turns SDL's event queue and pad state into the engine's input, screen size and focus. Each
 * poll() first drains the queued events, then samples the pads, and last moves the emulated tilt,
 * so the tilt sees the keys and mouse of the same frame. Positions are converted from SDL's
 * top-left origin to drawable pixels counted from the bottom left before the engine gets them.
 * Finger numbers, open pads, held tilt keys and the lean itself carry over from one poll to the
 * next.
 */
#include "platform/app/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/app/Window.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/prefs/PrefStore.h"

namespace eng {
namespace {
// Compared with the axis divided by 32767, so a raw trigger reading of 9831 is the first that
// counts.
constexpr float kTriggerDown = 0.3f;     // trigger travel that counts as pressed
// Past the zone the reading is used unscaled: the axis jumps from 0 to about 0.12 instead of
// growing from zero.
constexpr float kStickDeadZone = 0.12f;  // stick noise around the centre
constexpr float kMaxTilt = 0.6f;         // emulated tilt in g at full lean
// From level to full lean takes 0.6 / 2.5 = 0.24 s.
constexpr float kTiltRate = 2.5f;        // g per second while Q/E is held
}  // namespace

SdlInput::SdlInput(Engine& engine, Window& window) : engine_(engine), window_(window) {
  // A failure costs only the pads: controllers_ stays empty and the rest of poll() works. Pads
  // already plugged in are announced by SDL as added devices, so poll() opens those too.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log::warn(std::string("game controllers unavailable: ") + SDL_GetError());
  // Size events report later changes only, so the starting size has to be set here.
  const PixelSize s = window_.size();
  Screen::setSize(s.width, s.height);
}

// One close per entry is right because poll() keeps a single reference for each pad in the list.
SdlInput::~SdlInput() {
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
}

// Gives an SDL finger a small touch number that lasts until it lifts. Numbers count up and are not
// handed back: fingers get 1 and 2, and if the first lifts and lands again it gets 3. Without
// `create` an unknown finger yields -1.
int SdlInput::fingerToTouch(int64_t finger, bool create) {
  auto it = fingers_.find(finger);
  if (it != fingers_.end()) return it->second;
  if (!create) return -1;
  const int id = nextFinger_++;
  fingers_[finger] = id;
  return id;
}

// Translates one key edge; poll() has already dropped auto-repeats. Key::Count stands for "not
// mapped" and must not reach Input.
void SdlInput::handleKey(int sym, bool down) {
  Key k = Key::Count;
  switch (sym) {
    case SDLK_LEFT: k = Key::Left; break;
    case SDLK_RIGHT: k = Key::Right; break;
    case SDLK_UP: k = Key::Up; break;
    case SDLK_DOWN: k = Key::Down; break;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: k = Key::Back; break;
    case SDLK_SPACE: k = Key::Space; break;
    case SDLK_RETURN: k = Key::Enter; break;
    case SDLK_F11:
      k = Key::F11;
      // On the press only, or the release would switch the window straight back.
      if (down) window_.toggleFullscreen();
      break;
    case SDLK_q: k = Key::Q; tiltLeft_ = down; break;
    case SDLK_e: k = Key::E; tiltRight_ = down; break;
    case SDLK_h: k = Key::H; break;
    case SDLK_p: k = Key::P; break;
    case SDLK_m: k = Key::M; break;
    case SDLK_LSHIFT: k = Key::LeftShift; break;
    default: break;
  }
  if (k == Key::Count) return;
  if (down)
    Input::keyDown(k);
  else
    Input::keyUp(k);
}

// Picks one source of lean: the mouse while its right button is held, else a single held key, else
// a return to level. Holding Q and E together counts as neither.
void SdlInput::updateTilt() {
  const float dt = Time::unscaledDeltaTime();
  if (rightMouse_) {
    // The mouse's distance from the window's centre leans the "phone".
    const float half = std::max(1.0f, Screen::width() * 0.5f);
    // Set at once, with no rate limit: on a 1280 wide screen half is 640, so a mouse at 960 gives
    // 0.5 * 0.6 = 0.3 g.
    tilt_ = std::clamp((mouseX_ - half) / half, -1.0f, 1.0f) * kMaxTilt;
  } else if (tiltLeft_ != tiltRight_) {
    tilt_ = std::clamp(tilt_ + (tiltRight_ ? 1.0f : -1.0f) * kTiltRate * dt, -kMaxTilt, kMaxTilt);
  } else {
    // Back to level when the keys are let go.
    const float step = kTiltRate * dt;
    // Within one step of level it snaps to zero; subtracting a full step there would overshoot and
    // leave the tilt jittering around it.
    tilt_ = std::abs(tilt_) <= step ? 0.0f : tilt_ - std::copysign(step, tilt_);
  }
  // A phone held in landscape, tipped back: x carries the lean.
  Input::setAcceleration(Vec3(tilt_, -0.7f, -0.7f));
}

void SdlInput::poll() {
  const PixelSize size = window_.size();
  int winW = 1, winH = 1;
  SDL_GetWindowSize(window_.native(), &winW, &winH);
  // On a HiDPI screen a 1280 wide window may have a 2560 wide drawable, giving 2. The floor of 1
  // avoids dividing by zero.
  const float sx = static_cast<float>(size.width) / static_cast<float>(std::max(1, winW));
  const float sy = static_cast<float>(size.height) / static_cast<float>(std::max(1, winH));
  // Window coordinates (top-left) to the game's pixels (bottom-left).
  auto toScreen = [&](float x, float y) { return Vec2(x * sx, static_cast<float>(size.height) - y * sy); };

  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: Application::quit(); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine_.setFocus(false);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine_.setFocus(true);
        // This event also follows size changes made by the program itself, such as the fullscreen
        // toggle. The drawable is asked for again because the event carries window coordinates.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          const PixelSize s = window_.size();
          Screen::setSize(s.width, s.height);
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        // The system may end a background app without further notice, so preferences are written
        // out now.
        Prefs::get().flush();
        engine_.setFocus(false);
        break;
      case SDL_APP_DIDENTERFOREGROUND: engine_.setFocus(true); break;
      case SDL_KEYDOWN:
        if (!e.key.repeat) handleKey(e.key.keysym.sym, true);
        break;
      case SDL_KEYUP: handleKey(e.key.keysym.sym, false); break;
      case SDL_MOUSEBUTTONDOWN:
        // Mouse events that SDL makes out of touches are skipped; the finger events below already
        // deliver them.
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        // Updated on the press as well, so a right-button lean starts from the click's position.
        mouseX_ = static_cast<float>(e.button.x) * sx;
        if (e.button.button == SDL_BUTTON_LEFT) {
          const Vec2 p = toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
          Input::mouseDown(0, p);
          Input::touchDown(kMouseTouchId, p);
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
          rightMouse_ = true;
          Input::mouseDown(1, toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (e.button.button == SDL_BUTTON_LEFT) {
          const Vec2 p = toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
          Input::mouseUp(0, p);
          Input::touchUp(kMouseTouchId, p);
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
          rightMouse_ = false;
          Input::mouseUp(1, toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        }
        break;
      case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        const Vec2 p = toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        // Kept in drawable pixels, the unit updateTilt() compares with the screen's width.
        mouseX_ = static_cast<float>(e.motion.x) * sx;
        mouseY_ = p.y;
        Input::mouseMove(p);
        if (e.motion.state & SDL_BUTTON_LMASK) Input::touchMove(kMouseTouchId, p);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions are fractions of the window, so they scale by the drawable's size
        // directly: (0.25, 0.25) on 1280x720 becomes (320, 540).
        const Vec2 p(e.tfinger.x * static_cast<float>(size.width), (1.0f - e.tfinger.y) * static_cast<float>(size.height));
        // Only a finger going down gets a new number; a move or lift with no known start is
        // dropped.
        const int id = fingerToTouch(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        if (e.type == SDL_FINGERDOWN) Input::touchDown(id, p);
        if (e.type == SDL_FINGERMOTION) Input::touchMove(id, p);
        if (e.type == SDL_FINGERUP) {
          Input::touchUp(id, p);
          fingers_.erase(e.tfinger.fingerId);
        }
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        // The pad drives the menus as the keys do: the d-pad moves the focus, A presses,
        // Start and Back are the back key (B stays a brake in the run).
        Key k = Key::Count;
        switch (e.cbutton.button) {
          case SDL_CONTROLLER_BUTTON_DPAD_UP: k = Key::Up; break;
          case SDL_CONTROLLER_BUTTON_DPAD_DOWN: k = Key::Down; break;
          case SDL_CONTROLLER_BUTTON_DPAD_LEFT: k = Key::Left; break;
          case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: k = Key::Right; break;
          case SDL_CONTROLLER_BUTTON_A: k = Key::Enter; break;
          case SDL_CONTROLLER_BUTTON_START:
          case SDL_CONTROLLER_BUTTON_BACK: k = Key::Back; break;
          default: break;
        }
        if (k != Key::Count) {
          if (e.type == SDL_CONTROLLERBUTTONDOWN) Input::keyDown(k);
          else Input::keyUp(k);
        }
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        // Here `which` is a device index, while in the removal event below it is the joystick's
        // instance id. The two must not be mixed up.
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
          // A pad already open (SDL can announce one twice) hands back the same handle with
          // one more reference: give that back and count the pad once.
          if (std::find(controllers_.begin(), controllers_.end(), c) != controllers_.end()) {
            SDL_GameControllerClose(c);
            break;
          }
          controllers_.push_back(c);
          log::info(std::string("controller connected: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        controllers_.erase(std::remove_if(controllers_.begin(), controllers_.end(),
                                          [&](SDL_GameController* c) {
                                            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == e.cdevice.which) {
                                              // Closing inside the predicate works because
                                              // remove_if calls it exactly once per element.
                                              SDL_GameControllerClose(c);
                                              return true;
                                            }
                                            return false;
                                          }),
                           controllers_.end());
        break;
      default: break;
    }
  }

  // Controllers: read the state each frame (the first connected pad drives).
  Input::setConnectedControllers(static_cast<int>(controllers_.size()));
  // Pads are merged rather than ranked: a button held on one of them is enough, and the stick
  // pushed farthest wins.
  bool gas = false, brake1 = false, brake2 = false, horn = false;
  float horizontal = 0.0f;
  for (SDL_GameController* c : controllers_) {
    const float rt = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) / 32767.0f;
    const float lt = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) / 32767.0f;
    const float lx = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f;
    // A is gas here and also sends Enter through the button events above.
    gas |= rt > kTriggerDown || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A);
    brake1 |= lt > kTriggerDown;
    brake2 |= SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_B) != 0;
    horn |= SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_X) != 0;
    // Readings of 0.3 and -0.5 give -0.5; on a tie the earlier pad keeps its value.
    if (std::abs(lx) > kStickDeadZone && std::abs(lx) > std::abs(horizontal)) horizontal = lx;
  }
  // Written on each poll even with no pad connected, so unplugging one with the gas held releases
  // it.
  Input::setButton("Gas", gas);
  Input::setButton("Brake1", brake1);
  Input::setButton("Brake2", brake2);
  Input::setButton("Horn", horn);
  Input::setAxis("Horizontal", horizontal);
  updateTilt();
}

}  // namespace eng

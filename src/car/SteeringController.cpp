#include "car/SteeringController.h"

#include <algorithm>

#include "core/GameRegistry.h"
#include "platform/core/App.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"

namespace {
constexpr float STICK_AREA_HEIGHT = 0.35f;  // of the screen height
constexpr float STICK_GAIN = 1.8f;          // full deflection at 1/1.8 of the centre's X away
}  // namespace

void SteeringController::awake() {
  returnDamping = 7.0f;
  halfScreenWidth = static_cast<float>(eng::Screen::width()) * 0.5f;
  halfScreenHeight = static_cast<float>(eng::Screen::height()) * STICK_AREA_HEIGHT;
}

void SteeringController::start() { screenJoystickStartPoint = halfScreenWidth * 0.5f; }

void SteeringController::update() {
  if (GameStateManager.controllerMode != ControllerMode::ANALOG) return;
  bool touched = false;
  // Every touch counts, whatever its phase; the last one in the list wins.
  for (const eng::Touch& t : eng::Input::touches()) {
    if (t.position.x < halfScreenWidth && t.position.y < halfScreenHeight) {
      xDiff = t.position.x - screenJoystickStartPoint;
      horizontalAxis = std::clamp(xDiff * STICK_GAIN / screenJoystickStartPoint, -1.0f, 1.0f);
      touched = true;
    }
  }
  if (!touched) horizontalAxis = eng::lerpClamped(horizontalAxis, 0.0f, eng::Time::deltaTime() * returnDamping);
}

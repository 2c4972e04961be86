#include "car/CarCrashedMover.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "core/WorldUnits.h"

namespace {
constexpr float SPEED_FACTOR = world_units::SPEED_FACTOR;
}

void CarCrashedMover::awake() { carTransform = &transform(); }

void CarCrashedMover::update() {
  if (!carTransform) carTransform = &transform();
  carTransform->translate({0.0f, 0.0f, crashedTrafficSpeed * eng::Time::deltaTime() * SPEED_FACTOR});
}

void CarCrashedMover::setCrashSpeed(float trafficSpeed, float) { crashedTrafficSpeed = trafficSpeed; }

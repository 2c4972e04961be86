/*
 * Spins out a struck car: strike() on the TrafficMover sets the direction and enables this
 * component, then update() drains the speed the mover still drives with. Once that speed is 5 or
 * less the mover blinks the car out, and its reset() disables this again. The lamp switches also
 * serve the mover while this is disabled.
 */
#include "traffic/TrafficCrashedMover.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "traffic/SignalBlinker.h"
#include "traffic/TrafficMover.h"

namespace {
constexpr float SPIN_BRAKING = 20.0f;  // speed lost per second
constexpr float SPIN_YAW = 5.0f;       // degrees per second
constexpr float SPIN_SLIDE = 6.0f;     // sideways units per second
}  // namespace

void TrafficCrashedMover::awake() {
  myTransform = &transform();
  trafficMover = get<TrafficMover>();
  if (auto* o = gameObject().findChild("lesignal")) leftSignal = o->get<SignalBlinker>();
  if (auto* o = gameObject().findChild("risignal")) rightSignal = o->get<SignalBlinker>();
  leftStop = gameObject().findChild("stop_lights");
  stopsOn = false;
}

void TrafficCrashedMover::update() {
  if (!trafficMover || trafficMover->getSpeed() <= 0.0f) return;
  const float dt = eng::Time::deltaTime();
  // From speed 100 this takes about 5 seconds to reach 0; the clamp keeps the car from rolling
  // backwards.
  trafficMover->setSpeed(std::max(0.0f, trafficMover->getSpeed() - SPIN_BRAKING * dt));
  myTransform->setRotation(eng::quatFromEuler({0.0f, SPIN_YAW * static_cast<float>(rotateRight) * dt, 0.0f}) *
                           myTransform->rotation());
  myTransform->translate({SPIN_SLIDE * static_cast<float>(rotateRight) * dt, 0.0f, 0.0f});
}

void TrafficCrashedMover::turnStopsOn(bool so) {
  if (!leftStop) return;
  leftStop->setActive(so);
  stopsOn = so;
}

void TrafficCrashedMover::turnSignalsOn(bool so) {
  // A car lacking either signal blinks neither.
  if (!leftSignal || !rightSignal) return;
  if (!so) {  // nothing to run: stopping needs no routine (recycling does this every time)
    leftSignal->stopSignal();
    rightSignal->stopSignal();
    return;
  }
  startRoutine(leftSignal->setSignalOn(true));
  startRoutine(rightSignal->setSignalOn(true));
}

// TrafficCrashedMover: the spin-out of a traffic car the player has struck, and the owner of
// the car's stop lamps (the child "stop_lights") and turn signals ("lesignal", "risignal").
// Disabled while the car drives normally; a hit enables it, recycling disables it again.
#pragma once

#include "platform/core/Component.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

class SignalBlinker;
class TrafficMover;

class TrafficCrashedMover : public eng::Component {
 public:
  TrafficMover* trafficMover = nullptr;
  SignalBlinker* leftSignal = nullptr;
  SignalBlinker* rightSignal = nullptr;
  eng::GameObject* leftStop = nullptr;
  int rotateRight = 1;  // spin direction, +1 or -1
  eng::Transform* myTransform = nullptr;
  bool stopsOn = false;

  void awake() override;
  void update() override;

  // Shows or hides the stop lamps.
  void turnStopsOn(bool so);
  // Hazard lights: both signals start (or stop) blinking.
  void turnSignalsOn(bool so);
  void setRotateRight(int right) { rotateRight = right; }
};

// CarCrashedMover: carries the crashed player car along with the car it hit. Off except
// during a crash: the collision detector enables it at the crash and disables it again when
// it puts the car back on the road.
#pragma once

#include "platform/core/Component.h"

namespace eng {
class Transform;
}

class CarCrashedMover : public eng::Component {
 public:
  // Velocity along Z of the car that was hit, in speed units: negative for oncoming traffic.
  float crashedTrafficSpeed = 0.0f;
  eng::Transform* carTransform = nullptr;

  void awake() override;
  // Every frame while enabled: the car moves with the car it hit.
  void update() override;

  // Keeps the struck car's velocity. mySpeed, the player's speed at the crash, is not used:
  // the crashed car has no drive of its own.
  void setCrashSpeed(float trafficSpeed, float mySpeed);
};

// The on-screen analog stick of the ANALOG steering mode, on the scene object
// "SteeringController". It has no knob: a touch in the lower-left area steers by how far it
// lies from the area's centre line, and the output springs back to 0 when nothing touches.
#pragma once

#include "platform/core/Component.h"

class SteeringController : public eng::Component {
 public:
  float screenJoystickStartPoint = 0.0f;  // X of the stick's centre: a quarter of the screen width
  float horizontalAxis = 0.0f;            // the stick's output, -1 to +1
  float returnDamping = 7.0f;             // per second, towards 0 while untouched
  float halfScreenWidth = 0.0f;
  float halfScreenHeight = 0.0f;          // top of the stick's area: 35 % of the screen height
  float xDiff = 0.0f;                     // last touch X minus the centre

  void awake() override;
  void start() override;
  void update() override;

  float getHorizontal() const { return horizontalAxis; }
};

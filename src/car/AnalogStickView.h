// The view of the on-screen stick in the ANALOG steering mode.
#pragma once

#include "platform/core/Component.h"

class SteeringController;
namespace eng {
class GameObject;
}

// The stick of the ANALOG mode: its track sits where the stick measures from (a quarter of
// the screen width from the left) and its knob shows the steer.
class AnalogStickView : public eng::Component {
 public:
  eng::GameObject* knob = nullptr;
  SteeringController* stick = nullptr;
  float y = -250.0f;

  void update() override;
};

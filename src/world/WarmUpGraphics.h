// Shows each listed scenery object to the player's camera for a moment when a run scene
// starts (at the player car's Z, beside the road), so that its meshes and textures are
// prepared before the object is first met on the road; then puts it back and sets the
// registry's graphicsWarmedUp.
#pragma once

#include <vector>

#include "platform/core/Component.h"

class CarMover;
namespace eng {
class Transform;
}

class WarmUpGraphics : public eng::Component {
 public:
  static constexpr float SHOW_X = 10.0f;          // beside the car, inside the view
  static constexpr double SHOW_SECONDS = 0.001;   // one frame in practice

  std::vector<eng::Transform*> objects;  // scene-set: the objects to warm up
  CarMover* carMover = nullptr;          // scene-set; not needed by the warm-up itself

  void start() override;
  // Whether the routine is still showing objects.
  bool warmingUp() const { return routineRunning(routine_); }

 private:
  eng::Routine warmUp(eng::Transform* car);
  eng::RoutineHandle routine_;
};

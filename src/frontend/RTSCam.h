// The garage's orbit camera: on the main camera, it turns the camera's parent (a pivot at the
// car platform) so that the camera circles the car at its distance. Until the first drag it
// turns slowly on its own; a drag across the middle of the screen throws it round, and the
// swing then dies away. Drags near the edges, where the buttons are, never move it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {
class UIRoot;
}

// One drag event: type 0 a touch, 1 the first mouse button, 2 the second; pos and delta in
// screen pixels (origin bottom left).
struct DragInfo {
  int type = 0;
  eng::Vec2 pos{0.0f};
  eng::Vec2 delta{0.0f};
};

class RTSCam : public eng::Component {
 public:
  bool dragged = false;
  float orbitSpeedX = 0.0f;  // pitch, degrees per second
  float orbitSpeedY = 4.0f;  // yaw, degrees per second (the idle turn)
  float rotXSpeedModifier = 5.4f;
  float rotYSpeedModifier = 5.4f;
  float minRotX = -20.0f;
  float maxRotX = 70.0f;
  float panSpeedModifier = 1.0f;
  bool dfDragFlag = false;

  // Touches that pressed a widget of this root are the buttons' and never drag the camera.
  eng::UIRoot* ui = nullptr;

  void OnDragging(const DragInfo& dragInfo);
  // One frame of the orbit (the update does this with the frame's game time step).
  void orbit(float dt);

  void update() override;

 private:
  // Turns the pointer feed into drag events.
  void feedDrags();
};

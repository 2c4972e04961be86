/*
 * Swings a camera by turning its parent pivot. Each update first turns a moved touch into a drag,
 * which sets the two speeds, and then applies them, so a drag shows in the same frame. Without a
 * parent nothing turns.
 */
#include "frontend/RTSCam.h"

#include <algorithm>

#include "platform/core/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/ui/UIRoot.h"

void RTSCam::OnDragging(const DragInfo& d) {
  const float w = static_cast<float>(eng::Screen::width());
  const float h = static_cast<float>(eng::Screen::height());
  // On a 1000 by 500 screen, drags count from x 150 to 850 and y 150 to 375.
  if (d.pos.x > 0.85f * w || d.pos.x < 0.15f * w || d.pos.y > 0.75f * h || d.pos.y < 0.3f * h) return;
  dragged = true;
  if (d.type != 2 && !dfDragFlag) {
    // Each event sets a new swing speed rather than adding to it.
    orbitSpeedX = -d.delta.y * rotXSpeedModifier;
    orbitSpeedY = d.delta.x * rotYSpeedModifier;
  }
}

void RTSCam::orbit(float dt) {
  eng::Transform* pivot = transform().parent();
  if (!pivot) return;
  const eng::Vec3 e = transform().eulerAngles();
  float pitch = e.x;
  // Angles above 180 become negative before the clamp: 350 is read as -10, which is in range,
  // instead of being cut to 70.
  if (pitch > 180.0f) pitch -= 360.0f;
  const float newPitch = std::clamp(pitch + orbitSpeedX * dt, minRotX, maxRotX);
  pivot->setRotation(eng::quatFromEuler({newPitch, e.y + orbitSpeedY * dt, 0.0f}));
  if (dragged) {
    // At 60 frames per second each frame keeps 97% of the speed.
    orbitSpeedX *= 1.0f - dt * 1.8f;
    orbitSpeedY *= 1.0f - dt * 1.8f;
  }
}

void RTSCam::feedDrags() {
  for (const eng::Touch& t : eng::Input::touches()) {
    if (t.phase != eng::TouchPhase::Moved) continue;
    if (t.deltaPosition.x == 0.0f && t.deltaPosition.y == 0.0f) continue;
    if (ui && ui->pressedObject(t.fingerId)) continue;
    DragInfo d;
    d.type = eng::Input::getMouseButton(0) ? 1 : 0;
    d.pos = t.position;
    d.delta = t.deltaPosition;
    OnDragging(d);
    return;  // one drag per frame: the first finger swings the camera
  }
}

void RTSCam::update() {
  feedDrags();
  orbit(eng::Time::deltaTime());
}

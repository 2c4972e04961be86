/*
 * Copies the anchor's X, Z and yaw onto the object, which keeps its own height and starting X
 * angle, with roll held at zero.
 */
#include "car/ShadowMover.h"

#include "platform/core/Math.h"
#include "platform/core/Transform.h"

void ShadowMover::start() { firstRotX = transform().eulerAngles().x; }

void ShadowMover::lateUpdate() {
  if (!dummyToFollow) return;
  const eng::Vec3 d = dummyToFollow->position();
  eng::Vec3 p = transform().position();
  p.x = d.x;
  p.z = d.z;
  transform().setPosition(p);
  transform().setEulerAngles(eng::Vec3(firstRotX, dummyToFollow->eulerAngles().y, 0.0f));
}

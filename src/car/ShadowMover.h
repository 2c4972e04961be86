// ShadowMover: keeps one object lying flat on the road under an anchor fixed to a car body,
// turning only with the body's yaw. The night ground glow under the headlights uses it (the
// car gives its copy of the glow the anchor through setDummy).
#pragma once

#include "car/CarLinks.h"
#include "platform/core/Component.h"

namespace eng {
class Transform;
}

class ShadowMover : public eng::Component, public GlowFollowerLink {
 public:
  eng::Transform* dummyToFollow = nullptr;  // set in the scene or by setDummy
  float firstRotX = 0.0f;                   // own X angle when first active

  void start() override;
  // After the body has moved in this frame.
  void lateUpdate() override;

  void setDummy(eng::Transform* dummy) override { dummyToFollow = dummy; }
};

// WheelMover: keeps a car's four wheels and its shadow on the road while the body rolls,
// pitches and yaws above them. The wheels and the shadow sit on holder objects that are not
// children of the body; every frame each holder takes the road position of a marker fixed to
// the body and only a damped share of its lean and steer. On the player car the wheel on the
// low side also drops a little as the body rolls.
//
// The player's copy finds its parts by name when it first becomes active; a police-chase
// suspect's copy is given them by initWheelsForAI() before it is enabled.
#pragma once

#include "platform/core/Component.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

class WheelMover : public eng::Component {
 public:
  bool isAI = false;  // set on a suspect
  eng::Transform* dummyToFollowFL = nullptr;
  eng::Transform* dummyToFollowFR = nullptr;
  eng::Transform* dummyToFollowRL = nullptr;
  eng::Transform* dummyToFollowRR = nullptr;
  eng::Transform* dummyToFollowShadow = nullptr;
  eng::Transform* wheelTransformFL = nullptr;
  eng::Transform* wheelTransformFR = nullptr;
  eng::Transform* wheelTransformRL = nullptr;
  eng::Transform* wheelTransformRR = nullptr;
  eng::Transform* shadowTransform = nullptr;
  float shadowFirstRotX = 0.0f;
  // The child "wheel" of each holder, and its resting local Y (player only).
  eng::Transform* wheelFL = nullptr;
  eng::Transform* wheelFR = nullptr;
  eng::Transform* wheelRL = nullptr;
  eng::Transform* wheelRR = nullptr;
  float wheelFirstPosY_FL = 0.0f;
  float wheelFirstPosY_FR = 0.0f;
  float wheelFirstPosY_RL = 0.0f;
  float wheelFirstPosY_RR = 0.0f;

  void start() override;
  // After the body has moved in this frame.
  void lateUpdate() override;

  // A suspect's markers (children of its body), holders and shadow (children of the body's
  // parent), called by the chase before this component is enabled. The body is the active
  // suspect's (the registry's activeAIMover), else this component's own object.
  void initWheelsForAI();

 private:
  void moveHolders();
  void dropLowSideWheels();
  void moveShadow();
  // Scene part by name: the own car's tree first, then the whole scene.
  eng::Transform* findPart(const char* name) const;
};

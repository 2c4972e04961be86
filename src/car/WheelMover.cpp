#include "car/WheelMover.h"

#include <algorithm>
#include <cmath>

#include "car/CarMover.h"
#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace {

// Player car parts (found by name).
constexpr const char* MARKER_FL = "FL_ref";
constexpr const char* MARKER_FR = "FR_ref";
constexpr const char* MARKER_RL = "RL_ref";
constexpr const char* MARKER_RR = "RR_ref";
constexpr const char* MARKER_SHADOW = "shadow_ref";
constexpr const char* HOLDER_FL = "_FL";
constexpr const char* HOLDER_FR = "_FR";
constexpr const char* HOLDER_RL = "_RL";
constexpr const char* HOLDER_RR = "_RR";
constexpr const char* SHADOW = "shadow";
constexpr const char* WHEEL = "wheel";

// Suspect parts: markers under its body, holders and shadow under the body's parent.
constexpr const char* AI_MARKER_FL = "front_left_dummy_opponent";
constexpr const char* AI_MARKER_FR = "front_right_dummy_opponent";
constexpr const char* AI_MARKER_RL = "rear_left_dummy_opponent";
constexpr const char* AI_MARKER_RR = "rear_right_dummy_opponent";
constexpr const char* AI_MARKER_SHADOW = "shadow_dummy_opponent";
constexpr const char* AI_HOLDER_FL = "front_left_opponent";
constexpr const char* AI_HOLDER_FR = "front_right_opponent";
constexpr const char* AI_HOLDER_RL = "rear_left_opponent";
constexpr const char* AI_HOLDER_RR = "rear_right_opponent";
constexpr const char* AI_SHADOW = "shadow_car_opponent";

// A front wheel steers further than the body yaws, and leans back against a share of the
// roll; it slides out by 2 units per unit of roll on its outer side.
constexpr float FRONT_STEER = 2.1f;
constexpr float FRONT_LEAN = -0.75f;
constexpr float FRONT_SLIDE = 2.0f;
constexpr float REAR_LEAN_DIVISOR = -3.0f;
constexpr float WHEEL_DROP = 5.0f;  // local Y per unit of the body's roll

// Sets a rotation's y and z components and lets w take up the rest, so that the rotation
// stays a unit quaternion while x, y and z are exactly what the rules ask for.
eng::Quat withYZ(eng::Quat q, float y, float z) {
  q.y = y;
  q.z = z;
  const float rest = 1.0f - q.x * q.x - y * y - z * z;
  if (rest >= 0.0f) {
    q.w = std::copysign(std::sqrt(rest), q.w);
    return q;
  }
  q.w = 0.0f;
  return glm::normalize(q);
}

eng::Transform* childOf(eng::Transform* parent, const char* name) {
  return parent ? parent->findDeep(name) : nullptr;
}

}  // namespace

void WheelMover::start() {
  if (!isAI) {
    dummyToFollowFL = findPart(MARKER_FL);
    dummyToFollowFR = findPart(MARKER_FR);
    dummyToFollowRL = findPart(MARKER_RL);
    dummyToFollowRR = findPart(MARKER_RR);
    dummyToFollowShadow = findPart(MARKER_SHADOW);
    wheelTransformFL = findPart(HOLDER_FL);
    wheelTransformFR = findPart(HOLDER_FR);
    wheelTransformRL = findPart(HOLDER_RL);
    wheelTransformRR = findPart(HOLDER_RR);
    shadowTransform = findPart(SHADOW);
    wheelFL = wheelTransformFL ? wheelTransformFL->find(WHEEL) : nullptr;
    wheelFR = wheelTransformFR ? wheelTransformFR->find(WHEEL) : nullptr;
    wheelRL = wheelTransformRL ? wheelTransformRL->find(WHEEL) : nullptr;
    wheelRR = wheelTransformRR ? wheelTransformRR->find(WHEEL) : nullptr;
    if (wheelFL) wheelFirstPosY_FL = wheelFL->localPosition().y;
    if (wheelFR) wheelFirstPosY_FR = wheelFR->localPosition().y;
    if (wheelRL) wheelFirstPosY_RL = wheelRL->localPosition().y;
    if (wheelRR) wheelFirstPosY_RR = wheelRR->localPosition().y;
  }
  if (shadowTransform) shadowFirstRotX = shadowTransform->eulerAngles().x;
}

void WheelMover::initWheelsForAI() {
  CarMover* suspect = GameStateManager.activeAIMover.get();
  eng::Transform* body = suspect ? &suspect->transform() : &transform();
  eng::Transform* car = body->parent();
  dummyToFollowFL = childOf(body, AI_MARKER_FL);
  dummyToFollowFR = childOf(body, AI_MARKER_FR);
  dummyToFollowRL = childOf(body, AI_MARKER_RL);
  dummyToFollowRR = childOf(body, AI_MARKER_RR);
  dummyToFollowShadow = childOf(body, AI_MARKER_SHADOW);
  wheelTransformFL = childOf(car, AI_HOLDER_FL);
  wheelTransformFR = childOf(car, AI_HOLDER_FR);
  wheelTransformRL = childOf(car, AI_HOLDER_RL);
  wheelTransformRR = childOf(car, AI_HOLDER_RR);
  shadowTransform = childOf(car, AI_SHADOW);
  // A suspect summoned again keeps the angle its shadow had when first set up.
  if (shadowTransform) shadowFirstRotX = shadowTransform->eulerAngles().x;
}

eng::Transform* WheelMover::findPart(const char* name) const {
  if (eng::Transform* own = transform().root()->findDeep(name)) return own;
  eng::GameObject* o = eng::GameObject::find(name);
  return o ? &o->transform() : nullptr;
}

void WheelMover::lateUpdate() {
  moveHolders();
  if (!isAI) dropLowSideWheels();
  moveShadow();
}

void WheelMover::moveHolders() {
  // Front left: slides out and leans back only while the body rolls towards +z.
  if (dummyToFollowFL && wheelTransformFL) {
    const eng::Vec3 m = dummyToFollowFL->position();
    const eng::Quat mq = dummyToFollowFL->rotation();
    eng::Vec3 p = wheelTransformFL->position();
    float z = 0.0f;
    if (mq.z <= 0.0f) {
      p.x = m.x;
    } else {
      p.x = m.x + FRONT_SLIDE * mq.z;
      z = FRONT_LEAN * mq.z;
    }
    p.z = m.z;
    wheelTransformFL->setPosition(p);
    wheelTransformFL->setRotation(withYZ(wheelTransformFL->rotation(), FRONT_STEER * mq.y, z));
  }
  // Front right, mirrored.
  if (dummyToFollowFR && wheelTransformFR) {
    const eng::Vec3 m = dummyToFollowFR->position();
    const eng::Quat mq = dummyToFollowFR->rotation();
    eng::Vec3 p = wheelTransformFR->position();
    float z = 0.0f;
    if (mq.z <= 0.0f) {
      p.x = m.x + FRONT_SLIDE * mq.z;
      z = FRONT_LEAN * mq.z;
    } else {
      p.x = m.x;
    }
    p.z = m.z;
    wheelTransformFR->setPosition(p);
    wheelTransformFR->setRotation(withYZ(wheelTransformFR->rotation(), FRONT_STEER * mq.y, z));
  }
  // Rear wheels: no extra steer, and a third of the roll on their own side only.
  if (dummyToFollowRL && wheelTransformRL) {
    const eng::Vec3 m = dummyToFollowRL->position();
    const eng::Quat mq = dummyToFollowRL->rotation();
    eng::Vec3 p = wheelTransformRL->position();
    p.x = m.x;
    p.z = m.z;
    wheelTransformRL->setPosition(p);
    wheelTransformRL->setRotation(withYZ(wheelTransformRL->rotation(), mq.y, std::max(0.0f, mq.z) / REAR_LEAN_DIVISOR));
  }
  if (dummyToFollowRR && wheelTransformRR) {
    const eng::Vec3 m = dummyToFollowRR->position();
    const eng::Quat mq = dummyToFollowRR->rotation();
    eng::Vec3 p = wheelTransformRR->position();
    p.x = m.x;
    p.z = m.z;
    wheelTransformRR->setPosition(p);
    wheelTransformRR->setRotation(withYZ(wheelTransformRR->rotation(), mq.y, std::min(0.0f, mq.z) / REAR_LEAN_DIVISOR));
  }
}

// The wheels on the side the body leans towards sink a little, measured from the rest height
// of the wheels opposite them.
void WheelMover::dropLowSideWheels() {
  if (!dummyToFollowFL) return;
  auto qz = [](const eng::Transform* marker) { return marker ? marker->rotation().z : 0.0f; };
  auto setY = [](eng::Transform* wheel, float y) {
    if (!wheel) return;
    eng::Vec3 p = wheel->localPosition();
    p.y = y;
    wheel->setLocalPosition(p);
  };
  if (qz(dummyToFollowFL) >= 0.0f) {
    setY(wheelFL, wheelFirstPosY_FR - WHEEL_DROP * qz(dummyToFollowFR));
    setY(wheelRL, wheelFirstPosY_RR - WHEEL_DROP * qz(dummyToFollowRR));
  } else {
    setY(wheelFR, wheelFirstPosY_FL + WHEEL_DROP * qz(dummyToFollowFL));
    setY(wheelRR, wheelFirstPosY_RL + WHEEL_DROP * qz(dummyToFollowRL));
  }
}

// The shadow lies flat under its marker and turns only with the body's yaw.
void WheelMover::moveShadow() {
  if (!dummyToFollowShadow || !shadowTransform) return;
  const eng::Vec3 m = dummyToFollowShadow->position();
  eng::Vec3 p = shadowTransform->position();
  p.x = m.x;
  p.z = m.z;
  shadowTransform->setPosition(p);
  shadowTransform->setEulerAngles(eng::Vec3(shadowFirstRotX, dummyToFollowShadow->eulerAngles().y, 0.0f));
}

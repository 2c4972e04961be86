#include "car/CameraShakerMover.h"

#include <algorithm>
#include <cmath>

#include "car/CarMover.h"
#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"

namespace {


// Follow distance: the minimum at speed 50, growing by 1 per 18 speed units up to 5 more.
constexpr float BASE_CAMERA_DISTANCE = 60.0f;
constexpr float FAR_CAMERA_DISTANCE = 65.0f;
constexpr float DISTANCE_SPEED_START = 50.0f;
constexpr float DISTANCE_PER_SPEED = 18.0f;
constexpr float YAW_DISTANCE_DIVISOR = 5.5f;  // extra distance per degree of yaw

// Pitch: 5.3 degrees down at low speed, flattening to 2 at very high speed.
constexpr float PITCH_SPEED_DIVISOR = -63.5f;
constexpr float PITCH_AT_50 = 5.5f;
constexpr float PITCH_MIN = 2.0f;
constexpr float PITCH_MAX = 5.3f;

// Yaw: none while the car is near the middle; one degree per posXConstant beyond, up to 21.
constexpr float YAW_DEAD_ZONE = 3.0f;
constexpr float YAW_MAX = 21.0f;
constexpr float YAW_ROAD_SPAN = 44.46f;  // posXConstant = (this - car half width) / 24
constexpr float YAW_STEPS = 24.0f;
constexpr float ROLL_PER_YAW = -0.5f;

// Shakes.
constexpr float HIT_SHAKE_FACTOR = 0.12f;
constexpr float HIT_SHAKE_BOX_X = 0.25f;
constexpr float HIT_SHAKE_BOX_Y = 0.5f;
constexpr float VIBRATION_SPEED = 160.0f;
constexpr float VIBRATION_FACTOR = 0.012f;
constexpr float VIBRATION_BOX = 0.15f;
constexpr float SHAKE_TIME_PER_STRENGTH = 1.0f / 120.0f;
constexpr float SHAKE_MIN_TIME = 0.2f;
constexpr float SHAKE_MAX_TIME = 0.9f;
constexpr float SHAKE_MAX_AMOUNT = 100.0f;
constexpr float EDGE_SHAKE_AMOUNT = 7.0f;
constexpr float EDGE_SHAKE_TIME = 0.4f;
constexpr float LIGHT_SHAKE_AMOUNT = 3.5f;

// Speed lines: thin streaks rushing past both sides of the view, leaving the middle (where the
// car is) clear. They start above a brisk cruise and are at full strength near top speeds.
constexpr float SPEED_LINES_FROM = 120.0f;
constexpr float SPEED_LINES_FULL = 200.0f;
constexpr float SPEED_LINES_RATE = 90.0f;  // streaks per second per side at full strength
constexpr float SPEED_LINES_SIDE_X = 26.0f;
constexpr float SPEED_LINES_SPREAD = 70.0f;  // outward speed of a streak

// Vehicle boxes: asked for this far around the eye (beyond what the lookahead can reach at
// any closing speed); a box side that moved faster than this was put somewhere else (a car
// recycled or reset), not driven there.
constexpr float LIFT_QUERY_REACH = 800.0f;
constexpr float BOX_TELEPORT_SPEED = 2000.0f;
constexpr float FROZEN_STEP = 1e-5f;  // a frame this short is the paused game: hold the lift

// Narrows [lo, hi] to the times t with k t < c.
void keepWhereBelow(float k, float c, float& lo, float& hi) {
  if (k > 0.0f)
    hi = std::min(hi, c / k);
  else if (k < 0.0f)
    lo = std::max(lo, c / k);
  else if (c <= 0.0f)
    hi = lo - 1.0f;  // never
}

// One step of dt along a smooth move of y (rising at v) to `to`, arriving at rest in `time`:
// a cubic that starts from the current height and rate, so the eye never jerks.
void easeTowards(float& y, float& v, float to, float time, float dt) {
  if (time <= dt) {
    y = to;
    v = 0.0f;
    return;
  }
  const float s = dt / time, s2 = s * s, s3 = s2 * s;
  const float ny = (2.0f * s3 - 3.0f * s2 + 1.0f) * y + (s3 - 2.0f * s2 + s) * time * v + (3.0f * s2 - 2.0f * s3) * to;
  v = (6.0f * s2 - 6.0f * s) / time * y + (3.0f * s2 - 4.0f * s + 1.0f) * v + (6.0f * s - 6.0f * s2) / time * to;
  y = ny;
}

const VehicleBox* findBox(const std::vector<VehicleBox>& boxes, const void* vehicle) {
  for (const VehicleBox& b : boxes)
    if (b.vehicle == vehicle) return &b;
  return nullptr;
}

}  // namespace

// --- Creation and start ----------------------------------------------------------------------

void CameraShakerMover::awake() {
  _t = &transform();
  cameraTransform = &transform();
  // (The main camera passes no UI events: the UI routes the pointer by itself.)
  if (speedEffect) {
    speedLines_ = {speedEffect};
    speedLinesObject_ = &speedEffect->gameObject();
  } else {
    makeSpeedLines();
  }
  speedLinesObject_->setActive(GameStateManager.gfxQuality != GfxQuality::LOW);
}

// Two streak emitters beside the view, in the camera's own space so they travel with it.
void CameraShakerMover::makeSpeedLines() {
  eng::Scene& s = scene();
  eng::GameObject* root = s.create("speed_lines", &gameObject());
  for (float side : {-1.0f, 1.0f}) {
    eng::GameObject* band = s.create(side < 0 ? "speed_lines_left" : "speed_lines_right", root);
    band->transform().setLocalPosition({side * SPEED_LINES_SIDE_X, 2.0f, 55.0f});
    auto* p = band->add<eng::ParticleSystem>();
    p->worldSpace = false;
    p->emissionRate = 0.0f;
    p->lifetime = 0.22f;
    // Rushing past and outwards: a streak is drawn along its motion across the screen, so a
    // straight run at the camera would show as a dot.
    p->velocity = {side * SPEED_LINES_SPREAD, 0.0f, -280.0f};
    p->velocityRandom = {20.0f, 25.0f, 50.0f};
    p->shapeBox = {14.0f, 40.0f, 30.0f};
    p->startColor = {1.0f, 1.0f, 1.0f, 0.5f};
    p->endColor = {1.0f, 1.0f, 1.0f, 0.0f};
    p->startSize = 0.22f;
    p->endSize = 0.12f;
    p->stretch = 0.06f;
    p->maxParticles = 48;
    p->blend = eng::BlendMode::Additive;
    speedLines_.push_back(p);
  }
  speedEffect = speedLines_.front();
  speedLinesObject_ = root;  // switches both bands
}

void CameraShakerMover::start() {
  initCameraPos = transform().position();
  findCar();
  if (eng::GameObject* o = eng::GameObject::find("RandomCarSpawner")) spawner_ = o->get<TrafficSpawnerLink>();
}

bool CameraShakerMover::findCar() {
  if (carMover) return true;
  eng::GameObject* body = eng::GameObject::findWithTag("vcontroller");
  if (!body) return false;
  carMover = body->get<CarMover>();
  if (!carMover) return false;
  posXConstant = (YAW_ROAD_SPAN - carMover->carWidth) / YAW_STEPS;
  minCameraDistance = carMover->extraCameraDistance + BASE_CAMERA_DISTANCE;
  maxCameraDistance = carMover->extraCameraDistance + FAR_CAMERA_DISTANCE;
  return true;
}

// --- Every frame -----------------------------------------------------------------------------

void CameraShakerMover::lateUpdate() {
  // A scene whose car comes later keeps looking for it; without a car the camera stands.
  if (!findCar()) return;
  const float dt = eng::Time::deltaTime();
  if (lifting_) {  // the follow and the shake work on the eye's own height
    eng::Vec3 p = _t->position();
    p.y = eyeY_;
    _t->setPosition(p);
  }
  follow(dt);
  turnTowardsCar(dt);

  if (shakeDuration >= 0.0f) {
    shakeStep(dt, HIT_SHAKE_FACTOR, HIT_SHAKE_BOX_X, HIT_SHAKE_BOX_Y);
    shakeDuration -= dt;
    if (shakeDuration < 0.0f) isShaking = false;
  }
  if (GameStateManager.gfxQuality != GfxQuality::LOW && curCarSpeed > VIBRATION_SPEED && GameStateManager.carState != CarState::CRASHED)
    shakeStep(dt, VIBRATION_FACTOR, VIBRATION_BOX, VIBRATION_BOX);
  driveSpeedLines();
  keepEyeOutOfVehicles(dt);
}

void CameraShakerMover::follow(float dt) {
  curCarSpeed = carMover->getSpeed();
  eng::Vec3 p = _t->position();
  p.z += curCarSpeed * dt * speed;  // the distance the car covers

  targetAngleYPos = std::abs(targetAngleY) / YAW_DISTANCE_DIVISOR;  // last frame's yaw
  // While crashed the camera runs on at the car's last speed and lets the car fall behind.
  if (GameStateManager.carState != CarState::CRASHED) {
    carCameraDistance = carMover->getPosZ() - p.z;
    const float lo = minCameraDistance + targetAngleYPos;
    const float hi = maxCameraDistance + targetAngleYPos;
    carCameraDistanceToBe = std::clamp(lo + (curCarSpeed - DISTANCE_SPEED_START) / DISTANCE_PER_SPEED, lo, hi);
    p.z += (carCameraDistance - carCameraDistanceToBe) * dt * distanceSmooth;
  }
  _t->setPosition(p);
}

void CameraShakerMover::turnTowardsCar(float dt) {
  targetAngleX = std::clamp((curCarSpeed - DISTANCE_SPEED_START) / PITCH_SPEED_DIVISOR + PITCH_AT_50, PITCH_MIN,
                            PITCH_MAX);
  const float carX = carMover->getPosX();
  if (carX > -YAW_DEAD_ZONE && carX < YAW_DEAD_ZONE)
    targetAngleY = 0.0f;
  else
    targetAngleY = std::clamp(carX / posXConstant, -YAW_MAX, YAW_MAX);
  targetAngleZ = ROLL_PER_YAW * targetAngleY;
  targetRotation = eng::quatFromEuler(eng::Vec3(targetAngleX, targetAngleY, targetAngleZ));
  _t->setRotation(glm::slerp(_t->rotation(), targetRotation, std::clamp(dt * angleSmooth, 0.0f, 1.0f)));
}

// A random walk whose steps grow with the car's speed; it is not pulled back to the centre
// when the shake ends.
void CameraShakerMover::shakeStep(float dt, float factor, float hx, float hy) {
  randNrX = eng::Random::range(-shakeAmount, shakeAmount);
  randNrY = eng::Random::range(-shakeAmount, shakeAmount);
  eng::Vec3 p = _t->position();
  p.x = std::clamp(p.x + dt * randNrX * curCarSpeed * factor, initCameraPos.x - hx, initCameraPos.x + hx);
  p.y = std::clamp(p.y + dt * randNrY * curCarSpeed * factor, initCameraPos.y - hy, initCameraPos.y + hy);
  _t->setPosition(p);
}

void CameraShakerMover::driveSpeedLines() {
  if (!speedLinesObject_->activeInHierarchy()) return;
  const bool crashed = GameStateManager.carState == CarState::CRASHED;
  const float strength =
      crashed ? 0.0f : std::clamp((curCarSpeed - SPEED_LINES_FROM) / (SPEED_LINES_FULL - SPEED_LINES_FROM), 0.0f, 1.0f);
  for (eng::ParticleSystem* p : speedLines_) p->emissionRate = SPEED_LINES_RATE * strength;
}

// --- Keeping out of vehicles -----------------------------------------------------------------

// Each box's sides are taken to go on moving as they moved since the last frame (a struck car
// brakes, slides and turns, which widens its box); the eye's path is its Z motion and the
// whole width of the shake box. The lift answers the box that needs the steepest climb: it
// eases up from the eye's height to ROOF_CLEARANCE over that roof, arriving when the eye
// would reach the box. It holds while any box it clears is in reach, then settles back.
void CameraShakerMover::keepEyeOutOfVehicles(float dt) {
  eng::Vec3 eye = _t->position();
  eyeY_ = eye.y;
  if (dt >= FROZEN_STEP) {
    const float eyeSpeedZ = haveLastFrame_ ? (eye.z - lastEyeZ_) / dt : curCarSpeed * speed;
    lastEyeZ_ = eye.z;
    haveLastFrame_ = true;

    std::swap(boxes_, lastBoxes_);
    boxes_.clear();
    const float lowestEye = initCameraPos.y - HIT_SHAKE_BOX_Y;
    if (spawner_) spawner_->getVehicleBoxesNear(eye, LIFT_QUERY_REACH, lowestEye - ROOF_CLEARANCE, boxes_);
    // The own car too (after a crash the car may stop in front of it), once it is tall
    // enough to matter: its top costs one row of its world matrix, its box eight corners.
    if (!carBody_) carBody_ = carMover->get<eng::MeshRenderer>();
    if (carBody_ && carBody_->mesh) {
      const eng::Mat4& m = carBody_->transform().localToWorld();
      const eng::Bounds& local = carBody_->mesh->bounds;
      float top = m[3][1];
      for (int a = 0; a < 3; ++a) top += std::max(m[a][1] * local.min[a], m[a][1] * local.max[a]);
      if (top > lowestEye - ROOF_CLEARANCE) {
        const eng::Bounds b = carBody_->worldBounds();
        boxes_.push_back({carMover, b.min, b.max});
      }
    }

    const float current = lifting_ ? std::max(liftY_, eyeY_) : eyeY_;
    float climbTo = 0.0f, climbIn = 0.0f, steepest = 0.0f;
    bool hold = false;
    for (const VehicleBox& b : boxes_) {
      const float over = b.max.y + ROOF_CLEARANCE;
      if (over <= lowestEye) continue;  // the eye never comes down to it
      eng::Vec3 vMin(0.0f), vMax(0.0f);
      if (const VehicleBox* last = findBox(lastBoxes_, b.vehicle)) {
        vMin = (b.min - last->min) / dt;
        vMax = (b.max - last->max) / dt;
        const eng::Vec3 fastest = glm::max(glm::abs(vMin), glm::abs(vMax));
        if (std::max({fastest.x, fastest.y, fastest.z}) > BOX_TELEPORT_SPEED) vMin = vMax = eng::Vec3(0.0f);
      }
      const float t = timeToReach(b, vMin, vMax, eye.z, eyeSpeedZ);
      if (t < 0.0f) continue;
      if (over <= current) {
        hold = true;
        continue;
      }
      const float climb = (over - current) / std::max(t, dt);
      if (climb > steepest) {
        steepest = climb;
        climbTo = over;
        climbIn = t;
      }
    }

    if (steepest > 0.0f) {
      if (!lifting_ || liftY_ < eyeY_) {
        liftY_ = eyeY_;
        liftSpeed_ = 0.0f;
      }
      lifting_ = true;
      settleLeft_ = -1.0f;
      easeTowards(liftY_, liftSpeed_, climbTo, climbIn, dt);
    } else if (lifting_ && hold) {
      liftSpeed_ = 0.0f;
      settleLeft_ = -1.0f;
    } else if (lifting_) {
      if (settleLeft_ < 0.0f) settleLeft_ = LIFT_SETTLE_TIME;
      easeTowards(liftY_, liftSpeed_, eyeY_, settleLeft_, dt);
      settleLeft_ -= dt;
      if (settleLeft_ <= 0.0f) lifting_ = false;
    }
  }
  if (lifting_ && liftY_ > eyeY_) {
    eye.y = liftY_;
    _t->setPosition(eye);
  }
}

float CameraShakerMover::timeToReach(const VehicleBox& b, const eng::Vec3& vMin, const eng::Vec3& vMax, float eyeZ,
                                     float eyeSpeedZ) const {
  float lo = 0.0f, hi = LIFT_LOOKAHEAD;
  const float left = initCameraPos.x - HIT_SHAKE_BOX_X, right = initCameraPos.x + HIT_SHAKE_BOX_X;
  // Across: the box's left side is left of the shake box's right edge, and the other way round.
  keepWhereBelow(vMin.x, right - (b.min.x - BOX_MARGIN), lo, hi);
  keepWhereBelow(-vMax.x, b.max.x + BOX_MARGIN - left, lo, hi);
  // Along: the eye is between the box's back and front.
  keepWhereBelow(vMin.z - eyeSpeedZ, eyeZ - (b.min.z - BOX_MARGIN), lo, hi);
  keepWhereBelow(eyeSpeedZ - vMax.z, b.max.z + BOX_MARGIN - eyeZ, lo, hi);
  return lo < hi ? lo : -1.0f;
}

// --- Shakes ----------------------------------------------------------------------------------

float CameraShakerMover::getPosZ() const { return transform().position().z; }

void CameraShakerMover::setShake(float amount, float duration) {
  shakeAmount = amount;
  shakeDuration = duration;
}

void CameraShakerMover::shakeWithDurationAndAmount(float siddet) {
  const float d = siddet * SHAKE_TIME_PER_STRENGTH + SHAKE_MIN_TIME;
  if (isShaking) {
    shakeDuration = std::max(shakeDuration, d);
    shakeAmount = std::max(shakeAmount, siddet);
  } else {
    shakeAmount = siddet;
    shakeDuration = d;
  }
  shakeDuration = std::min(SHAKE_MAX_TIME, shakeDuration);
  shakeAmount = std::min(SHAKE_MAX_AMOUNT, shakeAmount);
  isShaking = true;
}

void CameraShakerMover::shakeWithSpeed(float carSpeed) {
  shakeAmount = EDGE_SHAKE_AMOUNT;
  shakeDuration = carSpeed / 1000.0f + EDGE_SHAKE_TIME;
}

void CameraShakerMover::shakeWithDuration(float duration) {
  shakeAmount = LIGHT_SHAKE_AMOUNT;
  shakeDuration = duration;
}

#include "traffic/TrafficMover.h"

#include "platform/core/Physics.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundManager.h"
#include "car/CarMover.h"
#include "core/GameRegistry.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "traffic/RandomCarSpawner.h"
#include "traffic/SignalBlinker.h"
#include "traffic/TrafficCrashedMover.h"
#include "traffic/TrafficLinks.h"


namespace {

// Close pass: the player must be faster than this (DAILY is slower).
constexpr int OVERTAKE_SPEED = 100;
constexpr int OVERTAKE_SPEED_DAILY = 70;
// The close-pass window: the car's origin more than 15 behind the player's, its nose still
// within 25 behind, and a sideways gap between the bodies under 7.
constexpr float PASS_START_BEHIND = -15.0f;
constexpr float PASS_NOSE_BEHIND = -25.0f;
constexpr float PASS_SIDE_GAP = 7.0f;
constexpr float PASS_REPORT_BEHIND = -35.0f;  // the pass is reported once this far behind
constexpr float WOW_X_SCALE = 5.7f;           // world X to the label's screen X

// The car ahead: looked for from 1 unit ahead of the nose to 140 beyond it.
constexpr float AHEAD_FROM = 1.0f;
constexpr float AHEAD_TO = 140.0f;
constexpr float OVERLAP_SPEED_DROP = 6.0f;  // inside the car ahead: drop to its speed - 6
constexpr float FOLLOW_SPEED_DROP = 3.0f;   // never brake below its speed - 3
constexpr float BRAKE_POWER = 0.6f;         // braking per second, times the speed
constexpr float PUSH_AHEAD_SPEEDUP = 5.0f;  // the car ahead, honked at, speeds up by this

// A lane change starts only within this distance ahead of the player, and only when the
// target lane is free from 55 behind the tail to 110 ahead of the nose.
constexpr float SWITCH_MAX_AHEAD = 480.0f;
constexpr float SWITCH_CLEAR_BEHIND = -55.0f;
constexpr float SWITCH_CLEAR_AHEAD = 110.0f;
constexpr float SWITCH_LANE_NO_THRESHOLD = 4.5f;  // sideways from the start lane: the lane number changes
constexpr float SWITCH_GHOST_THRESHOLD = 17.0f;   // ... the start lane is left for good
constexpr float SWITCH_RECYCLED_Z = -50.0f;       // a lane change ends if the car was parked meanwhile

// Blink-out: stopped, or pushed off the road.
constexpr float BLINK_SPEED = 5.0f;
constexpr float OFF_ROAD_X = 40.0f;
constexpr int BLINK_FLIPS = 9;  // reset after the tenth flip

constexpr float RECYCLE_AHEAD = 1800.0f;

// Gradual speed changes.
constexpr float SPEED_STEP_TARGET = 5.0f;
constexpr double SPEED_UP_WAIT = 0.35;
constexpr double SLOW_DOWN_WAIT = 0.25;

}  // namespace

// --- Creation and start ------------------------------------------------------------------

void TrafficMover::awake() {
  myTransform = &transform();
  colliders_ = gameObject().getAllInChildren<eng::BoxCollider>(true);
  direction = 1;
  initRot = myTransform->rotation();
  gectiGitti = false;
  blinkCarOn = false;

  if (auto* o = eng::GameObject::find("SoundManager")) soundManager = o->get<SoundManager>();
  if (auto* o = eng::GameObject::find("MUIGame")) muiGame = o->get<RunScoreLink>();
  if (auto* o = gameObject().findChild("lesignal")) leftSignal = o->get<SignalBlinker>();
  if (auto* o = gameObject().findChild("risignal")) rightSignal = o->get<SignalBlinker>();
  if (auto* o = eng::GameObject::findWithTag("vcontroller")) carMover = o->get<CarMover>();
  trafficCrashedMover = get<TrafficCrashedMover>();
  if (auto* o = eng::GameObject::find("RandomCarSpawner")) randomCarSpawner = o->get<RandomCarSpawner>();
  // The body's renderers, as they show when the car drives. Lamps that are off now (the
  // turn signals) belong to their own blinkers and stay out of the blink-out.
  fullBodyComponents.clear();
  for (eng::MeshRenderer* r : gameObject().getAllInChildren<eng::MeshRenderer>())
    if (r->enabled()) fullBodyComponents.push_back(r);
  if (auto* o = gameObject().findChild("shadow")) {
    shadowTransform = &o->transform();
    orjShadowPos = shadowTransform->localPosition();
  }
  if (carMover) carHalfWidth = carMover->getHalfWidth();

  struct Part {
    eng::GameObject** slot;
    const char* name;
  };
  for (const Part& p : {Part{&leftFlare, "leftFlare"}, Part{&rightFlare, "rightFlare"},
                        Part{&leftFlareMirror, "leftFlareMirror"}, Part{&rightFlareMirror, "rightFlareMirror"},
                        Part{&front_leftFlare, "front_leftFlare"}, Part{&front_rightFlare, "front_rightFlare"},
                        Part{&front_leftFlareMirror, "front_leftFlareMirror"},
                        Part{&front_rightFlareMirror, "front_rightFlareMirror"}})
    if (!*p.slot) *p.slot = gameObject().findChild(p.name);

  if (isAmbulance) {
    ambulanceController = get<SirenLink>();
    if (auto* o = gameObject().findChild("siren")) ambulanceSirenAudioSource = o->get<eng::AudioSource>();
    if (soundManager && ambulanceSirenAudioSource) soundManager->setAudioAmbulanceSiren(ambulanceSirenAudioSource);
  }
  minOvertakeSpeed = GameStateManager.gameMode == GameMode::DAILY ? OVERTAKE_SPEED_DAILY : OVERTAKE_SPEED;
}

void TrafficMover::start() {
  stopsOn(false);
  // A pool car stands still until the spawner puts it on the road. (One spawned before its
  // first frame keeps driving.)
  if (!onRoad_) setEnabled(false);
}

void TrafficMover::setOnRoad(bool on) {
  onRoad_ = on;
  setEnabled(on);
  // Parked cars stand together off the road: their trigger volumes would touch each other
  // every step for nothing.
  if (colliders_.empty()) colliders_ = gameObject().getAllInChildren<eng::BoxCollider>(true);  // before awake
  for (eng::BoxCollider* c : colliders_) c->setEnabled(on);
}

// --- Per frame -------------------------------------------------------------------------------

void TrafficMover::update() {
  const float dt = eng::Time::deltaTime();
  myTransform->translate({0.0f, 0.0f, dt * curSpeed * static_cast<float>(direction) * SPEED_FACTOR});
  timerForChangeSpeed += dt;
  if (timerForChangeSpeed > intervalForTryChangeSpeed) {
    tryToChangeSpeed();
    timerForChangeSpeed = 0.0f;
  }
}

void TrafficMover::tryToChangeSpeed() {
  // Slow cars tend to speed up, fast ones to slow down.
  enum { UP, DOWN, NONE } change = NONE;
  if (curSpeed < 50.0f) {
    change = eng::Random::range(0, 3) <= 1 ? UP : NONE;
  } else if (curSpeed < 80.0f) {
    const int d = eng::Random::range(0, 5);
    change = d <= 1 ? UP : d == 2 ? DOWN : NONE;
  } else if (curSpeed < 105.0f) {
    const int d = eng::Random::range(0, 4);
    change = d == 0 ? UP : d == 1 ? DOWN : NONE;
  } else {
    change = eng::Random::range(0, 2) == 0 ? DOWN : NONE;
  }
  if (change == UP) startRoutine(slowIncrease());
  if (change == DOWN) startRoutine(slowDecrease());
}

eng::Routine TrafficMover::slowIncrease() {
  const float target = curSpeed + SPEED_STEP_TARGET;
  while (curSpeed < target && !isStopsOn) {
    curSpeed += 1.0f;
    co_await eng::seconds(SPEED_UP_WAIT);
  }
}

eng::Routine TrafficMover::slowDecrease() {
  const float target = curSpeed - SPEED_STEP_TARGET;
  slowingDown = true;
  while (curSpeed > target) {
    stopsOn(true);
    curSpeed -= 1.0f;
    co_await eng::seconds(SLOW_DOWN_WAIT);
  }
  stopsOn(false);
  slowingDown = false;
}

// --- Per physics step ------------------------------------------------------------------------

bool TrafficMover::onundekininIcindeMi(const TrafficMover& ahead) const {
  const float z = getPosZ();
  if (direction == 1) return z + frontLength >= ahead.getPosZ() - ahead.getBackLength();
  return z - frontLength <= ahead.getPosZ() + ahead.getBackLength();
}

void TrafficMover::fixedUpdate() {
  if (!carMover || !randomCarSpawner) return;
  const float dt = eng::Time::deltaTime();
  const float playerSpeed = carMover->getSpeed();

  carPosZ = carMover->getPosZ();
  myPosZ = getPosZ();
  distanceToCar = myPosZ - carPosZ;

  // Close pass: tested until the nose is 25 behind the player, so a pass that becomes close
  // late in that window still counts.
  if (playerSpeed > static_cast<float>(minOvertakeSpeed) && GameStateManager.gameMode != GameMode::RELAX && !gectiGitti &&
      myPosZ > 0.0f && distanceToCar < PASS_START_BEHIND) {
    xFark = std::fabs(getCurPosX() - carMover->getPosX());
    if (xFark < halfWidth + carHalfWidth + PASS_SIDE_GAP && distanceToCar + frontLength > PASS_NOSE_BEHIND) {
      gectiGitti = true;
      yakinGecti = true;
    }
  }
  const bool crashedInto = trafficCrashedMover && trafficCrashedMover->enabled();
  if (!wowScored && distanceToCar < PASS_REPORT_BEHIND && !crashedInto && GameStateManager.carState == CarState::GOING &&
      yakinGecti) {
    if (muiGame && GameStateManager.gameMode != GameMode::POLICE) muiGame->playWow(getCurPosX() * WOW_X_SCALE, playerSpeed);
    if (soundManager) soundManager->playTrafficPass();
    wowScored = true;
  }

  // The car ahead.
  aheadTraffic = direction == 1 ? randomCarSpawner->getTrafficAhead(laneNo, myPosZ, frontLength, backLength,
                                                                    AHEAD_FROM, AHEAD_TO)
                                : randomCarSpawner->getTrafficAhead_Karsi_Yon(laneNo, this, AHEAD_FROM, AHEAD_TO);
  if (aheadTraffic) {
    const float v = aheadTraffic->getSpeed();
    if (onundekininIcindeMi(*aheadTraffic)) {
      curSpeed = v - OVERLAP_SPEED_DROP;
    } else {
      FREN_GUCU = BRAKE_POWER * curSpeed;
      MAX_FREN_GUCU = std::max(MAX_FREN_GUCU, FREN_GUCU);
      curSpeed = std::min(curSpeed, std::max(v - FOLLOW_SPEED_DROP, curSpeed - MAX_FREN_GUCU * dt));
      if (v >= curSpeed) {
        if (isStopsOn) stopsOn(false);
      } else {
        stopsOn(true);
        if (eng::Random::range(0, 3) == 0) aheadTraffic->setSpeed(v + PUSH_AHEAD_SPEEDUP);
      }
    }
  } else if (isStopsOn && !slowingDown) {
    stopsOn(false);
  }

  // Lane change.
  if (!laneSwitched && distanceToCar < SWITCH_MAX_AHEAD && canSwitchLane) {
    const int target = findLaneToSwitch();
    if (target != laneNo && randomCarSpawner->getTrafficSpeedAheadV2(target, myPosZ, frontLength, backLength,
                                                                     SWITCH_CLEAR_BEHIND, SWITCH_CLEAR_AHEAD) < 0.0f)
      laneChange_ = startRoutine(switchLane(target));
  }

  // Blink-out: stopped, or pushed off the road.
  const float x = getCurPosX();
  if (!blinkCarOn && (curSpeed <= BLINK_SPEED || x > OFF_ROAD_X || x < -OFF_ROAD_X)) {
    blinkCarOn = true;
    if (trafficCrashedMover) trafficCrashedMover->turnSignalsOn(false);
  }
  if (blinkCarOn) {
    if (curBlinkTimer > singleBlinkLength) {
      for (eng::MeshRenderer* r : fullBodyComponents) r->setEnabled(!r->enabled());
      curBlinkTimer = 0.0f;
      ++curBlinkNo;
    }
    curBlinkTimer += dt;
    if (curBlinkNo > BLINK_FLIPS) {
      reset();
      return;
    }
  }

  // Recycle: far behind, or far ahead.
  const float z = getPosZ();
  if (z < carPosZ + finishPos || z - carPosZ > RECYCLE_AHEAD) reset();
}

// --- Lane change -------------------------------------------------------------------------------

int TrafficMover::findLaneToSwitch() {
  if (laneNo == 0) return 1;
  if (laneNo == 3) return 2;
  if (GameStateManager.difficultyMode == DifficultyMode::TEK_YON) return laneNo - eng::Random::range(-1, 2);
  // Two-way: stay on our own side of the road.
  if (laneNo == 2 && !GameStateManager.leftHandTrafficEnabled) return 3;
  return 0;
}

const std::vector<float>* TrafficMover::lanes() const {
  return randomCarSpawner ? &randomCarSpawner->getLanes() : nullptr;
}

bool TrafficMover::changingLanes() const { return routineRunning(laneChange_); }

void TrafficMover::startSignal(bool right, bool on) {
  SignalBlinker* s = right ? rightSignal : leftSignal;
  if (!s) return;
  if (on)
    startRoutine(s->setSignalOn(true));
  else
    s->stopSignal();
}

void TrafficMover::finishLaneChange() {
  if (randomCarSpawner) randomCarSpawner->removeTrafficFromGhost(this);
  startSignal(laneChangeRight_, false);
  laneSwitched = false;
  canSwitchLane = false;
}

eng::Routine TrafficMover::switchLane(int laneToSwitch) {
  const std::vector<float>* ls = lanes();
  if (!ls || laneNo < 0 || laneToSwitch < 0 || static_cast<size_t>(std::max(laneNo, laneToSwitch)) >= ls->size())
    co_return;
  laneSwitched = true;
  canSwitchLane = false;
  const float curLaneX = (*ls)[static_cast<size_t>(laneNo)];
  const float leftSwitchPosX = curLaneX - SWITCH_LANE_NO_THRESHOLD;
  const float rightSwitchPosX = curLaneX + SWITCH_LANE_NO_THRESHOLD;
  const float leftGhostDeadPosX = curLaneX - SWITCH_GHOST_THRESHOLD;
  const float rightGhostDeadPosX = curLaneX + SWITCH_GHOST_THRESHOLD;
  bool ghostActive = true;
  ghostLaneNo = laneNo;
  randomCarSpawner->addTrafficToGhost(this);
  if (SWITCH_LANE_SPEED > NORMAL_SWITCH_LANE_SPEED) ++Globals.timesHornUsed;  // the player asked for it

  const float target = (*ls)[static_cast<size_t>(laneToSwitch)];
  const bool right = laneToSwitch > laneNo;
  laneChangeRight_ = right;
  startSignal(right, true);
  auto reached = [&] { return right ? getCurPosX() >= target : getCurPosX() <= target; };
  if (!reached()) {
    while (true) {
      co_await eng::nextFrame();
      if (getPosZ() <= SWITCH_RECYCLED_Z) break;
      const float step = curSpeed * SWITCH_LANE_SPEED * eng::Time::deltaTime();
      const float x = getCurPosX() + (right ? step : -step);
      setPosX(x);
      if ((right ? x > rightSwitchPosX : x < leftSwitchPosX) && laneNo != laneToSwitch) laneNo = laneToSwitch;
      if ((right ? x > rightGhostDeadPosX : x < leftGhostDeadPosX) && ghostActive) {
        ghostActive = false;
        randomCarSpawner->removeTrafficFromGhost(this);
        ghostLaneNo = laneNo;
      }
      if (reached()) break;
    }
  }
  finishLaneChange();
}

// --- Recycling ---------------------------------------------------------------------------------

void TrafficMover::reset() {
  for (eng::MeshRenderer* r : fullBodyComponents) r->setEnabled(true);
  blinkCarOn = false;
  curBlinkTimer = 0.0f;
  curBlinkNo = 0;
  isStopsOn = false;
  wowScored = false;
  gectiGitti = false;
  yakinGecti = false;

  myTransform->setRotation(initRot);
  setPosZ(PARKED_Z);

  // A lane change cut short leaves no ghost entry and no blinking signal behind, before the
  // car can be spawned again.
  if (routineRunning(laneChange_)) {
    stopRoutine(laneChange_);
    finishLaneChange();
  }
  laneChange_ = {};

  if (trafficCrashedMover) {
    trafficCrashedMover->turnSignalsOn(false);
    trafficCrashedMover->turnStopsOn(false);
    trafficCrashedMover->setEnabled(false);
  }
  if (carMover) carMover->resetStrafeSpeed();
  if (enabled()) {
    setOnRoad(false);
    if (randomCarSpawner) randomCarSpawner->disableTraffic(this);
  }
  if (isAmbulance) setSiren(false);
  SWITCH_LANE_SPEED = NORMAL_SWITCH_LANE_SPEED;
}

// --- Smaller operations ------------------------------------------------------------------------

float TrafficMover::getPosZ() const { return transform().position().z; }

void TrafficMover::setPosZ(float z) {
  eng::Vec3 p = transform().position();
  p.z = z;
  transform().setPosition(p);
}

void TrafficMover::setPosX(float x) {
  eng::Vec3 p = transform().position();
  p.x = x;
  transform().setPosition(p);
}

float TrafficMover::getCurPosX() const { return transform().position().x; }

const eng::MeshRenderer* TrafficMover::bodyRenderer() const {
  if (!bodyRenderer_) bodyRenderer_ = get<eng::MeshRenderer>();
  return bodyRenderer_;
}

float TrafficMover::worldTop() const {
  const auto* body = bodyRenderer();
  if (!body || !body->mesh) return worldBox().max.y;
  // The highest corner of the transformed mesh box: for each axis, the larger of the two
  // extremes' contributions to world Y.
  const eng::Mat4& m = body->transform().localToWorld();
  const eng::Bounds& b = body->mesh->bounds;
  float top = m[3][1];
  for (int a = 0; a < 3; ++a) top += std::max(m[a][1] * b.min[a], m[a][1] * b.max[a]);
  return top;
}

VehicleBox TrafficMover::worldBox() const {
  constexpr float ROOF_WITHOUT_BODY = 10.0f;
  VehicleBox box;
  box.vehicle = this;
  if (const auto* body = bodyRenderer(); body && body->mesh) {
    const eng::Bounds b = body->worldBounds();
    box.min = b.min;
    box.max = b.max;
    return box;
  }
  const eng::Vec3 p = transform().position();
  const float ahead = direction == 1 ? frontLength : backLength;  // an oncoming car's nose points to -Z
  const float behind = direction == 1 ? backLength : frontLength;
  box.min = {p.x - halfWidth, p.y, p.z - behind};
  box.max = {p.x + halfWidth, p.y + ROOF_WITHOUT_BODY, p.z + ahead};
  return box;
}

void TrafficMover::tinyHitFront() { setPosZ(getPosZ() - 1.0f); }

void TrafficMover::stopsOn(bool on) {
  isStopsOn = on;
  if (trafficCrashedMover) trafficCrashedMover->turnStopsOn(on);
}

void TrafficMover::setDirection(int dir) {
  if (dir == direction) return;
  direction = dir;
  eng::Transform& t = transform();
  t.setRotation(eng::quatFromEuler({0.0f, 180.0f, 0.0f}) * t.rotation());
  initRot = t.rotation();
}

void TrafficMover::setShadowPosTwoWay() {
  if (!shadowTransform) return;
  eng::Vec3 p = shadowTransform->localPosition();
  if (twoWayShadowPosX != 0.0f)
    p.x = twoWayShadowPosX;
  else if (twoWayShadowPosZ != 0.0f)
    p.z = twoWayShadowPosZ;
  else if (twoWayShadowPosY != 0.0f)
    p.y = twoWayShadowPosY;
  else
    return;
  shadowTransform->setLocalPosition(p);
}

void TrafficMover::setShadowPosOneWay() {
  if (shadowTransform) shadowTransform->setLocalPosition(orjShadowPos);
}

void TrafficMover::turnOnBackFlares(bool on) {
  for (eng::GameObject* o : {leftFlare, rightFlare, leftFlareMirror, rightFlareMirror})
    if (o) o->setActive(on);
}

void TrafficMover::turnOnFrontFlares(bool on) {
  for (eng::GameObject* o : {front_leftFlare, front_rightFlare, front_leftFlareMirror, front_rightFlareMirror})
    if (o) o->setActive(on);
}

void TrafficMover::setSiren(bool on) {
  if (ambulanceController) ambulanceController->setSirenOn(on);
  if (on) {
    if (ambulanceSirenAudioSource) {
      ambulanceSirenAudioSource->setEnabled(true);
      ambulanceSirenAudioSource->play();
    }
    if (ambulanceController) startRoutine(ambulanceController->runSiren());
  } else if (ambulanceSirenAudioSource) {
    ambulanceSirenAudioSource->stop();
    ambulanceSirenAudioSource->setEnabled(false);
  }
}

namespace {
TrafficCrashedMover* crashedMoverOf(const TrafficMover& traffic) {
  return traffic.trafficCrashedMover ? traffic.trafficCrashedMover : traffic.get<TrafficCrashedMover>();
}
}  // namespace

bool TrafficMover::canBeStruck() const {
  const TrafficCrashedMover* tcm = crashedMoverOf(*this);
  return tcm && !tcm->enabled();
}

void TrafficMover::strike(int rotateRight) {
  TrafficCrashedMover* tcm = crashedMoverOf(*this);
  if (!tcm) return;
  tcm->setRotateRight(rotateRight);
  stopAfterCrash();
}

void TrafficMover::stopAfterCrash() {
  TrafficCrashedMover* tcm = crashedMoverOf(*this);
  if (!tcm) return;
  tcm->setEnabled(true);
  tcm->turnSignalsOn(true);
  tcm->turnStopsOn(true);
}

#include "car/CarCollisionDetector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "audio/SoundManager.h"
#include "car/CarCrashedMover.h"
#include "car/CarLinks.h"
#include "car/CarMover.h"
#include "world/Effects.h"
#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Physics.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"

namespace {

using Self = CarCollisionDetector;

constexpr float CRASH_SHAKE_AMOUNT = 7.0f;
constexpr float CRASH_SHAKE_PER_SPEED = 3.0f / 1000.0f;  // seconds of shake per speed unit
constexpr float CRASH_SHAKE_BASE = 0.4f;
constexpr float CRASH_SOUND_FADE = 0.8f;  // seconds: the engine dies away with the crash
constexpr float SMOKE_SIDE_OFFSET = 5.0f;  // towards the side that was hit
constexpr float SMOKE_BEHIND_NOSE = 1.5f;  // the smoke sits just inside the nose
constexpr float SIDE_HIT_SPEED_LOSS = 10.0f;
constexpr float SCRAPE_SPEED_LOSS = 5.0f;  // per second of a side scrape
constexpr float LIGHT_SHAKE_AMOUNT = 3.5f;
constexpr float LIGHT_SHAKE_TIME = 0.5f;
// A car hit from behind further than this off-centre spins away from the player; nearer,
// it brakes straight.
constexpr float BACK_HIT_OFF_CENTRE = 5.0f;
constexpr float HELD_BELOW_AHEAD = 1.0f;  // behind a car, the player is held this much slower
// Rams on the police-chase suspect.
constexpr float RAM_SEVERITY_PER_SPEED = 0.85f;
constexpr float RAM_SEVERITY_PER_STRAFE = 5.0f;  // severity = sideways speed / this
constexpr float RAM_DAMAGE_MIN = 1.0f;
constexpr float RAM_DAMAGE_MAX = 30.0f;
constexpr float RAM_SIDE_SPEED_LOSS = 10.0f;
constexpr float RAM_BACK_BELOW = 8.0f;  // a ram from behind leaves the player this much slower
constexpr float RAM_HELD_BELOW = 5.0f;  // staying against its tail

// Lamps and ground glows keep their own state through a blink.
constexpr std::array<std::string_view, 5> NEVER_BLINK = {"light_ground", "far_lights", "stop_left", "stop_right",
                                                         "stop_middle"};

bool blinks(const eng::MeshRenderer& r) {
  return std::find(NEVER_BLINK.begin(), NEVER_BLINK.end(), r.name()) == NEVER_BLINK.end();
}

bool isSide(const std::string& tag) { return tag == Self::COLLISION_LEFT || tag == Self::COLLISION_RIGHT; }

// The car a touched volume belongs to.
eng::GameObject* carOf(const eng::BoxCollider& trigger) { return trigger.gameObject().parent(); }

bool isOpponent(const eng::GameObject* car) { return car && car->compareTag(Self::OPPONENT_TAG); }

StruckCarLink* trafficOf(const eng::GameObject* car) {
  return car && !isOpponent(car) ? car->get<StruckCarLink>() : nullptr;
}

// The object with `tag` above (or at) `o`, else anywhere in the scene.
eng::GameObject* taggedUpwards(eng::GameObject* o, const char* tag) {
  for (eng::GameObject* p = o; p; p = p->parent())
    if (p->compareTag(tag)) return p;
  return eng::GameObject::findWithTag(tag);
}

}  // namespace

CarCollisionDetector::CarCollisionDetector() : smokeSprite(effects::CRASH_SMOKE) {}

void CarCollisionDetector::start() {
  blinkCarOn = false;
  curBlinkNo = 0;
  curBlinkTimer = 0.0f;
  eng::Camera* cam = eng::Camera::main();
  cameraShakerMover = cam ? cam->gameObject().get<ChaseCameraLink>() : nullptr;
  eng::GameObject* sound = eng::GameObject::find("SoundManager");
  soundManager = sound ? sound->get<SoundManager>() : nullptr;
  carBoxCollider = get<eng::BoxCollider>();
  eng::GameObject* body = taggedUpwards(&gameObject(), BODY_TAG);
  if (!body) body = &gameObject();
  carCrashedMover = body->get<CarCrashedMover>();
  carMover = body->get<CarMover>();
  ambulanceController = body->get<CarBlinkLink>();
  carTransform = &body->transform();
  eng::GameObject* root = taggedUpwards(&gameObject(), ROOT_TAG);
  fullBodyComponents = root ? root->getAllInChildren<eng::MeshRenderer>() : std::vector<eng::MeshRenderer*>{};
}

// --- Contacts --------------------------------------------------------------------------------

void CarCollisionDetector::onTriggerEnter(eng::BoxCollider& other) {
  eng::GameObject* car = carOf(other);
  if (isOpponent(car)) {
    if (auto* suspect = car->get<CarMover>()) opponentEntered(*suspect, other.tag());
    return;
  }
  StruckCarLink* traffic = trafficOf(car);
  if (!traffic || !carMover || GameStateManager.carState != CarState::GOING) return;
  const std::string& side = other.tag();
  const float s = traffic->getSpeed();
  const int d = traffic->getDirection();
  const float v = carMover->curSpeed;
  if (d == -1 || v - s >= CRASH_SPEED_DIFFERENCE)
    crash(*traffic, side, v, s, d);
  else if (isSide(side))
    sideHit(*traffic, side == COLLISION_LEFT);
  else if (side == COLLISION_BACK)
    backHit(*traffic);
}

void CarCollisionDetector::onTriggerStay(eng::BoxCollider& other) {
  eng::GameObject* car = carOf(other);
  if (isOpponent(car)) {
    if (auto* suspect = car->get<CarMover>()) opponentStays(*suspect, other.tag());
    return;
  }
  StruckCarLink* traffic = trafficOf(car);
  if (!traffic || !carMover) return;
  const std::string& side = other.tag();
  if (isSide(side)) {
    carMover->curSpeed -= SCRAPE_SPEED_LOSS * eng::Time::deltaTime();
    carMover->resetRotation();
  } else if (side == COLLISION_BACK && GameStateManager.carState != CarState::CRASHED && GameStateManager.carState != CarState::BLINKING) {
    // The player cannot drive through the car ahead: it is held just below that car's speed.
    carMover->curSpeed = std::max(0.0f, std::min(carMover->curSpeed, traffic->getSpeed() - HELD_BELOW_AHEAD));
  }
}

void CarCollisionDetector::onTriggerExit(eng::BoxCollider& other) {
  if (carMover) carMover->curStrafeSpeed = carMover->baseStrafeSpeed;
  if (trafficOf(carOf(other)) && GameStateManager.carHitState == CarHitState::TINY_HIT_SIDE && isSide(other.tag()))
    GameStateManager.carHitState = CarHitState::NONE;
}

// Every ram costs the suspect health by its severity: the closing speed, or the sideways
// speed of a side swipe, whichever is harder.
void CarCollisionDetector::opponentEntered(CarMover& suspect, const std::string& side) {
  if (!carMover || GameStateManager.policeState == PoliceState::DEAD) return;
  const bool back = side == COLLISION_BACK;
  if (!isSide(side) && !back) return;
  const CarState state = GameStateManager.carState;
  if (back && (state == CarState::CRASHED || state == CarState::BLINKING)) return;
  const float v = carMover->curSpeed;
  const float u = suspect.curSpeed;
  const float siddet = std::max((v - u) * RAM_SEVERITY_PER_SPEED, std::fabs(carMover->getStrafeSpeed()) / RAM_SEVERITY_PER_STRAFE);
  if (soundManager) soundManager->playRandomHit();
  if (cameraShakerMover) cameraShakerMover->shakeWithDurationAndAmount(siddet);
  suspect.reduceHealth(std::clamp(siddet, RAM_DAMAGE_MIN, RAM_DAMAGE_MAX));
  if (back) {
    carMover->curSpeed = std::max(0.0f, std::min(v, u - RAM_BACK_BELOW));
    suspect.playImpactEffectBack();
    suspect.hitToAIFromBack();
    return;
  }
  const bool left = side == COLLISION_LEFT;
  if (left)
    carMover->tinyHitLeftAI();
  else
    carMover->tinyHitRightAI();
  carMover->curSpeed -= RAM_SIDE_SPEED_LOSS;
  carMover->resetRotation();
  if (left) {
    suspect.playImpactEffectLeft();
    suspect.hitToAIFromLeft();
  } else {
    suspect.playImpactEffectRight();
    suspect.hitToAIFromRight();
  }
}

void CarCollisionDetector::opponentStays(CarMover& suspect, const std::string& side) {
  if (!carMover || GameStateManager.policeState == PoliceState::DEAD) return;
  if (side == COLLISION_LEFT || side == COLLISION_RIGHT) {
    if (side == COLLISION_LEFT)
      carMover->tinyHitLeftAI();
    else
      carMover->tinyHitRightAI();
    carMover->resetRotation();
  } else if (side == COLLISION_BACK && GameStateManager.carState != CarState::CRASHED &&
             GameStateManager.carState != CarState::BLINKING) {
    // The player cannot drive through the suspect: it is held under the suspect's speed.
    carMover->curSpeed = std::max(0.0f, std::min(carMover->curSpeed, suspect.curSpeed - RAM_HELD_BELOW));
  }
}

void CarCollisionDetector::crash(StruckCarLink& traffic, const std::string& side, float v, float s, int d) {
  GameStateManager.carState = CarState::CRASHED;
  ++GameStateManager.timesCrashed;
  GameStateManager.crashedOnce = true;
  shake(CRASH_SHAKE_AMOUNT, v * CRASH_SHAKE_PER_SPEED + CRASH_SHAKE_BASE);
  makeSmoke(side);
  if (soundManager) soundManager->playCrashAudio(v - s);
  carMover->resetEnginePitch();
  carMover->setEnabled(false);
  if (carCrashedMover) {
    carCrashedMover->setCrashSpeed(s * static_cast<float>(d), v);
    carCrashedMover->setEnabled(true);
  }
  if (soundManager) soundManager->fadeOutCarSounds(CRASH_SOUND_FADE);
  startRoutine(resetRoutine());
  traffic.stopAfterCrash();
}

void CarCollisionDetector::sideHit(StruckCarLink& traffic, bool left) {
  carMover->curSpeed -= SIDE_HIT_SPEED_LOSS;
  if (traffic.canBeStruck()) {
    // The struck car swerves away from the side that was touched.
    traffic.strike(left ? 1 : -1);
    hitFeedback(traffic);
  }
  carMover->resetRotation();
  carMover->curSpeed -= SCRAPE_SPEED_LOSS * eng::Time::deltaTime();
  GameStateManager.carHitState = CarHitState::TINY_HIT_SIDE;
}

void CarCollisionDetector::backHit(StruckCarLink& traffic) {
  carMover->tinyHitFront();
  if (!traffic.canBeStruck()) return;
  hitFeedback(traffic);
  const float dx = carMover->getPosX() - traffic.getCurPosX();
  traffic.strike(dx > BACK_HIT_OFF_CENTRE ? -1 : (dx < -BACK_HIT_OFF_CENTRE ? 1 : 0));
}

void CarCollisionDetector::hitFeedback(const StruckCarLink& traffic) {
  if (soundManager) {
    soundManager->playRandomHornType(traffic.getHornType());
    soundManager->playRandomHit();
  }
  shake(LIGHT_SHAKE_AMOUNT, LIGHT_SHAKE_TIME);
}

void CarCollisionDetector::shake(float amount, float duration) {
  if (cameraShakerMover) cameraShakerMover->setShake(amount, duration);
}

void CarCollisionDetector::makeSmoke(const std::string& side) {
  if (smokeSprite.empty() || !carMover || !carTransform) return;
  eng::GameObject* smoke = eng::Resources::instantiate(smokeSprite);
  if (!smoke) return;
  eng::Vec3 p = carTransform->position();
  if (side == COLLISION_LEFT)
    p.x += SMOKE_SIDE_OFFSET;
  else if (side == COLLISION_RIGHT)
    p.x -= SMOKE_SIDE_OFFSET;
  p.z += carMover->frontLength - SMOKE_BEHIND_NOSE;
  smoke->transform().setPosition(p);
  smoke->transform().setParent(carTransform, true);
  smoke_ = smoke;
}

eng::GameObject* CarCollisionDetector::lastSmoke() const {
  eng::GameObject* o = smoke_.get();
  return o && !o->pendingDestroy() ? o : nullptr;
}

// --- Every physics step ------------------------------------------------------------------------

void CarCollisionDetector::fixedUpdate() {
  blinkStep(eng::Time::deltaTime());
  if (carMover && carMover->curSpeed < CRAWL_SPEED) crawlReset();
}

void CarCollisionDetector::blinkStep(float dt) {
  if (!blinkCarOn) return;
  if (curBlinkTimer > singleBlinkLength) {
    for (eng::MeshRenderer* r : fullBodyComponents)
      if (blinks(*r)) r->setEnabled(!r->enabled());
    ++curBlinkNo;
    curBlinkTimer = 0.0f;
  }
  curBlinkTimer += dt;
  if (curBlinkNo >= BLINK_TOGGLES) {
    blinkCarOn = false;
    if (auto* own = get<eng::MeshRenderer>()) own->setEnabled(true);
    if (carBoxCollider) carBoxCollider->setEnabled(true);
    curBlinkNo = 0;
    curBlinkTimer = 0.0f;
    GameStateManager.carState = CarState::GOING;
    if (ambulanceController) ambulanceController->blinkFinished();
  }
}

// A slow car ahead has held the player down to a crawl: back on the road, blinking, with the
// trigger box off so that the car ahead cannot catch it again at once.
void CarCollisionDetector::crawlReset() {
  carMover->resetCar();
  carMover->turnStopsOn(false);
  blinkCarOn = true;
  if (carBoxCollider) carBoxCollider->setEnabled(false);
  if (ambulanceController) ambulanceController->blinkStarted();
}

eng::Routine CarCollisionDetector::resetRoutine() {
  co_await eng::seconds(RESET_DELAY);
  // A finished run leaves the car where it crashed, except in the daily run.
  if (GameStateManager.gameMode != GameMode::DAILY && GameStateManager.gameState == GameState::FINISHED) co_return;
  if (carCrashedMover) carCrashedMover->setEnabled(false);
  if (carMover) {
    carMover->setEnabled(true);
    carMover->resetCar();
  }
  GameStateManager.carHitState = CarHitState::NONE;
  blinkCarOn = true;
  GameStateManager.carState = CarState::BLINKING;
  GameStateManager.leftExtraLife = false;
  if (ambulanceController) ambulanceController->blinkStarted();
}

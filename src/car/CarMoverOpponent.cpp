// The police-chase suspect: the parts of CarMover that only the opponent (isAI) runs. Its
// driver follows its lane, wanders now and then, changes lanes around slow traffic and
// swerves when rammed; every ram costs it health, and once it has none it brakes, spins and
// blinks, and is left where it stopped.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "audio/SoundManager.h"
#include "car/CarLinks.h"
#include "car/CarMover.h"
#include "car/WheelMover.h"
#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"

namespace {

constexpr float WANDER_AFTER = 5.0f;  // seconds between wanders
// Wander: a slow lean to one side, then back past the middle, then straight again.
constexpr float WANDER_START_RATE = 0.5f;
constexpr float WANDER_BACK_RATE = 1.2f;
constexpr int WANDER_START_FRAMES = 22;
constexpr int WANDER_BACK_FRAMES = 25;
// Hit reaction: the same swerve, harder and shorter.
constexpr float HIT_START_RATE = 7.5f;
constexpr float HIT_BACK_RATE = 9.4f;
constexpr int HIT_START_FRAMES = 7;
constexpr int HIT_BACK_FRAMES = 13;
constexpr float LANE_PULL = 2.5f;       // units per second back to the lane centre
constexpr float LANE_PULL_DEADBAND = 0.1f;
constexpr float CHANGE_LANE_DISTANCE = 200.0f;  // free distance below which it looks for a lane
constexpr int CHANGE_LANE_DISTANCE_MIN = 120;   // a new threshold after each change: 120..219
constexpr int CHANGE_LANE_DISTANCE_MAX = 220;
constexpr float CHANGE_LANE_DISTANCE_STEP = 4.0f;  // the threshold falls while no lane is free
constexpr float CHANGE_LANE_DISTANCE_RESET = 50.0f;
constexpr float MIN_STRAFE = 5.0f;  // nearer than this to the lane's X: no lane change
constexpr float STRAFE_STEER_RATE = 4.0f;
constexpr float STRAFE_RELEASE_RATE = 17.0f;
constexpr float STRAFE_END_PER_SPEED = 1.0f / 35.0f;  // phase 1 ends this far out, plus 5.2
constexpr float STRAFE_END_BASE = 5.2f;
// Start values: a later suspect starts faster and reaches more.
constexpr float START_SPEED_BASE = 46.0f, START_SPEED_PER_SUSPECT = 6.0f;
constexpr float MAX_SPEED_BASE = 108.0f, MAX_SPEED_PER_SUSPECT = 10.0f;
constexpr float SUSPECT_BRAKING = 120.0f;
constexpr float SUSPECT_STRAFE_SPEED = 880.0f;
// Health: a ram costs (1.4 - suspects summoned / 10) x its severity.
constexpr float DAMAGE_BASE = 1.4f;
constexpr float DAMAGE_PER_SUSPECT = 0.1f;
constexpr float NEUTRALIZED_BELOW = 1.0f;
constexpr double WOW_TIME = 0.25;
constexpr double REAR_HIT_TIME = 0.2;
constexpr double PLAYER_PITCH_TIME = 0.1;
// Defeat: the spin and the blinking before it is left behind.
constexpr float SPIN_RATE = 10.0f;  // degrees of yaw per second
constexpr float BLINK_TOGGLE = 0.07f;
constexpr int BLINK_TOGGLES = 15;
constexpr std::array<std::string_view, 5> NEVER_BLINK = {"light_ground_opponent", "far_lights_opponent",
                                                         "stop_left_opponent", "stop_right_opponent",
                                                         "stop_middle_opponent"};
constexpr int IMPACT_PUFFS = 24;

void setActive(eng::GameObject* o, bool on) {
  if (o) o->setActive(on);
}

void burst(eng::ParticleSystem* p) {
  if (p) p->emit(IMPACT_PUFFS);
}

}  // namespace

void CarMover::findOpponentParts() {
  leftStop = gameObject().findDeep("stop_left_opponent");
  middleStop = gameObject().findDeep("stop_middle_opponent");
  if (GameStateManager.canShowFlares()) return;
  // The wet-road reflections of the tail lamps only show in the rain at high quality.
  if (eng::GameObject* right = gameObject().findDeep("stop_right_opponent"))
    setActive(right->findDeep("right_flare_mirror"), false);
  if (leftStop) setActive(leftStop->findDeep("left_flare_mirror"), false);
  // The car's own tail-lamp reflections (one per lamp).
  for (eng::Transform* c : transform().children()) {
    const std::string& name = c->gameObject().name();
    if (name == "left_flare_mirror" || name == "right_flare_mirror") c->gameObject().setActive(false);
  }
}

void CarMover::startOpponent() {
  // The player's car, for the record; the driver does not read it.
  if (eng::GameObject* player = eng::GameObject::findWithTag("vcontroller")) aiToMyCarMover = player->get<CarMover>();
  wheelMover = get<WheelMover>();
  eng::GameObject* car = gameObject().parent() ? gameObject().parent() : &gameObject();
  fullBodyComponents = car->getAllInChildren<eng::MeshRenderer>(true);

  seritDegistirmeUzakligi = CHANGE_LANE_DISTANCE;
  aiRandomnessTimer = 0.0f;
  aiShouldReactToHit = false;
  aiRandomState = AIRandomState::NONE;
  strafing = false;
  aiHealth = 100.0f;
  isWowing = false;
  aiStateTimer = 0;
  aiSpinAngle = 0.0f;
  aiSpinYanaYatma = 0.0f;
  curBlinkNo = 0;
  curBlinkTimer = 0.0f;
  eng::Vec3 local = transform().localPosition();
  local.z = 0.0f;
  transform().setLocalPosition(local);

  const float n = static_cast<float>(GameStateManager.curAINo);
  curSpeed = n * START_SPEED_PER_SUSPECT + START_SPEED_BASE;
  maxSpeed = n * MAX_SPEED_PER_SUSPECT + MAX_SPEED_BASE;
  baseAcceleration = n * MAX_SPEED_PER_SUSPECT + MAX_SPEED_BASE;
  braking = SUSPECT_BRAKING;
  baseStrafeSpeed = SUSPECT_STRAFE_SPEED;
  canBurnOut = true;
}

// --- The driver --------------------------------------------------------------------------------

void CarMover::driveOpponent(float dt) {
  if (GameStateManager.policeState == PoliceState::DEAD) {
    defeatStep(dt);
    return;
  }
  aiRandomnessTimer += dt;
  gasPressed = true;
  curLaneNo = getCurLaneNo();
  const eng::Vec3 pos = transform().position();
  const float free = randomCarSpawner
                         ? randomCarSpawner->isLaneEmptyV2(curLaneNo, pos.z, pos.x, frontLength, curSpeed)
                         : CHANGE_LANE_DISTANCE + 1.0f;
  float d = 0.0f;
  if (free < seritDegistirmeUzakligi) {
    tryToChangeLane(free);
  } else {
    gasPressed = true;
    brakePressed = false;
    if (aiRandomnessTimer > WANDER_AFTER) wander(dt);
    const std::vector<float>& lanes = getLanes();
    if (curLaneNo >= 0 && static_cast<size_t>(curLaneNo) < lanes.size())
      d = transform().position().x - lanes[static_cast<size_t>(curLaneNo)];
  }
  if (!aiShouldReactToHit) {
    // A slow pull towards the lane centre, outside the steering.
    if (d > LANE_PULL_DEADBAND) transform().translate(eng::Vec3(-LANE_PULL * dt, 0.0f, 0.0f));
    if (d < -LANE_PULL_DEADBAND) transform().translate(eng::Vec3(LANE_PULL * dt, 0.0f, 0.0f));
  } else {
    reactToHit(dt);
  }
}

void CarMover::wander(float dt) {
  if (aiRandomState == AIRandomState::NONE)
    aiRandomState = eng::Random::range(0, 2) == 0 ? AIRandomState::START_RIGHT : AIRandomState::START_LEFT;
  ++aiStateTimer;
  switch (aiRandomState) {
    case AIRandomState::START_LEFT:
      horizontal -= WANDER_START_RATE * dt;
      if (aiStateTimer > WANDER_START_FRAMES) {
        aiStateTimer = 0;
        aiRandomState = AIRandomState::GOING_RIGHT;
      }
      break;
    case AIRandomState::START_RIGHT:
      horizontal += WANDER_START_RATE * dt;
      if (aiStateTimer > WANDER_START_FRAMES) {
        aiStateTimer = 0;
        aiRandomState = AIRandomState::GOING_LEFT;
      }
      break;
    case AIRandomState::GOING_RIGHT:
    case AIRandomState::GOING_LEFT:
      horizontal += (aiRandomState == AIRandomState::GOING_RIGHT ? WANDER_BACK_RATE : -WANDER_BACK_RATE) * dt;
      if (aiStateTimer > WANDER_BACK_FRAMES) {
        aiStateTimer = 0;
        horizontal = 0.0f;
        aiRandomState = AIRandomState::NONE;
        aiRandomnessTimer = 0.0f;
      }
      break;
    default:
      aiRandomState = AIRandomState::NONE;
      aiShouldReactToHit = false;
      break;
  }
}

void CarMover::reactToHit(float dt) {
  ++aiStateTimer;
  switch (aiRandomState) {
    case AIRandomState::START_LEFT:
      horizontal -= HIT_START_RATE * dt;
      if (aiStateTimer > HIT_START_FRAMES) {
        aiStateTimer = 0;
        aiRandomState = AIRandomState::GOING_RIGHT;
      }
      break;
    case AIRandomState::START_RIGHT:
      horizontal += HIT_START_RATE * dt;
      if (aiStateTimer > HIT_START_FRAMES) {
        aiStateTimer = 0;
        aiRandomState = AIRandomState::GOING_LEFT;
      }
      break;
    case AIRandomState::GOING_RIGHT:
    case AIRandomState::GOING_LEFT:
      horizontal += (aiRandomState == AIRandomState::GOING_RIGHT ? HIT_BACK_RATE : -HIT_BACK_RATE) * dt;
      if (aiStateTimer > HIT_BACK_FRAMES) {
        aiStateTimer = 0;
        horizontal = 0.0f;
        aiRandomState = AIRandomState::NONE;
        aiShouldReactToHit = false;
      }
      break;
    default:
      aiRandomState = AIRandomState::NONE;
      aiShouldReactToHit = false;
      break;
  }
}

// --- Lane change ---------------------------------------------------------------------------

void CarMover::tryToChangeLane(float ondekiDistance) {
  curLaneNo = getCurLaneNo();
  // The first choice and the alternative by lane (-1: none).
  static constexpr std::array<std::array<int, 2>, 4> CHOICES = {{{1, -1}, {2, 0}, {1, 3}, {2, -1}}};
  const auto& choice = CHOICES[static_cast<size_t>(std::clamp(curLaneNo, 0, 3))];
  const eng::Vec3 pos = transform().position();
  auto usable = [&](int lane) {
    if (lane < 0 || !randomCarSpawner) return false;
    const float r = randomCarSpawner->isLaneEmptyV2(lane, pos.z, pos.x, frontLength, curSpeed);
    return r > ondekiDistance && r > TrafficSpawnerLink::BLOCKED_BY_PLAYER_AHEAD;
  };
  int taken = -1;
  if (usable(choice[0]))
    taken = choice[0];
  else if (usable(choice[1]))
    taken = choice[1];
  if (taken >= 0) {
    goToLane(taken);
    gasPressed = true;
    brakePressed = false;
    seritDegistirmeUzakligi = static_cast<float>(eng::Random::range(CHANGE_LANE_DISTANCE_MIN, CHANGE_LANE_DISTANCE_MAX));
    return;
  }
  if (ondekiDistance >= -10000.0f && ondekiDistance <= TrafficSpawnerLink::BLOCKED_BY_PLAYER_AHEAD) {
    // Traffic or the player in the way ahead, and nowhere to go: brake.
    gasPressed = false;
    brakePressed = true;
  } else if (ondekiDistance > TrafficSpawnerLink::BLOCKED_BY_PLAYER_AHEAD) {
    seritDegistirmeUzakligi -= CHANGE_LANE_DISTANCE_STEP;
    if (seritDegistirmeUzakligi < 0.0f) seritDegistirmeUzakligi = CHANGE_LANE_DISTANCE_RESET;
  }
}

void CarMover::goToLane(int laneNo) {
  if (strafing) return;
  const std::vector<float>& lanes = getLanes();
  if (laneNo < 0 || static_cast<size_t>(laneNo) >= lanes.size()) return;
  const float targetX = lanes[static_cast<size_t>(laneNo)];
  const float x = transform().position().x;
  const float amount = std::fabs(targetX - x);
  if (amount <= MIN_STRAFE) return;
  playStrafeCar(amount, targetX <= x ? -1 : 1);
}

void CarMover::playStrafeCar(float amount, int direction) { startRoutine(strafeRoutine(amount, direction)); }

eng::Routine CarMover::strafeRoutine(float amount, int direction) {
  strafing = true;
  const float goal = transform().position().x + static_cast<float>(direction) * amount;
  float remaining = amount;
  while (remaining >= curSpeed * STRAFE_END_PER_SPEED + STRAFE_END_BASE) {
    horizontal = std::clamp(horizontal + eng::Time::deltaTime() * static_cast<float>(direction) * STRAFE_STEER_RATE,
                            -1.0f, 1.0f);
    const float x = transform().position().x;
    remaining = direction > 0 ? goal - x : x - goal;
    co_await eng::nextFrame();
  }
  // Letting go of the steer. Steering left, horizontal is below zero already: this ends at
  // once with the steer snapped straight.
  while (horizontal >= 0.0f) {
    horizontal -= eng::Time::deltaTime() * static_cast<float>(direction) * STRAFE_RELEASE_RATE;
    co_await eng::nextFrame();
  }
  strafing = false;
  horizontal = 0.0f;
}

// --- Health and hits -----------------------------------------------------------------------

void CarMover::reduceHealth(float amount) {
  if (isWowing || GameStateManager.policeState == PoliceState::DEAD) return;
  aiHealth -= (DAMAGE_BASE - static_cast<float>(GameStateManager.curAINo) * DAMAGE_PER_SUSPECT) * amount;
  wowStarted();
  if (aiHealth < NEUTRALIZED_BELOW) {
    GameStateManager.policeState = PoliceState::DEAD;
    baseSpeed = 0.0f;
  }
}

void CarMover::wowStarted() { startRoutine(wowRoutine()); }

eng::Routine CarMover::wowRoutine() {
  isWowing = true;
  co_await eng::seconds(WOW_TIME);
  isWowing = false;
}

void CarMover::hitToAIFromLeft() {
  aiShouldReactToHit = true;
  aiRandomState = AIRandomState::START_RIGHT;
}

void CarMover::hitToAIFromRight() {
  aiShouldReactToHit = true;
  aiRandomState = AIRandomState::START_LEFT;
}

void CarMover::hitToAIFromBack() { startRoutine(rearHitRoutine()); }

eng::Routine CarMover::rearHitRoutine() {
  if (GameStateManager.aiCarHitState == CarHitState::TINY_HIT_FROM_BACK) co_await eng::nextFrame();
  GameStateManager.aiCarHitState = CarHitState::TINY_HIT_FROM_BACK;
  co_await eng::seconds(REAR_HIT_TIME);
  GameStateManager.aiCarHitState = CarHitState::NONE;
  // The ramming car pitches as if braking for a moment.
  if (GameStateManager.carHitState == CarHitState::TINY_HIT_TO_BACK) co_return;
  GameStateManager.carHitState = CarHitState::TINY_HIT_TO_BACK;
  co_await eng::seconds(PLAYER_PITCH_TIME);
  GameStateManager.carHitState = CarHitState::NONE;
}

void CarMover::playChaseEffect() {
  if (chaseEffect) chaseEffect->play();
}

void CarMover::stopChaseEffect() {
  if (chaseEffect) chaseEffect->stop();
}

void CarMover::playImpactEffectLeft() { burst(impactEffectLeft); }
void CarMover::playImpactEffectRight() { burst(impactEffectRight); }
void CarMover::playImpactEffectBack() { burst(impactEffectBack); }

// --- Defeat --------------------------------------------------------------------------------

void CarMover::defeatStep(float dt) {
  gasPressed = false;
  brakePressed = true;
  aiSpinAngle += SPIN_RATE * dt;
  if (curBlinkTimer > BLINK_TOGGLE) {
    for (eng::MeshRenderer* r : fullBodyComponents)
      if (std::find(NEVER_BLINK.begin(), NEVER_BLINK.end(), r->name()) == NEVER_BLINK.end()) r->setEnabled(!r->enabled());
    ++curBlinkNo;
    curBlinkTimer = 0.0f;
  }
  curBlinkTimer += dt;
  if (curBlinkNo > BLINK_TOGGLES) {
    // An even number of toggles: every renderer is back as it was. It stays where it stopped.
    if (wheelMover) wheelMover->setEnabled(false);
    setEnabled(false);
  }
}

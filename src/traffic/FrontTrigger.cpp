/*
 * Turns contacts at a front trigger into speed changes, plus a spin for a struck traffic car. The
 * player, the parent car's components and the sound manager are looked up once, at start or on the
 * first contact, and stay null where the lookup fails. Enter events then branch on isAI, while
 * stay events act for the opponent alone and repeat the slowdown as long as contact lasts. Speeds
 * set here are floored at zero.
 */
#include "traffic/FrontTrigger.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "car/CarMover.h"
#include "assets/traffic/TrafficCar.h"
#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Physics.h"
#include "traffic/AmbulanceController.h"
#include "traffic/BackTrigger.h"
#include "traffic/TrafficCrashedMover.h"
#include "traffic/TrafficMover.h"

namespace {


// The struck traffic car drops to this much under the player's speed.
constexpr float TRAFFIC_BELOW_PLAYER = 2.0f;
// The opponent, nose against something, drops to this much under it.
constexpr float OPPONENT_BELOW_TRAFFIC = 4.0f;
constexpr float OPPONENT_BELOW_PLAYER_ENTER = 2.0f;
constexpr float OPPONENT_BELOW_PLAYER_STAY = 5.0f;
constexpr float OPPONENT_SLOWDOWN_STAY = 3.0f;  // per physics step, against traffic

bool isPlayer(const eng::BoxCollider& c) { return c.gameObject().compareTag(FrontTrigger::PLAYER_BODY_TAG); }

TrafficMover* trafficOfCollider(const eng::BoxCollider& c) {
  eng::GameObject* p = c.gameObject().parent();
  return p ? p->get<TrafficMover>() : nullptr;
}

CarMover* opponent() { return GameStateManager.activeAIMover.get(); }

}  // namespace

void FrontTrigger::start() { findParts(); }

// found_ is set before the lookups, so an object that is absent is not searched for again on every
// contact; the handlers test the pointers instead.
void FrontTrigger::findParts() {
  found_ = true;
  eng::GameObject* player = eng::GameObject::findWithTag(PLAYER_BODY_TAG);
  carMover = player ? player->get<CarMover>() : nullptr;
  eng::GameObject* car = gameObject().parent();
  trafficMover = car ? car->get<TrafficMover>() : nullptr;
  trafficCrashedMover = car ? car->get<TrafficCrashedMover>() : nullptr;
  eng::GameObject* sound = eng::GameObject::find("SoundManager");
  soundManager = sound ? sound->get<SoundManager>() : nullptr;
}

void FrontTrigger::onTriggerEnter(eng::BoxCollider& other) {
  if (!found_) findParts();
  if (isAI)
    opponentEnter(other);
  else
    trafficEnter(other);
}

// The player's car, caught from behind: the traffic car spins away from it.
void FrontTrigger::trafficEnter(eng::BoxCollider& other) {
  if (!trafficCrashedMover || !isPlayer(other) || GameStateManager.carState == CarState::CRASHED) return;
  CarMover* player = carMover ? carMover : other.get<CarMover>();
  if (!player) return;
  trafficCrashedMover->setEnabled(true);
  if (trafficMover) {
    // Equal X counts with the lower side: a player at 10 beside traffic at 12 gives 1, a player at
    // 14 gives -1.
    trafficCrashedMover->setRotateRight(player->getPosX() <= trafficMover->getCurPosX() ? 1 : -1);
    trafficMover->tinyHitFront();
    trafficMover->setSpeed(std::max(0.0f, player->getSpeed() - TRAFFIC_BELOW_PLAYER));
    if (soundManager) soundManager->playRandomHornType(trafficMover->getHornType());
  }
  if (soundManager) soundManager->playRandomHit();
}

void FrontTrigger::opponentEnter(eng::BoxCollider& other) {
  CarMover* ai = opponent();
  if (!ai) return;
  if (!isPlayer(other)) {
    // Contact with something whose parent has no TrafficMover changes nothing. Traffic at 30 sets
    // the opponent to 26, traffic at 3 sets it to 0.
    if (TrafficMover* tm = trafficOfCollider(other))
      ai->setSpeed(std::max(0.0f, tm->getSpeed() - OPPONENT_BELOW_TRAFFIC));
    return;
  }
  if (GameStateManager.policeState == PoliceState::DEAD) return;
  CarMover* player = carMover ? carMover : other.get<CarMover>();
  if (!player) return;
  ai->setSpeed(std::max(0.0f, player->getSpeed() - OPPONENT_BELOW_PLAYER_ENTER));
  if (soundManager) soundManager->playRandomHit();
}

void FrontTrigger::onTriggerStay(eng::BoxCollider& other) {
  if (!isAI || GameStateManager.policeState == PoliceState::DEAD) return;
  CarMover* ai = opponent();
  if (!ai) return;
  if (isPlayer(other)) {
    CarMover* player = carMover ? carMover : other.get<CarMover>();
    if (player) ai->setSpeed(std::max(0.0f, player->getSpeed() - OPPONENT_BELOW_PLAYER_STAY));
  } else {
    // The player branch derives the speed from the player's; this one takes 3 off the opponent's
    // own speed at each call, so 40 becomes 37, then 34.
    ai->setSpeed(std::max(0.0f, ai->getSpeed() - OPPONENT_SLOWDOWN_STAY));
  }
}

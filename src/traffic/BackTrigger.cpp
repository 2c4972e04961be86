#include "traffic/BackTrigger.h"

#include <algorithm>

#include "car/CarMover.h"
#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Physics.h"
#include "traffic/FrontTrigger.h"
#include "traffic/TrafficMover.h"

namespace {

// The push: the distance the pusher covers in one physics step, per speed unit.
constexpr float PUSH_PER_SPEED = 0.02f;
// A traffic car that runs into the opponent's tail is held this much under the opponent.
constexpr float TRAFFIC_BELOW_OPPONENT = 5.0f;
constexpr const char* FRONT_TAG = "collision_front";

// The car a trigger belongs to.
eng::GameObject* carOf(const eng::Component& c) { return c.gameObject().parent(); }

void pushAhead(eng::GameObject& car, float by) {
  if (TrafficMover* tm = car.get<TrafficMover>()) {
    tm->setPosZ(tm->getPosZ() + by);
    return;
  }
  eng::Vec3 p = car.transform().position();
  p.z += by;
  car.transform().setPosition(p);
}

// The opponent's driving component: the one of its car, else the registry's.
CarMover* opponentOf(eng::GameObject* car) {
  if (car)
    if (auto* m = car->get<CarMover>()) return m;
  return GameStateManager.activeAIMover.get();
}

}  // namespace

void BackTrigger::start() { findPlayer(); }

void BackTrigger::findPlayer() {
  found_ = true;
  eng::GameObject* player = eng::GameObject::findWithTag(FrontTrigger::PLAYER_BODY_TAG);
  carMover = player ? player->get<CarMover>() : nullptr;
}

void BackTrigger::onTriggerEnter(eng::BoxCollider& other) {
  if (!found_) findPlayer();
  eng::GameObject* car = carOf(*this);
  if (!car) return;
  if (other.gameObject().compareTag(FrontTrigger::PLAYER_BODY_TAG)) {
    CarMover* player = carMover ? carMover : other.get<CarMover>();
    if (player) pushAhead(*car, player->getSpeed() * PUSH_PER_SPEED);
    return;
  }
  eng::GameObject* otherCar = carOf(other);
  if (other.gameObject().compareTag(FRONT_TAG) && otherCar && otherCar->compareTag(FrontTrigger::OPPONENT_TAG)) {
    if (CarMover* ai = opponentOf(otherCar)) pushAhead(*car, ai->getSpeed() * PUSH_PER_SPEED);
    return;
  }
  if (car->compareTag(FrontTrigger::OPPONENT_TAG) && otherCar) {
    TrafficMover* tm = otherCar->get<TrafficMover>();
    CarMover* ai = opponentOf(car);
    if (!tm || !ai) return;
    tm->setSpeed(std::min(tm->getSpeed(), ai->getSpeed() - TRAFFIC_BELOW_OPPONENT));
    tm->tinyHitFront();
  }
}

// FrontTrigger: the trigger volume at a car's nose (the child "front_trigger", tagged
// "collision_front"). On a traffic car it turns the player's car, caught from behind, into a
// spin-out of the traffic car, which drops to just under the player's speed. On the police
// opponent (isAI) it keeps the opponent from driving through what is in front of it.
#pragma once

#include "platform/core/Component.h"

class CarMover;
class SoundManager;
class TrafficCrashedMover;
class TrafficMover;

class FrontTrigger : public eng::Component {
 public:
  // The player's trigger box is on the object with this tag; the parent of the police
  // opponent's trigger volumes carries the other.
  static constexpr const char* PLAYER_BODY_TAG = "vcontroller";
  static constexpr const char* OPPONENT_TAG = "npccontroller";

  bool isAI = false;  // the trigger belongs to the police opponent
  CarMover* carMover = nullptr;  // the player car
  TrafficMover* trafficMover = nullptr;
  TrafficCrashedMover* trafficCrashedMover = nullptr;  // of the parent car, if any
  SoundManager* soundManager = nullptr;

  // Finds the player car, the parent car's behaviour and the sound manager.
  void start() override;
  void onTriggerEnter(eng::BoxCollider& other) override;
  void onTriggerStay(eng::BoxCollider& other) override;

 private:
  void findParts();
  void trafficEnter(eng::BoxCollider& other);
  void opponentEnter(eng::BoxCollider& other);
  bool found_ = false;
};

namespace eng {
class GameObject;
}


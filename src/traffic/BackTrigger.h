// BackTrigger: the trigger volume at a car's tail (the child "back_trigger"). What runs into
// it pushes the car ahead a little, by the distance the pusher covers in one physics step,
// so that two cars part instead of sinking into each other. On the police opponent's tail a
// traffic car that runs into it is held under the opponent's speed.
#pragma once

#include "platform/core/Component.h"

class CarMover;

class BackTrigger : public eng::Component {
 public:
  CarMover* carMover = nullptr;  // the player car

  void start() override;
  void onTriggerEnter(eng::BoxCollider& other) override;

 private:
  void findPlayer();
  bool found_ = false;
};

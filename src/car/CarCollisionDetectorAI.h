// CarCollisionDetectorAI: the police-chase opponent's small counterpart of the player's
// collision detector. It only holds the opponent's parts for the chase code: the opponent
// car, its transform, the sound manager and the crash smoke template.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace eng {
class Transform;
}
class CarMover;
class SoundManager;

class CarCollisionDetectorAI : public eng::Component {
 public:
  CarMover* carMover = nullptr;
  eng::Transform* carTransform = nullptr;
  SoundManager* soundManager = nullptr;
  std::string smokeSprite;  // template of the crash smoke

  CarCollisionDetectorAI();
  // Takes the summoned opponent (the registry's activeAIMover) and the sound manager.
  void start() override;
};

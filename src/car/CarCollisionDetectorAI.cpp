/*
 * Gathers the opponent's references once at start, with the component's own transform as the
 * fallback when no opponent is active; a missing sound manager leaves that pointer null.
 */
#include "car/CarCollisionDetectorAI.h"

#include "audio/SoundManager.h"
#include "car/CarMover.h"
#include "world/Effects.h"
#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"

CarCollisionDetectorAI::CarCollisionDetectorAI() : smokeSprite(effects::CRASH_SMOKE) {}

void CarCollisionDetectorAI::start() {
  carMover = GameStateManager.activeAIMover.get();
  carTransform = carMover ? &carMover->transform() : &transform();
  if (auto* o = eng::GameObject::find("SoundManager")) soundManager = o->get<SoundManager>();
}

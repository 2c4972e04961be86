/*
 * Adds up physics-step time, plays a random police radio message once the sum passes the current
 * interval, then draws the next interval.
 */
#include "traffic/PoliceRadioController.h"

#include "audio/SoundManager.h"
#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

void PoliceRadioController::start() {
  if (auto* o = eng::GameObject::find("SoundManager")) soundManager = o->get<SoundManager>();
  if (GameStateManager.gameMode != GameMode::POLICE) setEnabled(false);
}

void PoliceRadioController::fixedUpdate() {
  radioTimer += eng::Time::deltaTime();
  if (radioTimer <= radioInterval) return;
  if (soundManager) soundManager->playRandomPoliceRadio();
  // Starting again from zero drops the overshoot instead of carrying it into the next wait.
  radioTimer = 0.0f;
  radioInterval = static_cast<float>(eng::Random::range(MIN_INTERVAL, MAX_INTERVAL_EXCLUDED));
}

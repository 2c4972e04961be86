/*
 * Drives a run that has no on-screen controls. On start it finds the sound manager and the car,
 * hands the menu music over to a fade, puts the shared GameStateManager state to RUNNING and loads
 * the control modes from the saved settings. From then on each frame polls for the back key and
 * for the crash that ends a SPRINT run. Gas and brake presses are passed on to the car, if one was
 * found.
 */
#include "run/HUDManagerNoUI.h"

#include "audio/SoundManager.h"
#include "car/CarMover.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"


void HUDManagerNoUI::start() {
  if (!soundManager)
    if (eng::GameObject* o = eng::GameObject::find("SoundManager")) soundManager = o->get<SoundManager>();
  eng::Screen::setSleepAllowed(GameStateManager.accelerationMode != AccelerationMode::AUTO);
  if (!carMover)
    if (eng::GameObject* body = eng::GameObject::findWithTag("vcontroller")) carMover = body->get<CarMover>();
  if (eng::GameObject* music = eng::GameObject::find("MenuMusic")) {
    eng::AudioSource* source = music->get<eng::AudioSource>();
    // With nothing to fade it, the menu music goes at once rather than play on into the run.
    if (soundManager && source) soundManager->fadeoutAndDestroy(2.0f, source);
    else eng::GameObject::destroy(music);
  }
  GameStateManager.gameState = GameState::STARTING;
  GameStateManager.gameState = GameState::RUNNING;

  // Without on-screen buttons there is no stick: only tilt, or touch for everything else.
  GameStateManager.accelerationMode = Saver::accelerationModeFromText(Saver::getAccelerationMode());
  const std::string steering = Saver::getSteeringMode();
  // An empty setting counts as TILT, and any text other than "TILT" gives TOUCH.
  GameStateManager.controllerMode = (steering.empty() || steering == "TILT") ? ControllerMode::TILT : ControllerMode::TOUCH;
  if (GameStateManager.accelerationMode == AccelerationMode::MANUAL) gasPressed(false);
  brakePressed(false);
}

void HUDManagerNoUI::update() {
  if (eng::Input::getKeyDown(eng::Key::Back)) eng::Application::quit();
  if (GameStateManager.gameState == GameState::RUNNING && GameStateManager.gameMode == GameMode::SPRINT &&
      GameStateManager.carState == CarState::CRASHED && !GameStateManager.leftExtraLife) {
    // Leaving RUNNING first makes the test above fail on the next frame, so finishRun is started
    // once.
    GameStateManager.gameState = GameState::FINISHED;
    startRoutine(finishRun());
  }
}

eng::Routine HUDManagerNoUI::finishRun() {
  co_await eng::seconds(0.9);
  Saver::setTimesPlayed(1);
  if (soundManager) soundManager->fadeOutAllSounds(0.35f);
}

void HUDManagerNoUI::gasPressed(bool pressed) {
  if (carMover) carMover->setGasPressed(pressed);
}

void HUDManagerNoUI::brakePressed(bool pressed) {
  if (carMover) carMover->setBrakePressed(pressed);
  // Only presses made while running are counted; the release sent by start passes false and adds
  // nothing.
  if (pressed && GameStateManager.gameState == GameState::RUNNING) ++GameStateManager.timesBrakePressed;
}

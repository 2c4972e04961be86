/*
 * Holds a camera that trails the car's body and a controller that runs the count-in, the growing
 * traffic limit and the speed label. The controller's start() looks up the spawner and begins the
 * count-in, which sets the game state to RUNNING; until then the traffic limit stands still.
 * Button presses pass through car() to the CarMover and are dropped while there is none.
 */
#include "content/RunStandIns.h"

#include <cmath>
#include <string>

#include "car/CarMover.h"
#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Widgets.h"
#include "traffic/RandomCarSpawner.h"

// The camera takes 0.6 of the car's X and closes 6 times the frame time of the gap. With the car
// at X 10 the goal is 6, and a 0.02 s frame moves x_ from 0 to 0.72. The cap at 1 stops a frame
// longer than 1/6 s from overshooting.
void ChaseCameraStandIn::lateUpdate() {
  eng::GameObject* car = eng::GameObject::findWithTag("vcontroller");  // the body is what drives
  if (!car) return;
  const eng::Vec3 target = car->transform().position();
  // Follow across softly so lane changes read as the car moving, not the world.
  x_ += (target.x * 0.6f - x_) * std::min(1.0f, 6.0f * eng::Time::deltaTime());
  eng::Vec3 p(x_, target.y + height, target.z - distance);
  // The shake is added to p and not to x_, so it leaves no drift behind. An amount of 2 moves the
  // camera by up to 0.3 units each way.
  if (shakeTime_ > 0.0f) {
    shakeTime_ -= eng::Time::deltaTime();
    p += eng::Vec3(eng::Random::range(-1.0f, 1.0f), eng::Random::range(-1.0f, 1.0f), 0.0f) * (shakeAmount_ * 0.15f);
  }
  transform().setPosition(p);
  transform().setLocalEulerAngles({pitch, 0.0f, 0.0f});
}

float ChaseCameraStandIn::getPosZ() const { return transform().position().z; }

// A new shake replaces a running one, even a stronger or longer one.
void ChaseCameraStandIn::setShake(float amount, float duration) {
  shakeAmount_ = amount;
  shakeTime_ = duration;
}

// Looks the body up again on each call until a CarMover is found, then keeps the pointer.
CarMover* RunControllerStandIn::car() {
  if (!car_)
    if (eng::GameObject* body = eng::GameObject::findWithTag("vcontroller")) car_ = body->get<CarMover>();
  return car_;
}

void RunControllerStandIn::start() {
  if (eng::GameObject* o = eng::GameObject::find("RandomCarSpawner")) spawner_ = o->get<RandomCarSpawner>();
  curCloseOvertakes = 0;
  activeTrafficNo = spawner_ ? spawner_->MaxActiveTrafficNo() : 0;
  activeTrafficNoTimer = 0.0f;
  startRoutine(countIn());
}

eng::Routine RunControllerStandIn::countIn() {
  // The count-in waits for the traffic pool's first-run warm-up.
  while (spawner_ && !Globals::trafficWarmedUp) co_await eng::nextFrame();
  for (const char* step : {"3", "2", "1"}) {
    if (countdownLabel) countdownLabel->setText(step);
    co_await eng::seconds(0.6);
  }
  if (countdownLabel) countdownLabel->setText("GO!");
  // The run starts together with "GO!", 1.8 s after "3" appears; the label stays for another 0.6 s
  // of driving.
  GameStateManager::gameState = GameState::RUNNING;
  co_await eng::seconds(0.6);
  if (countdownLabel) countdownLabel->gameObject().setActive(false);
}

void RunControllerStandIn::fixedUpdate() {
  constexpr int TRAFFIC_CAP_TOP = 11;
  constexpr float SECONDS_PER_CAR = 13.0f;
  if (!spawner_ || GameStateManager::gameState != GameState::RUNNING) return;
  if (activeTrafficNo >= TRAFFIC_CAP_TOP || GameStateManager::gameMode == GameMode::RELAX ||
      GameStateManager::gameMode == GameMode::POLICE)
    return;
  activeTrafficNoTimer += eng::Time::deltaTime();
  // The wait grows with the limit: 5 cars need 65 s before the sixth, 10 need 130 s before the
  // eleventh, and there it stops.
  if (activeTrafficNoTimer >= static_cast<float>(activeTrafficNo) * SECONDS_PER_CAR) {
    ++activeTrafficNo;
    spawner_->setMaxActiveTrafficNo(activeTrafficNo);
    activeTrafficNoTimer = 0.0f;
  }
}

// Both arguments are ignored; a call just adds one to the count.
void RunControllerStandIn::playWow(float, float) { ++curCloseOvertakes; }

void RunControllerStandIn::update() {
  CarMover* c = car();
  if (!c || !speedLabel) return;
  // The cast cuts off the fraction, so 99.9 shows as 99.
  speedLabel->setText("[E6FF00]" + std::to_string(static_cast<int>(c->getSpeed())) + "[-] km/h   gear " +
                      std::to_string(c->curGear));
}

void RunControllerStandIn::PressedGas(bool isPressed) {
  if (CarMover* c = car()) c->setGasPressed(isPressed);
}
void RunControllerStandIn::PressedBrake(bool isPressed) {
  if (CarMover* c = car()) c->setBrakePressed(isPressed);
  // Releases, and presses outside RUNNING, still reach the car but are not counted.
  if (isPressed && GameStateManager::gameState == GameState::RUNNING) ++GameStateManager::timesBrakePressed;
}
void RunControllerStandIn::PressedLeft(bool isPressed) {
  if (CarMover* c = car()) c->setLeftPressed(isPressed);
}
void RunControllerStandIn::PressedRight(bool isPressed) {
  if (CarMover* c = car()) c->setRightPressed(isPressed);
}
void RunControllerStandIn::PressedSelector(bool isPressed) {
  if (CarMover* c = car()) c->turnSelektorOn(isPressed);
}

// TEMPORARY stand-ins for two parts of a run scene that come with later issues:
//  - `ChaseCameraStandIn` follows the car from behind until the chase camera
//    (CameraShakerMover) replaces it;
//  - `RunControllerStandIn`, on the object "MUIGame", counts the run in (once the traffic
//    has warmed up), passes the HUD buttons to the car, shows speed and gear, counts close
//    passes and raises the traffic cap over the run until the run controller with its HUD
//    (MUIGame) replaces it.
#pragma once

#include "car/CarLinks.h"
#include "platform/core/Component.h"
#include "traffic/TrafficLinks.h"

class CarMover;
class RandomCarSpawner;
namespace eng {
class Label;
}

class ChaseCameraStandIn : public eng::Component, public ChaseCameraLink {
 public:
  float distance = 62.0f;  // behind the car
  float height = 19.0f;
  float pitch = 4.0f;      // degrees, looking down

  void lateUpdate() override;
  float getPosZ() const override;
  void setShake(float amount, float duration) override;

 private:
  float shakeAmount_ = 0.0f;
  float shakeTime_ = 0.0f;
  float x_ = 0.0f;
};

class RunControllerStandIn : public eng::Component, public RunHudLink, public RunScoreLink {
 public:
  eng::Label* speedLabel = nullptr;
  eng::Label* countdownLabel = nullptr;

  // Stand-in scoring: close passes of this run.
  int curCloseOvertakes = 0;
  // Stand-in traffic ramp: the cap grows by one each time RUNNING time reaches the current
  // cap times 13 s, up to 11 (not in RELAX or POLICE).
  int activeTrafficNo = 0;
  float activeTrafficNoTimer = 0.0f;

  void start() override;
  void update() override;
  void fixedUpdate() override;

  void playWow(float posX, float carSpeed) override;

  void breakCombo() override {}
  void PressedGas(bool isPressed) override;
  void PressedBrake(bool isPressed) override;
  void PressedLeft(bool isPressed) override;
  void PressedRight(bool isPressed) override;
  void PressedSelector(bool isPressed) override;

 private:
  eng::Routine countIn();
  CarMover* car();
  CarMover* car_ = nullptr;
  RandomCarSpawner* spawner_ = nullptr;
};

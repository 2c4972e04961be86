// TEMPORARY stand-ins for two parts of a run scene that come with later issues:
//  - `ChaseCameraStandIn` follows the car from behind until the chase camera
//    (CameraShakerMover) replaces it;
//  - `RunControllerStandIn`, on the object "MUIGame", counts the run in, passes the HUD
//    buttons to the car and shows speed and gear until the run controller with its HUD
//    (MUIGame) replaces it.
#pragma once

#include "car/CarLinks.h"
#include "platform/core/Component.h"

class CarMover;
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

class RunControllerStandIn : public eng::Component, public RunHudLink {
 public:
  eng::Label* speedLabel = nullptr;
  eng::Label* countdownLabel = nullptr;

  void start() override;
  void update() override;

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
};

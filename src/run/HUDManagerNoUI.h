// HUDManagerNoUI: the reduced run controller of a run scene without on-screen UI. The run
// starts at once (no countdown), the back key quits, and an endless run ends at a crash with
// no extra life left: 0.9 s later the finished run is counted and the car sounds fade.
#pragma once

#include "platform/core/Component.h"

class CarMover;
class SoundManager;

class HUDManagerNoUI : public eng::Component {
 public:
  SoundManager* soundManager = nullptr;
  CarMover* carMover = nullptr;

  void start() override;
  void update() override;

  void gasPressed(bool pressed);
  void brakePressed(bool pressed);

 private:
  eng::Routine finishRun();
};

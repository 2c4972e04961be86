// The run's HUD and screens, laid out for 1280 x 720 virtual pixels: the UI root "MUIGame"
// carrying the run controller, the in-run HUD (score, distance, speed, bonus panels, close-
// overtake labels, pause and flash buttons), the steering panels with their driving buttons,
// the countdown, the black fader, the pause and options pages, the game-over screens and the
// reward dialog; also the stick "SteeringController" and the desktop's rewarded video.
//
// Panels are laid out where they show; the run controller parks them off screen at start
// (740 for dialogs, 910 for full pages, 384 for side panels) and slides them in.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "run/MUIGame.h"

class SteeringController;
namespace eng {
class GameObject;
class Label;
class ProgressBar;
class Scene;
}  // namespace eng

namespace scenes {

// Builds the whole run HUD into the scene; returns the run controller.
MUIGame* buildRunHud(eng::Scene& s);

// The rewarded video on desktop: a short sponsored break of our own with a skip button.
// Watching it to the end counts as completed; skipping it counts as skipped.
class SponsoredBreak : public eng::Component, public RewardedVideoService {
 public:
  // Whether a break can be offered (the readiness of the video service); a setting.
  static inline bool videosAvailable = true;
  float duration = 5.0f;  // real seconds: the game is frozen behind it

  eng::GameObject* overlay = nullptr;
  eng::ProgressBar* bar = nullptr;
  eng::Label* remaining = nullptr;
  eng::GameObject* logo = nullptr;

  bool isReady() const override { return videosAvailable && !showing_; }
  void show() override;
  void addListener(RewardedVideoListener* l) override;
  void removeListener(RewardedVideoListener* l) override;
  void skip();
  bool showing() const { return showing_; }

  void update() override;

 private:
  eng::Routine play();
  void finish(bool completed);

  std::vector<RewardedVideoListener*> listeners_;
  bool showing_ = false;
  float elapsed_ = 0.0f;
  eng::RoutineHandle routine_;
};

// The stick of the ANALOG mode: its track sits where the stick measures from (a quarter of
// the screen width from the left) and its knob shows the steer.
class AnalogStickView : public eng::Component {
 public:
  eng::GameObject* knob = nullptr;
  SteeringController* stick = nullptr;
  float y = -250.0f;

  void update() override;
};

}  // namespace scenes

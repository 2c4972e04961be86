// The rewarded video on desktop, where no video network exists: a short sponsored break of
// our own (a full-screen card with a progress bar and a skip button, built with the run HUD),
// offered wherever the game offers a rewarded video.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "run/MUIGame.h"

namespace eng {
class GameObject;
class Label;
class ProgressBar;
}  // namespace eng

namespace services {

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

}  // namespace services

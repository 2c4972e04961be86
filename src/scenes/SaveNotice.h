// A small line near the top of the window while progress is not being saved (a full disk, a
// read-only save folder, another copy of the game holding it), over every scene.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace eng {
class GameObject;
class Label;
class Scene;
class Sprite;
}  // namespace eng

namespace scenes {

// Shows Saver::saveProblem() while there is one, and meanwhile asks the store to try the disk
// again every few seconds, so the line goes away by itself once saving works.
class SaveNotice : public eng::Component {
 public:
  eng::GameObject* bar = nullptr;  // shown while there is a problem
  eng::Sprite* backdrop = nullptr;
  eng::Label* label = nullptr;

  void update() override;

 private:
  static constexpr double kRetrySeconds = 5.0;  // a few disk checks a minute cost nothing
  void show(const std::string& problem);
  std::string shown_;
  double nextRetry_ = 0.0;
};

// Adds the notice to the process once (it stays across scene loads). Windowed games only:
// headless runs say it on the console and in their report.
void addSaveNotice(eng::Scene& s);

}  // namespace scenes

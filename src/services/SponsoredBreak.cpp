/*
 * Runs a timed break as a routine and tells the registered listeners how it ended. show() starts
 * play(), which counts elapsed time and updates the bar and countdown; running out the time, or
 * skip() before that, leads to finish(). The showing_ flag holds between those two points and
 * blocks a second start.
 */
#include "services/SponsoredBreak.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Widgets.h"

namespace services {

void SponsoredBreak::addListener(RewardedVideoListener* l) {
  // A listener added twice is stored once, so finish() tells it once.
  if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void SponsoredBreak::removeListener(RewardedVideoListener* l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void SponsoredBreak::show() {
  if (!isReady()) return;
  showing_ = true;
  elapsed_ = 0.0f;
  if (overlay) overlay->setActive(true);
  routine_ = startRoutine(play());
}

eng::Routine SponsoredBreak::play() {
  while (elapsed_ < duration) {
    if (bar) bar->setValue(elapsed_ / duration);
    // Rounded up: with 4.6 seconds left it reads 5, and it stays at 1 until the loop ends.
    if (remaining)
      remaining->setText("REWARD IN " + std::to_string(static_cast<int>(std::ceil(duration - elapsed_))));
    co_await eng::nextFrame();
    elapsed_ += eng::Time::unscaledDeltaTime();  // real time: the run is frozen behind it
  }
  finish(true);
}

void SponsoredBreak::skip() {
  if (!showing_) return;
  // Stopped first, or play() would run on and report the same break as completed.
  stopRoutine(routine_);
  finish(false);
}

void SponsoredBreak::finish(bool completed) {
  showing_ = false;
  if (overlay) overlay->setActive(false);
  // A copy: a listener may unsubscribe while it is told.
  const std::vector<RewardedVideoListener*> told = listeners_;
  for (RewardedVideoListener* l : told) {
    if (completed) l->RewardedAdCompletedHandler();
    else l->RewardedAdSkippedHandler();
  }
}

void SponsoredBreak::update() {
  if (!showing_ || !logo) return;
  // A slow pulse of the wordmark.
  const float k = 1.0f + 0.04f * std::sin(static_cast<float>(eng::Time::realtimeSinceStartup()) * 3.0f);
  logo->transform().setLocalScale({k, k, 1.0f});
}

}  // namespace services

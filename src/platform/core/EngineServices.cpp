#include "platform/core/EngineServices.h"

namespace eng {

EngineServices& EngineServices::startup() {
  // Never destroyed: a scene held in a static may still ask for the current scene while the
  // program exits, after function statics have gone.
  static EngineServices* s = new EngineServices();
  return *s;
}

size_t EngineServices::nextSlotId() {
  static size_t next = 0;
  return next++;
}

// A new engine starts fresh and takes only the start-up settings: the random seed and the
// app settings, without a quit request and focused.
EngineServices::EngineServices(Engine& owner) : owner_(&owner) {
  const EngineServices& from = startup();
  if (from.random.seeded) random.reseed(from.random.seed);
  random.everyRun = from.random.everyRun;
  app = from.app;
  app.quit = false;
  app.focused = true;
  makeCurrent();  // the engine created last is current
}

// Unlinks: the engine that was current before this one becomes current again, or none.
EngineServices::~EngineServices() {
  if (prev_) prev_->next_ = next_;
  if (next_) next_->prev_ = prev_;
  if (head_ == this) head_ = next_;
  prev_ = next_ = nullptr;
}

// Moves these services to the front of the live list; the start-up set is never in it.
void EngineServices::makeCurrent() {
  if (!owner_ || head_ == this) return;
  if (prev_) prev_->next_ = next_;
  if (next_) next_->prev_ = prev_;
  prev_ = nullptr;
  next_ = head_;
  if (head_) head_->prev_ = this;
  head_ = this;
}

// A dying scene leaves no set of services pointing at it, current or not.
void EngineServices::forgetScene(const Scene* scene) {
  if (startup().scene == scene) startup().scene = nullptr;
  for (EngineServices* s = head_; s; s = s->next_)
    if (s->scene == scene) s->scene = nullptr;
}

}  // namespace eng

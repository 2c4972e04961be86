#include "platform/core/Engine.h"

#include "platform/core/App.h"

namespace eng {
namespace {
Engine*& currentEngine() {
  static Engine* e = nullptr;
  return e;
}
}  // namespace

Engine::Engine() : scene_(std::make_unique<Scene>()) {
  Time::reset();
  Input::reset();
  currentEngine() = this;
  Scene::setCurrent(scene_.get());
}

Engine::~Engine() {
  scene_.reset();
  if (currentEngine() == this) currentEngine() = nullptr;
  Scene::setCurrent(nullptr);
}

Engine* Engine::current() { return currentEngine(); }

void Engine::frame(double realDelta) {
  Scene::setCurrent(scene_.get());
  Scene& s = *scene_;
  const int steps = timer_.beginFrame(realDelta);
  lastSteps_ = steps;

  Input::beginFrame();
  if (input_) input_->poll();

  s.flushCreated();
  s.runStarts();
  Time::State& ts = Time::state();
  for (int i = 0; i < steps; ++i) {
    ts.fixedTime += Time::kFixedStep;
    ts.inFixed = true;
    s.fixedStep();
    ts.inFixed = false;
    s.flushCreated();
  }

  s.runStarts();
  s.update();
  s.flushCreated();

  s.routines().tick();
  s.tweens().tick(Time::deltaTime(), Time::unscaledDeltaTime());
  s.lateUpdate();
  s.flushCreated();

  for (auto& p : presenters_) p(s);

  s.endOfFrame();
}

void Engine::setFocus(bool focused) {
  if (Application::isFocused() == focused) return;
  Application::setFocused(focused);
  scene_->broadcastPause(!focused);
}

}  // namespace eng

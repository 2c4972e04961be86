#include "platform/core/Engine.h"

namespace eng {

// The services start fresh and current (EngineServices.h), so the scene's construction
// already reads them.
Engine::Engine() : services_(*this), scene_(std::make_unique<Scene>()) { services_.scene = scene_.get(); }

Engine::~Engine() {
  // The teardown's onDestroy hooks reach this engine's services even if another engine was
  // current; afterwards the previously current engine takes over again.
  services_.makeCurrent();
  scene_.reset();
}

Engine* Engine::current() { return EngineServices::current().owner(); }

void Engine::frame(double realDelta) {
  // Whichever engine runs a frame is current for the facades its components call.
  services_.makeCurrent();
  services_.scene = scene_.get();
  Scene& s = *scene_;
  const int steps = timer_.beginFrame(realDelta);
  lastSteps_ = steps;

  Input::beginFrame();
  if (input_) input_->poll();

  s.flushCreated();
  s.runStarts();
  Time::State& ts = services_.time;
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
  services_.makeCurrent();
  if (services_.app.focused == focused) return;
  services_.app.focused = focused;
  scene_->broadcastPause(!focused);
}

}  // namespace eng

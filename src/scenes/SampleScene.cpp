// "sample": a small headless-friendly scene that exercises the engine core: objects and
// children, a routine, tweens, timed calls and triggers.
#include <string>

#include "scenes/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Physics.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"

namespace scenes {
namespace {

// Drives a box back and forth along Z through a gate, with a tween and a routine.
class Shuttle : public eng::Component {
 public:
  void start() override { startRoutine(run()); }

  eng::Routine run() {
    for (;;) {
      auto& tw = scene().tweens();
      tw.moveLocal(&gameObject(), eng::Vec3(0, 0, 40), {.time = 1.0f, .ease = eng::Ease::InOutSine});
      co_await eng::seconds(1.2);
      tw.moveLocal(&gameObject(), eng::Vec3(0, 0, -40), {.time = 1.0f, .ease = eng::Ease::InOutSine});
      co_await eng::seconds(1.2);
      ++laps;
    }
  }
  int laps = 0;
};

// Counts what passes through it.
class Gate : public eng::Component {
 public:
  void onTriggerEnter(eng::BoxCollider&) override { ++enters; }
  void onTriggerExit(eng::BoxCollider&) override { ++exits; }
  void start() override {
    invokeRepeating("blink", 0.5, 0.5, [this] { ++blinks; });
  }
  void onDestroy() override {
    const Shuttle* s = shuttle.get();
    eng::log::info("sample: " + std::to_string(enters) + " enters, " + std::to_string(exits) + " exits, " +
                   std::to_string(blinks) + " blinks, " + std::to_string(s ? s->laps : 0) + " laps at t=" +
                   std::to_string(eng::Time::time()));
  }
  eng::Weak<Shuttle> shuttle;
  int enters = 0, exits = 0, blinks = 0;
};

void buildSample(eng::Scene& s) {
  s.create("Main Camera")->add<eng::Camera>();
  eng::GameObject* shuttle = s.create("Shuttle");
  shuttle->transform().setLocalPosition({0, 0, -40});
  auto* sh = shuttle->add<Shuttle>();
  shuttle->add<eng::Rigidbody>();
  auto* box = shuttle->add<eng::BoxCollider>();
  box->size = {4, 4, 8};
  eng::GameObject* light = s.create("Light", shuttle);
  light->transform().setLocalPosition({0, 3, 0});

  eng::GameObject* gate = s.create("Gate");
  auto* g = gate->add<Gate>();
  g->shuttle = sh;
  gate->add<eng::BoxCollider>()->size = {10, 10, 2};
}

}  // namespace

// "empty": a camera and nothing else, the baseline frame (clear and swap).
void buildEmpty(eng::Scene& s) { s.create("Main Camera")->add<eng::Camera>(); }

void registerSampleScene() {
  eng::Scene::registerScene("sample", buildSample);
  eng::Scene::registerScene("empty", buildEmpty);
}

}  // namespace scenes

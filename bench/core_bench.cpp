// Engine core: the cost of one frame of a busy scene.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Physics.h"
#include "platform/core/Random.h"

namespace {

// Components of this type run in both the per-frame and the fixed-step pass. In the fixed step,
// speed climbs from 0 through 0.1 and 0.199 towards 10, where 10 * 0.99 + 0.1 gives 10 again, so
// the value stays bounded however long the benchmark runs.
class Spin : public eng::Component {
 public:
  void update() override { angle += 90.0f * eng::Time::deltaTime(); }
  void fixedUpdate() override { speed = speed * 0.99f + 0.1f; }
  float angle = 0.0f, speed = 0.0f;
};

class Mover : public eng::Component {
 public:
  void update() override {
    eng::Vec3 p = transform().localPosition();
    p.z += speed * eng::Time::deltaTime();
    // Wraps an object driving forward back by 1000 units, so 500.4 becomes -499.6 and it stays
    // among the others.
    if (p.z > 500.0f) p.z -= 1000.0f;
    transform().setLocalPosition(p);
  }
  float speed = 50.0f;
};

class Blinker : public eng::Component {
 public:
  eng::Routine blink() {
    for (;;) {
      on = !on;
      // Waits go 0.10, 0.11 up to 0.16 s and then repeat; the loop never ends, so a started
      // routine stays alive for the whole benchmark.
      co_await eng::seconds(0.1 + 0.01 * (count++ % 7));
    }
  }
  bool on = false;
  int count = 0;
};

// 500 objects, 2000 components, 200 routines, 100 tweens, 50 colliders.
void BM_CoreFrame(benchmark::State& state) {
  eng::Engine engine;
  eng::Scene& s = engine.scene();
  eng::Random::seed(1);
  std::vector<eng::GameObject*> objs;
  for (int i = 0; i < 500; ++i) {
    eng::GameObject* o = s.create("obj" + std::to_string(i));
    o->transform().setLocalPosition({eng::Random::range(-40.0f, 40.0f), 0, eng::Random::range(-500.0f, 500.0f)});
    o->add<Spin>();
    o->add<Mover>()->speed = eng::Random::range(-60.0f, 60.0f);
    o->add<Spin>();
    auto* b = o->add<Blinker>();
    if (i < 200) b->startRoutine(b->blink());
    if (i < 50) o->add<eng::BoxCollider>()->size = {12, 8, 30};
    objs.push_back(o);
  }
  // Tweens last half a second, about 30 frames, so finished ones are replaced before each measured
  // frame. The top-up runs inside the timed loop and is part of the figure.
  auto refillTweens = [&] {
    while (s.tweens().count() < 100) {
      eng::GameObject* o = objs[static_cast<size_t>(eng::Random::range(0, 500))];
      s.tweens().scale(o, eng::Vec3(eng::Random::range(0.5f, 2.0f)), {.time = 0.5f, .ease = eng::Ease::InOutSine});
    }
  };
  // Ten untimed frames run first, without tweens, so the work of the first frames stays out of the
  // measurement.
  for (int i = 0; i < 10; ++i) engine.frame(1.0 / 60.0);
  for (auto _ : state) {
    refillTweens();
    engine.frame(1.0 / 60.0);
  }
  // Four per object: two Spin, one Mover and one Blinker, times 500. The 50 colliders are not in
  // this number.
  state.counters["components"] = 2000;
}
BENCHMARK(BM_CoreFrame)->Unit(benchmark::kMicrosecond);

// One physics step of trigger detection with 60 colliders spread along the road like traffic:
// 15 cars of 4 triggers each, some touching.
void BM_Triggers60(benchmark::State& state) {
  eng::Engine engine;
  eng::Scene& s = engine.scene();
  eng::Random::seed(3);
  for (int car = 0; car < 15; ++car) {
    eng::GameObject* root = s.create("car");
    root->add<eng::Rigidbody>();
    root->transform().setPosition({eng::Random::range(-32.0f, 32.0f), 0, eng::Random::range(0.0f, 600.0f)});
    const eng::Vec3 offsets[4] = {{-6, 3, 0}, {6, 3, 0}, {0, 3, -16}, {0, 3, 16}};
    for (const eng::Vec3& off : offsets) {
      eng::GameObject* t = s.create("trigger", root);
      t->transform().setLocalPosition(off);
      t->add<eng::BoxCollider>()->size = {2, 6, 30};
    }
  }
  // One untimed frame of zero length goes through the engine before the loop, which then calls
  // only the trigger step, so no other frame work is timed.
  engine.frame(0.0);
  for (auto _ : state) s.triggers().step();
  state.counters["contacts"] = static_cast<double>(s.triggers().contactCount());
}
BENCHMARK(BM_Triggers60)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

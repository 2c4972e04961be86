// Engine core: lifecycle, routines, tweens, triggers, scene loads, weak handles, time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Physics.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"

using namespace eng;

namespace {

// Runs the engine core without a window or real clock: tests call frame by hand with a chosen
// delta and then check what happened. Most of them share a fixture that owns one engine and one
// log of strings; recorder components append their hooks to that log, so a single vector
// comparison checks both which hooks ran and their order. The time, maths and random tests at the
// end need no engine and work on the static state directly, which is why they reset or seed it
// first.
constexpr double kFrame = 1.0 / 60.0;

// Records every hook it receives, prefixed by its label.
class Recorder : public Component {
 public:
  Recorder() = default;
  // Copies the label and log pointer but leaves the seen flags and stay count at their defaults,
  // so a cloned recorder can log from its own awake and reports its first update afresh.
  Recorder(const Recorder& o) : Component(o), label(o.label), log(o.log) {}
  void awake() override { log->push_back(label + ".awake"); }
  void onEnable() override { log->push_back(label + ".enable"); }
  void start() override { log->push_back(label + ".start"); }
  void update() override {
    // Logs the first call only. Otherwise the number of frames run would change the expected log;
    // a test that wants to see updates again clears the flag.
    if (!seenUpdate) log->push_back(label + ".update");
    seenUpdate = true;
  }
  void fixedUpdate() override {
    if (!seenFixed) log->push_back(label + ".fixed");
    seenFixed = true;
  }
  void onDisable() override { log->push_back(label + ".disable"); }
  void onDestroy() override { log->push_back(label + ".destroy"); }
  void onTriggerEnter(BoxCollider& o) override { log->push_back(label + ".enter:" + o.name()); }
  // Counted rather than logged, because it repeats while the boxes overlap and would flood the
  // log.
  void onTriggerStay(BoxCollider&) override { ++stays; }
  void onTriggerExit(BoxCollider& o) override { log->push_back(label + ".exit:" + o.name()); }
  std::string label;
  // The hooks use this without a null check, so it must be set before awake runs.
  std::vector<std::string>* log = nullptr;
  bool seenUpdate = false, seenFixed = false;
  int stays = 0;
};

class CoreTest : public ::testing::Test {
 protected:
  std::vector<std::string> log;  // before the engine: the scene's teardown still writes to it
  Engine engine;
  // Bound to the engine's scene, so it has to be declared after the engine member.
  Scene& scene = engine.scene();

  // Adds inside a build bracket so that the fields are set before awake.
  Recorder* recorder(GameObject* o, const std::string& label) {
    // Brackets nest: when a test already has a build open, this inner pair must not release awake
    // early. The lifecycle test relies on that.
    o->scene().beginBuild();
    auto* r = o->add<Recorder>();
    r->label = label;
    r->log = &log;
    o->scene().endBuild();
    return r;
  }
  // At the default delta 60 calls make one second; pass 0.02 to get one fixed step in each frame.
  void frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
};

TEST_F(CoreTest, LifecycleOrderWithBuildAndChildren) {
  scene.beginBuild();
  GameObject* parent = scene.create("parent");
  GameObject* child = scene.create("child", parent);
  recorder(parent, "p");
  recorder(child, "c");
  EXPECT_TRUE(log.empty()) << "awake must wait until the build is complete";
  scene.endBuild();
  // Awake and enable run as a pair for each object, parent before child, not all awakes first.
  EXPECT_EQ(log, (std::vector<std::string>{"p.awake", "p.enable", "c.awake", "c.enable"}));
  log.clear();
  frames(2, 0.02);  // one fixed step in the first frame
  // Each phase finishes for both objects before the next begins: starts, then fixed updates, then
  // updates. The second frame adds nothing, since the recorder logs only first calls.
  EXPECT_EQ(log, (std::vector<std::string>{"p.start", "c.start", "p.fixed", "c.fixed", "p.update", "c.update"}));

  log.clear();
  parent->setActive(false);
  // Hooks fire inside setActive itself, with no frame needed. The child hears them too although
  // its own active flag stays true.
  EXPECT_EQ(log, (std::vector<std::string>{"p.disable", "c.disable"}));
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  log.clear();
  parent->setActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"p.enable", "c.enable"}));
}

TEST_F(CoreTest, InactiveObjectAwakesWhenFirstActivated) {
  GameObject* o = scene.create("sleeper");
  o->setActive(false);
  auto* r = recorder(o, "s");
  frames(3);
  EXPECT_TRUE(log.empty());
  o->setActive(true);
  // Activation runs the postponed awake at once; start and update still wait for the next frame.
  EXPECT_EQ(log, (std::vector<std::string>{"s.awake", "s.enable"}));
  frames(2);
  EXPECT_TRUE(r->seenUpdate);
  // A disabled component gets no update even on an active object.
  r->seenUpdate = false;
  // The flag latches, so it has to be cleared before this second check can mean anything.
  r->setEnabled(false);
  frames(2);
  EXPECT_FALSE(r->seenUpdate);
}

TEST_F(CoreTest, ObjectsMadeDuringAFrameFirstTickInTheNext) {
  class Spawner : public Component {
   public:
    void update() override {
      if (!made) {
        scene().beginBuild();  // so the fields are set before awake
        made = scene().create("late");
        r = made->add<Recorder>();
        r->label = "late";
        r->log = log;
        scene().endBuild();
      }
    }
    GameObject* made = nullptr;
    Recorder* r = nullptr;
    std::vector<std::string>* log = nullptr;
  };
  auto* sp = scene.create("spawner")->add<Spawner>();
  // Setting the field after add is fine here, because the spawner reads it only in update, which
  // needs a frame.
  sp->log = &log;
  frames(1);  // the spawner starts and makes the object in its first update
  EXPECT_EQ(log, (std::vector<std::string>{"late.awake", "late.enable"}));
  frames(1);
  // The fixed hook shows up in this frame because two deltas of 1/60 add up to 0.033 s, past the
  // 0.02 s step, while the first frame alone fell short of it.
  EXPECT_EQ(log, (std::vector<std::string>{"late.awake", "late.enable", "late.start", "late.fixed", "late.update"}));
}

TEST_F(CoreTest, RoutinesFollowGameOrRealTime) {
  class Waiter : public Component {
   public:
    Routine game() {
      co_await seconds(1.0);
      gameDone = true;
    }
    Routine real() {
      co_await realSeconds(1.0);
      realDone = true;
    }
    Routine frameByFrame() {
      for (;;) {
        ++ticks;
        co_await nextFrame();
      }
    }
    Routine parent() {
      // Awaiting another routine suspends this one until the child has run to its end, here half a
      // second of game time.
      co_await child();
      parentDone = true;
    }
    Routine child() {
      co_await seconds(0.5);
      childDone = true;
    }
    bool gameDone = false, realDone = false, parentDone = false, childDone = false;
    int ticks = 0;
  };
  auto* w = scene.create("w")->add<Waiter>();
  w->startRoutine(w->game());
  w->startRoutine(w->real());
  Time::setTimeScale(Time::kPausedScale);
  frames(120);  // two real seconds while paused
  EXPECT_TRUE(w->realDone);
  EXPECT_FALSE(w->gameDone) << "game-time waits stand still while paused";
  EXPECT_EQ(engine.lastFixedSteps(), 0);
  Time::setTimeScale(1.0f);
  // 61 frames are 1.017 s, one frame more than the wait, so rounding in the summed deltas cannot
  // leave it just short.
  frames(61);
  EXPECT_TRUE(w->gameDone);

  // A routine awaiting a child ends after it; one frame per nextFrame.
  w->startRoutine(w->parent());
  // 20 frames are 0.33 s, short of the child's 0.5 s; the next 20 bring the total to 0.67 s.
  frames(20);
  EXPECT_FALSE(w->parentDone);
  frames(20);
  EXPECT_TRUE(w->childDone);
  EXPECT_TRUE(w->parentDone);
  w->startRoutine(w->frameByFrame());
  EXPECT_EQ(w->ticks, 1) << "a routine runs to its first wait when started";
  frames(5);
  EXPECT_EQ(w->ticks, 6);
}

TEST_F(CoreTest, RoutinesStopOnDeactivationNotOnDisable) {
  class Counter : public Component {
   public:
    Routine count() {
      for (;;) {
        ++n;
        co_await nextFrame();
      }
    }
    int n = 0;
  };
  GameObject* o = scene.create("o");
  auto* c = o->add<Counter>();
  RoutineHandle h = c->startRoutine(c->count());
  frames(3);
  c->setEnabled(false);
  frames(3);
  // One count when started, three from the enabled frames and three from the disabled ones make 7.
  EXPECT_EQ(c->n, 7) << "disabling the component keeps its routines";
  EXPECT_TRUE(c->routineRunning(h));
  o->setActive(false);
  frames(3);
  EXPECT_EQ(c->n, 7);
  // Deactivating the object ends the routine for good, so the handle reports it as not running and
  // reactivation finds nothing to resume.
  EXPECT_FALSE(c->routineRunning(h));
  o->setActive(true);
  frames(3);
  EXPECT_EQ(c->n, 7) << "a stopped routine does not come back";
}

TEST_F(CoreTest, TimedCallsRepeatAndCancel) {
  GameObject* o = scene.create("o");
  auto* r = recorder(o, "r");
  int calls = 0;
  r->invokeRepeating("tick", 0.5, 0.25, [&] { ++calls; });
  frames(29);  // just under 0.5 s
  EXPECT_EQ(calls, 0);
  frames(2);  // 0.52 s
  EXPECT_EQ(calls, 1);
  frames(30);  // 1.02 s: 0.75 and 1.0 too
  EXPECT_EQ(calls, 3);
  r->cancelInvoke("tick");
  // One more second would have brought four more calls, at 1.25, 1.5, 1.75 and 2.0 s, had the
  // cancel not worked.
  frames(60);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(r->isInvoking("tick"));
}

TEST_F(CoreTest, TweensLandOnTheirEndValuesAfterDelays) {
  GameObject* o = scene.create("o");
  bool done = false;
  scene.tweens().moveLocal(o, {10, 0, 0}, {.time = 0.5f, .delay = 0.25f, .ease = Ease::InQuad,
                                           .onComplete = [&] { done = true; }});
  // Starts outside the tween's range of 2 to 4, so a callback that never ran cannot pass for a
  // result.
  float lastValue = -1.0f;
  int valueCalls = 0;
  scene.tweens().value(o, 2.0f, 4.0f, {.time = 1.0f, .realTime = true}, [&](float v) {
    lastValue = v;
    ++valueCalls;
  });
  frames(15);  // 0.25 s: the delay
  EXPECT_FLOAT_EQ(o->transform().localPosition().x, 0.0f);
  frames(15);  // half way: ease-in quadratic is at a quarter
  // Half the duration gives 0.5 * 0.5 = 0.25 of the distance, or 2.5. The tolerance is tighter
  // than one frame: a frame late would give about 2.84 and a frame early about 2.18.
  EXPECT_NEAR(o->transform().localPosition().x, 2.5f, 0.3f);
  EXPECT_FALSE(done);
  frames(20);
  EXPECT_FLOAT_EQ(o->transform().localPosition().x, 10.0f);
  EXPECT_TRUE(done);
  // The real-time value tween runs on while paused.
  Time::setTimeScale(Time::kPausedScale);
  // The value tween has had 50 frames, 0.83 s of its 1 s, so it can finish only if these paused
  // frames count for it.
  frames(20);
  EXPECT_FLOAT_EQ(lastValue, 4.0f);
  EXPECT_GT(valueCalls, 30);
  // Finished tweens are removed from the list, both the game-time one and the real-time one.
  EXPECT_EQ(scene.tweens().count(), 0u);
}

TEST_F(CoreTest, GameTimeTweenStandsStillWhilePaused) {
  GameObject* o = scene.create("o");
  scene.tweens().scale(o, {2, 2, 2}, {.time = 0.5f});
  Time::setTimeScale(Time::kPausedScale);
  frames(120);
  EXPECT_NEAR(o->transform().localScale().x, 1.0f, 1e-4f);
  Time::setTimeScale(1.0f);
  // 31 frames are 0.517 s, just over the full 0.5 s, so the tween needs its whole duration again
  // after the pause.
  frames(31);
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 2.0f);
}

TEST_F(CoreTest, TweenDiesWithItsObject) {
  GameObject* o = scene.create("o");
  bool done = false;
  scene.tweens().moveLocal(o, {1, 0, 0}, {.time = 1.0f, .onComplete = [&] { done = true; }});
  GameObject::destroy(o);
  // 1.5 s is well past the tween's end, so a surviving tween would have called onComplete by now.
  frames(90);
  EXPECT_FALSE(done);
  EXPECT_EQ(scene.tweens().count(), 0u);
}

TEST_F(CoreTest, TriggerEnterStayExitAndDisabledWhileTouching) {
  GameObject* a = scene.create("a");
  a->add<BoxCollider>()->size = {2, 2, 2};
  Recorder* ra = recorder(a, "a");
  GameObject* b = scene.create("b");
  BoxCollider* bc = b->add<BoxCollider>();
  bc->size = {2, 2, 2};
  recorder(b, "b");
  b->transform().setPosition({0, 0, 10});
  frames(3, 0.02);
  // Searches for one entry instead of comparing the whole log, which also holds the lifecycle
  // hooks of both recorders.
  EXPECT_TRUE(std::find(log.begin(), log.end(), "a.enter:b") == log.end());

  log.clear();
  // The centres are now 1.5 apart and the boxes are 2 wide, so they overlap.
  b->transform().setPosition({0, 0, 1.5f});
  frames(1, 0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"a.enter:b", "b.enter:a"}));
  frames(4, 0.02);
  // Each frame of 0.02 s runs one fixed step and each step gives one stay. The step that reported
  // enter gave none, so four frames make exactly 4.
  EXPECT_EQ(ra->stays, 4);

  log.clear();
  bc->setEnabled(false);
  frames(1, 0.02);
  // Only the collider is off and its object is still active, so both sides hear the exit.
  EXPECT_EQ(log, (std::vector<std::string>{"a.exit:b", "b.exit:a"}));
  bc->setEnabled(true);
  frames(1, 0.02);
  log.clear();
  b->setActive(false);  // the inactive side hears nothing, the other gets exit
  frames(1, 0.02);
  // The disable is logged inside setActive, while the exit comes from the next physics step, hence
  // this order.
  EXPECT_EQ(log, (std::vector<std::string>{"b.disable", "a.exit:b"}));
}

TEST_F(CoreTest, CollidersOfOneBodyNeverTriggerEachOther) {
  GameObject* car = scene.create("car");
  car->add<Rigidbody>();
  // The recorder sits on the body's object, which has no collider of its own; events of the child
  // colliders reach it there.
  Recorder* rc = recorder(car, "car");
  for (const char* n : {"left", "right"}) {
    GameObject* side = scene.create(n, car);
    side->add<BoxCollider>()->size = {4, 4, 4};
  }
  GameObject* other = scene.create("other");
  other->add<BoxCollider>()->size = {1, 1, 1};
  frames(2, 0.02);
  // Both sides overlap each other and "other"; the body hears about its colliders only.
  EXPECT_EQ(std::count(log.begin(), log.end(), "car.enter:other"), 2);
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& s) { return s == "car.enter:left" || s == "car.enter:right"; }),
            0);
  EXPECT_GT(rc->stays, 0);
}

TEST_F(CoreTest, SceneLoadKeepsSurvivorsAndDestroysTheRest) {
  Scene::registerScene("test_a", [this](Scene& s) {
    GameObject* keep = s.create("keeper");
    recorder(keep, "keeper");
    GameObject::dontDestroyOnLoad(keep);
    // The child is made after its parent was marked and is not marked itself; it survives the load
    // as part of the keeper's tree.
    s.create("child_of_keeper", keep);
    recorder(s.create("local_a"), "local_a");
  });
  Scene::registerScene("test_b", [this](Scene& s) { recorder(s.create("local_b"), "local_b"); });
  // Loads at once, unlike load below, which only queues the change until the frame ends.
  ASSERT_TRUE(scene.loadNow("test_a"));
  frames(2);
  Weak<GameObject> localA = scene.find("local_a");
  ASSERT_TRUE(localA);
  log.clear();
  scene.load("test_b");
  EXPECT_EQ(scene.name(), "test_a") << "a load happens at the end of the frame";
  frames(1);
  EXPECT_EQ(scene.name(), "test_b");
  EXPECT_FALSE(localA) << "weak handles read null after destroy";
  EXPECT_NE(scene.find("keeper"), nullptr);
  EXPECT_NE(scene.find("child_of_keeper"), nullptr);
  EXPECT_NE(scene.find("local_b"), nullptr);
  EXPECT_TRUE(std::find(log.begin(), log.end(), "local_a.destroy") != log.end());
  EXPECT_TRUE(std::find(log.begin(), log.end(), "keeper.destroy") == log.end());
}

TEST_F(CoreTest, DestroyIsDeferredAndWeakHandlesExpire) {
  GameObject* o = scene.create("o");
  GameObject* kid = scene.create("kid", o);
  Recorder* r = recorder(kid, "kid");
  Weak<GameObject> wo(o);
  Weak<Recorder> wr(r);
  frames(1);
  // Destroying the parent takes the child with it, so the handle to the child's component must
  // expire too.
  GameObject::destroy(o);
  EXPECT_TRUE(wo) << "still there until the end of the frame";
  EXPECT_NE(scene.find("kid"), nullptr);
  frames(1);
  EXPECT_FALSE(wo);
  EXPECT_FALSE(wr);
  EXPECT_EQ(scene.find("kid"), nullptr);
  EXPECT_EQ(log.back(), "kid.destroy");
}

TEST_F(CoreTest, FindByNameTagAndTypeInChildren) {
  GameObject* root = scene.create("root");
  GameObject* a = scene.create("a", root);
  GameObject* b = scene.create("b", a);
  b->setTag("wheel");
  auto* rb = recorder(b, "b");
  EXPECT_EQ(root->findChild("a/b"), b);
  EXPECT_EQ(root->findDeep("b"), b);
  EXPECT_EQ(root->getInChildren<Recorder>(), rb);
  // The upward search begins at the object itself: the recorder found here is on b, not on an
  // ancestor.
  EXPECT_EQ(b->getInParent<Recorder>(), rb);
  EXPECT_EQ(GameObject::findWithTag("wheel"), b);
  // Only the middle object is switched off. b keeps its own flag but is inactive through its
  // parent, which is enough to hide it from the tag look-up.
  a->setActive(false);
  EXPECT_EQ(GameObject::findWithTag("wheel"), nullptr) << "look-ups see active objects only";
  EXPECT_EQ(root->findChild("a/b"), b) << "child look-ups see inactive ones too";
  EXPECT_EQ(root->getInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root->getInChildren<Recorder>(true), rb);
}

TEST_F(CoreTest, TemplatesAndCopiesBuildWholeTrees) {
  Resources::registerTemplate("test/thing", [this](Scene& s) {
    GameObject* r = s.create("thing");
    recorder(r, "t");
    s.create("part", r)->transform().setLocalPosition({0, 1, 0});
    return r;
  });
  GameObject* t = Resources::instantiate("test/thing", {5, 0, 0}, Quat(1, 0, 0, 0));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"t.awake", "t.enable"}));
  // The part has a local x of 0, so the 5 can come only from the root's placement carrying its
  // children along.
  EXPECT_FLOAT_EQ(t->findChild("part")->transform().position().x, 5.0f);
  EXPECT_EQ(Resources::instantiate("test/missing"), nullptr);

  GameObject* copy = scene.instantiate(*t);
  ASSERT_NE(copy->findChild("part"), nullptr);
  EXPECT_EQ(copy->get<Recorder>()->label, "t");
  // The copy must own a separate component with the same field values, not share the original's.
  EXPECT_NE(copy->get<Recorder>(), t->get<Recorder>());
}

TEST(TimeTest, FixedStepsComeFromTheCappedAccumulator) {
  Time::reset();
  FrameTimer timer;
  // The rows run in order on one timer, so each count depends on the carry before it. The stall
  // leaves 0.333 - 0.32 = 0.013 s, which with the last 0.02 s makes 0.033 s and one step.
  // Reordering rows changes the expected values.
  struct Case {
    double realDelta;
    int steps;
  };
  // 0.05 s → 2 steps with 0.01 carried; 0.03 → 2 (0.01 + 0.03); a 2 s stall counts 1/3 s.
  const Case cases[] = {{0.05, 2}, {0.03, 2}, {2.0, 16}, {0.0, 0}, {0.02, 1}};
  for (const Case& c : cases) EXPECT_EQ(timer.beginFrame(c.realDelta), c.steps) << c.realDelta;
  // Real time adds up the uncapped deltas, 0.05 + 0.03 + 2.0 + 0.02, while game time below counts
  // the stall as only 1/3 s.
  EXPECT_NEAR(Time::realtimeSinceStartup(), 2.1, 1e-9);
  EXPECT_NEAR(Time::time(), 0.1 + 1.0 / 3.0, 1e-9);
}

TEST(TimeTest, ARestartedGameClockStartsAtZeroOnAStepBoundary) {
  Time::reset();
  FrameTimer timer;
  EXPECT_EQ(timer.beginFrame(0.03), 1);  // 0.01 carried
  Time::restartGameClock();
  EXPECT_EQ(Time::time(), 0.0);
  EXPECT_EQ(Time::realtimeSinceClockStart(), 0.0);
  // With the old 0.01 s still carried this frame would reach 0.02 s and step once.
  EXPECT_EQ(timer.beginFrame(0.01), 0) << "the carry went with the old clock";
  EXPECT_NEAR(Time::time(), 0.01, 1e-12);
  EXPECT_EQ(timer.beginFrame(0.01), 1);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 0.05, 1e-12) << "real time goes on";
  EXPECT_NEAR(Time::realtimeSinceClockStart(), 0.02, 1e-12) << "what real-time waits count starts again";
  // The restart leaves the frame count alone: one frame before it and two after.
  EXPECT_EQ(Time::frameCount(), 3u);
}

TEST(MathTest, EulerOrderIsZThenXThenY) {
  // Roll then pitch then yaw: rotating +Z forward by yaw 90 points it at +X.
  const Quat q = quatFromEuler({0, 90, 0});
  const Vec3 f = q * Vec3(0, 0, 1);
  EXPECT_NEAR(f.x, 1.0f, 1e-5f);
  const Vec3 angles[] = {{10, 20, 30}, {350, 5, 179}, {45, 300, 2}};
  for (const Vec3& a : angles) {
    // Compares rotations, not angles, since one rotation has many Euler triples, such as 350 and
    // -10 degrees. The absolute value is needed because q and -q are the same rotation.
    const Vec3 back = eulerFromQuat(quatFromEuler(a));
    const Quat q1 = quatFromEuler(a), q2 = quatFromEuler(back);
    EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.0f, 1e-5f) << a.x << " " << a.y << " " << a.z;
  }
  // Z applied first: a roll followed by yaw differs from yaw then roll.
  const Quat zxY = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)) * glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));
  // In a quaternion product the right-hand factor acts first, so the expected value is the roll
  // about Z followed by the yaw about Y.
  EXPECT_NEAR(std::abs(glm::dot(quatFromEuler({0, 90, 90}), zxY)), 1.0f, 1e-5f);
}

TEST(RandomTest, BoundsAndReplay) {
  Random::seed(42);
  bool sawLow = false;
  // 225 possible values over 20000 draws give each about 89 hits, so the lower bound is
  // practically certain to turn up.
  for (int i = 0; i < 20000; ++i) {
    const int v = Random::range(1100, 1325);
    ASSERT_GE(v, 1100);
    ASSERT_LT(v, 1325) << "integer ranges exclude the upper bound";
    sawLow |= v == 1100;
    const float f = Random::range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawLow);
  // An empty range returns its lower bound, although the upper one is normally excluded.
  EXPECT_EQ(Random::range(5, 5), 5);
  Random::seed(7);
  const uint32_t a = Random::next32();
  Random::seed(7);
  EXPECT_EQ(Random::next32(), a);
}

TEST(RandomTest, ARunStartsTheSequenceAfreshOnlyWhenSeededForEveryRun) {
  // seedEveryRun first: the plain seed after it must end the replays.
  for (const bool everyRun : {true, false}) {
    SCOPED_TRACE(everyRun);
    if (everyRun)
      Random::seedEveryRun(9);
    else
      Random::seed(9);
    // After seedEveryRun this rewinds to the seed; after a plain seed it must let the sequence
    // carry on.
    Random::beginRun();
    const uint32_t first = Random::next32();
    const uint32_t second = Random::next32();
    Random::beginRun();
    const uint32_t again = Random::next32();
    EXPECT_EQ(again == first, everyRun);
    // Holds in both modes and shows that the generator moves on, so the match with the first draw
    // is a true replay and not a constant output.
    EXPECT_NE(again, second);
    EXPECT_EQ(Random::currentSeed(), 9u);
  }
}

}  // namespace

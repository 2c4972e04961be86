// The menu effects: the pulse and the wave over time, the pop of menu items (also over a
// paused game), the options fader, the effect chain's order, and the pointer feed's drags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/General.h"
#include "frontend/MenuEffects.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"
#include "../support/feed_input.h"

namespace {

// Steps an engine in frames of 0.02 s and compares scales, colours and call logs with values
// worked out beforehand. The frame counts in the tests follow from this step, so changing it means
// working them out again. Most tests build a small scene on the shared fixture, while the drift
// formula and the one-finger drag rules are tried without a scene. NotedEffect and Recorder write
// their calls to a log, which lets the tests check order as well as results.
constexpr double kStep = 0.02;

using test_support::FeedInput;

class EffectsTest : public ::testing::Test {
 protected:
  eng::Engine engine;
  FeedInput input;
  EffectsTest() { engine.setInputSource(&input); }
  // The time scale belongs to the whole process, so a test that paused the game must not leave it
  // paused for the next one.
  ~EffectsTest() override { eng::Time::setTimeScale(1.0f); }
  eng::Scene& scene() { return engine.scene(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kStep);
  }
};

// --- Pulsate -----------------------------------------------------------------------------------

// The pulse grows from the rest scale to rest + offset at the set rate, then back, and again;
// z is written as 0. Disabling it stops the pulse where it is.
TEST_F(EffectsTest, PulsateBreathesBetweenRestAndRestPlusOffset) {
  scene().beginBuild();
  eng::GameObject* o = scene().create("badge");
  // A rest scale other than 1 shows that the offset is added to the object's own size.
  o->transform().setLocalScale({2.0f, 2.0f, 1.0f});
  auto* pulse = o->add<Pulsate>();
  pulse->enlargmentVelocity = 0.5f;  // 0.01 per 0.02 s frame
  pulse->maxDilatationOffset = 0.1f;
  auto* element = o->add<GUIElement>();
  // The pulse is not started by itself; it runs as a spawn effect once the element's spawn routine
  // is started below.
  element->spawnEffects.push_back(pulse);
  scene().endBuild();
  // The rest scale is taken from the transform during the build, so the scale has to be set before
  // endBuild.
  EXPECT_EQ(pulse->finalSize, eng::Vec3(2.0f, 2.0f, 1.0f));
  element->startRoutine(element->spawn());

  std::vector<float> xs;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    xs.push_back(o->transform().localScale().x);
  }
  // Skips the frames before the first step, so that the table below counts from the first movement
  // and not from the start call.
  size_t first = 0;
  while (first < xs.size() && xs[first] == 2.0f) ++first;
  // Also keeps the lookups in range: the highest index is 2 + 44 = 46, and 60 samples were taken.
  ASSERT_LT(first, 3u) << "the pulse starts within a frame or two";
  // Frames after the first step. The scale moves along the x = y diagonal, so x goes
  // 0.01 / sqrt(2) a frame: 2.1 is reached in the 15th frame, 2.0 again 15 frames later.
  const float step = 0.01f / std::sqrt(2.0f);
  struct Case {
    size_t frame;
    float x;
  };
  // Indexes start at 0, so frame 13 has made 14 steps. The diagonal to 2.1 is about 0.1414 long,
  // or 14.14 steps of 0.01, so the 15th step is cut short and lands exactly on 2.1. The way back
  // runs the same, which puts 2.0 at frame 29 and 2.1 again at 44.
  const Case cases[] = {{0, 2.0f + step},        {4, 2.0f + 5 * step},   {13, 2.0f + 14 * step},
                        {14, 2.1f},              {15, 2.1f - step},      {28, 2.1f - 14 * step},
                        {29, 2.0f},              {30, 2.0f + step},      {44, 2.1f}};
  for (const Case& c : cases) EXPECT_NEAR(xs[first + c.frame], c.x, 1e-4f) << "frame " << c.frame;
  EXPECT_EQ(o->transform().localScale().z, 0.0f);
  EXPECT_EQ(o->transform().localScale().y, o->transform().localScale().x);

  pulse->setEnabled(false);
  const float held = o->transform().localScale().x;
  // Frames go on after the disabling, so a routine still running would show up as a change in
  // scale.
  frames(5);
  EXPECT_FALSE(pulse->isExecuting());
  EXPECT_EQ(o->transform().localScale().x, held);
}

// --- WavingAnimation ---------------------------------------------------------------------------

TEST(WavingAnimation, DriftsXUpAndYDownByTheRandomStepsScaledByW) {
  struct Case {
    eng::Vec4 wave;
    float r1, r2, dt;
    eng::Vec4 expected;
  };
  // Each step is random value x dt x w x 0.1, added to x and taken from y. In the second row x
  // gains 0.5 x 0.02 x 10 x 0.1 = 0.01 and y loses half of that. The z and w components pass
  // through unchanged.
  const Case cases[] = {
      {{0, 0, 5, 2}, 1.0f, 1.0f, 0.5f, {0.1f, -0.1f, 5, 2}},
      {{1, 1, 0, 10}, 0.5f, 0.25f, 0.02f, {1.01f, 0.995f, 0, 10}},
      {{3, -2, 1, 0}, 1.0f, 1.0f, 1.0f, {3, -2, 1, 0}},  // no strength, no drift
      {{0, 0, 0, 4}, 0.0f, 1.0f, 1.0f, {0, -0.4f, 0, 4}},
  };
  for (const Case& c : cases) {
    const eng::Vec4 got = WavingAnimation::drift(c.wave, c.r1, c.r2, c.dt);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.expected[k], 1e-6f) << k;
  }
}

TEST_F(EffectsTest, WavingAnimationMovesTheMaterialsWaveEachFrame) {
  scene().beginBuild();
  eng::GameObject* o = scene().create("flag");
  auto* r = o->add<eng::MeshRenderer>();
  r->materials.push_back(std::make_shared<eng::Material>());
  // The w of 3 sets the strength of the drift; z holds an arbitrary number to show that it is left
  // alone.
  r->material()->setVector(WavingAnimation::PARAM, {0, 0, 7, 3});
  o->add<WavingAnimation>();
  scene().endBuild();
  eng::Vec4 last = r->material()->vectors.at(WavingAnimation::PARAM);
  for (int i = 0; i < 50; ++i) {
    frames(1);
    const eng::Vec4 now = r->material()->vectors.at(WavingAnimation::PARAM);
    // A random step may be zero, so a single frame is only required not to go backwards. The
    // strict checks come after 50 frames.
    EXPECT_GE(now.x, last.x);
    // The largest step is a random value of 1: 3 x 0.1 x 0.02 = 0.006 per frame.
    EXPECT_LE(now.x - last.x, 3.0f * 0.1f * kStep + 1e-6f);
    EXPECT_LE(now.y, last.y);
    EXPECT_EQ(now.z, 7.0f);
    EXPECT_EQ(now.w, 3.0f);
    last = now;
  }
  EXPECT_GT(last.x, 0.0f);
  EXPECT_LT(last.y, 0.0f);
}

// --- MenuItemShower ----------------------------------------------------------------------------

// Show pops the item from tiny to full size and alpha; Close shrinks it to 0.01 and 0.1. A
// paused game (time scale 0) does not hold either back.
TEST_F(EffectsTest, MenuItemShowerPopsInAndOutEvenWhenPaused) {
  for (float timeScale : {1.0f, eng::Time::kPausedScale, 0.0f}) {
    SCOPED_TRACE(timeScale);
    // The set-up and its first frame run at normal speed in each round; the pause begins only once
    // the item is ready.
    eng::Time::setTimeScale(1.0f);
    scene().beginBuild();
    eng::GameObject* root = scene().create("UIRoot");
    root->add<eng::UIRoot>();
    eng::GameObject* o = scene().create("item", root);
    auto* sp = o->add<eng::Sprite>();
    auto* pop = o->add<MenuItemShower>();
    scene().endBuild();
    frames(1);
    eng::Time::setTimeScale(timeScale);
    // A delay of 0.1 s is 5 frames, during which the item already has its tiny scale.
    pop->Show(0.1f, true, false);
    EXPECT_FLOAT_EQ(o->transform().localScale().x, 0.01f);
    frames(5);  // the delay
    EXPECT_FLOAT_EQ(o->transform().localScale().x, 0.01f);
    frames(15);  // half way
    // A wide band, because the curve of the pop is not pinned here, only that it is under way.
    EXPECT_GT(o->transform().localScale().x, 0.2f);
    EXPECT_LT(o->transform().localScale().x, 0.8f);
    // This makes 35 frames since Show: 5 of delay and 30 for the pop. The final scale is compared
    // exactly, so the last frame must write the full size and not just come near it.
    frames(15);
    EXPECT_EQ(o->transform().localScale(), eng::Vec3(1.0f));
    EXPECT_FLOAT_EQ(sp->alpha, 1.0f);
    pop->Close(0.0f, true);
    EXPECT_TRUE(pop->deactivateLaterRequested());
    frames(30);
    EXPECT_NEAR(o->transform().localScale().x, 0.01f, 1e-6f);
    EXPECT_NEAR(o->transform().localScale().y, 0.01f, 1e-6f);
    EXPECT_FLOAT_EQ(sp->alpha, 0.1f);
    EXPECT_TRUE(o->activeSelf()) << "deactivateLater is kept, not acted on";
    // The same engine serves all three rounds, so the old UIRoot is removed, and a frame run,
    // before the next one is created.
    scene().destroy(root);
    frames(1);
  }
}

TEST_F(EffectsTest, MenuItemShowerStartDeactiveHidesItsObject) {
  scene().beginBuild();
  eng::GameObject* o = scene().create("item");
  // Set before endBuild, so that the flag is in place when the component starts.
  o->add<MenuItemShower>()->startDeactive = true;
  scene().endBuild();
  frames(1);
  EXPECT_FALSE(o->activeSelf());
}

// --- GUIManager --------------------------------------------------------------------------------

TEST_F(EffectsTest, GUIManagerFadesTheBlackInAndOutAndSlidesTheOptions) {
  scene().beginBuild();
  eng::GameObject* root = scene().create("UIRoot");
  root->add<eng::UIRoot>();
  eng::GameObject* faderObj = scene().create("Sprite_Black_Fader", root);
  auto* fader = faderObj->add<eng::Sprite>();
  fader->raycastTarget = true;
  eng::GameObject* options = scene().create("Container_Options", root);
  // The x of 30 has to survive the slide, which moves the container only in y, from 600 to 0.
  options->transform().setPosition({30.0f, 600.0f, 0.0f});
  // The test hands the manager neither the fader nor the container, so it has to find them in the
  // scene itself.
  auto* gui = scene().create("GUIManager")->add<GUIManager>();
  gui->start_Menu_Options_Speed = 15.0f;  // 15 frames of 0.02 s: 0.3 s
  scene().endBuild();
  frames(1);
  EXPECT_FALSE(fader->raycastTarget) << "the fader lets touches through";

  gui->disableFader();
  gui->buttonClickOptions();
  EXPECT_TRUE(faderObj->activeSelf());
  frames(10);  // 0.2 of 0.375 s
  // Part of the way to the final 0.75, so the bounds show a gradual fade and not a jump.
  EXPECT_GT(fader->color.a, 0.2f);
  EXPECT_LT(fader->color.a, 0.75f);
  // Twenty frames are 0.4 s, past both the 0.375 s fade and the 0.3 s slide.
  frames(10);
  EXPECT_FLOAT_EQ(fader->color.a, 0.75f);
  EXPECT_EQ(fader->color.r, 0.0f);
  EXPECT_EQ(options->transform().position(), eng::Vec3(30.0f, 0.0f, 0.0f));
  EXPECT_EQ(gui->optionsAnchorMin(), eng::Vec2(0.5f, 0.5f));

  eng::Time::setTimeScale(eng::Time::kPausedScale);  // the fade out runs on the real clock
  gui->fadeBlackOut(0.2f);
  // The fade of 0.2 s takes 10 frames; the extra one leaves room for it to finish and hide the
  // object.
  frames(11);
  EXPECT_FLOAT_EQ(fader->color.a, 0.0f);
  EXPECT_FALSE(faderObj->activeSelf());
}

// --- GUIElement --------------------------------------------------------------------------------

// An effect that notes when it starts and lasts a set number of frames.
class NotedEffect : public GUIEffect {
 public:
  // Points to the test's own log and is used without a check, so it must be set before the effect
  // runs or is reset.
  std::vector<std::string>* log = nullptr;
  std::string name;
  int lengthFrames = 1;
  eng::Routine effect() override {
    log->push_back(name + " start " + std::to_string(eng::Time::frameCount()));
    // Each wait takes one frame, so a length of 3 ends three frames after the start, and a length
    // of 0 would end in the same frame.
    for (int i = 0; i < lengthFrames; ++i) co_await eng::nextFrame();
    log->push_back(name + " end " + std::to_string(eng::Time::frameCount()));
  }
  void reset() override { log->push_back(name + " reset"); }
};

TEST_F(EffectsTest, GUIElementRunsSpawnEffectsInTurnAndDisappearEffectsTogether) {
  std::vector<std::string> log;
  scene().beginBuild();
  eng::GameObject* root = scene().create("UIRoot");
  root->add<eng::UIRoot>();
  eng::GameObject* o = scene().create("element", root);
  auto* sp = o->add<eng::Sprite>();
  // Set before endBuild, because the element notes its original alpha during the build.
  sp->alpha = 0.8f;
  auto make = [&](const std::string& name, int length) {
    auto* e = o->add<NotedEffect>();
    e->log = &log;
    e->name = name;
    e->lengthFrames = length;
    return e;
  };
  NotedEffect* a = make("a", 3);
  NotedEffect* b = make("b", 1);
  NotedEffect* c = make("c", 2);
  NotedEffect* d = make("d", 2);
  auto* element = o->add<GUIElement>();
  // The first effect is longer than the second on purpose. If they ran together, b would end
  // before a and the log would come out in another order.
  element->spawnEffects = {a, b};
  element->disappearEffects = {c, d};
  scene().endBuild();
  EXPECT_FLOAT_EQ(element->originalAlpha, 0.8f);
  frames(1);
  const uint64_t f0 = eng::Time::frameCount();
  element->startRoutine(element->spawn());
  frames(14);
  // Asserted, not just expected, because the lines below index into the log.
  ASSERT_EQ(log.size(), 4u) << ::testing::PrintToString(log);
  // Entries end in the frame number, so the text after the last space is read as a number.
  auto frameOf = [](const std::string& entry) { return std::stoull(entry.substr(entry.rfind(' ') + 1)); };
  EXPECT_EQ(log[0].substr(0, 7), "a start");
  EXPECT_EQ(log[1].substr(0, 5), "a end");
  EXPECT_EQ(log[2].substr(0, 7), "b start");
  EXPECT_GE(frameOf(log[0]), f0);
  EXPECT_GE(frameOf(log[2]), frameOf(log[1])) << "b waits for a";
  EXPECT_EQ(a->rect(), &o->transform()) << "Initialize takes the element's rect";

  log.clear();
  element->disappear();
  frames(8);
  ASSERT_EQ(log.size(), 4u) << ::testing::PrintToString(log);
  EXPECT_EQ(log[0].substr(0, 7), "c start");
  EXPECT_EQ(log[1].substr(0, 7), "d start");
  // Equal frame numbers are what tell a joint start from a chain; the order in the log alone would
  // not.
  EXPECT_EQ(frameOf(log[0]), frameOf(log[1])) << "together";

  log.clear();
  // Disabling resets all four effects, spawn effects first, even though each of them has already
  // finished.
  element->setEnabled(false);
  EXPECT_EQ(log, (std::vector<std::string>{"a reset", "b reset", "c reset", "d reset"}));

  element->disappearEffects.clear();
  // The element is still disabled here and no frame runs afterwards, so the alpha must be set
  // within the call itself.
  element->disappear();
  EXPECT_EQ(sp->alpha, 0.0f) << "no disappear effects: gone at once";
}

// --- General -----------------------------------------------------------------------------------

// Records what the pointer feed sends.
class Recorder : public eng::Component, public eng::GestureListener {
 public:
  std::vector<std::string> log;
  std::vector<eng::DragEvent> drags;
  void onEnable() override { scene().registry<eng::GestureListener>().push_back(this); }
  void onDisable() override {
    // The registry holds GestureListener pointers, so this object is cast to that base to match
    // the entry added in onEnable.
    eng::unregisterFrom(scene().registry<eng::GestureListener>(), static_cast<eng::GestureListener*>(this));
  }
  void onTouchDown(eng::Vec2) override { log.push_back("touch down"); }
  void onTouchHeld(eng::Vec2) override { log.push_back("touch held"); }
  void onTouchUp(eng::Vec2) override { log.push_back("touch up"); }
  void onMouseDown(int b, eng::Vec2) override { log.push_back("mouse" + std::to_string(b) + " down"); }
  void onMouseHeld(int b, eng::Vec2) override { log.push_back("mouse" + std::to_string(b) + " held"); }
  void onMouseUp(int b, eng::Vec2) override { log.push_back("mouse" + std::to_string(b) + " up"); }
  void onDrag(const eng::DragEvent& e) override {
    drags.push_back(e);
    log.push_back("drag");
  }
  void onDragEnd(eng::Vec2) override { log.push_back("drag end"); }
};

// One finger's path, a frame at a time: a move after the press drags; a frame held still
// sends no drag and the next move only restarts it; lifting sends one drag end.
TEST(General, DragRulesForOneFinger) {
  using S = General::_InputState;
  struct Frame {
    S state;
    eng::Vec2 pos;
    bool drag;          // a drag event this frame
    eng::Vec2 delta;
    bool dragEnd;
  };
  // The first delta comes in the fourth row: (120, 105) less (110, 100) is (10, 5). The move to
  // 110 before it only set a new starting point, because the finger had been still. The same
  // happens again at 130 after the pause at 125.
  const std::vector<Frame> path = {
      {S::Down, {100, 100}, false, {}, false},
      {S::On, {100, 100}, false, {}, false},  // still at once: the drag is not started
      {S::On, {110, 100}, false, {}, false},  // restarts without a delta
      {S::On, {120, 105}, true, {10, 5}, false},
      {S::On, {125, 105}, true, {5, 0}, false},
      {S::On, {125, 105}, false, {}, false},  // held still in the middle of the drag
      {S::On, {130, 105}, false, {}, false},  // restarts without a delta
      {S::On, {131, 107}, true, {1, 2}, false},
      {S::Up, {131, 107}, false, {}, true},
      {S::Up, {131, 107}, false, {}, false},  // nothing more to end
  };
  struct Sink : eng::GestureListener {
    int drags = 0, ends = 0;
    eng::DragEvent last;
    void onDrag(const eng::DragEvent& e) override {
      ++drags;
      last = e;
    }
    void onDragEnd(eng::Vec2) override { ++ends; }
  } sink;
  // The feed works without a scene here, since feedEvent is handed its listeners directly.
  General feed;
  for (size_t i = 0; i < path.size(); ++i) {
    SCOPED_TRACE(i);
    const Frame& f = path[i];
    // The totals before the event are noted, so each row checks what this one frame sent.
    const int drags = sink.drags, ends = sink.ends;
    feed.feedEvent({General::_InputType::Touch, f.state, f.pos}, {&sink});
    EXPECT_EQ(sink.drags - drags, f.drag ? 1 : 0);
    EXPECT_EQ(sink.ends - ends, f.dragEnd ? 1 : 0);
    if (f.drag) {
      EXPECT_EQ(sink.last.delta, f.delta);
      EXPECT_EQ(sink.last.pos, f.pos);
      // Touch drags carry type 0; the mouse test below shows type 2 for the second button.
      EXPECT_EQ(sink.last.type, 0);
    }
  }
}

TEST_F(EffectsTest, GeneralFeedsTouchesAndMouseButtonsToTheListeners) {
  scene().beginBuild();
  auto* rec = scene().create("listener")->add<Recorder>();
  scene().create("General")->add<General>();
  scene().endBuild();
  frames(1);

  // Two fingers: touch events, no drag.
  input.next.push_back([] {
    eng::Input::touchDown(1, {10, 10});
    eng::Input::touchDown(2, {50, 10});
  });
  frames(1);
  input.next.push_back([] {
    eng::Input::touchMove(1, {30, 10});
    eng::Input::touchMove(2, {80, 10});
  });
  frames(1);
  input.next.push_back([] {
    eng::Input::touchMove(1, {60, 10});
    eng::Input::touchMove(2, {90, 10});
  });
  frames(1);
  input.next.push_back([] {
    eng::Input::touchUp(1, {60, 10});
    eng::Input::touchUp(2, {90, 10});
  });
  frames(2);
  // Both fingers moved twice, which would have been enough for a drag with one finger.
  EXPECT_TRUE(rec->drags.empty());
  EXPECT_EQ(std::count(rec->log.begin(), rec->log.end(), "touch down"), 2);
  EXPECT_EQ(std::count(rec->log.begin(), rec->log.end(), "touch up"), 2);
  EXPECT_GE(std::count(rec->log.begin(), rec->log.end(), "touch held"), 2);

  // The second mouse button drags with type 2, and its release ends the drag.
  rec->log.clear();
  // The input counts buttons from 0, so button 1 is the second one and reaches the listeners as
  // mouse2.
  input.next.push_back([] { eng::Input::mouseDown(1, {200, 200}); });
  frames(1);
  // The move comes in the frame right after the press, with no still frame between, so it drags at
  // once and gives (10, 0).
  input.next.push_back([] { eng::Input::mouseMove({210, 200}); });
  frames(1);
  input.next.push_back([] { eng::Input::mouseMove({230, 190}); });
  frames(1);
  // Released where the last move ended, so there is no third drag, only the button's release and
  // the end of the drag.
  input.next.push_back([] { eng::Input::mouseUp(1, {230, 190}); });
  frames(1);
  ASSERT_EQ(rec->drags.size(), 2u);
  EXPECT_EQ(rec->drags[0].type, 2);
  EXPECT_EQ(rec->drags[0].delta, eng::Vec2(10, 0));
  EXPECT_EQ(rec->drags[1].delta, eng::Vec2(20, -10));
  EXPECT_EQ(rec->log.front(), "mouse2 down");
  EXPECT_EQ(rec->log.back(), "drag end");
  EXPECT_EQ(std::count(rec->log.begin(), rec->log.end(), "mouse2 up"), 1);
}

}  // namespace

// UI toolkit: pointer routing, widget behaviour, alpha, layout on different windows, quads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/ui/Font.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"

using namespace eng;

namespace {

// Drives a real engine with scripted touches and mouse moves, then checks the event log written by
// Probe components, the state of the widgets, and the quads the root builds for drawing. Tests
// place widgets in virtual coordinates centred on the window; down, move and up turn those into
// pixels and queue the event, and step() runs the frame that delivers it. An event queued without
// a following step therefore has no effect. Frames last a fixed 1/60 s, so fades can be checked by
// counting frames.
constexpr double kFrame = 1.0 / 60.0;

// Input for the next frame: the engine clears edges at the start of each frame, so touches
// have to be fed from inside it.
class FeedInput : public InputSource {
 public:
  std::vector<std::function<void()>> pending;
  // The queue is swapped out before anything runs. Each event is delivered once, and one queued
  // from inside a callback waits for the next frame instead of changing the vector being walked.
  void poll() override {
    std::vector<std::function<void()>> now;
    now.swap(pending);
    for (auto& f : now) f();
  }
};

// Writes every pointer event it gets as "<object>.<event>".
class Probe : public Component, public UIEventReceiver {
 public:
  // Has to be set before the first event arrives, since the handlers write through it unchecked;
  // UiTest::probe() does that.
  std::vector<std::string>* log = nullptr;
  // Off by default, so tests about presses do not have to list hover events in their expected
  // logs.
  bool hovers = false;  // hover events too
  void onPress(bool p) override { log->push_back(name() + (p ? ".press" : ".release")); }
  void onClick() override { log->push_back(name() + ".click"); }
  void onDrag(Vec2) override {
    // Logs what lies under the finger, which may differ from the object receiving the drag:
    // "A.drag>B" means A holds the press while the finger is over B.
    GameObject* under = UIRoot::objectUnderTouch();
    log->push_back(name() + ".drag>" + (under ? under->name() : "none"));
  }
  void onHover(bool over) override {
    if (hovers) log->push_back(name() + (over ? ".enter" : ".exit"));
  }
};

class UiTest : public ::testing::Test {
 protected:
  std::vector<std::string> log;  // before the engine: teardown still writes to it
  FeedInput feed;
  Engine engine;
  // Bound from the engine, so it must stay declared after it.
  Scene& scene = engine.scene();
  GameObject* rootObject = nullptr;
  UIRoot* root = nullptr;

  UiTest() {
    // At this size one virtual unit is one pixel, which keeps the expected numbers in most checks
    // easy to read.
    Screen::setSize(1280, 720);
    engine.setInputSource(&feed);
    rootObject = scene.create("ui");
    root = rootObject->add<UIRoot>();
  }
  // The screen size is static and outlives the fixture, so tests that resize the window must not
  // leave their size to the next one.
  ~UiTest() override { Screen::setSize(1280, 720); }

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  // Virtual point to screen pixels (origin bottom-left) for the current Screen size.
  static Vec2 screenOf(Vec2 v) {
    // At 1920x1080 the scale is 1.5, so the virtual point (100, 50) becomes (960 + 150, 540 + 75)
    // = (1110, 615).
    const UiViewport vp = UIRoot::viewport();
    return Vec2(vp.width * 0.5f + v.x * vp.scale, vp.height * 0.5f + v.y * vp.scale);
  }
  void down(int id, Vec2 v) {
    // Converted when queued, not when delivered: a resize between this call and the next step
    // would leave the touch at the old pixel. The same holds for move and up.
    const Vec2 s = screenOf(v);
    feed.pending.push_back([=] { Input::touchDown(id, s); });
  }
  void move(int id, Vec2 v) {
    const Vec2 s = screenOf(v);
    feed.pending.push_back([=] { Input::touchMove(id, s); });
  }
  void up(int id, Vec2 v) {
    const Vec2 s = screenOf(v);
    feed.pending.push_back([=] { Input::touchUp(id, s); });
  }
  // Press and release fall into two frames, always with touch id 0, so a tap should not be mixed
  // with another touch held under that id.
  void tap(Vec2 v) {
    down(0, v);
    step();
    up(0, v);
    step();
  }

  // Creates an object holding one widget. A null parent means the UI root, and the position is
  // local to the parent.
  template <class T>
  T* widget(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size, int depth = 0) {
    GameObject* o = scene.create(name, parent ? parent : rootObject);
    o->transform().setLocalPosition(Vec3(pos, 0.0f));
    T* w = o->add<T>();
    w->size = size;
    w->depth = depth;
    return w;
  }
  // The returned probe shares the fixture's log, so events of several objects end up in one list
  // in the order they were sent.
  Probe* probe(GameObject* o, bool hovers = false) {
    Probe* p = o->add<Probe>();
    p->log = &log;
    p->hovers = hovers;
    return p;
  }
  // A button with a probe but no sprite: it takes touches and logs them, yet adds nothing to the
  // quads.
  Button* button(const std::string& name, Vec2 pos, Vec2 size, int depth = 0, GameObject* parent = nullptr) {
    Button* b = widget<Button>(name, parent, pos, size, depth);
    probe(&b->gameObject());
    return b;
  }
  // Builds from the current state of the widgets without running a frame. The size given here does
  // not change Screen, so tests of other windows set both.
  std::vector<UiQuad> quads(int w = 1280, int h = 720) {
    std::vector<UiQuad> out;
    root->buildQuads(out, w, h);
    return out;
  }
};

// Each component has to be within eps on its own; this is not a distance.
bool nearVec(Vec2 a, Vec2 b, float eps = 0.01f) { return glm::all(glm::lessThan(glm::abs(a - b), Vec2(eps))); }

// --- routing -----------------------------------------------------------------------------

TEST_F(UiTest, UiRoutingPicksTheTopmostLiveWidget) {
  // Two overlapping buttons, each in its own panel; the table changes their order and
  // liveness, and says who gets a tap on the overlap ("" nobody).
  struct Case {
    const char* what;
    int panelA, depthA, panelB, depthB;
    bool bActive, bComponentEnabled, bIsEnabled;
    const char* expected;
  };
  // In the third row A's panel depth 3 beats B's 1, although B's own depth is 100. In the last row
  // B stays on top and swallows the tap, so A beneath it gets nothing either.
  const Case cases[] = {
      {"higher widget depth wins", 0, 1, 0, 2, true, true, true, "B"},
      {"lower widget depth loses", 0, 5, 0, 2, true, true, true, "A"},
      {"panel depth beats widget depth", 3, 0, 1, 100, true, true, true, "A"},
      {"equal depths: the later one is on top", 0, 0, 0, 0, true, true, true, "B"},
      {"an inactive widget never gets it", 0, 1, 0, 2, false, true, true, "A"},
      {"a disabled widget never gets it", 0, 1, 0, 2, true, false, true, "A"},
      {"a widget that is not enabled blocks but gets nothing", 0, 1, 0, 2, true, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* pa = scene.create("PA", rootObject);
    pa->add<Panel>()->depth = c.panelA;
    GameObject* pb = scene.create("PB", rootObject);
    pb->add<Panel>()->depth = c.panelB;
    button("A", Vec2(0.0f), Vec2(200.0f, 100.0f), c.depthA, pa);
    Button* b = button("B", Vec2(50.0f, 0.0f), Vec2(200.0f, 100.0f), c.depthB, pb);
    b->gameObject().setActive(c.bActive);
    b->setEnabled(c.bComponentEnabled);
    b->isEnabled = c.bIsEnabled;
    log.clear();
    // A covers x from -100 to 100 and B from -50 to 150, so x = 60 lies on both.
    tap(Vec2(60.0f, 10.0f));
    const std::string who = c.expected;
    const std::vector<std::string> want =
        who.empty() ? std::vector<std::string>{} : std::vector<std::string>{who + ".press", who + ".release", who + ".click"};
    EXPECT_EQ(log, want);
    // Outside the overlap only A is there.
    log.clear();
    // x = -80 is left of B's edge at -50, so A gets this tap in every row, whatever B's state.
    tap(Vec2(-80.0f, 0.0f));
    EXPECT_EQ(log, (std::vector<std::string>{"A.press", "A.release", "A.click"}));
    // Both branches go, and a frame runs without them, before the next row builds its own A and B
    // in the same place.
    GameObject::destroy(pa);
    GameObject::destroy(pb);
    step();
  }
}

TEST_F(UiTest, UiRoutingPressReleaseClickOrderAcrossFrames) {
  Button* a = button("A", Vec2(0.0f), Vec2(200.0f, 100.0f));
  // Hover logging is switched on for this test because the place of enter and exit among the other
  // events is part of what it checks.
  static_cast<Probe*>(a->gameObject().get<Probe>())->hovers = true;
  std::vector<std::string> clicks;
  a->addOnClick([&] { clicks.push_back("handler"); });

  // The id is neither zero nor the first in a sequence: the root looks touches up by id, not by
  // position in a list.
  down(7, Vec2(10.0f, 0.0f));
  step();
  EXPECT_EQ(log, (std::vector<std::string>{"A.enter", "A.press"}));
  EXPECT_TRUE(a->isPressed());
  EXPECT_EQ(root->pressedObject(7), &a->gameObject());
  step(3);  // holding still sends nothing
  EXPECT_EQ(log.size(), 2u);
  up(7, Vec2(10.0f, 0.0f));
  step();
  // Exit comes last: the finger is gone after the lift, so the hover ends once release and click
  // have been sent.
  EXPECT_EQ(log, (std::vector<std::string>{"A.enter", "A.press", "A.release", "A.click", "A.exit"}));
  EXPECT_EQ(clicks, std::vector<std::string>{"handler"});
  EXPECT_FALSE(a->isPressed());
  EXPECT_EQ(root->pressedObject(7), nullptr);

  // Down and up within one frame is still a whole tap.
  log.clear();
  // The pixel (640, 360) is the centre of the 1280x720 window, where A lies. Both events arrive in
  // one poll, and the order of callbacks must match the slow tap above.
  feed.pending.push_back([] {
    Input::touchDown(3, Vec2(640.0f, 360.0f));
    Input::touchUp(3, Vec2(640.0f, 360.0f));
  });
  step();
  EXPECT_EQ(log, (std::vector<std::string>{"A.enter", "A.press", "A.release", "A.click", "A.exit"}));
}

TEST_F(UiTest, UiRoutingPressThatLeavesGetsReleaseButNoClick) {
  Button* a = button("A", Vec2(0.0f), Vec2(200.0f, 100.0f));
  int clicks = 0;
  a->addOnClick([&] { ++clicks; });
  down(1, Vec2(0.0f));
  step();
  move(1, Vec2(400.0f, 0.0f));  // off the button, onto nothing
  step();
  // The button is still held here; only its look has changed. The release is logged when the
  // finger lifts, not when it leaves.
  EXPECT_EQ(a->state(), Button::State::Normal) << "a press that slid off does not look pressed";
  up(1, Vec2(400.0f, 0.0f));
  step();
  EXPECT_EQ(log, (std::vector<std::string>{"A.press", "A.drag>none", "A.release"}));
  EXPECT_EQ(clicks, 0);

  // Sliding back on before lifting clicks again.
  log.clear();
  down(1, Vec2(0.0f));
  step();
  move(1, Vec2(400.0f, 0.0f));
  step();
  move(1, Vec2(20.0f, 0.0f));
  step();
  up(1, Vec2(20.0f, 0.0f));
  step();
  // What counts for the click is where the finger lifts, not whether it stayed on the button all
  // the way.
  EXPECT_EQ(log, (std::vector<std::string>{"A.press", "A.drag>none", "A.drag>A", "A.release", "A.click"}));
}

TEST_F(UiTest, UiRoutingDragFromOneWidgetOntoAnother) {
  // The steering buttons' case: the finger goes down on A and slides over B.
  Button* a = button("A", Vec2(-150.0f, 0.0f), Vec2(200.0f, 200.0f));
  Button* b = button("B", Vec2(150.0f, 0.0f), Vec2(200.0f, 200.0f));
  static_cast<Probe*>(b->gameObject().get<Probe>())->hovers = true;
  down(4, Vec2(-150.0f, 0.0f));
  step();
  // A reaches from x = -250 to -50, so this first move is still on A and logs "A.drag>A".
  move(4, Vec2(-60.0f, 0.0f));
  step();
  move(4, Vec2(150.0f, 0.0f));
  step();
  // Hover follows the finger while the press stays with the object it began on, so the two queries
  // give different objects for the same touch.
  EXPECT_EQ(root->hoveredObject(4), &b->gameObject());
  EXPECT_EQ(UIRoot::objectUnderTouch(4), &b->gameObject());
  EXPECT_EQ(root->pressedObject(4), &a->gameObject());
  up(4, Vec2(150.0f, 0.0f));
  step();
  EXPECT_EQ(log, (std::vector<std::string>{"A.press", "A.drag>A", "B.enter", "A.drag>B", "A.release", "B.exit"}))
      << "B is only hovered: no press, no click";
  EXPECT_FALSE(a->isPressed());
  EXPECT_FALSE(b->isPressed());
}

TEST_F(UiTest, UiRoutingTwoFingersAreIndependent) {
  Button* gas = button("Gas", Vec2(400.0f, -200.0f), Vec2(150.0f, 150.0f));
  Button* left = button("Left", Vec2(-400.0f, -200.0f), Vec2(150.0f, 150.0f));
  // Both touches go down in the same frame, and each must find its own button.
  down(1, Vec2(400.0f, -200.0f));
  down(2, Vec2(-400.0f, -200.0f));
  step();
  EXPECT_TRUE(gas->isPressed());
  EXPECT_TRUE(left->isPressed());
  EXPECT_EQ(root->pressedObject(1), &gas->gameObject());
  EXPECT_EQ(root->pressedObject(2), &left->gameObject());
  // The steering finger slides while the gas finger holds.
  move(2, Vec2(-390.0f, -200.0f));
  step();
  // Left gets its click while the other finger is still down, so the end of one touch must not
  // disturb the other.
  up(2, Vec2(-390.0f, -200.0f));
  step();
  EXPECT_TRUE(gas->isPressed());
  EXPECT_FALSE(left->isPressed());
  up(1, Vec2(400.0f, -200.0f));
  step();
  EXPECT_EQ(log, (std::vector<std::string>{"Gas.press", "Left.press", "Left.drag>Left", "Left.release", "Left.click",
                                           "Gas.release", "Gas.click"}));
}

TEST_F(UiTest, UiRoutingSurvivesAHandlerThatSwitchesTheRootOff) {
  Button* a = button("A", Vec2(-200.0f, 0.0f), Vec2(150.0f, 150.0f));
  Button* b = button("B", Vec2(200.0f, 0.0f), Vec2(150.0f, 150.0f));
  // The handler runs while the root is still delivering touch 2, and touch 1 is still held on A at
  // that moment.
  b->addOnClick([&] { rootObject->setActive(false); });
  down(1, Vec2(-200.0f, 0.0f));
  down(2, Vec2(200.0f, 0.0f));
  step();
  up(2, Vec2(200.0f, 0.0f));
  step();
  // Switching the root off lets go of everything it held.
  EXPECT_FALSE(a->isPressed());
  EXPECT_EQ(root->pressedObject(1), nullptr);
  rootObject->setActive(true);
  // The finger lifts right over A with the root active again, which would be a click if the old
  // press had been kept.
  up(1, Vec2(-200.0f, 0.0f));
  step();
  EXPECT_EQ(std::count(log.begin(), log.end(), "A.click"), 0) << "a touch that was let go cannot click later";
}

TEST_F(UiTest, UiRoutingReleaseReachesAButtonDisabledMeanwhile) {
  Button* a = button("A", Vec2(0.0f), Vec2(200.0f, 100.0f));
  down(1, Vec2(0.0f));
  step();
  // Disabled between press and lift. The release must still arrive, or whoever reacted to the
  // press would stay in the pressed state.
  a->isEnabled = false;
  up(1, Vec2(0.0f));
  step();
  EXPECT_EQ(log, (std::vector<std::string>{"A.press", "A.release"})) << "released, never clicked";
  log.clear();
  // A fresh tap, in contrast, gets neither press nor release, since the button was already off
  // when the finger came down.
  tap(Vec2(0.0f));
  EXPECT_TRUE(log.empty());
}

TEST_F(UiTest, UiRoutingMouseHoverWithoutTouches) {
  Button* a = button("A", Vec2(0.0f), Vec2(200.0f, 100.0f));
  static_cast<Probe*>(a->gameObject().get<Probe>())->hovers = true;
  step();
  EXPECT_TRUE(log.empty()) << "the mouse has not moved yet";
  // The window centre, on the button. The second move to (10, 10) is near the bottom-left corner,
  // far away from it.
  feed.pending.push_back([] { Input::mouseMove(Vec2(640.0f, 360.0f)); });
  step();
  EXPECT_TRUE(a->isHovered());
  EXPECT_EQ(a->state(), Button::State::Hover);
  feed.pending.push_back([] { Input::mouseMove(Vec2(10.0f, 10.0f)); });
  step();
  EXPECT_FALSE(a->isHovered());
  EXPECT_EQ(log, (std::vector<std::string>{"A.enter", "A.exit"}));
}

// --- widgets ------------------------------------------------------------------------------

TEST_F(UiTest, UiButtonTintsItsSpriteByState) {
  Button* a = button("A", Vec2(0.0f), Vec2(200.0f, 100.0f));
  // The sprite sits on the button's own object, and the button colours it through its tint.
  Sprite* face = a->gameObject().add<Sprite>();
  face->size = a->size;
  // With no fade the tint can be compared exactly right after the state changes.
  a->fadeTime = 0.0f;
  down(1, Vec2(0.0f));
  step(2);
  EXPECT_EQ(face->tint, a->style.pressed);
  up(1, Vec2(0.0f));
  step(2);
  EXPECT_EQ(face->tint, a->style.normal);
  a->isEnabled = false;
  step();
  EXPECT_EQ(face->tint, a->style.disabled);

  // With a fade, the tint arrives after fadeTime of real time, not at once.
  a->isEnabled = true;
  a->fadeTime = 0.5f;
  // 40 frames are about 0.67 s, longer than the fade of 0.5 s, so the change from disabled to
  // normal is complete before the press.
  step(40);
  ASSERT_EQ(face->tint, a->style.normal);
  down(1, Vec2(0.0f));
  // Two frames are about 0.03 s, a small part of the fade. With the 30 below it makes 32 frames,
  // or 0.53 s, just past its end.
  step(2);
  EXPECT_NE(face->tint, a->style.pressed);
  step(30);
  EXPECT_EQ(face->tint, a->style.pressed);
}

TEST_F(UiTest, UiSliderFollowsTheFinger) {
  Slider* s = widget<Slider>("S", nullptr, Vec2(0.0f), Vec2(400.0f, 40.0f));
  std::vector<float> changes;
  s->onChange.push_back([&](float v) { changes.push_back(v); });
  struct Step {
    const char* what;
    float x;
    float value;
  };
  // The track runs from x = -200 to 200, so the value is (x + 200) / 400: -100 gives 0.25 and 100
  // gives 0.75. 320 would give 1.3 and is clamped to 1.
  const Step path[] = {
      {"press jumps to the touch", -100.0f, 0.25f},
      {"drag follows", 100.0f, 0.75f},
      {"past the end clamps", 320.0f, 1.0f},
      {"back past the start clamps", -500.0f, 0.0f},
      {"and back inside", 0.0f, 0.5f},
  };
  down(1, Vec2(path[0].x, 0.0f));
  step();
  EXPECT_NEAR(s->value(), path[0].value, 1e-5f) << path[0].what;
  for (size_t i = 1; i < std::size(path); ++i) {
    // The slider keeps following after the finger has left its rectangle, as the moves to 320 and
    // -500 show.
    move(1, Vec2(path[i].x, 5.0f));
    step();
    EXPECT_NEAR(s->value(), path[i].value, 1e-5f) << path[i].what;
  }
  // Lifted where the last move ended, so the release adds no sixth change.
  up(1, Vec2(0.0f));
  step();
  EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f, 1.0f, 0.0f, 0.5f}));

  // Steps snap; a value that does not change does not notify.
  s->steps = 5;
  changes.clear();
  tap(Vec2(-60.0f, 0.0f));  // 0.35 of the way: nearest step 0.25
  EXPECT_NEAR(s->value(), 0.25f, 1e-5f);
  tap(Vec2(-80.0f, 0.0f));  // 0.3: still 0.25
  // The first tap moves the value from 0.5 to 0.25 and notifies; the second snaps to the same 0.25
  // and stays silent.
  EXPECT_EQ(changes, std::vector<float>{0.25f});

  s->setValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_NEAR(s->value(), 0.25f, 1e-5f) << "NaN is refused";
}

TEST_F(UiTest, UiToggleGroupActsAsRadioButtons) {
  Toggle* t1 = widget<Toggle>("T1", nullptr, Vec2(-200.0f, 0.0f), Vec2(60.0f));
  Toggle* t2 = widget<Toggle>("T2", nullptr, Vec2(0.0f, 0.0f), Vec2(60.0f));
  // T3 gets a parent of its own, so it can become inactive through the parent without being
  // switched off itself.
  GameObject* hidden = scene.create("hidden", rootObject);
  Toggle* t3 = widget<Toggle>("T3", hidden, Vec2(200.0f, 0.0f), Vec2(60.0f));
  Toggle* solo = widget<Toggle>("Solo", nullptr, Vec2(0.0f, -200.0f), Vec2(60.0f));
  Sprite* mark = widget<Sprite>("mark", &solo->gameObject(), Vec2(0.0f), Vec2(30.0f));
  solo->checkmark = mark;
  // Solo is left out and keeps its default group, which makes it a plain on/off toggle.
  for (Toggle* t : {t1, t2, t3}) t->group = 1;
  std::vector<std::string> changes;
  for (Toggle* t : {t1, t2, t3})
    t->onChange.push_back([&changes, t](bool on) { changes.push_back(t->name() + (on ? "+" : "-")); });
  // Switched on while its parent is still active; the log is cleared afterwards so that only the
  // taps are recorded.
  t3->setValue(true);
  hidden->setActive(false);  // an inactive member of the group must still be switched off
  changes.clear();

  tap(Vec2(-200.0f, 0.0f));
  EXPECT_TRUE(t1->value());
  EXPECT_FALSE(t3->value());
  // The member that was on reports first, then the new one, so listeners do not hear of two being
  // on at once.
  EXPECT_EQ(changes, (std::vector<std::string>{"T3-", "T1+"}));
  tap(Vec2(0.0f, 0.0f));
  EXPECT_FALSE(t1->value());
  EXPECT_TRUE(t2->value());
  changes.clear();
  tap(Vec2(0.0f, 0.0f));
  EXPECT_TRUE(t2->value()) << "clicking the one that is on keeps it on";
  EXPECT_TRUE(changes.empty());

  // Outside a group a toggle flips, and drives its check mark's alpha.
  tap(Vec2(0.0f, -200.0f));
  EXPECT_TRUE(solo->value());
  EXPECT_FLOAT_EQ(mark->alpha, 1.0f);
  tap(Vec2(0.0f, -200.0f));
  EXPECT_FALSE(solo->value());
  EXPECT_FLOAT_EQ(mark->alpha, 0.0f);
  EXPECT_TRUE(t2->value()) << "other groups are untouched";
}

TEST_F(UiTest, UiLabelFollowsTheLanguage) {
  ASSERT_TRUE(Localization::get().loadFromString(R"({"English": {"go": "GO!"}, "Turkish": {"go": "BAŞLA"}})"));
  Localization::get().setLanguage("English");
  Label* l = widget<Label>("L", nullptr, Vec2(0.0f), Vec2(0.0f));
  l->setKey("go");
  // The text is looked up as soon as the key is set, without a frame. After a change of language
  // the test runs one before it reads the label.
  EXPECT_EQ(l->text(), "GO!");
  Localization::get().setLanguage("Turkish");
  step();
  EXPECT_EQ(l->text(), "BAŞLA");
  // Replaces the key's text for good: the switch back to English must not bring "GO!" back.
  l->setText("3");  // code-written text wins from now on
  Localization::get().setLanguage("English");
  step();
  EXPECT_EQ(l->text(), "3");
}

// --- alpha, layout and quads ------------------------------------------------------------

TEST_F(UiTest, UiAlphaMultipliesThroughPanelsAndWidgets) {
  GameObject* p = scene.create("P", rootObject);
  Panel* panel = p->add<Panel>();
  panel->alpha = 0.5f;
  Sprite* onPanel = p->add<Sprite>();  // same object as the panel: its alpha counts once
  Sprite* child = widget<Sprite>("child", p, Vec2(0.0f), Vec2(10.0f));
  child->alpha = 0.8f;
  child->color.a = 0.5f;  // colour alpha is the widget's own, not passed down
  Sprite* grandChild = widget<Sprite>("grand", &child->gameObject(), Vec2(0.0f), Vec2(10.0f));
  // The child has 0.5 * 0.8 = 0.4. The grandchild inherits that 0.4 and not the 0.2 which the
  // child is drawn with after its colour alpha of 0.5.
  EXPECT_FLOAT_EQ(panel->effectiveAlpha(), 0.5f);
  EXPECT_FLOAT_EQ(onPanel->effectiveAlpha(), 0.5f);
  EXPECT_FLOAT_EQ(child->effectiveAlpha(), 0.4f);
  EXPECT_FLOAT_EQ(grandChild->effectiveAlpha(), 0.4f);
  std::vector<UiQuad> q = quads();
  // One quad for each sprite; the panel itself draws nothing. They come parent first: onPanel,
  // child, grandchild.
  ASSERT_EQ(q.size(), 3u);
  EXPECT_FLOAT_EQ(q[0].color.a, 0.5f);
  EXPECT_FLOAT_EQ(q[1].color.a, 0.2f);
  EXPECT_FLOAT_EQ(q[2].color.a, 0.4f);

  // A fade of the panel from its current alpha; at zero nothing is drawn.
  tweenAlpha(panel, 0.0f, TweenParams{0.5f});
  // 15 frames are 0.25 s, half of the fade, so alpha has gone from 0.5 to 0.25. One frame changes
  // it by about 0.017, which the tolerance covers.
  step(15);
  EXPECT_NEAR(panel->alpha, 0.25f, 0.02f);
  // 35 frames in all are 0.58 s, past the end of the fade, so alpha rests at exactly zero.
  step(20);
  EXPECT_FLOAT_EQ(panel->alpha, 0.0f);
  EXPECT_TRUE(quads().empty());
}

TEST_F(UiTest, UiLayoutMapsToWindowsOfAnyAspect) {
  widget<Sprite>("S", nullptr, Vec2(100.0f, 50.0f), Vec2(200.0f, 100.0f));
  Sprite* right = widget<Sprite>("R", nullptr, Vec2(600.0f, -300.0f), Vec2(80.0f));
  // Positions are given for a window 1280 units wide: 600 plus half the width of 40 is 640, the
  // right edge. The anchor shifts the widget along when the window is wider.
  right->anchor = Anchor::Right;
  Sprite* left = widget<Sprite>("L", nullptr, Vec2(-600.0f, 300.0f), Vec2(80.0f));
  left->anchor = Anchor::TopLeft;
  // An anchored panel holding an anchored child: the child's shift must not add to the panel's.
  Panel* hud = widget<Panel>("hud", nullptr, Vec2(0.0f), Vec2(10.0f));
  hud->anchor = Anchor::Right;
  Sprite* nested = widget<Sprite>("N", &hud->gameObject(), Vec2(600.0f, 0.0f), Vec2(80.0f));
  nested->anchor = Anchor::BottomRight;
  Button* edgeButton = button("E", Vec2(600.0f, 200.0f), Vec2(80.0f));
  edgeButton->anchor = Anchor::Right;

  struct Case {
    int w, h;
    float virtualWidth;
    Vec2 sMin, sMax;  // window pixels of S
    float rightTop;   // window y of R's top edge
  };
  // The virtual height stays 720. At 2340x1080 the scale is 1.5 and the width 2340 / 1.5 = 1560. S
  // spans x from 0 to 200, hence 1170 to 1470. R's top is at -300 + 40 = -260, which is 360 + 260
  // = 620 units below the window's top, or 930 pixels.
  const Case cases[] = {
      {1280, 720, 1280.0f, {640.0f, 260.0f}, {840.0f, 360.0f}, 620.0f},
      {1920, 1080, 1280.0f, {960.0f, 390.0f}, {1260.0f, 540.0f}, 930.0f},
      {2340, 1080, 1560.0f, {1170.0f, 390.0f}, {1470.0f, 540.0f}, 930.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Screen::setSize(c.w, c.h);
    EXPECT_FLOAT_EQ(root->virtualWidth(), c.virtualWidth);
    const std::vector<UiQuad> q = quads(c.w, c.h);
    // The panel and the button without a sprite add no quads, so the indexes below refer to
    // sprites only.
    ASSERT_EQ(q.size(), 4u);  // S, R, L, N in creation order
    EXPECT_TRUE(nearVec(q[0].min, c.sMin)) << q[0].min.x << "," << q[0].min.y;
    EXPECT_TRUE(nearVec(q[0].max, c.sMax)) << q[0].max.x << "," << q[0].max.y;
    EXPECT_NEAR(q[1].max.x, static_cast<float>(c.w), 0.01f) << "right-anchored stays on the right edge";
    EXPECT_NEAR(q[1].min.y, c.rightTop, 0.01f);
    EXPECT_NEAR(q[2].min.x, 0.0f, 0.01f) << "left-anchored stays on the left edge";
    // At 1560 units each side gains 140. N's right edge must be at 640 + 140 = 780; adding the
    // panel's shift as well would push it out to 920.
    EXPECT_NEAR(q[3].max.x, static_cast<float>(c.w), 0.01f) << "nested anchors do not add up";
    // A touch just inside the right edge hits the anchored button there.
    log.clear();
    // Touches count y from the bottom, while quads count it from the top. The button's centre is
    // 200 units above the middle, so at 1080 this gives 540 + 300 = 840.
    const float y = static_cast<float>(c.h) * 0.5f + 200.0f * static_cast<float>(c.h) / 720.0f;
    // Capturing by reference works because the step below runs the callback while c and y are
    // still in scope.
    feed.pending.push_back([&] { Input::touchDown(9, Vec2(static_cast<float>(c.w) - 5.0f, y)); });
    step();
    feed.pending.push_back([&] { Input::touchUp(9, Vec2(static_cast<float>(c.w) - 5.0f, y)); });
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"E.press", "E.release", "E.click"}));
  }
}

TEST_F(UiTest, UiQuadsFollowDrawOrderAndSkipHiddenWidgets) {
  const Vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
  // Created first but with the highest depth, so it is drawn last. B and C share a depth and keep
  // their order of creation: green, blue, red.
  Sprite* a = widget<Sprite>("A", nullptr, Vec2(0.0f), Vec2(10.0f), 3);
  a->color = red;
  Sprite* b = widget<Sprite>("B", nullptr, Vec2(0.0f), Vec2(10.0f), 1);
  b->color = green;
  Sprite* c = widget<Sprite>("C", nullptr, Vec2(0.0f), Vec2(10.0f), 1);
  c->color = blue;
  // Depth 9 would put these after the others if they were drawn, so a wrong quad would change the
  // count.
  widget<Sprite>("inactive", nullptr, Vec2(0.0f), Vec2(10.0f), 9)->gameObject().setActive(false);
  widget<Sprite>("disabled", nullptr, Vec2(0.0f), Vec2(10.0f), 9)->setEnabled(false);
  GameObject* off = scene.create("offParent", rootObject);
  // This sprite is active and enabled itself; only its parent is off.
  widget<Sprite>("underInactive", off, Vec2(0.0f), Vec2(10.0f), 9);
  off->setActive(false);
  std::vector<UiQuad> q = quads();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].color, green);
  EXPECT_EQ(q[1].color, blue);
  EXPECT_EQ(q[2].color, red);

  // A clipping panel hands its window rect to everything inside it.
  GameObject* clipObj = scene.create("clip", rootObject);
  clipObj->transform().setLocalPosition(Vec3(0.0f, 0.0f, 0.0f));
  Panel* clip = clipObj->add<Panel>();
  clip->size = Vec2(200.0f, 100.0f);
  clip->clipping = true;
  // Deeper than the sprites above, so the clipped sprite comes last, at index 3.
  clip->depth = 10;
  Sprite* inside = widget<Sprite>("in", clipObj, Vec2(50.0f, 0.0f), Vec2(400.0f, 40.0f));
  (void)inside;
  q = quads();
  ASSERT_EQ(q.size(), 4u);
  // The panel is 200 by 100 around the window's centre at (640, 360): x runs from 540 to 740 and y
  // from 310 to 410.
  EXPECT_EQ(q[3].clip, Vec4(540.0f, 310.0f, 740.0f, 410.0f));
  EXPECT_EQ(q[0].clip, Vec4(0.0f)) << "widgets outside the panel are not clipped";
  // Touches outside the clip rect do not reach clipped content.
  inside->raycastTarget = true;
  probe(&inside->gameObject());
  // The sprite reaches from x = -150 to 250 and the panel only to 100, so 220 is on the sprite but
  // cut off, while 90 is inside both. Only the second tap may appear in the log.
  tap(Vec2(220.0f, 0.0f));  // on the sprite but outside the panel
  tap(Vec2(90.0f, 0.0f));
  EXPECT_EQ(log, (std::vector<std::string>{"in.press", "in.release", "in.click"}));
}

TEST_F(UiTest, UiShapesProgressAndScaleProduceTheRightQuads) {
  Sprite* ring = widget<Sprite>("ring", nullptr, Vec2(0.0f), Vec2(64.0f));
  ring->shape = SpriteShape::Ring;
  Sprite* circle = widget<Sprite>("circle", nullptr, Vec2(0.0f), Vec2(64.0f, 40.0f));
  circle->shape = SpriteShape::Circle;
  Sprite* fill = widget<Sprite>("fill", nullptr, Vec2(0.0f), Vec2(300.0f, 20.0f));
  ProgressBar* driven = widget<ProgressBar>("driven", nullptr, Vec2(0.0f), Vec2(300.0f, 20.0f));
  // With a separate fill sprite the bar only resizes that sprite, so it has no quads of its own.
  driven->fill = fill;
  driven->setValue(0.25f);
  ProgressBar* own = widget<ProgressBar>("own", nullptr, Vec2(0.0f), Vec2(306.0f, 26.0f));
  own->padding = 3.0f;
  own->setValue(0.5f);

  std::vector<UiQuad> q = quads();
  ASSERT_EQ(q.size(), 5u);  // ring, circle, fill; the driven bar draws nothing; own: 2
  ASSERT_NE(q[0].texture, nullptr);
  const Texture& t = *q[0].texture;
  // Four bytes per pixel with alpha as the fourth. Row 2 at half the width is close to the top
  // edge, where the ring is solid.
  auto alphaAt = [&t](int x, int y) { return t.rgba[static_cast<size_t>((y * t.width + x) * 4 + 3)]; };
  EXPECT_EQ(alphaAt(t.width / 2, t.height / 2), 0) << "a ring is hollow";
  EXPECT_EQ(alphaAt(t.width / 2, 2), 255) << "and solid at its rim";
  EXPECT_EQ(q[1].texture, nullptr);
  // The radius is half the shorter side, 40 / 2, so a sprite that is not square becomes a pill.
  EXPECT_FLOAT_EQ(q[1].cornerRadius, 20.0f) << "a circle is a fully rounded quad";
  EXPECT_FLOAT_EQ(q[2].max.x - q[2].min.x, 75.0f);
  // The texture range shrinks together with the width, 300 * 0.25 = 75, so a picture is cut off
  // and not squeezed.
  EXPECT_FLOAT_EQ(q[2].uvMax.x, 0.25f);
  // The padding on both sides leaves 306 - 6 = 300 units, and half of that is filled. Index 3 is
  // the bar's background and index 4 its fill.
  EXPECT_FLOAT_EQ(q[4].max.x - q[4].min.x, 150.0f);
  EXPECT_FLOAT_EQ(q[4].min.x, q[3].min.x + 3.0f);

  // The same shape is generated once.
  Sprite* ring2 = widget<Sprite>("ring2", nullptr, Vec2(0.0f), Vec2(32.0f));
  ring2->shape = SpriteShape::Ring;
  q = quads();
  // Compares pointers: the second ring has another size and still shares the texture of the first.
  EXPECT_EQ(q.back().texture, q[0].texture);

  // Scaling an object scales its widgets about the object's position.
  GameObject* holder = scene.create("holder", rootObject);
  holder->transform().setLocalPosition(Vec3(100.0f, 0.0f, 0.0f));
  holder->transform().setLocalScale(Vec3(2.0f));
  widget<Sprite>("scaled", holder, Vec2(10.0f, 0.0f), Vec2(20.0f));
  q = quads();
  // The scale of 2 turns the offset of 10 into 20 and the half size of 10 into 20. Around the
  // holder at x = 100 the sprite covers 100 to 140, and vertically 360 - 20 to 360 + 20.
  EXPECT_TRUE(nearVec(q.back().min, Vec2(640.0f + 100.0f, 340.0f)));
  EXPECT_TRUE(nearVec(q.back().max, Vec2(640.0f + 140.0f, 380.0f)));
}

TEST_F(UiTest, UiLabelDrawsCentredGlyphs) {
  if (!Font::ui().ok()) GTEST_SKIP() << "the UI font is not installed";
  Label* l = widget<Label>("L", nullptr, Vec2(-200.0f, 100.0f), Vec2(0.0f));
  // The colour tags take no quads of their own, so four letters give four quads.
  l->setText("[FF0000]MM[-]MM");
  l->fontSize = 40.0f;
  const Vec2 printed = l->printedSize();
  EXPECT_GT(printed.x, 0.0f);
  EXPECT_NEAR(l->worldRect().center().x, -200.0f, 0.01f);
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(w));
    Screen::setSize(w, h);
    const std::vector<UiQuad> q = quads(w, h);
    ASSERT_EQ(q.size(), 4u);
    // The bounds start inside out, so the first glyph sets both of them.
    Vec2 lo(1e9f), hi(-1e9f);
    for (const UiQuad& g : q) {
      lo = glm::min(lo, g.min);
      hi = glm::max(hi, g.max);
    }
    const float s = static_cast<float>(h) / 720.0f;
    const Vec2 centre((lo + hi) * 0.5f);
    // Everything scales with the window height, tolerances included. Across, the ink is close to
    // centred; vertically there is more room, since capital letters need not sit in the middle of
    // the line.
    EXPECT_NEAR(centre.x, static_cast<float>(w) * 0.5f - 200.0f * s, 3.0f * s);
    EXPECT_NEAR(centre.y, static_cast<float>(h) * 0.5f - 100.0f * s, 8.0f * s);
    // Ink is a little narrower than the advance widths (side bearings).
    EXPECT_LE(hi.x - lo.x, printed.x * s + 1.0f);
    EXPECT_GE(hi.x - lo.x, printed.x * s * 0.9f);
    // The first letter is inside the red tag, the last one follows the closing tag and is back to
    // the label's white.
    EXPECT_EQ(q[0].color, Vec4(1, 0, 0, 1));
    EXPECT_EQ(q[3].color, Vec4(1.0f));
  }
}

}  // namespace

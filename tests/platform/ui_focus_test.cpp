// Keyboard and controller focus of the UI toolkit: where it starts, how the arrows move it,
// Enter pressing, sliders taking Left and Right, and a covering dialog taking the focus away.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"
#include "../support/feed_input.h"

namespace {

using KeyFeed = test_support::FeedInput;

// Drives a real engine frame by frame with scripted key events and checks which object the root
// reports as focused. The fixture lays out a column of buttons and a slider for each test, and
// key() queues a press and a release on the feed, each delivered by its own frame. Button clicks
// append a name to one shared list, so a test sees both who was clicked and how often.
class UiFocusTest : public ::testing::Test {
 protected:
  UiFocusTest() {
    engine.setInputSource(&feed);
    eng::Scene& s = engine.scene();
    s.beginBuild();
    rootObj = s.create("UIRoot");
    root = rootObj->add<eng::UIRoot>();
    root->keyboardFocus = true;
    // A column of three buttons and a slider to the right of the middle one.
    top = button("top", {0, 150});
    middle = button("middle", {0, 0});
    bottom = button("bottom", {0, -150});
    eng::GameObject* so = s.create("slider", rootObj);
    so->transform().setLocalPosition({400, 0, 0});
    slider = so->add<eng::Slider>();
    slider->size = {300, 60};
    slider->raycastTarget = true;
    slider->setValue(0.5f, false);
    s.endBuild();
    // One frame runs before any key is sent, because the first test reads the initial focus
    // without any input of its own.
    frames(1);
  }
  eng::GameObject* button(const std::string& name, eng::Vec2 at) {
    eng::GameObject* o = engine.scene().create(name, rootObj);
    o->transform().setLocalPosition({at.x, at.y, 0});
    auto* b = o->add<eng::Button>();
    b->size = {300, 100};
    b->raycastTarget = true;
    // The name is captured by value: the parameter is a reference that may be gone long before the
    // click arrives.
    b->addOnClick([this, name] { clicks.push_back(name); });
    return o;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(0.02);
  }
  // Press and release go into separate frames, so two calls in a row count as two presses. Each
  // call advances the engine by 0.04 s.
  void key(eng::Key k) {
    feed.next.push_back([k] { eng::Input::keyDown(k); });
    frames(1);
    feed.next.push_back([k] { eng::Input::keyUp(k); });
    frames(1);
  }

  eng::Engine engine;
  KeyFeed feed;
  eng::GameObject* rootObj = nullptr;
  eng::UIRoot* root = nullptr;
  eng::GameObject *top = nullptr, *middle = nullptr, *bottom = nullptr;
  eng::Slider* slider = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(UiFocusTest, StartsTopmostAndTheArrowsMoveAlongRowsAndColumns) {
  EXPECT_EQ(root->focusedObject(), top);
  EXPECT_TRUE(root->focusShown());
  struct Step {
    eng::Key key;
    const char* expected;
  };
  // The third Down finds nothing below the bottom button and leaves the focus there. Up from the
  // slider skips the middle button, which is at the same height, and the last Left has nothing to
  // its left.
  const Step steps[] = {{eng::Key::Down, "middle"}, {eng::Key::Down, "bottom"}, {eng::Key::Down, "bottom"},
                        {eng::Key::Up, "middle"},   {eng::Key::Right, "slider"},
                        // Only the top button lies above the slider, however far aside.
                        {eng::Key::Up, "top"},      {eng::Key::Left, "top"}};
  for (const Step& st : steps) {
    key(st.key);
    ASSERT_NE(root->focusedObject(), nullptr);
    EXPECT_EQ(root->focusedObject()->name(), st.expected);
  }
}

TEST_F(UiFocusTest, EnterClicksTheFocusedButtonAndSlidersTakeLeftAndRight) {
  key(eng::Key::Down);
  key(eng::Key::Enter);
  EXPECT_EQ(clicks, std::vector<std::string>{"middle"});
  key(eng::Key::Right);
  ASSERT_EQ(root->focusedObject(), &slider->gameObject());
  key(eng::Key::Right);
  // One press moves the slider by 0.1, from 0.5 to 0.6. The two Lefts below then bring it to 0.4.
  EXPECT_NEAR(slider->value(), 0.6f, 1e-5f);
  key(eng::Key::Left);
  key(eng::Key::Left);
  EXPECT_NEAR(slider->value(), 0.4f, 1e-5f);
  EXPECT_EQ(root->focusedObject(), &slider->gameObject()) << "Left and Right stay on the slider";
}

TEST_F(UiFocusTest, ACoveringDialogTakesTheFocusToItsPriorityButtonAndGivesItBack) {
  // Moves the focus off its starting place, so that returning to the middle button differs from
  // starting over at the top one.
  key(eng::Key::Down);
  ASSERT_EQ(root->focusedObject(), middle);
  eng::Scene& s = engine.scene();
  eng::GameObject* dialog = s.create("dialog", rootObj);
  auto* panel = dialog->add<eng::Panel>();
  panel->depth = 10;
  panel->raycastTarget = true;  // blocks everything beneath
  eng::GameObject* ok = s.create("ok", dialog);
  // Placed below the bottom button, so Up would have a target if the covered buttons still
  // counted.
  ok->transform().setLocalPosition({-200, -250, 0});
  auto* b = ok->add<eng::Button>();
  b->size = {200, 80};
  b->raycastTarget = true;
  b->focusPriority = 1;
  b->addOnClick([this] { clicks.push_back("ok"); });
  frames(1);
  EXPECT_EQ(root->focusedObject(), ok);
  key(eng::Key::Up);
  EXPECT_EQ(root->focusedObject(), ok) << "the covered buttons are out of reach";
  key(eng::Key::Enter);
  EXPECT_EQ(clicks, std::vector<std::string>{"ok"});
  dialog->setActive(false);
  frames(1);
  EXPECT_EQ(root->focusedObject(), middle) << "back where it was before the dialog";
}

TEST_F(UiFocusTest, TheMouseHidesTheRingUntilTheNextArrow) {
  feed.next.push_back([] { eng::Input::mouseMove({5, 5}); });
  frames(1);
  EXPECT_FALSE(root->focusShown());
  // The focus is on the top button, so a click here would show up in the list.
  key(eng::Key::Enter);
  EXPECT_TRUE(clicks.empty()) << "Enter without the ring only brings the ring back";
  EXPECT_TRUE(root->focusShown());
  EXPECT_EQ(root->focusedObject(), top);
  key(eng::Key::Down);
  EXPECT_EQ(root->focusedObject(), middle);
}

}  // namespace

// The engine's per-frame shortcuts against the plain computations they stand for: cached world
// poses, the per-phase tick bits, and the trigger sweep that starts from last step's order.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Physics.h"

using namespace eng;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// --- World poses -------------------------------------------------------------------------------

Mat4 plainLocal(const Transform& t) {
  return glm::translate(Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
         glm::scale(Mat4(1.0f), t.localScale());
}
Mat4 plainWorld(const Transform& t) { return t.parent() ? plainWorld(*t.parent()) * plainLocal(t) : plainLocal(t); }
Quat plainRotation(const Transform& t) {
  return t.parent() ? plainRotation(*t.parent()) * t.localRotation() : t.localRotation();
}

template <class T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Random edits of a small hierarchy, each followed by a few random queries (so that objects
// are left with some parts of their pose computed and others not): every answer must equal,
// bit for bit, the pose worked out from the local values with nothing cached.
TEST(FrameCachesTest, WorldPosesMatchThePlainComputationBitForBit) {
  Engine engine;
  Scene& scene = engine.scene();
  std::vector<Transform*> nodes;
  for (int i = 0; i < 6; ++i) nodes.push_back(&scene.create("n" + std::to_string(i))->transform());
  nodes[1]->setParent(nodes[0]);
  nodes[2]->setParent(nodes[1]);
  nodes[3]->setParent(nodes[1]);
  nodes[5]->setParent(nodes[4]);

  const float coords[] = {0.0f, -0.0f, 1.0f, -3.5f, 0.001f, 250.0f};
  // Among them: identities with a -0, and a roll so small that w is exactly 1.
  const Quat rotations[] = {Quat(1, 0, 0, 0),          Quat(1, -0.0f, 0, 0),        Quat(1, 0, 0, -0.0f),
                            quatFromEuler({0, 0, 0}),  quatFromEuler({0, 0, 0.01f}), quatFromEuler({0, 90, 0}),
                            quatFromEuler({10, -35, 4}), quatFromEuler({0, 180, 0})};
  ASSERT_EQ(rotations[4].w, 1.0f);
  const Vec3 scales[] = {Vec3(1.0f), Vec3(2, 1, 1), Vec3(1, -1, 1), Vec3(0.5f)};
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto coord = [&] { return coords[pick(6)]; };

  for (int step = 0; step < 4000; ++step) {
    Transform& t = *nodes[static_cast<size_t>(pick(6))];
    switch (pick(6)) {
      case 0: t.setLocalPosition({coord(), coord(), coord()}); break;
      case 1: t.setLocalRotation(rotations[pick(8)]); break;
      case 2: t.setLocalScale(scales[pick(4)]); break;
      case 3: t.setPosition({coord(), coord(), coord()}); break;
      case 4: t.setRotation(rotations[pick(8)]); break;
      case 5: {
        const int p = pick(7);  // 6: no parent; a cycle is refused by setParent
        t.setParent(p == 6 ? nullptr : nodes[static_cast<size_t>(p)], pick(2) == 0);
        break;
      }
    }
    for (int q = pick(4); q > 0; --q) {
      const Transform& n = *nodes[static_cast<size_t>(pick(6))];
      switch (pick(4)) {
        case 0: ASSERT_TRUE(sameBits(n.localToWorld(), plainWorld(n))) << "step " << step; break;
        case 1: ASSERT_TRUE(sameBits(n.position(), Vec3(plainWorld(n)[3]))) << "step " << step; break;
        case 2: ASSERT_TRUE(sameBits(n.rotation(), plainRotation(n))) << "step " << step; break;
        case 3: ASSERT_TRUE(sameBits(n.worldToLocal(), glm::inverse(plainWorld(n)))) << "step " << step; break;
      }
    }
  }
}

// --- Tick order ------------------------------------------------------------------------------

class Ticker : public Component {
 public:
  void update() override {
    log->push_back(id);
    if (onUpdate) onUpdate();
  }
  int id = 0;
  std::vector<int>* log = nullptr;
  std::function<void()> onUpdate;
};

class Quiet : public Component {};  // no hooks of its own

class TickOrderTest : public ::testing::Test {
 protected:
  static constexpr int kCount = 150;  // more than two words of tick bits
  std::vector<int> log;
  Engine engine;
  Scene& scene = engine.scene();
  std::vector<GameObject*> objects;
  std::vector<Ticker*> tickers;

  void SetUp() override {
    for (int i = 0; i < kCount; ++i) {
      GameObject* o = scene.create("t" + std::to_string(i));
      o->add<Quiet>();
      auto* t = o->add<Ticker>();
      t->id = i;
      t->log = &log;
      objects.push_back(o);
      tickers.push_back(t);
    }
    frame();  // starts
  }
  void frame() {
    log.clear();
    engine.frame(kFrame);
  }
  std::vector<int> ids(const std::vector<int>& skip) const {
    std::vector<int> out;
    for (int i = 0; i < kCount; ++i)
      if (std::find(skip.begin(), skip.end(), i) == skip.end()) out.push_back(i);
    return out;
  }
};

TEST_F(TickOrderTest, ComponentsTickInCreationOrderAcrossDisableDeactivateAndDestroy) {
  EXPECT_EQ(log, ids({}));
  tickers[3]->setEnabled(false);
  objects[70]->setActive(false);
  GameObject::destroy(objects[64]);
  GameObject::destroy(objects[140]);
  frame();  // the destroyed ones still tick in the frame they are marked
  EXPECT_EQ(log, ids({3, 70}));
  frame();
  EXPECT_EQ(log, ids({3, 64, 70, 140}));
  // Back on: at their old places, not at the end.
  tickers[3]->setEnabled(true);
  objects[70]->setActive(true);
  frame();
  EXPECT_EQ(log, ids({64, 140}));
}

// A hook that switches another component on or off is heeded when the walk reaches that
// component: later in this frame, earlier ones from the next.
TEST_F(TickOrderTest, ChangesMadeByAHookApplyFromWhereTheWalkIs) {
  struct Case {
    int hookOwner, target;
    bool enable, tickedInSameFrame;
  };
  const Case cases[] = {{10, 100, true, true}, {10, 120, false, false}, {100, 5, true, false}, {100, 63, false, true},
                        {10, 12, true, true},  {10, 13, false, false},  {12, 10, true, false}, {63, 64, true, true},
                        {64, 63, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("owner " + std::to_string(c.hookOwner) + " target " + std::to_string(c.target));
    Ticker* target = tickers[static_cast<size_t>(c.target)];
    target->setEnabled(!c.enable);
    frame();
    tickers[static_cast<size_t>(c.hookOwner)]->onUpdate = [&] { target->setEnabled(c.enable); };
    frame();
    tickers[static_cast<size_t>(c.hookOwner)]->onUpdate = nullptr;
    const bool ticked = std::find(log.begin(), log.end(), c.target) != log.end();
    EXPECT_EQ(ticked, c.tickedInSameFrame);
    frame();
    EXPECT_EQ(std::find(log.begin(), log.end(), c.target) != log.end(), c.enable);
    target->setEnabled(true);
  }
}

// --- Trigger sweep ---------------------------------------------------------------------------

class ContactLog : public Component {
 public:
  void onTriggerEnter(BoxCollider& o) override { contacts->insert({name(), o.name()}); }
  void onTriggerExit(BoxCollider& o) override { contacts->erase({name(), o.name()}); }
  std::set<std::pair<std::string, std::string>>* contacts = nullptr;
};

// Boxes overtaking each other along the road, some switched off, destroyed or added on the
// way: after every step the contacts heard of are exactly the overlapping pairs.
TEST(FrameCachesTest, TriggerContactsMatchABruteForceOverlapTest) {
  Engine engine;
  Scene& scene = engine.scene();
  std::set<std::pair<std::string, std::string>> heard;
  struct Box {
    GameObject* o;
    BoxCollider* c;
    float speed;
  };
  std::vector<Box> boxes;
  std::mt19937 rng(11);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  int made = 0;
  auto add = [&] {
    GameObject* o = scene.create("box" + std::to_string(made++));
    o->transform().setPosition({uniform(-8, 8), 0, uniform(-60, 60)});
    auto* c = o->add<BoxCollider>();
    c->size = {uniform(1, 6), 2, uniform(2, 20)};
    o->add<ContactLog>()->contacts = &heard;
    boxes.push_back({o, c, uniform(-30, 30)});
  };
  for (int i = 0; i < 40; ++i) add();

  for (int step = 0; step < 400; ++step) {
    for (Box& b : boxes) {
      Vec3 p = b.o->transform().position();
      p.z += b.speed * 0.02f;
      if (p.z > 80 || p.z < -80) b.speed = -b.speed;
      b.o->transform().setPosition(p);
    }
    if (step % 7 == 3) {
      Box& b = boxes[rng() % boxes.size()];
      b.c->setEnabled(!b.c->enabled());
    }
    if (step % 23 == 5) {  // one marked for destruction leaves the sweep at once
      const size_t i = rng() % boxes.size();
      GameObject::destroy(boxes[i].o);
      boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i));
      add();
    }
    engine.frame(0.02);

    std::set<std::pair<std::string, std::string>> expected;
    for (const Box& a : boxes)
      for (const Box& b : boxes) {
        if (a.o == b.o || !a.c->enabled() || !b.c->enabled()) continue;
        Vec3 amin, amax, bmin, bmax;
        a.c->worldBounds(amin, amax);
        b.c->worldBounds(bmin, bmax);
        if (glm::all(glm::lessThanEqual(amin, bmax)) && glm::all(glm::lessThanEqual(bmin, amax)))
          expected.insert({a.o->name(), b.o->name()});
      }
    ASSERT_EQ(heard, expected) << "step " << step;
  }
}

}  // namespace

// Routine frame pool: free-list reuse, growth, and frames coming back however a routine ends;
// and the activation walk that switches whole trees without copying child lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

using namespace eng;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// --- the pool on its own -------------------------------------------------------------------

TEST(RoutineFramePoolTest, ReleasedFrameIsHandedOutAgainWithinItsSizeClass) {
  struct Case {
    size_t first, second;
    bool shared;  // the same class, so the second request gets the first frame back
  };
  constexpr size_t g = RoutineFramePool::kGranule;
  const Case cases[] = {
      {1, g, true},          {g, g, true},  {g + 1, 2 * g, true}, {2 * g, 2 * g + 1, false},
      {3 * g, 5 * g, false}, {RoutineFramePool::kMaxPooled, RoutineFramePool::kMaxPooled - g + 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    void* a = RoutineFramePool::allocate(c.first);
    RoutineFramePool::release(a, c.first);
    void* b = RoutineFramePool::allocate(c.second);
    EXPECT_EQ(a == b, c.shared);
    RoutineFramePool::release(b, c.second);
  }
}

TEST(RoutineFramePoolTest, GrowsByChunksOfDistinctAlignedFramesAndReusesThem) {
  for (size_t size : {size_t{24}, size_t{200}, size_t{1000}, RoutineFramePool::kMaxPooled}) {
    SCOPED_TRACE(size);
    constexpr int kFrames = 300;  // well past one chunk of any class
    auto takeAll = [&] {
      std::vector<unsigned char*> frames;
      for (int i = 0; i < kFrames; ++i) {
        auto* p = static_cast<unsigned char*>(RoutineFramePool::allocate(size));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
        std::memset(p, i & 0xFF, size);  // the whole frame is usable
        frames.push_back(p);
      }
      return frames;
    };
    const size_t chunksBefore = RoutineFramePool::heapChunks();
    std::vector<unsigned char*> frames = takeAll();
    const size_t grown = RoutineFramePool::heapChunks() - chunksBefore;
    EXPECT_GE(grown, 1u);
    EXPECT_LT(grown, static_cast<size_t>(kFrames)) << "an empty class grows by more than one frame";
    EXPECT_EQ(std::set<unsigned char*>(frames.begin(), frames.end()).size(), frames.size());
    for (int i = 0; i < kFrames; ++i) {  // no frame overlaps another
      EXPECT_EQ(frames[i][0], i & 0xFF);
      EXPECT_EQ(frames[i][size - 1], i & 0xFF);
    }
    const size_t freeBefore = RoutineFramePool::freeFrames();
    for (unsigned char* p : frames) RoutineFramePool::release(p, size);
    EXPECT_EQ(RoutineFramePool::freeFrames(), freeBefore + kFrames);

    std::vector<unsigned char*> again = takeAll();
    EXPECT_EQ(RoutineFramePool::heapChunks() - chunksBefore, grown) << "the second round reuses the first";
    for (unsigned char* p : again) RoutineFramePool::release(p, size);
  }
}

TEST(RoutineFramePoolTest, FramesBeyondTheLargestClassBypassTheFreeLists) {
  const size_t size = RoutineFramePool::kMaxPooled + 1;
  const size_t freeBefore = RoutineFramePool::freeFrames();
  const size_t chunksBefore = RoutineFramePool::heapChunks();
  void* p = RoutineFramePool::allocate(size);
  std::memset(p, 0xAB, size);
  RoutineFramePool::release(p, size);
  EXPECT_EQ(RoutineFramePool::freeFrames(), freeBefore);
  EXPECT_EQ(RoutineFramePool::heapChunks(), chunksBefore);
}

// --- routines on the pool ------------------------------------------------------------------

// Sets a flag when a routine's frame is destroyed (a local of the routine).
struct FrameGuard {
  bool* destroyed;
  ~FrameGuard() { *destroyed = true; }
};

class Worker : public Component {
 public:
  Routine waitLong(bool* destroyed) {
    FrameGuard guard{destroyed};
    co_await seconds(100.0);
    ++finished;
  }
  Routine shortWait() {
    co_await nextFrame();
    ++finished;
  }
  // A chain of children, each with its own locals, adding up to a known sum.
  Routine chain(int depth, int id, long* sum) {
    int local[8];
    for (int i = 0; i < 8; ++i) local[i] = id + i;
    if (depth > 0) co_await chain(depth - 1, id * 10 + depth, sum);
    co_await seconds(0.01 * (id % 5));
    for (int v : local) *sum += v;
  }
  int finished = 0;
};

class RoutinePoolTest : public ::testing::Test {
 protected:
  Engine engine;
  Scene& scene = engine.scene();
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
};

TEST_F(RoutinePoolTest, FinishedRoutinesGiveTheirFramesToTheNextOnes) {
  if (!RoutineFramePool::kEnabled) GTEST_SKIP() << "sanitizer build: frames come from plain new";
  auto* w = scene.create("w")->add<Worker>();
  w->startRoutine(w->shortWait());  // warm the class up
  frames(2);
  const size_t chunks = RoutineFramePool::heapChunks();
  const size_t freeFrames = RoutineFramePool::freeFrames();
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 4; ++i) w->startRoutine(w->shortWait());
    ASSERT_EQ(RoutineFramePool::freeFrames(), freeFrames - 4) << "live frames come off the free lists";
    frames(2);
  }
  EXPECT_EQ(w->finished, 201);
  EXPECT_EQ(RoutineFramePool::heapChunks(), chunks);
  EXPECT_EQ(RoutineFramePool::freeFrames(), freeFrames);
}

TEST_F(RoutinePoolTest, ManyNestedRoutinesRunAtOnceAndAllComeBack) {
  auto* w = scene.create("w")->add<Worker>();
  constexpr int kRoutines = 200, kDepth = 3;
  auto runBatch = [&] {
    std::vector<long> sums(kRoutines, 0);
    for (int i = 0; i < kRoutines; ++i) w->startRoutine(w->chain(kDepth, i + 1, &sums[static_cast<size_t>(i)]));
    EXPECT_EQ(scene.routines().count(), static_cast<size_t>(kRoutines * (kDepth + 1)));
    frames(30);
    EXPECT_EQ(scene.routines().count(), 0u);
    for (int i = 0; i < kRoutines; ++i) {
      // Every level adds 8 * its id + (0 + 1 + ... + 7).
      long expected = 0;
      int id = i + 1;
      for (int d = kDepth; d >= 0; --d) {
        expected += 8L * id + 28;
        id = id * 10 + d;
      }
      EXPECT_EQ(sums[static_cast<size_t>(i)], expected) << "routine " << i;
    }
  };
  runBatch();
  const size_t chunks = RoutineFramePool::heapChunks();
  runBatch();
  if (RoutineFramePool::kEnabled) {
    EXPECT_EQ(RoutineFramePool::heapChunks(), chunks) << "the first batch's 800 frames all came back";
  }
}

TEST_F(RoutinePoolTest, RoutineEndedMidWaitDestroysAndReturnsItsFrame) {
  struct Case {
    const char* how;
    void (*end)(GameObject* o, Worker* w, RoutineHandle h);
    bool destroysObject;
  };
  const Case cases[] = {
      {"stopRoutine", [](GameObject*, Worker* w, RoutineHandle h) { w->stopRoutine(h); }, false},
      {"stopAllRoutines", [](GameObject*, Worker* w, RoutineHandle) { w->stopAllRoutines(); }, false},
      {"deactivation", [](GameObject* o, Worker*, RoutineHandle) { o->setActive(false); }, false},
      {"destroying the object", [](GameObject* o, Worker*, RoutineHandle) { GameObject::destroy(o); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    GameObject* o = scene.create("o");
    auto* w = o->add<Worker>();
    bool destroyed = false;
    RoutineHandle h = w->startRoutine(w->waitLong(&destroyed));
    frames(2);
    ASSERT_TRUE(w->routineRunning(h));
    const size_t freeWhileWaiting = RoutineFramePool::freeFrames();
    c.end(o, w, h);
    frames(2);  // a destroy lands at the end of the frame, the frame goes at the next tick
    EXPECT_TRUE(destroyed) << "the frame's locals are destroyed";
    EXPECT_FALSE(scene.routines().running(h));
    if (RoutineFramePool::kEnabled) {
      EXPECT_EQ(RoutineFramePool::freeFrames(), freeWhileWaiting + 1);
    }
    if (!c.destroysObject) GameObject::destroy(o);  // else `o` is gone already
    frames(1);
  }

  // A routine made but never started (or whose start was refused) goes back too.
  GameObject* off = scene.create("off");
  auto* w = off->add<Worker>();
  off->setActive(false);
  bool destroyed = false;
  const size_t freeBefore = RoutineFramePool::freeFrames();
  EXPECT_FALSE(w->startRoutine(w->waitLong(&destroyed))) << "an inactive object starts no routine";
  EXPECT_FALSE(destroyed) << "a refused routine never runs, so its locals never existed";
  if (RoutineFramePool::kEnabled) {
    EXPECT_EQ(RoutineFramePool::freeFrames(), freeBefore);
  }
}

// --- activation walk -----------------------------------------------------------------------

// Counts its enable/disable calls; optionally switches another object in onEnable.
class Toggled : public Component {
 public:
  void onEnable() override {
    ++enables;
    if (alsoSwitch) alsoSwitch->setActive(!alsoSwitch->activeSelf());
    if (moveTo) transform().setParent(&moveTo->transform(), false);
  }
  void onDisable() override { ++disables; }
  int enables = 0, disables = 0;
  GameObject* alsoSwitch = nullptr;
  GameObject* moveTo = nullptr;
};

using ActivationTest = RoutinePoolTest;

TEST_F(ActivationTest, ReachesWideDeepTreesWhileCallbacksSwitchAndReparent) {
  // Two trees of 1 + 12 + 144 objects; a child of the first switches the second on mid-walk
  // (a nested walk on the shared stack), another moves itself under the second tree.
  auto build = [&](const std::string& name, std::vector<Toggled*>& all) {
    GameObject* root = scene.create(name);
    all.push_back(root->add<Toggled>());
    for (int i = 0; i < 12; ++i) {
      GameObject* mid = scene.create(name + std::to_string(i), root);
      all.push_back(mid->add<Toggled>());
      for (int j = 0; j < 12; ++j) all.push_back(scene.create("leaf", mid)->add<Toggled>());
    }
    return root;
  };
  std::vector<Toggled*> a, b;
  GameObject* rootA = build("a", a);
  GameObject* rootB = build("b", b);
  rootA->setActive(false);
  rootB->setActive(false);
  frames(1);
  a[1]->alsoSwitch = rootB;  // the first mid object of tree a
  a[14]->moveTo = rootB;     // the second mid object of tree a
  rootA->setActive(true);

  for (Toggled* t : a) {
    EXPECT_EQ(t->enables, 2) << t->gameObject().name();
    EXPECT_EQ(t->disables, 1) << t->gameObject().name();
    EXPECT_TRUE(t->gameObject().activeInHierarchy()) << t->gameObject().name();
  }
  for (Toggled* t : b) {
    EXPECT_EQ(t->enables, 2) << t->gameObject().name();
    EXPECT_TRUE(t->gameObject().activeInHierarchy()) << t->gameObject().name();
  }
  EXPECT_EQ(a[14]->gameObject().parent(), rootB);

  // And off again: every object of both trees hears it once.
  rootB->setActive(false);
  rootA->setActive(false);
  for (const auto* list : {&a, &b})
    for (Toggled* t : *list) {
      EXPECT_EQ(t->disables, 2) << t->gameObject().name();
      EXPECT_FALSE(t->gameObject().activeInHierarchy()) << t->gameObject().name();
    }
}

}  // namespace

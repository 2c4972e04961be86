// The engine owns its services: the facades read the current engine's, a new engine starts
// fresh (only the start-up settings carry in), and a destroyed engine leaves nothing behind.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineServices.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "platform/render/Materials.h"

using namespace eng;

namespace {

// Builds engines, often two at a time, and checks that the static facades answer from whichever
// one is current. An engine becomes current when it is constructed and again whenever it runs a
// frame; destroying the current one hands back to the one before, or to the start-up services when
// none is left. The order of construction, frames and scope ends therefore decides which engine
// each facade call below reaches. The fixture requires that no engine is alive at the start, and
// puts the start-up app settings and random state back afterwards.
constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kPaint = "test/services/paint";

// The start-up services are process-wide: a test that changes them puts them back.
class StartupServices : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Engine::current(), nullptr) << "these tests make their own engines";
    saved_ = {EngineServices::startup().app, EngineServices::startup().random};
    // With no engine alive this clears the start-up input, so keys held by earlier code cannot
    // show up in the checks made after an engine is gone.
    Input::reset();
    Materials::registerFactory(kPaint, [] { return std::make_shared<Material>(); });
  }
  void TearDown() override {
    EngineServices::startup().app = saved_.app;
    EngineServices::startup().random = saved_.random;
  }

 private:
  // Only these two parts are put back. A test that changes another start-up service has to save
  // and restore it here as well.
  struct {
    AppState app;
    Random::State random;
  } saved_;
};

// Writes down what the facades say from inside its engine's frames and teardown.
class Probe : public Component {
 public:
  void update() override {
    // Read through the facades, not through a known engine, so the recorded values show which
    // engine was current while this component ticked.
    frameSeen = Time::frameCount();
    spaceSeen = Input::getKey(Key::Space);
  }
  void onDestroy() override {
    // The result goes to storage outside the component, because the probe no longer exists when
    // the test looks. Probes without a target record nothing.
    if (destroyedIn) *destroyedIn = {Engine::current(), Time::frameCount()};
  }
  uint64_t frameSeen = 0;
  bool spaceSeen = false;
  std::pair<Engine*, uint64_t>* destroyedIn = nullptr;
};

using ServicesTest = StartupServices;

TEST_F(ServicesTest, TheFacadesReadTheEngineWhoseFrameRuns) {
  Engine a;
  ScriptedInput script;
  script.keyDown(1, Key::Space);
  a.setInputSource(&script);
  GameObject* probeObject = a.scene().create("probe");
  auto* probe = probeObject->add<Probe>();
  for (int i = 0; i < 3; ++i) a.frame(kFrame);
  EXPECT_EQ(Time::frameCount(), 3u);
  // Three steps of 1/60 add up to 0.05 only within rounding, hence the tolerance.
  EXPECT_NEAR(Time::time(), 3 * kFrame, 1e-6);
  EXPECT_TRUE(Input::getKey(Key::Space));
  {
    Engine b;  // created last: current
    EXPECT_EQ(Engine::current(), &b);
    EXPECT_EQ(Scene::current(), &b.scene());
    EXPECT_EQ(Time::frameCount(), 0u);
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_FALSE(Input::getKey(Key::Space));
    EXPECT_EQ(GameObject::find("probe"), nullptr) << "lookups go to the current engine's scene";

    a.frame(kFrame);  // a runs a frame: current again, and its components read its clock
    EXPECT_EQ(Engine::current(), &a);
    // The fourth frame of a, while b still stands at 0: reading b's clock here would have given a
    // different number.
    EXPECT_EQ(probe->frameSeen, 4u);
    EXPECT_TRUE(probe->spaceSeen);
    EXPECT_EQ(GameObject::find("probe"), probeObject);

    b.frame(kFrame);
    EXPECT_EQ(Engine::current(), &b);
    // One frame for b against four for a, so the two counts cannot be mistaken for each other.
    EXPECT_EQ(Time::frameCount(), 1u);
    EXPECT_FALSE(Input::getKey(Key::Space));
  }
  EXPECT_EQ(Engine::current(), &a) << "destroying the current engine hands back to the one before";
  EXPECT_EQ(Scene::current(), &a.scene());
  EXPECT_EQ(Time::frameCount(), 4u);
}

TEST_F(ServicesTest, EveryServiceOfANewEngineStartsFresh) {
  struct Case {
    const char* service;
    // Most cases change the service through a facade and ignore the argument, which works because
    // the engine just constructed is current.
    std::function<void(Engine&)> use;  // changes the service in a first engine
    std::function<bool()> fresh;       // what a second engine must read
  };
  // Taken while no engine exists, so these are the start-up values themselves. The settings case
  // compares against them and not against fixed defaults, since a new engine inherits them.
  const AppState startup = EngineServices::startup().app;
  const EnvironmentData defaults;
  const Case cases[] = {
      {"clock",
       [](Engine& e) {
         Time::setTimeScale(0.5f);
         for (int i = 0; i < 5; ++i) e.frame(kFrame);
       },
       [] {
         return Time::time() == 0.0 && Time::realtimeSinceStartup() == 0.0 && Time::frameCount() == 0 &&
                Time::timeScale() == 1.0f && Time::deltaTime() == 0.0f;
       }},
      {"keys, touches, buttons",
       [](Engine&) {
         Input::keyDown(Key::Left);
         Input::touchDown(1, {5.0f, 5.0f});
         Input::setButton("Gas", true);
         Input::setAxis("Horizontal", 0.7f);
         Input::mouseDown(0, {3.0f, 4.0f});
       },
       [] {
         return !Input::getKey(Key::Left) && Input::touchCount() == 0 && !Input::getButton("Gas") &&
                Input::getAxis("Horizontal") == 0.0f && !Input::getMouseButton(0);
       }},
      {"quit request and focus",
       [](Engine& e) {
         Application::quit();
         e.setFocus(false);
       },
       [] { return !Application::quitRequested() && Application::isFocused(); }},
      {"app settings made inside an engine",
       [](Engine&) {
         // These values have to differ from the start-up ones, or the check in the first engine
         // could not tell that anything changed.
         Screen::setSize(640, 480);
         Application::setQualityLevel(2);
         Application::setTargetFrameRate(30);
         Screen::setSleepAllowed(false);
       },
       [startup] {
         return Screen::width() == startup.width && Screen::height() == startup.height &&
                Application::qualityLevel() == startup.quality && Application::targetFrameRate() == startup.fps &&
                Screen::sleepAllowed() == startup.sleepAllowed;
       }},
      {"render settings", [](Engine&) { RenderSettings::environment().fogEnd = 5.0f; },
       [defaults] { return RenderSettings::environment().fogEnd == defaults.fogEnd; }},
      {"built materials", [](Engine&) { Materials::get(kPaint)->color = Vec4(1, 0, 0, 1); },
       [] { return Materials::get(kPaint)->color == Vec4(1.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    {
      // The inner scope ends the first engine before the second is built, so anything still
      // visible afterwards must have leaked through shared state.
      Engine first;
      c.use(first);
      // A single differing value is enough here, while the second engine has to match on all of
      // them.
      EXPECT_FALSE(c.fresh()) << "the first engine's use must show";
    }
    Engine second;
    EXPECT_TRUE(c.fresh());
  }
}

// What an engine draws first: the game's random numbers and a particle system's spread.
std::vector<float> firstDraws(Engine& e) {
  // Random is a facade, so the engine passed in must also be the current one; the argument only
  // supplies the scene. Whole numbers up to 100000 are held exactly by a float, so the results can
  // be compared with plain equality.
  std::vector<float> out;
  for (int i = 0; i < 6; ++i) out.push_back(static_cast<float>(Random::range(0, 100000)));
  out.push_back(Random::range(-1.0f, 1.0f));
  auto* ps = e.scene().create("spray")->add<ParticleSystem>();
  // Gives the emitter some extent, so that the particle positions depend on random draws and
  // belong in the comparison.
  ps->shapeBox = Vec3(10.0f);
  ps->emit(3);
  BillboardBatch batch;
  ps->appendBillboards(batch);
  for (const Billboard& b : batch.billboards) out.insert(out.end(), {b.position.x, b.position.y, b.position.z});
  return out;
}

TEST_F(ServicesTest, ASeedGivesTheSameSequencesInEveryEngine) {
  for (uint64_t seed : {3ull, 7ull}) {
    SCOPED_TRACE(seed);
    Random::seed(seed);  // no engine: the start-up seed every later engine starts from
    std::vector<float> first;
    {
      Engine e;
      first = firstDraws(e);
      // For seed 3 this sets 103. If it reached the start-up state, the next engine would begin
      // from 103 and its draws would differ from the first list.
      Random::seed(seed + 100);  // reseeding inside an engine is that engine's own business
      (void)firstDraws(e);
    }
    {
      Engine e;
      EXPECT_EQ(firstDraws(e), first) << "a second engine starts from the start-up seed";
    }
    {
      Engine e;
      (void)Random::range(0, 10);
      // The draw above has already moved the sequence on, so seeding has to rewind it completely,
      // including what the particle positions depend on.
      Random::seed(seed);
      EXPECT_EQ(firstDraws(e), first) << "the same seed, the same sequence";
    }
  }
}

TEST_F(ServicesTest, StartUpSettingsCarryIntoEveryEngineButRunStateDoesNot) {
  Application::setHeadless(true);
  Screen::setSize(800, 600);
  Application::quit();
  {
    Engine e;
    EXPECT_TRUE(Application::headless());
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
    EXPECT_FALSE(Application::quitRequested()) << "a quit asked with no engine stops none";
    // Both settings are changed to something other than what was carried in, so a write that
    // reached the start-up settings would show in the checks after this scope.
    Application::setHeadless(false);
    Screen::setSize(320, 200);
  }
  EXPECT_TRUE(Application::headless()) << "an engine's changes stay its own";
  Engine e;
  EXPECT_TRUE(Application::headless());
  EXPECT_EQ(Screen::width(), 800);
}

TEST_F(ServicesTest, DestroyingAnEngineLeavesNoStateBehind) {
  // Read and kept, not assumed to be zero: the point is that the engine's three frames do not move
  // it.
  const uint64_t startupFrames = Time::frameCount();
  {
    Engine e;
    Input::keyDown(Key::Left);
    for (int i = 0; i < 3; ++i) e.frame(kFrame);
  }
  EXPECT_EQ(Engine::current(), nullptr);
  EXPECT_EQ(Scene::current(), nullptr);
  EXPECT_EQ(Time::frameCount(), startupFrames) << "no engine: the start-up clock, untouched";
  EXPECT_FALSE(Input::getKey(Key::Left));
  EXPECT_EQ(GameObject::find("anything"), nullptr);
  EXPECT_EQ(Resources::instantiate("test/services/none"), nullptr);
}

TEST_F(ServicesTest, AnEngineTornDownWhileAnotherIsCurrentUsesItsOwnServices) {
  // Declared before the engine so that it outlives it; the probe writes here during teardown.
  std::pair<Engine*, uint64_t> destroyedIn{nullptr, 0};
  auto a = std::make_unique<Engine>();
  Engine* aAddress = a.get();
  a->scene().create("probe")->add<Probe>()->destroyedIn = &destroyedIn;
  // Two frames here and one for b, so the count seen in onDestroy tells whose clock was read.
  for (int i = 0; i < 2; ++i) a->frame(kFrame);
  Engine b;
  b.frame(kFrame);
  // During this call a has to be current for its components, and b must be current again once it
  // returns.
  a.reset();
  EXPECT_EQ(destroyedIn.first, aAddress) << "onDestroy ran against the dying engine";
  EXPECT_EQ(destroyedIn.second, 2u);
  EXPECT_EQ(Engine::current(), &b) << "the current engine stays current";
  EXPECT_EQ(Scene::current(), &b.scene());
  EXPECT_EQ(Time::frameCount(), 1u);
}

TEST_F(ServicesTest, ASceneMadeCurrentByHandIsForgottenWhenItDies) {
  auto hand = std::make_unique<Scene>();
  Scene::setCurrent(hand.get());  // no engine: the start-up services' scene
  {
    Engine e;
    EXPECT_EQ(Scene::current(), &e.scene());
    // The scene was registered with the start-up services, not with e, so its destruction must
    // clear the pointer there even though another engine is current.
    hand.reset();  // dies while an engine is current
  }
  EXPECT_EQ(Scene::current(), nullptr) << "no pointer to the dead scene is left";
}

TEST_F(ServicesTest, EachEngineBuildsItsOwnMaterialsFromTheSharedFactories) {
  constexpr const char* kSwap = "test/services/swap";
  const auto factory = [](Vec4 c) {
    // The colour is captured by value because the returned factory outlives this call.
    return [c] {
      auto m = std::make_shared<Material>();
      m->color = c;
      return m;
    };
  };
  const Vec4 red(1, 0, 0, 1), blue(0, 0, 1, 1), green(0, 1, 0, 1);
  Materials::registerFactory(kSwap, factory(red));
  Engine a;
  const std::shared_ptr<Material> first = Materials::get(kSwap);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Materials::get(kSwap), first) << "shared within an engine";
  Engine b;
  EXPECT_NE(Materials::get(kSwap), first) << "built again by another engine";

  Materials::registerFactory(kSwap, factory(blue));  // while b is current
  // Makes a current again. It had already cached the red material, so getting blue shows that the
  // replacement also reached an engine that was not current when it was registered.
  a.frame(kFrame);
  EXPECT_EQ(Materials::get(kSwap)->color, blue) << "a replaced factory reaches every engine's cache";

  auto given = std::make_shared<Material>();
  // The name is the key the material is found under, so it competes with the factory registered
  // for the same one.
  given->name = kSwap;
  given->color = green;
  Materials::add(given);
  EXPECT_EQ(Materials::get(kSwap), given) << "an added material stands over the older factory";
  // The latest registration wins: blue factory, then the added green material, then this red
  // factory.
  Materials::registerFactory(kSwap, factory(red));
  EXPECT_EQ(Materials::get(kSwap)->color, red) << "until a factory comes after it";
}

}  // namespace

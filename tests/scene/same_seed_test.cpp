// A run with a given seed drives the same whether it is the first or a later run of the
// process: one seed is driven twice with another run between, and the two drives are compared
// frame by frame (the player car, every traffic car, the score, the effects).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../support/autoplay_drive.h"
#include "assets/traffic/TrafficCar.h"
#include "car/CarMover.h"
#include "core/GameRegistry.h"
#include "platform/core/App.h"
#include "platform/core/GameObject.h"
#include "platform/render/Components.h"
#include "run/MUIGame.h"
#include "traffic/RandomCarSpawner.h"
#include "traffic/TrafficMover.h"

namespace {

struct RunChoice {
  GameMode mode;
  DifficultyMode difficulty;
  Level level;
  uint64_t seed;
};

const RunChoice kRainy{GameMode::SPRINT, DifficultyMode::TEK_YON, Level::RAINY, 3};
const RunChoice kTwoWaySuburb{GameMode::SPRINT, DifficultyMode::CIFT_YON, Level::SUBURB, 7};
// Crashes in its thirty-ninth second; the game over and the tally follow in real time.
const RunChoice kCrashInTheRain{GameMode::SPRINT, DifficultyMode::TEK_YON, Level::RAINY, 7};
// Drives the daily run's own car, which the mode screen puts in the registry.
const RunChoice kDailyAtNight{GameMode::DAILY, DifficultyMode::TEK_YON, Level::CITY_NIGHT, 7};

constexpr int kFrames = 60 * 45;  // the count-in and forty-odd seconds of driving (or a crash and its tally)

// One frame of a drive, as text: a difference shows where it is.
std::string sample(int frame) {
  std::string out = "frame " + std::to_string(frame);
  char buf[160];
  auto add = [&](const char* fmt, auto... v) {
    std::snprintf(buf, sizeof buf, fmt, v...);
    out += buf;
  };
  add(" state %d", static_cast<int>(GameStateManager.gameState));
  if (eng::GameObject* body = eng::GameObject::findWithTag("vcontroller"))
    if (const CarMover* car = body->get<CarMover>())
      add(" car x %.9g z %.9g v %.9g", car->getPosX(), car->getPosZ(), car->getSpeed());
  if (eng::GameObject* mui = eng::GameObject::find("MUIGame"))
    if (const auto* src = mui->get<RunStatsSource>()) {
      const RunStats st = src->runStats();
      add(" score %.9g distance %.9g overtakes %d crashes %d over %d banked %d", st.score, st.distance, st.closeOvertakes,
          st.crashes, static_cast<int>(st.over), st.coinsBanked);
    }
  // The traffic on the road, in the order it came.
  if (eng::GameObject* o = eng::GameObject::find("RandomCarSpawner"))
    if (const RandomCarSpawner* spawner = o->get<RandomCarSpawner>()) {
      add(" active %zu", spawner->activeTrafficList.size());
      for (const TrafficMover* t : spawner->activeTrafficList)
        add(" | %s lane %d x %.9g z %.9g v %.9g", t->gameObject().name().c_str(), t->getLaneNo(),
            t->transform().position().x, t->getPosZ(), t->getSpeed());
    }
  // The pool's paints; and once the count-in is over (the first run of a process shows each
  // car during it, later ones do not) where the parked cars wait.
  const bool counted = GameStateManager.gameState != GameState::STARTING;
  for (eng::GameObject* t : eng::GameObject::findAllWithTag(assets::traffic::names::TRAFFIC_TAG)) {
    const auto* data = t->get<assets::traffic::TrafficCarData>();
    add(" [%s paint %d", t->name().c_str(), data ? data->paint : -1);
    if (counted) add(" x %.9g z %.9g", t->transform().position().x, t->transform().position().z);
    out += "]";
  }
  // The effects too (spray, smoke): where their particles are.
  for (const eng::ParticleSystem* ps : eng::Scene::current()->registry<eng::ParticleSystem>()) {
    eng::BillboardBatch batch;
    ps->appendBillboards(batch);
    eng::Vec3 sum{0.0f};
    for (const eng::Billboard& b : batch.billboards) sum += b.position;
    if (!batch.billboards.empty())
      add(" {%s %zu at %.9g %.9g %.9g}", ps->gameObject().name().c_str(), batch.billboards.size(), sum.x, sum.y, sum.z);
  }
  return out;
}

// How the runs follow each other in one process.
enum class Way {
  NewEngine,   // each run in its own engine, as the cases of the test program run
  MainMenu,    // one engine: from the run to the main menu, then a loader to the next run
  Restart      // one engine: the run's restart button, through the loader to the run again
};

struct Case {
  const char* name;
  Way way;
  RunChoice repeated;  // driven twice
  RunChoice between;   // driven between
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SameSeedTest : public ::testing::TestWithParam<Case> {
 protected:
  std::unique_ptr<test_support::AutoplayDrive> drive;
  void TearDown() override {
    drive.reset();
    eng::Application::setHeadless(true);
  }

  // Starts `r` and records its first kFrames frames from the frame its scene is up.
  std::vector<std::string> driveRun(const RunChoice& r) {
    std::vector<std::string> out;
    if (GetParam().way == Way::NewEngine || !drive) {
      drive.reset();
      drive = std::make_unique<test_support::AutoplayDrive>();
      eng::Application::setHeadless(false);  // as a window shows it: the effects run too
      if (!drive->start(r.mode, r.level, r.seed, r.difficulty)) return out;
    } else {
      eng::Scene& scene = drive->engine.scene();
      MUIGame* mui = eng::GameObject::find("MUIGame")->get<MUIGame>();
      if (GetParam().way == Way::Restart) {
        // The seed stays as it was given: the run scene starts its sequence afresh.
        mui->PressedRestart();
        for (int i = 0; i < 120 && scene.name() != SceneNames::LOADER; ++i) drive->frame();
      } else {
        // The pause screen's button, then the mode screen's choice through its loader, with
        // the next run's seed given as --seed gives one.
        eng::Random::seedEveryRun(r.seed);
        mui->PressedMainMenu();
        for (int i = 0; i < 120 && scene.name() != SceneNames::MAIN_MENU; ++i) drive->frame();
        if (scene.name() != SceneNames::MAIN_MENU) return out;
        drive->frame();
        app::AutoplayTarget t;
        t.mode = r.mode;
        t.difficulty = r.difficulty;
        t.level = r.level;
        scene.load(app::prepareAutoplay(t));
      }
      for (int i = 0; i < 120 && scene.name() != runSceneFor(r.level); ++i) drive->frame();
      if (scene.name() != runSceneFor(r.level)) return out;
    }
    for (int f = 0; f < kFrames; ++f) {
      drive->frame();
      out.push_back(sample(f));
    }
    return out;
  }
};

TEST_P(SameSeedTest, TheSecondDriveOfASeedMatchesTheFirstFrameByFrame) {
  const std::vector<std::string> first = driveRun(GetParam().repeated);
  ASSERT_EQ(first.size(), static_cast<size_t>(kFrames));
  const std::vector<std::string> other = driveRun(GetParam().between);
  ASSERT_EQ(other.size(), static_cast<size_t>(kFrames));
  const std::vector<std::string> again = driveRun(GetParam().repeated);
  ASSERT_EQ(again.size(), static_cast<size_t>(kFrames));
  for (size_t f = 0; f < first.size(); ++f)
    ASSERT_EQ(again[f], first[f]) << "the drives part at frame " << f;
  // The drive went somewhere: traffic came, the score grew.
  EXPECT_NE(first.back().find(" | "), std::string::npos) << first.back();
  EXPECT_EQ(first.back().find(" score 0 "), std::string::npos) << first.back();
  if (GetParam().repeated.seed == kCrashInTheRain.seed) {
    EXPECT_NE(first.back().find(" over 1 banked "), std::string::npos) << first.back();
    EXPECT_EQ(first.back().find(" banked 0 "), std::string::npos) << "the tally is over: " << first.back();
  }
}


INSTANTIATE_TEST_SUITE_P(Runs, SameSeedTest,
                         ::testing::Values(Case{"NewEngine", Way::NewEngine, kRainy, kTwoWaySuburb},
                                           Case{"MainMenu", Way::MainMenu, kRainy, kTwoWaySuburb},
                                           Case{"MainMenuAfterACrash", Way::MainMenu, kRainy, kCrashInTheRain},
                                           Case{"MainMenuAfterTheDailyRun", Way::MainMenu, kRainy, kDailyAtNight},
                                           Case{"Restart", Way::Restart, kRainy, kRainy},
                                           Case{"ACrashAndItsTallyAfterAnotherRun", Way::MainMenu, kCrashInTheRain,
                                                kTwoWaySuburb}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace

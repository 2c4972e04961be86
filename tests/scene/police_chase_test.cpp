// The police chase in a real run scene: five suspects are built, the first is summoned 750
// ahead and flees through the traffic in its lanes, and a suspect rammed to no health brakes,
// spins, blinks and is left behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assets/cars/GetawayCars.h"
#include "audio/SoundManager.h"
#include "car/CarMover.h"
#include "car/WheelMover.h"
#include "core/GameRegistry.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/render/Components.h"
#include "../support/autoplay_drive.h"

namespace {

class PoliceChase : public ::testing::TestWithParam<Level> {
 protected:
  test_support::AutoplayDrive drive;

  CarMover* suspect() const { return GameStateManager.activeAIMover.get(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) drive.frame();
  }
};

TEST_P(PoliceChase, TheFirstSuspectStartsAheadAndFleesDownItsLanes) {
  ASSERT_TRUE(drive.start(GameMode::POLICE, GetParam(), 11));
  ASSERT_EQ(GameStateManager.aiCars.size(), static_cast<size_t>(assets::cars::SUSPECT_COUNT));
  for (int i = 0; i < assets::cars::SUSPECT_COUNT; ++i) ASSERT_NE(GameStateManager.aiCars[static_cast<size_t>(i)].get(), nullptr) << i;
  EXPECT_EQ(GameStateManager.curAINo, 1);
  EXPECT_EQ(GameStateManager.policeState, PoliceState::IDLE);
  CarMover* ai = suspect();
  ASSERT_NE(ai, nullptr);
  EXPECT_TRUE(ai->enabled());
  EXPECT_TRUE(ai->isAI);
  EXPECT_FLOAT_EQ(ai->maxSpeed, 118.0f);
  EXPECT_NEAR(ai->maxAcceleration, 118.0f * 118.0f / 700.0f, 0.01f);
  EXPECT_TRUE(ai->get<WheelMover>()->enabled());
  EXPECT_GE(ai->curSpeed, 46.0f);
  // Its engine sounds from the suspect's own source.
  auto* sound = eng::GameObject::find("SoundManager")->get<SoundManager>();
  eng::Transform* engineSource = ai->transform().findDeep("aiEngineAudioSource");
  ASSERT_NE(engineSource, nullptr);
  EXPECT_EQ(sound->audioAICarEngine.get(), engineSource->gameObject().get<eng::AudioSource>());
  // The others wait far behind the start for the whole run.
  EXPECT_LT(GameStateManager.aiCars[1].get()->transform().position().z, -4000.0f);
  // Headlights where it is dark, and never by day.
  const bool dark = GetParam() == Level::CITY_NIGHT;
  eng::GameObject* spot = GameStateManager.activeAICar.get()->findDeep("Spotlight_opponent");
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->activeSelf(), dark);

  // The tail lamps' wet-road reflections only in the rain at high quality (the runs here are
  // at LOW): every one of them off.
  int mirrors = 0;
  std::vector<eng::Transform*> stack{&GameStateManager.activeAICar.get()->transform()};
  while (!stack.empty()) {
    eng::Transform* t = stack.back();
    stack.pop_back();
    for (eng::Transform* c : t->children()) stack.push_back(c);
    const std::string& name = t->gameObject().name();
    if (name == "left_flare_mirror" || name == "right_flare_mirror") {
      ++mirrors;
      EXPECT_FALSE(t->gameObject().activeSelf()) << name;
    }
  }
  EXPECT_GE(mirrors, 4);

  eng::GameObject* player = eng::GameObject::findWithTag("vcontroller");
  ASSERT_NE(player, nullptr);
  const float startAhead = ai->getPosZ() - player->transform().position().z;
  EXPECT_NEAR(startAhead, 750.0f, 60.0f);
  // A minute of the chase: the suspect keeps on the road, ahead of its start, and moves.
  float minX = 1e9f, maxX = -1e9f;
  for (int i = 0; i < 60 * 60; ++i) {
    drive.frame();
    minX = std::min(minX, ai->getPosX());
    maxX = std::max(maxX, ai->getPosX());
  }
  EXPECT_GT(ai->getPosZ(), 750.0f + 60.0f * 46.0f * 3.23f * 0.5f) << "it drives away at speed";
  EXPECT_GE(minX, -ai->YOL_KENARINA_MESAFE - 0.01f);
  EXPECT_LE(maxX, ai->YOL_KENARINA_MESAFE + 0.01f);
  EXPECT_GT(ai->curSpeed, 46.0f);
}

TEST_P(PoliceChase, ASuspectWithNoHealthBrakesSpinsBlinksAndStops) {
  ASSERT_TRUE(drive.start(GameMode::POLICE, GetParam(), 12));
  frames(60 * 5);  // into the run
  CarMover* ai = suspect();
  ASSERT_NE(ai, nullptr);
  ai->aiHealth = 5.0f;
  ai->reduceHealth(30.0f);
  ASSERT_EQ(GameStateManager.policeState, PoliceState::DEAD);
  const float speed = ai->curSpeed;
  frames(10);
  EXPECT_LT(ai->curSpeed, speed) << "it brakes";
  EXPECT_GT(ai->aiSpinAngle, 0.0f) << "and spins";
  // Blinking: at least one body renderer off at some frame, then all as they were.
  bool blinked = false;
  for (int i = 0; i < 120 && ai->enabled(); ++i) {
    drive.frame();
    for (eng::MeshRenderer* r : ai->fullBodyComponents) blinked = blinked || (r->name() == ai->gameObject().name() && !r->enabled());
  }
  EXPECT_TRUE(blinked);
  EXPECT_FALSE(ai->enabled()) << "left where it stopped";
  EXPECT_FALSE(ai->get<WheelMover>()->enabled());
  EXPECT_TRUE(ai->get<eng::MeshRenderer>()->enabled());
  // Rams on it do nothing now.
  ai->reduceHealth(30.0f);
  EXPECT_FLOAT_EQ(ai->aiHealth, 5.0f - 1.3f * 30.0f);
}

INSTANTIATE_TEST_SUITE_P(Locations, PoliceChase,
                         ::testing::Values(Level::SUBURB, Level::CITY_NIGHT, Level::RAINY),
                         [](const ::testing::TestParamInfo<Level>& p) {
                           switch (p.param) {
                             case Level::SUBURB: return std::string("Suburb");
                             case Level::CITY_NIGHT: return std::string("CityNight");
                             default: return std::string("Rainy");
                           }
                         });

}  // namespace

namespace {

// The autoplay driver chases: over three minutes it catches the suspect and rams it.
TEST(PoliceChaseAutoplay, TheDriverCatchesAndRamsTheSuspect) {
  test_support::AutoplayDrive drive;
  ASSERT_TRUE(drive.start(GameMode::POLICE, Level::SUBURB, 5));
  float lowest = 100.0f;
  for (int i = 0; i < 60 * 180; ++i) {
    drive.frame();
    if (CarMover* ai = GameStateManager.activeAIMover.get()) lowest = std::min(lowest, ai->aiHealth);
  }
  EXPECT_LT(lowest, 100.0f);
}

}  // namespace

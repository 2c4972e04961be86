// The garage catalogue's content and balance.
#include <gtest/gtest.h>

#include <set>

#include "assets/cars/CarDesign.h"
#include "assets/cars/GarageCatalogue.h"

namespace {

using assets::cars::garageCatalogue;

// The speed the run shows for a garage top-speed stat.
float kmh(float stat) { return (stat + 30.0f) * 1.7f + 9.0f; }

TEST(GarageCatalogue, PositionsAndTheCarsTheRestOfTheGameExpects) {
  const auto& cat = garageCatalogue();
  ASSERT_GE(cat.size(), 33u);
  EXPECT_EQ(cat[0].carID, 0);
  EXPECT_TRUE(cat[0].available);
  EXPECT_EQ(cat[32].carID, 26) << "the police car, where mode select sends the player";
  std::set<int> ids;
  for (const auto& e : cat) {
    EXPECT_TRUE(ids.insert(e.carID).second) << "car " << e.carID << " twice";
    EXPECT_NE(assets::cars::findDesign(std::to_string(e.carID)), nullptr) << "car " << e.carID << " has no model";
    EXPECT_EQ(e.available, e.carID == 0 || e.carID == 30) << "car " << e.carID;
    EXPECT_EQ(e.isPremium, e.carID == 30);
    EXPECT_GT(e.maxMaxSpeedUpgradeLevel, 0.0f);
  }
  EXPECT_TRUE(ids.count(12));
}

TEST(GarageCatalogue, SpeedSellsTheProgression) {
  const auto& cat = garageCatalogue();
  const auto& starter = cat[0];
  EXPECT_NEAR(kmh(starter.baseMaxSpeed), 130.0f, 5.0f);
  EXPECT_GT(kmh(starter.baseMaxSpeed + 5.0f * starter.maxMaxSpeedUpgradeLevel), 160.0f)
      << "the starter reaches the vibration speed when upgraded";
  float best = 0.0f;
  for (const auto& e : cat) best = std::max(best, kmh(e.baseMaxSpeed + 5.0f * e.maxMaxSpeedUpgradeLevel));
  EXPECT_GT(best, 220.0f);
  // Prices rise along the garage (the police car is priced for its mode), and the first car
  // to buy is a few runs away.
  int previous = 0;
  for (size_t i = 2; i < cat.size(); ++i) {
    if (cat[i].carID == 26) continue;
    EXPECT_GT(cat[i].cost, previous) << "position " << i;
    previous = cat[i].cost;
  }
  EXPECT_LE(cat[2].cost, 8000);
  for (const auto& e : cat) {
    EXPECT_LT(e.baseMaxSpeed + 5.0f * e.maxMaxSpeedUpgradeLevel, 151.0f) << "inside the bars' scale";
    EXPECT_GT(e.paintBodyCost, 0);
  }
}

}  // namespace

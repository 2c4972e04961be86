#include "assets/cars/GarageCatalogue.h"

#include <cmath>
#include <iterator>

#include "assets/cars/CarDesign.h"

namespace assets::cars {
namespace {

// Car ids by garage position: the starter hatchback, the premium car every player owns (a
// step up, not a short cut), then the family cars, the hot versions and the muscle cars to the
// supercars, with the police car at 32.
constexpr int kOrder[] = {0,  30, 1,  9,  3,  7,  2,  4,  5,  8,  31, 29, 24, 11, 13, 17, 32, 18,
                          14, 6,  33, 20, 23, 15, 28, 34, 19, 21, 22, 12, 25, 35, 26, 10, 16, 27};

// Rounded to a pleasant price.
int roundPrice(double coins, int to) { return static_cast<int>(std::lround(coins / to)) * to; }

std::vector<GarageEntry> build() {
  std::vector<GarageEntry> out;
  const int n = static_cast<int>(std::size(kOrder));
  for (int p = 0; p < n; ++p) {
    GarageEntry e;
    e.carID = kOrder[p];
    const float t = static_cast<float>(p) / static_cast<float>(n - 1);  // 0 .. 1 along the garage
    // A run of a few minutes banks about 2,000 coins: the first car to buy costs three runs,
    // each next one about 14 % more, so the last cars are a long goal.
    e.cost = p < 2 ? 0 : roundPrice(6000.0 * std::pow(1.14, p - 2), p < 10 ? 500 : 1000);
    e.baseMaxSpeed = std::round(42.0f + 38.0f * t);
    e.baseAcceleration = std::round(40.0f + 36.0f * t);
    e.baseHandling = std::round(38.0f + 50.0f * t);
    e.baseBraking = std::round(36.0f + 48.0f * t);
    const float levels = p < 12 ? 4.0f : p < 24 ? 5.0f : 6.0f;
    e.maxMaxSpeedUpgradeLevel = levels;
    e.maxAccelerationUpgradeLevel = levels;
    e.maxHandlingUpgradeLevel = levels;
    e.maxBrakingUpgradeLevel = levels;
    e.paintBodyCost = roundPrice(1000.0 + 150.0 * p, 100);
    e.paintWheelCost = roundPrice(500.0 + 80.0 * p, 100);
    e.paintGlassCost = roundPrice(500.0 + 60.0 * p, 100);
    e.newCar = p >= n - 6;
    out.push_back(e);
  }
  out[0].available = true;  // the starter, and the default car
  for (GarageEntry& e : out) {
    if (e.carID == POLICE_CAR_ID) {
      // The chase car: mode select sends the player here to buy it.
      e.cost = 60000;
      e.newCar = false;
    }
    if (e.carID == PREMIUM_CAR_ID) {
      e.isPremium = true;
      e.available = true;
      e.cost = 0;
      e.newCar = false;
    }
  }
  return out;
}

}  // namespace

const std::vector<GarageEntry>& garageCatalogue() {
  static const std::vector<GarageEntry> catalogue = build();
  return catalogue;
}

}  // namespace assets::cars

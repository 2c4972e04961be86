// The garage's catalogue: the cars in the order the garage shows them, each with its price,
// base driving stats, highest upgrade levels and paint prices.
//
// Balance: a stat the run uses is the garage value + 30 (top speed and acceleration), and
// the shown speed is 1.7 x that + 9; so the first car, base top speed 42, tops out near
// 131 km/h and at its highest level near 165, while the last cars pass 240 fully upgraded.
#pragma once

#include <vector>

namespace assets::cars {

struct GarageEntry {
  int carID = 0;
  int cost = 0;
  bool available = false;  // owned from the start
  bool isPremium = false;
  bool newCar = false;
  int baseUpgradeCost = 500;
  float baseMaxSpeed = 0.0f;
  float maxMaxSpeedUpgradeLevel = 0.0f;
  float baseAcceleration = 0.0f;
  float maxAccelerationUpgradeLevel = 0.0f;
  float baseHandling = 0.0f;
  float maxHandlingUpgradeLevel = 0.0f;
  float baseBraking = 0.0f;
  float maxBrakingUpgradeLevel = 0.0f;
  int paintBodyCost = 0;
  int paintWheelCost = 0;
  int paintGlassCost = 0;
};

// Garage positions in order; the police car sits at position 32.
const std::vector<GarageEntry>& garageCatalogue();

inline constexpr int PREMIUM_CAR_ID = 30;

}  // namespace assets::cars

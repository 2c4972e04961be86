// One garage car: its catalogue data (price, base stats and highest levels, paint prices,
// flags), what the player has bought of it (ownership, the four stat levels) and its stored
// paint, all read from the saved progress when the car is created and written back at once
// whenever it changes.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {
class GameObject;
struct Material;
}  // namespace eng

class CarProperties : public eng::Component {
 public:
  eng::GameObject* carTransform = nullptr;  // the body model the paint goes on
  int carID = 0;
  bool hasFreeOffer = false;
  bool isPremium = false;
  bool available = false;  // owned; set here for the cars owned from the start
  int cost = 0;
  int offerCost = 0;
  bool extraLife = false;
  bool newCar = false;
  bool hasPriceDrop = false;
  int baseUpgradeCost = 500;
  float baseMaxSpeed = 0.0f;
  float maxMaxSpeedUpgradeLevel = 0.0f;
  float baseAcceleration = 0.0f;
  float maxAccelerationUpgradeLevel = 0.0f;
  float baseHandling = 0.0f;
  float maxHandlingUpgradeLevel = 0.0f;
  float baseBraking = 0.0f;
  float maxBrakingUpgradeLevel = 0.0f;
  // Preset paint variants (slots 0..3 of the body renderer); no garage flow offers them.
  std::vector<std::shared_ptr<eng::Material>> colorMaterials, matMaterials, camMaterials, kromMaterials;
  int paintBodyCost = 0;
  int paintWheelCost = 0;
  int paintGlassCost = 0;
  eng::GameObject* leftFarLens = nullptr;
  eng::GameObject* rightFarLens = nullptr;

  // Loads the bought levels, wheel and vinyl numbers, stored paint and, unless owned from
  // the start, the stored ownership.
  void awake() override;

  // Derived values: current stat = base + 5 x level, top stat = base + 5 x highest level.
  float getCurMaxSpeed() const { return baseMaxSpeed + 5.0f * static_cast<float>(curMaxSpeedLevel_); }
  float getCurAcceleration() const { return baseAcceleration + 5.0f * static_cast<float>(curAccelerationLevel_); }
  float getCurHandling() const { return baseHandling + 5.0f * static_cast<float>(curHandlingLevel_); }
  float getCurBraking() const { return baseBraking + 5.0f * static_cast<float>(curBrakingLevel_); }
  float getMaxMaxSpeedUpgradeValue() const { return baseMaxSpeed + 5.0f * maxMaxSpeedUpgradeLevel; }
  float getMaxAccelerationUpgradeValue() const { return baseAcceleration + 5.0f * maxAccelerationUpgradeLevel; }
  float getMaxHandlingUpgradeValue() const { return baseHandling + 5.0f * maxHandlingUpgradeLevel; }
  float getMaxBrakingUpgradeValue() const { return baseBraking + 5.0f * maxBrakingUpgradeLevel; }
  // Price of the next level of a stat at level L: 2^L x the base upgrade cost.
  int upgradeCostAt(int level) const;

  int getCost() const { return cost; }
  int getOldCost() const { return cost; }
  bool hasActiveOffer() const { return false; }  // the catalogue has no live offers
  void updateOfferTimeLeft() {}
  bool isNew() const { return newCar && !available; }

  int getCarID() const { return carID; }
  bool getIsPremium() const { return isPremium; }
  int getBaseUpgradeCost() const { return baseUpgradeCost; }
  int getPaintBodyCost() const { return paintBodyCost; }
  int getPaintWheelCost() const { return paintWheelCost; }
  int getPaintGlassCost() const { return paintGlassCost; }
  bool getHasFreeOffer() const { return hasFreeOffer; }
  bool hasExtraLife() const { return extraLife; }
  bool hasMaterials() const { return !colorMaterials.empty(); }
  int getMaxSpeedLevel() const { return curMaxSpeedLevel_; }
  int getAccelerationLevel() const { return curAccelerationLevel_; }
  int getHandlingLevel() const { return curHandlingLevel_; }
  int getBrakingLevel() const { return curBrakingLevel_; }
  int getCurWheelNo() const { return curWheelNo_; }
  int getCurVinylNo() const { return curVinylNo_; }

  // Raise a level by one and save it (the garage calls them only below the highest level).
  void setMaxSpeedLevel();
  void setAccelerationLevel();
  void setHandlingLevel();
  void setBrakingLevel();
  void setCurWheelNo(int w);
  void setCurVinylNo(int w);

  eng::Vec3 getCurCustomColorBodyPos() const { return curCustomColorBodyPos_; }
  eng::Vec3 getCurCustomColorWheelPos() const { return curCustomColorWheelPos_; }
  eng::Vec3 getCurCustomColorGlassPos() const { return curCustomColorGlassPos_; }
  void setCurCustomColorBodyPos(eng::Vec3 thumbPos);
  void setCurCustomColorWheelPos(eng::Vec3 thumbPos);
  void setCurCustomColorGlassPos(eng::Vec3 thumbPos);

  // The far-light flares, only at high quality and only when the car has both.
  void enableFarLens(bool enable);

  // The preset variants into slots 0..3 of the body renderer (or of `node`'s).
  void setCarMaterial(int matNo);
  void setCarMaterialOf(int matNo, eng::GameObject* node);
  std::shared_ptr<eng::Material> getCarMaterial(int matNo) const;

 private:
  int curMaxSpeedLevel_ = 0;
  int curAccelerationLevel_ = 0;
  int curHandlingLevel_ = 0;
  int curBrakingLevel_ = 0;
  int curWheelNo_ = 0;
  int curVinylNo_ = 0;
  eng::Vec3 curCustomColorBodyPos_{0.0f};
  eng::Vec3 curCustomColorWheelPos_{0.0f};
  eng::Vec3 curCustomColorGlassPos_{0.0f};
};

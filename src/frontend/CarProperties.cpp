/*
 * Keeps one car's purchased state in memory and in the saved progress together. Waking fills the
 * members from the store under the car's id, so carID, the highest levels and the ownership flag
 * must be set before then. Afterwards the setters update the member and write through at once, and
 * getters need no store access. The rest switches the lens flares and puts preset materials on a
 * renderer.
 */
#include "frontend/CarProperties.h"

#include <algorithm>
#include <cmath>

#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "platform/core/GameObject.h"
#include "platform/render/Components.h"

namespace {

// A stored level, capped at the highest one (the stored value itself is left as it is).
int cappedLevel(int stored, float highest) {
  // The comparison is in float because the limits are floats: stored 7 with highest 5 gives 5.
  // There is no lower bound, so a negative level passes through.
  return static_cast<int>(std::min(static_cast<float>(stored), highest));
}

}  // namespace

void CarProperties::awake() {
  curMaxSpeedLevel_ = cappedLevel(Saver::CarMaxSpeedLevelGet(carID), maxMaxSpeedUpgradeLevel);
  curAccelerationLevel_ = cappedLevel(Saver::CarAccelerationLevelGet(carID), maxAccelerationUpgradeLevel);
  curHandlingLevel_ = cappedLevel(Saver::CarHandlingLevelGet(carID), maxHandlingUpgradeLevel);
  curBrakingLevel_ = cappedLevel(Saver::CarBrakingLevelGet(carID), maxBrakingUpgradeLevel);
  curWheelNo_ = Saver::CarCurWheelNoGet(carID);
  curVinylNo_ = Saver::CarCurVinylNoGet(carID);
  curCustomColorBodyPos_ = Saver::CarCustomColorBodyGet(carID);
  curCustomColorWheelPos_ = Saver::CarCustomColorWheelGet(carID);
  curCustomColorGlassPos_ = Saver::CarCustomColorGlassGet(carID);
  // Ownership set beforehand wins; the store is asked only when the flag is still false.
  if (!available) available = Saver::CarAvailableGet(carID);
}

int CarProperties::upgradeCostAt(int level) const {
  // With a base of 500, level 0 costs 500 and level 3 costs 8 x 500 = 4000.
  return static_cast<int>(std::pow(2.0, level) * static_cast<double>(baseUpgradeCost));
}

// The increment comes first, so member and store both receive the new level: 2 becomes 3 in each.
// No limit is applied here.
void CarProperties::setMaxSpeedLevel() { Saver::CarMaxSpeedLevelSet(carID, ++curMaxSpeedLevel_); }
void CarProperties::setAccelerationLevel() { Saver::CarAccelerationLevelSet(carID, ++curAccelerationLevel_); }
void CarProperties::setHandlingLevel() { Saver::CarHandlingLevelSet(carID, ++curHandlingLevel_); }
void CarProperties::setBrakingLevel() { Saver::CarBrakingLevelSet(carID, ++curBrakingLevel_); }

void CarProperties::setCurWheelNo(int w) {
  curWheelNo_ = w;
  Saver::CarCurWheelNoSet(carID, w);
}

void CarProperties::setCurVinylNo(int w) {
  curVinylNo_ = w;
  Saver::CarCurVinylNoSet(carID, w);
}

void CarProperties::setCurCustomColorBodyPos(eng::Vec3 p) {
  curCustomColorBodyPos_ = p;
  // Only x and y are saved; the z kept in memory reads back as 0 after a reload.
  Saver::CarCustomColorBodySet(carID, {p.x, p.y});
}

void CarProperties::setCurCustomColorWheelPos(eng::Vec3 p) {
  curCustomColorWheelPos_ = p;
  Saver::CarCustomColorWheelSet(carID, {p.x, p.y});
}

void CarProperties::setCurCustomColorGlassPos(eng::Vec3 p) {
  curCustomColorGlassPos_ = p;
  Saver::CarCustomColorGlassSet(carID, {p.x, p.y});
}

void CarProperties::enableFarLens(bool enable) {
  if (!leftFarLens || !rightFarLens || GameStateManager.gfxQuality != GfxQuality::HIGH) return;
  for (eng::GameObject* lens : {leftFarLens, rightFarLens}) {
    lens->setActive(enable);
    if (auto* f = lens->get<eng::Flare>()) f->setEnabled(enable);
  }
}

void CarProperties::setCarMaterialOf(int matNo, eng::GameObject* node) {
  if (!node || matNo < 0) return;
  auto* r = node->get<eng::MeshRenderer>();
  if (!r) return;
  const size_t m = static_cast<size_t>(matNo);
  // The order of this array decides the renderer slot each list feeds, from colorMaterials in slot
  // 0 to kromMaterials in slot 3.
  const std::vector<std::shared_ptr<eng::Material>>* kinds[4] = {&colorMaterials, &matMaterials, &camMaterials,
                                                                 &kromMaterials};
  for (size_t slot = 0; slot < 4; ++slot) {
    // A list too short for this number leaves its slot as it was.
    if (m >= kinds[slot]->size()) continue;
    if (r->materials.size() <= slot) r->materials.resize(slot + 1);
    r->materials[slot] = (*kinds[slot])[m];
  }
}

void CarProperties::setCarMaterial(int matNo) { setCarMaterialOf(matNo, carTransform); }

std::shared_ptr<eng::Material> CarProperties::getCarMaterial(int matNo) const {
  // The sign is tested before the cast, since -1 would turn into a huge unsigned index.
  if (matNo < 0 || static_cast<size_t>(matNo) >= colorMaterials.size()) return nullptr;
  return colorMaterials[static_cast<size_t>(matNo)];
}

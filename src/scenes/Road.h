// The road of a run scene: pieces of four-lane highway laid by the treadmill, and the look of
// each location (sky, light, fog, ground).
#pragma once

#include "core/Enums.h"
#include "platform/core/Math.h"
#include "core/WorldUnits.h"

namespace eng {
class GameObject;
class Scene;
}  // namespace eng
class YolManager2;

namespace scenes::world {

constexpr float kPieceLength = 400.0f;  // one road piece along Z
constexpr float kRoadHalfWidth = world_units::HALF_ROAD_WIDTH;
constexpr int kPiecesPerSet = 6;        // 2400 units: the far end stays beyond the fog
// The night level's parked cars: how many wait per side, and where the shown one stands on
// the pavement of its piece.
constexpr int kNightCarsPerSide = 4;
inline constexpr eng::Vec3 kNightCarLeft{-58.0f, 1.2f, 250.0f};
inline constexpr eng::Vec3 kNightCarRight{58.0f, 1.2f, 180.0f};

// Sets the scene's sky, light and fog for the location.
void applyLocationLook(Level level);
// Builds the road sets and the treadmill that lays them; `camera` drives the recycling.
YolManager2* buildRoad(eng::Scene& s, Level level, bool twoWay, eng::GameObject* camera);

}  // namespace scenes::world

// The road of a run scene: pieces of four-lane highway laid by the treadmill, and the look of
// each location (sky, light, fog, ground).
#pragma once

#include "core/Enums.h"

namespace eng {
class GameObject;
class Scene;
}  // namespace eng
class YolManager2;

namespace content::world {

constexpr float kPieceLength = 400.0f;  // one road piece along Z
constexpr float kRoadHalfWidth = 42.25f;
constexpr int kPiecesPerSet = 6;        // 2400 units: the far end stays beyond the fog

// Sets the scene's sky, light and fog for the location.
void applyLocationLook(Level level);
// Builds the road sets and the treadmill that lays them; `camera` drives the recycling.
YolManager2* buildRoad(eng::Scene& s, Level level, bool twoWay, eng::GameObject* camera);

}  // namespace content::world

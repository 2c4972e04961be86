// The player car prefab: the templates "carsprefabs/car" + key, one object tree per car built
// from its design (the tree and its names are drawn in assets/cars/CarParts.h), and every
// component the car drives with. This builder is the one place that says what a player car is
// made of.
#pragma once

#include "assets/cars/CarDesign.h"
#include "assets/cars/CarMesh.h"
#include "assets/cars/CarParts.h"

namespace eng {
class BoxCollider;
class GameObject;
class Light;
class MeshRenderer;
class Scene;
}  // namespace eng
class CarMover;

namespace scenes::cars {

using assets::cars::CarDesign;
using assets::cars::CarGeometry;

// The parts of one built player car, handed to the rig hooks.
struct CarRig {
  const CarDesign* design = nullptr;
  const CarGeometry* geometry = nullptr;
  eng::GameObject* root = nullptr;
  eng::GameObject* body = nullptr;
  eng::MeshRenderer* bodyRenderer = nullptr;
  eng::BoxCollider* collider = nullptr;
  CarMover* mover = nullptr;
  eng::GameObject* markers[4] = {};
  eng::GameObject* holders[4] = {};
  eng::GameObject* wheels[4] = {};
  eng::GameObject* snowAnchors[4] = {};
  eng::GameObject* shadow = nullptr;
  eng::GameObject* shadowMarker = nullptr;
  eng::GameObject* stopLights = nullptr;
  eng::GameObject* stopMiddle = nullptr;
  eng::GameObject* farLights = nullptr;
  eng::GameObject* lightGround = nullptr;
  eng::GameObject* lightGroundDummy = nullptr;
  eng::Light* spotLight = nullptr;
  eng::GameObject* nightGlow = nullptr;
  eng::GameObject* muzzles[2] = {};
  eng::GameObject* skidLeft = nullptr;
  eng::GameObject* skidRight = nullptr;
  // Police siren bar (null on other cars).
  eng::GameObject* leftSirenObj = nullptr;
  eng::GameObject* rightSirenObj = nullptr;
  eng::GameObject* leftSiren = nullptr;
  eng::GameObject* rightSiren = nullptr;
  eng::GameObject* leftSiren2 = nullptr;
  eng::GameObject* leftSirenLight = nullptr;
  eng::GameObject* rightSirenLight = nullptr;
  eng::GameObject* leftSirenLightAlt = nullptr;
  eng::GameObject* leftSirenGround = nullptr;
  eng::GameObject* rightSirenGround = nullptr;
  eng::GameObject* leftSirenGroundAlt = nullptr;
};

// Registers the template and the materials of every player car; once per process.
void registerPlayerCars();

// Builds one car in `scene` (what the template runs); the root is at the origin. `parts`,
// when given, receives the built parts.
eng::GameObject* buildCar(eng::Scene& scene, const CarDesign& design, CarRig* parts = nullptr);

// The collision parts of a player car body: the detector (off until the run starts it), the
// crash carrier (off except during a crash) and, on a car with a siren bar, the siren lights.
// Parts the body already has are kept.
void addCollisionComponents(eng::GameObject& body);

}  // namespace scenes::cars

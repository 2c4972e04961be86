// The player car templates "carsprefabs/car" + key: one object tree per car, built from its
// design, with the names and tags the run's components look the parts up by.
//
//   car<K>                  root, tagged "vparent"
//   ├─ body                 tagged "vcontroller": body renderer (slots body, matte, glass,
//   │  │                    krom, lamps), trigger box, rigid body, CarMover (left disabled:
//   │  │                    the run enables it when it starts)
//   │  ├─ FL_ref FR_ref RL_ref RR_ref shadow_ref     markers the wheels and shadow follow
//   │  ├─ stop_lights (off) ─ stop_left, stop_right  brake lamps with their glow
//   │  ├─ stop_middle (off)                           third brake lamp
//   │  ├─ far_lights (renderer off)                   high-beam spill on the road
//   │  ├─ light_ground_dummy                          anchor of the headlight pool
//   │  ├─ Spotlight (light off)                       headlight spot
//   │  ├─ night_glow (off) ─ tail_glow ...            tail-lamp glow at night
//   │  ├─ muzzle_ref_1 [muzzle_ref_2]                 tailpipe ends
//   │  ├─ skidmark_left, skidmark_right               skid strips under the rear wheels
//   │  └─ (police) left_siren_obj ─ left_siren ─ left_siren_light, left_siren_alt ─
//   │      left_siren_light_alt; right_siren_obj ─ right_siren ─ right_siren_light;
//   │      left_siren_ground (off), left_siren_ground_alt (off), right_siren_ground (off)
//   ├─ _FL _FR _RL _RR      wheel holders on the road ─ wheel (tagged "wheel"),
//   │                       snow_splash_dummy_FL ...
//   ├─ shadow               soft blob on the road
//   └─ light_ground (off)   headlight pool on the road, kept under its anchor
#pragma once

#include <functional>
#include <string>

#include "assets/cars/CarDesign.h"
#include "assets/cars/CarMesh.h"

namespace eng {
class BoxCollider;
class GameObject;
class Light;
class MeshRenderer;
class Scene;
}  // namespace eng
class CarMover;

namespace assets::cars {

namespace part {
inline constexpr const char* ROOT_TAG = "vparent";
inline constexpr const char* BODY_TAG = "vcontroller";
inline constexpr const char* WHEEL_TAG = "wheel";
inline constexpr const char* BODY = "body";
inline constexpr const char* WHEEL = "wheel";
inline constexpr const char* MARKERS[4] = {"FL_ref", "FR_ref", "RL_ref", "RR_ref"};
inline constexpr const char* HOLDERS[4] = {"_FL", "_FR", "_RL", "_RR"};
inline constexpr const char* SNOW_ANCHORS[4] = {"snow_splash_dummy_FL", "snow_splash_dummy_FR",
                                                 "snow_splash_dummy_RL", "snow_splash_dummy_RR"};
inline constexpr const char* SHADOW = "shadow";
inline constexpr const char* SHADOW_MARKER = "shadow_ref";
inline constexpr const char* STOP_LIGHTS = "stop_lights";
inline constexpr const char* STOP_LEFT = "stop_left";
inline constexpr const char* STOP_RIGHT = "stop_right";
inline constexpr const char* STOP_MIDDLE = "stop_middle";
inline constexpr const char* FAR_LIGHTS = "far_lights";
inline constexpr const char* LIGHT_GROUND = "light_ground";
inline constexpr const char* LIGHT_GROUND_DUMMY = "light_ground_dummy";
inline constexpr const char* SPOT_LIGHT = "Spotlight";
inline constexpr const char* NIGHT_GLOW = "night_glow";
inline constexpr const char* TAIL_GLOW = "tail_glow";
inline constexpr const char* MUZZLES[2] = {"muzzle_ref_1", "muzzle_ref_2"};
inline constexpr const char* SKID_LEFT = "skidmark_left";
inline constexpr const char* SKID_RIGHT = "skidmark_right";
inline constexpr const char* LEFT_SIREN_OBJ = "left_siren_obj";
inline constexpr const char* RIGHT_SIREN_OBJ = "right_siren_obj";
inline constexpr const char* LEFT_SIREN = "left_siren";
inline constexpr const char* RIGHT_SIREN = "right_siren";
inline constexpr const char* LEFT_SIREN_ALT = "left_siren_alt";
inline constexpr const char* LEFT_SIREN_LIGHT = "left_siren_light";
inline constexpr const char* RIGHT_SIREN_LIGHT = "right_siren_light";
inline constexpr const char* LEFT_SIREN_LIGHT_ALT = "left_siren_light_alt";
inline constexpr const char* LEFT_SIREN_GROUND = "left_siren_ground";
inline constexpr const char* RIGHT_SIREN_GROUND = "right_siren_ground";
inline constexpr const char* LEFT_SIREN_GROUND_ALT = "left_siren_ground_alt";
}  // namespace part

// Wheel order of the arrays below.
enum WheelIndex : int { FL = 0, FR = 1, RL = 2, RR = 3 };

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

// Components kept in other folders (wheel and shadow followers, skid marks, collisions,
// sirens, sounds) join every player car through hooks, run on each car as it is built and
// before any of its components wake. Hooks run in the order added.
using RigHook = std::function<void(const CarRig&)>;
void addRigHook(RigHook hook);
void clearRigHooks();

// "carsprefabs/car" + key.
std::string prefabPath(const std::string& key);

// Registers the template and the materials of every player car; once per process.
void registerPlayerCars();

// Builds one car in `scene` (what the template runs); the root is at the origin.
eng::GameObject* buildCar(eng::Scene& scene, const CarDesign& design);

// Headlights, their pool and spot on or off, and the tail-lamp glow on or off, on a built car.
void setCarLights(eng::GameObject& carRoot, bool headlights, bool tailGlow);

}  // namespace assets::cars

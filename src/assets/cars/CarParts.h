// The names and tags of a built player car (the templates "carsprefabs/car" + key, built in
// scenes/CarPrefabs.cpp), by which the run's components look its parts up.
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

#include <string>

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

// Wheel order of the arrays of wheel parts.
enum WheelIndex : int { FL = 0, FR = 1, RL = 2, RR = 3 };

// "carsprefabs/car" + key.
inline std::string prefabPath(const std::string& key) { return "carsprefabs/car" + key; }
inline constexpr const char* PREFAB_PREFIX = "carsprefabs/car";

}  // namespace assets::cars

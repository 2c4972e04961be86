// The traffic car templates "traffic/0" … "traffic/N-1": procedural vehicles with the child
// objects the traffic behaviour finds by name and tag, and a plain data block with the
// per-template settings (lengths, width, horn, shadow offsets, flags) on the root.
//
// Car space: +X to the driver's right, +Y up, +Z forward; the origin on the road under the
// car, its nose at +frontLength and its tail at -backLength. An oncoming car is the same tree
// turned 180 degrees about Y.
//
// The tree of one car (objects that are off until the behaviour shows them in brackets):
//   root            body renderer (materials: lamps, paint, trim, glass; the night look
//                   replaces the first), Rigidbody, TrafficCarData, tag TRAFFIC_TAG
//   shadow          soft dark blob on the road
//   stop_lights     [lit brake lamps over the dim tail lamps, with small glows]
//   lesignal        left turn-signal lamps (renderer off)  ─ signal_mirror [road reflection]
//   risignal        right turn-signal lamps (renderer off) ─ signal_mirror [road reflection]
//   leftFlare, rightFlare, leftFlareMirror, rightFlareMirror                  [rear glows]
//   front_leftFlare, front_rightFlare, front_leftFlareMirror, front_rightFlareMirror [front]
//   collision_left, collision_right, collision_back   side and tail trigger volumes (same tags)
//   front_trigger (tag collision_front), back_trigger   nose and tail trigger volumes
//   emergency vehicles only:
//   siren           the siren's audio source (component off)
//   left_siren, right_siren [lit lenses with a glow] ─ left_siren_light / right_siren_light
//   left_siren_ground, right_siren_ground [light pools on the road]
//   police only: left_siren_alt ─ left_siren_light_alt, left_siren_ground_alt [alternative
//   left lamp for the police livery that uses blue on both sides]
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace assets::traffic {

enum class VehicleKind {
  Compact,
  Hatchback,
  Sedan,
  Estate,
  Suv,
  Pickup,
  Taxi,
  Sports,
  Minibus,
  Van,
  BoxTruck,
  ArticulatedTruck,
  Bus,
  Ambulance,
  Police,
};

// Horn families of the sound manager.
inline constexpr int HORN_CAR = 1;
inline constexpr int HORN_MINIBUS = 2;
inline constexpr int HORN_TRUCK = 3;

// Above this half width a vehicle counts as wide: it never changes lanes.
inline constexpr float WIDE_HALF_WIDTH = 8.0f;

// The per-template settings the traffic behaviour reads.
struct TrafficCarSpec {
  std::string name;  // "sedan", "bus" … (logs and tests)
  VehicleKind kind = VehicleKind::Sedan;
  float finishPos = -140.0f;  // recycled this far behind the player
  float halfWidth = 6.0f;     // body and mirrors, X
  float frontLength = 16.0f;  // origin to nose
  float backLength = 16.0f;   // origin to tail
  int hornType = HORN_CAR;
  // Shadow offset for an oncoming car; only the first non-zero of X, Z, Y is applied.
  float twoWayShadowPosX = 0.0f;
  float twoWayShadowPosZ = 0.0f;
  float twoWayShadowPosY = 0.0f;
  bool isSpeedy = false;
  bool isAmbulance = false;  // has a siren: ambulance and police
  bool isPolice = false;
  bool isWide = false;       // halfWidth > WIDE_HALF_WIDTH
  int nightMaterialIndex = 0;  // "trafficMat/traffic_night_" + this
  int paintCount = 1;          // paint variants of the model

  bool operator==(const TrafficCarSpec&) const = default;
};

// The settings on the root of every traffic car.
class TrafficCarData : public eng::Component {
 public:
  TrafficCarData() = default;
  TrafficCarData(const TrafficCarData&) = default;

  TrafficCarSpec carSpec;
  int templateIndex = 0;
  int paint = 0;  // which of the model's paint variants this copy wears
};

// Object names and tags of the tree above.
namespace names {
inline constexpr const char* TRAFFIC_TAG = "traffic";
inline constexpr const char* SHADOW = "shadow";
inline constexpr const char* STOP_LIGHTS = "stop_lights";
inline constexpr const char* LEFT_SIGNAL = "lesignal";
inline constexpr const char* RIGHT_SIGNAL = "risignal";
inline constexpr const char* SIGNAL_MIRROR = "signal_mirror";
inline constexpr const char* LEFT_FLARE = "leftFlare";
inline constexpr const char* RIGHT_FLARE = "rightFlare";
inline constexpr const char* LEFT_FLARE_MIRROR = "leftFlareMirror";
inline constexpr const char* RIGHT_FLARE_MIRROR = "rightFlareMirror";
inline constexpr const char* FRONT_LEFT_FLARE = "front_leftFlare";
inline constexpr const char* FRONT_RIGHT_FLARE = "front_rightFlare";
inline constexpr const char* FRONT_LEFT_FLARE_MIRROR = "front_leftFlareMirror";
inline constexpr const char* FRONT_RIGHT_FLARE_MIRROR = "front_rightFlareMirror";
inline constexpr const char* COLLISION_LEFT = "collision_left";
inline constexpr const char* COLLISION_RIGHT = "collision_right";
inline constexpr const char* COLLISION_BACK = "collision_back";
inline constexpr const char* COLLISION_FRONT = "collision_front";
inline constexpr const char* FRONT_TRIGGER = "front_trigger";
inline constexpr const char* BACK_TRIGGER = "back_trigger";
inline constexpr const char* SIREN = "siren";
inline constexpr const char* LEFT_SIREN = "left_siren";
inline constexpr const char* RIGHT_SIREN = "right_siren";
inline constexpr const char* LEFT_SIREN_ALT = "left_siren_alt";
inline constexpr const char* LEFT_SIREN_LIGHT = "left_siren_light";
inline constexpr const char* RIGHT_SIREN_LIGHT = "right_siren_light";
inline constexpr const char* LEFT_SIREN_LIGHT_ALT = "left_siren_light_alt";
inline constexpr const char* LEFT_SIREN_GROUND = "left_siren_ground";
inline constexpr const char* RIGHT_SIREN_GROUND = "right_siren_ground";
inline constexpr const char* LEFT_SIREN_GROUND_ALT = "left_siren_ground_alt";
inline constexpr const char* NIGHT_MATERIAL_PREFIX = "trafficMat/traffic_night_";
inline constexpr const char* TEMPLATE_PREFIX = "traffic/";
}  // namespace names

// Registers the templates "traffic/<i>" and the night materials (once per process).
void registerTrafficTemplates();
// The next copy of every model wears its first paint again: a new pool starts.
void restartPaints();
// Number of templates (the spawner's pool holds one car of each).
int trafficTemplateCount();
// The settings of template `index` (0 <= index < trafficTemplateCount()).
const TrafficCarSpec& trafficSpec(int index);
std::string trafficTemplatePath(int index);
std::string trafficNightMaterialPath(int index);
// Builds one car of template `index` in `scene` wearing paint variant `paint` (wrapped into
// the model's variants). Called inside a scene build, as template factories are. nullptr for
// an index out of range (with a log line).
eng::GameObject* buildTrafficCar(eng::Scene& scene, int index, int paint);

}  // namespace assets::traffic

// Procedural geometry of the traffic vehicles. A vehicle's static parts are merged into one
// body mesh with one sub-mesh per material slot, so a car costs one draw call per slot; the
// lamps that switch (brake lamps, turn signals, siren lenses) are separate small meshes.
//
// Car space as in TrafficCar.h: +X right, +Y up, +Z forward, origin on the road.
#pragma once

#include <memory>

#include "assets/traffic/TrafficCar.h"
#include "platform/render/RenderTypes.h"

namespace assets::traffic {

// Material slots of the body renderer, in this order. The lamps come first: the night look
// replaces the renderer's first material, and at night it is the lamps that change.
enum Slot : int { SLOT_LAMPS = 0, SLOT_PAINT = 1, SLOT_TRIM = 2, SLOT_GLASS = 3, SLOT_COUNT = 4 };

// The size a model is built to.
struct VehicleSize {
  float front = 16.0f;          // origin to the nose
  float back = 16.0f;           // origin to the tail
  float bodyHalfWidth = 5.9f;   // the body's sides
  float halfWidth = 6.6f;       // mirrors included
};

struct VehicleGeometry {
  std::shared_ptr<eng::Mesh> body;         // SLOT_COUNT sub-meshes
  std::shared_ptr<eng::Mesh> stop;         // lit brake lamps, in car space
  std::shared_ptr<eng::Mesh> signalLeft;   // lit amber lamps of each side, in car space
  std::shared_ptr<eng::Mesh> signalRight;
  // Lit siren lenses around their own origins (empty meshes on other vehicles).
  std::shared_ptr<eng::Mesh> sirenLeft, sirenRight, sirenLeftAlt;
  // Lamp centres on the left side (x < 0); the right ones mirror them.
  eng::Vec3 headLamp{0.0f};
  eng::Vec3 tailLamp{0.0f};
  eng::Vec3 rearSignal{0.0f};
  bool hasSiren = false;
  eng::Vec3 sirenLeftPos{0.0f}, sirenRightPos{0.0f};
  float roofY = 0.0f;  // highest point of the body
};

// Builds the model of `kind` at `size`. Deterministic; every call makes fresh meshes.
VehicleGeometry buildVehicle(VehicleKind kind, const VehicleSize& size);

// Vertex colours of the lamps (the day material lights them a little, the night one
// shows them at full strength).
namespace lampColor {
inline const eng::Vec4 HEAD{0.72f, 0.78f, 0.86f, 1.0f};
inline const eng::Vec4 TAIL{0.62f, 0.05f, 0.05f, 1.0f};
inline const eng::Vec4 SIGNAL{0.9f, 0.45f, 0.06f, 1.0f};
inline const eng::Vec4 MARKER{0.95f, 0.55f, 0.1f, 1.0f};
inline const eng::Vec4 REVERSE{0.8f, 0.8f, 0.82f, 1.0f};
inline const eng::Vec4 HIGH_STOP{0.32f, 0.04f, 0.04f, 1.0f};
inline const eng::Vec4 STOP_ON{1.0f, 0.1f, 0.06f, 1.0f};
inline const eng::Vec4 SIGNAL_ON{1.0f, 0.62f, 0.08f, 1.0f};
inline const eng::Vec4 SIREN_RED_OFF{0.45f, 0.06f, 0.06f, 1.0f};
inline const eng::Vec4 SIREN_BLUE_OFF{0.08f, 0.12f, 0.5f, 1.0f};
inline const eng::Vec4 SIREN_RED_ON{1.0f, 0.12f, 0.1f, 1.0f};
inline const eng::Vec4 SIREN_BLUE_ON{0.2f, 0.4f, 1.0f, 1.0f};
inline const eng::Vec4 SIGN{0.98f, 0.9f, 0.55f, 1.0f};  // taxi roof sign, bus destination
}  // namespace lampColor

}  // namespace assets::traffic

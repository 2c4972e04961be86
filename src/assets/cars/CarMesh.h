// Procedural geometry of the player cars. A car's static parts are merged into one body mesh
// with one sub-mesh per material slot, so the whole body costs one draw call per material;
// wheels, lamps that switch, glows, the shadow blob and the skid strips are separate meshes
// because they move or switch on their own.
//
// Car space: +X to the driver's right, +Y up, +Z forward, the origin on the road under the
// car's middle, the nose at +frontLength.
#pragma once

#include <memory>
#include <vector>

#include "assets/cars/CarDesign.h"
#include "platform/render/RenderTypes.h"

namespace assets::cars {

// Material slots of the body renderer, in this order. The first four are the kinds the run's
// car assembly recognises by name ("body", "matte", "glass", "krom").
enum Slot : int { SLOT_BODY = 0, SLOT_MATTE = 1, SLOT_GLASS = 2, SLOT_KROM = 3, SLOT_LAMPS = 4, SLOT_COUNT = 5 };

struct CarGeometry {
  std::shared_ptr<eng::Mesh> body;   // SLOT_COUNT sub-meshes
  std::shared_ptr<eng::Mesh> wheel;  // axle along X, centred on its hub
  // Brake lamps, each around its own origin (the place of its glow).
  std::shared_ptr<eng::Mesh> stopLeft, stopRight, stopMiddle;
  eng::Vec3 stopLeftPos{0.0f}, stopRightPos{0.0f}, stopMiddlePos{0.0f};
  std::vector<eng::Vec3> tailGlows;  // tail-lamp centres (night glow)
  // On the road, around their own origins.
  std::shared_ptr<eng::Mesh> shadow;       // soft blob, centred
  std::shared_ptr<eng::Mesh> skid;         // grows backwards from its origin with Z scale
  std::shared_ptr<eng::Mesh> farLights;    // high-beam spill ahead of the origin
  std::shared_ptr<eng::Mesh> lightGround;  // headlight pool ahead of the origin
  // Police siren bar (empty meshes on other cars).
  std::shared_ptr<eng::Mesh> sirenHousingLeft, sirenHousingRight, sirenLampRed, sirenLampBlue, sirenPool;
  eng::Vec3 sirenLeftPos{0.0f}, sirenRightPos{0.0f};

  float wheelRadius = 0.0f;
  float wheelRest = 0.0f;  // hub height: the tyre's flat lowest edge on the road
  float wheelWidth = 0.0f;
  float wheelX = 0.0f;  // |X| of the wheel centres
  float axleFront = 0.0f;
  float axleRear = 0.0f;
  float frontZ = 0.0f;
  float rearZ = 0.0f;
  float roofY = 0.0f;
  eng::Vec3 headlampCentre{0.0f};  // between the headlamps
  std::vector<eng::Vec3> muzzles;  // tailpipe ends, one or two
  eng::Vec3 colliderCentre{0.0f};
  eng::Vec3 colliderSize{1.0f};
};

// Built once per design and shared by every copy of the car.
const CarGeometry& geometryFor(const CarDesign& design);

// Alpha falloff of the light spills on the road (far lights, headlight pool): bright near
// the car at v = 0, fading with distance and to the sides.
std::shared_ptr<eng::Texture> lightSpillTexture();
// Soft rounded blob for the shadow.
std::shared_ptr<eng::Texture> shadowTexture();

// Vertex colours of the lamps material (unlit: the colour is what shows).
namespace lampColor {
inline const eng::Vec4 TAIL{0.55f, 0.05f, 0.04f, 1.0f};
inline const eng::Vec4 STOP{1.0f, 0.12f, 0.08f, 1.0f};
inline const eng::Vec4 HEAD{0.96f, 0.96f, 0.9f, 1.0f};
}  // namespace lampColor

}  // namespace assets::cars

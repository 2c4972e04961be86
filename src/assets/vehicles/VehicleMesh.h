// The building blocks shared by the procedural vehicles (the player cars and the traffic): a
// body collected in material slots and merged into one mesh with one sub-mesh per slot, solids
// given by their eight named corners, left and right copies of a part, faces turned to look
// out of the car, and the small meshes that sit around their own origin (lamps that switch,
// patches on the road).
//
// Car space: +X to the driver's right, +Y up, +Z forward, the origin on the road. Parts that
// come in pairs are given for the right side (+X); the left copy mirrors them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/MeshBuilder.h"
#include "platform/render/RenderTypes.h"

namespace assets::vehicles {

// The corners of a solid in the order MeshBuilder::hexahedron reads them: the bottom four,
// then the top four, each going left-back, right-back, right-front, left-front.
enum Corner : int {
  BOTTOM_LEFT_BACK = 0,
  BOTTOM_RIGHT_BACK = 1,
  BOTTOM_RIGHT_FRONT = 2,
  BOTTOM_LEFT_FRONT = 3,
  TOP_LEFT_BACK = 4,
  TOP_RIGHT_BACK = 5,
  TOP_RIGHT_FRONT = 6,
  TOP_LEFT_FRONT = 7,
  CORNER_COUNT = 8,
};
using Corners = std::array<eng::Vec3, CORNER_COUNT>;

// The corners of an axis-aligned box.
Corners boxCorners(eng::Vec3 centre, eng::Vec3 size);
// The solid seen in a mirror across X = 0, its corners put back into the builder's order.
Corners mirrorX(const Corners& c);
// Each corner pushed away from the solid's middle by `d` along every axis it is off-centre
// on: a lit copy that covers the lamp it lights.
Corners grown(const Corners& c, float d);

// Where a vehicle's wheels are.
struct WheelLayout {
  float radius = 0.0f;
  float width = 0.0f;
  float x = 0.0f;          // |X| of the wheel centres
  float frontAxle = 0.0f;  // Z of the axles
  float rearAxle = 0.0f;
};

// Which end of the car a part belongs to.
enum class End { Front, Rear };
// The four corners of a solid's front (or rear) face.
std::array<Corner, 4> endCorners(End end);

// A vehicle body being built: one mesh per material slot. The slot numbers are the caller's
// (each model family has its own slot list); every part is appended to the end of its slot,
// so the order of the calls is the order of the triangles.
class SlotMeshes {
 public:
  explicit SlotMeshes(int slotCount);
  SlotMeshes(const SlotMeshes&) = delete;
  SlotMeshes& operator=(const SlotMeshes&) = delete;

  eng::Mesh& mesh(int slot) { return slots_[static_cast<size_t>(slot)]; }
  // A builder on the slot, painting `colour`.
  eng::MeshBuilder in(int slot, eng::Vec4 colour);

  void box(int slot, eng::Vec4 colour, eng::Vec3 centre, eng::Vec3 size);
  // Box between two opposite corners.
  void span(int slot, eng::Vec4 colour, eng::Vec3 lo, eng::Vec3 hi);
  // The box at `rightCentre`, then its mirror image on the left.
  void boxPair(int slot, eng::Vec4 colour, eng::Vec3 rightCentre, eng::Vec3 size);
  void solid(int slot, eng::Vec4 colour, const Corners& c);
  // The solid, then its mirror image.
  void solidPair(int slot, eng::Vec4 colour, const Corners& right);
  // A quad (or triangle) wound to face along `outward`, any vector pointing out of the
  // surface, whichever way round its corners are given.
  void quadFacing(int slot, eng::Vec4 colour, eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d,
                  eng::Vec3 outward);
  void triangleFacing(int slot, eng::Vec4 colour, eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 outward);

  // The body: the slots one after another, sub-mesh i drawing slot i.
  std::shared_ptr<eng::Mesh> merge(const std::string& name) const;

 private:
  std::vector<eng::Mesh> slots_;
};

// A mesh of one part, with its bounds.
std::shared_ptr<eng::Mesh> partMesh(std::string name, eng::Mesh mesh);
// A lamp lens as a box around its own origin.
std::shared_ptr<eng::Mesh> lampBox(const std::string& name, eng::Vec4 colour, eng::Vec3 size);
// A flat patch on the road, facing up, with uvs 0..1.
std::shared_ptr<eng::Mesh> roadPatch(const std::string& name, eng::Vec3 centre, eng::Vec2 size);
// Moves a mesh so that `origin` becomes its own origin.
void recentre(eng::Mesh& m, eng::Vec3 origin);

}  // namespace assets::vehicles

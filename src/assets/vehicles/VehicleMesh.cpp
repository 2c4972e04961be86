/*
 * Builds meshes from simple coloured shapes, sorted by material slot. The shape calls append to
 * one working mesh per slot, and merge then joins those into a single mesh with one index range
 * per slot. Solids travel as eight corners in a fixed order, which the corner helpers must keep.
 * Small stand-alone parts skip the slots and go through partMesh, which names them and computes
 * their bounds.
 */
#include "assets/vehicles/VehicleMesh.h"

#include <cmath>
#include <utility>

namespace assets::vehicles {

using eng::Mesh;
using eng::MeshBuilder;
using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

Corners boxCorners(Vec3 c, Vec3 s) {
  const Vec3 h = s * 0.5f;
  return {Vec3(c.x - h.x, c.y - h.y, c.z - h.z), Vec3(c.x + h.x, c.y - h.y, c.z - h.z),
          Vec3(c.x + h.x, c.y - h.y, c.z + h.z), Vec3(c.x - h.x, c.y - h.y, c.z + h.z),
          Vec3(c.x - h.x, c.y + h.y, c.z - h.z), Vec3(c.x + h.x, c.y + h.y, c.z - h.z),
          Vec3(c.x + h.x, c.y + h.y, c.z + h.z), Vec3(c.x - h.x, c.y + h.y, c.z + h.z)};
}

// Negating x alone would turn the solid inside out, so the reordering restores its orientation.
Corners mirrorX(const Corners& c) {
  // The mirror swaps left and right: each corner takes the place of its opposite number.
  auto m = [&c](Corner k) { return Vec3(-c[k].x, c[k].y, c[k].z); };
  return {m(BOTTOM_RIGHT_BACK), m(BOTTOM_LEFT_BACK), m(BOTTOM_LEFT_FRONT), m(BOTTOM_RIGHT_FRONT),
          m(TOP_RIGHT_BACK),    m(TOP_LEFT_BACK),    m(TOP_LEFT_FRONT),    m(TOP_RIGHT_FRONT)};
}

// Moves each coordinate by d away from the corners' mean, axis by axis, so a box spanning x -2 to
// 2 with d = 0.1 spans -2.1 to 2.1. A coordinate level with the mean stays put, having no outward
// direction.
Corners grown(const Corners& c, float d) {
  Vec3 mid(0.0f);
  for (const Vec3& p : c) mid += p;
  mid /= 8.0f;
  Corners out = c;
  for (Vec3& p : out)
    for (int a = 0; a < 3; ++a)
      if (std::fabs(p[a] - mid[a]) > 1e-4f) p[a] += p[a] > mid[a] ? d : -d;
  return out;
}

// Bottom pair first, then top, each starting at the left of a viewer who faces that end from
// outside; hence the front starts with the car's right.
std::array<Corner, 4> endCorners(End end) {
  if (end == End::Front) return {BOTTOM_RIGHT_FRONT, BOTTOM_LEFT_FRONT, TOP_RIGHT_FRONT, TOP_LEFT_FRONT};
  return {BOTTOM_LEFT_BACK, BOTTOM_RIGHT_BACK, TOP_LEFT_BACK, TOP_RIGHT_BACK};
}

SlotMeshes::SlotMeshes(int slotCount) : slots_(static_cast<size_t>(slotCount)) {}

MeshBuilder SlotMeshes::in(int slot, Vec4 colour) {
  MeshBuilder b(mesh(slot));
  b.color(colour);
  return b;
}

void SlotMeshes::box(int slot, Vec4 colour, Vec3 centre, Vec3 size) { in(slot, colour).box(centre, size); }

// The corners may be swapped on any axis: x from 2 to -1 still gives centre 0.5 and size 3.
void SlotMeshes::span(int slot, Vec4 colour, Vec3 lo, Vec3 hi) {
  box(slot, colour, (lo + hi) * 0.5f, glm::abs(hi - lo));
}

void SlotMeshes::boxPair(int slot, Vec4 colour, Vec3 rightCentre, Vec3 size) {
  box(slot, colour, rightCentre, size);
  box(slot, colour, Vec3(-rightCentre.x, rightCentre.y, rightCentre.z), size);
}

void SlotMeshes::solid(int slot, Vec4 colour, const Corners& c) { in(slot, colour).hexahedron(c.data()); }

void SlotMeshes::solidPair(int slot, Vec4 colour, const Corners& right) {
  solid(slot, colour, right);
  solid(slot, colour, mirrorX(right));
}

void SlotMeshes::quadFacing(int slot, Vec4 colour, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
  Vec3 n = glm::cross(b - a, c - a);
  // A degenerate first half (a triangle-shaped quad): judge by the other half.
  if (glm::dot(n, n) < 1e-10f) n = glm::cross(c - a, d - a);
  MeshBuilder mb = in(slot, colour);
  // Only the sign counts, so outward can be rough and of any length; reversing the order flips the
  // face.
  if (glm::dot(n, outward) < 0.0f)
    mb.quad(d, c, b, a);
  else
    mb.quad(a, b, c, d);
}

void SlotMeshes::triangleFacing(int slot, Vec4 colour, Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
  const Vec3 n = glm::cross(b - a, c - a);
  MeshBuilder mb = in(slot, colour);
  if (glm::dot(n, outward) < 0.0f)
    mb.triangle(a, c, b);
  else
    mb.triangle(a, b, c);
}

std::shared_ptr<Mesh> SlotMeshes::merge(const std::string& name) const {
  auto out = std::make_shared<Mesh>();
  out->name = name;
  for (const Mesh& slot : slots_) {
    Mesh::SubMesh sub;
    // Taken before the append, so slots of 36, 0 and 12 indices give ranges (0, 36), (36, 0) and
    // (36, 12). An empty slot keeps its entry, so sub-mesh numbers still equal slot numbers.
    sub.firstIndex = static_cast<uint32_t>(out->indices.size());
    eng::appendMesh(*out, slot);
    sub.indexCount = static_cast<uint32_t>(out->indices.size()) - sub.firstIndex;
    out->submeshes.push_back(sub);
  }
  out->recalculateBounds();
  return out;
}

std::shared_ptr<Mesh> partMesh(std::string name, Mesh mesh) {
  auto m = std::make_shared<Mesh>(std::move(mesh));
  m->name = std::move(name);
  m->recalculateBounds();
  return m;
}

std::shared_ptr<Mesh> lampBox(const std::string& name, Vec4 colour, Vec3 size) {
  Mesh m;
  MeshBuilder(m).color(colour).box(Vec3(0.0f), size);
  return partMesh(name, std::move(m));
}

std::shared_ptr<Mesh> roadPatch(const std::string& name, Vec3 centre, Vec2 size) {
  Mesh m;
  MeshBuilder(m).plane(centre, size, 1, 1, Vec2(1.0f));
  return partMesh(name, std::move(m));
}

// Makes origin the mesh's new zero point; drawing it at that position puts it back where it was.
void recentre(Mesh& m, Vec3 origin) {
  for (auto& v : m.vertices) v.position -= origin;
  m.recalculateBounds();
}

}  // namespace assets::vehicles

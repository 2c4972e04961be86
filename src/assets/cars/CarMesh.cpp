#include "assets/cars/CarMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "platform/render/MeshBuilder.h"

namespace assets::cars {
namespace {

using eng::Mat4;
using eng::Mesh;
using eng::MeshBuilder;
using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

const Vec4 WHITE{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 STRIPE{0.13f, 0.13f, 0.14f, 1.0f};
// Glass is drawn darker than its paint colour: the garage's glass colour reads as a tint.
const Vec4 GLASS_SHADE{0.6f, 0.6f, 0.6f, 1.0f};
const Vec4 TYRE{0.07f, 0.07f, 0.08f, 1.0f};
const Vec4 RIM_WELL{0.12f, 0.12f, 0.13f, 1.0f};
const Vec4 LAMP_INDICATOR{0.95f, 0.55f, 0.08f, 1.0f};
const Vec4 LAMP_FOG{0.95f, 0.9f, 0.62f, 1.0f};
const Vec4 LAMP_PLATE{0.82f, 0.82f, 0.76f, 1.0f};
const Vec4 LAMP_REVERSE{0.75f, 0.75f, 0.75f, 1.0f};
const Vec4 LAMP_REFLECTOR{0.45f, 0.06f, 0.05f, 1.0f};
const Vec4 SIREN_RED_DIM{0.4f, 0.05f, 0.05f, 1.0f};
const Vec4 SIREN_BLUE_DIM{0.05f, 0.09f, 0.4f, 1.0f};
const Vec4 SIREN_RED{1.0f, 0.12f, 0.1f, 1.0f};
const Vec4 SIREN_BLUE{0.2f, 0.35f, 1.0f, 1.0f};

constexpr float STRIPE_HALF = 1.3f;  // half width of the centre stripe band
constexpr int TYRE_SEGMENTS = 18;

// The top of the body at one place along the car: centre height, edge height, half width of
// the sides and shoulder height.
struct Prof {
  float z, yC, yE, w, sh;
};

enum class Cabin { Closed, Open };

// A body style in numbers (car space, before the design's lowering is applied).
struct Shape {
  float F = 17.2f, R = -16.8f;
  float w = 6.0f;  // body side half width
  float sill = 1.6f;
  float r = 2.35f, W = 2.2f;  // wheel radius and width
  float axleF = 0.0f, axleR = 0.0f;
  float wheelX = 0.0f;
  float lowerBand = 0.9f;
  bool cladding = false;  // black lower band
  std::vector<Prof> top;  // front to rear
  Cabin cabin = Cabin::Closed;
  // Greenhouse: windscreen base A, roof front B, roof rear C, rear-glass base D.
  float zA = 0, zB = 0, zC = 0, zD = 0, roofF = 0, roofR = 0, roofHalf = 4.5f;
  std::vector<Vec2> sideGlass;  // glass spans along the side, 0 at the rear to 1 at the front
  // Open top: windscreen header and the back of the cockpit.
  float wsTopZ = 0, wsTopY = 0, cockpitRearZ = 0;
  bool bed = false;  // pickup load bed behind the cab
  float grilleHalf = 2.6f;
};

Prof P(float z, float yC, float yE, float w, float sh) { return {z, yC, yE, w, sh}; }

Prof profAt(const Shape& s, float z) {
  const auto& t = s.top;
  if (z >= t.front().z) return t.front();
  if (z <= t.back().z) return t.back();
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    const Prof& a = t[i];
    const Prof& b = t[i + 1];
    if (z <= a.z && z >= b.z) {
      const float k = a.z > b.z ? (a.z - z) / (a.z - b.z) : 0.0f;
      auto mix = [k](float x, float y) { return x + (y - x) * k; };
      return {z, mix(a.yC, b.yC), mix(a.yE, b.yE), mix(a.w, b.w), mix(a.sh, b.sh)};
    }
  }
  return t.back();
}

// --- styles ------------------------------------------------------------------------------

Shape sedan(float F, float L) {
  Shape s;
  s.F = F;
  s.R = F - L;
  const float R = s.R;
  s.axleF = F - 6.4f;
  s.axleR = R + 6.6f;
  s.zA = F - 11.0f;
  s.zB = F - 15.5f;
  s.zC = R + 10.5f;
  s.zD = R + 6.8f;
  s.roofF = 9.7f;
  s.roofR = 9.6f;
  s.roofHalf = 4.5f;
  s.top = {P(F, 3.6f, 3.7f, 5.3f, 3.0f),         P(F - 0.8f, 4.7f, 4.8f, 5.85f, 3.9f),
           P(F - 2.2f, 5.2f, 5.45f, 6.0f, 4.5f), P(s.zA, 6.0f, 6.25f, 6.0f, 5.2f),
           P(s.zD, 6.3f, 6.45f, 6.0f, 5.4f),     P(R + 1.6f, 6.35f, 6.45f, 6.0f, 5.35f),
           P(R + 0.6f, 6.1f, 6.2f, 5.9f, 5.1f),  P(R, 5.2f, 5.3f, 5.55f, 4.6f)};
  s.sideGlass = {{0.13f, 0.5f}, {0.54f, 0.94f}};
  return s;
}

Shape hatchback(float F, float L) {
  Shape s;
  s.F = F;
  s.R = F - L;
  const float R = s.R;
  s.sill = 1.7f;
  s.r = 2.3f;
  s.axleF = F - 5.9f;
  s.axleR = R + 5.6f;
  s.zA = F - 9.6f;
  s.zB = F - 13.8f;
  s.zC = R + 2.6f;
  s.zD = R + 0.9f;
  s.roofF = 10.4f;
  s.roofR = 10.2f;
  s.roofHalf = 4.6f;
  s.top = {P(F, 3.8f, 3.9f, 5.3f, 3.2f),        P(F - 0.8f, 4.9f, 5.0f, 5.85f, 4.1f),
           P(F - 2.2f, 5.4f, 5.6f, 6.0f, 4.6f), P(s.zA, 6.2f, 6.4f, 6.0f, 5.4f),
           P(R + 1.0f, 6.5f, 6.6f, 6.0f, 5.5f), P(R + 0.35f, 6.3f, 6.4f, 5.85f, 5.3f),
           P(R, 5.6f, 5.7f, 5.5f, 4.8f)};
  s.sideGlass = {{0.16f, 0.48f}, {0.52f, 0.94f}};
  return s;
}

Shape wagon(float F, float L) {
  Shape s = sedan(F, L);
  const float R = s.R;
  s.axleR = R + 6.8f;
  s.zC = R + 2.0f;
  s.zD = R + 0.9f;
  s.roofF = 9.9f;
  s.roofR = 9.8f;
  s.roofHalf = 4.6f;
  s.top = {P(F, 3.6f, 3.7f, 5.3f, 3.0f),         P(F - 0.8f, 4.7f, 4.8f, 5.85f, 3.9f),
           P(F - 2.2f, 5.2f, 5.45f, 6.0f, 4.5f), P(s.zA, 6.0f, 6.25f, 6.0f, 5.2f),
           P(R + 1.2f, 6.4f, 6.5f, 6.0f, 5.4f),  P(R + 0.35f, 6.2f, 6.3f, 5.85f, 5.2f),
           P(R, 5.5f, 5.6f, 5.5f, 4.7f)};
  s.sideGlass = {{0.05f, 0.28f}, {0.31f, 0.6f}, {0.64f, 0.94f}};
  return s;
}

Shape coupe(float F, float L) {
  Shape s;
  s.F = F;
  s.R = F - L;
  const float R = s.R;
  s.sill = 1.4f;
  s.r = 2.4f;
  s.W = 2.4f;
  s.axleF = F - 6.2f;
  s.axleR = R + 6.2f;
  s.zA = F - 11.8f;
  s.zB = F - 16.5f;
  s.zC = R + 10.2f;
  s.zD = R + 4.0f;
  s.roofF = 8.9f;
  s.roofR = 8.8f;
  s.roofHalf = 4.2f;
  s.top = {P(F, 3.3f, 3.4f, 5.3f, 2.8f),         P(F - 0.8f, 4.3f, 4.4f, 5.85f, 3.6f),
           P(F - 2.2f, 4.8f, 5.05f, 6.0f, 4.1f), P(F - 7.0f, 5.2f, 5.55f, 6.05f, 4.6f),
           P(s.zA, 5.6f, 5.85f, 6.05f, 4.9f),    P(s.zD, 6.0f, 6.2f, 6.05f, 5.1f),
           P(R + 1.2f, 6.0f, 6.15f, 6.0f, 5.1f), P(R + 0.4f, 5.8f, 5.9f, 5.85f, 4.9f),
           P(R, 5.1f, 5.2f, 5.5f, 4.4f)};
  s.sideGlass = {{0.12f, 0.3f}, {0.34f, 0.94f}};
  return s;
}

Shape muscle(float F, float L) {
  Shape s;
  s.F = F;
  s.R = F - L;
  const float R = s.R;
  s.w = 6.1f;
  s.r = 2.5f;
  s.W = 2.6f;
  s.axleF = F - 6.4f;
  s.axleR = R + 6.8f;
  s.zA = F - 14.0f;
  s.zB = F - 18.0f;
  s.zC = R + 11.0f;
  s.zD = R + 7.2f;
  s.roofF = 9.7f;
  s.roofR = 9.6f;
  s.roofHalf = 4.4f;
  s.top = {P(F, 4.4f, 4.5f, 5.8f, 3.8f),        P(F - 0.6f, 5.2f, 5.3f, 6.0f, 4.5f),
           P(F - 2.0f, 5.6f, 5.8f, 6.1f, 4.9f), P(s.axleF, 5.8f, 6.15f, 6.1f, 5.2f),
           P(s.zA, 6.2f, 6.4f, 6.1f, 5.4f),     P(s.zD, 6.5f, 6.7f, 6.1f, 5.6f),
           P(R + 2.0f, 6.6f, 6.85f, 6.1f, 5.7f), P(R + 0.4f, 6.7f, 6.8f, 6.0f, 5.5f),
           P(R, 6.0f, 6.1f, 5.8f, 5.0f)};
  s.sideGlass = {{0.2f, 0.94f}};
  s.grilleHalf = 4.0f;
  return s;
}

Shape suv(float F, float L) {
  Shape s;
  s.F = F;
  s.R = F - L;
  const float R = s.R;
  s.w = 6.1f;
  s.sill = 2.7f;
  s.r = 2.85f;
  s.W = 2.6f;
  s.lowerBand = 1.3f;
  s.cladding = true;
  s.axleF = F - 6.3f;
  s.axleR = R + 6.3f;
  s.zA = F - 9.8f;
  s.zB = F - 13.6f;
  s.zC = R + 1.7f;
  s.zD = R + 0.8f;
  s.roofF = 13.0f;
  s.roofR = 12.9f;
  s.roofHalf = 4.9f;
  s.top = {P(F, 5.6f, 5.7f, 5.6f, 4.8f),         P(F - 0.8f, 6.9f, 7.0f, 6.0f, 5.9f),
           P(F - 2.2f, 7.3f, 7.5f, 6.1f, 6.4f),  P(s.axleF, 7.5f, 7.75f, 6.1f, 6.7f),
           P(s.zA, 7.9f, 8.1f, 6.1f, 7.0f),      P(R + 1.0f, 8.3f, 8.4f, 6.1f, 7.2f),
           P(R + 0.35f, 8.1f, 8.2f, 6.0f, 7.0f), P(R, 7.3f, 7.4f, 5.8f, 6.4f)};
  s.sideGlass = {{0.05f, 0.28f}, {0.31f, 0.6f}, {0.63f, 0.94f}};
  s.grilleHalf = 3.8f;
  return s;
}

Shape pickup(float F, float L) {
  Shape s;
  s.F = F;
  s.R = F - L;
  const float R = s.R;
  s.w = 6.1f;
  s.sill = 2.6f;
  s.r = 2.8f;
  s.W = 2.6f;
  s.lowerBand = 1.0f;
  s.axleF = F - 6.3f;
  s.axleR = R + 7.0f;
  s.zA = F - 10.2f;
  s.zB = F - 13.8f;
  s.zC = F - 20.4f;
  s.zD = F - 21.0f;
  s.roofF = 12.6f;
  s.roofR = 12.5f;
  s.roofHalf = 4.9f;
  s.bed = true;
  s.top = {P(F, 5.5f, 5.6f, 5.6f, 4.7f),        P(F - 0.8f, 6.8f, 6.9f, 6.0f, 5.8f),
           P(F - 2.2f, 7.2f, 7.4f, 6.1f, 6.3f), P(s.axleF, 7.4f, 7.65f, 6.1f, 6.6f),
           P(s.zA, 7.8f, 8.0f, 6.1f, 6.9f),     P(s.zD, 8.0f, 8.2f, 6.1f, 7.0f),
           P(s.zD - 0.5f, 8.2f, 8.2f, 6.1f, 7.0f), P(R + 0.4f, 8.2f, 8.2f, 6.1f, 7.0f),
           P(R, 7.7f, 7.7f, 6.0f, 6.7f)};
  s.sideGlass = {{0.1f, 0.47f}, {0.52f, 0.94f}};
  s.grilleHalf = 4.2f;
  return s;
}

Shape supercar(float F, float L) {
  Shape s;
  s.F = F;
  s.R = F - L;
  const float R = s.R;
  s.w = 6.1f;
  s.sill = 1.15f;
  s.r = 2.45f;
  s.W = 2.6f;
  s.lowerBand = 0.7f;
  s.axleF = F - 6.3f;
  s.axleR = R + 6.0f;
  s.zA = F - 10.5f;
  s.zB = F - 15.2f;
  s.zC = F - 20.0f;
  s.zD = R + 5.2f;
  s.roofF = 7.7f;
  s.roofR = 7.6f;
  s.roofHalf = 3.9f;
  // Wings stand above the bonnet and the engine cover.
  s.top = {P(F, 2.7f, 2.8f, 5.2f, 2.3f),         P(F - 0.8f, 3.5f, 3.7f, 5.9f, 3.0f),
           P(F - 2.5f, 4.0f, 4.7f, 6.1f, 3.7f),  P(s.axleF, 4.3f, 5.75f, 6.1f, 5.0f),
           P(s.zA, 4.9f, 5.4f, 6.1f, 4.5f),      P(s.zC, 5.3f, 5.8f, 6.1f, 4.7f),
           P(s.axleR, 5.6f, 6.3f, 6.1f, 5.0f),   P(R + 1.2f, 5.7f, 6.0f, 6.05f, 4.9f),
           P(R + 0.35f, 5.5f, 5.7f, 5.9f, 4.6f), P(R, 4.9f, 5.0f, 5.6f, 4.1f)};
  s.sideGlass = {{0.3f, 0.94f}};
  s.grilleHalf = 3.4f;
  return s;
}

Shape roadster(float F, float L) {
  Shape s;
  s.F = F;
  s.R = F - L;
  const float R = s.R;
  s.sill = 1.4f;
  s.W = 2.3f;
  s.axleF = F - 6.0f;
  s.axleR = R + 5.8f;
  s.cabin = Cabin::Open;
  s.zA = F - 11.0f;
  s.wsTopZ = F - 13.4f;
  s.wsTopY = 8.6f;
  s.cockpitRearZ = R + 10.0f;
  s.roofF = s.roofR = s.wsTopY;
  s.top = {P(F, 3.5f, 3.6f, 5.3f, 3.0f),         P(F - 0.8f, 4.5f, 4.6f, 5.85f, 3.8f),
           P(F - 2.2f, 5.0f, 5.3f, 6.0f, 4.3f),  P(s.axleF, 5.3f, 5.7f, 6.0f, 4.7f),
           P(s.zA, 5.8f, 6.0f, 6.0f, 5.0f),      P(R + 6.5f, 5.9f, 6.1f, 6.0f, 5.1f),
           P(R + 1.2f, 5.95f, 6.1f, 6.0f, 5.1f), P(R + 0.4f, 5.7f, 5.8f, 5.85f, 4.9f),
           P(R, 5.0f, 5.1f, 5.5f, 4.3f)};
  return s;
}

Shape van(float F, float L) {
  Shape s;
  s.F = F;
  s.R = F - L;
  const float R = s.R;
  s.w = 6.1f;
  s.sill = 2.1f;
  s.r = 2.5f;
  s.W = 2.4f;
  s.axleF = F - 5.8f;
  s.axleR = R + 5.8f;
  s.zA = F - 4.6f;
  s.zB = F - 10.0f;
  s.zC = R + 1.0f;
  s.zD = R + 0.5f;
  s.roofF = 12.8f;
  s.roofR = 12.7f;
  s.roofHalf = 5.0f;
  s.top = {P(F, 5.0f, 5.1f, 5.6f, 4.3f),        P(F - 0.8f, 6.2f, 6.3f, 6.0f, 5.3f),
           P(F - 2.0f, 6.6f, 6.8f, 6.1f, 5.8f), P(s.zA, 7.0f, 7.2f, 6.1f, 6.1f),
           P(R + 1.0f, 7.4f, 7.5f, 6.1f, 6.3f), P(R + 0.3f, 7.2f, 7.3f, 6.0f, 6.1f),
           P(R, 6.4f, 6.5f, 5.8f, 5.5f)};
  s.sideGlass = {{0.04f, 0.24f}, {0.27f, 0.5f}, {0.53f, 0.74f}, {0.77f, 0.95f}};
  s.grilleHalf = 3.6f;
  return s;
}

Shape shapeFor(const CarDesign& d) {
  Shape s;
  switch (d.style) {
    case BodyStyle::Hatchback: s = hatchback(d.frontLength, d.length); break;
    case BodyStyle::Sedan: s = sedan(d.frontLength, d.length); break;
    case BodyStyle::Wagon: s = wagon(d.frontLength, d.length); break;
    case BodyStyle::Coupe: s = coupe(d.frontLength, d.length); break;
    case BodyStyle::Muscle: s = muscle(d.frontLength, d.length); break;
    case BodyStyle::Suv: s = suv(d.frontLength, d.length); break;
    case BodyStyle::Pickup: s = pickup(d.frontLength, d.length); break;
    case BodyStyle::Supercar: s = supercar(d.frontLength, d.length); break;
    case BodyStyle::Roadster: s = roadster(d.frontLength, d.length); break;
    case BodyStyle::Van: s = van(d.frontLength, d.length); break;
  }
  if (d.wheelRadius > 0.0f) s.r = d.wheelRadius;
  // Outer tyre face a little inside the body side.
  s.wheelX = s.w - 0.2f - s.W * 0.5f;
  // Roof height relative to the belt, then the whole body lowered or lifted.
  const float belt = profAt(s, s.zA).yE;
  s.roofF = belt + (s.roofF - belt) * d.heightScale;
  s.roofR = belt + (s.roofR - belt) * d.heightScale;
  s.wsTopY = belt + (s.wsTopY - belt) * d.heightScale;
  const float drop = d.rideDrop;
  for (Prof& p : s.top) {
    p.yC -= drop;
    p.yE -= drop;
    p.sh -= drop;
  }
  s.sill -= drop;
  s.roofF -= drop;
  s.roofR -= drop;
  s.wsTopY -= drop;
  return s;
}

// --- building blocks ---------------------------------------------------------------------

// One MeshBuilder per material slot.
class Parts {
 public:
  Parts() {
    for (int i = 0; i < SLOT_COUNT; ++i) builders_.emplace_back(meshes_[i]);
  }
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;

  MeshBuilder& operator[](int slot) { return builders_[static_cast<size_t>(slot)]; }
  Mesh& mesh(int slot) { return meshes_[slot]; }

  // Quad wound to face along `outward` (any vector pointing out of the surface).
  void quad(int slot, Vec4 color, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
    Vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, n) < 1e-10f) n = glm::cross(c - a, d - a);
    MeshBuilder& mb = (*this)[slot];
    mb.color(color);
    if (glm::dot(n, outward) < 0.0f)
      mb.quad(d, c, b, a);
    else
      mb.quad(a, b, c, d);
  }
  void triangle(int slot, Vec4 color, Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
    const Vec3 n = glm::cross(b - a, c - a);
    MeshBuilder& mb = (*this)[slot];
    mb.color(color);
    if (glm::dot(n, outward) < 0.0f)
      mb.triangle(a, c, b);
    else
      mb.triangle(a, b, c);
  }
  void box(int slot, Vec4 color, Vec3 centre, Vec3 size) { (*this)[slot].color(color).box(centre, size); }
  // Box spanning two corners.
  void span(int slot, Vec4 color, Vec3 lo, Vec3 hi) { box(slot, color, (lo + hi) * 0.5f, glm::abs(hi - lo)); }
  // Left and right copies of a box given for the right side (+X).
  void pair(int slot, Vec4 color, Vec3 centre, Vec3 size) {
    box(slot, color, centre, size);
    box(slot, color, {-centre.x, centre.y, centre.z}, size);
  }
  void hexahedron(int slot, Vec4 color, const Vec3 corners[8]) { (*this)[slot].color(color).hexahedron(corners); }

 private:
  std::array<Mesh, SLOT_COUNT> meshes_;
  std::vector<MeshBuilder> builders_;
};

// The cross-section ring of the lower body at one station: the right half from the bottom
// edge up over the shoulder to the centre, then the left half back down.
struct Ring {
  std::array<Vec2, 12> p;
  float z = 0.0f;
  float yMid = 0.0f;
};

float baseBottom(const Shape& s, float z) {
  float y = s.sill;
  if (z > s.F - 1.6f) y += (z - (s.F - 1.6f)) / 1.6f * 0.45f;
  if (z < s.R + 1.6f) y += ((s.R + 1.6f) - z) / 1.6f * 0.5f;
  return y;
}

// Underside height over the wheel openings: a six-sided arch around each wheel.
float archBottom(const Shape& s, float z) {
  float best = -1e9f;
  for (float a : {s.axleF, s.axleR}) {
    const float d = std::fabs(z - a);
    const float r = s.r;
    if (d >= 1.3f * r) continue;
    const float base = baseBottom(s, z);
    float y;
    if (d <= 0.5f * r)
      y = 2.0f * r + 0.3f;
    else if (d <= 0.95f * r)
      y = 2.0f * r + 0.3f + (1.45f * r - 2.0f * r) * (d - 0.5f * r) / (0.45f * r);
    else
      y = 1.45f * r + 0.3f + (base - (1.45f * r + 0.3f)) * (d - 0.95f * r) / (0.35f * r);
    best = std::max(best, y);
  }
  return best;
}

Ring ringAt(const Shape& s, float z) {
  const Prof p = profAt(s, z);
  float yB = std::max(baseBottom(s, z), archBottom(s, z));
  float yC = p.yC, yE = p.yE, sh = p.sh;
  // Keep the section simple (no folds) whatever the arch asks for.
  sh = std::max(sh, yB + 0.25f);
  yE = std::max(yE, sh + 0.1f);
  yC = std::max(yC, yB + 0.4f);
  const float lb = std::clamp(yB + s.lowerBand, yB + 0.05f, sh - 0.1f);
  const float wB = p.w - 0.45f;
  const float wT = p.w - 0.7f;
  const float wF = std::min(wT - 0.3f, s.wheelX - s.W * 0.5f - 0.1f);
  const float y4 = yE - (yE - yC) * 0.15f;
  Ring g;
  g.z = z;
  g.yMid = (yB + std::min(yC, yE)) * 0.5f;
  const std::array<Vec2, 6> half = {Vec2(wB, yB), Vec2(p.w, lb), Vec2(p.w, sh),
                                    Vec2(wT, yE), Vec2(wF, y4),  Vec2(STRIPE_HALF, yC)};
  for (int i = 0; i < 6; ++i) {
    g.p[static_cast<size_t>(i)] = half[static_cast<size_t>(i)];
    g.p[static_cast<size_t>(11 - i)] = Vec2(-half[static_cast<size_t>(i)].x, half[static_cast<size_t>(i)].y);
  }
  return g;
}

Vec3 at(const Ring& g, int k) {
  const Vec2 q = g.p[static_cast<size_t>((k + 12) % 12)];
  return {q.x, q.y, g.z};
}

// Height of the lower body's top surface at (x, z).
float surfaceY(const Shape& s, float x, float z) {
  const Ring g = ringAt(s, z);
  const float ax = std::fabs(x);
  // Walk the top of the right half: points 5 (centre) .. 2 (shoulder).
  if (ax <= g.p[5].x) return g.p[5].y;
  for (int k = 5; k > 2; --k) {
    const Vec2 a = g.p[static_cast<size_t>(k)], b = g.p[static_cast<size_t>(k - 1)];
    if (ax <= b.x) return a.y + (b.y - a.y) * (ax - a.x) / std::max(b.x - a.x, 1e-4f);
  }
  return g.p[2].y;
}

std::vector<float> stationsOf(const Shape& s) {
  std::vector<float> z;
  for (const Prof& p : s.top) z.push_back(p.z);
  for (float a : {s.axleF, s.axleR})
    for (float k : {-1.3f, -0.95f, -0.5f, 0.5f, 0.95f, 1.3f}) z.push_back(a + k * s.r);
  for (float v : {s.zA, s.zD}) z.push_back(v);
  std::vector<float> out;
  std::sort(z.begin(), z.end(), std::greater<float>());
  for (float v : z) {
    if (v > s.F || v < s.R) continue;
    if (!out.empty() && out.back() - v < 0.05f) continue;
    out.push_back(v);
  }
  if (out.back() > s.R + 0.01f) out.push_back(s.R);
  return out;
}

int bandSlot(const Shape& s, int k) {
  if (k == 11) return SLOT_MATTE;  // underside
  if ((k == 0 || k == 10) && s.cladding) return SLOT_MATTE;
  return SLOT_BODY;
}

void lowerBody(Parts& parts, const Shape& s, const CarDesign& d) {
  const std::vector<float> zs = stationsOf(s);
  std::vector<Ring> rings;
  for (float z : zs) rings.push_back(ringAt(s, z));
  for (size_t i = 0; i + 1 < rings.size(); ++i) {
    const Ring& a = rings[i];
    const Ring& b = rings[i + 1];
    for (int k = 0; k < 12; ++k) {
      const Vec3 p0 = at(a, k), p1 = at(a, k + 1), p2 = at(b, k + 1), p3 = at(b, k);
      const Vec3 mid = (p0 + p1 + p2 + p3) * 0.25f;
      const Vec3 out(mid.x, mid.y - (a.yMid + b.yMid) * 0.5f, 0.0f);
      const bool stripe = d.stripes && k == 5 && !(s.bed && a.z < s.zD);
      parts.quad(bandSlot(s, k), stripe ? STRIPE : WHITE, p0, p1, p2, p3, out);
    }
  }
  // End caps as fans around a point inside the section.
  for (int end = 0; end < 2; ++end) {
    const Ring& g = end == 0 ? rings.front() : rings.back();
    const Vec3 c(0.0f, g.yMid, g.z);
    const Vec3 out(0.0f, 0.0f, end == 0 ? 1.0f : -1.0f);
    for (int k = 0; k < 12; ++k) parts.triangle(SLOT_BODY, WHITE, c, at(g, k), at(g, k + 1), out);
  }
}

// A planar four-cornered face split into a grid whose cells are glass or frame.
// Corners: p00 at (u 0, v 0), p10 (1, 0), p11 (1, 1), p01 (0, 1).
struct FaceLayout {
  std::vector<Vec2> glassU;  // glass spans along u
  float v0 = 0.1f, v1 = 0.9f;
  int frameSlot = SLOT_BODY;
  int pillarSlot = SLOT_MATTE;  // frame between two glass spans
};

void framedFace(Parts& parts, Vec3 p00, Vec3 p10, Vec3 p11, Vec3 p01, const FaceLayout& f,
                Vec3 outward) {
  std::vector<float> us = {0.0f, 1.0f};
  for (Vec2 g : f.glassU) {
    us.push_back(g.x);
    us.push_back(g.y);
  }
  std::sort(us.begin(), us.end());
  us.erase(std::unique(us.begin(), us.end()), us.end());
  const float vs[4] = {0.0f, f.v0, f.v1, 1.0f};
  auto P = [&](float u, float v) {
    const Vec3 b = p00 + (p10 - p00) * u;
    const Vec3 t = p01 + (p11 - p01) * u;
    return b + (t - b) * v;
  };
  for (size_t i = 0; i + 1 < us.size(); ++i) {
    const float ua = us[i], ub = us[i + 1], um = (ua + ub) * 0.5f;
    if (ub - ua < 1e-4f) continue;
    int glassIdx = -1;
    for (size_t g = 0; g < f.glassU.size(); ++g)
      if (um > f.glassU[g].x && um < f.glassU[g].y) glassIdx = static_cast<int>(g);
    const bool between = f.glassU.size() > 1 && um > f.glassU.front().y && um < f.glassU.back().x;
    for (int j = 0; j < 3; ++j) {
      const float va = vs[j], vb = vs[j + 1];
      if (vb - va < 1e-4f) continue;
      int slot = f.frameSlot;
      Vec4 col = WHITE;
      if (j == 1 && glassIdx >= 0) {
        slot = SLOT_GLASS;
        col = GLASS_SHADE;
      } else if (j == 1 && between) {
        slot = f.pillarSlot;
      }
      parts.quad(slot, col, P(ua, va), P(ub, va), P(ub, vb), P(ua, vb), outward);
    }
  }
}

void greenhouse(Parts& parts, const Shape& s, const CarDesign& d) {
  const Prof pa = profAt(s, s.zA), pd = profAt(s, s.zD);
  const float yA = std::min(pa.yC, pa.yE) - 0.08f;
  const float yD = std::min(pd.yC, pd.yE) - 0.08f;
  const float wA = pa.w - 0.95f, wD = pd.w - 0.95f;
  const float rh = s.roofHalf;
  const Vec3 Al(-wA, yA, s.zA), Ar(wA, yA, s.zA), Dl(-wD, yD, s.zD), Dr(wD, yD, s.zD);
  const Vec3 Bl(-rh, s.roofF, s.zB), Br(rh, s.roofF, s.zB), Cl(-rh, s.roofR, s.zC), Cr(rh, s.roofR, s.zC);
  const Vec3 centre(0.0f, (yA + s.roofF) * 0.5f, (s.zA + s.zD) * 0.5f);
  auto outOf = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 e) { return (a + b + c + e) * 0.25f - centre; };

  FaceLayout screen;
  screen.glassU = {{0.035f, 0.965f}};
  screen.v0 = 0.05f;
  screen.v1 = 0.94f;
  framedFace(parts, Al, Ar, Br, Bl, screen, outOf(Al, Ar, Br, Bl));
  FaceLayout rear;
  rear.glassU = {{0.05f, 0.95f}};
  rear.v0 = 0.07f;
  rear.v1 = 0.92f;
  framedFace(parts, Dr, Dl, Cl, Cr, rear, outOf(Dr, Dl, Cl, Cr));
  FaceLayout side;
  side.glassU = s.sideGlass;
  side.v0 = 0.1f;
  side.v1 = 0.9f;
  framedFace(parts, Dr, Ar, Br, Cr, side, outOf(Dr, Ar, Br, Cr));
  framedFace(parts, Dl, Al, Bl, Cl, side, outOf(Dl, Al, Bl, Cl));

  // Roof, in three strips so that a stripe can run down its middle.
  const int roofSlot = d.twoToneRoof ? SLOT_MATTE : SLOT_BODY;
  const float k = STRIPE_HALF / rh;
  auto lerp3 = [](Vec3 a, Vec3 b, float t) { return a + (b - a) * t; };
  const Vec3 up(0.0f, 1.0f, 0.0f);
  const float cuts[4] = {0.0f, 0.5f - k * 0.5f, 0.5f + k * 0.5f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    const Vec3 a = lerp3(Cl, Cr, cuts[i]), b = lerp3(Cl, Cr, cuts[i + 1]);
    const Vec3 c = lerp3(Bl, Br, cuts[i + 1]), e = lerp3(Bl, Br, cuts[i]);
    const bool stripe = d.stripes && i == 1 && !d.twoToneRoof;
    parts.quad(roofSlot, stripe ? STRIPE : WHITE, a, b, c, e, up);
  }
}

void openCockpit(Parts& parts, const Shape& s) {
  const Prof pa = profAt(s, s.zA);
  const float yA = std::min(pa.yC, pa.yE) - 0.05f;
  const float wA = pa.w - 1.05f;
  const float wTop = wA - 0.35f;
  // Windscreen: glass both ways round (seen from behind in the chase view) in a krom frame.
  const Vec3 a(-wA, yA, s.zA), b(wA, yA, s.zA), c(wTop, s.wsTopY, s.wsTopZ), e(-wTop, s.wsTopY, s.wsTopZ);
  const Vec3 n = glm::normalize(glm::cross(b - a, e - a));
  const Vec3 fwd = n.z > 0 ? n : -n;
  FaceLayout screen;
  screen.glassU = {{0.04f, 0.96f}};
  screen.v0 = 0.04f;
  screen.v1 = 0.9f;
  screen.frameSlot = SLOT_KROM;
  framedFace(parts, a, b, c, e, screen, fwd);
  const Vec3 back = -fwd * 0.12f;
  framedFace(parts, a + back, b + back, c + back, e + back, screen, -fwd);
  // Cockpit floor, seats, headrest fairings and roll hoops.
  const float deck = surfaceY(s, 0.0f, s.cockpitRearZ);
  const float floorY = std::min(deck, yA) + 0.03f;
  parts.span(SLOT_MATTE, WHITE, {-(wA - 0.2f), floorY - 0.02f, s.cockpitRearZ}, {wA - 0.2f, floorY + 0.04f, s.zA - 0.3f});
  for (float sx : {-1.0f, 1.0f}) {
    const float x = sx * 2.3f;
    parts.box(SLOT_MATTE, WHITE, {x, floorY + 1.3f, s.cockpitRearZ + 1.1f}, {2.6f, 2.6f, 0.7f});
    parts.box(SLOT_MATTE, WHITE, {x, floorY + 0.5f, s.cockpitRearZ + 2.4f}, {2.6f, 0.9f, 2.2f});
    const Vec3 h[8] = {{x - 1.2f, deck - 0.05f, s.cockpitRearZ - 4.5f}, {x + 1.2f, deck - 0.05f, s.cockpitRearZ - 4.5f},
                       {x + 1.2f, deck - 0.05f, s.cockpitRearZ},         {x - 1.2f, deck - 0.05f, s.cockpitRearZ},
                       {x - 0.6f, deck + 0.05f, s.cockpitRearZ - 4.5f}, {x + 0.6f, deck + 0.05f, s.cockpitRearZ - 4.5f},
                       {x + 0.8f, deck + 1.3f, s.cockpitRearZ},          {x - 0.8f, deck + 1.3f, s.cockpitRearZ}};
    parts.hexahedron(SLOT_BODY, WHITE, h);
    parts.box(SLOT_MATTE, WHITE, {x, floorY + 2.85f, s.cockpitRearZ + 1.0f}, {1.4f, 0.7f, 0.6f});  // headrest
  }
  // Dashboard under the windscreen.
  parts.span(SLOT_MATTE, WHITE, {-(wA - 0.3f), floorY, s.zA - 2.2f}, {wA - 0.3f, yA + 0.9f, s.zA - 0.2f});
}

void pickupBed(Parts& parts, const Shape& s) {
  const float zF = s.zD - 0.3f, zR = s.R + 0.6f;
  const Prof p = profAt(s, (zF + zR) * 0.5f);
  const float y = std::max(p.yC, p.yE);
  const float inner = p.w - 1.2f;
  // Dark liner, rails along the sides and the tailgate top.
  parts.span(SLOT_MATTE, WHITE, {-inner, y - 0.02f, zR + 0.5f}, {inner, y + 0.05f, zF});
  for (float sx : {-1.0f, 1.0f})
    parts.span(SLOT_BODY, WHITE, {sx * inner, y - 0.05f, zR}, {sx * (p.w - 0.5f), y + 0.55f, zF});
  parts.span(SLOT_BODY, WHITE, {-(p.w - 0.5f), y - 0.05f, zR}, {p.w - 0.5f, y + 0.55f, zR + 0.5f});
  parts.span(SLOT_BODY, WHITE, {-(p.w - 0.5f), y - 0.05f, zF - 0.4f}, {p.w - 0.5f, y + 0.55f, zF});
}

struct RearInfo {
  float bottom = 0.0f;  // underside at the tail
  float top = 0.0f;     // top of the vertical tail panel
  float w = 0.0f;       // half width there
};

RearInfo rearInfo(const Shape& s) {
  const Ring g = ringAt(s, s.R);
  return {g.p[0].y, std::min(g.p[5].y, g.p[3].y), g.p[2].x};
}

void tailLampBoxes(const CarDesign& d, const RearInfo& ri, float z, float grow,
                   const std::function<void(int side, Vec3 c, Vec3 size, bool round)>& emit) {
  const float t = ri.top;
  switch (d.tailLamps) {
    case TailLamps::Blocks:
      for (int side : {-1, 1}) emit(side, {side * (ri.w - 1.6f), t - 0.95f, z}, {2.4f + grow, 0.9f + grow, 0.3f}, false);
      break;
    case TailLamps::Bar:
      for (int side : {-1, 1}) {
        emit(side, {side * (ri.w - 1.3f), t - 0.9f, z}, {1.8f + grow, 0.85f + grow, 0.3f}, false);
        // The bar between the corner lamps, split at the middle (one half per brake lamp).
        emit(side, {side * (ri.w - 2.1f) * 0.5f, t - 0.75f, z}, {ri.w - 2.3f + grow, 0.35f + grow, 0.28f}, false);
      }
      break;
    case TailLamps::Round:
      for (int side : {-1, 1}) {
        emit(side, {side * (ri.w - 1.0f), t - 0.95f, z}, {0.6f + grow * 0.5f, 0.0f, 0.3f}, true);
        emit(side, {side * (ri.w - 2.5f), t - 0.95f, z}, {0.6f + grow * 0.5f, 0.0f, 0.3f}, true);
      }
      break;
    case TailLamps::Vertical:
      for (int side : {-1, 1})
        emit(side, {side * (ri.w - 0.85f), t - 1.45f, z}, {1.0f + grow, 2.3f + grow, 0.3f}, false);
      break;
  }
}

void rearDetails(Parts& parts, const Shape& s, const CarDesign& d, CarGeometry& g) {
  const RearInfo ri = rearInfo(s);
  const float R = s.R;
  // Bumper, number plate, reflectors.
  parts.span(SLOT_MATTE, WHITE, {-(ri.w - 0.05f), ri.bottom - 0.1f, R - 0.3f}, {ri.w - 0.05f, ri.bottom + 1.05f, R + 1.2f});
  const float plateY = std::min(ri.bottom + 1.75f, ri.top - 1.9f);
  parts.box(SLOT_KROM, WHITE, {0.0f, plateY, R - 0.04f}, {3.3f, 1.15f, 0.12f});
  parts.box(SLOT_LAMPS, LAMP_PLATE, {0.0f, plateY, R - 0.1f}, {3.0f, 0.9f, 0.06f});
  parts.pair(SLOT_LAMPS, LAMP_REFLECTOR, {ri.w - 0.9f, ri.bottom + 0.55f, R - 0.32f}, {1.0f, 0.25f, 0.06f});
  // Tail lamps.
  g.tailGlows.clear();
  tailLampBoxes(d, ri, R - 0.05f, 0.0f, [&](int, Vec3 c, Vec3 size, bool round) {
    if (round) {
      parts[SLOT_MATTE].color(WHITE).cylinder({c.x, c.y, c.z + 0.05f}, {0, 0, 1}, size.x + 0.12f, 0.3f, 14, true);
      parts[SLOT_LAMPS].color(lampColor::TAIL).cylinder({c.x, c.y, c.z - 0.05f}, {0, 0, 1}, size.x, 0.3f, 14, true);
    } else {
      parts.box(SLOT_LAMPS, lampColor::TAIL, c, size);
    }
    g.tailGlows.push_back({c.x, c.y, c.z - 0.3f});
  });
  // Reversing lamps next to the plate.
  parts.pair(SLOT_LAMPS, LAMP_REVERSE, {2.4f, plateY + 0.1f, R - 0.06f}, {0.7f, 0.35f, 0.12f});
  // Tailpipes.
  g.muzzles.clear();
  const float pipeY = ri.bottom + 0.2f;
  std::vector<float> xs;
  if (d.centreExhaust)
    xs = d.exhausts > 1 ? std::vector<float>{-0.75f, 0.75f} : std::vector<float>{0.0f};
  else
    xs = d.exhausts > 1 ? std::vector<float>{-(ri.w - 2.0f), ri.w - 2.0f} : std::vector<float>{ri.w - 2.0f};
  for (float x : xs) {
    parts[SLOT_KROM].color(WHITE).cylinder({x, pipeY, R - 0.1f}, {0, 0, 1}, 0.42f, 1.4f, 12, false);
    parts[SLOT_MATTE].color(WHITE).disc({x, pipeY, R - 0.6f}, {0, 0, -1}, 0.36f, 0.0f, 12);
    g.muzzles.push_back({x, pipeY, R - 0.85f});
  }
  // Diffuser fins on the sporty ones.
  if (d.style == BodyStyle::Supercar || d.spoiler == Spoiler::BigWing) {
    for (float x : {-2.6f, -1.3f, 1.3f, 2.6f})
      parts.box(SLOT_MATTE, WHITE, {x, ri.bottom + 0.3f, R + 0.4f}, {0.18f, 0.7f, 2.0f});
  }
  // Spare wheel on the tailgate.
  if (d.spareWheel) {
    const float y = ri.top - 2.3f;
    parts[SLOT_MATTE].color(WHITE).cylinder({0.0f, y, R - 0.55f}, {0, 0, 1}, 2.1f, 1.0f, 16, true);
    parts[SLOT_KROM].color(WHITE).cylinder({0.0f, y, R - 1.08f}, {0, 0, 1}, 1.0f, 0.1f, 12, true);
  }
  // Mud flaps behind every wheel.
  if (d.mudFlaps) {
    for (float a : {s.axleF, s.axleR})
      parts.pair(SLOT_MATTE, WHITE, {s.wheelX, 1.25f, a - s.r - 0.45f}, {s.W, 2.0f, 0.12f});
  }
}

void frontDetails(Parts& parts, const Shape& s, const CarDesign& d, CarGeometry& g) {
  const Ring nose = ringAt(s, s.F);
  const float F = s.F;
  const float bottom = nose.p[0].y;
  const float top = std::min(nose.p[5].y, nose.p[3].y);
  const float w = nose.p[2].x;
  // Headlamps outboard with the indicators at the corners, the grille between them; a wide
  // grille makes the lamps narrower, never the car wider.
  const Prof hp = profAt(s, F - 0.5f);
  const float hy = std::min(hp.yC, hp.yE) - 0.45f;
  const float outer = hp.w - 0.15f;
  const float lampW = std::clamp(outer - 0.4f - s.grilleHalf - 0.15f, 1.4f, 2.5f);
  const float hx = outer - 0.4f - lampW * 0.5f;
  const float grille = std::min(s.grilleHalf, hx - lampW * 0.5f - 0.15f);
  parts.span(SLOT_MATTE, WHITE, {-(w + 0.05f), bottom - 0.1f, F - 1.6f}, {w + 0.05f, bottom + 0.9f, F + 0.15f});
  const float gl = bottom + 1.0f, gt = std::max(gl + 0.5f, top - 0.2f);
  parts.span(SLOT_MATTE, WHITE, {-grille, gl, F - 0.3f}, {grille, gt, F + 0.06f});
  parts.span(SLOT_KROM, WHITE, {-grille - 0.15f, gt - 0.05f, F - 0.3f}, {grille + 0.15f, gt + 0.15f, F + 0.08f});
  parts.pair(SLOT_MATTE, WHITE, {hx, hy, F - 0.5f}, {lampW + 0.2f, 0.85f, 1.1f});
  parts.pair(SLOT_LAMPS, lampColor::HEAD, {hx, hy, F - 0.42f}, {lampW, 0.65f, 1.1f});
  parts.pair(SLOT_LAMPS, LAMP_INDICATOR, {outer - 0.2f, hy - 0.1f, F - 0.75f}, {0.35f, 0.45f, 0.9f});
  g.headlampCentre = {0.0f, hy, F};
  if (d.fogLamps) parts.pair(SLOT_LAMPS, LAMP_FOG, {w - 1.6f, bottom + 0.45f, F + 0.12f}, {1.0f, 0.5f, 0.12f});
  if (d.bullBar) {
    for (float x : {-2.4f, 2.4f}) parts.box(SLOT_MATTE, WHITE, {x, bottom + 1.0f, F + 0.3f}, {0.35f, 2.8f, 0.35f});
    parts.box(SLOT_MATTE, WHITE, {0.0f, bottom + 0.3f, F + 0.3f}, {w * 1.6f, 0.35f, 0.35f});
    parts.box(SLOT_MATTE, WHITE, {0.0f, bottom + 2.2f, F + 0.3f}, {5.2f, 0.35f, 0.35f});
  }
}

void topDetails(Parts& parts, const Shape& s, const CarDesign& d, CarGeometry& g) {
  const float R = s.R;
  const RearInfo ri = rearInfo(s);
  // Mirrors.
  {
    const float zM = s.zA - 0.9f;
    const Prof pm = profAt(s, zM);
    const float y = std::max(pm.yE, pm.yC) + 0.85f;
    const float inner = pm.w - 1.1f;
    parts.pair(SLOT_BODY, WHITE, {(inner + d.halfWidth) * 0.5f, y, zM}, {d.halfWidth - inner, 0.85f, 1.0f});
    parts.pair(SLOT_MATTE, WHITE, {(inner + 0.4f + d.halfWidth) * 0.5f, y, zM - 0.52f}, {d.halfWidth - inner - 0.5f, 0.6f, 0.06f});
  }
  // Bonnet scoop.
  if (d.hoodScoop) {
    const float z = (s.F - 2.2f + s.zA) * 0.5f;
    const float y = surfaceY(s, 0.0f, z);
    parts[SLOT_BODY].color(WHITE).wedge({0.0f, y + 0.35f, z}, {3.4f, 0.8f, 4.6f}, 0.0f, 1.8f, 0.3f);
    parts.box(SLOT_MATTE, WHITE, {0.0f, y + 0.42f, z + 2.3f}, {2.6f, 0.5f, 0.06f});
  }
  if (s.cabin == Cabin::Closed) {
    const float roofTop = std::max(s.roofF, s.roofR);
    if (d.roofScoop) {
      const float z = s.zB - 1.6f;
      parts[SLOT_BODY].color(WHITE).wedge({0.0f, s.roofF + 0.35f, z}, {2.2f, 0.7f, 2.6f}, 0.0f, 1.2f, 0.2f);
      parts.box(SLOT_MATTE, WHITE, {0.0f, s.roofF + 0.4f, z + 1.3f}, {1.7f, 0.45f, 0.06f});
    }
    if (d.roofRails) {
      for (float sx : {-1.0f, 1.0f}) {
        const float x = sx * (s.roofHalf - 0.45f);
        parts.span(SLOT_KROM, WHITE, {x - 0.18f, roofTop + 0.45f, s.zC + 0.4f}, {x + 0.18f, roofTop + 0.7f, s.zB - 0.4f});
        for (float z : {s.zC + 0.6f, s.zB - 0.6f})
          parts.box(SLOT_MATTE, WHITE, {x, roofTop + 0.25f, z}, {0.35f, 0.5f, 0.6f});
      }
    }
    if (d.lightBar) {
      const float zm = (s.zB + s.zC) * 0.5f + 0.5f;
      parts.box(SLOT_MATTE, WHITE, {0.0f, roofTop + 0.2f, zm}, {9.4f, 0.4f, 1.6f});
      g.sirenLeftPos = {-2.3f, roofTop + 0.75f, zm};
      g.sirenRightPos = {2.3f, roofTop + 0.75f, zm};
      parts.box(SLOT_KROM, WHITE, {0.0f, roofTop + 0.7f, zm}, {0.6f, 0.6f, 1.3f});
    }
  }
  // Spoilers.
  const float deckZ = std::min(R + 1.4f, s.zD - 0.6f);
  const float deck = surfaceY(s, 0.0f, deckZ);
  const float rw = ri.w;
  switch (d.spoiler) {
    case Spoiler::None: break;
    case Spoiler::Lip:
      parts.box(SLOT_BODY, WHITE, {0.0f, surfaceY(s, 0.0f, R + 0.6f) + 0.15f, R + 0.6f}, {2.0f * (rw - 0.5f), 0.35f, 1.0f});
      break;
    case Spoiler::Ducktail: {
      const float y0 = surfaceY(s, 0.0f, R + 0.3f);
      const Vec3 c[8] = {{-(rw - 0.4f), y0 - 0.1f, R + 0.1f}, {rw - 0.4f, y0 - 0.1f, R + 0.1f},
                         {rw - 0.4f, y0 - 0.1f, R + 2.6f},    {-(rw - 0.4f), y0 - 0.1f, R + 2.6f},
                         {-(rw - 0.5f), y0 + 0.9f, R + 0.1f}, {rw - 0.5f, y0 + 0.9f, R + 0.1f},
                         {rw - 0.5f, y0 + 0.12f, R + 2.6f},   {-(rw - 0.5f), y0 + 0.12f, R + 2.6f}};
      parts.hexahedron(SLOT_BODY, WHITE, c);
      break;
    }
    case Spoiler::Roof:
      if (s.cabin == Cabin::Closed) {
        parts.box(SLOT_BODY, WHITE, {0.0f, s.roofR + 0.1f, s.zC - 0.5f}, {2.0f * s.roofHalf + 0.2f, 0.35f, 2.0f});
        parts.pair(SLOT_MATTE, WHITE, {s.roofHalf, s.roofR - 0.15f, s.zC - 0.6f}, {0.25f, 0.6f, 1.6f});
      }
      break;
    case Spoiler::Wing:
    case Spoiler::BigWing: {
      const bool big = d.spoiler == Spoiler::BigWing;
      const float h = big ? 2.8f : 1.7f;
      const float chord = big ? 2.8f : 2.1f;
      const float z = deckZ + 0.1f;
      const float y = deck + h;
      parts.pair(SLOT_MATTE, WHITE, {rw - 2.3f, deck + h * 0.5f, z}, {0.3f, h, 0.9f});
      parts.box(SLOT_BODY, WHITE, {0.0f, y + 0.15f, z - 0.1f}, {2.0f * (rw - 0.5f), 0.3f, chord});
      parts.pair(SLOT_MATTE, WHITE, {rw - 0.45f, y + 0.2f, z - 0.1f}, {0.16f, big ? 1.3f : 0.9f, chord + 0.3f});
      break;
    }
  }
  // Stop-lamp positions (the bright copies are separate meshes).
  const bool highMiddle = s.cabin == Cabin::Closed && !s.bed;
  if (highMiddle) {
    // Just below the top edge of the rear glass, standing off its surface.
    const Prof pd = profAt(s, s.zD);
    const float yD = std::min(pd.yC, pd.yE);
    const float t = std::clamp(0.45f / std::max(s.roofR - yD, 0.5f), 0.0f, 1.0f);
    g.stopMiddlePos = {0.0f, s.roofR + (yD - s.roofR) * t + 0.08f, s.zC + (s.zD - s.zC) * t - 0.12f};
  } else
    g.stopMiddlePos = {0.0f, surfaceY(s, 0.0f, R + 0.5f) + 0.12f, R + 0.5f};
  // Supercar side intakes and engine-cover louvres.
  if (d.style == BodyStyle::Supercar) {
    const Prof p = profAt(s, s.axleR + s.r * 1.9f);
    for (float sx : {-1.0f, 1.0f})
      parts.span(SLOT_MATTE, WHITE, {sx * (s.w - 0.06f), p.sh - 1.7f, s.axleR + s.r * 1.4f},
                 {sx * (s.w + 0.03f), p.sh - 0.5f, s.axleR + s.r * 1.4f + 3.2f});
  }
}

// The police livery lives in the body material's texture: two texels, the doors and roof
// sample the first, the front and rear ends the second.
void liveryUvs(Mesh& m, const Shape& s) {
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const uint32_t ia = m.indices[t], ib = m.indices[t + 1], ic = m.indices[t + 2];
    const float z = (m.vertices[ia].position.z + m.vertices[ib].position.z + m.vertices[ic].position.z) / 3.0f;
    const bool end = z > s.zA + 0.05f || z < s.zD - 0.05f;
    const Vec2 uv(end ? 0.75f : 0.25f, 0.5f);
    m.vertices[ia].uv = m.vertices[ib].uv = m.vertices[ic].uv = uv;
  }
}

std::shared_ptr<Mesh> merge(Parts& parts, const std::string& name) {
  auto out = std::make_shared<Mesh>();
  out->name = name;
  for (int i = 0; i < SLOT_COUNT; ++i) {
    const auto first = static_cast<uint32_t>(out->indices.size());
    eng::appendMesh(*out, parts.mesh(i));
    out->submeshes.push_back({first, static_cast<uint32_t>(out->indices.size()) - first});
  }
  out->recalculateBounds();
  return out;
}

// Moves a mesh so that `origin` becomes its own origin.
void recentre(Mesh& m, Vec3 origin) {
  for (auto& v : m.vertices) v.position -= origin;
  m.recalculateBounds();
}

std::shared_ptr<Mesh> wheelMesh(const Shape& s, const CarDesign& d) {
  auto m = std::make_shared<Mesh>();
  m->name = "car wheel";
  MeshBuilder b(*m);
  const float r = s.r, W = s.W;
  const float rimR = r * 0.64f;
  const Vec4 rim(d.rimShade, d.rimShade, d.rimShade * 1.02f, 1.0f);
  b.color(TYRE).tube({0, 0, 0}, {1, 0, 0}, r, rimR, W, TYRE_SEGMENTS);
  for (float side : {-1.0f, 1.0f}) {
    const float face = side * (W * 0.5f);
    b.color(RIM_WELL).disc({face - side * 0.45f, 0, 0}, {side, 0, 0}, rimR, 0.0f, 18);
    b.color(rim).tube({face - side * 0.1f, 0, 0}, {1, 0, 0}, rimR, rimR - 0.22f, 0.2f, 18);
    const int n = std::max(3, d.rimSpokes);
    for (int k = 0; k < n; ++k) {
      const float ang = 2.0f * eng::kPi * float(k) / float(n);
      b.transform(glm::rotate(Mat4(1.0f), ang, Vec3(1, 0, 0)));
      b.color(rim).box({face - side * 0.25f, rimR * 0.5f, 0.0f}, {0.2f, rimR * 0.95f, n > 7 ? 0.26f : 0.42f});
    }
    b.transform(Mat4(1.0f));
    b.color(rim).cylinder({face - side * 0.2f, 0, 0}, {1, 0, 0}, rimR * 0.3f, 0.3f, 10, true);
  }
  m->recalculateBounds();
  return m;
}


void stopLamps(const Shape& s, const CarDesign& d, CarGeometry& g) {
  const RearInfo ri = rearInfo(s);
  Mesh left, right;
  MeshBuilder bl(left), br(right);
  bl.color(lampColor::STOP);
  br.color(lampColor::STOP);
  Vec3 sumL(0.0f), sumR(0.0f);
  int nL = 0, nR = 0;
  tailLampBoxes(d, ri, s.R - 0.12f, 0.08f, [&](int side, Vec3 c, Vec3 size, bool round) {
    MeshBuilder& b = side < 0 ? bl : br;
    if (round)
      b.cylinder(c, {0, 0, 1}, size.x, size.z, 14, true);
    else
      b.box(c, size);
    (side < 0 ? sumL : sumR) += c;
    ++(side < 0 ? nL : nR);
  });
  g.stopLeftPos = sumL / float(std::max(nL, 1));
  g.stopRightPos = sumR / float(std::max(nR, 1));
  recentre(left, g.stopLeftPos);
  recentre(right, g.stopRightPos);
  g.stopLeft = std::make_shared<Mesh>(std::move(left));
  g.stopRight = std::make_shared<Mesh>(std::move(right));
  g.stopLeft->name = "stop left";
  g.stopRight->name = "stop right";
  // The third brake light, on top of the rear glass or on the boot lid.
  auto mid = std::make_shared<Mesh>();
  mid->name = "stop middle";
  MeshBuilder(*mid).color(lampColor::STOP).box({0, 0, 0}, {2.6f, 0.3f, 0.3f});
  mid->recalculateBounds();
  g.stopMiddle = mid;
}

// Soft white falloff for the light spills on the road: bright near the car (v = 0), fading
// with distance and towards the sides.
std::shared_ptr<eng::Texture> beamTexture() {
  static std::shared_ptr<eng::Texture> tex;
  if (tex) return tex;
  tex = std::make_shared<eng::Texture>();
  tex->name = "car light spill";
  tex->width = 32;
  tex->height = 64;
  tex->repeat = false;
  tex->rgba.resize(32 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 32; ++x) {
      const float v = (float(y) + 0.5f) / 64.0f;
      const float u = (float(x) + 0.5f) / 32.0f * 2.0f - 1.0f;
      const float along = std::min(1.0f, v / 0.08f) * std::pow(1.0f - v, 1.6f);
      const float across = std::clamp(1.0f - u * u, 0.0f, 1.0f);
      const float a = along * across * across;
      uint8_t* p = &tex->rgba[static_cast<size_t>((y * 32 + x) * 4)];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
    }
  return tex;
}

// Rounded-rectangle blob, opaque in the middle and soft towards every edge: a car's shadow
// seen from any side.
std::shared_ptr<eng::Texture> blobTexture() {
  static std::shared_ptr<eng::Texture> tex;
  if (tex) return tex;
  constexpr int N = 64;
  tex = std::make_shared<eng::Texture>();
  tex->name = "car shadow blob";
  tex->width = N;
  tex->height = N;
  tex->repeat = false;
  tex->rgba.resize(N * N * 4);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // Distance outside a rounded rectangle, in texture fractions.
      const float u = std::fabs((float(x) + 0.5f) / N * 2.0f - 1.0f);
      const float v = std::fabs((float(y) + 0.5f) / N * 2.0f - 1.0f);
      const float inner = 0.72f, corner = 0.2f;
      const float dx = std::max(u - (inner - corner), 0.0f), dy = std::max(v - (inner - corner), 0.0f);
      const float d = std::sqrt(dx * dx + dy * dy) - corner;
      const float k = std::clamp(1.0f - d / (1.0f - inner), 0.0f, 1.0f);
      uint8_t* p = &tex->rgba[static_cast<size_t>((y * N + x) * 4)];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(std::lround(k * k * (3.0f - 2.0f * k) * 255.0f));
    }
  return tex;
}

// A flat trapezoid on the road from nearZ to farZ, facing up; v runs from near to far.
std::shared_ptr<Mesh> spill(const char* name, float nearZ, float nearHalf, float farZ, float farHalf) {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  MeshBuilder(*m).quad({-nearHalf, 0, nearZ}, {-farHalf, 0, farZ}, {farHalf, 0, farZ}, {nearHalf, 0, nearZ},
                       {0, 0}, {0, 1}, {1, 1}, {1, 0});
  m->recalculateBounds();
  return m;
}

std::shared_ptr<Mesh> flatQuad(const char* name, Vec3 centre, Vec2 size) {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  MeshBuilder(*m).plane(centre, size, 1, 1, Vec2(1.0f));
  m->recalculateBounds();
  return m;
}

std::shared_ptr<Mesh> lampBox(const char* name, Vec4 color, Vec3 size) {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  MeshBuilder(*m).color(color).box({0, 0, 0}, size);
  m->recalculateBounds();
  return m;
}

CarGeometry build(const CarDesign& d) {
  const Shape s = shapeFor(d);
  CarGeometry g;
  Parts parts;
  lowerBody(parts, s, d);
  if (s.cabin == Cabin::Closed)
    greenhouse(parts, s, d);
  else
    openCockpit(parts, s);
  if (s.bed) pickupBed(parts, s);
  frontDetails(parts, s, d, g);
  rearDetails(parts, s, d, g);
  topDetails(parts, s, d, g);
  if (d.lightBar) liveryUvs(parts.mesh(SLOT_BODY), s);
  g.body = merge(parts, "car" + d.key + " body");
  g.wheel = wheelMesh(s, d);
  stopLamps(s, d, g);

  g.wheelRadius = s.r;
  g.wheelRest = s.r * std::cos(eng::kPi / float(TYRE_SEGMENTS));
  g.wheelWidth = s.W;
  g.wheelX = s.wheelX;
  g.axleFront = s.axleF;
  g.axleRear = s.axleR;
  g.frontZ = s.F;
  g.rearZ = s.R;
  g.roofY = s.cabin == Cabin::Closed ? std::max(s.roofF, s.roofR) : s.wsTopY;

  // The blob is opaque over its middle 72%: a little wider and longer than the car.
  g.shadow = flatQuad("car shadow", {0, 0, 0}, {(2.0f * d.halfWidth + 1.0f) / 0.72f, (d.length + 1.0f) / 0.72f});
  g.skid = flatQuad("skid strip", {0, 0, -0.2f}, {s.W * 0.8f, 0.4f});
  g.farLights = spill("far lights", 0.0f, 5.5f, 115.0f, 24.0f);
  g.lightGround = spill("light ground", -3.0f, 8.0f, 48.0f, 19.0f);
  if (d.lightBar) {
    g.sirenHousingLeft = lampBox("siren housing left", SIREN_RED_DIM, {3.8f, 0.7f, 1.3f});
    g.sirenHousingRight = lampBox("siren housing right", SIREN_BLUE_DIM, {3.8f, 0.7f, 1.3f});
    g.sirenLampRed = lampBox("siren red", SIREN_RED, {3.95f, 0.8f, 1.42f});
    g.sirenLampBlue = lampBox("siren blue", SIREN_BLUE, {3.95f, 0.8f, 1.42f});
    g.sirenPool = flatQuad("siren pool", {0, 0, 0}, {26.0f, 34.0f});
  }
  // The trigger box spans the body as built, bumpers and pipes included.
  const eng::Bounds& b = g.body->bounds;
  g.colliderCentre = {0.0f, b.max.y * 0.5f, (b.min.z + b.max.z) * 0.5f};
  g.colliderSize = {2.0f * d.halfWidth, b.max.y, b.max.z - b.min.z};
  return g;
}

}  // namespace

const CarGeometry& geometryFor(const CarDesign& design) {
  static std::map<std::string, CarGeometry> cache;
  auto it = cache.find(design.key);
  if (it == cache.end()) it = cache.emplace(design.key, build(design)).first;
  return it->second;
}

std::shared_ptr<eng::Texture> lightSpillTexture() { return beamTexture(); }
std::shared_ptr<eng::Texture> shadowTexture() { return blobTexture(); }

}  // namespace assets::cars

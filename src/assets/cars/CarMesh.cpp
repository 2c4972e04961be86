#include "assets/cars/CarMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "assets/vehicles/VehicleMesh.h"
#include "platform/render/MeshBuilder.h"

namespace assets::cars {
namespace {

using eng::Mat4;
using eng::Mesh;
using eng::MeshBuilder;
using eng::Vec2;
using eng::Vec3;
using eng::Vec4;
using vehicles::Corners;
using vehicles::SlotMeshes;
using vehicles::WheelLayout;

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

// The top of the lower body at one place along the car.
struct Station {
  float z;
  float centreY;    // on the centre line
  float edgeY;      // at the outer edge of the top (wings may stand above the bonnet)
  float halfWidth;  // of the sides
  float shoulderY;  // where the side turns in towards the top
};

enum class Cabin { Closed, Open };

// A body style in numbers (car space, before the design's lowering is applied).
struct BodyShape {
  float front = 17.2f, rear = -16.8f;  // Z of the nose and of the tail
  float sideHalfWidth = 6.0f;          // body sides
  float sillY = 1.6f;                  // underside between the wheels
  WheelLayout wheels{.radius = 2.35f, .width = 2.2f};
  float lowerBandHeight = 0.9f;  // band along the bottom of the sides
  bool cladding = false;         // the lower band in black
  std::vector<Station> stations;  // front to rear
  Cabin cabin = Cabin::Closed;
  // Greenhouse: the windscreen's base, the roof's front and rear edges and the rear glass's
  // base along Z; the roof's height at its two edges and its half width.
  float screenBaseZ = 0, roofFrontZ = 0, roofRearZ = 0, rearScreenBaseZ = 0;
  float roofFrontY = 0, roofRearY = 0, roofHalfWidth = 4.5f;
  std::vector<Vec2> sideWindows;  // glass spans along the side, 0 at the rear to 1 at the front
  // Open top: the windscreen's top edge and the back of the cockpit.
  float screenTopZ = 0, screenTopY = 0, cockpitRearZ = 0;
  bool loadBed = false;  // pickup bed behind the cab
  float grilleHalfWidth = 2.6f;
};

Station stationAt(const BodyShape& s, float z) {
  const auto& t = s.stations;
  if (z >= t.front().z) return t.front();
  if (z <= t.back().z) return t.back();
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    const Station& a = t[i];
    const Station& b = t[i + 1];
    if (z <= a.z && z >= b.z) {
      const float k = a.z > b.z ? (a.z - z) / (a.z - b.z) : 0.0f;
      auto mix = [k](float x, float y) { return x + (y - x) * k; };
      return {z, mix(a.centreY, b.centreY), mix(a.edgeY, b.edgeY), mix(a.halfWidth, b.halfWidth),
              mix(a.shoulderY, b.shoulderY)};
    }
  }
  return t.back();
}

// --- styles ------------------------------------------------------------------------------
// Station tables list, front to rear: z, centre height, edge height, half width, shoulder.

BodyShape styleOfLength(float front, float length) {
  BodyShape s;
  s.front = front;
  s.rear = front - length;
  return s;
}

BodyShape sedan(float front, float length) {
  BodyShape s = styleOfLength(front, length);
  const float rear = s.rear;
  s.wheels.frontAxle = front - 6.4f;
  s.wheels.rearAxle = rear + 6.6f;
  s.screenBaseZ = front - 11.0f;
  s.roofFrontZ = front - 15.5f;
  s.roofRearZ = rear + 10.5f;
  s.rearScreenBaseZ = rear + 6.8f;
  s.roofFrontY = 9.7f;
  s.roofRearY = 9.6f;
  s.roofHalfWidth = 4.5f;
  s.stations = {{front, 3.6f, 3.7f, 5.3f, 3.0f},           {front - 0.8f, 4.7f, 4.8f, 5.85f, 3.9f},
                {front - 2.2f, 5.2f, 5.45f, 6.0f, 4.5f},   {s.screenBaseZ, 6.0f, 6.25f, 6.0f, 5.2f},
                {s.rearScreenBaseZ, 6.3f, 6.45f, 6.0f, 5.4f}, {rear + 1.6f, 6.35f, 6.45f, 6.0f, 5.35f},
                {rear + 0.6f, 6.1f, 6.2f, 5.9f, 5.1f},     {rear, 5.2f, 5.3f, 5.55f, 4.6f}};
  s.sideWindows = {{0.13f, 0.5f}, {0.54f, 0.94f}};
  return s;
}

BodyShape hatchback(float front, float length) {
  BodyShape s = styleOfLength(front, length);
  const float rear = s.rear;
  s.sillY = 1.7f;
  s.wheels.radius = 2.3f;
  s.wheels.frontAxle = front - 5.9f;
  s.wheels.rearAxle = rear + 5.6f;
  s.screenBaseZ = front - 9.6f;
  s.roofFrontZ = front - 13.8f;
  s.roofRearZ = rear + 2.6f;
  s.rearScreenBaseZ = rear + 0.9f;
  s.roofFrontY = 10.4f;
  s.roofRearY = 10.2f;
  s.roofHalfWidth = 4.6f;
  s.stations = {{front, 3.8f, 3.9f, 5.3f, 3.2f},         {front - 0.8f, 4.9f, 5.0f, 5.85f, 4.1f},
                {front - 2.2f, 5.4f, 5.6f, 6.0f, 4.6f},  {s.screenBaseZ, 6.2f, 6.4f, 6.0f, 5.4f},
                {rear + 1.0f, 6.5f, 6.6f, 6.0f, 5.5f},   {rear + 0.35f, 6.3f, 6.4f, 5.85f, 5.3f},
                {rear, 5.6f, 5.7f, 5.5f, 4.8f}};
  s.sideWindows = {{0.16f, 0.48f}, {0.52f, 0.94f}};
  return s;
}

BodyShape wagon(float front, float length) {
  BodyShape s = sedan(front, length);
  const float rear = s.rear;
  s.wheels.rearAxle = rear + 6.8f;
  s.roofRearZ = rear + 2.0f;
  s.rearScreenBaseZ = rear + 0.9f;
  s.roofFrontY = 9.9f;
  s.roofRearY = 9.8f;
  s.roofHalfWidth = 4.6f;
  s.stations = {{front, 3.6f, 3.7f, 5.3f, 3.0f},         {front - 0.8f, 4.7f, 4.8f, 5.85f, 3.9f},
                {front - 2.2f, 5.2f, 5.45f, 6.0f, 4.5f}, {s.screenBaseZ, 6.0f, 6.25f, 6.0f, 5.2f},
                {rear + 1.2f, 6.4f, 6.5f, 6.0f, 5.4f},   {rear + 0.35f, 6.2f, 6.3f, 5.85f, 5.2f},
                {rear, 5.5f, 5.6f, 5.5f, 4.7f}};
  s.sideWindows = {{0.05f, 0.28f}, {0.31f, 0.6f}, {0.64f, 0.94f}};
  return s;
}

BodyShape coupe(float front, float length) {
  BodyShape s = styleOfLength(front, length);
  const float rear = s.rear;
  s.sillY = 1.4f;
  s.wheels.radius = 2.4f;
  s.wheels.width = 2.4f;
  s.wheels.frontAxle = front - 6.2f;
  s.wheels.rearAxle = rear + 6.2f;
  s.screenBaseZ = front - 11.8f;
  s.roofFrontZ = front - 16.5f;
  s.roofRearZ = rear + 10.2f;
  s.rearScreenBaseZ = rear + 4.0f;
  s.roofFrontY = 8.9f;
  s.roofRearY = 8.8f;
  s.roofHalfWidth = 4.2f;
  s.stations = {{front, 3.3f, 3.4f, 5.3f, 2.8f},           {front - 0.8f, 4.3f, 4.4f, 5.85f, 3.6f},
                {front - 2.2f, 4.8f, 5.05f, 6.0f, 4.1f},   {front - 7.0f, 5.2f, 5.55f, 6.05f, 4.6f},
                {s.screenBaseZ, 5.6f, 5.85f, 6.05f, 4.9f}, {s.rearScreenBaseZ, 6.0f, 6.2f, 6.05f, 5.1f},
                {rear + 1.2f, 6.0f, 6.15f, 6.0f, 5.1f},    {rear + 0.4f, 5.8f, 5.9f, 5.85f, 4.9f},
                {rear, 5.1f, 5.2f, 5.5f, 4.4f}};
  s.sideWindows = {{0.12f, 0.3f}, {0.34f, 0.94f}};
  return s;
}

BodyShape muscle(float front, float length) {
  BodyShape s = styleOfLength(front, length);
  const float rear = s.rear;
  s.sideHalfWidth = 6.1f;
  s.wheels.radius = 2.5f;
  s.wheels.width = 2.6f;
  s.wheels.frontAxle = front - 6.4f;
  s.wheels.rearAxle = rear + 6.8f;
  s.screenBaseZ = front - 14.0f;
  s.roofFrontZ = front - 18.0f;
  s.roofRearZ = rear + 11.0f;
  s.rearScreenBaseZ = rear + 7.2f;
  s.roofFrontY = 9.7f;
  s.roofRearY = 9.6f;
  s.roofHalfWidth = 4.4f;
  s.stations = {{front, 4.4f, 4.5f, 5.8f, 3.8f},               {front - 0.6f, 5.2f, 5.3f, 6.0f, 4.5f},
                {front - 2.0f, 5.6f, 5.8f, 6.1f, 4.9f},        {s.wheels.frontAxle, 5.8f, 6.15f, 6.1f, 5.2f},
                {s.screenBaseZ, 6.2f, 6.4f, 6.1f, 5.4f},       {s.rearScreenBaseZ, 6.5f, 6.7f, 6.1f, 5.6f},
                {rear + 2.0f, 6.6f, 6.85f, 6.1f, 5.7f},        {rear + 0.4f, 6.7f, 6.8f, 6.0f, 5.5f},
                {rear, 6.0f, 6.1f, 5.8f, 5.0f}};
  s.sideWindows = {{0.2f, 0.94f}};
  s.grilleHalfWidth = 4.0f;
  return s;
}

BodyShape suv(float front, float length) {
  BodyShape s = styleOfLength(front, length);
  const float rear = s.rear;
  s.sideHalfWidth = 6.1f;
  s.sillY = 2.7f;
  s.wheels.radius = 2.85f;
  s.wheels.width = 2.6f;
  s.lowerBandHeight = 1.3f;
  s.cladding = true;
  s.wheels.frontAxle = front - 6.3f;
  s.wheels.rearAxle = rear + 6.3f;
  s.screenBaseZ = front - 9.8f;
  s.roofFrontZ = front - 13.6f;
  s.roofRearZ = rear + 1.7f;
  s.rearScreenBaseZ = rear + 0.8f;
  s.roofFrontY = 13.0f;
  s.roofRearY = 12.9f;
  s.roofHalfWidth = 4.9f;
  s.stations = {{front, 5.6f, 5.7f, 5.6f, 4.8f},         {front - 0.8f, 6.9f, 7.0f, 6.0f, 5.9f},
                {front - 2.2f, 7.3f, 7.5f, 6.1f, 6.4f},  {s.wheels.frontAxle, 7.5f, 7.75f, 6.1f, 6.7f},
                {s.screenBaseZ, 7.9f, 8.1f, 6.1f, 7.0f}, {rear + 1.0f, 8.3f, 8.4f, 6.1f, 7.2f},
                {rear + 0.35f, 8.1f, 8.2f, 6.0f, 7.0f},  {rear, 7.3f, 7.4f, 5.8f, 6.4f}};
  s.sideWindows = {{0.05f, 0.28f}, {0.31f, 0.6f}, {0.63f, 0.94f}};
  s.grilleHalfWidth = 3.8f;
  return s;
}

BodyShape pickup(float front, float length) {
  BodyShape s = styleOfLength(front, length);
  const float rear = s.rear;
  s.sideHalfWidth = 6.1f;
  s.sillY = 2.6f;
  s.wheels.radius = 2.8f;
  s.wheels.width = 2.6f;
  s.lowerBandHeight = 1.0f;
  s.wheels.frontAxle = front - 6.3f;
  s.wheels.rearAxle = rear + 7.0f;
  s.screenBaseZ = front - 10.2f;
  s.roofFrontZ = front - 13.8f;
  s.roofRearZ = front - 20.4f;
  s.rearScreenBaseZ = front - 21.0f;
  s.roofFrontY = 12.6f;
  s.roofRearY = 12.5f;
  s.roofHalfWidth = 4.9f;
  s.loadBed = true;
  s.stations = {{front, 5.5f, 5.6f, 5.6f, 4.7f},                  {front - 0.8f, 6.8f, 6.9f, 6.0f, 5.8f},
                {front - 2.2f, 7.2f, 7.4f, 6.1f, 6.3f},           {s.wheels.frontAxle, 7.4f, 7.65f, 6.1f, 6.6f},
                {s.screenBaseZ, 7.8f, 8.0f, 6.1f, 6.9f},          {s.rearScreenBaseZ, 8.0f, 8.2f, 6.1f, 7.0f},
                {s.rearScreenBaseZ - 0.5f, 8.2f, 8.2f, 6.1f, 7.0f}, {rear + 0.4f, 8.2f, 8.2f, 6.1f, 7.0f},
                {rear, 7.7f, 7.7f, 6.0f, 6.7f}};
  s.sideWindows = {{0.1f, 0.47f}, {0.52f, 0.94f}};
  s.grilleHalfWidth = 4.2f;
  return s;
}

BodyShape supercar(float front, float length) {
  BodyShape s = styleOfLength(front, length);
  const float rear = s.rear;
  s.sideHalfWidth = 6.1f;
  s.sillY = 1.15f;
  s.wheels.radius = 2.45f;
  s.wheels.width = 2.6f;
  s.lowerBandHeight = 0.7f;
  s.wheels.frontAxle = front - 6.3f;
  s.wheels.rearAxle = rear + 6.0f;
  s.screenBaseZ = front - 10.5f;
  s.roofFrontZ = front - 15.2f;
  s.roofRearZ = front - 20.0f;
  s.rearScreenBaseZ = rear + 5.2f;
  s.roofFrontY = 7.7f;
  s.roofRearY = 7.6f;
  s.roofHalfWidth = 3.9f;
  // Wings stand above the bonnet and the engine cover.
  s.stations = {{front, 2.7f, 2.8f, 5.2f, 2.3f},         {front - 0.8f, 3.5f, 3.7f, 5.9f, 3.0f},
                {front - 2.5f, 4.0f, 4.7f, 6.1f, 3.7f},  {s.wheels.frontAxle, 4.3f, 5.75f, 6.1f, 5.0f},
                {s.screenBaseZ, 4.9f, 5.4f, 6.1f, 4.5f}, {s.roofRearZ, 5.3f, 5.8f, 6.1f, 4.7f},
                {s.wheels.rearAxle, 5.6f, 6.3f, 6.1f, 5.0f}, {rear + 1.2f, 5.7f, 6.0f, 6.05f, 4.9f},
                {rear + 0.35f, 5.5f, 5.7f, 5.9f, 4.6f},  {rear, 4.9f, 5.0f, 5.6f, 4.1f}};
  s.sideWindows = {{0.3f, 0.94f}};
  s.grilleHalfWidth = 3.4f;
  return s;
}

BodyShape roadster(float front, float length) {
  BodyShape s = styleOfLength(front, length);
  const float rear = s.rear;
  s.sillY = 1.4f;
  s.wheels.width = 2.3f;
  s.wheels.frontAxle = front - 6.0f;
  s.wheels.rearAxle = rear + 5.8f;
  s.cabin = Cabin::Open;
  s.screenBaseZ = front - 11.0f;
  s.screenTopZ = front - 13.4f;
  s.screenTopY = 8.6f;
  s.cockpitRearZ = rear + 10.0f;
  s.roofFrontY = s.roofRearY = s.screenTopY;
  s.stations = {{front, 3.5f, 3.6f, 5.3f, 3.0f},         {front - 0.8f, 4.5f, 4.6f, 5.85f, 3.8f},
                {front - 2.2f, 5.0f, 5.3f, 6.0f, 4.3f},  {s.wheels.frontAxle, 5.3f, 5.7f, 6.0f, 4.7f},
                {s.screenBaseZ, 5.8f, 6.0f, 6.0f, 5.0f}, {rear + 6.5f, 5.9f, 6.1f, 6.0f, 5.1f},
                {rear + 1.2f, 5.95f, 6.1f, 6.0f, 5.1f},  {rear + 0.4f, 5.7f, 5.8f, 5.85f, 4.9f},
                {rear, 5.0f, 5.1f, 5.5f, 4.3f}};
  return s;
}

BodyShape van(float front, float length) {
  BodyShape s = styleOfLength(front, length);
  const float rear = s.rear;
  s.sideHalfWidth = 6.1f;
  s.sillY = 2.1f;
  s.wheels.radius = 2.5f;
  s.wheels.width = 2.4f;
  s.wheels.frontAxle = front - 5.8f;
  s.wheels.rearAxle = rear + 5.8f;
  s.screenBaseZ = front - 4.6f;
  s.roofFrontZ = front - 10.0f;
  s.roofRearZ = rear + 1.0f;
  s.rearScreenBaseZ = rear + 0.5f;
  s.roofFrontY = 12.8f;
  s.roofRearY = 12.7f;
  s.roofHalfWidth = 5.0f;
  s.stations = {{front, 5.0f, 5.1f, 5.6f, 4.3f},         {front - 0.8f, 6.2f, 6.3f, 6.0f, 5.3f},
                {front - 2.0f, 6.6f, 6.8f, 6.1f, 5.8f},  {s.screenBaseZ, 7.0f, 7.2f, 6.1f, 6.1f},
                {rear + 1.0f, 7.4f, 7.5f, 6.1f, 6.3f},   {rear + 0.3f, 7.2f, 7.3f, 6.0f, 6.1f},
                {rear, 6.4f, 6.5f, 5.8f, 5.5f}};
  s.sideWindows = {{0.04f, 0.24f}, {0.27f, 0.5f}, {0.53f, 0.74f}, {0.77f, 0.95f}};
  s.grilleHalfWidth = 3.6f;
  return s;
}

BodyShape shapeFor(const CarDesign& d) {
  BodyShape s;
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
  if (d.wheelRadius > 0.0f) s.wheels.radius = d.wheelRadius;
  // Outer tyre face a little inside the body side.
  s.wheels.x = s.sideHalfWidth - 0.2f - s.wheels.width * 0.5f;
  // Roof height relative to the belt, then the whole body lowered or lifted.
  const float belt = stationAt(s, s.screenBaseZ).edgeY;
  s.roofFrontY = belt + (s.roofFrontY - belt) * d.heightScale;
  s.roofRearY = belt + (s.roofRearY - belt) * d.heightScale;
  s.screenTopY = belt + (s.screenTopY - belt) * d.heightScale;
  const float drop = d.rideDrop;
  for (Station& p : s.stations) {
    p.centreY -= drop;
    p.edgeY -= drop;
    p.shoulderY -= drop;
  }
  s.sillY -= drop;
  s.roofFrontY -= drop;
  s.roofRearY -= drop;
  s.screenTopY -= drop;
  return s;
}

// --- the lower body ------------------------------------------------------------------------

// A cross-section of the lower body at one station. Its points go round the right half from
// the bottom edge up over the shoulder to the crown, then back down the left half in mirror
// order; band k is the strip from point k to point k + 1 (the last one closes the ring).
enum SectionPoint : int {
  SILL = 0,       // the bottom edge of the side
  BAND_TOP = 1,   // top of the lower band
  SHOULDER = 2,   // where the side turns in
  TOP_EDGE = 3,   // outer edge of the top surface
  TOP_INNER = 4,  // the top's inner turn, clear of the wheels
  CROWN = 5,      // edge of the centre band (the stripe)
  HALF_POINTS = 6,
  SECTION_POINTS = 12,
};
// The left-half twin of a right-half point.
constexpr int leftOf(SectionPoint p) { return SECTION_POINTS - 1 - p; }
// The bands the finish cares about.
constexpr int RIGHT_LOWER_BAND = SILL;             // sill up to the band top
constexpr int CENTRE_BAND = CROWN;                 // crown to crown, over the middle
constexpr int LEFT_LOWER_BAND = leftOf(BAND_TOP);  // band top down to the sill
constexpr int UNDERSIDE_BAND = leftOf(SILL);       // sill to sill, under the car

struct Section {
  std::array<Vec2, SECTION_POINTS> p;
  float z = 0.0f;
  float yMid = 0.0f;  // between the underside and the top: the centre of the end caps

  Vec2 right(SectionPoint k) const { return p[k]; }
  Vec3 at(int k) const {
    const Vec2 q = p[static_cast<size_t>((k + SECTION_POINTS) % SECTION_POINTS)];
    return {q.x, q.y, z};
  }
};

float baseBottom(const BodyShape& s, float z) {
  float y = s.sillY;
  if (z > s.front - 1.6f) y += (z - (s.front - 1.6f)) / 1.6f * 0.45f;
  if (z < s.rear + 1.6f) y += ((s.rear + 1.6f) - z) / 1.6f * 0.5f;
  return y;
}

// Underside height over the wheel openings: a six-sided arch around each wheel.
float archBottom(const BodyShape& s, float z) {
  float best = -1e9f;
  for (float a : {s.wheels.frontAxle, s.wheels.rearAxle}) {
    const float d = std::fabs(z - a);
    const float r = s.wheels.radius;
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

Section sectionAt(const BodyShape& s, float z) {
  const Station p = stationAt(s, z);
  float yB = std::max(baseBottom(s, z), archBottom(s, z));
  float yC = p.centreY, yE = p.edgeY, sh = p.shoulderY;
  // Keep the section simple (no folds) whatever the arch asks for.
  sh = std::max(sh, yB + 0.25f);
  yE = std::max(yE, sh + 0.1f);
  yC = std::max(yC, yB + 0.4f);
  const float lb = std::clamp(yB + s.lowerBandHeight, yB + 0.05f, sh - 0.1f);
  const float wB = p.halfWidth - 0.45f;
  const float wT = p.halfWidth - 0.7f;
  const float wF = std::min(wT - 0.3f, s.wheels.x - s.wheels.width * 0.5f - 0.1f);
  const float y4 = yE - (yE - yC) * 0.15f;
  Section g;
  g.z = z;
  g.yMid = (yB + std::min(yC, yE)) * 0.5f;
  std::array<Vec2, HALF_POINTS> half;
  half[SILL] = Vec2(wB, yB);
  half[BAND_TOP] = Vec2(p.halfWidth, lb);
  half[SHOULDER] = Vec2(p.halfWidth, sh);
  half[TOP_EDGE] = Vec2(wT, yE);
  half[TOP_INNER] = Vec2(wF, y4);
  half[CROWN] = Vec2(STRIPE_HALF, yC);
  for (int i = 0; i < HALF_POINTS; ++i) {
    const Vec2 q = half[static_cast<size_t>(i)];
    g.p[static_cast<size_t>(i)] = q;
    g.p[static_cast<size_t>(leftOf(SectionPoint(i)))] = Vec2(-q.x, q.y);
  }
  return g;
}

// Height of the lower body's top surface at (x, z).
float surfaceY(const BodyShape& s, float x, float z) {
  const Section g = sectionAt(s, z);
  const float ax = std::fabs(x);
  // Walk the top of the right half outwards, from the crown to the shoulder.
  if (ax <= g.right(CROWN).x) return g.right(CROWN).y;
  for (int k = CROWN; k > SHOULDER; --k) {
    const Vec2 a = g.p[static_cast<size_t>(k)], b = g.p[static_cast<size_t>(k - 1)];
    if (ax <= b.x) return a.y + (b.y - a.y) * (ax - a.x) / std::max(b.x - a.x, 1e-4f);
  }
  return g.right(SHOULDER).y;
}

// The bottom, top and half width of the body's end face at the nose or the tail.
struct EndFace {
  float bottom = 0.0f;     // underside
  float top = 0.0f;        // top of the upright panel
  float halfWidth = 0.0f;  // at the shoulders
};

EndFace endFace(const BodyShape& s, float z) {
  const Section g = sectionAt(s, z);
  return {g.right(SILL).y, std::min(g.right(CROWN).y, g.right(TOP_EDGE).y), g.right(SHOULDER).x};
}

// Where the sections stand: at every station, around each wheel arch and at the cabin's
// ends, front to rear.
std::vector<float> sectionPlaces(const BodyShape& s) {
  std::vector<float> z;
  for (const Station& p : s.stations) z.push_back(p.z);
  for (float a : {s.wheels.frontAxle, s.wheels.rearAxle})
    for (float k : {-1.3f, -0.95f, -0.5f, 0.5f, 0.95f, 1.3f}) z.push_back(a + k * s.wheels.radius);
  for (float v : {s.screenBaseZ, s.rearScreenBaseZ}) z.push_back(v);
  std::vector<float> out;
  std::sort(z.begin(), z.end(), std::greater<float>());
  for (float v : z) {
    if (v > s.front || v < s.rear) continue;
    if (!out.empty() && out.back() - v < 0.05f) continue;
    out.push_back(v);
  }
  if (out.back() > s.rear + 0.01f) out.push_back(s.rear);
  return out;
}

int bandSlot(const BodyShape& s, int band) {
  if (band == UNDERSIDE_BAND) return SLOT_MATTE;
  if ((band == RIGHT_LOWER_BAND || band == LEFT_LOWER_BAND) && s.cladding) return SLOT_MATTE;
  return SLOT_BODY;
}

// The lower body: bands between neighbouring sections, end caps at the nose and the tail.
void lowerBody(SlotMeshes& parts, const BodyShape& s, const CarDesign& d) {
  std::vector<Section> sections;
  for (float z : sectionPlaces(s)) sections.push_back(sectionAt(s, z));
  for (size_t i = 0; i + 1 < sections.size(); ++i) {
    const Section& a = sections[i];
    const Section& b = sections[i + 1];
    for (int k = 0; k < SECTION_POINTS; ++k) {
      const Vec3 p0 = a.at(k), p1 = a.at(k + 1), p2 = b.at(k + 1), p3 = b.at(k);
      const Vec3 mid = (p0 + p1 + p2 + p3) * 0.25f;
      const Vec3 out(mid.x, mid.y - (a.yMid + b.yMid) * 0.5f, 0.0f);
      const bool stripe = d.stripes && k == CENTRE_BAND && !(s.loadBed && a.z < s.rearScreenBaseZ);
      parts.quadFacing(bandSlot(s, k), stripe ? STRIPE : WHITE, p0, p1, p2, p3, out);
    }
  }
  // End caps as fans around a point inside the section.
  for (int end = 0; end < 2; ++end) {
    const Section& g = end == 0 ? sections.front() : sections.back();
    const Vec3 c(0.0f, g.yMid, g.z);
    const Vec3 out(0.0f, 0.0f, end == 0 ? 1.0f : -1.0f);
    for (int k = 0; k < SECTION_POINTS; ++k) parts.triangleFacing(SLOT_BODY, WHITE, c, g.at(k), g.at(k + 1), out);
  }
}

// --- cabin --------------------------------------------------------------------------------

// A planar four-cornered face split into a grid whose cells are glass or frame.
// Corners: p00 at (u 0, v 0), p10 (1, 0), p11 (1, 1), p01 (0, 1).
struct FaceLayout {
  std::vector<Vec2> glassU;  // glass spans along u
  float v0 = 0.1f, v1 = 0.9f;
  int frameSlot = SLOT_BODY;
  int pillarSlot = SLOT_MATTE;  // frame between two glass spans
};

void framedFace(SlotMeshes& parts, Vec3 p00, Vec3 p10, Vec3 p11, Vec3 p01, const FaceLayout& f, Vec3 outward) {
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
      parts.quadFacing(slot, col, P(ua, va), P(ub, va), P(ub, vb), P(ua, vb), outward);
    }
  }
}

// Closed cabin: windscreen, rear glass and side windows in their frames, and the roof.
void greenhouse(SlotMeshes& parts, const BodyShape& s, const CarDesign& d) {
  const Station pa = stationAt(s, s.screenBaseZ), pd = stationAt(s, s.rearScreenBaseZ);
  const float yA = std::min(pa.centreY, pa.edgeY) - 0.08f;
  const float yD = std::min(pd.centreY, pd.edgeY) - 0.08f;
  const float wA = pa.halfWidth - 0.95f, wD = pd.halfWidth - 0.95f;
  const float rh = s.roofHalfWidth;
  // The cabin's corners: screen base (A), roof front (B), roof rear (C), rear-glass base (D).
  const Vec3 Al(-wA, yA, s.screenBaseZ), Ar(wA, yA, s.screenBaseZ);
  const Vec3 Dl(-wD, yD, s.rearScreenBaseZ), Dr(wD, yD, s.rearScreenBaseZ);
  const Vec3 Bl(-rh, s.roofFrontY, s.roofFrontZ), Br(rh, s.roofFrontY, s.roofFrontZ);
  const Vec3 Cl(-rh, s.roofRearY, s.roofRearZ), Cr(rh, s.roofRearY, s.roofRearZ);
  const Vec3 centre(0.0f, (yA + s.roofFrontY) * 0.5f, (s.screenBaseZ + s.rearScreenBaseZ) * 0.5f);
  auto outOf = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 e) { return (a + b + c + e) * 0.25f - centre; };

  FaceLayout screen;
  screen.glassU = {{0.035f, 0.965f}};
  screen.v0 = 0.05f;
  screen.v1 = 0.94f;
  framedFace(parts, Al, Ar, Br, Bl, screen, outOf(Al, Ar, Br, Bl));
  FaceLayout rearGlass;
  rearGlass.glassU = {{0.05f, 0.95f}};
  rearGlass.v0 = 0.07f;
  rearGlass.v1 = 0.92f;
  framedFace(parts, Dr, Dl, Cl, Cr, rearGlass, outOf(Dr, Dl, Cl, Cr));
  FaceLayout side;
  side.glassU = s.sideWindows;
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
    parts.quadFacing(roofSlot, stripe ? STRIPE : WHITE, a, b, c, e, up);
  }
}

// Open top: windscreen, cockpit floor, seats, headrest fairings, dashboard.
void openCockpit(SlotMeshes& parts, const BodyShape& s) {
  const Station pa = stationAt(s, s.screenBaseZ);
  const float yA = std::min(pa.centreY, pa.edgeY) - 0.05f;
  const float wA = pa.halfWidth - 1.05f;
  const float wTop = wA - 0.35f;
  // Windscreen: glass both ways round (seen from behind in the chase view) in a krom frame.
  const Vec3 a(-wA, yA, s.screenBaseZ), b(wA, yA, s.screenBaseZ);
  const Vec3 c(wTop, s.screenTopY, s.screenTopZ), e(-wTop, s.screenTopY, s.screenTopZ);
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
  const float zR = s.cockpitRearZ;
  const float deck = surfaceY(s, 0.0f, zR);
  const float floorY = std::min(deck, yA) + 0.03f;
  parts.span(SLOT_MATTE, WHITE, {-(wA - 0.2f), floorY - 0.02f, zR}, {wA - 0.2f, floorY + 0.04f, s.screenBaseZ - 0.3f});
  for (float sx : {-1.0f, 1.0f}) {
    const float x = sx * 2.3f;
    parts.box(SLOT_MATTE, WHITE, {x, floorY + 1.3f, zR + 1.1f}, {2.6f, 2.6f, 0.7f});  // seat back
    parts.box(SLOT_MATTE, WHITE, {x, floorY + 0.5f, zR + 2.4f}, {2.6f, 0.9f, 2.2f});  // cushion
    // Fairing behind the seat: low and wide at its back, up to the headrest at the cockpit.
    const Corners fairing = {Vec3(x - 1.2f, deck - 0.05f, zR - 4.5f), Vec3(x + 1.2f, deck - 0.05f, zR - 4.5f),
                             Vec3(x + 1.2f, deck - 0.05f, zR),        Vec3(x - 1.2f, deck - 0.05f, zR),
                             Vec3(x - 0.6f, deck + 0.05f, zR - 4.5f), Vec3(x + 0.6f, deck + 0.05f, zR - 4.5f),
                             Vec3(x + 0.8f, deck + 1.3f, zR),         Vec3(x - 0.8f, deck + 1.3f, zR)};
    parts.solid(SLOT_BODY, WHITE, fairing);
    parts.box(SLOT_MATTE, WHITE, {x, floorY + 2.85f, zR + 1.0f}, {1.4f, 0.7f, 0.6f});  // headrest
  }
  // Dashboard under the windscreen.
  parts.span(SLOT_MATTE, WHITE, {-(wA - 0.3f), floorY, s.screenBaseZ - 2.2f}, {wA - 0.3f, yA + 0.9f, s.screenBaseZ - 0.2f});
}

void pickupBed(SlotMeshes& parts, const BodyShape& s) {
  const float zF = s.rearScreenBaseZ - 0.3f, zR = s.rear + 0.6f;
  const Station p = stationAt(s, (zF + zR) * 0.5f);
  const float y = std::max(p.centreY, p.edgeY);
  const float inner = p.halfWidth - 1.2f;
  // Dark liner, rails along the sides and the tailgate top.
  parts.span(SLOT_MATTE, WHITE, {-inner, y - 0.02f, zR + 0.5f}, {inner, y + 0.05f, zF});
  for (float sx : {-1.0f, 1.0f})
    parts.span(SLOT_BODY, WHITE, {sx * inner, y - 0.05f, zR}, {sx * (p.halfWidth - 0.5f), y + 0.55f, zF});
  parts.span(SLOT_BODY, WHITE, {-(p.halfWidth - 0.5f), y - 0.05f, zR}, {p.halfWidth - 0.5f, y + 0.55f, zR + 0.5f});
  parts.span(SLOT_BODY, WHITE, {-(p.halfWidth - 0.5f), y - 0.05f, zF - 0.4f}, {p.halfWidth - 0.5f, y + 0.55f, zF});
}

// --- rear --------------------------------------------------------------------------------

// The design's tail lamps on the rear face at `z`, `grow` larger than the lamps themselves
// (the lit copies cover the dim ones): emit(side, centre, size, round) for each lamp, a
// round lamp's radius in size.x.
void tailLampBoxes(const CarDesign& d, const EndFace& tail, float z, float grow,
                   const std::function<void(int side, Vec3 c, Vec3 size, bool round)>& emit) {
  const float t = tail.top;
  const float w = tail.halfWidth;
  switch (d.tailLamps) {
    case TailLamps::Blocks:
      for (int side : {-1, 1}) emit(side, {side * (w - 1.6f), t - 0.95f, z}, {2.4f + grow, 0.9f + grow, 0.3f}, false);
      break;
    case TailLamps::Bar:
      for (int side : {-1, 1}) {
        emit(side, {side * (w - 1.3f), t - 0.9f, z}, {1.8f + grow, 0.85f + grow, 0.3f}, false);
        // The bar between the corner lamps, split at the middle (one half per brake lamp).
        emit(side, {side * (w - 2.1f) * 0.5f, t - 0.75f, z}, {w - 2.3f + grow, 0.35f + grow, 0.28f}, false);
      }
      break;
    case TailLamps::Round:
      for (int side : {-1, 1}) {
        emit(side, {side * (w - 1.0f), t - 0.95f, z}, {0.6f + grow * 0.5f, 0.0f, 0.3f}, true);
        emit(side, {side * (w - 2.5f), t - 0.95f, z}, {0.6f + grow * 0.5f, 0.0f, 0.3f}, true);
      }
      break;
    case TailLamps::Vertical:
      for (int side : {-1, 1}) emit(side, {side * (w - 0.85f), t - 1.45f, z}, {1.0f + grow, 2.3f + grow, 0.3f}, false);
      break;
  }
}

float plateHeight(const EndFace& tail) { return std::min(tail.bottom + 1.75f, tail.top - 1.9f); }

// Bumper, number plate and reflectors.
void rearBumper(SlotMeshes& parts, const BodyShape& s, const EndFace& tail) {
  const float R = s.rear;
  const float w = tail.halfWidth;
  parts.span(SLOT_MATTE, WHITE, {-(w - 0.05f), tail.bottom - 0.1f, R - 0.3f}, {w - 0.05f, tail.bottom + 1.05f, R + 1.2f});
  const float plateY = plateHeight(tail);
  parts.box(SLOT_KROM, WHITE, {0.0f, plateY, R - 0.04f}, {3.3f, 1.15f, 0.12f});
  parts.box(SLOT_LAMPS, LAMP_PLATE, {0.0f, plateY, R - 0.1f}, {3.0f, 0.9f, 0.06f});
  parts.boxPair(SLOT_LAMPS, LAMP_REFLECTOR, {w - 0.9f, tail.bottom + 0.55f, R - 0.32f}, {1.0f, 0.25f, 0.06f});
}

// The dim tail lamps in the body; their centres are where the night glows go.
void tailLamps(SlotMeshes& parts, const BodyShape& s, const CarDesign& d, const EndFace& tail, CarGeometry& g) {
  g.tailGlows.clear();
  tailLampBoxes(d, tail, s.rear - 0.05f, 0.0f, [&](int, Vec3 c, Vec3 size, bool round) {
    if (round) {
      parts.in(SLOT_MATTE, WHITE).cylinder({c.x, c.y, c.z + 0.05f}, {0, 0, 1}, size.x + 0.12f, 0.3f, 14, true);
      parts.in(SLOT_LAMPS, lampColor::TAIL).cylinder({c.x, c.y, c.z - 0.05f}, {0, 0, 1}, size.x, 0.3f, 14, true);
    } else {
      parts.box(SLOT_LAMPS, lampColor::TAIL, c, size);
    }
    g.tailGlows.push_back({c.x, c.y, c.z - 0.3f});
  });
}

// Reversing lamps next to the plate.
void reversingLamps(SlotMeshes& parts, const BodyShape& s, const EndFace& tail) {
  parts.boxPair(SLOT_LAMPS, LAMP_REVERSE, {2.4f, plateHeight(tail) + 0.1f, s.rear - 0.06f}, {0.7f, 0.35f, 0.12f});
}

// One or two pipes, at the middle or at the sides; their ends are the muzzles.
void tailpipes(SlotMeshes& parts, const BodyShape& s, const CarDesign& d, const EndFace& tail, CarGeometry& g) {
  const float R = s.rear;
  g.muzzles.clear();
  const float pipeY = tail.bottom + 0.2f;
  std::vector<float> xs;
  if (d.centreExhaust)
    xs = d.exhausts > 1 ? std::vector<float>{-0.75f, 0.75f} : std::vector<float>{0.0f};
  else
    xs = d.exhausts > 1 ? std::vector<float>{-(tail.halfWidth - 2.0f), tail.halfWidth - 2.0f}
                        : std::vector<float>{tail.halfWidth - 2.0f};
  for (float x : xs) {
    parts.in(SLOT_KROM, WHITE).cylinder({x, pipeY, R - 0.1f}, {0, 0, 1}, 0.42f, 1.4f, 12, false);
    parts.in(SLOT_MATTE, WHITE).disc({x, pipeY, R - 0.6f}, {0, 0, -1}, 0.36f, 0.0f, 12);
    g.muzzles.push_back({x, pipeY, R - 0.85f});
  }
}

// Diffuser fins under the bumper.
void diffuser(SlotMeshes& parts, const BodyShape& s, const EndFace& tail) {
  for (float x : {-2.6f, -1.3f, 1.3f, 2.6f})
    parts.box(SLOT_MATTE, WHITE, {x, tail.bottom + 0.3f, s.rear + 0.4f}, {0.18f, 0.7f, 2.0f});
}

// Spare wheel on the tailgate.
void spareWheel(SlotMeshes& parts, const BodyShape& s, const EndFace& tail) {
  const float y = tail.top - 2.3f;
  parts.in(SLOT_MATTE, WHITE).cylinder({0.0f, y, s.rear - 0.55f}, {0, 0, 1}, 2.1f, 1.0f, 16, true);
  parts.in(SLOT_KROM, WHITE).cylinder({0.0f, y, s.rear - 1.08f}, {0, 0, 1}, 1.0f, 0.1f, 12, true);
}

// Mud flaps behind every wheel.
void mudFlaps(SlotMeshes& parts, const WheelLayout& w) {
  for (float a : {w.frontAxle, w.rearAxle})
    parts.boxPair(SLOT_MATTE, WHITE, {w.x, 1.25f, a - w.radius - 0.45f}, {w.width, 2.0f, 0.12f});
}

void rearEnd(SlotMeshes& parts, const BodyShape& s, const CarDesign& d, CarGeometry& g) {
  const EndFace tail = endFace(s, s.rear);
  rearBumper(parts, s, tail);
  tailLamps(parts, s, d, tail, g);
  reversingLamps(parts, s, tail);
  tailpipes(parts, s, d, tail, g);
  if (d.style == BodyStyle::Supercar || d.spoiler == Spoiler::BigWing) diffuser(parts, s, tail);
  if (d.spareWheel) spareWheel(parts, s, tail);
  if (d.mudFlaps) mudFlaps(parts, s.wheels);
}

// --- front -------------------------------------------------------------------------------

// Bumper, grille, headlamps outboard with the indicators at the corners; a wide grille makes
// the lamps narrower, never the car wider.
void frontEnd(SlotMeshes& parts, const BodyShape& s, CarGeometry& g) {
  const EndFace nose = endFace(s, s.front);
  const float F = s.front;
  const float bottom = nose.bottom;
  const float w = nose.halfWidth;
  const Station hp = stationAt(s, F - 0.5f);
  const float hy = std::min(hp.centreY, hp.edgeY) - 0.45f;
  const float outer = hp.halfWidth - 0.15f;
  const float lampW = std::clamp(outer - 0.4f - s.grilleHalfWidth - 0.15f, 1.4f, 2.5f);
  const float hx = outer - 0.4f - lampW * 0.5f;
  const float grille = std::min(s.grilleHalfWidth, hx - lampW * 0.5f - 0.15f);
  parts.span(SLOT_MATTE, WHITE, {-(w + 0.05f), bottom - 0.1f, F - 1.6f}, {w + 0.05f, bottom + 0.9f, F + 0.15f});
  const float gl = bottom + 1.0f, gt = std::max(gl + 0.5f, nose.top - 0.2f);
  parts.span(SLOT_MATTE, WHITE, {-grille, gl, F - 0.3f}, {grille, gt, F + 0.06f});
  parts.span(SLOT_KROM, WHITE, {-grille - 0.15f, gt - 0.05f, F - 0.3f}, {grille + 0.15f, gt + 0.15f, F + 0.08f});
  parts.boxPair(SLOT_MATTE, WHITE, {hx, hy, F - 0.5f}, {lampW + 0.2f, 0.85f, 1.1f});
  parts.boxPair(SLOT_LAMPS, lampColor::HEAD, {hx, hy, F - 0.42f}, {lampW, 0.65f, 1.1f});
  parts.boxPair(SLOT_LAMPS, LAMP_INDICATOR, {outer - 0.2f, hy - 0.1f, F - 0.75f}, {0.35f, 0.45f, 0.9f});
  g.headlampCentre = {0.0f, hy, F};
}

void fogLamps(SlotMeshes& parts, const BodyShape& s) {
  const EndFace nose = endFace(s, s.front);
  parts.boxPair(SLOT_LAMPS, LAMP_FOG, {nose.halfWidth - 1.6f, nose.bottom + 0.45f, s.front + 0.12f}, {1.0f, 0.5f, 0.12f});
}

void bullBar(SlotMeshes& parts, const BodyShape& s) {
  const EndFace nose = endFace(s, s.front);
  const float F = s.front;
  for (float x : {-2.4f, 2.4f}) parts.box(SLOT_MATTE, WHITE, {x, nose.bottom + 1.0f, F + 0.3f}, {0.35f, 2.8f, 0.35f});
  parts.box(SLOT_MATTE, WHITE, {0.0f, nose.bottom + 0.3f, F + 0.3f}, {nose.halfWidth * 1.6f, 0.35f, 0.35f});
  parts.box(SLOT_MATTE, WHITE, {0.0f, nose.bottom + 2.2f, F + 0.3f}, {5.2f, 0.35f, 0.35f});
}

// --- on top ------------------------------------------------------------------------------

void mirrors(SlotMeshes& parts, const BodyShape& s, const CarDesign& d) {
  const float zM = s.screenBaseZ - 0.9f;
  const Station pm = stationAt(s, zM);
  const float y = std::max(pm.edgeY, pm.centreY) + 0.85f;
  const float inner = pm.halfWidth - 1.1f;
  parts.boxPair(SLOT_BODY, WHITE, {(inner + d.halfWidth) * 0.5f, y, zM}, {d.halfWidth - inner, 0.85f, 1.0f});
  parts.boxPair(SLOT_MATTE, WHITE, {(inner + 0.4f + d.halfWidth) * 0.5f, y, zM - 0.52f},
                {d.halfWidth - inner - 0.5f, 0.6f, 0.06f});
}

void bonnetScoop(SlotMeshes& parts, const BodyShape& s) {
  const float z = (s.front - 2.2f + s.screenBaseZ) * 0.5f;
  const float y = surfaceY(s, 0.0f, z);
  parts.in(SLOT_BODY, WHITE).wedge({0.0f, y + 0.35f, z}, {3.4f, 0.8f, 4.6f}, 0.0f, 1.8f, 0.3f);
  parts.box(SLOT_MATTE, WHITE, {0.0f, y + 0.42f, z + 2.3f}, {2.6f, 0.5f, 0.06f});
}

float roofTop(const BodyShape& s) { return std::max(s.roofFrontY, s.roofRearY); }

void roofScoop(SlotMeshes& parts, const BodyShape& s) {
  const float z = s.roofFrontZ - 1.6f;
  parts.in(SLOT_BODY, WHITE).wedge({0.0f, s.roofFrontY + 0.35f, z}, {2.2f, 0.7f, 2.6f}, 0.0f, 1.2f, 0.2f);
  parts.box(SLOT_MATTE, WHITE, {0.0f, s.roofFrontY + 0.4f, z + 1.3f}, {1.7f, 0.45f, 0.06f});
}

void roofRails(SlotMeshes& parts, const BodyShape& s) {
  const float top = roofTop(s);
  for (float sx : {-1.0f, 1.0f}) {
    const float x = sx * (s.roofHalfWidth - 0.45f);
    parts.span(SLOT_KROM, WHITE, {x - 0.18f, top + 0.45f, s.roofRearZ + 0.4f}, {x + 0.18f, top + 0.7f, s.roofFrontZ - 0.4f});
    for (float z : {s.roofRearZ + 0.6f, s.roofFrontZ - 0.6f})
      parts.box(SLOT_MATTE, WHITE, {x, top + 0.25f, z}, {0.35f, 0.5f, 0.6f});
  }
}

// The siren bar's base and middle; the lenses are separate meshes at the siren positions.
void lightBar(SlotMeshes& parts, const BodyShape& s, CarGeometry& g) {
  const float top = roofTop(s);
  const float zm = (s.roofFrontZ + s.roofRearZ) * 0.5f + 0.5f;
  parts.box(SLOT_MATTE, WHITE, {0.0f, top + 0.2f, zm}, {9.4f, 0.4f, 1.6f});
  g.sirenLeftPos = {-2.3f, top + 0.75f, zm};
  g.sirenRightPos = {2.3f, top + 0.75f, zm};
  parts.box(SLOT_KROM, WHITE, {0.0f, top + 0.7f, zm}, {0.6f, 0.6f, 1.3f});
}

void spoiler(SlotMeshes& parts, const BodyShape& s, const CarDesign& d) {
  const float R = s.rear;
  const float deckZ = std::min(R + 1.4f, s.rearScreenBaseZ - 0.6f);
  const float deck = surfaceY(s, 0.0f, deckZ);
  const float rw = endFace(s, s.rear).halfWidth;
  switch (d.spoiler) {
    case Spoiler::None: break;
    case Spoiler::Lip:
      parts.box(SLOT_BODY, WHITE, {0.0f, surfaceY(s, 0.0f, R + 0.6f) + 0.15f, R + 0.6f}, {2.0f * (rw - 0.5f), 0.35f, 1.0f});
      break;
    case Spoiler::Ducktail: {
      const float y0 = surfaceY(s, 0.0f, R + 0.3f);
      const Corners c = {Vec3(-(rw - 0.4f), y0 - 0.1f, R + 0.1f), Vec3(rw - 0.4f, y0 - 0.1f, R + 0.1f),
                         Vec3(rw - 0.4f, y0 - 0.1f, R + 2.6f),    Vec3(-(rw - 0.4f), y0 - 0.1f, R + 2.6f),
                         Vec3(-(rw - 0.5f), y0 + 0.9f, R + 0.1f), Vec3(rw - 0.5f, y0 + 0.9f, R + 0.1f),
                         Vec3(rw - 0.5f, y0 + 0.12f, R + 2.6f),   Vec3(-(rw - 0.5f), y0 + 0.12f, R + 2.6f)};
      parts.solid(SLOT_BODY, WHITE, c);
      break;
    }
    case Spoiler::Roof:
      if (s.cabin == Cabin::Closed) {
        parts.box(SLOT_BODY, WHITE, {0.0f, s.roofRearY + 0.1f, s.roofRearZ - 0.5f}, {2.0f * s.roofHalfWidth + 0.2f, 0.35f, 2.0f});
        parts.boxPair(SLOT_MATTE, WHITE, {s.roofHalfWidth, s.roofRearY - 0.15f, s.roofRearZ - 0.6f}, {0.25f, 0.6f, 1.6f});
      }
      break;
    case Spoiler::Wing:
    case Spoiler::BigWing: {
      const bool big = d.spoiler == Spoiler::BigWing;
      const float h = big ? 2.8f : 1.7f;
      const float chord = big ? 2.8f : 2.1f;
      const float z = deckZ + 0.1f;
      const float y = deck + h;
      parts.boxPair(SLOT_MATTE, WHITE, {rw - 2.3f, deck + h * 0.5f, z}, {0.3f, h, 0.9f});
      parts.box(SLOT_BODY, WHITE, {0.0f, y + 0.15f, z - 0.1f}, {2.0f * (rw - 0.5f), 0.3f, chord});
      parts.boxPair(SLOT_MATTE, WHITE, {rw - 0.45f, y + 0.2f, z - 0.1f}, {0.16f, big ? 1.3f : 0.9f, chord + 0.3f});
      break;
    }
  }
}

// Where the third brake lamp goes: just below the top edge of the rear glass, standing off
// its surface, or on the boot lid of a car without one.
Vec3 highStopPlace(const BodyShape& s) {
  const bool onGlass = s.cabin == Cabin::Closed && !s.loadBed;
  if (!onGlass) return {0.0f, surfaceY(s, 0.0f, s.rear + 0.5f) + 0.12f, s.rear + 0.5f};
  const Station pd = stationAt(s, s.rearScreenBaseZ);
  const float yD = std::min(pd.centreY, pd.edgeY);
  const float t = std::clamp(0.45f / std::max(s.roofRearY - yD, 0.5f), 0.0f, 1.0f);
  return {0.0f, s.roofRearY + (yD - s.roofRearY) * t + 0.08f, s.roofRearZ + (s.rearScreenBaseZ - s.roofRearZ) * t - 0.12f};
}

// Supercar side intakes ahead of the rear wheels.
void sideIntakes(SlotMeshes& parts, const BodyShape& s) {
  const WheelLayout& w = s.wheels;
  const Station p = stationAt(s, w.rearAxle + w.radius * 1.9f);
  for (float sx : {-1.0f, 1.0f})
    parts.span(SLOT_MATTE, WHITE, {sx * (s.sideHalfWidth - 0.06f), p.shoulderY - 1.7f, w.rearAxle + w.radius * 1.4f},
               {sx * (s.sideHalfWidth + 0.03f), p.shoulderY - 0.5f, w.rearAxle + w.radius * 1.4f + 3.2f});
}

void onTop(SlotMeshes& parts, const BodyShape& s, const CarDesign& d, CarGeometry& g) {
  mirrors(parts, s, d);
  if (d.hoodScoop) bonnetScoop(parts, s);
  if (s.cabin == Cabin::Closed) {
    if (d.roofScoop) roofScoop(parts, s);
    if (d.roofRails) roofRails(parts, s);
    if (d.lightBar) lightBar(parts, s, g);
  }
  spoiler(parts, s, d);
  g.stopMiddlePos = highStopPlace(s);
  if (d.style == BodyStyle::Supercar) sideIntakes(parts, s);
}

// The police livery lives in the body material's texture: two texels, the doors and roof
// sample the first, the front and rear ends the second.
void liveryUvs(Mesh& m, const BodyShape& s) {
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const uint32_t ia = m.indices[t], ib = m.indices[t + 1], ic = m.indices[t + 2];
    const float z = (m.vertices[ia].position.z + m.vertices[ib].position.z + m.vertices[ic].position.z) / 3.0f;
    const bool end = z > s.screenBaseZ + 0.05f || z < s.rearScreenBaseZ - 0.05f;
    const Vec2 uv(end ? 0.75f : 0.25f, 0.5f);
    m.vertices[ia].uv = m.vertices[ib].uv = m.vertices[ic].uv = uv;
  }
}

// --- the parts that are meshes of their own -------------------------------------------------

// Axle along X, centred on its hub: tyre, rim well, rim ring, spokes and hub cap on each face.
std::shared_ptr<Mesh> wheelMesh(const WheelLayout& w, const CarDesign& d) {
  Mesh m;
  MeshBuilder b(m);
  const float r = w.radius, W = w.width;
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
  return vehicles::partMesh("car wheel", std::move(m));
}

// The lit brake lamps, each side around its own centre, and the third brake lamp.
void stopLamps(const BodyShape& s, const CarDesign& d, CarGeometry& g) {
  const EndFace tail = endFace(s, s.rear);
  Mesh left, right;
  MeshBuilder bl(left), br(right);
  bl.color(lampColor::STOP);
  br.color(lampColor::STOP);
  Vec3 sumL(0.0f), sumR(0.0f);
  int nL = 0, nR = 0;
  tailLampBoxes(d, tail, s.rear - 0.12f, 0.08f, [&](int side, Vec3 c, Vec3 size, bool round) {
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
  vehicles::recentre(left, g.stopLeftPos);
  vehicles::recentre(right, g.stopRightPos);
  g.stopLeft = vehicles::partMesh("stop left", std::move(left));
  g.stopRight = vehicles::partMesh("stop right", std::move(right));
  g.stopMiddle = vehicles::lampBox("stop middle", lampColor::STOP, {2.6f, 0.3f, 0.3f});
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
  Mesh m;
  MeshBuilder(m).quad({-nearHalf, 0, nearZ}, {-farHalf, 0, farZ}, {farHalf, 0, farZ}, {nearHalf, 0, nearZ}, {0, 0},
                      {0, 1}, {1, 1}, {1, 0});
  return vehicles::partMesh(name, std::move(m));
}

CarGeometry build(const CarDesign& d) {
  const BodyShape s = shapeFor(d);
  CarGeometry g;
  SlotMeshes parts(SLOT_COUNT);
  lowerBody(parts, s, d);
  if (s.cabin == Cabin::Closed)
    greenhouse(parts, s, d);
  else
    openCockpit(parts, s);
  if (s.loadBed) pickupBed(parts, s);
  frontEnd(parts, s, g);
  if (d.fogLamps) fogLamps(parts, s);
  if (d.bullBar) bullBar(parts, s);
  rearEnd(parts, s, d, g);
  onTop(parts, s, d, g);
  if (d.lightBar) liveryUvs(parts.mesh(SLOT_BODY), s);
  g.body = parts.merge("car" + d.key + " body");
  g.wheel = wheelMesh(s.wheels, d);
  stopLamps(s, d, g);

  g.wheelRadius = s.wheels.radius;
  g.wheelRest = s.wheels.radius * std::cos(eng::kPi / float(TYRE_SEGMENTS));
  g.wheelWidth = s.wheels.width;
  g.wheelX = s.wheels.x;
  g.axleFront = s.wheels.frontAxle;
  g.axleRear = s.wheels.rearAxle;
  g.frontZ = s.front;
  g.rearZ = s.rear;
  g.roofY = s.cabin == Cabin::Closed ? roofTop(s) : s.screenTopY;

  // The blob is opaque over its middle 72%: a little wider and longer than the car.
  g.shadow = vehicles::roadPatch("car shadow", {0, 0, 0}, {(2.0f * d.halfWidth + 1.0f) / 0.72f, (d.length + 1.0f) / 0.72f});
  g.skid = vehicles::roadPatch("skid strip", {0, 0, -0.2f}, {s.wheels.width * 0.8f, 0.4f});
  g.farLights = spill("far lights", 0.0f, 5.5f, 115.0f, 24.0f);
  g.lightGround = spill("light ground", -3.0f, 8.0f, 48.0f, 19.0f);
  if (d.lightBar) {
    g.sirenHousingLeft = vehicles::lampBox("siren housing left", SIREN_RED_DIM, {3.8f, 0.7f, 1.3f});
    g.sirenHousingRight = vehicles::lampBox("siren housing right", SIREN_BLUE_DIM, {3.8f, 0.7f, 1.3f});
    g.sirenLampRed = vehicles::lampBox("siren red", SIREN_RED, {3.95f, 0.8f, 1.42f});
    g.sirenLampBlue = vehicles::lampBox("siren blue", SIREN_BLUE, {3.95f, 0.8f, 1.42f});
    g.sirenPool = vehicles::roadPatch("siren pool", {0, 0, 0}, {26.0f, 34.0f});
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

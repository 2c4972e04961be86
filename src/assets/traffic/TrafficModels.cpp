// The traffic vehicles, built from a few tapered solids each: a lower body, a glass
// greenhouse or a box, a roof, and panels laid on their faces (lamps, grilles, windows,
// decals). Everything that does not switch goes into one mesh with one sub-mesh per slot.
#include "assets/traffic/TrafficModels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "assets/vehicles/VehicleMesh.h"
#include "platform/render/MeshBuilder.h"

namespace assets::traffic {
namespace {

using eng::Mesh;
using eng::MeshBuilder;
using eng::Vec3;
using eng::Vec4;
using vehicles::boxCorners;
using vehicles::Corners;
using vehicles::End;
using vehicles::mirrorX;
using vehicles::WheelLayout;

constexpr Vec4 rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }

// Vertex colours of the trim slot (dark plastics, rubber, metal, decals).
namespace shade {
constexpr Vec4 PAINT = rgb(1.0f, 1.0f, 1.0f);  // the paint material carries the colour
constexpr Vec4 BLACK = rgb(0.05f, 0.05f, 0.06f);
constexpr Vec4 DARK = rgb(0.13f, 0.13f, 0.14f);
constexpr Vec4 GREY = rgb(0.32f, 0.33f, 0.35f);
constexpr Vec4 SILVER = rgb(0.62f, 0.64f, 0.67f);
constexpr Vec4 CHROME = rgb(0.8f, 0.82f, 0.85f);
constexpr Vec4 TYRE = rgb(0.07f, 0.07f, 0.08f);
constexpr Vec4 RIM = rgb(0.7f, 0.72f, 0.76f);
constexpr Vec4 HUB = rgb(0.2f, 0.2f, 0.22f);
constexpr Vec4 PLATE = rgb(0.9f, 0.9f, 0.84f);
constexpr Vec4 WHITE = rgb(0.9f, 0.9f, 0.9f);
constexpr Vec4 CARGO = rgb(0.86f, 0.87f, 0.88f);
constexpr Vec4 RED = rgb(0.8f, 0.08f, 0.07f);
constexpr Vec4 YELLOW = rgb(0.95f, 0.78f, 0.1f);
constexpr Vec4 BLUE = rgb(0.1f, 0.22f, 0.6f);
constexpr Vec4 GLASS = rgb(0.1f, 0.13f, 0.17f);
constexpr Vec4 GLASS_LIGHT = rgb(0.16f, 0.2f, 0.26f);
}  // namespace shade

// Lamp kinds: their colour when off, and whether they get a lit copy (brake lamps, signals).
enum class Lamp { Head, Tail, Stop, Signal, Marker, Reverse, HighStop, Sign };

// How far a lit overlay stands out of the lamp it lights, so that it covers it.
constexpr float kGlowGrow = 0.07f;

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Narrows the front (or rear) end of a solid in plan: rounder noses and tails.
Corners taperEnd(Corners c, End end, float d) {
  for (vehicles::Corner k : vehicles::endCorners(end)) c[k].x += c[k].x > 0.0f ? -d : d;
  return c;
}

// A solid between a bottom and a top rectangle, both centred on X = 0: a body section, a
// greenhouse, a box. The top's rear and front edges may stand at different heights (a
// sloping bonnet or tail). The helpers give the faces' positions at a height and build panels
// that lie on them.
struct Hull {
  float bottomHalfWidth = 5.0f, topHalfWidth = 5.0f;
  float bottomRearZ = -10.0f, bottomFrontZ = 10.0f;
  float topRearZ = -10.0f, topFrontZ = 10.0f;
  float bottomY = 0.0f;
  float topRearY = 5.0f, topFrontY = 5.0f;

  float top() const { return std::max(topRearY, topFrontY); }
  float side(float y) const { return lerp(bottomHalfWidth, topHalfWidth, (y - bottomY) / (top() - bottomY)); }
  float frontZ(float y) const { return lerp(bottomFrontZ, topFrontZ, (y - bottomY) / (topFrontY - bottomY)); }
  float rearZ(float y) const { return lerp(bottomRearZ, topRearZ, (y - bottomY) / (topRearY - bottomY)); }

  Corners corners() const {
    const float bw = bottomHalfWidth, tw = topHalfWidth;
    return {Vec3(-bw, bottomY, bottomRearZ),  Vec3(bw, bottomY, bottomRearZ),  Vec3(bw, bottomY, bottomFrontZ),
            Vec3(-bw, bottomY, bottomFrontZ), Vec3(-tw, topRearY, topRearZ),   Vec3(tw, topRearY, topRearZ),
            Vec3(tw, topFrontY, topFrontZ),   Vec3(-tw, topFrontY, topFrontZ)};
  }
  // Across both sides between heights ya..yb and lengths za..zb, `out` proud of the sides.
  Corners band(float za, float zb, float ya, float yb, float out) const {
    const float xa = side(ya) + out, xb = side(yb) + out;
    return {Vec3(-xa, ya, za), Vec3(xa, ya, za), Vec3(xa, ya, zb), Vec3(-xa, ya, zb),
            Vec3(-xb, yb, za), Vec3(xb, yb, za), Vec3(xb, yb, zb), Vec3(-xb, yb, zb)};
  }
  // On the front face, from x0 to x1 and ya to yb, `out` proud and `depth` thick.
  Corners frontPanel(float x0, float x1, float ya, float yb, float out, float depth) const {
    const float fa = frontZ(ya) + out, fb = frontZ(yb) + out;
    return {Vec3(x0, ya, fa - depth), Vec3(x1, ya, fa - depth), Vec3(x1, ya, fa), Vec3(x0, ya, fa),
            Vec3(x0, yb, fb - depth), Vec3(x1, yb, fb - depth), Vec3(x1, yb, fb), Vec3(x0, yb, fb)};
  }
  Corners rearPanel(float x0, float x1, float ya, float yb, float out, float depth) const {
    const float ra = rearZ(ya) - out, rb = rearZ(yb) - out;
    return {Vec3(x0, ya, ra), Vec3(x1, ya, ra), Vec3(x1, ya, ra + depth), Vec3(x0, ya, ra + depth),
            Vec3(x0, yb, rb), Vec3(x1, yb, rb), Vec3(x1, yb, rb + depth), Vec3(x0, yb, rb + depth)};
  }
  // On the right side (x > 0); mirrorX gives the left one.
  Corners sidePanel(float za, float zb, float ya, float yb, float out, float depth) const {
    const float oa = side(ya) + out, ob = side(yb) + out;
    return {Vec3(oa - depth, ya, za), Vec3(oa, ya, za), Vec3(oa, ya, zb), Vec3(oa - depth, ya, zb),
            Vec3(ob - depth, yb, za), Vec3(ob, yb, za), Vec3(ob, yb, zb), Vec3(ob - depth, yb, zb)};
  }
};

// The vehicle's pieces slot by slot, and the lit lamps that switch.
class Parts : public vehicles::SlotMeshes {
 public:
  Parts() : SlotMeshes(SLOT_COUNT) {
    geo_.stop = std::make_shared<Mesh>();
    geo_.signalLeft = std::make_shared<Mesh>();
    geo_.signalRight = std::make_shared<Mesh>();
    geo_.sirenLeft = std::make_shared<Mesh>();
    geo_.sirenRight = std::make_shared<Mesh>();
    geo_.sirenLeftAlt = std::make_shared<Mesh>();
  }

  // A lamp on the body; brake lamps and signals also get their lit overlay.
  void lamp(Lamp kind, const Corners& c) {
    solid(SLOT_LAMPS, offColour(kind), c);
    const Corners lit = vehicles::grown(c, kGlowGrow);
    if (kind == Lamp::Stop || kind == Lamp::HighStop)
      MeshBuilder(*geo_.stop).color(lampColor::STOP_ON).hexahedron(lit.data());
    if (kind == Lamp::Signal) {
      const bool left = (c[vehicles::BOTTOM_LEFT_BACK].x + c[vehicles::BOTTOM_RIGHT_BACK].x) < 0.0f;
      MeshBuilder(left ? *geo_.signalLeft : *geo_.signalRight).color(lampColor::SIGNAL_ON).hexahedron(lit.data());
    }
  }
  void lampPair(Lamp kind, const Corners& right) {
    lamp(kind, right);
    lamp(kind, mirrorX(right));
  }
  // Round lamps (sports cars): a short cylinder along Z on the rear face.
  void roundLampPair(Lamp kind, Vec3 right, float radius, float depth) {
    for (float s : {1.0f, -1.0f}) {
      const Vec3 c(right.x * s, right.y, right.z);
      in(SLOT_LAMPS, offColour(kind)).cylinder(c, Vec3(0, 0, 1), radius, depth, 12, true);
      if (kind == Lamp::Stop)
        MeshBuilder(*geo_.stop).color(lampColor::STOP_ON).cylinder(c, Vec3(0, 0, 1), radius + kGlowGrow,
                                                                   depth + 2 * kGlowGrow, 12, true);
    }
  }

  // A wheel at signed X (its centre), axle height = radius.
  void wheel(float x, float z, float radius, float width, Vec4 rim = shade::RIM) {
    const float s = x < 0.0f ? -1.0f : 1.0f;
    in(SLOT_TRIM, shade::TYRE).cylinder(Vec3(x, radius, z), Vec3(1, 0, 0), radius, width, 14, true);
    const Vec3 face(x + s * (width * 0.5f + 0.03f), radius, z);
    in(SLOT_TRIM, rim).disc(face, Vec3(s, 0, 0), radius * 0.64f, radius * 0.24f, 14);
    in(SLOT_TRIM, shade::HUB).disc(face + Vec3(s * 0.02f, 0, 0), Vec3(s, 0, 0), radius * 0.24f, 0.0f, 8);
  }
  void wheelPair(float x, float z, float radius, float width, Vec4 rim = shade::RIM) {
    wheel(x, z, radius, width, rim);
    wheel(-x, z, radius, width, rim);
  }
  // Twin tyres on one hub (trucks' rear axles).
  void dualWheelPair(float xOuter, float z, float radius, float width) {
    for (float s : {1.0f, -1.0f}) {
      wheel(s * xOuter, z, radius, width);
      in(SLOT_TRIM, shade::TYRE)
          .cylinder(Vec3(s * (xOuter - width - 0.2f), radius, z), Vec3(1, 0, 0), radius, width, 14, true);
    }
  }
  // Both axles of a two-axle vehicle.
  void wheels(const WheelLayout& w) {
    wheelPair(w.x, w.frontAxle, w.radius, w.width);
    wheelPair(w.x, w.rearAxle, w.radius, w.width);
  }
  // Dark wheel wells on both sides of both axles, so that the tyres do not seem glued to the
  // paint: `x` the wells' centre, `y` and `height` their middle and height.
  void wheelWells(const WheelLayout& w, float x, float y, float height) {
    for (float z : {w.frontAxle, w.rearAxle})
      solidPair(SLOT_TRIM, shade::BLACK, boxCorners(Vec3(x, y, z), Vec3(0.42f, height, w.radius * 2.3f)));
  }

  // Side mirror on both sides reaching out to `reach` from `fromX`.
  void mirrors(float fromX, float reach, float y, float z, Slot s = SLOT_PAINT, Vec4 c = shade::PAINT) {
    const float w = reach - fromX;
    boxPair(s, c, Vec3(fromX + w * 0.5f, y, z), Vec3(w, 1.1f, 1.3f));
  }
  // A number plate, `depth` thick.
  void plate(Vec3 centre, float depth) { box(SLOT_TRIM, shade::PLATE, centre, Vec3(3.4f, 1.0f, depth)); }

  // Siren lenses: off colours on the body, lit copies around the lens centres.
  void sirenPair(Vec3 rightCentre, Vec3 size, bool police) {
    const Vec3 leftCentre(-rightCentre.x, rightCentre.y, rightCentre.z);
    solid(SLOT_LAMPS, lampColor::SIREN_RED_OFF, boxCorners(leftCentre, size));
    solid(SLOT_LAMPS, lampColor::SIREN_BLUE_OFF, boxCorners(rightCentre, size));
    const Vec3 lit = size + Vec3(2 * kGlowGrow);
    geo_.sirenLeft = vehicles::lampBox("", lampColor::SIREN_RED_ON, lit);
    geo_.sirenRight = vehicles::lampBox("", lampColor::SIREN_BLUE_ON, lit);
    if (police) geo_.sirenLeftAlt = vehicles::lampBox("", lampColor::SIREN_BLUE_ON, lit);
    geo_.hasSiren = true;
    geo_.sirenLeftPos = leftCentre;
    geo_.sirenRightPos = rightCentre;
  }

  // Head lamps on a hull's front face, each in a dark bezel.
  void headLampPair(const Hull& h, float x0, float x1, float ya, float yb) {
    solidPair(SLOT_TRIM, shade::BLACK, h.frontPanel(x0 - 0.22f, x1 + 0.22f, ya - 0.22f, yb + 0.22f, 0.03f, 0.5f));
    lampPair(Lamp::Head, h.frontPanel(x0, x1, ya, yb, 0.09f, 0.5f));
  }

  VehicleGeometry& geo() { return geo_; }

  VehicleGeometry finish() {
    geo_.body = merge("traffic body");
    geo_.roofY = geo_.body->bounds.max.y;
    for (auto* m : {&geo_.stop, &geo_.signalLeft, &geo_.signalRight, &geo_.sirenLeft, &geo_.sirenRight,
                    &geo_.sirenLeftAlt})
      (*m)->recalculateBounds();
    return geo_;
  }

 private:
  static Vec4 offColour(Lamp k) {
    switch (k) {
      case Lamp::Head: return lampColor::HEAD;
      case Lamp::Tail:
      case Lamp::Stop: return lampColor::TAIL;
      case Lamp::Signal: return lampColor::SIGNAL;
      case Lamp::Marker: return lampColor::MARKER;
      case Lamp::Reverse: return lampColor::REVERSE;
      case Lamp::HighStop: return lampColor::HIGH_STOP;
      case Lamp::Sign: return lampColor::SIGN;
    }
    return lampColor::TAIL;
  }

  VehicleGeometry geo_;
};

// The wheels of a two-axle vehicle: each axle its tyre's radius plus the overhang behind the
// bumper, the tyres' outer faces just proud of the body sides.
WheelLayout twoAxles(const VehicleSize& size, float radius, float width, float frontOverhang, float rearOverhang) {
  WheelLayout w;
  w.radius = radius;
  w.width = width;
  w.frontAxle = size.front - radius - frontOverhang;
  w.rearAxle = -size.back + radius + rearOverhang;
  w.x = size.bodyHalfWidth - width * 0.5f + 0.08f;
  return w;
}

// Under-tray between the wheels (seen from a low front or rear view).
void underTray(Parts& p, const VehicleSize& s, float clearance) {
  const float front = s.front, back = s.back, hw = s.bodyHalfWidth;
  p.box(SLOT_TRIM, shade::BLACK, Vec3(0, clearance * 0.6f, (front - back) * 0.5f),
        Vec3(hw * 2.0f - 2.0f, clearance * 0.5f, front + back - 3.0f));
}

// ---- Cars: lower body in three sections, greenhouse, roof --------------------------------

enum class TailStyle { Blocks, Vertical, Round, Bar };

// A car in numbers: heights (Y) and the cabin's marks along the car (Z).
struct CarShape {
  VehicleSize size;
  float clearance = 1.7f;  // underside of the body
  float beltY = 6.7f;      // shoulder line along the cabin
  float noseY = 5.7f;      // top of the nose
  float tailY = 6.6f;      // top of the tail
  float roofY = 9.8f;
  float screenBaseZ = 5.0f, screenTopZ = 1.5f;           // windscreen
  float rearScreenTopZ = -7.0f, rearScreenBaseZ = -9.6f;  // rear screen
  float glassInset = 1.4f;  // roof side inset from the body side
  float tailInset = 0.35f;  // rear face behind the bumper
  float wheelRadius = 2.35f, wheelWidth = 2.0f;
  float frontOverhang = 3.3f, rearOverhang = 3.6f;  // axle to bumper, beyond the radius
  TailStyle tail = TailStyle::Blocks;
  bool paintedBumpers = true;  // else dark plastic
  Vec4 bumperShade = shade::DARK;
  float planTaper = 0.55f;  // nose and tail narrowing in plan
  bool cladding = false;
  bool roofRails = false;
  bool bPillar = true;
  int doors = 4;                 // door shut lines on each side: 2 or 4 (0: none)
  float grilleHalfWidth = 0.0f;  // 0: between the headlamps

  float bumperTop() const { return clearance + 1.9f; }
  // Where the front doors end (the B pillar's middle).
  float bPillarZ() const { return (rearScreenTopZ + screenTopZ) * 0.5f - 0.6f; }
  float roofHalfWidth() const { return size.bodyHalfWidth - glassInset; }
};

// The car's pieces, for the models that add to them.
struct CarBody {
  Hull nose, middle, tail, glass;
};

// Nose, cabin section and tail in paint, the nose and tail narrowed in plan.
void carSections(Parts& p, const CarShape& c, CarBody& b) {
  const float front = c.size.front, back = c.size.back, hw = c.size.bodyHalfWidth;
  const float taper = 0.35f;
  b.nose = Hull{.bottomHalfWidth = hw, .topHalfWidth = hw - taper,
                .bottomRearZ = c.screenBaseZ, .bottomFrontZ = front - 0.35f,
                .topRearZ = c.screenBaseZ, .topFrontZ = front - 1.5f,
                .bottomY = c.clearance, .topRearY = c.beltY, .topFrontY = c.noseY};
  b.middle = Hull{.bottomHalfWidth = hw, .topHalfWidth = hw - taper,
                  .bottomRearZ = c.rearScreenBaseZ, .bottomFrontZ = c.screenBaseZ,
                  .topRearZ = c.rearScreenBaseZ, .topFrontZ = c.screenBaseZ,
                  .bottomY = c.clearance, .topRearY = c.beltY, .topFrontY = c.beltY};
  b.tail = Hull{.bottomHalfWidth = hw, .topHalfWidth = hw - taper,
                .bottomRearZ = -back + c.tailInset, .bottomFrontZ = c.rearScreenBaseZ,
                .topRearZ = -back + c.tailInset + 0.6f, .topFrontZ = c.rearScreenBaseZ,
                .bottomY = c.clearance, .topRearY = c.tailY, .topFrontY = c.beltY};
  p.solid(SLOT_PAINT, shade::PAINT, taperEnd(b.nose.corners(), End::Front, c.planTaper));
  p.solid(SLOT_PAINT, shade::PAINT, b.middle.corners());
  p.solid(SLOT_PAINT, shade::PAINT, taperEnd(b.tail.corners(), End::Rear, c.planTaper * 0.6f));
}

// Greenhouse in glass, the roof on it, the B pillars.
void carGreenhouse(Parts& p, const CarShape& c, CarBody& b) {
  const float hw = c.size.bodyHalfWidth;
  const float taper = 0.35f;
  const float gTop = c.roofY - 0.45f;
  b.glass = Hull{.bottomHalfWidth = hw - taper - 0.12f, .topHalfWidth = hw - c.glassInset,
                 .bottomRearZ = c.rearScreenBaseZ, .bottomFrontZ = c.screenBaseZ,
                 .topRearZ = c.rearScreenTopZ, .topFrontZ = c.screenTopZ,
                 .bottomY = c.beltY - 0.05f, .topRearY = gTop, .topFrontY = gTop};
  p.solid(SLOT_GLASS, shade::GLASS, b.glass.corners());
  const float rw = c.roofHalfWidth();
  const Hull roof{.bottomHalfWidth = rw + 0.1f, .topHalfWidth = rw - 0.35f,
                  .bottomRearZ = c.rearScreenTopZ - 0.2f, .bottomFrontZ = c.screenTopZ + 0.2f,
                  .topRearZ = c.rearScreenTopZ + 0.35f, .topFrontZ = c.screenTopZ - 0.45f,
                  .bottomY = gTop - 0.05f, .topRearY = c.roofY, .topFrontY = c.roofY};
  p.solid(SLOT_PAINT, shade::PAINT, roof.corners());
  if (c.bPillar) {
    const float zp = c.bPillarZ();
    p.solid(SLOT_PAINT, shade::PAINT, b.glass.band(zp - 0.45f, zp + 0.45f, c.beltY, gTop, 0.06f));
  }
}

// Door shut lines and handles on the sides.
void doorLines(Parts& p, const CarShape& c, const CarBody& b) {
  std::vector<float> lines = {c.screenBaseZ - 0.6f, c.bPillarZ()};
  if (c.doors == 4) lines.push_back(c.rearScreenBaseZ + 0.9f);
  for (float z : lines)
    p.solidPair(SLOT_TRIM, shade::DARK,
                b.middle.sidePanel(z - 0.08f, z + 0.08f, c.clearance + 0.5f, c.beltY - 0.05f, 0.02f, 0.2f));
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    p.solidPair(SLOT_TRIM, shade::GREY,
                b.middle.sidePanel(lines[i + 1] + 0.5f, lines[i + 1] + 1.3f, c.beltY - 1.0f, c.beltY - 0.7f, 0.06f, 0.2f));
}

void carRoofRails(Parts& p, const CarShape& c) {
  p.boxPair(SLOT_TRIM, shade::DARK, Vec3(c.roofHalfWidth() - 0.55f, c.roofY + 0.35f, (c.rearScreenTopZ + c.screenTopZ) * 0.5f),
            Vec3(0.4f, 0.55f, (c.screenTopZ - c.rearScreenTopZ) - 0.6f));
}

// Bumpers with a dark lip under them, and the cladding between them.
void carBumpers(Parts& p, const CarShape& c) {
  const float front = c.size.front, back = c.size.back, hw = c.size.bodyHalfWidth;
  const float bumperTop = c.bumperTop();
  const Slot bumperSlot = c.paintedBumpers ? SLOT_PAINT : SLOT_TRIM;
  const Vec4 bumperShade = c.paintedBumpers ? shade::PAINT : c.bumperShade;
  for (End end : {End::Rear, End::Front}) {
    const bool atFront = end == End::Front;
    const float z = atFront ? front - 0.8f : -back + 0.8f;
    const Vec3 size(hw * 2.0f + 0.12f, bumperTop - c.clearance + 0.1f, 1.6f);
    p.solid(bumperSlot, bumperShade,
            taperEnd(boxCorners(Vec3(0, (c.clearance - 0.1f + bumperTop) * 0.5f, z), size), end,
                     c.planTaper * (atFront ? 1.0f : 0.6f)));
    p.solid(SLOT_TRIM, shade::BLACK,
            taperEnd(boxCorners(Vec3(0, c.clearance - 0.25f, z - (atFront ? 0.15f : -0.15f)), Vec3(hw * 2.0f - 0.6f, 0.5f, 1.5f)),
                     end, c.planTaper));
  }
  if (c.cladding) {
    p.box(SLOT_TRIM, shade::DARK, Vec3(0, c.clearance + 0.6f, (front - back) * 0.5f),
          Vec3(hw * 2.0f + 0.12f, 1.3f, front + back - 2.4f));
  }
}

// Headlamps, grille, signals, plate.
void carFront(Parts& p, const CarShape& c, const CarBody& b) {
  const float front = c.size.front, hw = c.size.bodyHalfWidth;
  const float bumperTop = c.bumperTop();
  const float headTop = c.noseY - 0.35f, headBottom = c.noseY - 1.55f;
  p.headLampPair(b.nose, hw - 3.0f, hw - 0.6f, headBottom, headTop);
  const float gw = c.grilleHalfWidth > 0.0f ? c.grilleHalfWidth : hw - 3.15f;
  p.solid(SLOT_TRIM, shade::BLACK, b.nose.frontPanel(-gw, gw, bumperTop - 0.1f, headTop - 0.2f, 0.05f, 0.5f));
  p.lampPair(Lamp::Signal, boxCorners(Vec3(hw - 1.0f, bumperTop - 0.7f, front + 0.02f), Vec3(1.3f, 0.55f, 0.3f)));
  p.plate(Vec3(0, c.clearance + 0.9f, front + 0.04f), 0.2f);
  p.geo().headLamp = Vec3(-(hw - 1.7f), (headTop + headBottom) * 0.5f, b.nose.frontZ(c.noseY - 0.9f) + 0.1f);
}

// Tail lamps by style (a round-lamped model places its own), plate, exhaust.
void carRear(Parts& p, const CarShape& c, const CarBody& b) {
  const float back = c.size.back, hw = c.size.bodyHalfWidth;
  const float bumperTop = c.bumperTop();
  const Hull& t = b.tail;
  const float lampTop = c.tailY - 0.3f;
  switch (c.tail) {
    case TailStyle::Blocks:
      p.lampPair(Lamp::Stop, t.rearPanel(hw - 2.9f, hw - 0.35f, lampTop - 1.3f, lampTop, 0.06f, 0.5f));
      p.lampPair(Lamp::Signal, t.rearPanel(hw - 3.9f, hw - 2.95f, lampTop - 1.3f, lampTop, 0.06f, 0.5f));
      p.lampPair(Lamp::Reverse, t.rearPanel(hw - 2.9f, hw - 1.9f, lampTop - 1.9f, lampTop - 1.35f, 0.06f, 0.5f));
      p.geo().tailLamp = Vec3(-(hw - 1.6f), lampTop - 0.65f, t.rearZ(lampTop - 0.65f) - 0.1f);
      p.geo().rearSignal = Vec3(-(hw - 3.4f), lampTop - 0.65f, t.rearZ(lampTop - 0.65f) - 0.1f);
      break;
    case TailStyle::Vertical:
    case TailStyle::Bar: {
      const float low = bumperTop + 0.15f;
      p.lampPair(Lamp::Stop, t.rearPanel(hw - 1.5f, hw - 0.3f, low + 1.0f, lampTop, 0.06f, 0.5f));
      p.lampPair(Lamp::Signal, t.rearPanel(hw - 1.5f, hw - 0.3f, low, low + 0.95f, 0.06f, 0.5f));
      if (c.tail == TailStyle::Bar)
        p.lamp(Lamp::Tail, t.rearPanel(-(hw - 1.55f), hw - 1.55f, lampTop - 0.5f, lampTop - 0.05f, 0.04f, 0.4f));
      p.geo().tailLamp = Vec3(-(hw - 0.9f), (low + 1.0f + lampTop) * 0.5f, t.rearZ(lampTop - 1.0f) - 0.1f);
      p.geo().rearSignal = Vec3(-(hw - 0.9f), low + 0.45f, t.rearZ(low) - 0.1f);
      break;
    }
    case TailStyle::Round:
      break;
  }
  const float plateY = bumperTop + 0.75f;
  p.plate(Vec3(0, plateY, t.rearZ(plateY) - 0.06f), 0.22f);
  p.in(SLOT_TRIM, shade::DARK)
      .cylinder(Vec3(hw - 2.2f, c.clearance - 0.15f, -back + 0.4f), Vec3(0, 0, 1), 0.36f, 1.0f, 8, true);
}

CarBody carBody(Parts& p, const CarShape& c) {
  CarBody b;
  const float hw = c.size.bodyHalfWidth;
  carSections(p, c, b);
  carGreenhouse(p, c, b);
  if (c.doors > 0) doorLines(p, c, b);
  if (c.roofRails) carRoofRails(p, c);
  p.mirrors(hw - 0.5f, c.size.halfWidth, c.beltY + 0.8f, c.screenBaseZ - 0.9f);
  const WheelLayout w = twoAxles(c.size, c.wheelRadius, c.wheelWidth, c.frontOverhang, c.rearOverhang);
  p.wheels(w);
  p.wheelWells(w, hw - 0.15f, c.clearance + c.wheelRadius * 0.67f, c.wheelRadius * 1.35f);
  carBumpers(p, c);
  underTray(p, c.size, c.clearance);
  carFront(p, c, b);
  carRear(p, c, b);
  return b;
}

// High-mounted brake lamp at the top of the rear screen.
void highStop(Parts& p, const CarShape& c, float width = 2.4f) {
  const float y = c.roofY - 0.6f;
  const float z = c.rearScreenTopZ - 0.15f;
  p.lamp(Lamp::HighStop, boxCorners(Vec3(0, y, z), Vec3(width, 0.3f, 0.5f)));
}

VehicleGeometry sedan(const VehicleSize& s) {
  Parts p;
  CarShape c;
  c.size = s;
  carBody(p, c);
  highStop(p, c);
  // Boot lid shut line and a chrome strip between the lamps.
  p.box(SLOT_TRIM, shade::CHROME, Vec3(0, c.tailY - 0.95f, -s.back + c.tailInset + 0.45f), Vec3(4.0f, 0.25f, 0.3f));
  return p.finish();
}

VehicleGeometry compact(const VehicleSize& s) {
  Parts p;
  CarShape c;
  c.size = s;
  c.clearance = 1.5f;
  c.beltY = 6.5f;
  c.noseY = 5.6f;
  c.tailY = 6.5f;
  c.roofY = 10.4f;
  c.screenBaseZ = 5.0f;
  c.screenTopZ = 1.0f;
  c.rearScreenTopZ = -9.6f;
  c.rearScreenBaseZ = -11.0f;
  c.glassInset = 1.2f;
  c.wheelRadius = 2.1f;
  c.wheelWidth = 1.8f;
  c.frontOverhang = 2.0f;
  c.rearOverhang = 1.9f;
  c.tail = TailStyle::Vertical;
  c.bumperShade = shade::GREY;
  c.doors = 2;
  carBody(p, c);
  highStop(p, c, 1.8f);
  // Two-tone: a white roof cap.
  const float rw = c.roofHalfWidth();
  p.box(SLOT_TRIM, shade::WHITE, Vec3(0, c.roofY + 0.08f, (c.rearScreenTopZ + c.screenTopZ) * 0.5f),
        Vec3(rw * 2.0f - 1.0f, 0.2f, (c.screenTopZ - c.rearScreenTopZ) - 1.2f));
  return p.finish();
}

VehicleGeometry hatchback(const VehicleSize& s) {
  Parts p;
  CarShape c;
  c.size = s;
  c.clearance = 1.6f;
  c.beltY = 6.8f;
  c.noseY = 5.6f;
  c.tailY = 6.8f;
  c.roofY = 9.9f;
  c.screenBaseZ = 4.6f;
  c.screenTopZ = 0.4f;
  c.rearScreenTopZ = -10.4f;
  c.rearScreenBaseZ = -12.2f;
  c.wheelRadius = 2.25f;
  c.frontOverhang = 2.6f;
  c.rearOverhang = 2.4f;
  c.tail = TailStyle::Vertical;
  carBody(p, c);
  highStop(p, c, 2.0f);
  // Roof spoiler over the hatch glass.
  const float rw = c.roofHalfWidth();
  const Hull spoiler{.bottomHalfWidth = rw, .topHalfWidth = rw - 0.2f,
                     .bottomRearZ = c.rearScreenTopZ - 0.9f, .bottomFrontZ = c.rearScreenTopZ + 0.4f,
                     .topRearZ = c.rearScreenTopZ - 1.1f, .topFrontZ = c.rearScreenTopZ + 0.2f,
                     .bottomY = c.roofY - 0.25f, .topRearY = c.roofY + 0.15f, .topFrontY = c.roofY + 0.15f};
  p.solid(SLOT_PAINT, shade::PAINT, spoiler.corners());
  return p.finish();
}

VehicleGeometry estate(const VehicleSize& s) {
  Parts p;
  CarShape c;
  c.size = s;
  c.clearance = 1.8f;
  c.beltY = 7.1f;
  c.tailY = 7.1f;
  c.roofY = 10.1f;
  c.screenBaseZ = 5.0f;
  c.screenTopZ = 1.2f;
  c.rearScreenTopZ = -14.2f;
  c.rearScreenBaseZ = -14.9f;
  c.tail = TailStyle::Vertical;
  c.roofRails = true;
  CarBody b = carBody(p, c);
  // D pillar: the tail of the long roof in paint.
  p.solid(SLOT_PAINT, shade::PAINT, b.glass.band(-14.2f, -12.4f, c.beltY, c.roofY - 0.45f, 0.06f));
  highStop(p, c, 2.6f);
  return p.finish();
}

VehicleGeometry suv(const VehicleSize& s) {
  Parts p;
  CarShape c;
  c.size = s;
  c.clearance = 2.7f;
  c.beltY = 8.6f;
  c.noseY = 7.7f;
  c.tailY = 8.6f;
  c.roofY = 12.3f;
  c.screenBaseZ = 4.8f;
  c.screenTopZ = 1.4f;
  c.rearScreenTopZ = -12.5f;
  c.rearScreenBaseZ = -13.1f;
  c.glassInset = 1.25f;
  c.tailInset = 1.7f;  // room for the spare wheel
  c.wheelRadius = 2.9f;
  c.wheelWidth = 2.4f;
  c.frontOverhang = 2.6f;
  c.rearOverhang = 2.0f;
  c.tail = TailStyle::Vertical;
  c.cladding = true;
  c.roofRails = true;
  c.grilleHalfWidth = 3.1f;
  carBody(p, c);
  highStop(p, c, 2.6f);
  // Spare wheel on the tailgate, with a paint cover ring.
  const float zw = -s.back + 0.95f;
  p.in(SLOT_TRIM, shade::TYRE).cylinder(Vec3(0, 6.4f, zw), Vec3(0, 0, 1), 2.5f, 1.3f, 16, true);
  p.in(SLOT_PAINT, shade::PAINT).disc(Vec3(0, 6.4f, zw - 0.68f), Vec3(0, 0, -1), 1.9f, 0.0f, 16);
  // Skid plate.
  p.box(SLOT_TRIM, shade::SILVER, Vec3(0, c.clearance + 0.2f, s.front - 0.7f), Vec3(5.0f, 0.6f, 1.3f));
  return p.finish();
}

VehicleGeometry pickup(const VehicleSize& s) {
  Parts p;
  CarShape c;
  c.size = s;
  c.clearance = 2.8f;
  c.beltY = 8.4f;
  c.noseY = 7.9f;
  c.tailY = 8.4f;
  c.roofY = 12.4f;
  c.screenBaseZ = 6.0f;
  c.screenTopZ = 2.6f;
  c.rearScreenTopZ = -3.2f;
  c.rearScreenBaseZ = -3.5f;
  c.glassInset = 1.1f;
  c.wheelRadius = 3.0f;
  c.wheelWidth = 2.4f;
  c.frontOverhang = 2.4f;
  c.rearOverhang = 3.0f;
  c.tail = TailStyle::Vertical;
  c.bPillar = false;
  c.doors = 2;
  c.bumperShade = shade::SILVER;
  c.grilleHalfWidth = 3.2f;
  carBody(p, c);
  // The bed: its dark opening over the tail section, with rims along the walls.
  const float hw = s.bodyHalfWidth;
  const float bedMid = (-s.back + c.rearScreenBaseZ) * 0.5f + 0.45f, bedLen = (c.rearScreenBaseZ + s.back) - 2.4f;
  p.box(SLOT_TRIM, shade::DARK, Vec3(0, c.tailY + 0.05f, bedMid), Vec3(hw * 2.0f - 1.3f, 0.12f, bedLen));
  p.boxPair(SLOT_TRIM, shade::DARK, Vec3(hw - 0.3f, c.tailY + 0.1f, bedMid - 0.05f), Vec3(0.5f, 0.2f, bedLen + 1.3f));
  p.box(SLOT_TRIM, shade::DARK, Vec3(0, c.tailY + 0.1f, -s.back + 1.05f), Vec3(hw * 2.0f - 0.6f, 0.2f, 0.5f));
  // Headache rack behind the cab: two posts and a bar.
  const float rackZ = c.rearScreenBaseZ - 1.1f;
  p.boxPair(SLOT_TRIM, shade::BLACK, Vec3(hw - 0.8f, (c.beltY + c.roofY - 0.5f) * 0.5f, rackZ),
            Vec3(0.45f, c.roofY - 0.5f - c.beltY, 0.45f));
  p.box(SLOT_TRIM, shade::BLACK, Vec3(0, c.roofY - 0.75f, rackZ), Vec3(hw * 2.0f - 1.6f, 0.5f, 0.45f));
  return p.finish();
}

VehicleGeometry taxi(const VehicleSize& s) {
  Parts p;
  CarShape c;
  c.size = s;
  c.roofY = 9.9f;
  const CarBody b = carBody(p, c);
  highStop(p, c);
  // Roof sign, lit at night.
  p.box(SLOT_TRIM, shade::BLACK, Vec3(0, c.roofY + 0.2f, -2.6f), Vec3(3.2f, 0.4f, 1.2f));
  p.lamp(Lamp::Sign, boxCorners(Vec3(0, c.roofY + 0.95f, -2.6f), Vec3(4.2f, 1.1f, 1.5f)));
  // Checker band along the doors.
  const Hull& mid = b.middle;
  const float y0 = c.beltY - 1.4f, y1 = c.beltY - 0.75f;
  int i = 0;
  for (float z = c.rearScreenBaseZ + 0.3f; z + 0.9f < c.screenBaseZ; z += 0.9f, ++i) {
    const bool top = i % 2 == 0;
    p.solidPair(SLOT_TRIM, shade::BLACK, mid.sidePanel(z, z + 0.9f, top ? (y0 + y1) * 0.5f : y0,
                                                       top ? y1 : (y0 + y1) * 0.5f, 0.05f, 0.2f));
  }
  return p.finish();
}

VehicleGeometry police(const VehicleSize& s) {
  Parts p;
  CarShape c;
  c.size = s;
  c.roofY = 9.8f;
  c.bumperShade = shade::BLACK;
  const CarBody b = carBody(p, c);
  highStop(p, c);
  // White doors on the dark paint, and a blue line through them.
  const Hull& mid = b.middle;
  p.solidPair(SLOT_TRIM, shade::WHITE,
              mid.sidePanel(c.rearScreenBaseZ + 0.6f, c.screenBaseZ - 0.4f, c.clearance + 0.8f, c.beltY - 0.1f, 0.05f, 0.2f));
  p.solidPair(SLOT_TRIM, shade::BLUE,
              mid.sidePanel(c.rearScreenBaseZ + 0.6f, c.screenBaseZ - 0.4f, c.clearance + 2.4f, c.clearance + 3.0f, 0.08f, 0.2f));
  // Light bar across the roof.
  const float z = -1.8f;
  p.box(SLOT_TRIM, shade::BLACK, Vec3(0, c.roofY + 0.25f, z), Vec3(7.0f, 0.5f, 1.6f));
  p.box(SLOT_TRIM, shade::SILVER, Vec3(0, c.roofY + 0.75f, z), Vec3(1.2f, 0.6f, 1.4f));
  p.sirenPair(Vec3(2.0f, c.roofY + 0.8f, z), Vec3(2.8f, 0.7f, 1.4f), true);
  // Push bar in front of the grille.
  p.box(SLOT_TRIM, shade::BLACK, Vec3(0, c.clearance + 2.4f, s.front - 0.45f), Vec3(5.0f, 2.6f, 0.6f));
  return p.finish();
}

VehicleGeometry sports(const VehicleSize& s) {
  Parts p;
  CarShape c;
  c.size = s;
  c.clearance = 1.1f;
  c.beltY = 5.4f;
  c.noseY = 3.9f;
  c.tailY = 5.5f;
  c.roofY = 7.7f;
  c.screenBaseZ = 3.6f;
  c.screenTopZ = -2.2f;
  c.rearScreenTopZ = -5.4f;
  c.rearScreenBaseZ = -10.8f;
  c.glassInset = 1.9f;
  c.wheelRadius = 2.4f;
  c.wheelWidth = 2.5f;
  c.frontOverhang = 3.0f;
  c.rearOverhang = 2.6f;
  c.tail = TailStyle::Round;
  c.bumperShade = shade::BLACK;
  c.bPillar = false;
  c.doors = 0;  // side intakes instead
  CarBody b = carBody(p, c);
  const float hw = s.bodyHalfWidth;
  const Hull& t = b.tail;
  // Twin round lamps each side.
  const float ly = c.tailY - 1.2f;
  const float lz = t.rearZ(ly) - 0.1f;
  p.roundLampPair(Lamp::Stop, Vec3(hw - 1.4f, ly, lz), 0.75f, 0.45f);
  p.roundLampPair(Lamp::Tail, Vec3(hw - 3.3f, ly, lz), 0.75f, 0.45f);
  p.lampPair(Lamp::Signal, t.rearPanel(hw - 2.6f, hw - 0.5f, ly - 1.45f, ly - 0.95f, 0.06f, 0.4f));
  p.geo().tailLamp = Vec3(-(hw - 1.4f), ly, lz - 0.3f);
  p.geo().rearSignal = Vec3(-(hw - 1.5f), ly - 1.2f, lz - 0.2f);
  // Diffuser, twin pipes in the middle.
  p.box(SLOT_TRIM, shade::BLACK, Vec3(0, c.clearance + 0.1f, -s.back + 0.7f), Vec3(hw * 2.0f - 3.0f, 0.7f, 1.4f));
  for (float x : {-0.9f, 0.9f})
    p.in(SLOT_TRIM, shade::CHROME).cylinder(Vec3(x, c.clearance + 0.35f, -s.back + 0.35f), Vec3(0, 0, 1), 0.42f, 0.7f, 10, true);
  // Rear wing on two posts.
  p.boxPair(SLOT_TRIM, shade::BLACK, Vec3(2.6f, c.tailY + 0.6f, -s.back + 2.6f), Vec3(0.3f, 1.3f, 0.8f));
  const Hull wing{.bottomHalfWidth = hw - 0.3f, .topHalfWidth = hw - 0.3f,
                  .bottomRearZ = -s.back + 1.1f, .bottomFrontZ = -s.back + 3.6f,
                  .topRearZ = -s.back + 1.1f, .topFrontZ = -s.back + 3.0f,
                  .bottomY = c.tailY + 1.2f, .topRearY = c.tailY + 1.55f, .topFrontY = c.tailY + 1.7f};
  p.solid(SLOT_TRIM, shade::BLACK, wing.corners());
  // Side intakes ahead of the rear wheels.
  p.solidPair(SLOT_TRIM, shade::BLACK, b.middle.sidePanel(-8.6f, -5.6f, c.clearance + 1.2f, c.beltY - 1.0f, 0.05f, 0.3f));
  // Bonnet vents.
  p.boxPair(SLOT_TRIM, shade::BLACK, Vec3(2.0f, c.beltY - 0.55f, 8.6f), Vec3(1.6f, 0.1f, 2.6f));
  return p.finish();
}

// ---- One-box vehicles: a short nose and a tall raked box ---------------------------------

struct BoxShape {
  VehicleSize size;
  float clearance = 1.9f;
  float roofY = 15.5f;
  float noseLength = 4.5f;  // bonnet ahead of the windscreen base
  float noseY = 7.2f;
  float rake = 4.0f;  // windscreen base to top, along Z
  float wheelRadius = 2.5f, wheelWidth = 2.2f;
  float frontOverhang = 2.5f, rearOverhang = 3.0f;
  float topInset = 0.6f;

  float bumperTop() const { return clearance + 2.0f; }
  float windowLowY() const { return noseY + 1.0f; }
  float screenTopY() const { return roofY - 1.0f; }
};

struct BoxBody {
  Hull nose, box;
  float screenBaseZ = 0.0f;  // windscreen base
};

// The box, its front face running through the windscreen's base and top down to the road,
// and the short nose ahead of it.
void boxShell(Parts& p, const BoxShape& c, BoxBody& b) {
  const float front = c.size.front, back = c.size.back, hw = c.size.bodyHalfWidth;
  b.screenBaseZ = front - c.noseLength;
  const float slope = c.rake / (c.roofY - 0.3f - c.noseY);
  const float zAtClearance = b.screenBaseZ + slope * (c.noseY - c.clearance);
  b.box = Hull{.bottomHalfWidth = hw, .topHalfWidth = hw - c.topInset,
               .bottomRearZ = -back + 0.35f, .bottomFrontZ = zAtClearance,
               .topRearZ = -back + 0.6f, .topFrontZ = b.screenBaseZ - c.rake - slope * 0.3f,
               .bottomY = c.clearance, .topRearY = c.roofY, .topFrontY = c.roofY};
  b.nose = Hull{.bottomHalfWidth = hw - 0.1f, .topHalfWidth = hw - 0.5f,
                .bottomRearZ = b.screenBaseZ - 1.0f, .bottomFrontZ = front - 0.35f,
                .topRearZ = b.screenBaseZ - 1.0f, .topFrontZ = front - 1.2f,
                .bottomY = c.clearance, .topRearY = c.noseY, .topFrontY = c.noseY - 0.5f};
  p.solid(SLOT_PAINT, shade::PAINT, b.box.corners());
  p.solid(SLOT_PAINT, shade::PAINT, b.nose.corners());
}

// Windscreen, front side windows and, on a people carrier, three passenger panes a side.
void boxWindows(Parts& p, const BoxShape& c, const BoxBody& b, bool passengerWindows) {
  const float back = c.size.back;
  const float wsTopY = c.screenTopY();
  p.solid(SLOT_GLASS, shade::GLASS,
          b.box.frontPanel(-(b.box.side(c.noseY) - 0.6f), b.box.side(c.noseY) - 0.6f, c.noseY + 0.3f, wsTopY,
                           0.06f, 0.3f));
  const float winLow = c.windowLowY();
  const float cabBack = b.box.frontZ(winLow) - 7.0f;
  p.solid(SLOT_GLASS, shade::GLASS, b.box.band(cabBack, b.box.frontZ(wsTopY) - 0.45f, winLow, wsTopY, 0.05f));
  if (passengerWindows) {
    // Paint pillars between the panes.
    const float z0 = -back + 3.0f, z1 = cabBack - 0.9f;
    const float pane = (z1 - z0) / 3.0f;
    for (int i = 0; i < 3; ++i)
      p.solid(SLOT_GLASS, shade::GLASS, b.box.band(z0 + pane * i + 0.45f, z0 + pane * (i + 1) - 0.45f, winLow, wsTopY, 0.05f));
  }
}

// Head lamps, grille, signals, plate.
void boxFront(Parts& p, const BoxShape& c, const BoxBody& b) {
  const float front = c.size.front, hw = c.size.bodyHalfWidth;
  const float bumperTop = c.bumperTop();
  const float headTop = c.noseY - 0.45f, headBottom = c.noseY - 1.8f;
  p.headLampPair(b.nose, hw - 3.2f, hw - 0.8f, headBottom, headTop);
  p.solid(SLOT_TRIM, shade::BLACK, b.nose.frontPanel(-(hw - 3.35f), hw - 3.35f, bumperTop, headTop, 0.05f, 0.5f));
  p.lampPair(Lamp::Signal, boxCorners(Vec3(hw - 1.1f, bumperTop - 0.7f, front + 0.02f), Vec3(1.4f, 0.6f, 0.3f)));
  p.plate(Vec3(0, c.clearance + 0.9f, front + 0.04f), 0.2f);
  p.geo().headLamp = Vec3(-(hw - 1.95f), (headTop + headBottom) * 0.5f, b.nose.frontZ(headTop) + 0.1f);
}

// Tall lamps at the corners, the high brake lamp, plate, the rear doors' line.
void boxRear(Parts& p, const BoxShape& c, const BoxBody& b) {
  const float hw = c.size.bodyHalfWidth;
  const float bumperTop = c.bumperTop();
  const Hull& t = b.box;
  const float low = bumperTop + 0.2f;
  p.lampPair(Lamp::Stop, t.rearPanel(hw - 1.5f, hw - 0.25f, low + 1.1f, low + 4.0f, 0.06f, 0.5f));
  p.lampPair(Lamp::Signal, t.rearPanel(hw - 1.5f, hw - 0.25f, low, low + 1.05f, 0.06f, 0.5f));
  p.lamp(Lamp::HighStop, t.rearPanel(-1.3f, 1.3f, c.roofY - 0.8f, c.roofY - 0.45f, 0.06f, 0.5f));
  p.geo().tailLamp = Vec3(-(hw - 0.9f), low + 2.5f, t.rearZ(low + 2.5f) - 0.1f);
  p.geo().rearSignal = Vec3(-(hw - 0.9f), low + 0.5f, t.rearZ(low) - 0.1f);
  const float plateY = bumperTop + 0.7f;
  p.plate(Vec3(0, plateY, t.rearZ(plateY) - 0.06f), 0.22f);
  p.solid(SLOT_TRIM, shade::DARK, t.rearPanel(-0.08f, 0.08f, bumperTop + 1.6f, c.roofY - 1.2f, 0.03f, 0.3f));
}

BoxBody boxBody(Parts& p, const BoxShape& c, bool passengerWindows) {
  BoxBody b;
  const float front = c.size.front, back = c.size.back, hw = c.size.bodyHalfWidth;
  boxShell(p, c, b);
  boxWindows(p, c, b, passengerWindows);
  p.mirrors(hw - 0.3f, c.size.halfWidth, c.windowLowY() + 0.4f, b.box.frontZ(c.windowLowY()) - 0.6f, SLOT_TRIM,
            shade::BLACK);
  const WheelLayout w = twoAxles(c.size, c.wheelRadius, c.wheelWidth, c.frontOverhang, c.rearOverhang);
  p.wheels(w);
  p.wheelWells(w, hw - 0.2f, c.clearance + c.wheelRadius * 0.55f, c.wheelRadius * 1.1f);
  underTray(p, c.size, c.clearance);
  const float bumperTop = c.bumperTop();
  for (float z : {-back + 0.8f, front - 0.8f})
    p.box(SLOT_TRIM, shade::DARK, Vec3(0, (c.clearance - 0.5f + bumperTop) * 0.5f, z),
          Vec3(hw * 2.0f + 0.1f, bumperTop - c.clearance + 0.5f, 1.6f));
  boxFront(p, c, b);
  boxRear(p, c, b);
  return b;
}

VehicleGeometry minibus(const VehicleSize& s) {
  Parts p;
  BoxShape c;
  c.size = s;
  c.roofY = 15.2f;
  BoxBody b = boxBody(p, c, true);
  // Rear window and a colour band along the sides.
  const float hw = s.bodyHalfWidth;
  p.solid(SLOT_GLASS, shade::GLASS, b.box.rearPanel(-(hw - 1.9f), hw - 1.9f, c.noseY + 1.0f, c.roofY - 1.0f, 0.05f, 0.3f));
  p.solid(SLOT_TRIM, shade::GREY, b.box.band(-s.back + 0.6f, b.box.frontZ(c.noseY) - 0.3f, c.noseY - 0.9f, c.noseY - 0.2f, 0.05f));
  // Roof rack rails.
  p.boxPair(SLOT_TRIM, shade::DARK, Vec3(hw - 1.4f, c.roofY + 0.3f, -2.0f), Vec3(0.4f, 0.5f, 20.0f));
  return p.finish();
}

VehicleGeometry van(const VehicleSize& s) {
  Parts p;
  BoxShape c;
  c.size = s;
  c.roofY = 17.5f;
  c.noseLength = 5.2f;
  c.noseY = 7.8f;
  c.rake = 4.4f;
  c.wheelRadius = 2.6f;
  c.topInset = 0.5f;
  BoxBody b = boxBody(p, c, false);
  const float hw = s.bodyHalfWidth;
  // Small windows in the rear doors, a sliding-door track, a roof vent.
  p.solid(SLOT_GLASS, shade::GLASS, b.box.rearPanel(-(hw - 1.9f), -0.5f, c.roofY - 5.6f, c.roofY - 1.6f, 0.05f, 0.3f));
  p.solid(SLOT_GLASS, shade::GLASS, b.box.rearPanel(0.5f, hw - 1.9f, c.roofY - 5.6f, c.roofY - 1.6f, 0.05f, 0.3f));
  p.solid(SLOT_TRIM, shade::DARK, b.box.band(-6.0f, 4.0f, c.noseY + 1.0f, c.noseY + 1.3f, 0.04f));
  p.box(SLOT_TRIM, shade::GREY, Vec3(0, c.roofY + 0.3f, -4.0f), Vec3(4.0f, 0.6f, 4.0f));
  return p.finish();
}

VehicleGeometry ambulance(const VehicleSize& s) {
  Parts p;
  BoxShape c;
  c.size = s;
  c.roofY = 18.5f;
  c.noseLength = 5.5f;
  c.noseY = 7.8f;
  c.rake = 3.2f;
  c.wheelRadius = 2.7f;
  c.topInset = 0.3f;
  c.rearOverhang = 4.0f;
  BoxBody b = boxBody(p, c, false);
  const float hw = s.bodyHalfWidth;
  // Red band along the sides and across the back, battenburg blocks on the rear doors.
  p.solid(SLOT_TRIM, shade::RED, b.box.band(-s.back + 0.5f, b.box.frontZ(c.noseY) - 0.4f, c.noseY - 1.2f, c.noseY + 0.1f, 0.05f));
  const float y0 = c.noseY - 1.2f;
  for (int i = 0; i < 6; ++i) {
    const float x0 = -(hw - 0.6f) + i * ((hw - 0.6f) * 2.0f / 6.0f);
    const float x1 = x0 + (hw - 0.6f) * 2.0f / 6.0f - 0.05f;
    p.solid(SLOT_TRIM, i % 2 ? shade::YELLOW : shade::RED, b.box.rearPanel(x0, x1, y0, y0 + 1.3f, 0.05f, 0.3f));
    p.solid(SLOT_TRIM, i % 2 ? shade::RED : shade::YELLOW, b.box.rearPanel(x0, x1, y0 + 1.3f, y0 + 2.6f, 0.05f, 0.3f));
  }
  // Red cross panels on the sides.
  for (float sgn : {1.0f, -1.0f}) {
    const Corners v = b.box.sidePanel(-6.6f, -5.2f, 10.2f, 14.4f, 0.06f, 0.2f);
    const Corners h = b.box.sidePanel(-8.0f, -3.8f, 11.6f, 13.0f, 0.06f, 0.2f);
    p.solid(SLOT_TRIM, shade::RED, sgn > 0 ? v : mirrorX(v));
    p.solid(SLOT_TRIM, shade::RED, sgn > 0 ? h : mirrorX(h));
  }
  // Rear window strip and upper corner warning lamps.
  p.solid(SLOT_GLASS, shade::GLASS, b.box.rearPanel(-(hw - 2.4f), hw - 2.4f, c.roofY - 4.8f, c.roofY - 2.2f, 0.05f, 0.3f));
  p.lampPair(Lamp::Tail, b.box.rearPanel(hw - 1.6f, hw - 0.3f, c.roofY - 1.6f, c.roofY - 0.5f, 0.06f, 0.4f));
  // Light bar on the cab roof.
  const float z = b.box.frontZ(c.roofY) - 1.6f;
  p.box(SLOT_TRIM, shade::DARK, Vec3(0, c.roofY + 0.25f, z), Vec3(hw * 2.0f - 2.0f, 0.5f, 1.8f));
  p.sirenPair(Vec3(hw * 0.5f - 0.2f, c.roofY + 0.85f, z), Vec3(hw - 1.4f, 0.8f, 1.5f), false);
  return p.finish();
}

// ---- Trucks and the bus -----------------------------------------------------------------

// A cab-over truck cab: flat front, big windscreen, grille, lamps in the bumper.
Hull truckCab(Parts& p, float front, float length, float hw, float clearance, float roofY) {
  const Hull cab{.bottomHalfWidth = hw, .topHalfWidth = hw - 0.4f,
                 .bottomRearZ = front - length, .bottomFrontZ = front - 0.6f,
                 .topRearZ = front - length, .topFrontZ = front - 1.6f,
                 .bottomY = clearance, .topRearY = roofY, .topFrontY = roofY};
  p.solid(SLOT_PAINT, shade::PAINT, cab.corners());
  const float wsLow = roofY * 0.55f;
  p.solid(SLOT_GLASS, shade::GLASS, cab.frontPanel(-(hw - 0.8f), hw - 0.8f, wsLow, roofY - 1.6f, 0.06f, 0.3f));
  p.solid(SLOT_GLASS, shade::GLASS, cab.band(front - 7.0f, cab.frontZ(roofY - 1.6f) - 0.5f, wsLow, roofY - 1.6f, 0.05f));
  p.solid(SLOT_TRIM, shade::DARK, cab.frontPanel(-(hw - 2.0f), hw - 2.0f, clearance + 3.2f, wsLow - 1.2f, 0.05f, 0.4f));
  for (float y = clearance + 3.6f; y < wsLow - 1.4f; y += 0.9f)
    p.solid(SLOT_TRIM, shade::CHROME, cab.frontPanel(-(hw - 2.2f), hw - 2.2f, y, y + 0.3f, 0.1f, 0.3f));
  // Bumper with the head lamps in it.
  p.box(SLOT_TRIM, shade::GREY, Vec3(0, clearance + 1.4f, front - 0.6f), Vec3(hw * 2.0f, 2.8f, 1.2f));
  p.lampPair(Lamp::Head, boxCorners(Vec3(hw - 2.0f, clearance + 1.7f, front + 0.05f), Vec3(2.6f, 1.1f, 0.3f)));
  p.lampPair(Lamp::Signal, boxCorners(Vec3(hw - 0.6f, clearance + 1.7f, front + 0.05f), Vec3(0.8f, 1.1f, 0.3f)));
  p.geo().headLamp = Vec3(-(hw - 2.0f), clearance + 1.7f, front + 0.25f);
  // Clearance lamps over the windscreen.
  for (float x : {-3.0f, -1.5f, 0.0f, 1.5f, 3.0f})
    p.lamp(Lamp::Marker, boxCorners(Vec3(x, roofY - 0.7f, cab.frontZ(roofY - 0.7f) + 0.1f), Vec3(0.6f, 0.35f, 0.3f)));
  p.mirrors(hw - 0.2f, hw + 0.55f, wsLow + 1.0f, front - 2.2f, SLOT_TRIM, shade::BLACK);
  p.boxPair(SLOT_TRIM, shade::BLACK, Vec3(hw + 0.4f, wsLow + 1.0f, front - 2.2f), Vec3(0.3f, 3.4f, 1.0f));
  // Steps under the doors.
  p.boxPair(SLOT_TRIM, shade::DARK, Vec3(hw - 0.7f, clearance + 0.3f, front - 4.5f), Vec3(1.5f, 0.5f, 3.2f));
  return cab;
}

// A fairing on the cab roof up to `topY`, reaching back from the cab's rear edge.
Hull roofFairing(float cabFront, float cabLength, float bottomHalfWidth, float topHalfWidth, float bottomFrontOffset,
                 float topLength, float bottomY, float topY) {
  const float cabRear = cabFront - cabLength;
  return Hull{.bottomHalfWidth = bottomHalfWidth, .topHalfWidth = topHalfWidth,
              .bottomRearZ = cabRear + 0.2f, .bottomFrontZ = cabFront - bottomFrontOffset,
              .topRearZ = cabRear + 0.2f, .topFrontZ = cabRear + topLength,
              .bottomY = bottomY, .topRearY = topY, .topFrontY = topY};
}

// The rear of a box or trailer: underride bar with the lamps, doors (a roller shutter or two
// swing doors with lock bars), top marker lamps, red and white contour tape.
void truckRear(Parts& p, const Hull& box, float back, float hw, float barY, bool shutter) {
  p.box(SLOT_TRIM, shade::GREY, Vec3(0, barY, -back + 0.4f), Vec3(hw * 2.0f - 1.0f, 1.2f, 0.8f));
  p.lampPair(Lamp::Stop, boxCorners(Vec3(hw - 1.6f, barY + 1.3f, -back + 0.3f), Vec3(2.0f, 1.0f, 0.4f)));
  p.lampPair(Lamp::Signal, boxCorners(Vec3(hw - 3.3f, barY + 1.3f, -back + 0.3f), Vec3(1.2f, 1.0f, 0.4f)));
  p.lampPair(Lamp::Reverse, boxCorners(Vec3(hw - 4.5f, barY + 1.3f, -back + 0.3f), Vec3(1.0f, 1.0f, 0.4f)));
  p.geo().tailLamp = Vec3(-(hw - 1.6f), barY + 1.3f, -back + 0.0f);
  p.geo().rearSignal = Vec3(-(hw - 3.3f), barY + 1.3f, -back + 0.0f);
  p.plate(Vec3(0, barY + 1.2f, -back + 0.25f), 0.3f);
  const float top = box.top();
  const float y0 = box.bottomY;
  if (shutter) {
    p.solid(SLOT_TRIM, shade::SILVER, box.rearPanel(-(hw - 1.0f), hw - 1.0f, y0 + 0.5f, top - 1.6f, 0.03f, 0.3f));
    for (float y = y0 + 1.4f; y < top - 2.0f; y += 1.5f)
      p.solid(SLOT_TRIM, shade::GREY, box.rearPanel(-(hw - 1.0f), hw - 1.0f, y, y + 0.2f, 0.06f, 0.3f));
  } else {
    p.solid(SLOT_TRIM, shade::GREY, box.rearPanel(-0.1f, 0.1f, y0 + 0.4f, top - 0.4f, 0.03f, 0.3f));
    for (float x : {-3.4f, -1.0f, 1.0f, 3.4f})
      p.solid(SLOT_TRIM, shade::SILVER, box.rearPanel(x - 0.12f, x + 0.12f, y0 + 0.8f, top - 0.8f, 0.08f, 0.3f));
  }
  // Contour tape along the bottom edge.
  for (int i = 0; i < 8; ++i) {
    const float x0 = -(hw - 0.2f) + i * (hw - 0.2f) * 0.25f;
    p.solid(SLOT_TRIM, i % 2 ? shade::WHITE : shade::RED,
            box.rearPanel(x0, x0 + (hw - 0.2f) * 0.25f - 0.05f, y0 + 0.1f, y0 + 0.5f, 0.05f, 0.3f));
  }
  p.solid(SLOT_TRIM, shade::GREY, box.rearPanel(-(hw - 0.1f), hw - 0.1f, top - 0.5f, top, 0.05f, 0.3f));
  for (float x : {hw - 0.8f, -(hw - 0.8f)})
    p.lamp(Lamp::Tail, boxCorners(Vec3(x, top - 1.1f, box.rearZ(top) - 0.15f), Vec3(0.8f, 0.5f, 0.3f)));
}

// Amber marker lamps along the lower sides.
void sideMarkers(Parts& p, float x, float y, float z0, float z1, float step) {
  for (float z = z0; z <= z1; z += step)
    for (float s : {1.0f, -1.0f}) p.lamp(Lamp::Marker, boxCorners(Vec3(s * x, y, z), Vec3(0.3f, 0.4f, 0.7f)));
}

// A cargo box or a trailer: a plain box from `frontZ` back to the tail, standing at `bottomY`.
Hull cargoBox(const VehicleSize& s, float hw, float frontZ, float bottomY, float topY) {
  return Hull{.bottomHalfWidth = hw, .topHalfWidth = hw,
              .bottomRearZ = -s.back + 0.6f, .bottomFrontZ = frontZ,
              .topRearZ = -s.back + 0.6f, .topFrontZ = frontZ,
              .bottomY = bottomY, .topRearY = topY, .topFrontY = topY};
}

VehicleGeometry boxTruck(const VehicleSize& s) {
  Parts p;
  const float hwCab = s.bodyHalfWidth - 0.3f, hw = s.bodyHalfWidth;
  const float clearance = 2.2f, cabRoof = 19.0f, cabLen = 13.0f;
  truckCab(p, s.front, cabLen, hwCab, clearance, cabRoof);
  p.mirrors(hwCab - 0.2f, s.halfWidth, cabRoof * 0.55f + 1.0f, s.front - 2.2f, SLOT_TRIM, shade::BLACK);
  // Chassis and the box.
  const float boxFront = s.front - cabLen - 0.6f;
  p.box(SLOT_TRIM, shade::DARK, Vec3(0, clearance + 0.8f, (boxFront - s.back) * 0.5f), Vec3(hw * 2.0f - 5.0f, 1.6f, boxFront + s.back));
  const Hull box = cargoBox(s, hw, boxFront, 4.2f, 24.5f);
  p.solid(SLOT_TRIM, shade::CARGO, box.corners());
  p.solid(SLOT_TRIM, shade::GREY, box.band(-s.back + 0.6f, boxFront, 4.2f, 4.9f, 0.04f));
  p.solid(SLOT_PAINT, shade::PAINT, box.band(-s.back + 2.0f, boxFront - 1.0f, 7.0f, 8.4f, 0.05f));
  // Wind deflector on the cab roof.
  p.solid(SLOT_PAINT, shade::PAINT, roofFairing(s.front, cabLen, hwCab - 0.5f, hwCab - 1.2f, 4.0f, 2.6f, cabRoof - 0.1f, 24.0f).corners());
  truckRear(p, box, s.back, hw, 2.4f, true);
  sideMarkers(p, hw + 0.05f, 4.5f, -s.back + 3.0f, boxFront - 2.0f, 7.0f);
  // Wheels: single front, twin rear.
  const float r = 2.9f, w = 1.8f;
  p.wheelPair(hwCab - w * 0.5f + 0.05f, s.front - 7.5f, r, w);
  p.dualWheelPair(hw - w * 0.5f - 0.3f, -s.back + 12.0f, r, w);
  p.boxPair(SLOT_TRIM, shade::BLACK, Vec3(hw - 0.6f, r + 0.8f, -s.back + 12.0f), Vec3(1.8f, 0.4f, r * 2.6f));
  p.boxPair(SLOT_TRIM, shade::BLACK, Vec3(hw - 0.6f, 2.6f, -s.back + 6.0f), Vec3(0.4f, 2.6f, 0.4f));
  return p.finish();
}

VehicleGeometry articulated(const VehicleSize& s) {
  Parts p;
  const float hwCab = s.bodyHalfWidth - 0.3f, hw = s.bodyHalfWidth;
  const float clearance = 2.6f, cabRoof = 22.0f, cabLen = 15.0f;
  truckCab(p, s.front, cabLen, hwCab, clearance, cabRoof);
  p.mirrors(hwCab - 0.2f, s.halfWidth, cabRoof * 0.55f + 1.0f, s.front - 2.2f, SLOT_TRIM, shade::BLACK);
  // Roof fairing up to the trailer's height and side fairings.
  p.solid(SLOT_PAINT, shade::PAINT, roofFairing(s.front, cabLen, hwCab - 0.3f, hwCab - 0.9f, 4.5f, 3.2f, cabRoof - 0.1f, 27.0f).corners());
  p.solidPair(SLOT_PAINT, shade::PAINT,
              boxCorners(Vec3(hwCab - 0.25f, 3.6f, s.front - cabLen - 3.5f), Vec3(0.5f, 3.2f, 7.0f)));
  // Chassis of the tractor, fuel tanks, fifth wheel under the trailer nose.
  const float tractorBack = s.front - cabLen - 13.0f;
  p.box(SLOT_TRIM, shade::DARK, Vec3(0, clearance + 1.0f, (s.front + tractorBack) * 0.5f - 1.0f),
        Vec3(hw * 2.0f - 5.0f, 1.8f, s.front - tractorBack - 2.0f));
  for (float x : {hwCab - 1.4f, -(hwCab - 1.4f)})
    p.in(SLOT_TRIM, shade::CHROME).cylinder(Vec3(x, 3.2f, s.front - cabLen - 3.5f), Vec3(0, 0, 1), 1.3f, 5.0f, 12, true);
  // The trailer: a long box with a skirt and markers.
  const float trailerFront = s.front - cabLen - 2.0f;
  const Hull trailer = cargoBox(s, hw, trailerFront, 5.0f, 27.5f);
  p.solid(SLOT_TRIM, shade::CARGO, trailer.corners());
  p.solid(SLOT_TRIM, shade::GREY, trailer.band(-s.back + 0.6f, trailerFront, 5.0f, 5.6f, 0.04f));
  p.solid(SLOT_TRIM, shade::GREY, trailer.band(-s.back + 0.6f, trailerFront, 26.9f, 27.5f, 0.04f));
  p.solid(SLOT_PAINT, shade::PAINT, trailer.band(-s.back + 4.0f, trailerFront - 4.0f, 20.0f, 23.0f, 0.05f));
  p.solid(SLOT_TRIM, shade::GREY, trailer.band(tractorBack + 2.0f, -s.back + 22.0f, 2.6f, 5.1f, -0.4f));
  truckRear(p, trailer, s.back, hw, 2.6f, false);
  sideMarkers(p, hw + 0.05f, 5.4f, -s.back + 3.0f, trailerFront - 2.0f, 9.0f);
  // Landing legs.
  p.boxPair(SLOT_TRIM, shade::DARK, Vec3(hw - 2.0f, 3.0f, trailerFront - 14.0f), Vec3(0.5f, 4.0f, 0.5f));
  // Wheels: steer axle, two drive axles, three trailer axles.
  const float r = 2.9f, w = 1.8f;
  p.wheelPair(hwCab - w * 0.5f + 0.05f, s.front - 8.0f, r, w);
  for (float z : {tractorBack + 8.5f, tractorBack + 2.3f}) p.dualWheelPair(hw - w * 0.5f - 0.3f, z, r, w);
  for (float z : {-s.back + 19.0f, -s.back + 12.8f, -s.back + 6.6f}) p.dualWheelPair(hw - w * 0.5f - 0.3f, z, r, w);
  return p.finish();
}

VehicleGeometry bus(const VehicleSize& s) {
  Parts p;
  const float hw = s.bodyHalfWidth, clearance = 1.6f, roofY = 21.0f;
  const Hull body{.bottomHalfWidth = hw, .topHalfWidth = hw - 0.35f,
                  .bottomRearZ = -s.back + 0.45f, .bottomFrontZ = s.front - 0.35f,
                  .topRearZ = -s.back + 0.8f, .topFrontZ = s.front - 1.4f,
                  .bottomY = clearance, .topRearY = roofY, .topFrontY = roofY};
  p.solid(SLOT_PAINT, shade::PAINT, body.corners());
  // Roof cap and equipment pods.
  const Hull roofCap{.bottomHalfWidth = hw - 0.35f, .topHalfWidth = hw - 1.2f,
                     .bottomRearZ = -s.back + 0.9f, .bottomFrontZ = s.front - 1.5f,
                     .topRearZ = -s.back + 1.6f, .topFrontZ = s.front - 2.4f,
                     .bottomY = roofY - 0.05f, .topRearY = roofY + 0.7f, .topFrontY = roofY + 0.7f};
  p.solid(SLOT_PAINT, shade::PAINT, roofCap.corners());
  p.box(SLOT_TRIM, shade::SILVER, Vec3(0, roofY + 1.3f, -s.back + 12.0f), Vec3(hw * 2.0f - 5.0f, 1.4f, 12.0f));
  // Windscreen, destination sign (lit), side windows with pillars, rear window.
  p.solid(SLOT_GLASS, shade::GLASS, body.frontPanel(-(hw - 0.6f), hw - 0.6f, 6.8f, roofY - 3.0f, 0.06f, 0.3f));
  p.lamp(Lamp::Sign, body.frontPanel(-(hw - 1.6f), hw - 1.6f, roofY - 2.6f, roofY - 0.8f, 0.07f, 0.3f));
  const float winLow = 9.6f, winTop = roofY - 1.8f;
  p.solid(SLOT_GLASS, shade::GLASS, body.band(-s.back + 3.5f, s.front - 6.5f, winLow, winTop, 0.05f));
  for (float z = -s.back + 9.0f; z < s.front - 8.0f; z += 9.5f)
    p.solid(SLOT_PAINT, shade::PAINT, body.band(z, z + 0.8f, winLow - 0.1f, winTop + 0.1f, 0.09f));
  // Doors on the right side: tall glass.
  for (float z : {s.front - 4.3f, -4.0f})
    p.solid(SLOT_GLASS, shade::GLASS_LIGHT, body.sidePanel(z - 2.2f, z + 2.2f, clearance + 1.2f, winTop, 0.1f, 0.3f));
  p.solid(SLOT_GLASS, shade::GLASS, body.rearPanel(-(hw - 1.2f), hw - 1.2f, roofY - 6.0f, roofY - 1.6f, 0.05f, 0.3f));
  // Skirt, bumpers, engine grille at the back.
  p.solid(SLOT_TRIM, shade::DARK, body.band(-s.back + 0.5f, s.front - 0.4f, clearance, clearance + 1.6f, 0.04f));
  p.box(SLOT_TRIM, shade::DARK, Vec3(0, clearance + 1.2f, s.front - 0.55f), Vec3(hw * 2.0f, 2.6f, 1.1f));
  p.box(SLOT_TRIM, shade::DARK, Vec3(0, clearance + 1.2f, -s.back + 0.55f), Vec3(hw * 2.0f, 2.6f, 1.1f));
  p.solid(SLOT_TRIM, shade::BLACK, body.rearPanel(-(hw - 2.4f), hw - 2.4f, clearance + 4.0f, clearance + 8.5f, 0.05f, 0.3f));
  for (float y = clearance + 4.4f; y < clearance + 8.3f; y += 0.8f)
    p.solid(SLOT_TRIM, shade::GREY, body.rearPanel(-(hw - 2.6f), hw - 2.6f, y, y + 0.3f, 0.08f, 0.3f));
  // Lamps.
  p.headLampPair(body, hw - 3.2f, hw - 0.7f, clearance + 3.0f, clearance + 4.2f);
  p.lampPair(Lamp::Signal, body.frontPanel(hw - 1.2f, hw - 0.3f, clearance + 4.4f, clearance + 5.4f, 0.06f, 0.4f));
  p.geo().headLamp = Vec3(-(hw - 1.9f), clearance + 3.6f, body.frontZ(clearance + 3.6f) + 0.15f);
  p.lampPair(Lamp::Stop, body.rearPanel(hw - 1.6f, hw - 0.3f, clearance + 4.0f, clearance + 8.0f, 0.06f, 0.4f));
  p.lampPair(Lamp::Signal, body.rearPanel(hw - 1.6f, hw - 0.3f, clearance + 8.2f, clearance + 9.4f, 0.06f, 0.4f));
  p.lamp(Lamp::HighStop, body.rearPanel(-2.0f, 2.0f, roofY - 1.3f, roofY - 0.9f, 0.06f, 0.4f));
  p.geo().tailLamp = Vec3(-(hw - 0.95f), clearance + 6.0f, body.rearZ(clearance + 6.0f) - 0.15f);
  p.geo().rearSignal = Vec3(-(hw - 0.95f), clearance + 8.8f, body.rearZ(clearance + 8.8f) - 0.15f);
  p.plate(Vec3(0, clearance + 2.9f, -s.back + 0.0f), 0.3f);
  p.plate(Vec3(0, clearance + 1.2f, s.front + 0.02f), 0.2f);
  p.mirrors(hw - 0.2f, s.halfWidth, roofY - 5.0f, s.front - 1.6f, SLOT_TRIM, shade::BLACK);
  p.boxPair(SLOT_TRIM, shade::BLACK, Vec3(s.halfWidth - 0.2f, roofY - 6.5f, s.front - 1.6f), Vec3(0.3f, 3.4f, 0.9f));
  // Wheels.
  const float r = 2.9f, w = 2.0f;
  const float wx = hw - w * 0.5f + 0.05f;
  p.wheelPair(wx, s.front - 13.0f, r, w);
  p.dualWheelPair(hw - w * 0.5f - 0.2f, -s.back + 19.0f, r, w);
  for (float z : {s.front - 13.0f, -s.back + 19.0f})
    p.solidPair(SLOT_TRIM, shade::BLACK, boxCorners(Vec3(hw - 0.2f, clearance + r * 0.7f, z), Vec3(0.42f, r * 1.4f, r * 2.4f)));
  return p.finish();
}

}  // namespace

VehicleGeometry buildVehicle(VehicleKind kind, const VehicleSize& size) {
  switch (kind) {
    case VehicleKind::Compact: return compact(size);
    case VehicleKind::Hatchback: return hatchback(size);
    case VehicleKind::Sedan: return sedan(size);
    case VehicleKind::Estate: return estate(size);
    case VehicleKind::Suv: return suv(size);
    case VehicleKind::Pickup: return pickup(size);
    case VehicleKind::Taxi: return taxi(size);
    case VehicleKind::Sports: return sports(size);
    case VehicleKind::Minibus: return minibus(size);
    case VehicleKind::Van: return van(size);
    case VehicleKind::BoxTruck: return boxTruck(size);
    case VehicleKind::ArticulatedTruck: return articulated(size);
    case VehicleKind::Bus: return bus(size);
    case VehicleKind::Ambulance: return ambulance(size);
    case VehicleKind::Police: return police(size);
  }
  return sedan(size);
}

}  // namespace assets::traffic

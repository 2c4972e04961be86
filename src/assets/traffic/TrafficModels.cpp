// The traffic vehicles, built from a few tapered solids each: a lower body, a glass
// greenhouse or a box, a roof, and panels laid on their faces (lamps, grilles, windows,
// decals). Everything that does not switch goes into one mesh with one sub-mesh per slot.
#include "assets/traffic/TrafficModels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/render/MeshBuilder.h"

namespace assets::traffic {
namespace {

using eng::Mesh;
using eng::MeshBuilder;
using eng::Vec3;
using eng::Vec4;
using Corners = std::array<Vec3, 8>;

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

Corners boxCorners(Vec3 c, Vec3 s) {
  const Vec3 h = s * 0.5f;
  return {Vec3(c.x - h.x, c.y - h.y, c.z - h.z), Vec3(c.x + h.x, c.y - h.y, c.z - h.z),
          Vec3(c.x + h.x, c.y - h.y, c.z + h.z), Vec3(c.x - h.x, c.y - h.y, c.z + h.z),
          Vec3(c.x - h.x, c.y + h.y, c.z - h.z), Vec3(c.x + h.x, c.y + h.y, c.z - h.z),
          Vec3(c.x + h.x, c.y + h.y, c.z + h.z), Vec3(c.x - h.x, c.y + h.y, c.z + h.z)};
}

// Each corner pushed away from the centre by `d` on every axis it is off-centre on.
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

Corners mirrorX(const Corners& c) {
  // Mirroring swaps left and right, so swap the corners back into the builder's order.
  auto m = [](Vec3 p) { return Vec3(-p.x, p.y, p.z); };
  return {m(c[1]), m(c[0]), m(c[3]), m(c[2]), m(c[5]), m(c[4]), m(c[7]), m(c[6])};
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Narrows the front (or rear) end of a solid in plan: rounder noses and tails.
Corners taperEnd(Corners c, bool front, float d) {
  for (int i : front ? std::array<int, 4>{2, 3, 6, 7} : std::array<int, 4>{0, 1, 4, 5})
    c[static_cast<size_t>(i)].x += c[static_cast<size_t>(i)].x > 0.0f ? -d : d;
  return c;
}

// A solid between a bottom and a top rectangle, both centred on X = 0: a body section, a
// greenhouse, a box. The helpers give the faces' positions at a height and build panels that
// lie on them.
struct Hull {
  float hwB = 5.0f, hwT = 5.0f;  // half widths at the bottom and at the top
  float zB0 = -10.0f, zB1 = 10.0f;  // bottom rear and front
  float zT0 = -10.0f, zT1 = 10.0f;  // top rear and front
  float y0 = 0.0f;
  float yTopBack = 5.0f, yTopFront = 5.0f;

  float top() const { return std::max(yTopBack, yTopFront); }
  float side(float y) const { return lerp(hwB, hwT, (y - y0) / (top() - y0)); }
  float frontZ(float y) const { return lerp(zB1, zT1, (y - y0) / (yTopFront - y0)); }
  float rearZ(float y) const { return lerp(zB0, zT0, (y - y0) / (yTopBack - y0)); }

  Corners corners() const {
    return {Vec3(-hwB, y0, zB0),       Vec3(hwB, y0, zB0),        Vec3(hwB, y0, zB1),
            Vec3(-hwB, y0, zB1),       Vec3(-hwT, yTopBack, zT0), Vec3(hwT, yTopBack, zT0),
            Vec3(hwT, yTopFront, zT1), Vec3(-hwT, yTopFront, zT1)};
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

// Collects the vehicle's pieces slot by slot.
class Parts {
 public:
  Parts() {
    for (auto& m : slots_) m = std::make_shared<Mesh>();
    geo_.stop = std::make_shared<Mesh>();
    geo_.signalLeft = std::make_shared<Mesh>();
    geo_.signalRight = std::make_shared<Mesh>();
    geo_.sirenLeft = std::make_shared<Mesh>();
    geo_.sirenRight = std::make_shared<Mesh>();
    geo_.sirenLeftAlt = std::make_shared<Mesh>();
  }

  MeshBuilder in(Slot s, Vec4 colour) {
    MeshBuilder b(*slots_[s]);
    b.color(colour);
    return b;
  }
  void solid(Slot s, Vec4 colour, const Corners& c) { in(s, colour).hexahedron(c.data()); }
  void solidPair(Slot s, Vec4 colour, const Corners& right) {
    solid(s, colour, right);
    solid(s, colour, mirrorX(right));
  }
  void box(Slot s, Vec4 colour, Vec3 centre, Vec3 size) { in(s, colour).box(centre, size); }
  void boxPair(Slot s, Vec4 colour, Vec3 rightCentre, Vec3 size) {
    box(s, colour, rightCentre, size);
    box(s, colour, Vec3(-rightCentre.x, rightCentre.y, rightCentre.z), size);
  }

  // A lamp on the body; brake lamps and signals also get their lit overlay.
  void lamp(Lamp kind, const Corners& c) {
    solid(SLOT_LAMPS, offColour(kind), c);
    const Corners lit = grown(c, kGlowGrow);
    if (kind == Lamp::Stop || kind == Lamp::HighStop)
      MeshBuilder(*geo_.stop).color(lampColor::STOP_ON).hexahedron(lit.data());
    if (kind == Lamp::Signal) {
      const bool left = (c[0].x + c[1].x) < 0.0f;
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

  // Side mirror on both sides reaching out to `reach` from `fromX`.
  void mirrors(float fromX, float reach, float y, float z, Slot s = SLOT_PAINT, Vec4 c = shade::PAINT) {
    const float w = reach - fromX;
    boxPair(s, c, Vec3(fromX + w * 0.5f, y, z), Vec3(w, 1.1f, 1.3f));
  }

  // Siren lenses: off colours on the body, lit copies around the lens centres.
  void sirenPair(Vec3 rightCentre, Vec3 size, bool police) {
    const Vec3 leftCentre(-rightCentre.x, rightCentre.y, rightCentre.z);
    solid(SLOT_LAMPS, lampColor::SIREN_RED_OFF, boxCorners(leftCentre, size));
    solid(SLOT_LAMPS, lampColor::SIREN_BLUE_OFF, boxCorners(rightCentre, size));
    const Vec3 lit = size + Vec3(2 * kGlowGrow);
    MeshBuilder(*geo_.sirenLeft).color(lampColor::SIREN_RED_ON).box(Vec3(0.0f), lit);
    MeshBuilder(*geo_.sirenRight).color(lampColor::SIREN_BLUE_ON).box(Vec3(0.0f), lit);
    if (police) MeshBuilder(*geo_.sirenLeftAlt).color(lampColor::SIREN_BLUE_ON).box(Vec3(0.0f), lit);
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
    auto body = std::make_shared<Mesh>();
    body->name = "traffic body";
    for (int s = 0; s < SLOT_COUNT; ++s) {
      Mesh::SubMesh sub;
      sub.firstIndex = static_cast<uint32_t>(body->indices.size());
      eng::appendMesh(*body, *slots_[s]);
      sub.indexCount = static_cast<uint32_t>(body->indices.size()) - sub.firstIndex;
      body->submeshes.push_back(sub);
    }
    body->recalculateBounds();
    geo_.body = body;
    geo_.roofY = body->bounds.max.y;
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

  std::array<std::shared_ptr<Mesh>, SLOT_COUNT> slots_;
  VehicleGeometry geo_;
};

// ---- Cars: lower body in three sections, greenhouse, roof --------------------------------

enum class TailStyle { Blocks, Vertical, Round, Bar };

struct CarShape {
  VehicleSize size;
  float clear = 1.7f;   // underside of the body
  float belt = 6.7f;    // shoulder line along the cabin
  float noseY = 5.7f;   // top of the nose
  float tailY = 6.6f;   // top of the tail
  float roofY = 9.8f;
  float wsBase = 5.0f, wsTop = 1.5f;    // windscreen: base and top (z)
  float rsTop = -7.0f, rsBase = -9.6f;  // rear screen: top and base (z)
  float glassInset = 1.4f;              // roof side inset from the body side
  float tailInset = 0.35f;              // rear face behind the bumper
  float wheelR = 2.35f, wheelW = 2.0f;
  float frontOverhang = 3.3f, rearOverhang = 3.6f;  // axle to bumper, beyond the radius
  TailStyle tail = TailStyle::Blocks;
  bool paintedBumpers = true;  // else dark plastic
  Vec4 bumper = shade::DARK;
  float plan = 0.55f;          // nose and tail narrowing in plan
  bool cladding = false;
  bool roofRails = false;
  bool bPillar = true;
  int doors = 4;             // door shut lines on each side: 2 or 4 (0: none)
  float grilleWidth = 0.0f;  // 0: between the headlamps
};

// The car's pieces, for the models that add to them.
struct CarBody {
  Hull nose, middle, tail, glass;
  float front = 0.0f, back = 0.0f, hw = 0.0f;
};

CarBody carBody(Parts& p, const CarShape& c) {
  CarBody b;
  const float front = c.size.front, back = c.size.back, hw = c.size.bodyHalfWidth;
  b.front = front;
  b.back = back;
  b.hw = hw;
  const float taper = 0.35f;

  b.nose = Hull{hw, hw - taper, c.wsBase, front - 0.35f, c.wsBase, front - 1.5f, c.clear, c.belt, c.noseY};
  b.middle = Hull{hw, hw - taper, c.rsBase, c.wsBase, c.rsBase, c.wsBase, c.clear, c.belt, c.belt};
  b.tail = Hull{hw, hw - taper, -back + c.tailInset, c.rsBase, -back + c.tailInset + 0.6f, c.rsBase,
                c.clear, c.tailY, c.belt};
  p.solid(SLOT_PAINT, shade::PAINT, taperEnd(b.nose.corners(), true, c.plan));
  p.solid(SLOT_PAINT, shade::PAINT, b.middle.corners());
  p.solid(SLOT_PAINT, shade::PAINT, taperEnd(b.tail.corners(), false, c.plan * 0.6f));

  // Greenhouse and roof.
  const float gTop = c.roofY - 0.45f;
  b.glass = Hull{hw - taper - 0.12f, hw - c.glassInset, c.rsBase, c.wsBase, c.rsTop, c.wsTop,
                 c.belt - 0.05f, gTop, gTop};
  p.solid(SLOT_GLASS, shade::GLASS, b.glass.corners());
  const float rw = hw - c.glassInset;
  p.solid(SLOT_PAINT, shade::PAINT,
          Hull{rw + 0.1f, rw - 0.35f, c.rsTop - 0.2f, c.wsTop + 0.2f, c.rsTop + 0.35f, c.wsTop - 0.45f,
               gTop - 0.05f, c.roofY, c.roofY}
              .corners());
  if (c.bPillar) {
    const float zp = (c.rsTop + c.wsTop) * 0.5f - 0.6f;
    p.solid(SLOT_PAINT, shade::PAINT, b.glass.band(zp - 0.45f, zp + 0.45f, c.belt, gTop, 0.06f));
  }
  // Door shut lines and handles on the sides.
  if (c.doors > 0) {
    const float zp = (c.rsTop + c.wsTop) * 0.5f - 0.6f;
    std::vector<float> lines = {c.wsBase - 0.6f, zp};
    if (c.doors == 4) lines.push_back(c.rsBase + 0.9f);
    for (float z : lines)
      p.solidPair(SLOT_TRIM, shade::DARK, b.middle.sidePanel(z - 0.08f, z + 0.08f, c.clear + 0.5f, c.belt - 0.05f, 0.02f, 0.2f));
    for (size_t i = 0; i + 1 < lines.size(); ++i)
      p.solidPair(SLOT_TRIM, shade::GREY,
                  b.middle.sidePanel(lines[i + 1] + 0.5f, lines[i + 1] + 1.3f, c.belt - 1.0f, c.belt - 0.7f, 0.06f, 0.2f));
  }
  if (c.roofRails) {
    p.boxPair(SLOT_TRIM, shade::DARK, Vec3(rw - 0.55f, c.roofY + 0.35f, (c.rsTop + c.wsTop) * 0.5f),
              Vec3(0.4f, 0.55f, (c.wsTop - c.rsTop) - 0.6f));
  }
  p.mirrors(hw - 0.5f, c.size.halfWidth, c.belt + 0.8f, c.wsBase - 0.9f);

  // Wheels: their outer faces just proud of the body sides.
  const float axleF = front - c.wheelR - c.frontOverhang;
  const float axleR = -back + c.wheelR + c.rearOverhang;
  const float wx = hw - c.wheelW * 0.5f + 0.08f;
  p.wheelPair(wx, axleF, c.wheelR, c.wheelW);
  p.wheelPair(wx, axleR, c.wheelR, c.wheelW);
  // Dark wheel wells so that the tyres do not seem glued to the paint.
  for (float z : {axleF, axleR})
    p.solidPair(SLOT_TRIM, shade::BLACK,
                boxCorners(Vec3(hw - 0.15f, c.clear + c.wheelR * 0.67f, z),
                           Vec3(0.42f, c.wheelR * 1.35f, c.wheelR * 2.3f)));

  // Bumpers with a dark lip under them.
  const float bumperTop = c.clear + 1.9f;
  const Slot bumperSlot = c.paintedBumpers ? SLOT_PAINT : SLOT_TRIM;
  const Vec4 bumperShade = c.paintedBumpers ? shade::PAINT : c.bumper;
  for (bool atFront : {false, true}) {
    const float z = atFront ? front - 0.8f : -back + 0.8f;
    const Vec3 size(hw * 2.0f + 0.12f, bumperTop - c.clear + 0.1f, 1.6f);
    p.solid(bumperSlot, bumperShade,
            taperEnd(boxCorners(Vec3(0, (c.clear - 0.1f + bumperTop) * 0.5f, z), size), atFront, c.plan * (atFront ? 1.0f : 0.6f)));
    p.solid(SLOT_TRIM, shade::BLACK,
            taperEnd(boxCorners(Vec3(0, c.clear - 0.25f, z - (atFront ? 0.15f : -0.15f)), Vec3(hw * 2.0f - 0.6f, 0.5f, 1.5f)),
                     atFront, c.plan));
  }
  if (c.cladding) {
    p.box(SLOT_TRIM, shade::DARK, Vec3(0, c.clear + 0.6f, (front - back) * 0.5f),
          Vec3(hw * 2.0f + 0.12f, 1.3f, front + back - 2.4f));
  }
  // Under-tray between the wheels (seen from a low front or rear view).
  p.box(SLOT_TRIM, shade::BLACK, Vec3(0, c.clear * 0.6f, (front - back) * 0.5f),
        Vec3(hw * 2.0f - 2.0f, c.clear * 0.5f, front + back - 3.0f));

  // Front: headlamps, grille, signals, plate.
  const float headTop = c.noseY - 0.35f, headBottom = c.noseY - 1.55f;
  p.headLampPair(b.nose, hw - 3.0f, hw - 0.6f, headBottom, headTop);
  const float gw = c.grilleWidth > 0.0f ? c.grilleWidth : hw - 3.15f;
  p.solid(SLOT_TRIM, shade::BLACK, b.nose.frontPanel(-gw, gw, bumperTop - 0.1f, headTop - 0.2f, 0.05f, 0.5f));
  p.lampPair(Lamp::Signal, boxCorners(Vec3(hw - 1.0f, bumperTop - 0.7f, front + 0.02f), Vec3(1.3f, 0.55f, 0.3f)));
  p.box(SLOT_TRIM, shade::PLATE, Vec3(0, c.clear + 0.9f, front + 0.04f), Vec3(3.4f, 1.0f, 0.2f));
  p.geo().headLamp = Vec3(-(hw - 1.7f), (headTop + headBottom) * 0.5f, b.nose.frontZ(c.noseY - 0.9f) + 0.1f);

  // Rear: lamps by style, plate, exhaust.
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
      break;  // the model places its own
  }
  p.box(SLOT_TRIM, shade::PLATE, Vec3(0, bumperTop + 0.75f, t.rearZ(bumperTop + 0.75f) - 0.06f),
        Vec3(3.4f, 1.0f, 0.22f));
  p.in(SLOT_TRIM, shade::DARK)
      .cylinder(Vec3(hw - 2.2f, c.clear - 0.15f, -back + 0.4f), Vec3(0, 0, 1), 0.36f, 1.0f, 8, true);
  return b;
}

// High-mounted brake lamp at the top of the rear screen.
void highStop(Parts& p, const CarShape& c, float width = 2.4f) {
  const float y = c.roofY - 0.6f;
  const float z = c.rsTop - 0.15f;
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
  c.clear = 1.5f;
  c.belt = 6.5f;
  c.noseY = 5.6f;
  c.tailY = 6.5f;
  c.roofY = 10.4f;
  c.wsBase = 5.0f;
  c.wsTop = 1.0f;
  c.rsTop = -9.6f;
  c.rsBase = -11.0f;
  c.glassInset = 1.2f;
  c.wheelR = 2.1f;
  c.wheelW = 1.8f;
  c.frontOverhang = 2.0f;
  c.rearOverhang = 1.9f;
  c.tail = TailStyle::Vertical;
  c.bumper = shade::GREY;
  c.doors = 2;
  carBody(p, c);
  highStop(p, c, 1.8f);
  // Two-tone: a white roof cap.
  const float rw = s.bodyHalfWidth - c.glassInset;
  p.box(SLOT_TRIM, shade::WHITE, Vec3(0, c.roofY + 0.08f, (c.rsTop + c.wsTop) * 0.5f),
        Vec3(rw * 2.0f - 1.0f, 0.2f, (c.wsTop - c.rsTop) - 1.2f));
  return p.finish();
}

VehicleGeometry hatchback(const VehicleSize& s) {
  Parts p;
  CarShape c;
  c.size = s;
  c.clear = 1.6f;
  c.belt = 6.8f;
  c.noseY = 5.6f;
  c.tailY = 6.8f;
  c.roofY = 9.9f;
  c.wsBase = 4.6f;
  c.wsTop = 0.4f;
  c.rsTop = -10.4f;
  c.rsBase = -12.2f;
  c.wheelR = 2.25f;
  c.frontOverhang = 2.6f;
  c.rearOverhang = 2.4f;
  c.tail = TailStyle::Vertical;
  carBody(p, c);
  highStop(p, c, 2.0f);
  // Roof spoiler over the hatch glass.
  const float rw = s.bodyHalfWidth - c.glassInset;
  p.solid(SLOT_PAINT, shade::PAINT,
          Hull{rw, rw - 0.2f, c.rsTop - 0.9f, c.rsTop + 0.4f, c.rsTop - 1.1f, c.rsTop + 0.2f, c.roofY - 0.25f,
               c.roofY + 0.15f, c.roofY + 0.15f}
              .corners());
  return p.finish();
}

VehicleGeometry estate(const VehicleSize& s) {
  Parts p;
  CarShape c;
  c.size = s;
  c.clear = 1.8f;
  c.belt = 7.1f;
  c.tailY = 7.1f;
  c.roofY = 10.1f;
  c.wsBase = 5.0f;
  c.wsTop = 1.2f;
  c.rsTop = -14.2f;
  c.rsBase = -14.9f;
  c.tail = TailStyle::Vertical;
  c.roofRails = true;
  CarBody b = carBody(p, c);
  // D pillar: the tail of the long roof in paint.
  p.solid(SLOT_PAINT, shade::PAINT, b.glass.band(-14.2f, -12.4f, c.belt, c.roofY - 0.45f, 0.06f));
  highStop(p, c, 2.6f);
  return p.finish();
}

VehicleGeometry suv(const VehicleSize& s) {
  Parts p;
  CarShape c;
  c.size = s;
  c.clear = 2.7f;
  c.belt = 8.6f;
  c.noseY = 7.7f;
  c.tailY = 8.6f;
  c.roofY = 12.3f;
  c.wsBase = 4.8f;
  c.wsTop = 1.4f;
  c.rsTop = -12.5f;
  c.rsBase = -13.1f;
  c.glassInset = 1.25f;
  c.tailInset = 1.7f;  // room for the spare wheel
  c.wheelR = 2.9f;
  c.wheelW = 2.4f;
  c.frontOverhang = 2.6f;
  c.rearOverhang = 2.0f;
  c.tail = TailStyle::Vertical;
  c.cladding = true;
  c.roofRails = true;
  c.grilleWidth = 3.1f;
  carBody(p, c);
  highStop(p, c, 2.6f);
  // Spare wheel on the tailgate, with a paint cover ring.
  const float zw = -s.back + 0.95f;
  p.in(SLOT_TRIM, shade::TYRE).cylinder(Vec3(0, 6.4f, zw), Vec3(0, 0, 1), 2.5f, 1.3f, 16, true);
  p.in(SLOT_PAINT, shade::PAINT).disc(Vec3(0, 6.4f, zw - 0.68f), Vec3(0, 0, -1), 1.9f, 0.0f, 16);
  // Skid plate.
  p.box(SLOT_TRIM, shade::SILVER, Vec3(0, c.clear + 0.2f, s.front - 0.7f), Vec3(5.0f, 0.6f, 1.3f));
  return p.finish();
}

VehicleGeometry pickup(const VehicleSize& s) {
  Parts p;
  CarShape c;
  c.size = s;
  c.clear = 2.8f;
  c.belt = 8.4f;
  c.noseY = 7.9f;
  c.tailY = 8.4f;
  c.roofY = 12.4f;
  c.wsBase = 6.0f;
  c.wsTop = 2.6f;
  c.rsTop = -3.2f;
  c.rsBase = -3.5f;
  c.glassInset = 1.1f;
  c.wheelR = 3.0f;
  c.wheelW = 2.4f;
  c.frontOverhang = 2.4f;
  c.rearOverhang = 3.0f;
  c.tail = TailStyle::Vertical;
  c.bPillar = false;
  c.doors = 2;
  c.bumper = shade::SILVER;
  c.grilleWidth = 3.2f;
  carBody(p, c);
  // The bed: its dark opening over the tail section, with rims along the walls.
  const float hw = s.bodyHalfWidth;
  const float bedMid = (-s.back + c.rsBase) * 0.5f + 0.45f, bedLen = (c.rsBase + s.back) - 2.4f;
  p.box(SLOT_TRIM, shade::DARK, Vec3(0, c.tailY + 0.05f, bedMid), Vec3(hw * 2.0f - 1.3f, 0.12f, bedLen));
  p.boxPair(SLOT_TRIM, shade::DARK, Vec3(hw - 0.3f, c.tailY + 0.1f, bedMid - 0.05f), Vec3(0.5f, 0.2f, bedLen + 1.3f));
  p.box(SLOT_TRIM, shade::DARK, Vec3(0, c.tailY + 0.1f, -s.back + 1.05f), Vec3(hw * 2.0f - 0.6f, 0.2f, 0.5f));
  // Headache rack behind the cab: two posts and a bar.
  const float rackZ = c.rsBase - 1.1f;
  p.boxPair(SLOT_TRIM, shade::BLACK, Vec3(hw - 0.8f, (c.belt + c.roofY - 0.5f) * 0.5f, rackZ),
            Vec3(0.45f, c.roofY - 0.5f - c.belt, 0.45f));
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
  const float y0 = c.belt - 1.4f, y1 = c.belt - 0.75f;
  int i = 0;
  for (float z = c.rsBase + 0.3f; z + 0.9f < c.wsBase; z += 0.9f, ++i) {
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
  c.bumper = shade::BLACK;
  const CarBody b = carBody(p, c);
  highStop(p, c);
  // White doors on the dark paint, and a blue line through them.
  const Hull& mid = b.middle;
  p.solidPair(SLOT_TRIM, shade::WHITE, mid.sidePanel(c.rsBase + 0.6f, c.wsBase - 0.4f, c.clear + 0.8f, c.belt - 0.1f, 0.05f, 0.2f));
  p.solidPair(SLOT_TRIM, shade::BLUE, mid.sidePanel(c.rsBase + 0.6f, c.wsBase - 0.4f, c.clear + 2.4f, c.clear + 3.0f, 0.08f, 0.2f));
  // Light bar across the roof.
  const float z = -1.8f;
  p.box(SLOT_TRIM, shade::BLACK, Vec3(0, c.roofY + 0.25f, z), Vec3(7.0f, 0.5f, 1.6f));
  p.box(SLOT_TRIM, shade::SILVER, Vec3(0, c.roofY + 0.75f, z), Vec3(1.2f, 0.6f, 1.4f));
  p.sirenPair(Vec3(2.0f, c.roofY + 0.8f, z), Vec3(2.8f, 0.7f, 1.4f), true);
  // Push bar in front of the grille.
  p.box(SLOT_TRIM, shade::BLACK, Vec3(0, c.clear + 2.4f, s.front - 0.45f), Vec3(5.0f, 2.6f, 0.6f));
  return p.finish();
}

VehicleGeometry sports(const VehicleSize& s) {
  Parts p;
  CarShape c;
  c.size = s;
  c.clear = 1.1f;
  c.belt = 5.4f;
  c.noseY = 3.9f;
  c.tailY = 5.5f;
  c.roofY = 7.7f;
  c.wsBase = 3.6f;
  c.wsTop = -2.2f;
  c.rsTop = -5.4f;
  c.rsBase = -10.8f;
  c.glassInset = 1.9f;
  c.wheelR = 2.4f;
  c.wheelW = 2.5f;
  c.frontOverhang = 3.0f;
  c.rearOverhang = 2.6f;
  c.tail = TailStyle::Round;
  c.bumper = shade::BLACK;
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
  p.box(SLOT_TRIM, shade::BLACK, Vec3(0, c.clear + 0.1f, -s.back + 0.7f), Vec3(hw * 2.0f - 3.0f, 0.7f, 1.4f));
  for (float x : {-0.9f, 0.9f})
    p.in(SLOT_TRIM, shade::CHROME).cylinder(Vec3(x, c.clear + 0.35f, -s.back + 0.35f), Vec3(0, 0, 1), 0.42f, 0.7f, 10, true);
  // Rear wing on two posts.
  p.boxPair(SLOT_TRIM, shade::BLACK, Vec3(2.6f, c.tailY + 0.6f, -s.back + 2.6f), Vec3(0.3f, 1.3f, 0.8f));
  p.solid(SLOT_TRIM, shade::BLACK, Hull{hw - 0.3f, hw - 0.3f, -s.back + 1.1f, -s.back + 3.6f, -s.back + 1.1f,
                                        -s.back + 3.0f, c.tailY + 1.2f, c.tailY + 1.55f, c.tailY + 1.7f}
                                       .corners());
  // Side intakes ahead of the rear wheels.
  p.solidPair(SLOT_TRIM, shade::BLACK, b.middle.sidePanel(-8.6f, -5.6f, c.clear + 1.2f, c.belt - 1.0f, 0.05f, 0.3f));
  // Bonnet vents.
  p.boxPair(SLOT_TRIM, shade::BLACK, Vec3(2.0f, c.belt - 0.55f, 8.6f), Vec3(1.6f, 0.1f, 2.6f));
  return p.finish();
}

// ---- One-box vehicles: a short nose and a tall raked box ---------------------------------

struct BoxShape {
  VehicleSize size;
  float clear = 1.9f;
  float roofY = 15.5f;
  float noseLength = 4.5f;   // bonnet ahead of the windscreen base
  float noseY = 7.2f;
  float rake = 4.0f;         // windscreen base to top, along Z
  float wheelR = 2.5f, wheelW = 2.2f;
  float frontOverhang = 2.5f, rearOverhang = 3.0f;
  float topInset = 0.6f;
};

struct BoxBody {
  Hull nose, box;
  float front = 0.0f, back = 0.0f, hw = 0.0f;
  float wsBaseZ = 0.0f;  // windscreen base
};

BoxBody boxBody(Parts& p, const BoxShape& c, bool sideWindows) {
  BoxBody b;
  const float front = c.size.front, back = c.size.back, hw = c.size.bodyHalfWidth;
  b.front = front;
  b.back = back;
  b.hw = hw;
  b.wsBaseZ = front - c.noseLength;
  // The box's front face runs through the windscreen base and top, down to the road.
  const float slope = c.rake / (c.roofY - 0.3f - c.noseY);
  const float zAtClear = b.wsBaseZ + slope * (c.noseY - c.clear);
  b.box = Hull{hw, hw - c.topInset, -back + 0.35f, zAtClear, -back + 0.6f, b.wsBaseZ - c.rake - slope * 0.3f,
               c.clear, c.roofY, c.roofY};
  b.nose = Hull{hw - 0.1f, hw - 0.5f, b.wsBaseZ - 1.0f, front - 0.35f, b.wsBaseZ - 1.0f, front - 1.2f,
                c.clear, c.noseY, c.noseY - 0.5f};
  p.solid(SLOT_PAINT, shade::PAINT, b.box.corners());
  p.solid(SLOT_PAINT, shade::PAINT, b.nose.corners());

  // Windscreen and front side windows.
  const float wsTopY = c.roofY - 1.0f;
  p.solid(SLOT_GLASS, shade::GLASS,
          b.box.frontPanel(-(b.box.side(c.noseY) - 0.6f), b.box.side(c.noseY) - 0.6f, c.noseY + 0.3f, wsTopY,
                           0.06f, 0.3f));
  const float winLow = c.noseY + 1.0f;
  const float cabBack = b.box.frontZ(winLow) - 7.0f;
  p.solid(SLOT_GLASS, shade::GLASS, b.box.band(cabBack, b.box.frontZ(wsTopY) - 0.45f, winLow, wsTopY, 0.05f));
  if (sideWindows) {
    // Passenger windows, three panes with paint pillars between.
    const float z0 = -back + 3.0f, z1 = cabBack - 0.9f;
    const float pane = (z1 - z0) / 3.0f;
    for (int i = 0; i < 3; ++i)
      p.solid(SLOT_GLASS, shade::GLASS, b.box.band(z0 + pane * i + 0.45f, z0 + pane * (i + 1) - 0.45f, winLow, wsTopY, 0.05f));
  }
  p.mirrors(hw - 0.3f, c.size.halfWidth, winLow + 0.4f, b.box.frontZ(winLow) - 0.6f, SLOT_TRIM, shade::BLACK);

  // Wheels and wells.
  const float axleF = front - c.wheelR - c.frontOverhang;
  const float axleR = -back + c.wheelR + c.rearOverhang;
  const float wx = hw - c.wheelW * 0.5f + 0.08f;
  p.wheelPair(wx, axleF, c.wheelR, c.wheelW);
  p.wheelPair(wx, axleR, c.wheelR, c.wheelW);
  for (float z : {axleF, axleR})
    p.solidPair(SLOT_TRIM, shade::BLACK,
                boxCorners(Vec3(hw - 0.2f, c.clear + c.wheelR * 0.55f, z), Vec3(0.42f, c.wheelR * 1.1f, c.wheelR * 2.3f)));
  p.box(SLOT_TRIM, shade::BLACK, Vec3(0, c.clear * 0.6f, (front - back) * 0.5f),
        Vec3(hw * 2.0f - 2.0f, c.clear * 0.5f, front + back - 3.0f));

  // Bumpers.
  const float bumperTop = c.clear + 2.0f;
  for (float z : {-back + 0.8f, front - 0.8f})
    p.box(SLOT_TRIM, shade::DARK, Vec3(0, (c.clear - 0.5f + bumperTop) * 0.5f, z),
          Vec3(hw * 2.0f + 0.1f, bumperTop - c.clear + 0.5f, 1.6f));

  // Front lamps and grille.
  const float headTop = c.noseY - 0.45f, headBottom = c.noseY - 1.8f;
  p.headLampPair(b.nose, hw - 3.2f, hw - 0.8f, headBottom, headTop);
  p.solid(SLOT_TRIM, shade::BLACK, b.nose.frontPanel(-(hw - 3.35f), hw - 3.35f, bumperTop, headTop, 0.05f, 0.5f));
  p.lampPair(Lamp::Signal, boxCorners(Vec3(hw - 1.1f, bumperTop - 0.7f, front + 0.02f), Vec3(1.4f, 0.6f, 0.3f)));
  p.box(SLOT_TRIM, shade::PLATE, Vec3(0, c.clear + 0.9f, front + 0.04f), Vec3(3.4f, 1.0f, 0.2f));
  p.geo().headLamp = Vec3(-(hw - 1.95f), (headTop + headBottom) * 0.5f, b.nose.frontZ(headTop) + 0.1f);

  // Rear: tall lamps at the corners, plate, door line.
  const Hull& t = b.box;
  const float low = bumperTop + 0.2f;
  p.lampPair(Lamp::Stop, t.rearPanel(hw - 1.5f, hw - 0.25f, low + 1.1f, low + 4.0f, 0.06f, 0.5f));
  p.lampPair(Lamp::Signal, t.rearPanel(hw - 1.5f, hw - 0.25f, low, low + 1.05f, 0.06f, 0.5f));
  p.lamp(Lamp::HighStop, t.rearPanel(-1.3f, 1.3f, c.roofY - 0.8f, c.roofY - 0.45f, 0.06f, 0.5f));
  p.geo().tailLamp = Vec3(-(hw - 0.9f), low + 2.5f, t.rearZ(low + 2.5f) - 0.1f);
  p.geo().rearSignal = Vec3(-(hw - 0.9f), low + 0.5f, t.rearZ(low) - 0.1f);
  p.box(SLOT_TRIM, shade::PLATE, Vec3(0, bumperTop + 0.7f, t.rearZ(bumperTop + 0.7f) - 0.06f), Vec3(3.4f, 1.0f, 0.22f));
  p.solid(SLOT_TRIM, shade::DARK, t.rearPanel(-0.08f, 0.08f, bumperTop + 1.6f, c.roofY - 1.2f, 0.03f, 0.3f));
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
  c.wheelR = 2.6f;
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
  c.wheelR = 2.7f;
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
Hull truckCab(Parts& p, float front, float length, float hw, float clear, float roofY) {
  const Hull cab{hw, hw - 0.4f, front - length, front - 0.6f, front - length, front - 1.6f, clear, roofY, roofY};
  p.solid(SLOT_PAINT, shade::PAINT, cab.corners());
  const float wsLow = roofY * 0.55f;
  p.solid(SLOT_GLASS, shade::GLASS, cab.frontPanel(-(hw - 0.8f), hw - 0.8f, wsLow, roofY - 1.6f, 0.06f, 0.3f));
  p.solid(SLOT_GLASS, shade::GLASS, cab.band(front - 7.0f, cab.frontZ(roofY - 1.6f) - 0.5f, wsLow, roofY - 1.6f, 0.05f));
  p.solid(SLOT_TRIM, shade::DARK, cab.frontPanel(-(hw - 2.0f), hw - 2.0f, clear + 3.2f, wsLow - 1.2f, 0.05f, 0.4f));
  for (float y = clear + 3.6f; y < wsLow - 1.4f; y += 0.9f)
    p.solid(SLOT_TRIM, shade::CHROME, cab.frontPanel(-(hw - 2.2f), hw - 2.2f, y, y + 0.3f, 0.1f, 0.3f));
  // Bumper with the head lamps in it.
  p.box(SLOT_TRIM, shade::GREY, Vec3(0, clear + 1.4f, front - 0.6f), Vec3(hw * 2.0f, 2.8f, 1.2f));
  p.lampPair(Lamp::Head, boxCorners(Vec3(hw - 2.0f, clear + 1.7f, front + 0.05f), Vec3(2.6f, 1.1f, 0.3f)));
  p.lampPair(Lamp::Signal, boxCorners(Vec3(hw - 0.6f, clear + 1.7f, front + 0.05f), Vec3(0.8f, 1.1f, 0.3f)));
  p.geo().headLamp = Vec3(-(hw - 2.0f), clear + 1.7f, front + 0.25f);
  // Clearance lamps over the windscreen.
  for (float x : {-3.0f, -1.5f, 0.0f, 1.5f, 3.0f})
    p.lamp(Lamp::Marker, boxCorners(Vec3(x, roofY - 0.7f, cab.frontZ(roofY - 0.7f) + 0.1f), Vec3(0.6f, 0.35f, 0.3f)));
  p.mirrors(hw - 0.2f, hw + 0.55f, wsLow + 1.0f, front - 2.2f, SLOT_TRIM, shade::BLACK);
  p.boxPair(SLOT_TRIM, shade::BLACK, Vec3(hw + 0.4f, wsLow + 1.0f, front - 2.2f), Vec3(0.3f, 3.4f, 1.0f));
  // Steps under the doors.
  p.boxPair(SLOT_TRIM, shade::DARK, Vec3(hw - 0.7f, clear + 0.3f, front - 4.5f), Vec3(1.5f, 0.5f, 3.2f));
  return cab;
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
  p.box(SLOT_TRIM, shade::PLATE, Vec3(0, barY + 1.2f, -back + 0.25f), Vec3(3.4f, 1.0f, 0.3f));
  const float top = box.top();
  if (shutter) {
    p.solid(SLOT_TRIM, shade::SILVER, box.rearPanel(-(hw - 1.0f), hw - 1.0f, box.y0 + 0.5f, top - 1.6f, 0.03f, 0.3f));
    for (float y = box.y0 + 1.4f; y < top - 2.0f; y += 1.5f)
      p.solid(SLOT_TRIM, shade::GREY, box.rearPanel(-(hw - 1.0f), hw - 1.0f, y, y + 0.2f, 0.06f, 0.3f));
  } else {
    p.solid(SLOT_TRIM, shade::GREY, box.rearPanel(-0.1f, 0.1f, box.y0 + 0.4f, top - 0.4f, 0.03f, 0.3f));
    for (float x : {-3.4f, -1.0f, 1.0f, 3.4f})
      p.solid(SLOT_TRIM, shade::SILVER, box.rearPanel(x - 0.12f, x + 0.12f, box.y0 + 0.8f, top - 0.8f, 0.08f, 0.3f));
  }
  // Contour tape along the bottom edge.
  for (int i = 0; i < 8; ++i) {
    const float x0 = -(hw - 0.2f) + i * (hw - 0.2f) * 0.25f;
    p.solid(SLOT_TRIM, i % 2 ? shade::WHITE : shade::RED,
            box.rearPanel(x0, x0 + (hw - 0.2f) * 0.25f - 0.05f, box.y0 + 0.1f, box.y0 + 0.5f, 0.05f, 0.3f));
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

VehicleGeometry boxTruck(const VehicleSize& s) {
  Parts p;
  const float hwCab = s.bodyHalfWidth - 0.3f, hw = s.bodyHalfWidth;
  const float clear = 2.2f, cabRoof = 19.0f, cabLen = 13.0f;
  truckCab(p, s.front, cabLen, hwCab, clear, cabRoof);
  p.mirrors(hwCab - 0.2f, s.halfWidth, cabRoof * 0.55f + 1.0f, s.front - 2.2f, SLOT_TRIM, shade::BLACK);
  // Chassis and the box.
  const float boxFront = s.front - cabLen - 0.6f;
  p.box(SLOT_TRIM, shade::DARK, Vec3(0, clear + 0.8f, (boxFront - s.back) * 0.5f), Vec3(hw * 2.0f - 5.0f, 1.6f, boxFront + s.back));
  const Hull box{hw, hw, -s.back + 0.6f, boxFront, -s.back + 0.6f, boxFront, 4.2f, 24.5f, 24.5f};
  p.solid(SLOT_TRIM, shade::CARGO, box.corners());
  p.solid(SLOT_TRIM, shade::GREY, box.band(-s.back + 0.6f, boxFront, 4.2f, 4.9f, 0.04f));
  p.solid(SLOT_PAINT, shade::PAINT, box.band(-s.back + 2.0f, boxFront - 1.0f, 7.0f, 8.4f, 0.05f));
  // Wind deflector on the cab roof.
  p.solid(SLOT_PAINT, shade::PAINT, Hull{hwCab - 0.5f, hwCab - 1.2f, s.front - cabLen + 0.2f, s.front - 4.0f,
                                         s.front - cabLen + 0.2f, s.front - cabLen + 2.6f, cabRoof - 0.1f,
                                         24.0f, 24.0f}
                                        .corners());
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
  const float clear = 2.6f, cabRoof = 22.0f, cabLen = 15.0f;
  truckCab(p, s.front, cabLen, hwCab, clear, cabRoof);
  p.mirrors(hwCab - 0.2f, s.halfWidth, cabRoof * 0.55f + 1.0f, s.front - 2.2f, SLOT_TRIM, shade::BLACK);
  // Roof fairing up to the trailer's height and side fairings.
  p.solid(SLOT_PAINT, shade::PAINT, Hull{hwCab - 0.3f, hwCab - 0.9f, s.front - cabLen + 0.2f, s.front - 4.5f,
                                         s.front - cabLen + 0.2f, s.front - cabLen + 3.2f, cabRoof - 0.1f,
                                         27.0f, 27.0f}
                                        .corners());
  p.solidPair(SLOT_PAINT, shade::PAINT,
              boxCorners(Vec3(hwCab - 0.25f, 3.6f, s.front - cabLen - 3.5f), Vec3(0.5f, 3.2f, 7.0f)));
  // Chassis of the tractor, fuel tanks, fifth wheel under the trailer nose.
  const float tractorBack = s.front - cabLen - 13.0f;
  p.box(SLOT_TRIM, shade::DARK, Vec3(0, clear + 1.0f, (s.front + tractorBack) * 0.5f - 1.0f),
        Vec3(hw * 2.0f - 5.0f, 1.8f, s.front - tractorBack - 2.0f));
  for (float x : {hwCab - 1.4f, -(hwCab - 1.4f)})
    p.in(SLOT_TRIM, shade::CHROME).cylinder(Vec3(x, 3.2f, s.front - cabLen - 3.5f), Vec3(0, 0, 1), 1.3f, 5.0f, 12, true);
  // The trailer: a long box with a skirt and markers.
  const float trailerFront = s.front - cabLen - 2.0f;
  const Hull trailer{hw, hw, -s.back + 0.6f, trailerFront, -s.back + 0.6f, trailerFront, 5.0f, 27.5f, 27.5f};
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
  const float hw = s.bodyHalfWidth, clear = 1.6f, roofY = 21.0f;
  const Hull body{hw, hw - 0.35f, -s.back + 0.45f, s.front - 0.35f, -s.back + 0.8f, s.front - 1.4f, clear, roofY, roofY};
  p.solid(SLOT_PAINT, shade::PAINT, body.corners());
  // Roof cap and equipment pods.
  p.solid(SLOT_PAINT, shade::PAINT, Hull{hw - 0.35f, hw - 1.2f, -s.back + 0.9f, s.front - 1.5f, -s.back + 1.6f,
                                         s.front - 2.4f, roofY - 0.05f, roofY + 0.7f, roofY + 0.7f}
                                        .corners());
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
    p.solid(SLOT_GLASS, shade::GLASS_LIGHT, body.sidePanel(z - 2.2f, z + 2.2f, clear + 1.2f, winTop, 0.1f, 0.3f));
  p.solid(SLOT_GLASS, shade::GLASS, body.rearPanel(-(hw - 1.2f), hw - 1.2f, roofY - 6.0f, roofY - 1.6f, 0.05f, 0.3f));
  // Skirt, bumpers, engine grille at the back.
  p.solid(SLOT_TRIM, shade::DARK, body.band(-s.back + 0.5f, s.front - 0.4f, clear, clear + 1.6f, 0.04f));
  p.box(SLOT_TRIM, shade::DARK, Vec3(0, clear + 1.2f, s.front - 0.55f), Vec3(hw * 2.0f, 2.6f, 1.1f));
  p.box(SLOT_TRIM, shade::DARK, Vec3(0, clear + 1.2f, -s.back + 0.55f), Vec3(hw * 2.0f, 2.6f, 1.1f));
  p.solid(SLOT_TRIM, shade::BLACK, body.rearPanel(-(hw - 2.4f), hw - 2.4f, clear + 4.0f, clear + 8.5f, 0.05f, 0.3f));
  for (float y = clear + 4.4f; y < clear + 8.3f; y += 0.8f)
    p.solid(SLOT_TRIM, shade::GREY, body.rearPanel(-(hw - 2.6f), hw - 2.6f, y, y + 0.3f, 0.08f, 0.3f));
  // Lamps.
  p.headLampPair(body, hw - 3.2f, hw - 0.7f, clear + 3.0f, clear + 4.2f);
  p.lampPair(Lamp::Signal, body.frontPanel(hw - 1.2f, hw - 0.3f, clear + 4.4f, clear + 5.4f, 0.06f, 0.4f));
  p.geo().headLamp = Vec3(-(hw - 1.9f), clear + 3.6f, body.frontZ(clear + 3.6f) + 0.15f);
  p.lampPair(Lamp::Stop, body.rearPanel(hw - 1.6f, hw - 0.3f, clear + 4.0f, clear + 8.0f, 0.06f, 0.4f));
  p.lampPair(Lamp::Signal, body.rearPanel(hw - 1.6f, hw - 0.3f, clear + 8.2f, clear + 9.4f, 0.06f, 0.4f));
  p.lamp(Lamp::HighStop, body.rearPanel(-2.0f, 2.0f, roofY - 1.3f, roofY - 0.9f, 0.06f, 0.4f));
  p.geo().tailLamp = Vec3(-(hw - 0.95f), clear + 6.0f, body.rearZ(clear + 6.0f) - 0.15f);
  p.geo().rearSignal = Vec3(-(hw - 0.95f), clear + 8.8f, body.rearZ(clear + 8.8f) - 0.15f);
  p.box(SLOT_TRIM, shade::PLATE, Vec3(0, clear + 2.9f, -s.back + 0.0f), Vec3(3.4f, 1.0f, 0.3f));
  p.box(SLOT_TRIM, shade::PLATE, Vec3(0, clear + 1.2f, s.front + 0.02f), Vec3(3.4f, 1.0f, 0.2f));
  p.mirrors(hw - 0.2f, s.halfWidth, roofY - 5.0f, s.front - 1.6f, SLOT_TRIM, shade::BLACK);
  p.boxPair(SLOT_TRIM, shade::BLACK, Vec3(s.halfWidth - 0.2f, roofY - 6.5f, s.front - 1.6f), Vec3(0.3f, 3.4f, 0.9f));
  // Wheels.
  const float r = 2.9f, w = 2.0f;
  const float wx = hw - w * 0.5f + 0.05f;
  p.wheelPair(wx, s.front - 13.0f, r, w);
  p.dualWheelPair(hw - w * 0.5f - 0.2f, -s.back + 19.0f, r, w);
  for (float z : {s.front - 13.0f, -s.back + 19.0f})
    p.solidPair(SLOT_TRIM, shade::BLACK, boxCorners(Vec3(hw - 0.2f, clear + r * 0.7f, z), Vec3(0.42f, r * 1.4f, r * 2.4f)));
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

// Overpasses, bridge sides, exits, and the ridges that close the horizon.
#include <array>

#include "assets/scenery/Detail.h"
#include "assets/scenery/Props.h"
#include "platform/render/TextureGen.h"

namespace scenery {
namespace {

using detail::Rng;

// The cubic has zero slope at both ends, so a curve built from it joins flat stretches without a
// kink. e0 and e1 must differ, since their difference is the divisor.
float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Quad of a surface seen from above: split into two triangles, each turned to face up.
void upQuad(eng::MeshBuilder& b, Vec3 a, Vec3 c1, Vec3 c2, Vec3 d, float uvTile) {
  // Corners must run round the outline in order, since both triangles share the a-c2 diagonal.
  // Either direction will do.
  for (const auto& tri : {std::array<Vec3, 3>{a, c1, c2}, std::array<Vec3, 3>{a, c2, d}}) {
    Vec3 t[3] = {tri[0], tri[1], tri[2]};
    // Swapping two corners reverses the winding, which lets callers mirror a quad with a side
    // factor of -1. A zero-area triangle passes through unswapped.
    if (glm::cross(t[1] - t[0], t[2] - t[0]).y < 0.0f) std::swap(t[1], t[2]);
    // Built after the swap so each UV stays with its corner. World x and z drive them, so
    // neighbouring quads continue the same texture.
    const Vec2 u[3] = {Vec2(t[0].x, t[0].z) / uvTile, Vec2(t[1].x, t[1].z) / uvTile,
                       Vec2(t[2].x, t[2].z) / uvTile};
    detail::rawTriangle(b, t, u);
  }
}

}  // namespace

void overpass(PropBatch& batch, const Overpass& o, uint32_t seed) {
  // The seed only picks the fascia colour here; the dimensions all come from o.
  Rng r(seed);
  const float deckT = 7.0f;
  const float top = o.clearance + deckT;
  const float span = o.halfSpan * 2.0f;
  auto concrete = batch.builder(mat::kConcrete, Mat4(1.0f));
  concrete.color(Vec4(0.78f, 0.77f, 0.74f, 1));
  concrete.box(Vec3(0, o.clearance + deckT * 0.5f, o.z), Vec3(span, deckT, o.width));
  // Parapets.
  concrete.color(Vec4(0.86f, 0.85f, 0.82f, 1));
  for (float s : {-1.0f, 1.0f})
    concrete.box(Vec3(0, top + 2.5f, o.z + s * (o.width * 0.5f - 0.9f)), Vec3(span, 5.0f, 1.8f));
  // Pillars and their cap beams.
  concrete.color(Vec4(0.72f, 0.71f, 0.69f, 1));
  for (float s : {-1.0f, 1.0f}) {
    for (float dz : {-0.26f, 0.26f})
      concrete.cylinder(Vec3(s * o.pillarX, o.clearance * 0.5f, o.z + dz * o.width), Vec3(0, 1, 0), 3.4f,
                        o.clearance, 10, false);
    // The beam fills the top 4 units below the deck, so its upper face meets the underside at
    // o.clearance.
    concrete.box(Vec3(s * o.pillarX, o.clearance - 2.0f, o.z), Vec3(7.5f, 4.0f, o.width * 0.8f));
  }
  // A painted fascia band along both faces of the deck: the colour that picks the bridge out.
  const Vec4 fascias[] = {Vec4(0.15f, 0.45f, 0.7f, 1), Vec4(0.2f, 0.55f, 0.35f, 1),
                          Vec4(0.75f, 0.3f, 0.2f, 1), Vec4(0.5f, 0.52f, 0.55f, 1)};
  auto paint = batch.builder(mat::kPaint, Mat4(1.0f));
  paint.color(fascias[r.pick(4)]);
  for (float s : {-1.0f, 1.0f})
    paint.box(Vec3(0, o.clearance + deckT * 0.55f, o.z + s * (o.width * 0.5f + 0.2f)),
              Vec3(span, deckT * 0.5f, 0.4f));
  // The crossing road on the deck and its embankments.
  auto asphalt = batch.builder(mat::kAsphalt, Mat4(1.0f));
  // The parapets are 1.8 thick and flush with the deck edge, so the asphalt stops at their inner
  // faces.
  const float rw = o.width * 0.5f - 1.8f;
  detail::groundRect(asphalt, -o.halfSpan, o.z - rw, o.halfSpan, o.z + rw, top + 0.05f, 40.0f);
  auto ground = batch.builder(o.groundMaterial, Mat4(1.0f));
  ground.color(o.groundColor);
  const float run = top * 2.6f;  // embankment slope about 1 in 2.6
  for (float s : {-1.0f, 1.0f}) {
    // The top of the fill starts 12 units inside the deck end, so no gap opens where the two meet.
    const float x0 = s * (o.halfSpan - 12.0f), x1 = s * (o.halfSpan + run);
    ground.extrude({Vec2(x0, -0.5f), Vec2(x0, top), Vec2(s * o.halfSpan, top), Vec2(x1, -0.5f)},
                   Vec3(0, 0, o.z - o.width * 0.5f - 10.0f), Vec3(0, 0, o.z + o.width * 0.5f + 10.0f), true);
    // The road continues over the embankment, a hair above its slope.
    const Vec3 a(s * o.halfSpan, top + 0.05f, o.z - rw), b(s * o.halfSpan, top + 0.05f, o.z + rw);
    // The strip stops 2 units short of the foot. With top = 32, run is 83.2 and the slope there is
    // at about 0.28, just under the strip's 0.3.
    const Vec3 c(x1 - s * 2.0f, 0.3f, o.z + rw), d(x1 - s * 2.0f, 0.3f, o.z - rw);
    upQuad(asphalt, a, b, c, d, 40.0f);
  }
}

void bridgeSides(PropBatch& batch, const BridgeSides& b) {
  // Written as a negated test so that NaN bounds return too, along with empty or reversed
  // stretches.
  if (!(b.zEnd > b.zStart)) return;
  const float len = b.zEnd - b.zStart, zc = (b.zStart + b.zEnd) * 0.5f;
  auto concrete = batch.builder(mat::kConcrete, Mat4(1.0f));
  // Deck slab under the road and its walkways.
  concrete.color(Vec4(0.74f, 0.73f, 0.7f, 1));
  // The slab spans y -9.1 to -0.1, staying just below road level, and reaches 1 unit past the
  // parapets' outer faces.
  concrete.box(Vec3(0, -4.6f, zc), Vec3(2.0f * (b.halfWidth + 3.0f), 9.0f, len));
  concrete.color(Vec4(0.8f, 0.79f, 0.76f, 1));
  for (float s : {-1.0f, 1.0f}) {
    detail::groundRect(concrete, s * 42.0f, b.zStart, s * b.halfWidth, b.zEnd, 0.12f, 30.0f);
    concrete.box(Vec3(s * (b.halfWidth + 1.0f), 3.0f, zc), Vec3(2.0f, 6.0f, len));
  }
  auto metal = batch.builder(mat::kMetal, Mat4(1.0f));
  metal.color(Vec4(0.7f, 0.72f, 0.75f, 1));
  for (float s : {-1.0f, 1.0f}) metal.box(Vec3(s * (b.halfWidth + 1.0f), 7.2f, zc), Vec3(1.2f, 1.0f, len));
  // Piers down to the valley floor.
  concrete.color(Vec4(0.7f, 0.69f, 0.66f, 1));
  // The legs run from y -9, just inside the slab, down to -drop, so drop must exceed 9. A drop of
  // 60 gives legs 51 high centred at -34.5.
  for (float z : detail::stations(b.zStart, b.zEnd, b.pierSpacing)) {
    for (float s : {-1.0f, 1.0f})
      concrete.box(Vec3(s * b.halfWidth * 0.55f, -9.0f - (b.drop - 9.0f) * 0.5f, z),
                   Vec3(9.0f, b.drop - 9.0f, 7.0f));
    concrete.box(Vec3(0, -11.0f, z), Vec3(b.halfWidth * 1.5f, 4.0f, 8.0f));
  }
  auto floor = batch.builder(b.water ? mat::kGlass : mat::kGrass, Mat4(1.0f));
  floor.color(b.floorColor);
  detail::groundRect(floor, -700.0f, b.zStart, 700.0f, b.zEnd, -b.drop, 60.0f);
}

void junction(PropBatch& batch, const Junction& j, uint32_t seed) {
  if (!(j.length > 0.0f)) return;
  const float s = sign(j.side);
  const int steps = 24;
  // Zero for the first fifth, then quadratic, so the lane leaves the road edge gradually: at t =
  // 0.6, u is 0.5 and a quarter of the drift applies.
  auto drift = [&](float t) {
    const float u = std::clamp((t - 0.2f) / 0.8f, 0.0f, 1.0f);
    return j.drift * u * u;
  };
  auto inner = [&](float t) { return j.edgeX + drift(t); };
  // The lane widens from nothing to laneWidth by t = 0.22. Adding the same drift as inner keeps
  // the width constant from there on.
  auto outer = [&](float t) { return j.edgeX + j.laneWidth * smoothstep(0.0f, 0.22f, t) + drift(t); };
  auto zAt = [&](float t) { return j.zStart + j.length * t; };
  auto asphalt = batch.builder(mat::kAsphalt, Mat4(1.0f));
  auto paint = batch.builder(mat::kPaint, Mat4(1.0f));
  paint.color(Vec4(0.94f, 0.94f, 0.9f, 1));
  for (int i = 0; i < steps; ++i) {
    // Each t1 equals the next step's t0, so neighbouring strips share an edge and leave no cracks.
    const float t0 = static_cast<float>(i) / steps, t1 = static_cast<float>(i + 1) / steps;
    const float z0 = zAt(t0), z1 = zAt(t1);
    // At t = 0 inner and outer coincide, so the first strip starts from a point.
    upQuad(asphalt, Vec3(s * inner(t0), 0.15f, z0), Vec3(s * outer(t0), 0.15f, z0),
           Vec3(s * outer(t1), 0.15f, z1), Vec3(s * inner(t1), 0.15f, z1), 40.0f);
    // Edge lines: along the outer edge once the lane has opened, and along the gore.
    if (outer(t0) - inner(t0) > 4.0f) {
      upQuad(paint, Vec3(s * (outer(t0) - 2.2f), 0.22f, z0), Vec3(s * (outer(t0) - 1.0f), 0.22f, z0),
             Vec3(s * (outer(t1) - 1.0f), 0.22f, z1), Vec3(s * (outer(t1) - 2.2f), 0.22f, z1), 10.0f);
    }
    // The gore line starts where drift does; before that the inner edge still runs along j.edgeX,
    // where traffic crosses into the lane.
    if (t0 >= 0.2f) {
      upQuad(paint, Vec3(s * (inner(t0) + 0.8f), 0.22f, z0), Vec3(s * (inner(t0) + 2.0f), 0.22f, z0),
             Vec3(s * (inner(t1) + 2.0f), 0.22f, z1), Vec3(s * (inner(t1) + 0.8f), 0.22f, z1), 10.0f);
    }
  }
  // The exit sign stands in the gore, facing oncoming traffic.
  Place sign;
  const float ts = 0.9f;
  // Half the drift puts the sign midway between j.edgeX and the lane's inner edge. At 0.9 the
  // drift is about 0.77 of its full value, so the offset is about 0.38 of j.drift.
  sign.position = Vec3(s * (j.edgeX + drift(ts) * 0.5f), 0.0f, zAt(ts));
  sign.yawDegrees = -90.0f;
  sign.scale = 0.8f;
  roadSign(batch, sign, seed);
}

void ridge(PropBatch& batch, const Ridge& r, uint32_t seed) {
  if (!(r.zEnd > r.zStart)) return;
  Rng rng(seed);
  const float s = sign(r.side);
  // At least two steps guarantee a section between the two ends, and the floor of 1 on step avoids
  // dividing by zero. A length of 1000 with step 90 gives 11 steps and 12 sections.
  const int n = std::max(2, static_cast<int>(std::round((r.zEnd - r.zStart) / std::max(r.step, 1.0f))));
  struct Section {
    std::array<Vec3, 4> p;
  };
  std::vector<Section> sections;
  const float freq = 1.0f / 320.0f;
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float z = r.zStart + (r.zEnd - r.zStart) * t;
    const bool end = (i == 0 || i == n);
    // Broad swells from fractal noise plus a little jag, pulled to endHeight at the ends.
    const float noise = eng::texgen::fbm(z * freq, 0.5f, 3, seed);
    // Noise of 0.25 or less gives baseHeight, 0.75 or more gives peakHeight, and 0.5 lands
    // halfway.
    float h = r.baseHeight + (r.peakHeight - r.baseHeight) * std::clamp((noise - 0.25f) * 2.0f, 0.0f, 1.0f);
    h *= 1.0f + (end ? 0.0f : rng.range(-0.08f, 0.08f));
    // The root makes the ridge climb quickly from its ends: w is already about 0.56 at t = 0.1.
    // Ends are set to exactly 0 because a float sine of pi is not, and the max keeps a tiny
    // negative out of the root.
    const float w = end ? 0.0f : std::sqrt(std::max(0.0f, std::sin(eng::kPi * t)));
    h = r.endHeight + (h - r.endHeight) * w;
    // End sections take no random offsets, so their shape depends only on the ridge's settings,
    // whatever the seed.
    const float j1 = end ? 1.0f : rng.range(0.8f, 1.2f);
    const float jc = end ? 0.0f : rng.range(-0.08f, 0.08f);
    Section sec;
    // The near foot is sunk to y -8, which hides the ridge's lower edge below ground level.
    sec.p[0] = Vec3(s * r.distance, -8.0f, z);
    sec.p[1] = Vec3(s * (r.distance + r.depth * 0.22f), h * 0.38f * j1, z);
    sec.p[2] = Vec3(s * (r.distance + r.depth * (0.5f + jc)), h, z);
    sec.p[3] = Vec3(s * (r.distance + r.depth), h * 0.25f, z);
    sections.push_back(sec);
  }
  auto hills = batch.builder(mat::kHills, Mat4(1.0f));
  const float top = std::max(r.peakHeight, 1.0f);
  for (size_t i = 0; i + 1 < sections.size(); ++i)
    for (size_t k = 0; k < 3; ++k) {
      const Vec3 a = sections[i].p[k], b = sections[i].p[k + 1];
      const Vec3 c = sections[i + 1].p[k + 1], d = sections[i + 1].p[k];
      for (const auto& tri : {std::array<Vec3, 3>{a, b, c}, std::array<Vec3, 3>{a, c, d}}) {
        // One colour per triangle, taken from its mean height, gives flat-shaded facets.
        const float cy = (tri[0].y + tri[1].y + tri[2].y) / 3.0f;
        Vec4 col = detail::mix(r.lowColor, r.highColor, std::clamp(cy / top, 0.0f, 1.0f));
        // A negative snowLine turns snow off.
        if (r.snowLine >= 0.0f && cy > r.snowLine) col = r.snowColor;
        // Colour jitter draws from rng only after all sections are built, so changing it leaves
        // the ridge's shape alone.
        hills.color(detail::jitter(rng, col, 0.05f));
        Vec3 t[3] = {tri[0], tri[1], tri[2]};
        if (glm::cross(t[1] - t[0], t[2] - t[0]).y < 0.0f) std::swap(t[1], t[2]);
        const Vec2 u[3] = {Vec2(0.0f), Vec2(1.0f, 0.0f), Vec2(0.0f, 1.0f)};
        detail::rawTriangle(hills, t, u);
      }
    }
}

}  // namespace scenery

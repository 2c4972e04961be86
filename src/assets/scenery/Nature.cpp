// Trees, bushes, cacti, rocks, mesas, leaf litter and snow banks.
#include <array>

#include "assets/scenery/Detail.h"
#include "assets/scenery/Props.h"

namespace scenery {
namespace {

using detail::Rng;

const Vec4 kBarkBrown{0.45f, 0.32f, 0.22f, 1.0f};
const Vec4 kPineGreen{0.13f, 0.36f, 0.22f, 1.0f};
const Vec4 kCactusGreen{0.33f, 0.58f, 0.3f, 1.0f};

// Canopy shades per colouring; the foliage texture darkens them by about a fifth.
std::array<Vec4, 3> canopyShades(Foliage f) {
  switch (f) {
    case Foliage::Orange:
      return {Vec4(1.0f, 0.56f, 0.14f, 1), Vec4(0.98f, 0.46f, 0.1f, 1), Vec4(1.0f, 0.66f, 0.2f, 1)};
    case Foliage::Red:
      return {Vec4(0.9f, 0.2f, 0.12f, 1), Vec4(0.78f, 0.14f, 0.1f, 1), Vec4(0.96f, 0.32f, 0.14f, 1)};
    case Foliage::Yellow:
      return {Vec4(1.0f, 0.84f, 0.22f, 1), Vec4(0.98f, 0.74f, 0.16f, 1), Vec4(1.0f, 0.9f, 0.34f, 1)};
    case Foliage::Summer:
    // Shares the Summer palette so that a value outside the enum still returns three usable
    // shades.
    default:
      return {Vec4(0.36f, 0.7f, 0.26f, 1), Vec4(0.28f, 0.6f, 0.22f, 1), Vec4(0.44f, 0.76f, 0.3f, 1)};
  }
}

// Outline of an irregular polygon (x, z) of `n` points around the origin with radii rx, rz,
// in increasing-angle order.
std::vector<Vec2> blobOutline(Rng& r, int n, float rx, float rz, float jitter) {
  std::vector<Vec2> out;
  // The random phase turns the whole polygon, so corners do not line up from one shape to the
  // next. Points are then evenly stepped: 9 points lie 40 degrees apart before the radii stretch
  // them.
  const float phase = r.range(0.0f, 2.0f * eng::kPi);
  for (int i = 0; i < n; ++i) {
    const float a = phase + 2.0f * eng::kPi * static_cast<float>(i) / static_cast<float>(n);
    // One factor scales both coordinates, so a point only slides along its own ray from the
    // origin. With jitter below 1 the factor stays positive and the angular order survives, which
    // band needs for its winding and its cap. A jitter of 0.16 gives factors from 0.84 to 1.16.
    const float k = 1.0f + r.range(-jitter, jitter);
    out.emplace_back(std::cos(a) * rx * k, std::sin(a) * rz * k);
  }
  return out;
}

// Prism band between heights y0 and y1 over `outline` (increasing-angle order), the bottom
// scaled by s0 and the top by s1 about the origin; `topCap` closes the top.
void band(eng::MeshBuilder& b, const std::vector<Vec2>& outline, float y0, float y1, float s0, float s1,
          bool topCap) {
  const size_t n = outline.size();
  for (size_t i = 0; i < n; ++i) {
    // The modulo closes the ring: with 9 points, the last wall joins point 8 to point 0.
    const Vec2 p = outline[i], q = outline[(i + 1) % n];
    const Vec3 b0(p.x * s0, y0, p.y * s0), b1(q.x * s0, y0, q.y * s0);
    const Vec3 t0(p.x * s1, y1, p.y * s1), t1(q.x * s1, y1, q.y * s1);
    // Increasing angle: (b0, t0, t1, b1) winds outward.
    b.quad(b0, t0, t1, b1);
  }
  if (topCap)
    for (size_t i = 0; i < n; ++i) {
      // The cap is a fan around (0, y1, 0), so the origin has to lie inside the outline. Listing q
      // before p makes the triangles face up; in outline order they would face down. The bottom is
      // never closed, so callers keep it in the ground or on the band below.
      const Vec2 p = outline[i] * s1, q = outline[(i + 1) % n] * s1;
      const Vec3 t[3] = {Vec3(0, y1, 0), Vec3(q.x, y1, q.y), Vec3(p.x, y1, p.y)};
      const Vec2 u[3] = {Vec2(0.5f), Vec2(q.x, q.y) * 0.02f, Vec2(p.x, p.y) * 0.02f};
      detail::rawTriangle(b, t, u);
    }
}

void broadleaf(PropBatch& batch, const Place& at, uint32_t seed, Foliage tint) {
  // All variation comes from this generator in call order. Adding, removing or moving a draw
  // changes every later value, and so the look of existing trees with the same seed.
  Rng r(seed);
  const Mat4 m = at.matrix();
  const float trunkH = r.range(20.0f, 30.0f);
  const float radius = r.range(14.0f, 20.0f);
  const float lean = r.range(-1.5f, 1.5f);
  auto bark = batch.builder(mat::kBark, m);
  bark.color(detail::jitter(r, kBarkBrown, 0.12f));
  // The trunk is long enough to end inside the crown, which hides its top. With trunkH 25 and
  // radius 16 it is 31.4 long, while the crown is centred at 37 and spans about 23.4 to 50.6
  // before its lumps.
  bark.frustum(Vec3(0), Vec3(lean * 0.05f, 1, 0), 2.2f, 1.3f, trunkH + radius * 0.4f, 6, false);

  const auto shades = canopyShades(tint);
  auto leaves = batch.builder(mat::kFoliage, m);
  const Vec3 top(lean, trunkH + radius * 0.75f, 0.0f);
  leaves.color(detail::jitter(r, shades[0], 0.06f));
  detail::lumpyBall(leaves, top, Vec3(radius, radius * 0.85f, radius), 9, 0.13f, detail::subSeed(seed, 1),
                    false);
  // One or two side clumps break the round silhouette.
  const int clumps = 1 + r.pick(2);
  for (int i = 0; i < clumps; ++i) {
    const float a = r.range(0.0f, 2.0f * eng::kPi);
    const float cr = radius * r.range(0.55f, 0.7f);
    // Centred 0.6 radius out with a radius of 0.55 to 0.7 of the crown's, a clump reaches 1.15 to
    // 1.3 crown radii sideways and so always sticks out of the main ball.
    const Vec3 c =
        top + Vec3(std::cos(a) * radius * 0.6f, r.range(-0.35f, 0.2f) * radius, std::sin(a) * radius * 0.6f);
    // Shade 0 belongs to the crown, leaving 1 and 2 for the clumps. More than two clumps would
    // index past the three shades.
    leaves.color(detail::jitter(r, shades[static_cast<size_t>(1 + i)], 0.06f));
    detail::lumpyBall(leaves, c, Vec3(cr, cr * 0.85f, cr), 7, 0.15f,
                      detail::subSeed(seed, static_cast<uint32_t>(2 + i)), false);
  }
}

}  // namespace

void roundTree(PropBatch& batch, const Place& at, uint32_t seed) {
  broadleaf(batch, at, seed, Foliage::Summer);
}

void autumnTree(PropBatch& batch, const Place& at, uint32_t seed, Foliage tint) {
  broadleaf(batch, at, seed, tint);
}

void pine(PropBatch& batch, const Place& at, uint32_t seed, bool snowy) {
  Rng r(seed);
  const Mat4 m = at.matrix();
  const float height = r.range(60.0f, 110.0f);
  const float radius = height * r.range(0.2f, 0.25f);
  const int tiers = 3 + r.pick(2);
  const int segments = 7;
  auto bark = batch.builder(mat::kBark, m);
  bark.color(detail::jitter(r, Vec4(0.36f, 0.25f, 0.18f, 1), 0.1f));
  bark.cylinder(Vec3(0, 6, 0), Vec3(0, 1, 0), 1.6f, 12.0f, 6, false);

  auto needles = batch.builder(mat::kFoliage, m);
  auto snow = batch.builder(mat::kSnow, m);
  snow.color(Vec4(0.96f, 0.97f, 1.0f, 1));
  // Lower than the 12-unit trunk, so the first tier covers the trunk's top end.
  const float firstBase = 8.0f;
  const float span = height - firstBase;
  for (int i = 0; i < tiers; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(tiers);
    const float base = firstBase + span * f * 0.8f;
    // The last tier takes whatever is left, so the tip lands exactly on height. For height 88 and
    // 4 tiers, span is 80 and the bases are 8, 24, 40 and 56; the lower tiers are 33.6 tall and
    // overlap the next one, and the last is 80 * 0.4 = 32, ending at 88.
    const float tierH = span * (i + 1 == tiers ? 1.0f - f * 0.8f : 0.42f);
    const float tierR = radius * (1.0f - f * 0.55f);
    needles.color(detail::jitter(r, kPineGreen, 0.12f));
    needles.cone(Vec3(0, base, 0), tierR, tierH, segments, true);
    if (snowy) {
      // A slightly fatter cone over the upper part of the tier: snow lying on the branches.
      const float cut = 0.45f;
      // At 0.45 of its height the green cone has narrowed to 0.55 tierR. The extra 0.5 in radius
      // and 0.6 in height keep the snow outside it, so the two surfaces do not coincide.
      snow.cone(Vec3(0, base + tierH * cut, 0), tierR * (1.0f - cut) + 0.5f, tierH * (1.0f - cut) + 0.6f,
                segments, false);
    }
  }
}

void bush(PropBatch& batch, const Place& at, uint32_t seed, Foliage tint) {
  Rng r(seed);
  const Mat4 m = at.matrix();
  const auto shades = canopyShades(tint);
  auto leaves = batch.builder(mat::kFoliage, m);
  const int blobs = 2 + r.pick(2);
  for (int i = 0; i < blobs; ++i) {
    const float rad = r.range(5.0f, 9.0f);
    // Centres lie at ground height, so a blob rises 0.8 of its radius: 4 to 7.2 units before the
    // lumps.
    const Vec3 c(r.range(-5.0f, 5.0f), 0.0f, r.range(-5.0f, 5.0f));
    // Darkened to 0.85 of the tree shades, with alpha held at 1. The modulo keeps the index valid
    // if the number of blobs is ever raised above three.
    leaves.color(detail::jitter(r, shades[static_cast<size_t>(i % 3)] * Vec4(0.85f, 0.85f, 0.85f, 1), 0.08f));
    detail::lumpyBall(leaves, c, Vec3(rad, rad * 0.8f, rad), 7, 0.15f,
                      detail::subSeed(seed, static_cast<uint32_t>(i)), true);
  }
}

void saguaro(PropBatch& batch, const Place& at, uint32_t seed) {
  Rng r(seed);
  const Mat4 m = at.matrix();
  const float height = r.range(40.0f, 70.0f);
  const float radius = r.range(2.8f, 3.6f);
  auto skin = batch.builder(mat::kCactus, m);
  skin.color(detail::jitter(r, kCactusGreen, 0.1f));
  skin.cylinder(Vec3(0, height * 0.5f, 0), Vec3(0, 1, 0), radius, height, 8, false);
  // The cylinder is centred at half height and open at the top; this sphere of equal radius rounds
  // it off, making the plant height + radius tall.
  skin.sphere(Vec3(0, height, 0), radius, 8);
  const int arms = 1 + r.pick(3);
  float angle = r.range(0.0f, 360.0f);
  for (int i = 0; i < arms; ++i) {
    // Stepping from the previous arm keeps arms apart. Three arms span 200 to 320 degrees from
    // first to last, which leaves at least 40 degrees between those two.
    angle += r.range(100.0f, 160.0f);
    const float a = angle * eng::kDeg2Rad;
    const Vec3 dir(std::cos(a), 0.0f, std::sin(a));
    const float ar = radius * r.range(0.6f, 0.75f);
    const float y = height * r.range(0.35f, 0.6f);
    const float out = r.range(6.0f, 9.0f);
    const float up = r.range(8.0f, 18.0f);
    const Vec3 elbow = Vec3(0, y, 0) + dir * out;
    // Starts on the trunk's axis, so the inner end is buried. Since out is at least 6 and the
    // trunk radius at most 3.6, the elbow always clears the trunk. The spheres fill the corner and
    // round the tip.
    skin.cylinder(Vec3(0, y, 0) + dir * (out * 0.5f), dir, ar, out, 7, false);
    skin.sphere(elbow, ar, 7);
    skin.cylinder(elbow + Vec3(0, up * 0.5f, 0), Vec3(0, 1, 0), ar, up, 7, false);
    skin.sphere(elbow + Vec3(0, up, 0), ar, 7);
  }
}

void barrelCactus(PropBatch& batch, const Place& at, uint32_t seed) {
  Rng r(seed);
  const float rad = r.range(3.0f, 5.0f);
  // The stretch is applied before the placement, so it acts along the plant's own axis. The
  // flowers use the same matrix and therefore stay on the stretched surface.
  const Mat4 m = at.matrix() * glm::scale(Mat4(1.0f), Vec3(1.0f, r.range(0.8f, 1.1f), 1.0f));
  auto skin = batch.builder(mat::kCactus, m);
  skin.color(detail::jitter(r, Vec4(0.36f, 0.6f, 0.3f, 1), 0.1f));
  skin.sphere(Vec3(0, rad * 0.8f, 0), rad, 10);
  auto paint = batch.builder(mat::kPaint, m);
  const Vec4 flower = r.chance(0.5f) ? Vec4(1.0f, 0.85f, 0.2f, 1) : Vec4(0.98f, 0.35f, 0.55f, 1);
  paint.color(flower);
  const int flowers = 3 + r.pick(3);
  for (int i = 0; i < flowers; ++i) {
    const float a = 2.0f * eng::kPi * static_cast<float>(i) / static_cast<float>(flowers);
    // At 0.35 rad from the axis the ball's surface is about 1.74 rad high, so flowers centred at
    // 1.75 rad sit half sunk in the skin. For rad 4 that is 6.95 against 7.
    paint.sphere(Vec3(std::cos(a) * rad * 0.35f, rad * 1.75f, std::sin(a) * rad * 0.35f), 0.9f, 6);
  }
}

void boulder(PropBatch& batch, const Place& at, uint32_t seed, Vec4 color, bool snowCap) {
  Rng r(seed);
  const Mat4 m = at.matrix();
  const float rad = r.range(6.0f, 16.0f);
  const Vec3 radii(rad, rad * r.range(0.55f, 0.8f), rad * r.range(0.7f, 0.95f));
  auto rock = batch.builder(mat::kRock, m);
  rock.color(detail::jitter(r, color, 0.1f));
  detail::lumpyBall(rock, Vec3(0, -rad * 0.1f, 0), radii, 7, 0.22f, detail::subSeed(seed, 1), true);
  if (snowCap) {
    auto snow = batch.builder(mat::kSnow, m);
    snow.color(Vec4(0.95f, 0.97f, 1.0f, 1));
    // The cap is a separate, narrower ball raised above the rock's top. With rad 10 and radii.y 7
    // the rock peaks at 6 and the snow at about 7.1, while the snow is 9.2 wide against 10, so
    // bare rock shows around the foot. Lumps shift these figures a little.
    detail::lumpyBall(snow, Vec3(0, radii.y * 0.4f, 0),
                      Vec3(radii.x * 0.92f, radii.y * 0.62f, radii.z * 0.9f), 7, 0.1f,
                      detail::subSeed(seed, 2), true);
  }
}

void mesa(PropBatch& batch, const Place& at, uint32_t seed) {
  Rng r(seed);
  const Mat4 m = at.matrix();
  const float rx = r.range(75.0f, 190.0f), rz = rx * r.range(0.5f, 0.9f);
  const float height = r.range(90.0f, 190.0f);
  // The skirt and all cliff bands share this one outline and differ only in scale, which keeps
  // their corners aligned.
  const std::vector<Vec2> outline = blobOutline(r, 9, rx, rz, 0.16f);
  const Vec4 bands[] = {Vec4(0.74f, 0.3f, 0.16f, 1), Vec4(0.86f, 0.47f, 0.24f, 1),
                        Vec4(0.68f, 0.26f, 0.14f, 1), Vec4(0.92f, 0.62f, 0.4f, 1),
                        Vec4(0.8f, 0.38f, 0.2f, 1)};
  auto rock = batch.builder(mat::kRock, m);
  // Scree skirt: a wide shallow slope up to the foot of the cliffs.
  const float skirt = height * 0.28f;
  rock.color(detail::jitter(r, Vec4(0.8f, 0.5f, 0.3f, 1), 0.05f));
  // The foot is sunk 2 units to avoid a gap at the ground. It is also the widest part: with rx 190
  // and full jitter it reaches 190 * 1.16 * 1.45, about 320 units from the centre before the
  // placement's scale, so leave room for it.
  band(rock, outline, -2.0f, skirt, 1.45f, 1.06f, false);
  // Cliff bands, each stepping in a little: the strata ledges.
  const int layers = 3 + r.pick(3);
  float y = skirt, s = 1.06f;
  for (int i = 0; i < layers; ++i) {
    const float h = (height - skirt) / static_cast<float>(layers) * r.range(0.8f, 1.2f);
    // Layer heights vary by a fifth, and the last layer absorbs the difference to end exactly at
    // height. Even with five layers, four at the 1.2 maximum fill only 0.96 of the cliff, so the
    // last one keeps a positive height.
    const float top = (i + 1 == layers) ? height : std::min(height, y + h);
    const float s1 = s - r.range(0.01f, 0.04f);
    // The seed shifts the starting colour: seed 7 begins at index 2 and continues 3, 4, 0, 1. With
    // at most five layers no band colour repeats within a mesa.
    rock.color(detail::jitter(r, bands[(static_cast<size_t>(i) + seed % 5u) % 5u], 0.05f));
    band(rock, outline, y, top, s, s1, i + 1 == layers);
    y = top;
    s = s1 - r.range(0.0f, 0.03f);
  }
}

void rockFormation(PropBatch& batch, const Place& at, uint32_t seed) {
  Rng r(seed);
  const Mat4 base = at.matrix();
  const Vec4 bands[] = {Vec4(0.78f, 0.34f, 0.18f, 1), Vec4(0.9f, 0.55f, 0.3f, 1),
                        Vec4(0.7f, 0.28f, 0.15f, 1)};
  const int spires = 2 + r.pick(3);
  for (int k = 0; k < spires; ++k) {
    const Vec3 off(r.range(-22.0f, 22.0f), 0.0f, r.range(-22.0f, 22.0f));
    // Multiplied on the right, the offset is in the formation's own space and so turns and scales
    // with the placement.
    const Mat4 m = base * glm::translate(Mat4(1.0f), off);
    auto rock = batch.builder(mat::kRock, m);
    const float rad = r.range(7.0f, 14.0f);
    const float height = r.range(35.0f, 90.0f);
    const std::vector<Vec2> outline = blobOutline(r, 6, rad, rad * r.range(0.7f, 1.0f), 0.2f);
    const int layers = 3 + r.pick(2);
    float y = 0.0f, s = 1.2f;
    for (int i = 0; i < layers; ++i) {
      const float top = height * static_cast<float>(i + 1) / static_cast<float>(layers);
      // Hoodoos pinch in the middle and carry a wider cap.
      const float s1 = (i + 1 == layers) ? 1.05f : s * r.range(0.78f, 0.95f);
      rock.color(detail::jitter(r, bands[static_cast<size_t>((i + k) % 3)], 0.06f));
      band(rock, outline, y, top, s, s1, i + 1 == layers);
      y = top;
      s = s1;
    }
  }
  for (int i = 0; i < 3; ++i) {
    Place p;
    // The w of 1 makes the matrix's translation count, turning a local offset into a position
    // boulder can use. Yaw and scale are passed on separately through the Place.
    p.position = Vec3(base * Vec4(r.range(-30.0f, 30.0f), 0, r.range(-30.0f, 30.0f), 1));
    p.yawDegrees = at.yawDegrees + r.range(0.0f, 360.0f);
    p.scale = at.scale * r.range(0.4f, 0.7f);
    boulder(batch, p, detail::subSeed(seed, static_cast<uint32_t>(10 + i)), bands[i]);
  }
}

void leafPatch(PropBatch& batch, const Place& at, uint32_t seed, float radius) {
  Rng r(seed);
  const Mat4 m = at.matrix();
  const Vec4 colors[] = {Vec4(0.95f, 0.5f, 0.12f, 1), Vec4(0.85f, 0.22f, 0.1f, 1),
                         Vec4(0.98f, 0.78f, 0.2f, 1), Vec4(0.62f, 0.36f, 0.16f, 1)};
  auto leaves = batch.builder(mat::kFoliage, m);
  // Five to eight clusters, so the layers lie between 0.3 and 0.58 above the ground.
  const int clusters = 5 + r.pick(4);
  for (int i = 0; i < clusters; ++i) {
    // The radius is a guide, not a limit: a centre at 0.6 plus a cluster of 0.45 with 0.3 jitter
    // reaches 1.185 times the radius, or 11.85 for a radius of 10.
    const float a = r.range(0.0f, 2.0f * eng::kPi), d = r.range(0.0f, radius * 0.6f);
    const float cr = radius * r.range(0.25f, 0.45f);
    std::vector<Vec2> outline = blobOutline(r, 7, cr, cr * r.range(0.6f, 1.0f), 0.3f);
    const Vec2 c(std::cos(a) * d, std::sin(a) * d);
    for (Vec2& p : outline) p += c;
    leaves.color(detail::jitter(r, colors[r.pick(4)], 0.1f));
    // Each cluster a hair higher than the last, so overlaps never fight for depth.
    detail::groundPolygon(leaves, outline, 0.3f + 0.04f * static_cast<float>(i), 12.0f);
  }
}

void snowBank(PropBatch& batch, Side side, float innerX, float zStart, float zEnd, uint32_t seed,
              float height, float width) {
  // Written as a negation so that a NaN bound is rejected along with empty and reversed ranges.
  if (!(zEnd > zStart)) return;
  Rng r(seed);
  auto snow = batch.builder(mat::kSnow, Mat4(1.0f));
  snow.color(Vec4(0.95f, 0.97f, 1.0f, 1));
  const float s = sign(side);
  // Sections lie about 16 units apart: a length of 100 gives 6 steps of 16.7. The minimum of 1
  // covers short banks, where rounding gives 0 and the division for z would fail.
  const int steps = std::max(1, static_cast<int>(std::round((zEnd - zStart) / 16.0f)));
  // Cross-section across the bank (fraction of the width, fraction of the height); the end
  // sections are the same on every bank so that banks of consecutive pieces meet.
  const float across[] = {0.0f, 0.22f, 0.5f, 0.78f, 1.0f};
  const float rest[] = {0.0f, 0.65f, 1.0f, 0.6f, 0.0f};
  std::vector<std::array<Vec3, 5>> sections;
  for (int i = 0; i <= steps; ++i) {
    const float z = zStart + (zEnd - zStart) * static_cast<float>(i) / static_cast<float>(steps);
    const bool end = (i == 0 || i == steps);
    std::array<Vec3, 5> sec;
    const float hk = end ? 1.0f : r.range(0.7f, 1.3f);
    for (int k = 0; k < 5; ++k) {
      float y = rest[k] * height * hk;
      if (k == 0 || k == 4) y = -0.3f;  // feet just under the ground: no seam shows
      // The inner foot never wobbles, so the bank's edge stays exactly at innerX. The other points
      // move by at most 0.08 of the width, and neighbours are at least 0.22 apart, so they cannot
      // swap places and fold the surface.
      const float wob = (end || k == 0) ? 0.0f : r.range(-0.08f, 0.08f) * width;
      sec[static_cast<size_t>(k)] = Vec3(s * (innerX + across[k] * width + wob), y, z);
    }
    sections.push_back(sec);
  }
  for (size_t i = 0; i + 1 < sections.size(); ++i)
    for (size_t k = 0; k + 1 < 5; ++k) {
      const Vec3 a = sections[i][k], b = sections[i][k + 1];
      const Vec3 c = sections[i + 1][k + 1], d = sections[i + 1][k];
      for (const auto& tri : {std::array<Vec3, 3>{a, b, c}, std::array<Vec3, 3>{a, c, d}}) {
        Vec3 t[3] = {tri[0], tri[1], tri[2]};
        // Mirroring x for the other side reverses the winding. Testing the normal's y and swapping
        // two corners makes the triangles face up on both sides.
        if (glm::cross(t[1] - t[0], t[2] - t[0]).y < 0.0f) std::swap(t[1], t[2]);
        // Taken from the final corner order, after any swap. Using x and z directly lets the
        // texture run on across sections and from one bank into the next, advancing one unit per
        // 30.
        const Vec2 u[3] = {Vec2(t[0].x, t[0].z) / 30.0f, Vec2(t[1].x, t[1].z) / 30.0f,
                           Vec2(t[2].x, t[2].z) / 30.0f};
        detail::rawTriangle(snow, t, u);
      }
    }
}

}  // namespace scenery

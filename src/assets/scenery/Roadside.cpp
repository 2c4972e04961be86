// Road furniture: lamps, guard rails, verges, kerbs, boards and signs, power lines.
#include <array>

#include "assets/scenery/Detail.h"
#include "assets/scenery/Props.h"

namespace scenery {
namespace {

using detail::Rng;

}  // namespace

// The seed only varies the height, from 57 to 59 before scaling. Parts are built in the lamp's
// local frame and carried through `m`, while the anchor and the pool of light are in batch space.
LampAnchor streetLamp(PropBatch& batch, const Place& at, uint32_t seed) {
  Rng r(seed);
  const Mat4 m = at.matrix();
  const float h = 58.0f + r.range(-1.0f, 1.0f);
  const float reach = 16.0f;
  auto metal = batch.builder(mat::kMetal, m);
  metal.color(Vec4(0.46f, 0.48f, 0.52f, 1));
  metal.frustum(Vec3(0), Vec3(0, 1, 0), 1.3f, 0.75f, h, 6, false);
  metal.box(Vec3(0, 1.5f, 0), Vec3(3.2f, 3.0f, 3.2f));  // base plinth
  // Arm: out towards local -X with a slight rise, then the head.
  const Vec3 armFrom(0, h - 1.0f, 0), armTo(-reach, h + 1.5f, 0);
  metal.extrude({Vec2(-0.5f, -0.5f), Vec2(0.5f, -0.5f), Vec2(0.5f, 0.5f), Vec2(-0.5f, 0.5f)}, armFrom, armTo,
                true);
  metal.color(Vec4(0.3f, 0.31f, 0.34f, 1));
  // The housing centre sits 2.5 past the arm's end, so the 8-long box runs from x = -22.5 to -14.5
  // and encloses the arm tip at -16.
  const Vec3 head(-reach - 2.5f, h + 1.2f, 0);
  metal.box(head, Vec3(8.0f, 1.8f, 3.8f));
  // The lens is 0.5 tall and centred 1.1 below the housing centre, whose underside is at 0.9; it
  // overlaps by 0.05 and leaves no gap.
  const Vec3 lens = head - Vec3(0, 1.1f, 0);
  if (batch.lightsOn()) {
    auto glow = batch.builder(mat::kLampGlow, m);
    glow.color(Vec4(1.0f, 0.86f, 0.6f, 1));
    glow.box(lens, Vec3(6.6f, 0.5f, 3.0f));
  } else {
    auto glass = batch.builder(mat::kPaint, m);
    glass.color(Vec4(0.82f, 0.84f, 0.86f, 1));
    glass.box(lens, Vec3(6.6f, 0.5f, 3.0f));
  }
  LampAnchor a;
  // The anchor lies 0.6 under the lens centre, 0.35 clear of its lower face, so a flare placed
  // there is not inside the lens. The offset is applied before `m` and so scales with the lamp.
  a.head = Vec3(m * Vec4(lens - Vec3(0, 0.6f, 0), 1.0f));
  // The pool lies on the plane y = 0 whatever the height of the lamp's foot.
  a.ground = Vec3(a.head.x, 0.0f, a.head.z);
  a.color = Vec3(1.0f, 0.8f, 0.55f);
  if (batch.lightsOn()) {
    // Pool of light on the ground: a soft additive dot, in batch space (never scaled with
    // the lamp, never tilted).
    auto pool = batch.builder(mat::kLampPool, Mat4(1.0f));
    pool.color(Vec4(1.0f, 1.0f, 1.0f, 0.8f));
    // The pool is a 60 by 60 square, raised 0.3 so that it does not share a plane with ground at y
    // = 0 and flicker.
    const float pr = 30.0f, y = 0.3f;
    const Vec3 c = a.ground;
    pool.quad(c + Vec3(-pr, y, -pr), c + Vec3(-pr, y, pr), c + Vec3(pr, y, pr), c + Vec3(pr, y, -pr),
              Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0));
  }
  // Recorded with the lights off as well, so a caller that wants lights only at night has to check
  // lightsOn() itself.
  batch.addLamp(a);
  return a;
}

std::vector<Vec3> guardRail(PropBatch& batch, const GuardRail& rail) {
  std::vector<Vec3> posts;
  // Written as a negated comparison so that a NaN end is rejected along with empty and reversed
  // ranges.
  if (!(rail.zEnd > rail.zStart)) return posts;
  const float s = sign(rail.side);
  auto metal = batch.builder(mat::kMetal, Mat4(1.0f));
  // W-beam: two ridges towards the road, 2.2 tall, its lower edge 3.1 up; a closed thin
  // section so it reads from either side.
  const float bottom = 3.1f;
  // Offsets from the flat parts of the beam, negative towards the road. With offset 46 the flats
  // are at |X| = 46.6 and the two ridges at 46.0, so `offset` is the face nearest the road.
  const std::array<Vec2, 7> face = {Vec2(0.0f, 0.0f),  Vec2(-0.6f, 0.45f), Vec2(-0.6f, 0.85f),
                                    Vec2(-0.2f, 1.1f), Vec2(-0.6f, 1.35f), Vec2(-0.6f, 1.75f),
                                    Vec2(0.0f, 2.2f)};
  std::vector<Vec2> profile;
  for (const Vec2& p : face) profile.emplace_back(s * (rail.offset + 0.6f + p.x), bottom + p.y);
  // Walks the same points backwards, 0.3 further out, closing the section into a 14-point loop of
  // constant thickness.
  for (auto it = face.rbegin(); it != face.rend(); ++it)
    profile.emplace_back(s * (rail.offset + 0.6f + it->x + 0.3f), bottom + it->y);
  metal.color(rail.beamColor);
  metal.extrude(profile, Vec3(0, 0, rail.zStart), Vec3(0, 0, rail.zEnd), true, 40.0f);
  // Posts behind the beam, each with a spacer block.
  metal.color(rail.postColor);
  // Adds up the beam depth, its thickness, the spacer block and half a post: offset 46 puts the
  // post centre at 48.7. Change the block's size and this sum together.
  const float px = s * (rail.offset + 0.6f + 0.3f + 1.3f + 0.5f);
  for (float z : detail::stations(rail.zStart, rail.zEnd, rail.postSpacing)) {
    metal.box(Vec3(px, 2.9f, z), Vec3(1.0f, 5.8f, 1.0f));
    metal.box(Vec3(s * (rail.offset + 0.6f + 0.3f + 0.65f), bottom + 1.1f, z), Vec3(1.3f, 1.6f, 0.8f));
    posts.emplace_back(px, 0.0f, z);
  }
  return posts;
}

void verge(PropBatch& batch, const std::string& material, Vec4 color, float x0, float x1, float zStart,
           float zEnd, float y) {
  // A strip without length or width is skipped before builder() is called, so it leaves no empty
  // group. x0 may be larger than x1.
  if (!(zEnd > zStart) || x0 == x1) return;
  auto b = batch.builder(material, Mat4(1.0f));
  b.color(color);
  detail::groundRect(b, x0, zStart, x1, zEnd, y, 40.0f);
}

void kerb(PropBatch& batch, Side side, float x, float zStart, float zEnd, Vec4 a, Vec4 b, float blockLength) {
  if (!(zEnd > zStart)) return;
  const float s = sign(side);
  auto stone = batch.builder(mat::kConcrete, Mat4(1.0f));
  // Section: road-side face with a chamfered top edge, 1.2 tall, 2.5 wide, just into the
  // ground so no gap shows.
  std::vector<Vec2> profile = {Vec2(s * x, -0.2f), Vec2(s * (x + 2.5f), -0.2f), Vec2(s * (x + 2.5f), 1.2f),
                               Vec2(s * (x + 0.5f), 1.2f), Vec2(s * x, 0.7f)};
  // One colour needs no block boundaries, so a single extrusion replaces one per block.
  if (a == b) {
    stone.color(a);
    stone.extrude(profile, Vec3(0, 0, zStart), Vec3(0, 0, zEnd), true, 20.0f);
    return;
  }
  // Rounds to a whole number of blocks and stretches them to fit: 400 long at 12 gives 33 blocks
  // of about 12.12. The minimum of one covers a run shorter than half a block.
  const int blocks = std::max(1, static_cast<int>(std::round((zEnd - zStart) / blockLength)));
  const float step = (zEnd - zStart) / static_cast<float>(blocks);
  for (int i = 0; i < blocks; ++i) {
    stone.color(i % 2 ? b : a);
    stone.extrude(profile, Vec3(0, 0, zStart + step * static_cast<float>(i)),
                  Vec3(0, 0, zStart + step * static_cast<float>(i + 1)), true, 20.0f);
  }
}

// Layers are stacked towards local -X, each standing slightly proud of the one behind, so no two
// front faces share a plane and flicker.
void billboard(PropBatch& batch, const Place& at, uint32_t seed) {
  Rng r(seed);
  const Mat4 m = at.matrix();
  const float w = 64.0f, h = 26.0f, y0 = 22.0f;
  auto metal = batch.builder(mat::kMetal, m);
  metal.color(Vec4(0.42f, 0.44f, 0.48f, 1));
  // The posts run from the ground to y = 26, ending 4 above the board's lower edge, hidden behind
  // the panel.
  for (float z : {-w * 0.3f, w * 0.3f})
    metal.box(Vec3(2.0f, y0 * 0.5f + 2.0f, z), Vec3(1.6f, y0 + 4.0f, 1.6f));
  metal.box(Vec3(-1.5f, y0 - 0.6f, 0), Vec3(4.0f, 0.6f, w));  // catwalk
  // Back panel.
  auto back = batch.builder(mat::kPaint, m);
  back.color(Vec4(0.3f, 0.31f, 0.34f, 1));
  back.box(Vec3(0.8f, y0 + h * 0.5f, 0), Vec3(1.4f, h + 1.6f, w + 1.6f));
  // Face: a background with a stripe, a disc and a slab of colour, drawn as thin layers so that
  // it reads as an advert at a glance.
  const Vec4 backgrounds[] = {Vec4(0.98f, 0.82f, 0.1f, 1), Vec4(0.1f, 0.55f, 0.95f, 1),
                              Vec4(0.95f, 0.2f, 0.3f, 1), Vec4(0.15f, 0.75f, 0.45f, 1),
                              Vec4(0.96f, 0.96f, 0.96f, 1)};
  const Vec4 accents[] = {Vec4(0.08f, 0.08f, 0.12f, 1), Vec4(1.0f, 1.0f, 1.0f, 1),
                          Vec4(0.95f, 0.45f, 0.05f, 1), Vec4(0.35f, 0.1f, 0.6f, 1)};
  const int bg = r.pick(5);
  int ac = r.pick(4);
  if (bg == 4 && ac == 1) ac = 0;  // no white on white
  auto face = batch.builder(batch.lightsOn() ? mat::kSignLit : mat::kPaint, m);
  face.color(backgrounds[bg]);
  face.box(Vec3(0.0f, y0 + h * 0.5f, 0), Vec3(0.4f, h, w));
  face.color(accents[ac]);
  // The stripe's centre is at most 31.1, so its top stays below 33.2 while the slab above starts
  // at about 36; the two never meet for any seed.
  const float stripeY = y0 + h * r.range(0.2f, 0.35f);
  face.box(Vec3(-0.3f, stripeY, w * 0.12f), Vec3(0.4f, h * 0.16f, w * 0.6f));
  face.box(Vec3(-0.3f, y0 + h * 0.66f, w * 0.12f), Vec3(0.4f, h * 0.24f, w * 0.5f));
  // Two places further in a list of four is always a different accent from the stripe's.
  face.color(accents[(ac + 2) % 4]);
  face.cylinder(Vec3(-0.4f, y0 + h * 0.5f, -w * 0.3f), Vec3(-1, 0, 0), h * 0.33f, 0.4f, 12, true);
}

void roadSign(PropBatch& batch, const Place& at, uint32_t seed) {
  Rng r(seed);
  const Mat4 m = at.matrix();
  const float w = 44.0f, h = 20.0f, y0 = 18.0f;
  auto metal = batch.builder(mat::kMetal, m);
  metal.color(Vec4(0.6f, 0.62f, 0.65f, 1));
  // The posts stop at y = 28, the middle of the sign, so they never show above its top edge at 38.
  for (float z : {-w * 0.3f, w * 0.3f})
    metal.box(Vec3(1.0f, (y0 + h * 0.5f) * 0.5f, z), Vec3(1.2f, y0 + h * 0.5f, 1.2f));
  auto face = batch.builder(batch.lightsOn() ? mat::kSignLit : mat::kPaint, m);
  face.color(Vec4(0.95f, 0.95f, 0.95f, 1));
  face.box(Vec3(0.0f, y0 + h * 0.5f, 0), Vec3(0.5f, h, w));  // white border
  face.color(Vec4(0.05f, 0.45f, 0.22f, 1));
  // Smaller by 1.6 each way, leaving a white border 0.8 wide, and moved 0.15 forward so that the
  // green covers the white.
  face.box(Vec3(-0.15f, y0 + h * 0.5f, 0), Vec3(0.5f, h - 1.6f, w - 1.6f));
  // Lines of "lettering" and an arrow block.
  face.color(Vec4(0.97f, 0.97f, 0.97f, 1));
  const int lines = 2 + r.pick(2);
  for (int i = 0; i < lines; ++i) {
    // The top line is at y = 34 and the rest share the 14 below it: two lines are 7 apart, three
    // about 4.7.
    const float ly = y0 + h - 4.0f - static_cast<float>(i) * (h - 6.0f) / static_cast<float>(lines);
    const float lw = w * r.range(0.4f, 0.65f);
    // All lines start at z = -18 and vary only in length. The longest ends at 10.6, clear of the
    // arrow block, which begins at 12.5.
    face.box(Vec3(-0.35f, ly, -w * 0.5f + 4.0f + lw * 0.5f), Vec3(0.4f, 2.2f, lw));
  }
  face.box(Vec3(-0.35f, y0 + h * 0.45f, w * 0.5f - 7.0f), Vec3(0.4f, 6.0f, 2.2f));
  face.box(Vec3(-0.35f, y0 + h * 0.45f + 3.0f, w * 0.5f - 7.0f), Vec3(0.4f, 2.0f, 5.0f));
}

std::vector<Vec3> powerLine(PropBatch& batch, float x, float zStart, float zEnd, uint32_t seed,
                            float spacing) {
  std::vector<Vec3> poles;
  const std::vector<float> zs = detail::stations(zStart, zEnd, spacing);
  // Everything below reads zs[0], so a piece without poles has to leave here.
  if (zs.empty()) return poles;
  Rng r(seed);
  const float h = 62.0f, arm = 22.0f;
  // With a single pole there is no distance to measure, and the piece length serves as the span.
  const float step = zs.size() > 1 ? zs[1] - zs[0] : (zEnd - zStart);
  auto wood = batch.builder(mat::kBark, Mat4(1.0f));
  auto paint = batch.builder(mat::kPaint, Mat4(1.0f));
  paint.color(Vec4(0.75f, 0.8f, 0.82f, 1));
  const float xs[3] = {-arm * 0.42f, 0.0f, arm * 0.42f};
  for (float z : zs) {
    wood.color(detail::jitter(r, Vec4(0.42f, 0.32f, 0.24f, 1), 0.08f));
    wood.frustum(Vec3(x, 0, z), Vec3(0, 1, 0), 1.2f, 0.8f, h, 6, true);
    wood.box(Vec3(x, h - 3.0f, z), Vec3(arm, 1.4f, 1.4f));
    for (float dx : xs) paint.cylinder(Vec3(x + dx, h - 1.2f, z), Vec3(0, 1, 0), 0.5f, 2.2f, 5, true);
    poles.emplace_back(x, 0.0f, z);
  }
  // Wires: the sag curve of the whole line, sampled between the piece's ends, so the wires of
  // consecutive pieces meet at the boundary.
  const float sag = 7.0f, attach = h - 0.2f;
  // Parabola between poles: f is the fraction of the span, giving 61.8 at a pole and 54.8 midway.
  // Piece ends lie half a span from a pole, so f is 0.5 there and the wires meet at 54.8 even if
  // the neighbouring piece has another spacing. floor() keeps f positive before the first pole.
  auto wireY = [&](float z) {
    const float t = (z - zs[0]) / step;
    const float f = t - std::floor(t);
    return attach - sag * 4.0f * f * (1.0f - f);
  };
  std::vector<float> samples = {zStart};
  // Starts one span before the first pole to cover the stretch from zStart to it. Counting k from
  // 1 to 6 gives each pole position once, as the end of the span before it.
  for (float z = zs[0] - step; z < zEnd; z += step)
    for (int k = 1; k <= 6; ++k) {
      const float s = z + step * static_cast<float>(k) / 6.0f;
      if (s > zStart && s < zEnd) samples.push_back(s);
    }
  samples.push_back(zEnd);
  std::sort(samples.begin(), samples.end());
  auto metal = batch.builder(mat::kMetal, Mat4(1.0f));
  metal.color(Vec4(0.12f, 0.12f, 0.13f, 1));
  const std::vector<Vec2> section = {Vec2(0.0f, 0.25f), Vec2(0.22f, -0.13f), Vec2(-0.22f, -0.13f)};
  for (float dx : xs)
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
      // The mid-span sample falls on the piece's ends, and rounding can let it slip just inside
      // them; this drops the resulting sliver, whose direction would be unreliable for extruding.
      if (samples[i + 1] - samples[i] < 0.5f) continue;
      const Vec3 a(x + dx, wireY(samples[i]), samples[i]), b(x + dx, wireY(samples[i + 1]), samples[i + 1]);
      metal.extrude(section, a, b, true);
    }
  return poles;
}

}  // namespace scenery

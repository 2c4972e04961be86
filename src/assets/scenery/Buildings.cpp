// Houses with gardens, office towers with window grids, parked cars.
#include <array>

#include "assets/scenery/Detail.h"
#include "assets/scenery/Props.h"

namespace scenery {
namespace {

using detail::Rng;

// Quad on a wall: `origin` its bottom-left corner seen from outside, `right` along the wall
// (unit), `outward` the wall's normal (unit, horizontal).
void wallQuad(eng::MeshBuilder& b, Vec3 origin, Vec3 right, float width, float height, Vec2 uv0 = Vec2(0.0f),
              Vec2 uv1 = Vec2(1.0f)) {
  // Only the height goes into `up`; the wall is taken as vertical, so `right` has to be horizontal
  // for the quad to stay a rectangle.
  const Vec3 up(0, height, 0);
  const Vec3 r = right * width;
  // Seen from outside: bottom-left, bottom-right, top-right, top-left winds outward; uv v = 0
  // at the top (a texture's first row is up).
  b.quad(origin, origin + r, origin + r + up, origin + up, Vec2(uv0.x, uv1.y), Vec2(uv1.x, uv1.y),
         Vec2(uv1.x, uv0.y), Vec2(uv0.x, uv0.y));
}

// The palette lengths are repeated as literals where a colour is drawn: 6 for walls and roofs, 4
// for doors and lit panes. Change a table and its pick() calls together, or the index runs past
// the end or leaves new entries unused.
const Vec4 kWallColors[] = {Vec4(0.97f, 0.93f, 0.84f, 1), Vec4(0.93f, 0.86f, 0.72f, 1),
                            Vec4(0.82f, 0.9f, 0.95f, 1),  Vec4(0.98f, 0.88f, 0.82f, 1),
                            Vec4(0.86f, 0.93f, 0.8f, 1),  Vec4(0.96f, 0.96f, 0.96f, 1)};
const Vec4 kRoofColors[] = {Vec4(0.78f, 0.22f, 0.16f, 1), Vec4(0.2f, 0.36f, 0.62f, 1),
                            Vec4(0.24f, 0.5f, 0.3f, 1),   Vec4(0.45f, 0.3f, 0.22f, 1),
                            Vec4(0.36f, 0.38f, 0.44f, 1), Vec4(0.86f, 0.45f, 0.18f, 1)};
const Vec4 kDoorColors[] = {Vec4(0.6f, 0.12f, 0.12f, 1), Vec4(0.14f, 0.26f, 0.5f, 1),
                            Vec4(0.2f, 0.42f, 0.26f, 1), Vec4(0.95f, 0.95f, 0.95f, 1)};
const Vec4 kLitWarm[] = {Vec4(1.0f, 0.82f, 0.45f, 1), Vec4(1.0f, 0.72f, 0.36f, 1),
                         Vec4(0.98f, 0.92f, 0.7f, 1), Vec4(0.7f, 0.82f, 1.0f, 1)};
// Dark glass for panes that are not lit, and for a tower's lobby when the lights are off.
const Vec4 kGlassDay{0.22f, 0.3f, 0.42f, 1.0f};

// A window pane on a wall, lit or dark glass.
void pane(PropBatch& batch, const Mat4& m, bool lit, Vec4 litColor, Vec3 origin, Vec3 right, Vec3 outward,
          float w, float h) {
  // Lit panes go to a material of their own, so one house can mix glowing and dark windows;
  // `litColor` is ignored for a dark one.
  auto b = batch.builder(lit ? mat::kWindowLit : mat::kGlass, m);
  b.color(lit ? litColor : kGlassDay);
  // The pane floats 0.35 in front of the wall, since two surfaces in the same plane would flicker
  // against each other. `outward` must be unit length for that distance to hold.
  wallQuad(b, origin + outward * 0.35f, right, w, h);
}

// Posts stand at both ends and evenly between them, with two rails through them. A run of 43 with
// spacing 12 rounds to 4 gaps, so 5 posts stand 10.75 apart. The run must lie along X or Z: the
// rails are unrotated boxes and would not follow a diagonal.
void fenceRun(PropBatch& batch, const Mat4& m, Vec3 from, Vec3 to, Vec4 color, float spacing) {
  auto paint = batch.builder(mat::kWall, m);
  paint.color(color);
  const Vec3 d = to - from;
  const float len = glm::length(d);
  // Written as a negation so that a NaN length is rejected too; it also keeps the division below
  // away from zero.
  if (!(len > 1.0f)) return;
  const Vec3 dir = d / len;
  const int posts = std::max(1, static_cast<int>(std::round(len / spacing)));
  // The longer component picks which box axis takes the full length of the rail.
  const bool alongX = std::fabs(dir.x) > std::fabs(dir.z);
  for (int i = 0; i <= posts; ++i) {
    const Vec3 p = from + d * (static_cast<float>(i) / static_cast<float>(posts));
    paint.box(p + Vec3(0, 3.5f, 0), Vec3(1.0f, 7.0f, 1.0f));
  }
  for (float y : {2.6f, 5.6f}) {
    const Vec3 mid = (from + to) * 0.5f + Vec3(0, y, 0);
    paint.box(mid, alongX ? Vec3(len, 0.9f, 0.5f) : Vec3(0.5f, 0.9f, len));
  }
}

}  // namespace

// Builds in local space with the road on the -X side and the plot centred on the origin, then
// places everything through `m`. One random stream feeds all the choices in order, so adding or
// moving a draw changes every later choice for existing seeds.
void house(PropBatch& batch, const Place& at, uint32_t seed) {
  Rng r(seed);
  const Mat4 m = at.matrix();
  const bool lights = batch.lightsOn();
  const float plotX = 110.0f, plotZ = 100.0f;
  const float front = -plotX * 0.5f;  // the garden's road side

  // Garden and path.
  {
    auto grass = batch.builder(mat::kGrass, m);
    grass.color(detail::jitter(r, Vec4(0.4f, 0.7f, 0.3f, 1), 0.05f));
    // The lawn lies at 0.25 and the path at 0.4, so the path shows on top of the grass instead of
    // fighting with it for the same plane.
    detail::groundRect(grass, front, -plotZ * 0.5f, -front, plotZ * 0.5f, 0.25f, 30.0f);
  }
  // The ranges keep the house on its plot. The front wall lies between x = -23 and -13, so the
  // back wall reaches 35 at most, against a plot edge at 55. Along Z, half of 68 plus an offset of
  // 8 gives 42, against an edge at 50.
  const float depth = r.range(38.0f, 48.0f);  // along X
  const float width = r.range(50.0f, 68.0f);  // along Z (parallel to the road)
  const int floors = r.chance(0.45f) ? 2 : 1;
  const float floorH = 19.0f;
  const float wallH = floorH * static_cast<float>(floors);
  const float x0 = front + r.range(32.0f, 42.0f);  // house front wall
  const float zc = r.range(-8.0f, 8.0f);
  const float cx = x0 + depth * 0.5f;
  const Vec4 wallColor = kWallColors[r.pick(6)];
  const Vec4 roofColor = detail::jitter(r, kRoofColors[r.pick(6)], 0.06f);
  {
    auto path = batch.builder(mat::kConcrete, m);
    path.color(Vec4(0.82f, 0.8f, 0.76f, 1));
    detail::groundRect(path, front, zc - 4.0f, x0, zc + 4.0f, 0.4f, 20.0f);
  }

  // Walls and gables.
  auto wall = batch.builder(mat::kWall, m);
  wall.color(wallColor);
  wall.box(Vec3(cx, wallH * 0.5f, zc), Vec3(depth, wallH, width));
  // The rise is a share of the depth, so deep houses get taller roofs at a similar pitch: about 12
  // for the smallest, under 22 for the largest.
  const float roofH = depth * r.range(0.32f, 0.45f);
  const float overhang = 3.0f;
  // Swept along +Z from the X = 0 column, so the profile's x is local X.
  wall.extrude({Vec2(cx - depth * 0.5f, 0.0f), Vec2(cx + depth * 0.5f, 0.0f), Vec2(cx, roofH)},
               Vec3(0, wallH, zc - width * 0.5f), Vec3(0, wallH, zc + width * 0.5f), true);

  // Roof: two tiled slabs meeting at the ridge, swept along the ridge (Z).
  {
    auto roof = batch.builder(mat::kRoof, m);
    roof.color(roofColor);
    const float t = 1.4f;
    // The eaves carry on down the gable's slope. With depth 40, roofH 16 and one floor, the slope
    // is 0.8, the eave lies 23 from the ridge line at height 16.6, and the ridge is at 35. The
    // gable edge then runs inside the slab's thickness and does not poke through the tiles.
    const float slope = roofH / (depth * 0.5f);
    const float ex = depth * 0.5f + overhang;   // eave distance from the ridge line
    const float ey = wallH - overhang * slope;  // eave height
    const float ry = wallH + roofH;             // ridge height
    for (float s : {-1.0f, 1.0f}) {
      std::vector<Vec2> slab = {Vec2(cx + s * ex, ey - t), Vec2(cx + s * ex, ey), Vec2(cx, ry + t * 0.6f),
                                Vec2(cx, ry - t)};
      roof.extrude(slab, Vec3(0, 0, zc - width * 0.5f - overhang), Vec3(0, 0, zc + width * 0.5f + overhang),
                   true, 12.0f);
    }
  }
  // Chimney.
  if (r.chance(0.7f)) {
    auto brick = batch.builder(mat::kPaint, m);
    brick.color(Vec4(0.62f, 0.3f, 0.22f, 1));
    // Within 0.3 of the width from the middle, so the chimney never reaches the end walls.
    const float chZ = zc + width * r.range(-0.3f, 0.3f);
    // The chimney stands behind the ridge, where the roof surface is at 0.64 of roofH. It spans
    // 0.3 to 1.2 of roofH above the walls, so its foot is buried in the roof and its top clears
    // the ridge.
    brick.box(Vec3(cx + depth * 0.18f, wallH + roofH * 0.75f, chZ), Vec3(4.5f, roofH * 0.9f, 4.5f));
  }

  // Front door, windows on the front and the two ends.
  const Vec3 outFront(-1, 0, 0), rightFront(0, 0, 1);  // front wall faces -X; right is +Z
  {
    auto door = batch.builder(mat::kPaint, m);
    door.color(kDoorColors[r.pick(4)]);
    // The box straddles the wall plane and stands 0.6 proud of it, so the door needs no opening in
    // the wall.
    door.box(Vec3(x0 - 0.2f, 6.0f, zc), Vec3(0.8f, 12.0f, 6.5f));
    door.color(Vec4(0.95f, 0.95f, 0.95f, 1));
    door.box(Vec3(x0 - 2.0f, 12.8f, zc), Vec3(4.0f, 0.8f, 10.0f));  // porch canopy
  }
  for (int f = 0; f < floors; ++f) {
    // The sill is 6 above the storey's floor and panes are 8 high, which leaves 5 of the 19 above
    // them.
    const float y = floorH * static_cast<float>(f) + 6.0f;
    // Offsets scale with the width: at 50 wide the centres are 16 from the door, so the 9-wide
    // panes stay clear of both the porch canopy and the corners.
    for (float dz : {-0.32f, 0.32f}) {
      const float z = zc + width * dz;
      // With the lights off the && skips the chance draw. The body, roof and door are drawn
      // earlier and do not change, but the boundary and planting further down can differ between a
      // lit and an unlit house of one seed.
      const bool lit = lights && r.chance(0.6f);
      pane(batch, m, lit, kLitWarm[r.pick(4)], Vec3(x0, y, z - 4.5f), rightFront, outFront, 9.0f, 8.0f);
    }
    // Only upper floors get a middle window; on the ground floor the door is there.
    if (f > 0) {
      const bool lit = lights && r.chance(0.5f);
      pane(batch, m, lit, kLitWarm[r.pick(4)], Vec3(x0, y, zc - 3.5f), rightFront, outFront, 7.0f, 8.0f);
    }
    // End walls: facing -Z and +Z.
    for (float s : {-1.0f, 1.0f}) {
      const Vec3 out(0, 0, s);
      // Up cross outward gives the direction that runs rightwards for someone facing the wall: +X
      // for the +Z end, -X for the -Z end. wallQuad needs this for its winding to face outward.
      const Vec3 right = glm::cross(Vec3(0, 1, 0), out);
      // Bottom-left corner of the end wall as seen from outside. Moving half the depth less 4
      // along `right` then centres the 8-wide pane.
      const Vec3 wallOrigin(cx - right.x * depth * 0.5f, y, zc + s * width * 0.5f);
      const bool lit = lights && r.chance(0.5f);
      pane(batch, m, lit, kLitWarm[r.pick(4)], wallOrigin + right * (depth * 0.5f - 4.0f), right, out, 8.0f,
           8.0f);
    }
  }

  // Boundary: picket fence or hedge along the front and sides of the plot.
  const int boundary = r.pick(3);
  // Corners are pulled in by 1 so the boundary stays on the grass; c is the road side and b the
  // back.
  const Vec3 c0(front + 1.0f, 0, -plotZ * 0.5f + 1.0f), c1(front + 1.0f, 0, plotZ * 0.5f - 1.0f);
  const Vec3 b0(-front - 1.0f, 0, -plotZ * 0.5f + 1.0f), b1(-front - 1.0f, 0, plotZ * 0.5f - 1.0f);
  if (boundary == 0) {
    const Vec4 white(0.96f, 0.96f, 0.94f, 1);
    // The front fence comes in two runs with a 12-wide opening around the 8-wide path. It follows
    // `zc` because path and door do.
    fenceRun(batch, m, c0, Vec3(c0.x, 0, zc - 6.0f), white, 12.0f);
    fenceRun(batch, m, Vec3(c1.x, 0, zc + 6.0f), c1, white, 12.0f);
    fenceRun(batch, m, c0, b0, white, 14.0f);
    fenceRun(batch, m, c1, b1, white, 14.0f);
  } else if (boundary == 1) {
    auto hedge = batch.builder(mat::kFoliage, m);
    hedge.color(detail::jitter(r, Vec4(0.26f, 0.55f, 0.22f, 1), 0.06f));
    const float h = r.range(6.0f, 9.0f);
    // The hedge lines the road side in two boxes with the same opening as the fence. Even at zc =
    // -8 the shorter piece is 35 long, so neither size can turn negative.
    const float gapLo = zc - 6.0f, gapHi = zc + 6.0f;
    hedge.box(Vec3(c0.x + 2.5f, h * 0.5f, (c0.z + gapLo) * 0.5f), Vec3(5.0f, h, gapLo - c0.z));
    hedge.box(Vec3(c0.x + 2.5f, h * 0.5f, (gapHi + c1.z) * 0.5f), Vec3(5.0f, h, c1.z - gapHi));
  }
  // Garden planting: a tree or bushes in the front garden.
  Place p;
  p.yawDegrees = r.range(0.0f, 360.0f);
  // Local x of -41 to -33 lies between the road edge and the foremost house wall at -23. Sideways
  // the plant keeps at least 22 from the path and ends at most 42 from the plot's middle.
  const Vec3 spot(front + r.range(14.0f, 22.0f), 0,
                  zc + (r.chance(0.5f) ? -1.0f : 1.0f) * r.range(22.0f, 34.0f));
  // The plant is a prop with its own Place, not geometry under `m`. Its position therefore goes
  // through the house's matrix here, and the house's scale is multiplied in by hand below.
  p.position = Vec3(m * Vec4(spot, 1.0f));
  if (r.chance(0.55f)) {
    p.scale = at.scale * r.range(0.6f, 0.8f);
    roundTree(batch, p, detail::subSeed(seed, 7));
  } else {
    p.scale = at.scale * r.range(0.8f, 1.1f);
    bush(batch, p, detail::subSeed(seed, 8));
  }
}

// A positive `heightWanted` fixes the height; zero or less draws one from the seed. The box is
// centred on the origin, with its lobby glass on the -X side facing the road.
void tower(PropBatch& batch, const Place& at, uint32_t seed, float heightWanted) {
  Rng r(seed);
  const Mat4 m = at.matrix();
  const bool lights = batch.lightsOn();
  const float floorH = 16.0f, cellTarget = 13.0f;
  // Heights snap to whole floors so the window grid is never cut: 300 / 16 rounds to 19 floors,
  // which is 304 high. Very low requests still get 6 floors.
  const int floors = std::max(
      6,
      static_cast<int>(std::round((heightWanted > 0.0f ? heightWanted : r.range(180.0f, 520.0f)) / floorH)));
  const float height = floorH * static_cast<float>(floors);
  // The upper limit of 110 is also the slot length that city() reserves along the road; raising it
  // here needs a larger slot there.
  const float sx = r.range(60.0f, 110.0f), sz = r.range(60.0f, 110.0f);
  const Vec4 tints[] = {Vec4(0.82f, 0.84f, 0.88f, 1), Vec4(0.9f, 0.84f, 0.74f, 1),
                        Vec4(0.7f, 0.78f, 0.88f, 1), Vec4(0.78f, 0.8f, 0.78f, 1)};
  const Vec4 tint = detail::jitter(r, tints[r.pick(4)], 0.05f);
  // Floors that are mostly lit cluster (offices working late), so each floor gets its own
  // share of lit windows.
  const float litShare = r.range(0.25f, 0.5f);

  auto facade = batch.builder(mat::kFacade, m);
  facade.color(tint);
  struct Face {
    Vec3 origin, right, out;
    float width;
  };
  // Each origin is the bottom-left corner seen from outside, with `right` leading to the next
  // corner, as wallQuad expects.
  const Face faces[4] = {
      {Vec3(-sx * 0.5f, 0, -sz * 0.5f), Vec3(0, 0, 1), Vec3(-1, 0, 0), sz},  // faces -X
      {Vec3(sx * 0.5f, 0, sz * 0.5f), Vec3(0, 0, -1), Vec3(1, 0, 0), sz},    // faces +X
      {Vec3(sx * 0.5f, 0, -sz * 0.5f), Vec3(-1, 0, 0), Vec3(0, 0, -1), sx},  // faces -Z
      {Vec3(-sx * 0.5f, 0, sz * 0.5f), Vec3(1, 0, 0), Vec3(0, 0, 1), sx},    // faces +Z
  };
  std::vector<float> floorLit(static_cast<size_t>(floors));
  // About three floors in ten are busy, with 60 to 95 percent of panes lit; the others get 5 to 50
  // percent. The share is drawn once per floor before the faces, so a bright floor is bright on
  // all four sides.
  for (float& f : floorLit) f = r.chance(0.3f) ? r.range(0.6f, 0.95f) : litShare * r.range(0.2f, 1.0f);
  for (int fi = 0; fi < 4; ++fi) {
    const Face& f = faces[fi];
    // Columns are fitted to the width: 80 / 13 rounds to 6 cells of 13.33 each. Repeating the
    // texture cols / 4 = 1.5 times then shows exactly 6 windows.
    const int cols = std::max(2, static_cast<int>(std::round(f.width / cellTarget)));
    const float cellW = f.width / static_cast<float>(cols);
    wallQuad(facade, f.origin, f.right, f.width, height, Vec2(0.0f),
             Vec2(static_cast<float>(cols) / detail::kFacadeCells,
                  static_cast<float>(floors) / detail::kFacadeCells));
    // Without lights the facade texture alone shows the windows.
    if (!lights) continue;
    auto lit = batch.builder(mat::kWindowLit, m);
    for (int fl = 1; fl < floors; ++fl) {  // the ground floor is the lobby
      // Floors are counted down from the roof because the texture starts there. With 19 floors,
      // floor 1 has its top at 304 - 16 * 17 = 32, so its pane runs from 19.2 to 28.
      const float top = height - floorH * static_cast<float>(floors - 1 - fl);
      const float y0 = top - detail::kPaneBottom * floorH, y1 = top - detail::kPaneTop * floorH;
      for (int c = 0; c < cols; ++c) {
        if (!r.chance(floorLit[static_cast<size_t>(fl)])) continue;
        lit.color(kLitWarm[r.pick(4)] * Vec4(Vec3(r.range(0.75f, 1.0f)), 1.0f));
        // The quad covers the textured pane of this cell, 0.4 in front of the facade. It uses the
        // same column width and pane fractions as the texture, so changing either puts the lights
        // beside their windows.
        const Vec3 o = f.origin + f.right * ((static_cast<float>(c) + detail::kPaneLeft) * cellW) +
                       Vec3(0, y0, 0) + f.out * 0.4f;
        wallQuad(lit, o, f.right, (detail::kPaneRight - detail::kPaneLeft) * cellW, y1 - y0);
      }
    }
  }
  // Lobby band, roof slab, parapet and rooftop plant.
  auto concrete = batch.builder(mat::kConcrete, m);
  concrete.color(Vec4(0.55f, 0.56f, 0.6f, 1));
  // Half a unit wider than the tower on each side, so it hides the textured windows of the ground
  // floor.
  concrete.box(Vec3(0, floorH * 0.5f, 0), Vec3(sx + 1.0f, floorH, sz + 1.0f));
  concrete.color(detail::jitter(r, Vec4(0.62f, 0.63f, 0.66f, 1), 0.05f));
  concrete.box(Vec3(0, height + 1.5f, 0), Vec3(sx + 2.0f, 3.0f, sz + 2.0f));
  const float px = r.range(-0.2f, 0.2f) * sx, pz = r.range(-0.2f, 0.2f) * sz;
  // Stands on the 3-thick roof slab. The offset of up to 0.2 plus half its 0.35 size is 0.375 of
  // the roof, short of the edge at 0.5.
  concrete.box(Vec3(px, height + 9.0f, pz), Vec3(sx * 0.35f, 12.0f, sz * 0.35f));
  if (r.chance(0.6f)) {
    auto metal = batch.builder(mat::kMetal, m);
    metal.color(Vec4(0.6f, 0.62f, 0.66f, 1));
    // The mast starts at the plant's top, height + 15, and ends at height + 55, where the red tip
    // sits on it.
    metal.cylinder(Vec3(px, height + 15.0f + 20.0f, pz), Vec3(0, 1, 0), 0.8f, 40.0f, 5, false);
    auto tip = batch.builder(lights ? mat::kLampGlow : mat::kPaint, m);
    tip.color(Vec4(1.0f, 0.15f, 0.1f, 1));
    tip.box(Vec3(px, height + 56.0f, pz), Vec3(2.0f));
  }
  // Lobby glass.
  auto glass = batch.builder(lights ? mat::kWindowLit : mat::kGlass, m);
  glass.color(lights ? Vec4(0.55f, 0.48f, 0.34f, 1) : kGlassDay);
  // Sits 0.3 in front of the lobby band, which itself stands 0.5 out from the tower. Only the -X
  // side has this glass.
  wallQuad(glass, Vec3(-sx * 0.5f - 0.8f, 2.0f, -sz * 0.35f), Vec3(0, 0, 1), sz * 0.7f, floorH * 0.7f);
}

// Unlike the house, the car lies along Z with its front at +Z, which decides the yaw a caller
// needs.
void parkedCar(PropBatch& batch, const Place& at, uint32_t seed) {
  Rng r(seed);
  const Mat4 m = at.matrix();
  const Vec4 paints[] = {Vec4(0.8f, 0.1f, 0.1f, 1),    Vec4(0.12f, 0.3f, 0.75f, 1),
                         Vec4(0.92f, 0.92f, 0.92f, 1), Vec4(0.12f, 0.12f, 0.14f, 1),
                         Vec4(0.95f, 0.75f, 0.15f, 1), Vec4(0.55f, 0.58f, 0.62f, 1),
                         Vec4(0.15f, 0.5f, 0.3f, 1)};
  const float len = r.range(28.0f, 33.0f), w = 12.4f;
  auto body = batch.builder(mat::kPaint, m);
  body.color(detail::jitter(r, paints[r.pick(7)], 0.05f));
  body.roundedBox(Vec3(0, 5.2f, 0), Vec3(w, 5.6f, len), 1.2f, 1);
  const float cabinLen = len * r.range(0.48f, 0.58f);
  auto glass = batch.builder(mat::kGlass, m);
  glass.color(Vec4(0.1f, 0.13f, 0.18f, 1));
  glass.wedge(Vec3(0, 10.2f, -len * 0.06f), Vec3(w - 1.2f, 4.6f, cabinLen), cabinLen * 0.28f,
              cabinLen * 0.18f, 1.0f);
  // Recolours the same builder: shapes already added keep the paint colour, and the wheels after
  // this come out nearly black.
  body.color(Vec4(0.08f, 0.08f, 0.09f, 1));
  // The wheels' outer faces end 0.2 inside the body's sides, and their centre height equals their
  // radius so they touch the ground.
  const float wx = w * 0.5f - 1.4f, wz = len * 0.32f;
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f})
      body.cylinder(Vec3(sx * wx, 2.7f, sz * wz), Vec3(1, 0, 0), 2.7f, 2.4f, 8, true);
  // Parking lights glow where the scenery is lit.
  auto lamps = batch.builder(batch.lightsOn() ? mat::kLampGlow : mat::kPaint, m);
  // Red lamps mark the rear at -Z and white ones the front at +Z; each box is centred on the
  // body's end plane, so half its depth shows.
  lamps.color(Vec4(0.85f, 0.08f, 0.06f, 1));
  for (float sx : {-1.0f, 1.0f})
    lamps.box(Vec3(sx * (w * 0.5f - 1.6f), 6.2f, -len * 0.5f), Vec3(2.4f, 1.2f, 0.4f));
  lamps.color(Vec4(0.95f, 0.95f, 0.88f, 1));
  for (float sx : {-1.0f, 1.0f})
    lamps.box(Vec3(sx * (w * 0.5f - 1.6f), 6.0f, len * 0.5f), Vec3(2.4f, 1.2f, 0.4f));
}

}  // namespace scenery

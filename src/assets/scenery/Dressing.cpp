/*
 * Furnishes one stretch of road with ground, rails, props and a horizon to suit the level.
 * dressStretch() is the entry: it seeds one random stream from the stretch and hands it to a
 * single scatter function chosen by level. That function works through the left side, then the
 * right, drawing places, sizes and prop seeds in turn. Ground, rails and horizon do not touch the
 * stream, so switching them on or off leaves the props where they are. Props are placed by their
 * distance from the road's centre line, and at() applies the side.
 */
#include "assets/scenery/Dressing.h"

#include "assets/scenery/Detail.h"
#include "assets/scenery/LocationLook.h"
#include "assets/scenery/Props.h"

namespace scenery {
namespace {

using detail::Rng;

// The order matters: both sides draw from the same stream, so swapping them would rearrange every
// stretch.
constexpr Side kSides[2] = {Side::Left, Side::Right};
// Nearest |X| for a tree's trunk: the widest canopies and pine skirts reach about 30, and
// nothing may hang over the asphalt below truck height.
constexpr float kTreeX = 74.0f;

// Yaw that turns a prop's front (local -X) towards the road on `side`.
float facingRoad(Side side) { return side == Side::Right ? 0.0f : 180.0f; }

// `x` is a distance from the centre line, given as positive for both sides; the sign is added
// here.
Place at(Side side, float x, float z, float yaw, float scale = 1.0f) {
  Place p;
  p.position = Vec3(sign(side) * x, 0.0f, z);
  p.yawDegrees = yaw;
  p.scale = scale;
  return p;
}

// Positions along the stretch roughly every `spacing`, jittered by up to `jitter` of it.
std::vector<float> scatter(Rng& r, const Stretch& s, float spacing, float jitter) {
  std::vector<float> zs;
  // A stretch of 400 at spacing 140 gets 3 stations, 133.3 apart, starting 66.7 in. Jitter is a
  // share of the nominal spacing, so 0.12 moves each by up to 16.8. Even a very short stretch gets
  // one station.
  for (float z : detail::stations(s.zStart, s.zEnd, spacing))
    zs.push_back(z + r.range(-jitter, jitter) * spacing);
  return zs;
}

void ground(PropBatch& batch, const LocationLook& look, const Stretch& s) {
  for (Side side : kSides) {
    const float k = sign(side);
    // The shoulder ends at 52, exactly where the verge begins, so the two strips neither overlap
    // nor leave a gap.
    verge(batch, mat::kConcrete, look.shoulderColor, k * 42.0f, k * 52.0f, s.zStart, s.zEnd, 0.02f);
    verge(batch, look.vergeMaterial, look.vergeColor, k * 52.0f, k * 1600.0f, s.zStart, s.zEnd, 0.0f);
  }
}

void rails(PropBatch& batch, const Stretch& s, bool city) {
  for (Side side : kSides) {
    // The city swaps the guard rail for a kerb and a raised pavement from 44.5 to 80, wide enough
    // for the street lamps at 48 and the billboards at 70.
    if (city) {
      kerb(batch, side, 42.0f, s.zStart, s.zEnd, Vec4(0.78f, 0.78f, 0.76f, 1), Vec4(0.78f, 0.78f, 0.76f, 1));
      verge(batch, mat::kConcrete, Vec4(0.56f, 0.55f, 0.55f, 1), sign(side) * 44.5f, sign(side) * 80.0f,
            s.zStart, s.zEnd, 1.2f);
    } else {
      GuardRail g;
      g.side = side;
      g.zStart = s.zStart;
      g.zEnd = s.zEnd;
      guardRail(batch, g);
    }
  }
}

void horizon(PropBatch& batch, const LocationLook& look, const Stretch& s, float distance, float base,
             float peak) {
  for (Side side : kSides) {
    Ridge r;
    r.side = side;
    r.distance = distance;
    r.zStart = s.zStart;
    r.zEnd = s.zEnd;
    r.baseHeight = base;
    r.peakHeight = peak;
    // Halfway between base and peak, 140 for 60 and 220. It depends on the level's numbers and not
    // on the seed, so neighbouring stretches of one level ask for the same height at their shared
    // edge.
    r.endHeight = (base + peak) * 0.5f;
    r.lowColor = look.ridgeLow;
    r.highColor = look.ridgeHigh;
    r.snowLine = look.ridgeSnowLine;
    // A seed of its own per side makes the two ridges differ without drawing from the props'
    // stream.
    ridge(batch, r, detail::subSeed(s.seed, side == Side::Left ? 101u : 102u));
  }
}

// Houses form the first row, trees and bushes fill in along the road, and a looser belt of larger
// trees stands behind. The plot is 110 deep, so a house centred at 118 has its garden edge 63 from
// the centre line.
void suburb(PropBatch& batch, Rng& r, const Stretch& s) {
  for (Side side : kSides) {
    for (float z : scatter(r, s, 140.0f, 0.12f))
      house(batch, at(side, r.range(118.0f, 135.0f), z, facingRoad(side)), r.next());
    for (float z : scatter(r, s, 55.0f, 0.35f)) {
      if (r.chance(0.7f))
        roundTree(batch,
                  at(side, r.range(kTreeX, kTreeX + 10.0f), z, r.range(0.0f, 360.0f), r.range(0.85f, 1.15f)),
                  r.next());
      else
        bush(batch, at(side, r.range(58.0f, 66.0f), z, r.range(0.0f, 360.0f)), r.next());
    }
    for (float z : scatter(r, s, 70.0f, 0.4f))
      roundTree(batch, at(side, r.range(200.0f, 320.0f), z, r.range(0.0f, 360.0f), r.range(1.0f, 1.4f)),
                r.next());
  }
  // Outside the side loop, so a stretch has one line and not one per side.
  powerLine(batch, 54.0f, s.zStart, s.zEnd, r.next());
}

void desert(PropBatch& batch, Rng& r, const Stretch& s) {
  for (Side side : kSides) {
    for (float z : scatter(r, s, 45.0f, 0.45f)) {
      // Drawn before the kind of plant is chosen, so all three share the same range.
      const float x = r.range(58.0f, 160.0f);
      if (r.chance(0.55f))
        saguaro(batch, at(side, x, z, r.range(0.0f, 360.0f)), r.next());
      else if (r.chance(0.5f))
        barrelCactus(batch, at(side, x, z, r.range(0.0f, 360.0f)), r.next());
      else
        boulder(batch, at(side, x, z, r.range(0.0f, 360.0f)), r.next(), Vec4(0.78f, 0.46f, 0.3f, 1));
    }
    // Rock formations, mesas and the ridge at 720 form layers at growing distance, with ranges
    // that do not overlap.
    for (float z : scatter(r, s, 260.0f, 0.3f))
      rockFormation(batch, at(side, r.range(170.0f, 280.0f), z, r.range(0.0f, 360.0f)), r.next());
    for (float z : scatter(r, s, 420.0f, 0.25f))
      mesa(batch, at(side, r.range(480.0f, 620.0f), z, r.range(0.0f, 360.0f)), r.next());
  }
  powerLine(batch, -56.0f, s.zStart, s.zEnd, r.next(), 170.0f);
}

void snowy(PropBatch& batch, Rng& r, const Stretch& s) {
  for (Side side : kSides) {
    snowBank(batch, side, 50.0f, s.zStart, s.zEnd, r.next());
    // Dense near pines in front and larger ones from 140 outwards read as a closed forest edge.
    for (float z : scatter(r, s, 24.0f, 0.45f)) {
      const float x = r.range(kTreeX, 130.0f);
      pine(batch, at(side, x, z, r.range(0.0f, 360.0f), r.range(0.8f, 1.2f)), r.next(), r.chance(0.75f));
    }
    for (float z : scatter(r, s, 36.0f, 0.45f))
      pine(batch, at(side, r.range(140.0f, 320.0f), z, r.range(0.0f, 360.0f), r.range(1.0f, 1.4f)), r.next(),
           true);
    for (float z : scatter(r, s, 150.0f, 0.4f))
      boulder(batch, at(side, r.range(66.0f, 110.0f), z, r.range(0.0f, 360.0f), 0.8f), r.next(),
              Vec4(0.45f, 0.47f, 0.5f, 1), true);
  }
}

void city(PropBatch& batch, Rng& r, const Stretch& s) {
  for (Side side : kSides) {
    // Plain stations without jitter keep the lamps evenly spaced.
    for (float z : detail::stations(s.zStart, s.zEnd, 120.0f))
      streetLamp(batch, at(side, 48.0f, z, facingRoad(side)), r.next());
    // Towers are at most 110 deep along Z: each gets a slot of that size, inside the stretch.
    const float slot = 110.0f;
    // The random start keeps the two sides, and successive stretches, from lining up their towers.
    float z = s.zStart + r.range(0.0f, 30.0f);
    // Whole slots only, so no tower crosses the end of the stretch. From 0 to 400 with a start of
    // 10 and a gap of 40, towers stand at 65 and 215; the third slot would end at 420 and is
    // dropped. A stretch shorter than 110 gets no towers.
    while (z + slot <= s.zEnd) {
      tower(batch, at(side, r.range(125.0f, 150.0f), z + slot * 0.5f, facingRoad(side)), r.next());
      // The back row fills the skyline behind the front one. Front towers reach out to 150 + 55 =
      // 205 at most, which is where the nearest back tower can begin.
      if (r.chance(0.5f))
        tower(batch, at(side, r.range(260.0f, 340.0f), z + slot * 0.5f, facingRoad(side)), r.next(),
              r.range(300.0f, 560.0f));
      z += slot + r.range(20.0f, 60.0f);
    }
    // The yaws mirror each other: -35 on the right and 180 + 35 on the left both turn the front
    // towards the road and towards -Z.
    for (float zc : scatter(r, s, 260.0f, 0.2f))
      billboard(batch, at(side, 70.0f, zc, side == Side::Right ? -35.0f : 215.0f), r.next());
  }
}

void rainy(PropBatch& batch, Rng& r, const Stretch& s) {
  for (Side side : kSides) {
    for (float z : detail::stations(s.zStart, s.zEnd, 150.0f))
      streetLamp(batch, at(side, 49.0f, z, facingRoad(side)), r.next());
    for (float z : scatter(r, s, 34.0f, 0.45f)) {
      // One distance range for pines and round trees makes a mixed wood, not separate rows.
      const float x = r.range(kTreeX, 150.0f);
      if (r.chance(0.55f))
        pine(batch, at(side, x, z, r.range(0.0f, 360.0f)), r.next(), false);
      else
        roundTree(batch, at(side, x, z, r.range(0.0f, 360.0f), r.range(0.9f, 1.2f)), r.next());
    }
    for (float z : scatter(r, s, 90.0f, 0.4f))
      bush(batch, at(side, r.range(56.0f, 62.0f), z, r.range(0.0f, 360.0f)), r.next());
  }
}

void autumn(PropBatch& batch, Rng& r, const Stretch& s) {
  // Orange is listed twice to make it twice as likely as red or yellow.
  const Foliage tints[] = {Foliage::Orange, Foliage::Red, Foliage::Yellow, Foliage::Orange};
  for (Side side : kSides) {
    for (float z : scatter(r, s, 30.0f, 0.45f)) {
      const float x = r.range(kTreeX, 150.0f);
      autumnTree(batch, at(side, x, z, r.range(0.0f, 360.0f), r.range(0.85f, 1.2f)), r.next(),
                 tints[r.pick(4)]);
    }
    for (float z : scatter(r, s, 45.0f, 0.45f))
      autumnTree(batch, at(side, r.range(170.0f, 330.0f), z, r.range(0.0f, 360.0f), r.range(1.0f, 1.4f)),
                 r.next(), tints[r.pick(4)]);
    for (float z : scatter(r, s, 40.0f, 0.5f)) {
      // The radius is drawn first because the distance depends on it: a patch of radius 20 starts
      // at 76 or further, so clusters reaching 24 inwards stay at 52, off the shoulder.
      const float radius = r.range(12.0f, 22.0f);
      // Clusters spread to about 1.2 radii from the patch's centre.
      leafPatch(batch, at(side, r.range(50.0f + radius * 1.3f, 100.0f), z, r.range(0.0f, 360.0f)), r.next(),
                radius);
    }
    for (float z : scatter(r, s, 110.0f, 0.4f))
      bush(batch, at(side, r.range(56.0f, 64.0f), z, r.range(0.0f, 360.0f)), r.next(), tints[r.pick(4)]);
  }
  powerLine(batch, 55.0f, s.zStart, s.zEnd, r.next());
}

}  // namespace

void dressStretch(PropBatch& batch, Level level, const Stretch& s) {
  // Rejects empty and reversed stretches, and NaN bounds as well, before anything is drawn.
  if (!(s.zEnd > s.zStart)) return;
  const LocationLook& look = locationLook(level);
  Rng r(s.seed);
  if (s.ground) ground(batch, look, s);
  if (s.rails) rails(batch, s, level == Level::CITY_NIGHT);
  switch (level) {
    case Level::DESERT:
      desert(batch, r, s);
      // Each level's ridge distance lies beyond its farthest props, here mesas centred at up to
      // 620. Moving props outwards means checking this number too.
      if (s.horizon) horizon(batch, look, s, 720.0f, 60.0f, 220.0f);
      break;
    case Level::SNOW:
      snowy(batch, r, s);
      if (s.horizon) horizon(batch, look, s, 560.0f, 140.0f, 420.0f);
      break;
    case Level::CITY_NIGHT:
      city(batch, r, s);
      if (s.horizon) horizon(batch, look, s, 650.0f, 60.0f, 160.0f);
      break;
    case Level::RAINY:
      rainy(batch, r, s);
      if (s.horizon) horizon(batch, look, s, 440.0f, 70.0f, 240.0f);
      break;
    case Level::AUTUMN:
      autumn(batch, r, s);
      if (s.horizon) horizon(batch, look, s, 440.0f, 80.0f, 260.0f);
      break;
    case Level::SUBURB:
    // A level without a case of its own is dressed as the suburb.
    default:
      suburb(batch, r, s);
      if (s.horizon) horizon(batch, look, s, 420.0f, 70.0f, 240.0f);
      break;
  }
}

}  // namespace scenery

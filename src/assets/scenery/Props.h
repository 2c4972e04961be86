// The roadside props. Each appends its low-poly geometry into the batch's material groups;
// the same seed always gives the same prop. Sizes are in world units (1 unit = 0.15 m): a
// lane is 21 wide and the asphalt ends at |X| = 42.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/scenery/PropBatch.h"

namespace scenery {

// Which side of the road a roadside run (rail, kerb, bank, ridge...) is on.
enum class Side : int { Left = -1, Right = 1 };
inline float sign(Side s) { return static_cast<float>(static_cast<int>(s)); }

// Canopy colourings of the broadleaf trees and bushes.
enum class Foliage { Summer, Orange, Red, Yellow };

// ---- Nature --------------------------------------------------------------------------------

// Broadleaf tree with a round lumpy canopy, 50 to 80 tall.
void roundTree(PropBatch& batch, const Place& at, uint32_t seed);
// The same tree in autumn colours (Summer gives the green tree).
void autumnTree(PropBatch& batch, const Place& at, uint32_t seed, Foliage tint);
// Conifer of three to four tiers, 60 to 110 tall; `snowy` puts snow on every tier.
void pine(PropBatch& batch, const Place& at, uint32_t seed, bool snowy);
// Low clump of two or three blobs, radius 5 to 10.
void bush(PropBatch& batch, const Place& at, uint32_t seed, Foliage tint = Foliage::Summer);
// Columnar cactus with up to three arms, 40 to 70 tall.
void saguaro(PropBatch& batch, const Place& at, uint32_t seed);
// Squat ribbed ball with flowers on top.
void barrelCactus(PropBatch& batch, const Place& at, uint32_t seed);
// Faceted rock sitting on the ground, radius 6 to 16 (times the place's scale).
void boulder(PropBatch& batch, const Place& at, uint32_t seed, Vec4 color, bool snowCap = false);
// Flat-topped red mesa in layered bands over a scree skirt, 150 to 380 wide, 90 to 190 tall:
// a backdrop for beyond the roadside.
void mesa(PropBatch& batch, const Place& at, uint32_t seed);
// Cluster of two to four layered red spires with rocks at their feet.
void rockFormation(PropBatch& batch, const Place& at, uint32_t seed);
// Patch of fallen leaves on the ground, about `radius` across.
void leafPatch(PropBatch& batch, const Place& at, uint32_t seed, float radius = 16.0f);
// Lumpy ridge of ploughed snow along Z whose road-side foot is at X = `innerX`, reaching
// `width` away from the road.
void snowBank(PropBatch& batch, Side side, float innerX, float zStart, float zEnd, uint32_t seed,
              float height = 7.0f, float width = 18.0f);

// ---- Buildings and cars ----------------------------------------------------------------------

// Detached house with a coloured tiled roof on a plot of about 110 x 100 (the place is the
// plot's centre; the front garden faces local -X), with a fence or hedge, a path, a garden
// tree or bushes. With the batch's lights on, some windows are lit.
void house(PropBatch& batch, const Place& at, uint32_t seed);
// Office tower with a window grid, 180 to 520 tall (height > 0 sets it), with rooftop
// plant; with the batch's lights on, a share of its windows glow.
void tower(PropBatch& batch, const Place& at, uint32_t seed, float height = 0.0f);
// Simple parked car, nose along local +Z, 12.4 wide and about 31 long.
void parkedCar(PropBatch& batch, const Place& at, uint32_t seed);

// ---- Road furniture ----------------------------------------------------------------------

// Street lamp 60 tall whose arm reaches 16 along local -X over the road. Returns the lamp
// head (also recorded in the batch's lamps) whether or not the lights are on; with the
// lights on, the lens glows and a soft pool of light is laid on the ground below.
LampAnchor streetLamp(PropBatch& batch, const Place& at, uint32_t seed);

// W-beam guard rail along Z facing the road. Posts stand at regular spacing, half a spacing
// in from each end so that consecutive road pieces continue the rhythm.
struct GuardRail {
  Side side = Side::Right;
  float offset = 46.0f;  // |X| of the beam's road-side face
  float zStart = 0.0f;
  float zEnd = 400.0f;
  float postSpacing = 24.0f;  // adjusted so a whole number of spacings fits the length
  Vec4 beamColor{0.78f, 0.8f, 0.83f, 1.0f};
  Vec4 postColor{0.5f, 0.52f, 0.55f, 1.0f};
};
// Returns the foot of every post, in order along Z.
std::vector<Vec3> guardRail(PropBatch& batch, const GuardRail& rail);

// Flat ground strip between two X values along Z (verges, shoulders, pavements), world-mapped
// texture, `y` above the ground plane (keep strips that overlap at different heights).
void verge(PropBatch& batch, const std::string& material, Vec4 color, float x0, float x1, float zStart,
           float zEnd, float y = 0.0f);
// Kerb of stone blocks along Z at X = `x` (its road-side face), alternating colours `a` and
// `b` per block (equal colours: one plain kerb).
void kerb(PropBatch& batch, Side side, float x, float zStart, float zEnd, Vec4 a, Vec4 b,
          float blockLength = 12.0f);
// Advertising board on posts (face towards local -X, about 64 x 26 at 34 up); lit from
// within when the batch's lights are on.
void billboard(PropBatch& batch, const Place& at, uint32_t seed);
// Green direction sign on two posts (face towards local -X).
void roadSign(PropBatch& batch, const Place& at, uint32_t seed);
// Wooden power-line poles along Z at X = `x` with three sagging wires; poles half a spacing
// in from each end (seamless from piece to piece). Returns the pole feet.
std::vector<Vec3> powerLine(PropBatch& batch, float x, float zStart, float zEnd, uint32_t seed,
                            float spacing = 150.0f);

// ---- Structures ----------------------------------------------------------------------------

// A road bridge crossing over ours at `z`: deck, parapets, pillars beside the road and
// embankments at both ends.
struct Overpass {
  float z = 0.0f;
  float clearance = 40.0f;  // ground to the deck's underside
  float width = 56.0f;      // deck width along Z
  float halfSpan = 230.0f;  // |X| where the deck meets its embankments
  float pillarX = 56.0f;    // |X| of the pillar rows
  std::string groundMaterial = mat::kGrass;
  Vec4 groundColor{0.36f, 0.6f, 0.26f, 1.0f};
};
void overpass(PropBatch& batch, const Overpass& o, uint32_t seed);

// Our road on a bridge: deck edges and parapets on both sides, piers down to a valley floor
// (or water) `drop` below.
struct BridgeSides {
  float zStart = 0.0f;
  float zEnd = 400.0f;
  float halfWidth = 48.0f;  // |X| of the parapets' road-side faces
  float drop = 70.0f;
  float pierSpacing = 130.0f;
  bool water = true;
  Vec4 floorColor{0.16f, 0.34f, 0.5f, 1.0f};
};
void bridgeSides(PropBatch& batch, const BridgeSides& b);

// An exit: a side road leaving the asphalt edge and curving away, with edge paint and an
// exit sign at the gore.
struct Junction {
  Side side = Side::Right;
  float zStart = 0.0f;
  float length = 360.0f;
  float edgeX = 42.0f;  // |X| of the main road's asphalt edge
  float laneWidth = 24.0f;
  float drift = 90.0f;  // how far the side road has moved out by the end
};
void junction(PropBatch& batch, const Junction& j, uint32_t seed);

// ---- Horizon ---------------------------------------------------------------------------------

// Distant hills or mountains along Z: a faceted ridge whose foot faces the road at
// |X| = `distance`, fogged into the sky. The crest rises and falls between `baseHeight` and
// `peakHeight` but meets `endHeight` at both ends, so ridges of consecutive pieces join.
struct Ridge {
  Side side = Side::Right;
  float distance = 600.0f;
  float zStart = 0.0f;
  float zEnd = 1200.0f;
  float depth = 360.0f;
  float baseHeight = 80.0f;
  float peakHeight = 260.0f;
  float endHeight = 140.0f;
  float step = 60.0f;  // crest sample spacing along Z
  Vec4 lowColor{0.3f, 0.45f, 0.32f, 1.0f};
  Vec4 highColor{0.45f, 0.55f, 0.48f, 1.0f};
  float snowLine = -1.0f;  // faces above this height are snow (negative: none)
  Vec4 snowColor{0.93f, 0.95f, 1.0f, 1.0f};
};
void ridge(PropBatch& batch, const Ridge& r, uint32_t seed);

}  // namespace scenery

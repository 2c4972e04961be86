// Procedural textures for the game's content: asphalt, lane paint, facades, soft dots, wheel
// faces, foliage. Pure CPU; every texture is a deterministic function of its arguments and
// seed (the engine's shared random stream is never touched), sizes are powers of two, and the
// ones meant to repeat tile seamlessly.
//
// Layout: rgba rows run top to bottom, so row 0 is the top of the image and is sampled at
// v = 0. Colours are 0..1 and stored as 8-bit sRGB values as given.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/render/RenderTypes.h"

namespace eng::texgen {

// ---- Noise, for textures and for any other code that wants organic variation ----

// Value noise on the integer lattice, 0..1, smooth (quintic) between lattice points.
float valueNoise(float x, float y, uint32_t seed);
// Fractal sum of `octaves` value-noise layers (each twice the frequency, half the weight),
// 0..1 with most values near 0.5. Octaves are rotated against each other to hide the lattice.
float fbm(float x, float y, int octaves, uint32_t seed);
// As fbm, but repeating every `period` units on both axes (period >= 1, in units of the
// first octave's lattice), for textures that must tile.
float fbmTiled(float x, float y, int octaves, int period, uint32_t seed);
// Cellular noise repeating every `period` cells: distances from (x, y) to the nearest and the
// second nearest feature point (one jittered point per cell), in cell units, and a random
// number that is the same all over the nearest point's cell (to vary cells individually).
struct CellDistances {
  float f1 = 0.0f;
  float f2 = 0.0f;
  float cellValue = 0.0f;  // 0..1
};
CellDistances cellNoiseTiled(float x, float y, int period, uint32_t seed);

// ---- Textures ----

// Smooth tileable noise blended from colorA (low) to colorB (high); `scale` is the number of
// noise cells across the texture (rounded to a whole number so it tiles).
std::shared_ptr<Texture> noiseTexture(int size, Vec4 colorA, Vec4 colorB, float scale,
                                      uint32_t seed);

// Road surface: `base` colour with fine aggregate grain (`grain` 0..1 sets its strength),
// soft lighter and darker patches, a few stones and faint sealed cracks. Tiles both ways.
std::shared_ptr<Texture> asphaltTexture(int size, Vec4 base, float grain, uint32_t seed);

enum class CentreLine {
  Dashed,        // one-way road: the middle separator like the others
  Solid,         // solid white
  DoubleYellow,  // two-way road: two solid yellow lines
};

// The whole road surface across its width: u = 0 is the left asphalt edge, u = 1 the right;
// v covers `repeatLength` world units and tiles (one dash cycle per repeat). Widths are in
// world units (1 unit = 0.15 m); the defaults fit the game's four 21-unit lanes.
struct LaneMarkings {
  int width = 512;
  int height = 512;
  int lanes = 4;
  float roadWidth = 84.0f;     // asphalt edge to asphalt edge
  float repeatLength = 84.0f;  // world length one texture repeat covers (use as vRepeat)
  float lineWidth = 1.0f;      // lane separators
  float edgeLineWidth = 1.3f;
  float edgeInset = 0.8f;      // asphalt edge to the outer side of the edge line
  float dashFraction = 0.4f;   // painted part of each dash cycle
  CentreLine centre = CentreLine::Dashed;  // the middle separator (even lane counts only)
  float doubleLineGap = 0.8f;  // between the two yellow lines
  Vec4 asphalt{0.30f, 0.31f, 0.33f, 1.0f};
  float grain = 0.5f;
  Vec4 white{0.94f, 0.94f, 0.90f, 1.0f};
  Vec4 yellow{0.98f, 0.76f, 0.12f, 1.0f};
  float wear = 0.25f;          // 0..1: how much the paint is worn and the wheel tracks darken
  uint32_t seed = 1;
};
std::shared_ptr<Texture> laneMarkingsTexture(const LaneMarkings& options = {});

// Vertical gradient, `top` at row 0 and `bottom` at the last row; 1 pixel wide, clamped.
std::shared_ptr<Texture> gradientTexture(int height, Vec4 top, Vec4 bottom);

// Building facade: `rows` x `cols` windows on `wallColor`, round(litFraction * rows * cols)
// of them lit (clustered by floor, brightness varying), the rest `darkColor` with a faint
// reflection. Window (r, c) sits centred in the cell [c, c+1) * w / cols by
// [r, r+1) * h / rows; the grid tiles both ways.
std::shared_ptr<Texture> windowGridTexture(int w, int h, int rows, int cols, Vec4 litColor,
                                           Vec4 darkColor, float litFraction, uint32_t seed,
                                           Vec4 wallColor = Vec4(0.36f, 0.38f, 0.43f, 1.0f));

// White round dot with alpha falling off to 0 at the edge: particles, flares, shadow blobs.
// hardness 0: soft all the way from the centre; towards 1: a crisp disc. Clamped.
std::shared_ptr<Texture> circleTexture(int size, float hardness = 0.0f);

// Checkerboard of `cells` squares per side (odd counts are rounded up so that it tiles).
std::shared_ptr<Texture> checkerTexture(int size, int cells, Vec4 a, Vec4 b);

// Wheel face for a cylinder cap: tyre ring outside, rim lip, `spokes` spokes over dark gaps,
// hub with lug nuts. Clamped, not tiled.
std::shared_ptr<Texture> rimTexture(int size, int spokes, Vec4 rimColor,
                                    Vec4 tyreColor = Vec4(0.09f, 0.09f, 0.10f, 1.0f));

// Leafy clumps for tree canopies and hedges, from `dark` in the gaps to `light` on the clumps.
// Tiles both ways.
std::shared_ptr<Texture> foliageTexture(int size, Vec4 dark, Vec4 light, uint32_t seed);

}  // namespace eng::texgen

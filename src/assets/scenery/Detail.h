// Shared helpers of the scenery sources: a small seeded random stream (props never touch the
// engine's shared one, so a replayed run keeps its sequence), colour jitter and a few shapes
// that several props use.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "assets/scenery/PropBatch.h"

namespace scenery::detail {

// The facade texture: cells (one window each) per texture repeat on both axes, and the pane
// inside a cell as fractions of its width (from the left) and height (from the top).
inline constexpr float kFacadeCells = 4.0f;
inline constexpr float kPaneLeft = 0.2f, kPaneRight = 0.8f;
inline constexpr float kPaneTop = 0.25f, kPaneBottom = 0.8f;

// Deterministic per-prop variation: PCG-style hash stream.
class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed * 0x9E3779B9u + 0x7F4A7C15u) { next(); }
  uint32_t next() {
    state_ = state_ * 747796405u + 2891336453u;
    uint32_t w = ((state_ >> ((state_ >> 28u) + 4u)) ^ state_) * 277803737u;
    return (w >> 22u) ^ w;
  }
  // Uniform in [0, 1).
  float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
  float range(float a, float b) { return a + (b - a) * unit(); }
  // Integer in [0, n).
  int pick(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }
  bool chance(float p) { return unit() < p; }

 private:
  uint32_t state_;
};

// Seed for the i-th sub-part of a prop, so parts vary independently of how many draws came
// before them.
inline uint32_t subSeed(uint32_t seed, uint32_t i) {
  uint32_t h = seed ^ (i * 0x85EBCA6Bu + 0xC2B2AE35u);
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Brightness jitter of a colour by up to ±amount (alpha kept).
inline Vec4 jitter(Rng& r, Vec4 c, float amount) {
  const float k = 1.0f + r.range(-amount, amount);
  return Vec4(glm::clamp(Vec3(c) * k, Vec3(0.0f), Vec3(1.0f)), c.a);
}

inline Vec4 mix(Vec4 a, Vec4 b, float t) { return a + (b - a) * t; }

// Evenly spaced stations over [z0, z1] (spacing rounded so a whole number fits), half a
// spacing in from each end: stretches laid end to end keep one rhythm across the joins.
inline std::vector<float> stations(float z0, float z1, float spacing) {
  std::vector<float> out;
  const float len = z1 - z0;
  if (!(len > 0.0f) || !(spacing > 0.0f)) return out;
  const int n = std::max(1, static_cast<int>(std::round(len / spacing)));
  const float step = len / static_cast<float>(n);
  for (int i = 0; i < n; ++i) out.push_back(z0 + step * (static_cast<float>(i) + 0.5f));
  return out;
}

// Translation, turn about Y (degrees) and scale in one matrix.
inline Mat4 trs(Vec3 p, float yawDegrees, Vec3 s) {
  Mat4 m = glm::translate(Mat4(1.0f), p);
  m = glm::rotate(m, yawDegrees * eng::kDeg2Rad, Vec3(0, 1, 0));
  return glm::scale(m, s);
}

// One flat-shaded triangle through the builder's transform and colour, with given uvs;
// degenerate triangles are dropped.
void rawTriangle(eng::MeshBuilder& b, const Vec3 p[3], const Vec2 uv[3]);

// Lumpy closed blob (rocks, bush clumps, snow lumps): a latitude/longitude ball whose points
// are pushed in and out by the random stream, drawn as flat facets. `segments` around,
// segments / 2 rings; `flatBottom` cuts the lower half flat at y = 0 of the ball's centre.
void lumpyBall(eng::MeshBuilder& b, Vec3 centre, Vec3 radii, int segments, float lumpiness, uint32_t seed,
               bool flatBottom);

// Flat polygon on the ground (y = `y`) around `centre`, facing up: leaf litter, gardens.
// UVs are world XZ / `uvTile`.
void groundPolygon(eng::MeshBuilder& b, const std::vector<Vec2>& outline, float y, float uvTile);

// Rectangle on the ground from (x0, z0) to (x1, z1), facing up, with world uvs / `uvTile`.
void groundRect(eng::MeshBuilder& b, float x0, float z0, float x1, float z1, float y, float uvTile);

}  // namespace scenery::detail

#include "platform/ui/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace eng::uishapes {
namespace {

// Shapes are defined pointing up, in unit coordinates with v up; other directions rotate
// the lookup.
Vec2 canonical(Vec2 uv, Direction d) {
  switch (d) {
    case Direction::Up: return uv;
    case Direction::Down: return Vec2(uv.x, 1.0f - uv.y);
    case Direction::Right: return Vec2(1.0f - uv.y, uv.x);
    case Direction::Left: return Vec2(uv.y, 1.0f - uv.x);
  }
  return uv;
}

float cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

bool insideTriangle(Vec2 p) {
  // Apex at the top, base along the bottom, a small margin so the edge can anti-alias.
  const Vec2 a(0.5f, 0.95f), b(0.04f, 0.07f), c(0.96f, 0.07f);
  const float d1 = cross2(b - a, p - a), d2 = cross2(c - b, p - b), d3 = cross2(a - c, p - c);
  const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
  const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  return glm::length(p - (a + ab * t));
}

bool insideChevron(Vec2 p) {
  // A "^" stroke with round ends: reads as an arrow head at any size.
  constexpr float kHalfStroke = 0.085f;
  const Vec2 left(0.14f, 0.28f), tip(0.5f, 0.72f), right(0.86f, 0.28f);
  return distanceToSegment(p, left, tip) <= kHalfStroke || distanceToSegment(p, tip, right) <= kHalfStroke;
}

bool insideRing(Vec2 p, float thickness) {
  constexpr float kOuter = 0.49f;  // a texel of margin for the anti-aliased rim
  const float r = glm::length(p - Vec2(0.5f));
  return r <= kOuter && r >= kOuter * (1.0f - thickness);
}

std::shared_ptr<Texture> make(SpriteShape shape, Direction dir, float thickness) {
  auto tex = std::make_shared<Texture>();
  tex->name = "ui_shape_" + std::to_string(static_cast<int>(shape)) + "_" + std::to_string(static_cast<int>(dir));
  tex->width = kTextureSize;
  tex->height = kTextureSize;
  tex->repeat = false;
  tex->rgba.assign(static_cast<size_t>(kTextureSize * kTextureSize * 4), 255);
  // 4 x 4 samples per texel give the edge 16 levels of coverage.
  constexpr int kSamples = 4;
  const float inv = 1.0f / static_cast<float>(kTextureSize);
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const float u = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) * inv;
          const float vDown = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) * inv;
          const Vec2 p = canonical(Vec2(u, 1.0f - vDown), dir);  // rows run top to bottom
          bool in = false;
          switch (shape) {
            case SpriteShape::Triangle: in = insideTriangle(p); break;
            case SpriteShape::Chevron: in = insideChevron(p); break;
            case SpriteShape::Ring: in = insideRing(p, thickness); break;
            case SpriteShape::Rect:
            case SpriteShape::Circle: in = true; break;
          }
          hits += in ? 1 : 0;
        }
      }
      tex->rgba[static_cast<size_t>((y * kTextureSize + x) * 4 + 3)] =
          static_cast<uint8_t>(hits * 255 / (kSamples * kSamples));
    }
  }
  return tex;
}

}  // namespace

const Texture* texture(SpriteShape shape, Direction direction, float ringThickness) {
  if (shape == SpriteShape::Rect || shape == SpriteShape::Circle) return nullptr;
  int step = 0;  // ring thickness in 1/32 of the radius; direction does not matter for it
  if (shape == SpriteShape::Ring) {
    const float t = std::isfinite(ringThickness) ? std::clamp(ringThickness, 0.03f, 1.0f) : 0.2f;
    step = std::max(1, static_cast<int>(std::lround(t * 32.0f)));
    direction = Direction::Up;
  }
  static std::map<std::tuple<int, int, int>, std::shared_ptr<Texture>> cache;
  const auto key = std::make_tuple(static_cast<int>(shape), static_cast<int>(direction), step);
  auto it = cache.find(key);
  if (it == cache.end())
    it = cache.emplace(key, make(shape, direction, static_cast<float>(step) / 32.0f)).first;
  return it->second.get();
}

}  // namespace eng::uishapes

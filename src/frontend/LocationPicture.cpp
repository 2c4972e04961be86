/*
 * Paints the picture in float colours on a small CPU canvas and turns that into an 8-bit RGBA
 * texture at the end. The painters run from back to front (sky, horizon, ground, roadside,
 * weather), and later ones cover or tint what earlier ones left, so their order is part of the
 * result. They work from the location's look, and one shared perspective ties rows to distances,
 * so that roadside things stand on the same rows as the road beside them. Random placement comes
 * from small streams with fixed or per-level seeds.
 */
#include "frontend/LocationPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "assets/scenery/LocationLook.h"
#include "platform/render/TextureGen.h"

namespace frontend {
namespace {

using eng::Vec3;
using eng::Vec4;

// The horizon sits a little above the middle, as the chase camera sees the road.
constexpr float HORIZON = 0.44f;
// Half the road's width at the picture's bottom edge, of the picture width.
constexpr float ROAD_HALF_BOTTOM = 0.46f;
// The verge runs out this many road half-widths from the centre line.
constexpr float SHOULDER_END = 1.12f;

// A small private random stream: the picture never touches the engine's.
struct Lcg {
  uint32_t s;
  float next() {
    // The 32-bit state wraps on overflow, as unsigned arithmetic does. Its top 24 bits divided by
    // 2^24 give a value from 0 up to but not including 1, and a float holds each of them exactly.
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 16777216.0f;
  }
  float range(float a, float b) { return a + (b - a) * next(); }
};

// Row 0 is the top of the picture. Channels may leave 0..1 while painting, as a brightened tower
// wall can; texture() clamps them.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h), Vec3(0.0f)) {}
  int w() const { return w_; }
  int h() const { return h_; }
  // No bounds check here: callers keep x and y inside the canvas. Shapes that may hang over the
  // edge go through blend(), which drops the outside pixels.
  Vec3& at(int x, int y) { return px_[static_cast<size_t>(y * w_ + x)]; }
  void blend(int x, int y, Vec3 c, float a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0.0f) return;
    Vec3& p = at(x, y);
    p = glm::mix(p, c, std::min(a, 1.0f));
  }
  // Filled disc with a soft one-pixel edge.
  void disc(float cx, float cy, float r, Vec3 c, float a = 1.0f) {
    for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y)
      for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
        const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
        // Coverage by distance from the centre: with r = 10 and a = 1 a pixel at 9.5 is full, at
        // 10 half and at 10.5 empty.
        blend(x, y, c, a * std::clamp(r - d + 0.5f, 0.0f, 1.0f));
      }
  }
  // Soft glow falling off to nothing at radius r.
  void glow(float cx, float cy, float r, Vec3 c, float a) {
    for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
      for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x) {
        const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy) / r;
        if (d < 1.0f) blend(x, y, c, a * (1.0f - d) * (1.0f - d));
      }
  }
  void rect(float x0, float y0, float x1, float y1, Vec3 c, float a = 1.0f) {
    // Rounding outwards fills each pixel the rectangle touches, so x from 2.3 to 4.1 paints
    // columns 2, 3 and 4, and a far post thinner than a pixel still shows.
    for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); ++y)
      for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); ++x) blend(x, y, c, a);
  }
  // Upright triangle: apex at (cx, top), base from cx - half to cx + half at `bottom`.
  void triangle(float cx, float top, float bottom, float half, Vec3 c) {
    for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y) {
      // k is 0 at the apex and nears 1 at the base; the lower limit of 1 avoids a division by zero
      // for a tiny far triangle.
      const float k = (static_cast<float>(y) - top) / std::max(bottom - top, 1.0f);
      rect(cx - half * k, static_cast<float>(y), cx + half * k, static_cast<float>(y) + 1.0f, c);
    }
  }
  std::shared_ptr<eng::Texture> texture() const {
    auto t = std::make_shared<eng::Texture>();
    t->name = "location_picture";
    t->width = w_;
    t->height = h_;
    t->repeat = false;
    t->mipmaps = false;
    t->rgba.resize(static_cast<size_t>(w_ * h_ * 4));
    for (size_t i = 0; i < px_.size(); ++i) {
      // Clamped before the conversion, since a channel outside 0..1 would not fit the byte.
      const Vec3 c = glm::clamp(px_[i], Vec3(0.0f), Vec3(1.0f));
      t->rgba[i * 4 + 0] = static_cast<uint8_t>(std::lround(c.r * 255.0f));
      t->rgba[i * 4 + 1] = static_cast<uint8_t>(std::lround(c.g * 255.0f));
      t->rgba[i * 4 + 2] = static_cast<uint8_t>(std::lround(c.b * 255.0f));
      t->rgba[i * 4 + 3] = 255;
    }
    return t;
  }

 private:
  int w_, h_;
  std::vector<Vec3> px_;
};

Vec3 rgb(Vec4 c) { return Vec3(c); }

// The road's perspective: a point `depth` road half-widths ahead (1 = the bottom edge).
struct View {
  float w, h, horizon;
  // With h = 160 the horizon is row 70.4: depth 1 gives row 160, depth 2 gives 115.2, and larger
  // depths creep up to the horizon.
  float rowOf(float depth) const { return horizon + (h - horizon) / depth; }
  // The width shrinks linearly with the rows: in a 320 x 160 picture it is 147.2 pixels at the
  // bottom, 73.6 at row 115.2 and 0 at the horizon.
  float halfWidthAt(float row) const { return (row - horizon) / (h - horizon) * w * ROAD_HALF_BOTTOM; }
  // Haze towards the horizon, as the fog of the run melts the distance into the sky.
  float hazeAt(float row) const { return std::pow(1.0f - std::clamp((row - horizon) / (h - horizon), 0.0f, 1.0f), 6.0f); }
};

void paintSky(Canvas& c, const scenery::LocationLook& look, const View& v) {
  for (int y = 0; y < c.h(); ++y) {
    const float k = std::clamp(static_cast<float>(y) / v.horizon, 0.0f, 1.0f);
    const Vec3 col = glm::mix(look.skyTop, look.skyHorizon, std::pow(k, 1.6f));
    for (int x = 0; x < c.w(); ++x) c.at(x, y) = col;
  }
  if (look.discSize > 0.0f) {
    // Where the disc stands over the road ahead, kept inside the sky.
    const Vec3 d = look.discDirection;
    const float cx = v.w * std::clamp(0.5f + d.x * 0.55f, 0.12f, 0.88f);
    const float cy = v.horizon * std::clamp(1.0f - d.y * 1.1f, 0.18f, 0.8f);
    const float r = look.discSize * v.h / 70.0f;
    // The glow goes first, so the disc lies on top of it and keeps its own colour and edge.
    c.glow(cx, cy, r * 5.0f, look.discColor, look.night ? 0.25f : 0.45f);
    c.disc(cx, cy, r, look.discColor);
  }
  if (look.night) {
    Lcg rnd{77u};
    for (int i = 0; i < 40; ++i) c.blend(static_cast<int>(rnd.range(0, v.w)), static_cast<int>(rnd.range(0, v.horizon * 0.7f)), Vec3(1.0f), rnd.range(0.3f, 0.9f));
  }
}

void paintHorizon(Canvas& c, const scenery::LocationLook& look, const View& v) {
  if (look.level == Level::CITY_NIGHT) {
    // Towers with lit window grids.
    Lcg rnd{11u};
    for (float x = -4.0f; x < v.w;) {
      const float bw = rnd.range(12.0f, 30.0f), bh = rnd.range(0.12f, 0.42f) * v.h;
      const Vec3 wall = rgb(look.ridgeHigh) * rnd.range(0.8f, 1.3f);
      // The wall reaches one row past the horizon, to leave no gap above the ground.
      c.rect(x, v.horizon - bh, x + bw, v.horizon + 1.0f, wall);
      for (float wy = v.horizon - bh + 3.0f; wy < v.horizon - 2.0f; wy += 4.0f)
        for (float wx = x + 2.0f; wx < x + bw - 2.0f; wx += 4.0f)
          if (rnd.next() < 0.45f) c.rect(wx, wy, wx + 2.0f, wy + 2.0f, Vec3(1.0f, 0.86f, 0.5f), rnd.range(0.5f, 1.0f));
      x += bw + rnd.range(0.0f, 5.0f);
    }
    return;
  }
  const uint32_t seed = 300u + static_cast<uint32_t>(look.level);
  // Desert mesas have flat tops: the ridge is cut off at a height.
  const bool mesas = look.level == Level::DESERT;
  for (int x = 0; x < c.w(); ++x) {
    float n = eng::texgen::fbm(static_cast<float>(x) / v.w * 5.0f, 0.5f, 4, seed);
    if (mesas) {
      // Steep sides up to a flat top.
      const float k = std::clamp((n - 0.5f) / 0.06f, 0.0f, 1.0f);
      // Noise up to 0.5 comes out at 0.25 or less, which the height formula below flattens to
      // nothing; from 0.56 on it becomes 0.62, a plateau about 25 rows high in a 160-row picture.
      n = glm::mix(n * 0.5f, 0.62f, k * k * (3.0f - 2.0f * k));
    }
    const float top = v.horizon - std::max(n - 0.25f, 0.0f) * v.h * 0.42f;
    for (int y = static_cast<int>(top); y <= static_cast<int>(v.horizon); ++y) {
      // k runs from 0 at the foot to 1 at the crest of this column; the limit covers a flat
      // column, where top equals the horizon.
      const float k = (v.horizon - static_cast<float>(y)) / std::max(v.horizon - top, 1.0f);
      Vec3 col = glm::mix(rgb(look.ridgeLow), rgb(look.ridgeHigh), k);
      // A negative ridgeSnowLine means no snow; otherwise the pixels above 55% of the column's own
      // height turn nearly white.
      if (look.ridgeSnowLine >= 0.0f && k > 0.55f) col = glm::mix(col, Vec3(0.96f, 0.97f, 1.0f), 0.85f);
      c.blend(x, y, glm::mix(col, look.fogColor, 0.35f), 1.0f);
    }
  }
}

void paintGround(Canvas& c, const scenery::LocationLook& look, const View& v) {
  const Vec3 asphalt = look.rain ? Vec3(0.17f, 0.18f, 0.2f) : look.night ? Vec3(0.16f, 0.16f, 0.19f) : Vec3(0.3f, 0.31f, 0.33f);
  for (int y = static_cast<int>(v.horizon); y < c.h(); ++y) {
    const float row = static_cast<float>(y) + 0.5f;
    const float hw = v.halfWidthAt(row);
    const float haze = v.hazeAt(row);
    // The inverse of View::rowOf, so the dashes follow the same distances as the roadside. The
    // lower limits here and in u keep the divisions finite around the horizon row.
    const float depth = (v.h - v.horizon) / std::max(row - v.horizon, 0.01f);
    for (int x = 0; x < c.w(); ++x) {
      const float u = (static_cast<float>(x) + 0.5f - v.w * 0.5f) / std::max(hw, 0.01f);  // -1..1 on the road
      const float au = std::abs(u);
      Vec3 col;
      if (au <= 1.0f) {
        col = asphalt;
        // Edge lines, and the dashed separators of the four lanes.
        if (au > 0.92f && au < 0.96f) col = Vec3(0.92f);
        // One dash and its gap take 2/3 of a depth unit, 45% of it painted; on the picture they
        // shorten towards the horizon.
        const bool dash = std::fmod(depth * 1.5f, 1.0f) < 0.45f;
        for (float lane : {-0.5f, 0.0f, 0.5f})
          if (std::abs(u - lane) < 0.02f && dash) col = Vec3(0.92f);
        // A wet road mirrors the sky in long streaks.
        if (look.rain) col = glm::mix(col, look.skyHorizon, 0.25f * (1.0f - au) * (1.0f - haze));
      } else if (au <= SHOULDER_END) {
        col = rgb(look.shoulderColor);
      } else {
        const float far = std::clamp((au - SHOULDER_END) / 3.0f, 0.0f, 1.0f);
        col = glm::mix(rgb(look.vergeColor), rgb(look.groundColor), far);
      }
      c.at(x, y) = glm::mix(col, look.fogColor, haze);
    }
  }
}

// Roadside things on both sides, far ones first so near ones cover them.
void paintRoadside(Canvas& c, const scenery::LocationLook& look, const View& v) {
  Lcg rnd{900u + static_cast<uint32_t>(look.level) * 31u};
  // Depth shrinks by a fifth per step, which crowds things towards the horizon as perspective
  // does. The last of the 13 steps, at about 0.96, stands just below the bottom edge, where the
  // canvas clips it.
  for (float depth = 14.0f; depth >= 0.8f; depth *= 0.8f) {
    const float row = v.rowOf(depth);
    const float hw = v.halfWidthAt(row);
    // The sizes below are pixels at depth 1: a house 46 wide becomes 23 at depth 2.
    const float s = 1.0f / depth;  // size scale
    const float haze = v.hazeAt(row);
    for (int side : {-1, 1}) {
      const float x = v.w * 0.5f + static_cast<float>(side) * hw * rnd.range(1.35f, 1.9f);
      const auto fogged = [&](Vec3 col) { return glm::mix(col, look.fogColor, haze); };
      switch (look.level) {
        case Level::SUBURB:
          if (rnd.next() < 0.5f) {
            const float bw = 46.0f * s, bh = 30.0f * s;
            c.rect(x - bw * 0.5f, row - bh, x + bw * 0.5f, row, fogged(Vec3(0.95f, 0.9f, 0.8f)));
            const Vec3 roof = rnd.next() < 0.5f ? Vec3(0.75f, 0.25f, 0.2f) : Vec3(0.25f, 0.35f, 0.6f);
            c.triangle(x, row - bh - 20.0f * s, row - bh, bw * 0.62f, fogged(roof));
          } else {
            c.rect(x - 2.5f * s, row - 26.0f * s, x + 2.5f * s, row, fogged(Vec3(0.4f, 0.28f, 0.18f)));
            c.disc(x, row - 36.0f * s, 16.0f * s, fogged(Vec3(0.25f, 0.55f, 0.22f)));
          }
          break;
        case Level::DESERT:
          if (rnd.next() < 0.6f) {
            const Vec3 cactus = fogged(Vec3(0.3f, 0.55f, 0.3f));
            c.rect(x - 3.0f * s, row - 40.0f * s, x + 3.0f * s, row, cactus);
            c.rect(x - 11.0f * s, row - 26.0f * s, x - 3.0f * s, row - 22.0f * s, cactus);
            c.rect(x - 11.0f * s, row - 34.0f * s, x - 7.0f * s, row - 22.0f * s, cactus);
          }
          break;
        case Level::SNOW: {
          const Vec3 pine = fogged(Vec3(0.1f, 0.25f, 0.18f));
          c.triangle(x, row - 70.0f * s, row - 6.0f * s, 18.0f * s, pine);
          c.triangle(x, row - 72.0f * s, row - 52.0f * s, 7.0f * s, fogged(Vec3(0.95f)));
          c.rect(x - 2.0f * s, row - 6.0f * s, x + 2.0f * s, row, fogged(Vec3(0.3f, 0.2f, 0.15f)));
          break;
        }
        case Level::CITY_NIGHT: {
          // Street lamps with warm pools of light on the road.
          const float lx = v.w * 0.5f + static_cast<float>(side) * hw * 1.15f;
          c.rect(lx - 1.5f * s, row - 70.0f * s, lx + 1.5f * s, row, fogged(Vec3(0.25f)));
          // Subtracting `side` moves the lamp's glow, and the pool below it, towards the road on
          // both sides.
          c.glow(lx - static_cast<float>(side) * 8.0f * s, row - 70.0f * s, 22.0f * s, Vec3(1.0f, 0.8f, 0.45f), 0.9f);
          c.glow(lx - static_cast<float>(side) * hw * 0.3f, row, 34.0f * s, Vec3(1.0f, 0.75f, 0.4f), 0.35f);
          break;
        }
        case Level::RAINY:
          c.rect(x - 2.5f * s, row - 28.0f * s, x + 2.5f * s, row, fogged(Vec3(0.22f, 0.18f, 0.14f)));
          c.disc(x, row - 40.0f * s, 18.0f * s, fogged(Vec3(0.16f, 0.3f, 0.18f)));
          break;
        case Level::AUTUMN: {
          static const Vec3 leaves[] = {{0.9f, 0.45f, 0.1f}, {0.85f, 0.2f, 0.1f}, {0.95f, 0.75f, 0.2f}};
          c.rect(x - 2.5f * s, row - 26.0f * s, x + 2.5f * s, row, fogged(Vec3(0.35f, 0.22f, 0.14f)));
          // The factor 2.99 keeps the index within 0..2, as next() stays below 1.
          c.disc(x, row - 38.0f * s, 17.0f * s, fogged(leaves[static_cast<int>(rnd.next() * 2.99f)]));
          break;
        }
      }
    }
  }
}

void paintWeather(Canvas& c, const scenery::LocationLook& look) {
  Lcg rnd{5u};
  if (look.snowFalls)
    for (int i = 0; i < 160; ++i) c.disc(rnd.range(0, static_cast<float>(c.w())), rnd.range(0, static_cast<float>(c.h())), rnd.range(0.6f, 1.6f), Vec3(1.0f), 0.85f);
  if (look.rain)
    for (int i = 0; i < 140; ++i) {
      const float x = rnd.range(0, static_cast<float>(c.w())), y = rnd.range(0, static_cast<float>(c.h()));
      // A streak is nine rows long and drifts 0.35 pixel to the right per row, 2.8 in total.
      for (int k = 0; k < 9; ++k) c.blend(static_cast<int>(x + static_cast<float>(k) * 0.35f), static_cast<int>(y + static_cast<float>(k)), Vec3(0.85f, 0.9f, 1.0f), 0.45f);
    }
}

}  // namespace

std::shared_ptr<eng::Texture> paintLocationPicture(Level level, int width, int height) {
  const scenery::LocationLook& look = scenery::locationLook(level);
  Canvas c(width, height);
  const View v{static_cast<float>(width), static_cast<float>(height), static_cast<float>(height) * HORIZON};
  paintSky(c, look, v);
  paintHorizon(c, look, v);
  paintGround(c, look, v);
  paintRoadside(c, look, v);
  paintWeather(c, look);
  return c.texture();
}

}  // namespace frontend

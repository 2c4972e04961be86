#include "platform/render/TextureGen.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace eng::texgen {
namespace {

// Larger textures than this cost more start-up time and memory than any use here repays.
constexpr int kMaxSize = 4096;

// Integer finaliser (lowbias32): cheap, and every input bit reaches every output bit.
uint32_t mix32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// One finaliser round over odd-multiplied inputs: enough for noise lattices, and the hash is
// the inner loop of every texture here.
uint32_t hash3(int32_t x, int32_t y, uint32_t seed) {
  return mix32((static_cast<uint32_t>(x) * 0x8DA6B343u) ^ (static_cast<uint32_t>(y) * 0xD8163841u) ^
               (seed * 0xCB1AB31Fu + 0x9E3779B9u));
}

// 0..1 (exclusive) from the top 24 bits.
float unitFloat(uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }

int wrapIndex(int i, int period) {
  if (period <= 0) return i;
  const int m = i % period;
  return m < 0 ? m + period : m;
}

float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Lattice noise; a period of 0 on an axis means it never repeats there.
float latticeNoise(float x, float y, int periodX, int periodY, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = fade(x - fx), ty = fade(y - fy);
  const int x0 = wrapIndex(ix, periodX), y0 = wrapIndex(iy, periodY);
  const int x1 = (periodX > 0 && x0 + 1 == periodX) ? 0 : x0 + 1;
  const int y1 = (periodY > 0 && y0 + 1 == periodY) ? 0 : y0 + 1;
  const float a = unitFloat(hash3(x0, y0, seed)), b = unitFloat(hash3(x1, y0, seed));
  const float c = unitFloat(hash3(x0, y1, seed)), d = unitFloat(hash3(x1, y1, seed));
  const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

uint32_t octaveSeed(uint32_t seed, int octave) {
  return seed + static_cast<uint32_t>(octave) * 0x632BE5ABu;
}

// fbm repeating every periodX by periodY units of the first octave.
float fbmPeriodic(float x, float y, int octaves, int periodX, int periodY, uint32_t seed) {
  octaves = std::clamp(octaves, 1, 16);
  float sum = 0.0f, amp = 1.0f, norm = 0.0f, freq = 1.0f;
  int px = std::max(periodX, 1), py = std::max(periodY, 1);
  for (int i = 0; i < octaves; ++i) {
    sum += amp * latticeNoise(x * freq, y * freq, px, py, octaveSeed(seed, i));
    norm += amp;
    amp *= 0.5f;
    freq *= 2.0f;
    px *= 2;
    py *= 2;
  }
  return sum / norm;
}

CellDistances cellNoisePeriodic(float x, float y, int periodX, int periodY, uint32_t seed) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float f1 = 1e9f, f2 = 1e9f;
  uint32_t nearest = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int cx = ix + dx, cy = iy + dy;
      const uint32_t h = hash3(wrapIndex(cx, periodX), wrapIndex(cy, periodY), seed);
      const float fx = static_cast<float>(cx) + unitFloat(h);
      const float fy = static_cast<float>(cy) + unitFloat(mix32(h));
      const float d = std::sqrt((fx - x) * (fx - x) + (fy - y) * (fy - y));
      if (d < f1) {
        f2 = f1;
        f1 = d;
        nearest = h;
      } else if (d < f2) {
        f2 = d;
      }
    }
  }
  return {f1, f2, unitFloat(mix32(nearest ^ 0x5BD1E995u))};
}

float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Length of the overlap of [a0, a1] and [b0, b1].
float overlap(float a0, float a1, float b0, float b1) {
  return std::max(0.0f, std::min(a1, b1) - std::max(a0, b0));
}

int checkedSize(int n, const char* function, const char* what) {
  if (n >= 1 && n <= kMaxSize && (n & (n - 1)) == 0) return n;
  int p = 1;
  while (p < n && p < kMaxSize) p <<= 1;
  log::warn(std::string("texgen::") + function + ": " + what + " " + std::to_string(n) +
            " is not a power of two in 1.." + std::to_string(kMaxSize) + "; using " +
            std::to_string(p));
  return p;
}

std::shared_ptr<Texture> makeTexture(std::string name, int w, int h, bool repeat) {
  auto t = std::make_shared<Texture>();
  t->name = std::move(name);
  t->width = w;
  t->height = h;
  t->repeat = repeat;
  t->rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u, 255);
  return t;
}

uint8_t toByte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void put(Texture& t, int x, int y, Vec4 c) {
  uint8_t* p = &t.rgba[(static_cast<size_t>(y) * static_cast<size_t>(t.width) +
                        static_cast<size_t>(x)) * 4u];
  p[0] = toByte(c.r);
  p[1] = toByte(c.g);
  p[2] = toByte(c.b);
  p[3] = toByte(c.a);
}

std::string seedSuffix(uint32_t seed) { return "_" + std::to_string(seed); }

// Smooth periodic fields (up to four, one per channel) sampled every `step` pixels and read
// back bilinearly: the broad layers of a texture do not need evaluating at every pixel, and
// start-up time matters.
class CoarseField {
 public:
  template <class F>
  CoarseField(int w, int h, int step, F&& f)
      : gw_(std::max(1, w / step)), gh_(std::max(1, h / step)),
        sx_(static_cast<float>(gw_) / static_cast<float>(w)),
        sy_(static_cast<float>(gh_) / static_cast<float>(h)),
        values_(static_cast<size_t>(gw_) * static_cast<size_t>(gh_)) {
    for (int j = 0; j < gh_; ++j)
      for (int i = 0; i < gw_; ++i)
        values_[static_cast<size_t>(j * gw_ + i)] =
            f(static_cast<float>(i) / static_cast<float>(gw_), static_cast<float>(j) / static_cast<float>(gh_));
  }
  // Values at the centre of pixel (x, y).
  Vec4 at(int x, int y) const {
    const float gx = (static_cast<float>(x) + 0.5f) * sx_, gy = (static_cast<float>(y) + 0.5f) * sy_;
    const float fx = std::floor(gx), fy = std::floor(gy);
    // Pixels inside the texture land in the grid; only the last sample wraps around.
    const int i0 = std::min(static_cast<int>(fx), gw_ - 1), j0 = std::min(static_cast<int>(fy), gh_ - 1);
    const int i1 = i0 + 1 == gw_ ? 0 : i0 + 1, j1 = j0 + 1 == gh_ ? 0 : j0 + 1;
    const float tx = gx - fx, ty = gy - fy;
    auto v = [&](int i, int j) { return values_[static_cast<size_t>(j * gw_ + i)]; };
    const Vec4 top = glm::mix(v(i0, j0), v(i1, j0), tx);
    const Vec4 bottom = glm::mix(v(i0, j1), v(i1, j1), tx);
    return glm::mix(top, bottom, ty);
  }

 private:
  int gw_, gh_;
  float sx_, sy_;
  std::vector<Vec4> values_;
};

// Asphalt brightness factor around 1 per pixel of a w x h texture, repeating at the
// texture's edges. Shared by the plain asphalt and the lane-marked road so they match.
class AsphaltField {
 public:
  AsphaltField(int w, int h, float grain, uint32_t seed)
      : w_(w), h_(h), grain_(grain), seed_(seed),
        // Cell counts per axis follow the aspect so that features stay round.
        ax_(std::max(1, w / std::min(w, h))), ay_(std::max(1, h / std::min(w, h))),
        // Coarse layers top out at 32 cells across; every 4th pixel is plenty for those.
        // Channels: patches, crack warp x and y, crack mask.
        coarse_(w, h, 4, [&](float u, float v) {
          return Vec4(tiled(u, v, 3, 4, seed ^ 0xA1u), tiled(u, v, 4, 3, seed ^ 0xD4u),
                      tiled(u, v, 4, 3, seed ^ 0xE5u), tiled(u, v, 2, 3, seed ^ 0x17u));
        }),
        // Mid-scale mottling, about 8 and 4 pixels across: every 2nd pixel.
        mottle_(w, h, 2, [&](float u, float v) {
          return Vec4(tiled(u, v, std::min(w, h) / 8, 2, seed ^ 0xB2u));
        }) {}

  float factor(int x, int y) const {
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w_);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h_);
    const Vec4 coarse = coarse_.at(x, y);
    float f = 1.0f;
    // Broad patches: resurfaced and worn areas.
    f *= 1.0f + 0.14f * (coarse.x - 0.5f) * 2.0f;
    f *= 1.0f + grain_ * 0.16f * (mottle_.at(x, y).x - 0.5f) * 2.0f;
    // Per-pixel aggregate.
    const uint32_t hp = hash3(x, y, seed_ ^ 0xC3u);
    f *= 1.0f + grain_ * 0.20f * (unitFloat(hp) - 0.5f) * 2.0f;
    // Scattered light stones.
    if (unitFloat(mix32(hp)) < 0.02f * grain_) f *= 1.22f;
    // Cracks: edges of a warped cell pattern, shown only where a mask allows, thin and dark
    // like tar-sealed joints.
    const float mask = smoothstep(0.56f, 0.68f, coarse.w);
    if (mask > 0.0f) {
      constexpr int kCrackCells = 3;
      const int ccx = kCrackCells * ax_, ccy = kCrackCells * ay_;
      const CellDistances cd = cellNoisePeriodic(
          u * static_cast<float>(ccx) + (coarse.y - 0.5f) * 0.5f,
          v * static_cast<float>(ccy) + (coarse.z - 0.5f) * 0.5f, ccx, ccy, seed_ ^ 0xF6u);
      const float pixelInCells = static_cast<float>(ccx) / static_cast<float>(w_);
      const float line = 1.0f - smoothstep(0.0f, 1.6f * pixelInCells, cd.f2 - cd.f1);
      f *= 1.0f - 0.30f * line * mask;
    }
    return f;
  }

 private:
  float tiled(float u, float v, int cells, int octaves, uint32_t s) const {
    const int cx = std::max(1, cells * ax_), cy = std::max(1, cells * ay_);
    return fbmPeriodic(u * static_cast<float>(cx), v * static_cast<float>(cy), octaves, cx, cy, s);
  }

  int w_, h_;
  float grain_;
  uint32_t seed_;
  int ax_, ay_;
  CoarseField coarse_, mottle_;
};

Vec4 scaleRgb(Vec4 c, float f) { return Vec4(Vec3(c) * f, c.a); }

}  // namespace

float valueNoise(float x, float y, uint32_t seed) { return latticeNoise(x, y, 0, 0, seed); }

float fbm(float x, float y, int octaves, uint32_t seed) {
  octaves = std::clamp(octaves, 1, 16);
  // About 37 degrees between octaves, with an offset, so lattice lines do not stack up.
  constexpr float kCos = 0.8f, kSin = 0.6f;
  float sum = 0.0f, amp = 1.0f, norm = 0.0f;
  float px = x, py = y;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * latticeNoise(px, py, 0, 0, octaveSeed(seed, i));
    norm += amp;
    amp *= 0.5f;
    const float nx = (kCos * px - kSin * py) * 2.0f + 17.31f;
    const float ny = (kSin * px + kCos * py) * 2.0f + 5.17f;
    px = nx;
    py = ny;
  }
  return sum / norm;
}

float fbmTiled(float x, float y, int octaves, int period, uint32_t seed) {
  return fbmPeriodic(x, y, octaves, std::max(period, 1), std::max(period, 1), seed);
}

CellDistances cellNoiseTiled(float x, float y, int period, uint32_t seed) {
  return cellNoisePeriodic(x, y, std::max(period, 1), std::max(period, 1), seed);
}

std::shared_ptr<Texture> noiseTexture(int size, Vec4 colorA, Vec4 colorB, float scale,
                                      uint32_t seed) {
  size = checkedSize(size, "noiseTexture", "size");
  const int cells = std::clamp(static_cast<int>(std::lround(scale)), 1, size);
  auto t = makeTexture("noise" + seedSuffix(seed), size, size, true);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * cells;
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * cells;
      // fbm bunches around 0.5; stretch it so both colours actually show.
      const float n = fbmTiled(u, v, 5, cells, seed);
      const float k = std::clamp((n - 0.5f) * 2.2f + 0.5f, 0.0f, 1.0f);
      put(*t, x, y, glm::mix(colorA, colorB, k));
    }
  }
  return t;
}

std::shared_ptr<Texture> asphaltTexture(int size, Vec4 base, float grain, uint32_t seed) {
  size = checkedSize(size, "asphaltTexture", "size");
  grain = std::clamp(grain, 0.0f, 1.0f);
  auto t = makeTexture("asphalt" + seedSuffix(seed), size, size, true);
  const AsphaltField field(size, size, grain, seed);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) put(*t, x, y, scaleRgb(base, field.factor(x, y)));
  return t;
}

std::shared_ptr<Texture> laneMarkingsTexture(const LaneMarkings& o) {
  const int w = checkedSize(o.width, "laneMarkingsTexture", "width");
  const int h = checkedSize(o.height, "laneMarkingsTexture", "height");
  const int lanes = std::max(1, o.lanes);
  const float roadW = o.roadWidth > 0.0f ? o.roadWidth : 84.0f;
  const float laneW = roadW / static_cast<float>(lanes);
  const float wear = std::clamp(o.wear, 0.0f, 1.0f);
  const float dash = std::clamp(o.dashFraction, 0.0f, 1.0f);
  auto t = makeTexture("lanes" + seedSuffix(o.seed), w, h, true);

  struct Stripe {
    float x0, x1;  // world units across
    bool dashed;
    Vec4 color;
  };
  std::vector<Stripe> stripes;
  stripes.push_back({o.edgeInset, o.edgeInset + o.edgeLineWidth, false, o.white});
  stripes.push_back({roadW - o.edgeInset - o.edgeLineWidth, roadW - o.edgeInset, false, o.white});
  for (int k = 1; k < lanes; ++k) {
    const float c = laneW * static_cast<float>(k);
    const float hw = 0.5f * o.lineWidth;
    const bool centre = (k == lanes / 2) && lanes % 2 == 0;
    if (centre && o.centre == CentreLine::DoubleYellow) {
      const float off = 0.5f * o.doubleLineGap;
      stripes.push_back({c - off - o.lineWidth, c - off, false, o.yellow});
      stripes.push_back({c + off, c + off + o.lineWidth, false, o.yellow});
    } else {
      stripes.push_back({c - hw, c + hw, !(centre && o.centre == CentreLine::Solid), o.white});
    }
  }
  // Dashes are centred in the repeat so none is cut by the seam.
  const float dash0 = 0.5f - 0.5f * dash, dash1 = 0.5f + 0.5f * dash;
  const AsphaltField field(w, h, std::clamp(o.grain, 0.0f, 1.0f), o.seed);
  const CoarseField blotches(w, h, 2, [&](float u, float v) {
    return Vec4(fbmPeriodic(u * 24.0f, v * 24.0f, 3, 24, 24, o.seed ^ 0x5Au));
  });

  for (int y = 0; y < h; ++y) {
    const float v0 = static_cast<float>(y) / static_cast<float>(h);
    const float v1 = static_cast<float>(y + 1) / static_cast<float>(h);
    const float dashCover = overlap(v0, v1, dash0, dash1) / (v1 - v0);
    for (int x = 0; x < w; ++x) {
      const float X0 = static_cast<float>(x) / static_cast<float>(w) * roadW;
      const float X1 = static_cast<float>(x + 1) / static_cast<float>(w) * roadW;
      const float Xc = 0.5f * (X0 + X1);
      float f = field.factor(x, y);
      // Wheel tracks polished darker, and a faint oil line down the middle of each lane.
      const float inLane = std::fmod(Xc, laneW) / laneW;
      const float dt = (std::fabs(inLane - 0.5f) - 0.27f) / 0.07f, dl = (inLane - 0.5f) / 0.05f;
      const float track = std::exp(-dt * dt), oil = std::exp(-dl * dl);
      f *= 1.0f - wear * (0.10f * track + 0.08f * oil);
      Vec4 c = scaleRgb(o.asphalt, f);
      for (const Stripe& s : stripes) {
        float cover = overlap(X0, X1, s.x0, s.x1) / (X1 - X0);
        if (cover <= 0.0f) continue;
        if (s.dashed) cover *= dashCover;
        if (cover <= 0.0f) continue;
        // Worn paint: blotches where the asphalt shows through, plus a little grit.
        cover *= 1.0f - wear * 0.7f * smoothstep(0.52f, 0.72f, blotches.at(x, y).x);
        const float grit = 0.94f + 0.06f * unitFloat(hash3(x, y, o.seed ^ 0x6Bu));
        c = glm::mix(c, scaleRgb(s.color, grit), cover);
      }
      put(*t, x, y, c);
    }
  }
  return t;
}

std::shared_ptr<Texture> gradientTexture(int height, Vec4 top, Vec4 bottom) {
  height = checkedSize(height, "gradientTexture", "height");
  auto t = makeTexture("gradient", 1, height, false);
  for (int y = 0; y < height; ++y) {
    const float k = height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f;
    put(*t, 0, y, glm::mix(top, bottom, k));
  }
  return t;
}

std::shared_ptr<Texture> windowGridTexture(int w, int h, int rows, int cols, Vec4 litColor,
                                           Vec4 darkColor, float litFraction, uint32_t seed,
                                           Vec4 wallColor) {
  w = checkedSize(w, "windowGridTexture", "width");
  h = checkedSize(h, "windowGridTexture", "height");
  // A window narrower than 3 pixels cannot show its frame; fewer than one is meaningless.
  rows = std::clamp(rows, 1, std::max(1, h / 3));
  cols = std::clamp(cols, 1, std::max(1, w / 3));
  litFraction = std::clamp(litFraction, 0.0f, 1.0f);
  auto t = makeTexture("windows" + seedSuffix(seed), w, h, true);

  // Offices light up floor by floor: rank windows by a per-floor score plus a per-window
  // one and light the best, so the lit count is exactly what was asked.
  const int count = rows * cols;
  std::vector<float> score(static_cast<size_t>(count));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      score[static_cast<size_t>(r * cols + c)] =
          0.4f * unitFloat(hash3(r, -1, seed ^ 0x11u)) + 0.6f * unitFloat(hash3(r, c, seed ^ 0x22u));
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return score[static_cast<size_t>(a)] > score[static_cast<size_t>(b)];
  });
  const int litCount = static_cast<int>(std::lround(litFraction * static_cast<float>(count)));
  std::vector<char> lit(static_cast<size_t>(count), 0);
  for (int i = 0; i < litCount; ++i) lit[static_cast<size_t>(order[static_cast<size_t>(i)])] = 1;

  const float cw = static_cast<float>(w) / static_cast<float>(cols);
  const float ch = static_cast<float>(h) / static_cast<float>(rows);
  // Window opening inside its cell, as fractions: wall piers at the sides, a deeper spandrel
  // below (the floor slab) than above.
  constexpr float kLeft = 0.16f, kRight = 0.84f, kTop = 0.16f, kBottom = 0.80f;
  const float frame = std::max(1.0f, 0.05f * std::min(cw, ch));
  const bool mullion = cw >= 24.0f;
  const Vec4 frameColor = scaleRgb(wallColor, 1.25f);
  const Vec4 slabColor = scaleRgb(wallColor, 0.82f);

  for (int y = 0; y < h; ++y) {
    const float py0 = static_cast<float>(y), py1 = py0 + 1.0f;
    const int r = std::min(rows - 1, static_cast<int>((py0 + 0.5f) / ch));
    const float cy0 = static_cast<float>(r) * ch;
    for (int x = 0; x < w; ++x) {
      const float px0 = static_cast<float>(x), px1 = px0 + 1.0f;
      const int c = std::min(cols - 1, static_cast<int>((px0 + 0.5f) / cw));
      const float cx0 = static_cast<float>(c) * cw;
      const float wx0 = cx0 + kLeft * cw, wx1 = cx0 + kRight * cw;
      const float wy0 = cy0 + kTop * ch, wy1 = cy0 + kBottom * ch;

      // Wall, with a darker slab band at each floor line.
      const float slab = overlap(py0, py1, cy0 + 0.9f * ch, cy0 + ch);
      Vec4 col = glm::mix(wallColor, slabColor, slab);
      col = scaleRgb(col, 0.97f + 0.06f * unitFloat(hash3(x, y, seed ^ 0x33u)));

      const float frameCover =
          overlap(px0, px1, wx0 - frame, wx1 + frame) * overlap(py0, py1, wy0 - frame, wy1 + frame);
      col = glm::mix(col, frameColor, frameCover);
      const float glassCover = overlap(px0, px1, wx0, wx1) * overlap(py0, py1, wy0, wy1);
      if (glassCover > 0.0f) {
        const float fx = std::clamp(((px0 + 0.5f) - wx0) / (wx1 - wx0), 0.0f, 1.0f);
        const float fy = std::clamp(((py0 + 0.5f) - wy0) / (wy1 - wy0), 0.0f, 1.0f);
        const uint32_t hw = hash3(r, c, seed ^ 0x44u);
        Vec4 glass;
        if (lit[static_cast<size_t>(r * cols + c)]) {
          const float bright = 0.80f + 0.25f * unitFloat(hw);
          glass = scaleRgb(litColor, bright * (1.06f - 0.14f * fy));  // ceiling lights
          if (unitFloat(mix32(hw)) < 0.3f)  // some rooms are lit by cooler tubes
            glass = Vec4(glm::mix(Vec3(glass), Vec3(0.85f, 0.92f, 1.0f) * bright, 0.35f), glass.a);
        } else {
          // Sky reflection on the upper left of dark glass.
          const float sheen = 0.06f * (1.0f - 0.5f * (fx + fy)) + 0.02f * unitFloat(hw);
          glass = Vec4(Vec3(darkColor) + Vec3(sheen), darkColor.a);
        }
        col = glm::mix(col, glass, glassCover);
        if (mullion) {
          const float mx = 0.5f * (wx0 + wx1), mw = std::max(1.0f, 0.5f * frame);
          const float mCover = overlap(px0, px1, mx - 0.5f * mw, mx + 0.5f * mw) *
                               overlap(py0, py1, wy0, wy1);
          col = glm::mix(col, frameColor, mCover);
        }
      }
      put(*t, x, y, col);
    }
  }
  return t;
}

std::shared_ptr<Texture> circleTexture(int size, float hardness) {
  size = checkedSize(size, "circleTexture", "size");
  hardness = std::clamp(hardness, 0.0f, 0.98f);
  auto t = makeTexture("circle", size, size, false);
  const float half = 0.5f * static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - half) / half;
      const float dy = (static_cast<float>(y) + 0.5f - half) / half;
      const float r = std::sqrt(dx * dx + dy * dy);
      // At least one pixel of falloff so even a hard dot has a clean edge.
      const float soft = std::max(1.0f - hardness, 1.0f / half);
      const float a = std::clamp((1.0f - r) / soft, 0.0f, 1.0f);
      put(*t, x, y, Vec4(1.0f, 1.0f, 1.0f, a * a * (3.0f - 2.0f * a)));
    }
  }
  return t;
}

std::shared_ptr<Texture> checkerTexture(int size, int cells, Vec4 a, Vec4 b) {
  size = checkedSize(size, "checkerTexture", "size");
  cells = std::clamp(cells + (cells & 1), 2, size);
  auto t = makeTexture("checker", size, size, true);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      put(*t, x, y, (((x * cells / size) + (y * cells / size)) & 1) ? b : a);
  return t;
}

std::shared_ptr<Texture> rimTexture(int size, int spokes, Vec4 rimColor, Vec4 tyreColor) {
  size = checkedSize(size, "rimTexture", "size");
  spokes = std::clamp(spokes, 2, 24);
  auto t = makeTexture("rim_" + std::to_string(spokes), size, size, false);
  const Vec4 gap(0.16f, 0.16f, 0.17f, 1.0f);   // the dark wheel well behind the spokes
  const Vec4 brake(0.30f, 0.30f, 0.31f, 1.0f); // brake disc seen through the gaps
  auto shade = [&](float dx, float dy) -> Vec4 {
    const float r = std::sqrt(dx * dx + dy * dy);
    if (r >= 0.74f) {
      // Tyre: a faint sidewall ring and a darker tread shoulder.
      float f = 1.0f + 0.35f * std::exp(-std::pow((r - 0.86f) / 0.02f, 2.0f));
      if (r > 0.95f) f *= 0.8f;
      return scaleRgb(tyreColor, f);
    }
    if (r >= 0.66f) {  // rim lip with a groove
      const float groove = std::exp(-std::pow((r - 0.70f) / 0.008f, 2.0f));
      return scaleRgb(rimColor, 1.08f - 0.45f * groove);
    }
    if (r >= 0.22f) {
      const float ang = std::atan2(dy, dx);
      const float step = 2.0f * kPi / static_cast<float>(spokes);
      const float local = std::remainder(ang, step);   // angle to the nearest spoke centre
      const float arc = std::fabs(local) * r;          // as a distance
      const float halfWidth = 0.055f + 0.03f * (0.66f - r);  // spokes widen towards the hub
      if (arc < halfWidth) {
        // Round the spoke with a highlight down its middle.
        const float across = arc / halfWidth;
        return scaleRgb(rimColor, 1.05f - 0.3f * across * across);
      }
      const bool disc = r > 0.34f && r < 0.60f;
      return disc ? brake : gap;
    }
    // Hub with lug nuts and a bright centre cap.
    if (r < 0.08f) return scaleRgb(rimColor, 1.15f);
    const float ang = std::atan2(dy, dx);
    const float nutStep = 2.0f * kPi / 5.0f;
    const float na = std::remainder(ang, nutStep);
    const float ndx = r * std::cos(na) - 0.15f, ndy = r * std::sin(na);
    if (ndx * ndx + ndy * ndy < 0.028f * 0.028f) return scaleRgb(rimColor, 0.55f);
    return scaleRgb(rimColor, 0.92f);
  };
  // 3 x 3 samples per pixel: the spoke edges are the whole look of a wheel.
  constexpr int kSamples = 3;
  const float inv = 1.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Vec4 acc(0.0f);
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const float u = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) * inv;
          const float v = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) * inv;
          acc += shade(u * 2.0f - 1.0f, 1.0f - v * 2.0f);
        }
      }
      put(*t, x, y, acc / static_cast<float>(kSamples * kSamples));
    }
  }
  return t;
}

std::shared_ptr<Texture> foliageTexture(int size, Vec4 dark, Vec4 light, uint32_t seed) {
  size = checkedSize(size, "foliageTexture", "size");
  auto t = makeTexture("foliage" + seedSuffix(seed), size, size, true);
  // Clumps a sixth of the texture across, leaves a twentieth: reads as foliage on a tree a
  // few metres wide with the texture repeated once or twice around it.
  constexpr int kClumps = 6, kLeaves = 20;
  const CoarseField broad(size, size, 4, [&](float u, float v) {
    return Vec4(fbmTiled(u * 4.0f, v * 4.0f, 3, 4, seed ^ 0x7Eu));
  });
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      const CellDistances clump = cellNoiseTiled(u * kClumps, v * kClumps, kClumps, seed);
      const CellDistances leaf = cellNoiseTiled(u * kLeaves, v * kLeaves, kLeaves, seed ^ 0x9Du);
      // Each clump bulges (bright middle) and has its own tone; each leaf is a soft blob with
      // its own tone, with shadow in the gaps between leaves.
      const float bulge = 1.0f - smoothstep(0.1f, 1.0f, clump.f1);
      const float blob = 1.0f - smoothstep(0.25f, 0.75f, leaf.f1);
      const float k = 0.10f + 0.30f * bulge * (0.6f + 0.4f * clump.cellValue) +
                      0.45f * blob * (0.5f + 0.5f * leaf.cellValue) +
                      0.30f * (broad.at(x, y).x - 0.5f);
      put(*t, x, y, glm::mix(dark, light, std::clamp(k, 0.0f, 1.0f)));
    }
  }
  return t;
}

}  // namespace eng::texgen

#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/core/Log.h"

// Both stb parts stay private to this file so no other user of stb can clash with them.
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace eng {

namespace {

constexpr std::size_t kSizeCount = Font::kBakedSizes.size();

// Wide enough for every baked size in a few rows per size; the height is cropped to what
// the packer used.
constexpr int kAtlasWidth = 2048;
constexpr int kAtlasMaxHeight = 4096;
// Two pixels of gap keep neighbours out of the linear filter when a size is drawn smaller.
constexpr int kPadding = 2;
// Sizes up to this get 2x horizontal oversampling: small text needs the sub-pixel
// positions, large text gains little and would double its atlas area.
constexpr int kOversampleUpTo = 32;

// Everything the labels may show: ASCII, Latin-1, Latin Extended-A (Turkish, Polish,
// Hungarian, Czech...), basic Cyrillic (Russian), and common typographic marks.
std::vector<int> wantedCodepoints() {
  std::vector<int> cps;
  for (int c = 0x20; c <= 0x7E; ++c) cps.push_back(c);
  for (int c = 0xA0; c <= 0x17F; ++c) cps.push_back(c);
  for (int c = 0x400; c <= 0x45F; ++c) cps.push_back(c);
  for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2022, 0x2026,
                0x20AC, 0x2122, 0xFFFD}) {
    cps.push_back(c);
  }
  return cps;
}

// Break opportunities. The no-break space is deliberately not one.
bool isSpace(char32_t c) { return c == ' ' || c == '\t'; }

uint32_t readU32(const std::vector<unsigned char>& d, std::size_t at) {
  return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | uint32_t{d[at + 3]};
}

// stb_truetype trusts the offsets in the file, so a truncated or foreign file would make it
// read past the buffer. Check the header and that every table lies inside the file first.
bool looksLikeFont(const std::vector<unsigned char>& d) {
  if (d.size() < 12) return false;
  uint32_t version = readU32(d, 0);
  if (version != 0x00010000u && version != 0x74727565u /* 'true' */) return false;
  std::size_t tables = (std::size_t{d[4]} << 8) | d[5];
  if (tables == 0 || 12 + tables * 16 > d.size()) return false;
  for (std::size_t i = 0; i < tables; ++i) {
    std::size_t entry = 12 + i * 16;
    uint64_t offset = readU32(d, entry + 8);
    uint64_t length = readU32(d, entry + 12);
    if (offset + length > d.size()) return false;
  }
  return true;
}

}  // namespace

struct Font::Glyph {
  char32_t codepoint = 0;
  int index = 0;         // glyph index in the font
  float advance = 0.0f;  // font units
  std::array<stbtt_packedchar, kSizeCount> baked{};
};

struct Font::Line {
  MarkupReader end;   // where this line's characters stop
  MarkupReader next;  // where the next line starts (breaks and wrap spaces consumed)
  float width = 0.0f; // font units, trailing spaces excluded
  bool last = false;
};

struct Font::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float ascent = 0.0f;  // font units
  float descent = 0.0f; // font units, negative
  float lineGap = 0.0f;
  std::vector<Glyph> glyphs;           // sorted by code point
  std::array<int, 256> latin1{};       // glyph slot + 1 for code points below 256, 0: none
  const Glyph* fallback = nullptr;     // drawn for characters the font lacks
  // Kerning between printable ASCII pairs, looked up once at bake time: the font's pair
  // table is slow to search and nearly all label text is ASCII.
  static constexpr int kKernFirst = 0x20;
  static constexpr int kKernCount = 0x7F - 0x20;
  std::vector<float> asciiKern;  // kKernCount * kKernCount

  float unitsHeight() const { return ascent - descent; }
};

Font& Font::ui() {
  static Font font(kDefaultPath);
  return font;
}

Font::~Font() = default;

Font::Font(const std::filesystem::path& ttfFile) : impl_(std::make_unique<Impl>()) {
  // Until a bake succeeds the atlas is one pixel of zero coverage, so a quad pointing at it
  // draws nothing rather than garbage.
  atlas_.name = "ui_font_atlas";
  atlas_.width = 1;
  atlas_.height = 1;
  atlas_.rgba = {0, 255, 255, 0};
  atlas_.linear = true;
  atlas_.mipmaps = false;
  atlas_.repeat = false;

  Impl& im = *impl_;
  std::ifstream in(ttfFile, std::ios::binary);
  if (!in) {
    log::error("Font: cannot open " + ttfFile.string() + "; labels will show no text "
               "(install fonts-dejavu-core)");
    return;
  }
  im.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!looksLikeFont(im.data) || stbtt_InitFont(&im.info, im.data.data(), stbtt_GetFontOffsetForIndex(im.data.data(), 0)) == 0) {
    log::error("Font: " + ttfFile.string() + " is not a usable TrueType font; labels will show no text");
    im.data.clear();
    return;
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&im.info, &ascent, &descent, &gap);
  im.ascent = static_cast<float>(ascent);
  im.descent = static_cast<float>(descent);
  im.lineGap = static_cast<float>(gap);
  if (im.unitsHeight() <= 0.0f) {
    log::error("Font: " + ttfFile.string() + " has no vertical metrics; labels will show no text");
    return;
  }

  // Keep only the characters the font really has; the rest fall back to '?'.
  std::vector<int> codepoints;
  for (int cp : wantedCodepoints()) {
    if (stbtt_FindGlyphIndex(&im.info, cp) != 0) codepoints.push_back(cp);
  }
  const int count = static_cast<int>(codepoints.size());

  std::vector<unsigned char> coverage(static_cast<std::size_t>(kAtlasWidth) * kAtlasMaxHeight, 0);
  stbtt_pack_context pack{};
  if (stbtt_PackBegin(&pack, coverage.data(), kAtlasWidth, kAtlasMaxHeight, 0, kPadding, nullptr) == 0) {
    log::error("Font: could not start packing the atlas; labels will show no text");
    return;
  }
  std::array<std::vector<stbtt_packedchar>, kSizeCount> baked;
  std::array<stbtt_pack_range, kSizeCount> ranges{};
  std::vector<stbrp_rect> rects(static_cast<std::size_t>(count) * kSizeCount);
  int gathered = 0;
  for (std::size_t s = 0; s < kSizeCount; ++s) {
    baked[s].resize(static_cast<std::size_t>(count));
    ranges[s].font_size = static_cast<float>(kBakedSizes[s]);
    ranges[s].array_of_unicode_codepoints = codepoints.data();
    ranges[s].num_chars = count;
    ranges[s].chardata_for_range = baked[s].data();
    unsigned int over = kBakedSizes[s] <= kOversampleUpTo ? 2u : 1u;
    stbtt_PackSetOversampling(&pack, over, 1);
    gathered += stbtt_PackFontRangesGatherRects(&pack, &im.info, &ranges[s], 1, rects.data() + gathered);
  }
  // One packing pass over every size fills the atlas better than a pass per size.
  stbtt_PackFontRangesPackRects(&pack, rects.data(), gathered);
  bool allPacked = stbtt_PackFontRangesRenderIntoRects(&pack, &im.info, ranges.data(), static_cast<int>(kSizeCount), rects.data()) != 0;
  stbtt_PackEnd(&pack);
  if (!allPacked) log::error("Font: the atlas is too small for every glyph; some characters will be missing");

  int usedHeight = 1;
  for (int i = 0; i < gathered; ++i) {
    if (rects[static_cast<std::size_t>(i)].was_packed) {
      usedHeight = std::max(usedHeight, rects[static_cast<std::size_t>(i)].y + rects[static_cast<std::size_t>(i)].h);
    }
  }
  usedHeight = (usedHeight + 3) / 4 * 4;

  // Coverage goes into red (what the UI shader reads for alpha textures) and alpha; green
  // and blue stay white.
  atlas_.width = kAtlasWidth;
  atlas_.height = usedHeight;
  atlas_.rgba.assign(static_cast<std::size_t>(kAtlasWidth) * static_cast<std::size_t>(usedHeight) * 4, 255);
  for (std::size_t p = 0; p < static_cast<std::size_t>(kAtlasWidth) * static_cast<std::size_t>(usedHeight); ++p) {
    atlas_.rgba[p * 4 + 0] = coverage[p];
    atlas_.rgba[p * 4 + 3] = coverage[p];
  }
  atlas_.version++;

  im.glyphs.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Glyph& g = im.glyphs[static_cast<std::size_t>(i)];
    g.codepoint = static_cast<char32_t>(codepoints[static_cast<std::size_t>(i)]);
    g.index = stbtt_FindGlyphIndex(&im.info, codepoints[static_cast<std::size_t>(i)]);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&im.info, g.index, &advance, &bearing);
    g.advance = static_cast<float>(advance);  // font units: layout scales per size
    for (std::size_t s = 0; s < kSizeCount; ++s) g.baked[s] = baked[s][static_cast<std::size_t>(i)];
    if (g.codepoint < 256) im.latin1[g.codepoint] = i + 1;
  }
  // codepoints were generated in ascending order, so glyphs are sorted for lookup.
  im.fallback = findGlyph('?');

  im.asciiKern.assign(static_cast<std::size_t>(Impl::kKernCount * Impl::kKernCount), 0.0f);
  for (int a = 0; a < Impl::kKernCount; ++a) {
    const Glyph* ga = findGlyph(static_cast<char32_t>(Impl::kKernFirst + a));
    if (ga == nullptr) continue;
    for (int b = 0; b < Impl::kKernCount; ++b) {
      const Glyph* gb = findGlyph(static_cast<char32_t>(Impl::kKernFirst + b));
      if (gb == nullptr) continue;
      im.asciiKern[static_cast<std::size_t>(a * Impl::kKernCount + b)] =
          static_cast<float>(stbtt_GetGlyphKernAdvance(&im.info, ga->index, gb->index));
    }
  }
  ok_ = true;
}

const Font::Glyph* Font::findGlyph(char32_t codepoint) const {
  const Impl& im = *impl_;
  if (codepoint < 256) {
    int slot = im.latin1[codepoint];
    return slot > 0 ? &im.glyphs[static_cast<std::size_t>(slot - 1)] : im.fallback;
  }
  auto it = std::lower_bound(im.glyphs.begin(), im.glyphs.end(), codepoint,
                             [](const Glyph& g, char32_t cp) { return g.codepoint < cp; });
  if (it != im.glyphs.end() && it->codepoint == codepoint) return &*it;
  return im.fallback;
}

bool Font::hasGlyph(char32_t codepoint) const {
  if (!ok_) return false;
  const Glyph* g = findGlyph(codepoint);
  return g != nullptr && g->codepoint == codepoint;
}

float Font::kern(const Glyph* left, const Glyph* right) const {
  if (left == nullptr || right == nullptr) return 0.0f;
  const Impl& im = *impl_;
  int a = static_cast<int>(left->codepoint) - Impl::kKernFirst;
  int b = static_cast<int>(right->codepoint) - Impl::kKernFirst;
  if (a >= 0 && a < Impl::kKernCount && b >= 0 && b < Impl::kKernCount) {
    return im.asciiKern[static_cast<std::size_t>(a * Impl::kKernCount + b)];
  }
  return static_cast<float>(stbtt_GetGlyphKernAdvance(&im.info, left->index, right->index));
}

float Font::lineHeight(float px) const {
  if (!ok_) return px;
  const Impl& im = *impl_;
  return px * (im.unitsHeight() + im.lineGap) / im.unitsHeight();
}

// Greedy word wrap: a line ends at a line feed, or before the word that would cross the
// width (inside a word only when the word alone is wider than the line).
Font::Line Font::scanLine(const MarkupReader& start, float unitsMaxWidth) const {
  MarkupReader r = start;
  float pen = 0.0f;
  float contentWidth = 0.0f;
  bool hasContent = false;
  bool inSpaces = false;
  bool haveBreak = false;
  MarkupReader breakAt;
  float breakWidth = 0.0f;
  const Glyph* prev = nullptr;
  for (;;) {
    MarkupReader before = r;
    char32_t cp = 0;
    Vec4 color;
    if (!r.next(cp, color)) return Line{r, r, contentWidth, true};
    if (cp == '\n') return Line{before, r, contentWidth, false};
    if (cp == '\r') continue;
    const Glyph* g = findGlyph(cp == '\t' ? U' ' : cp);
    if (g == nullptr) continue;
    float step = kern(prev, g) + g->advance;
    prev = g;
    if (isSpace(cp)) {
      if (!inSpaces && hasContent) {
        haveBreak = true;
        breakAt = before;
        breakWidth = contentWidth;
      }
      inSpaces = true;
      pen += step;
      continue;
    }
    if (unitsMaxWidth > 0.0f && hasContent && pen + step > unitsMaxWidth) {
      if (haveBreak) {
        // The next line starts at the first character after the spaces.
        MarkupReader nextStart = breakAt;
        for (;;) {
          MarkupReader b = nextStart;
          char32_t c = 0;
          Vec4 col;
          if (!nextStart.next(c, col) || !isSpace(c)) {
            nextStart = b;
            break;
          }
        }
        return Line{breakAt, nextStart, breakWidth, false};
      }
      return Line{before, before, contentWidth, false};
    }
    inSpaces = false;
    pen += step;
    contentWidth = pen;
    hasContent = true;
  }
}

int Font::countLines(std::string_view markupText, float unitsMaxWidth, float* widest) const {
  MarkupReader reader(markupText, Vec4(1.0f));
  {
    MarkupReader probe = reader;
    char32_t cp = 0;
    Vec4 color;
    if (!probe.next(cp, color)) {
      if (widest != nullptr) *widest = 0.0f;
      return 0;
    }
  }
  int lines = 0;
  float maxWidth = 0.0f;
  for (;;) {
    Line line = scanLine(reader, unitsMaxWidth);
    ++lines;
    maxWidth = std::max(maxWidth, line.width);
    if (line.last) break;
    reader = line.next;
  }
  if (widest != nullptr) *widest = maxWidth;
  return lines;
}

Vec2 Font::measure(std::string_view markupText, float px, float maxWidth, float lineSpacing) const {
  if (!ok_ || px <= 0.0f) return Vec2(0.0f);
  const float perUnit = px / impl_->unitsHeight();
  float widest = 0.0f;
  int lines = countLines(markupText, maxWidth > 0.0f ? maxWidth / perUnit : 0.0f, &widest);
  if (lines == 0) return Vec2(0.0f);
  float height = static_cast<float>(lines) * lineHeight(px) + static_cast<float>(lines - 1) * lineSpacing;
  return Vec2(widest * perUnit, height);
}

void Font::layout(std::string_view markupText, const TextStyle& style, std::vector<UiQuad>& out) const {
  if (!ok_ || style.size <= 0.0f || style.scale <= 0.0f || style.alpha <= 0.0f) return;
  const Impl& im = *impl_;
  const float virtualPerUnit = style.size / im.unitsHeight();
  const float unitsMaxWidth = style.maxWidth > 0.0f ? style.maxWidth / virtualPerUnit : 0.0f;
  const int lines = countLines(markupText, unitsMaxWidth, nullptr);
  if (lines == 0) return;

  const float screenPx = style.size * style.scale;
  const float windowPerUnit = screenPx / im.unitsHeight();
  std::size_t sizeIndex = kSizeCount - 1;
  for (std::size_t s = 0; s < kSizeCount; ++s) {
    if (static_cast<float>(kBakedSizes[s]) >= screenPx - 0.01f) {
      sizeIndex = s;
      break;
    }
  }
  const float bakedToWindow = screenPx / static_cast<float>(kBakedSizes[sizeIndex]);
  const float invW = 1.0f / static_cast<float>(atlas_.width);
  const float invH = 1.0f / static_cast<float>(atlas_.height);

  const float lineStep = (lineHeight(style.size) + style.lineSpacing) * style.scale;
  const float blockHeight = (static_cast<float>(lines) * lineHeight(style.size) +
                             static_cast<float>(lines - 1) * style.lineSpacing) * style.scale;
  float top = style.position.y;
  if (style.valign == TextVAlign::Middle) top -= blockHeight * 0.5f;
  if (style.valign == TextVAlign::Bottom) top -= blockHeight;
  const float firstBaseline = top + im.ascent * windowPerUnit;

  const std::size_t firstQuad = out.size();
  MarkupReader reader(markupText, style.color);
  for (int lineIndex = 0; lineIndex < lines; ++lineIndex) {
    Line line = scanLine(reader, unitsMaxWidth);
    float width = line.width * windowPerUnit;
    float x = style.position.x;
    if (style.align == TextAlign::Center) x -= width * 0.5f;
    if (style.align == TextAlign::Right) x -= width;
    // Whole-pixel line origins and baselines keep the glyph rows crisp; the oversampled
    // atlas handles the fractional pen positions within the line.
    x = std::round(x);
    const float baseline = std::round(firstBaseline + static_cast<float>(lineIndex) * lineStep);

    float pen = 0.0f;
    const Glyph* prev = nullptr;
    while (reader.position() < line.end.position()) {
      char32_t cp = 0;
      Vec4 color;
      if (!reader.next(cp, color)) break;
      if (cp == '\r' || cp == '\n') continue;
      const Glyph* g = findGlyph(cp == '\t' ? U' ' : cp);
      if (g == nullptr) continue;
      pen += kern(prev, g);
      prev = g;
      const stbtt_packedchar& pc = g->baked[sizeIndex];
      if (pc.x1 > pc.x0 && pc.y1 > pc.y0) {
        UiQuad q;
        float gx = x + pen * windowPerUnit;
        q.min = Vec2(gx + pc.xoff * bakedToWindow, baseline + pc.yoff * bakedToWindow);
        q.max = Vec2(gx + pc.xoff2 * bakedToWindow, baseline + pc.yoff2 * bakedToWindow);
        q.uvMin = Vec2(static_cast<float>(pc.x0) * invW, static_cast<float>(pc.y0) * invH);
        q.uvMax = Vec2(static_cast<float>(pc.x1) * invW, static_cast<float>(pc.y1) * invH);
        color.a *= style.alpha;
        q.color = color;
        q.colorBottom = color;
        q.texture = &atlas_;
        q.alphaTexture = true;
        q.clip = style.clip;
        out.push_back(q);
      }
      pen += g->advance;
    }
    reader = line.next;
  }

  if (style.effect == TextEffect::None) return;
  // Effect copies go beneath the glyphs: move the glyphs to the back and fill the front.
  static constexpr std::array<Vec2, 8> kOutline = {Vec2(-1, -1), Vec2(0, -1), Vec2(1, -1), Vec2(-1, 0),
                                                   Vec2(1, 0),   Vec2(-1, 1), Vec2(0, 1),  Vec2(1, 1)};
  const std::size_t glyphs = out.size() - firstQuad;
  if (glyphs == 0) return;
  Vec2 offsets[8];
  std::size_t copies = 0;
  if (style.effect == TextEffect::Shadow) {
    offsets[copies++] = style.effectOffset * style.scale;
  } else {
    Vec2 d = glm::abs(style.effectOffset) * style.scale;
    for (const Vec2& dir : kOutline) offsets[copies++] = dir * d;
  }
  out.resize(firstQuad + glyphs * (copies + 1));
  std::copy_backward(out.begin() + static_cast<std::ptrdiff_t>(firstQuad),
                     out.begin() + static_cast<std::ptrdiff_t>(firstQuad + glyphs), out.end());
  const std::size_t glyphStart = firstQuad + glyphs * copies;
  for (std::size_t c = 0; c < copies; ++c) {
    for (std::size_t i = 0; i < glyphs; ++i) {
      UiQuad q = out[glyphStart + i];
      q.min += offsets[c];
      q.max += offsets[c];
      Vec4 color = style.effectColor;
      color.a *= q.color.a;
      q.color = color;
      q.colorBottom = color;
      out[firstQuad + c * glyphs + i] = q;
    }
  }
}

}  // namespace eng

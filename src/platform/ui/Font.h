// The UI font: DejaVu Sans Bold baked at a few pixel sizes into one atlas, and text layout
// into UiQuads (alignment, word wrap, colour markup, shadow and outline). CPU only: the
// render backend uploads atlas() like any other texture.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/RenderTypes.h"
#include "platform/ui/Markup.h"

namespace eng {

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };
enum class TextEffect { None, Shadow, Outline };

struct TextStyle {
  Vec2 position{0.0f};  // window pixels of the anchor point
  float size = 24.0f;   // virtual pixels (em height)
  Vec4 color{1.0f};     // base colour; markup colours replace it per run
  TextAlign align = TextAlign::Left;       // each line relative to position.x
  TextVAlign valign = TextVAlign::Top;     // the whole block relative to position.y
  float maxWidth = 0.0f;     // virtual pixels; words wrap past it (0: no wrapping)
  float lineSpacing = 0.0f;  // extra virtual pixels between lines
  TextEffect effect = TextEffect::None;
  Vec4 effectColor{0.0f, 0.0f, 0.0f, 1.0f};
  Vec2 effectOffset{1.0f, 1.0f};  // virtual pixels; shadow goes right and down
  float alpha = 1.0f;             // multiplies every colour's alpha
  float scale = 1.0f;             // window pixels per virtual pixel
  Vec4 clip{0.0f};                // copied into every quad (window pixels; all 0: none)
};

class Font {
 public:
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  // The shared UI font, baked on first use.
  static Font& ui();

  // Bakes the font file. A missing or unreadable font logs an error and leaves a font
  // that measures and draws nothing (ok() false), so the game runs on without labels.
  explicit Font(const std::filesystem::path& ttfFile);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool ok() const { return ok_; }
  const Texture& atlas() const { return atlas_; }

  // Whether the atlas has the character (others draw as '?').
  bool hasGlyph(char32_t codepoint) const;

  // Distance between baselines of consecutive lines at `px`, without extra spacing.
  float lineHeight(float px) const;
  // Size of the laid-out block in the same units as `px`: widest line by the total height
  // of its lines. Empty or tag-only text is 0 x 0.
  Vec2 measure(std::string_view markupText, float px, float maxWidth = 0.0f, float lineSpacing = 0.0f) const;
  // Appends the quads of the text to `out` (effect copies first, then the glyphs).
  void layout(std::string_view markupText, const TextStyle& style, std::vector<UiQuad>& out) const;

  // The baked pixel sizes, smallest first; text is drawn from the nearest one at or above
  // the size on screen.
  static constexpr std::array<int, 5> kBakedSizes = {16, 24, 32, 48, 72};

 private:
  struct Glyph;
  struct Line;
  struct Impl;

  const Glyph* findGlyph(char32_t codepoint) const;
  float kern(const Glyph* left, const Glyph* right) const;  // in font units
  Line scanLine(const MarkupReader& start, float unitsMaxWidth) const;
  int countLines(std::string_view markupText, float unitsMaxWidth, float* widest) const;

  bool ok_ = false;
  Texture atlas_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng

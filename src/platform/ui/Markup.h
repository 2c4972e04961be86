// Inline colour markup of UI labels: "[RRGGBB]" or "[RRGGBBAA]" (hex, any case) starts a
// colour, "[-]" returns to the colour before it. Brackets holding anything else are plain
// text. Text is UTF-8; tags are pure ASCII, so cutting at a tag never splits a character.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

struct TextRun {
  std::string text;
  Vec4 color{1.0f};
};

// Splits text into runs of one colour each, tags removed. Empty runs are dropped and
// neighbours of equal colour are merged. A six-digit colour keeps the current alpha; an
// eight-digit one sets it.
std::vector<TextRun> parseMarkup(std::string_view text, Vec4 baseColor);

// The text with every valid tag removed (what the player reads).
std::string stripMarkup(std::string_view text);

// Decodes one UTF-8 character at `pos` and moves `pos` past it. A malformed or truncated
// sequence yields U+FFFD and consumes one byte, so bad input never stalls a loop.
char32_t decodeUtf8(std::string_view text, std::size_t& pos);

// Kind of tag found at the start of a string by matchMarkupTag.
enum class MarkupTag { None, Push, Pop };

// Recognises a tag at the very start of `text`. On Push, `color` gets the tag's colour
// (alpha from `currentAlpha` for six digits). `length` gets the bytes the tag spans.
MarkupTag matchMarkupTag(std::string_view text, float currentAlpha, Vec4& color, std::size_t& length);

// Walks the visible characters of a marked-up string with their colours, without
// allocating (layout runs every frame). Copyable: a copy is a bookmark to resume from.
class MarkupReader {
 public:
  MarkupReader() = default;
  MarkupReader(std::string_view text, Vec4 baseColor);

  // Next visible character and its colour; false at the end. Tags are consumed here.
  bool next(char32_t& codepoint, Vec4& color);
  // Byte offset of the reader in the text (before any tags not yet consumed).
  std::size_t position() const { return pos_; }
  bool atEnd() const { return pos_ >= text_.size(); }

 private:
  // Deep enough for any label; deeper pushes share the last slot, so only colours nested
  // more than this come back wrong after a pop.
  static constexpr int kMaxDepth = 16;

  Vec4 current() const { return stack_[static_cast<std::size_t>(depth_ < kMaxDepth ? depth_ : kMaxDepth - 1)]; }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::array<Vec4, kMaxDepth> stack_{};
  int depth_ = 0;
};

}  // namespace eng

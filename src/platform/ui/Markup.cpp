/*
 * Turns text with inline colour tags into coloured runs or a stream of coloured characters.
 * parseMarkup and MarkupReader both recognise tags through matchMarkupTag and keep a stack of
 * colours with the base colour at the bottom, which no pop removes. parseMarkup copies the text
 * between tags into runs, while the reader decodes one character per call and keeps its stack in a
 * fixed array.
 */
#include "platform/ui/Markup.h"

namespace eng {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two hex digits as a 0..1 channel, or a negative value when they are not hex.
float hexByte(char hi, char lo) {
  int h = hexValue(hi);
  int l = hexValue(lo);
  if (h < 0 || l < 0) return -1.0f;
  return static_cast<float>(h * 16 + l) / 255.0f;
}

void appendRun(std::vector<TextRun>& runs, std::string_view bytes, Vec4 color) {
  if (bytes.empty()) return;
  // Tags that leave the colour unchanged do not split a run: "a[-]b" at the base colour gives one
  // run, "ab".
  if (!runs.empty() && runs.back().color == color) {
    runs.back().text.append(bytes);
  } else {
    runs.push_back(TextRun{std::string(bytes), color});
  }
}

bool isContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

}  // namespace

MarkupTag matchMarkupTag(std::string_view text, float currentAlpha, Vec4& color, std::size_t& length) {
  if (text.size() < 3 || text[0] != '[') return MarkupTag::None;
  if (text[1] == '-' && text[2] == ']') {
    length = 3;
    return MarkupTag::Pop;
  }
  // With '[' at 0, six digits put the bracket at 7 and eight put it at 9. A missing bracket gives
  // npos, which the next check also rejects.
  std::size_t close = text.find(']', 1);
  // Only the two lengths a colour can have; "[12345]" or "[abc]" stay visible text.
  if (close != 7 && close != 9) return MarkupTag::None;
  float channels[4] = {0.0f, 0.0f, 0.0f, currentAlpha};
  // 7 gives three channels and 9 gives four; with three, the alpha slot keeps currentAlpha.
  std::size_t count = (close - 1) / 2;
  for (std::size_t i = 0; i < count; ++i) {
    float v = hexByte(text[1 + 2 * i], text[2 + 2 * i]);
    if (v < 0.0f) return MarkupTag::None;
    channels[i] = v;
  }
  color = Vec4(channels[0], channels[1], channels[2], channels[3]);
  length = close + 1;
  return MarkupTag::Push;
}

// The caller must pass pos below text.size(), as the lead byte is read without a check.
char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
  constexpr char32_t kReplacement = 0xFFFD;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80u) {
    ++pos;
    return lead;
  }
  int extra = 0;
  char32_t cp = 0;
  // Smallest value that needs this many bytes. C1 81 decodes to 0x41, below 0x80, so it is
  // rejected as overlong.
  char32_t minimum = 0;
  if ((lead & 0xE0u) == 0xC0u) {
    extra = 1;
    cp = lead & 0x1Fu;
    minimum = 0x80;
  } else if ((lead & 0xF0u) == 0xE0u) {
    extra = 2;
    cp = lead & 0x0Fu;
    minimum = 0x800;
  } else if ((lead & 0xF8u) == 0xF0u) {
    extra = 3;
    cp = lead & 0x07u;
    minimum = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  if (pos + static_cast<std::size_t>(extra) >= text.size()) {  // truncated at the end
    ++pos;
    return kReplacement;
  }
  for (int i = 1; i <= extra; ++i) {
    unsigned char c = byte(pos + static_cast<std::size_t>(i));
    if (!isContinuation(c)) {
      ++pos;
      return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (c & 0x3Fu);
  }
  // Overlong forms, surrogates and values past Unicode are malformed too.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return cp;
}

std::vector<TextRun> parseMarkup(std::string_view text, Vec4 baseColor) {
  std::vector<TextRun> runs;
  std::vector<Vec4> stack{baseColor};
  std::size_t runStart = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '[') {
      ++i;
      continue;
    }
    Vec4 color;
    std::size_t length = 0;
    MarkupTag tag = matchMarkupTag(text.substr(i), stack.back().a, color, length);
    // runStart stays put, so a bracket that opens no tag remains in the run as text.
    if (tag == MarkupTag::None) {
      ++i;
      continue;
    }
    // Must come before the stack changes, since this text still belongs to the old colour.
    appendRun(runs, text.substr(runStart, i - runStart), stack.back());
    if (tag == MarkupTag::Push) {
      stack.push_back(color);
    } else if (stack.size() > 1) {
      stack.pop_back();
    }
    i += length;
    runStart = i;
  }
  appendRun(runs, text.substr(runStart), stack.back());
  return runs;
}

std::string stripMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const TextRun& run : parseMarkup(text, Vec4(1.0f))) out += run.text;
  return out;
}

MarkupReader::MarkupReader(std::string_view text, Vec4 baseColor) : text_(text) {
  stack_[0] = baseColor;
}

bool MarkupReader::next(char32_t& codepoint, Vec4& color) {
  while (pos_ < text_.size()) {
    if (text_[pos_] == '[') {
      Vec4 pushed;
      std::size_t length = 0;
      MarkupTag tag = matchMarkupTag(text_.substr(pos_), current().a, pushed, length);
      if (tag == MarkupTag::Push) {
        ++depth_;
        // depth_ counts on past the array so that pushes and pops stay paired. After 16 nested
        // pushes and one pop, slot 15 is current and still holds the sixteenth colour.
        stack_[static_cast<std::size_t>(depth_ < kMaxDepth ? depth_ : kMaxDepth - 1)] = pushed;
        pos_ += length;
        continue;
      }
      if (tag == MarkupTag::Pop) {
        if (depth_ > 0) --depth_;
        pos_ += length;
        continue;
      }
    }
    // A '[' that starts no tag also arrives here and is returned as a visible character.
    codepoint = decodeUtf8(text_, pos_);
    color = current();
    return true;
  }
  // Trailing tags are consumed before this, so atEnd() can be false although no visible character
  // is left.
  return false;
}

}  // namespace eng

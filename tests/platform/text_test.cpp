// Label text: colour markup, font layout and the localization table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Markup.h"

namespace {

using eng::TextRun;
using eng::Vec2;
using eng::Vec4;

// The one-argument constructor fills all four components, so this white is also fully opaque.
const Vec4 kWhite(1.0f);
const Vec4 kRed(1.0f, 0.0f, 0.0f, 1.0f);
const Vec4 kGreen(0.0f, 1.0f, 0.0f, 1.0f);

// Records log lines for the lifetime of the object.
class LogCapture {
 public:
  // setSink hands back the sink it replaces, and that one is kept for the destructor. The new sink
  // captures this, so the object has to stay at its address for as long as the sink is installed.
  LogCapture() {
    previous_ = eng::log::setSink([this](eng::log::Level level, const std::string& line) {
      lines_.push_back({level, line});
    });
  }
  // Puts the earlier sink back, so nested captures must end in reverse order of creation, which
  // block scope gives.
  ~LogCapture() { eng::log::setSink(previous_); }
  // Level and fragment must match on the same line. The fragment may sit anywhere in it, so tests
  // need not repeat the full wording.
  bool has(eng::log::Level level, const std::string& fragment) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const auto& l) {
      return l.first == level && l.second.find(fragment) != std::string::npos;
    });
  }
  std::size_t count() const { return lines_.size(); }

 private:
  std::vector<std::pair<eng::log::Level, std::string>> lines_;
  eng::log::Sink previous_;
};

// Compares per component with a tolerance of 0.0001. That absorbs float rounding from the
// divisions by 255, yet one 8-bit colour step is about 0.0039, so a colour that is off by one
// still fails.
bool near(const Vec4& a, const Vec4& b) { return glm::all(glm::lessThan(glm::abs(a - b), Vec4(1e-4f))); }

// Only feeds failure messages: it prints each run's text and colour, so a mismatch can be read
// without a debugger.
std::string describe(const std::vector<TextRun>& runs) {
  std::string s;
  for (const TextRun& r : runs) {
    s += "{\"" + r.text + "\" " + std::to_string(r.color.r) + "," + std::to_string(r.color.g) + "," +
         std::to_string(r.color.b) + "," + std::to_string(r.color.a) + "} ";
  }
  return s;
}

// ---------------------------------------------------------------------------------------
// Markup

struct MarkupCase {
  const char* name;
  std::string input;
  // The colour in force outside all tags, which is also what the text returns to once every tag is
  // popped.
  Vec4 base;
  // The runs in text order. Neighbours of equal colour are expected as one run, and tags leave no
  // empty runs behind.
  std::vector<TextRun> expected;
};

// Shared by the parser test and the reader test, so a case added here checks both against the same
// expectation.
std::vector<MarkupCase> markupCases() {
  // An alpha other than 1 shows whether a tag inherited the current alpha or set its own: [FF0000]
  // over this base gives red at 0.5, while [00000080] gives black at 128/255.
  const Vec4 halfWhite(1.0f, 1.0f, 1.0f, 0.5f);
  // 0xE6 is 230, so the red component is 230/255, about 0.902.
  const Vec4 yellow(0xE6 / 255.0f, 1.0f, 0.0f, 1.0f);
  return {
      {"plain", "HELLO", kWhite, {{"HELLO", kWhite}}},
      {"one colour", "A[FF0000]B[-]C", kWhite, {{"A", kWhite}, {"B", kRed}, {"C", kWhite}}},
      {"nested pops to the outer colour", "[FF0000]r[00FF00]g[-]r[-]w", kWhite,
       {{"r", kRed}, {"g", kGreen}, {"r", kRed}, {"w", kWhite}}},
      {"extra pops are harmless", "[-][-]x[FF0000]y[-][-]z", kWhite, {{"x", kWhite}, {"y", kRed}, {"z", kWhite}}},
      {"unclosed colour runs to the end", "a[FF0000]bc", kWhite, {{"a", kWhite}, {"bc", kRed}}},
      {"eight digits set alpha", "[E6FF00FF]3,000[-] [00000080]x", halfWhite,
       {{"3,000", yellow}, {" ", halfWhite}, {"x", Vec4(0.0f, 0.0f, 0.0f, 128 / 255.0f)}}},
      {"six digits keep the current alpha", "[FF0000]x", halfWhite, {{"x", Vec4(1.0f, 0.0f, 0.0f, 0.5f)}}},
      {"hex is case-insensitive", "[ff00Ff]x", kWhite, {{"x", Vec4(1.0f, 0.0f, 1.0f, 1.0f)}}},
      {"letters are not a colour", "[abc]", kWhite, {{"[abc]", kWhite}}},
      {"five digits are not a colour", "[12345]x", kWhite, {{"[12345]x", kWhite}}},
      {"seven digits are not a colour", "[1234567]", kWhite, {{"[1234567]", kWhite}}},
      {"non-hex six characters", "[GG0000]a", kWhite, {{"[GG0000]a", kWhite}}},
      {"unclosed bracket", "50[% OFF", kWhite, {{"50[% OFF", kWhite}}},
      {"bracket before a real tag", "[[FF0000]x]", kWhite, {{"[", kWhite}, {"x]", kRed}}},
      {"lone closing bracket and dash", "a]b [-", kWhite, {{"a]b [-", kWhite}}},
      {"UTF-8 text keeps its bytes", "[FF0000]ğüş[-]İÇ", kWhite, {{"ğüş", kRed}, {"İÇ", kWhite}}},
      {"tags only", "[FF0000][-]", kWhite, {}},
      {"equal colours merge", "a[FFFFFF]b[-]c", kWhite, {{"abc", kWhite}}},
      {"empty", "", kWhite, {}},
  };
}

TEST(TextMarkup, ParsesTheCaseTable) {
  for (const MarkupCase& c : markupCases()) {
    SCOPED_TRACE(c.name);
    std::vector<TextRun> runs = eng::parseMarkup(c.input, c.base);
    // Stops the test on a count mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(runs.size(), c.expected.size()) << describe(runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.expected[i].text) << "run " << i;
      EXPECT_TRUE(near(runs[i].color, c.expected[i].color)) << "run " << i << ": " << describe(runs);
    }
  }
}

// The allocation-free reader that layout uses must see exactly what parseMarkup sees.
TEST(TextMarkup, ReaderAgreesWithParser) {
  for (const MarkupCase& c : markupCases()) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<char32_t, Vec4>> expected;
    for (const TextRun& run : c.expected) {
      // decodeUtf8 moves pos past the character it reads, so the loop has no increment of its own.
      // Each character takes the colour of its run, which turns the runs into the flat sequence
      // the reader should yield.
      for (std::size_t pos = 0; pos < run.text.size();) expected.push_back({eng::decodeUtf8(run.text, pos), run.color});
    }
    eng::MarkupReader reader(c.input, c.base);
    std::vector<std::pair<char32_t, Vec4>> seen;
    char32_t cp = 0;
    Vec4 color;
    while (reader.next(cp, color)) seen.push_back({cp, color});
    // The loop ends when next returns false; this confirms that the whole input was consumed by
    // then.
    EXPECT_TRUE(reader.atEnd());
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].first, expected[i].first) << "char " << i;
      EXPECT_TRUE(near(seen[i].second, expected[i].second)) << "char " << i;
    }
  }
}

TEST(TextMarkup, StripRemovesOnlyValidTags) {
  // %1 is not markup and has to come through untouched.
  EXPECT_EQ(eng::stripMarkup("YOU HAVE WON [FFA400]%1[-] COIN"), "YOU HAVE WON %1 COIN");
  // A [-] with no colour open is still a valid tag and disappears, while three or five digits in
  // brackets are ordinary text and stay.
  EXPECT_EQ(eng::stripMarkup("[abc] [12345] [-][E6FF00FF]ok"), "[abc] [12345] ok");
  EXPECT_EQ(eng::stripMarkup("DİREKSİYON [88BB33]ÇÖÜ[-]"), "DİREKSİYON ÇÖÜ");
}

// The expected values fix the recovery rule: a byte that cannot start or complete a sequence gives
// one U+FFFD and decoding resumes at the next byte. In E2 82 'z' the two bytes give two
// replacements and the 'z' survives.
TEST(TextMarkup, DecodesUtf8AndSurvivesBadBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<char32_t> expected;
  };
  const std::vector<Case> cases = {
      {"ascii", "Az", {U'A', U'z'}},
      {"two-byte Turkish", "ğİ", {0x11F, 0x130}},
      {"three-byte", "€", {0x20AC}},
      {"four-byte", "\xF0\x9F\x98\x80", {0x1F600}},
      {"truncated at the end", "a\xC3", {U'a', 0xFFFD}},
      {"stray continuation", "\x80x", {0xFFFD, U'x'}},
      {"overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
      {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"broken sequence resyncs", "\xE2\x82z", {0xFFFD, 0xFFFD, U'z'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char32_t> got;
    // Ends only because decodeUtf8 moves pos forward on bad bytes too; a call that left pos in
    // place would loop forever.
    for (std::size_t pos = 0; pos < c.bytes.size();) got.push_back(eng::decodeUtf8(c.bytes, pos));
    EXPECT_EQ(got, c.expected);
  }
}

// ---------------------------------------------------------------------------------------
// Layout

struct Box {
  // The box starts inside out, so the first quad replaces both corners. With no quads it stays
  // inside out, so callers should check that there are quads before trusting an upper or lower
  // limit.
  Vec2 min{1e9f};
  Vec2 max{-1e9f};
  Vec2 center() const { return (min + max) * 0.5f; }
};

// Covers up to count quads starting at first; the defaults take the whole list.
Box bounds(const std::vector<eng::UiQuad>& quads, std::size_t first = 0, std::size_t count = SIZE_MAX) {
  Box b;
  // Comparing i - first with count, rather than i with first + count, keeps the SIZE_MAX default
  // from overflowing when first is not zero.
  for (std::size_t i = first; i < quads.size() && i - first < count; ++i) {
    b.min = glm::min(b.min, quads[i].min);
    b.max = glm::max(b.max, quads[i].max);
  }
  return b;
}

class TextLayout : public ::testing::Test {
 protected:
  // A fatal failure in SetUp skips the test body, so no layout test runs against a font that has
  // no glyphs.
  void SetUp() override { ASSERT_TRUE(font.ok()) << "the UI font did not bake; is fonts-dejavu-core installed?"; }

  // layout appends to the list it is given, so each call here starts with an empty one and returns
  // just this text's quads.
  std::vector<eng::UiQuad> lay(std::string_view text, const eng::TextStyle& style) const {
    std::vector<eng::UiQuad> out;
    font.layout(text, style, out);
    return out;
  }

  // Number of text rows: glyph tops within half a line of each other share a row.
  int rows(const std::vector<eng::UiQuad>& quads) const {
    std::vector<float> tops;
    for (const auto& q : quads) tops.push_back(q.min.y);
    // Quads come in text order, and tops vary between glyphs of one row, so sorting is needed
    // before neighbouring gaps can stand for row changes.
    std::sort(tops.begin(), tops.end());
    int count = 0;
    for (std::size_t i = 0; i < tops.size(); ++i) {
      // The first top opens a row, and so does each gap of more than half a line. The threshold
      // uses the fixture's own style, so pass only quads laid out at that size and scale.
      if (i == 0 || tops[i] - tops[i - 1] > font.lineHeight(style.size) * style.scale * 0.5f) ++count;
    }
    return count;
  }

  // The font is shared by the tests, so it is held by const reference.
  const eng::Font& font = eng::Font::ui();
  // Built anew for each test, so a test may change its style without affecting another.
  eng::TextStyle style = [] {
    eng::TextStyle s;
    s.position = Vec2(400.0f, 300.0f);
    s.size = 24.0f;
    return s;
  }();
};

TEST_F(TextLayout, QuadsPointAtTheAtlasAsAlphaTexture) {
  std::vector<eng::UiQuad> quads = lay("GO!", style);
  // One quad per visible character, as no effect is set that would add copies.
  ASSERT_EQ(quads.size(), 3u);
  for (const auto& q : quads) {
    // Quads refer to the atlas by address, so the font has to outlive any quads it produced.
    EXPECT_EQ(q.texture, &font.atlas());
    EXPECT_TRUE(q.alphaTexture);
    EXPECT_LT(q.min.x, q.max.x);
    EXPECT_LT(q.min.y, q.max.y);
    EXPECT_GE(q.uvMin.x, 0.0f);
    EXPECT_LE(q.uvMax.y, 1.0f);
  }
  // Glyphs advance left to right.
  EXPECT_LT(quads[0].min.x, quads[1].min.x);
  EXPECT_LT(quads[1].min.x, quads[2].min.x);
  const eng::Texture& atlas = font.atlas();
  // Four entries per pixel, even though the quads are flagged as using the texture for its alpha.
  EXPECT_EQ(atlas.rgba.size(), static_cast<std::size_t>(atlas.width * atlas.height * 4));
  EXPECT_TRUE(atlas.linear);
  EXPECT_FALSE(atlas.mipmaps);
  EXPECT_FALSE(atlas.repeat);
}

TEST_F(TextLayout, HorizontalAlignmentShiftsLinesAroundTheAnchor) {
  const std::string text = "MAIN MENU";
  // The width is the sum the alignment works with, not the extent of the ink, so the expected
  // shifts are exactly half of it and all of it.
  const float width = font.measure(text, style.size).x;
  std::vector<eng::UiQuad> left = lay(text, style);
  struct Case {
    eng::TextAlign align;
    float shift;
  };
  // The left-aligned quads are the reference: every glyph must move by the same amount, and none
  // may move vertically.
  for (const Case& c : {Case{eng::TextAlign::Center, -width * 0.5f}, Case{eng::TextAlign::Right, -width}}) {
    eng::TextStyle s = style;
    s.align = c.align;
    std::vector<eng::UiQuad> moved = lay(text, s);
    ASSERT_EQ(moved.size(), left.size());
    for (std::size_t i = 0; i < moved.size(); ++i) {
      // Line origins snap to whole pixels, hence the one-pixel allowance.
      EXPECT_NEAR(moved[i].min.x - left[i].min.x, c.shift, 1.0f) << "quad " << i;
      EXPECT_FLOAT_EQ(moved[i].min.y, left[i].min.y);
    }
  }
  eng::TextStyle centered = style;
  centered.align = eng::TextAlign::Center;
  // The allowance covers both the snapping to whole pixels and the small gap between a glyph's ink
  // and its advance.
  EXPECT_NEAR(bounds(lay(text, centered)).center().x, style.position.x, 2.0f);
  eng::TextStyle right = style;
  right.align = eng::TextAlign::Right;
  EXPECT_NEAR(bounds(lay(text, right)).max.x, style.position.x, 2.0f);
  EXPECT_NEAR(bounds(left).min.x, style.position.x, 3.0f);
}

TEST_F(TextLayout, CenteredLinesAreEachCenteredOnTheAnchor) {
  eng::TextStyle s = style;
  s.align = eng::TextAlign::Center;
  std::vector<eng::UiQuad> quads = lay("WIDE FIRST LINE\nOK", s);
  // "OK" is the last two quads; it must sit in the middle, not at the first line's left.
  ASSERT_GE(quads.size(), 2u);
  EXPECT_NEAR(bounds(quads, quads.size() - 2, 2).center().x, s.position.x, 2.0f);
  // Everything before "OK" is the first line, which must be centred on its own as well.
  EXPECT_NEAR(bounds(quads, 0, quads.size() - 2).center().x, s.position.x, 2.0f);
}

TEST_F(TextLayout, VerticalAlignmentMovesTheBlock) {
  const std::string text = "TWO\nLINES";
  const float height = font.measure(text, style.size).y;
  // Two lines with no extra spacing take exactly two line heights, whatever the ink of the letters
  // covers.
  EXPECT_NEAR(height, 2.0f * font.lineHeight(style.size), 0.01f);
  std::vector<eng::UiQuad> top = lay(text, style);
  EXPECT_GE(bounds(top).min.y, style.position.y);  // nothing pokes above a top anchor
  struct Case {
    eng::TextVAlign valign;
    float shift;
  };
  // Middle lifts the block by half its height and Bottom by all of it, because y grows downwards.
  for (const Case& c : {Case{eng::TextVAlign::Middle, -height * 0.5f}, Case{eng::TextVAlign::Bottom, -height}}) {
    eng::TextStyle s = style;
    s.valign = c.valign;
    std::vector<eng::UiQuad> moved = lay(text, s);
    ASSERT_EQ(moved.size(), top.size());
    for (std::size_t i = 0; i < moved.size(); ++i) EXPECT_NEAR(moved[i].min.y - top[i].min.y, c.shift, 1.0f);
  }
  eng::TextStyle bottom = style;
  bottom.valign = eng::TextVAlign::Bottom;
  EXPECT_LE(bounds(lay("gjpy", bottom)).max.y, style.position.y + 1.0f);  // descenders included
}

TEST_F(TextLayout, WrapsAtSpacesWithinMaxWidth) {
  const std::string text = "DO YOU WANT TO BUY THIS CAR FOR 25,000 COIN?";
  const float single = font.measure(text, style.size).x;
  eng::TextStyle s = style;
  s.maxWidth = 180.0f;
  // Guards the expectation below: a text wider than two full lines is what makes at least three
  // lines a fair demand.
  ASSERT_GT(single, s.maxWidth * 2.0f);
  Vec2 wrapped = font.measure(text, s.size, s.maxWidth);
  EXPECT_LE(wrapped.x, s.maxWidth);
  // The height is a whole number of line heights apart from float error, so it is rounded rather
  // than truncated, which could lose a line.
  const int lines = static_cast<int>(std::lround(wrapped.y / font.lineHeight(s.size)));
  EXPECT_GE(lines, 3);
  std::vector<eng::UiQuad> quads = lay(text, s);
  // measure and layout must break the text in the same places, or boxes sized by one would not fit
  // the other.
  EXPECT_EQ(rows(quads), lines);
  // A glyph's ink may overhang its advance by a pixel; never more.
  EXPECT_LE(bounds(quads).max.x, s.position.x + s.maxWidth + 1.0f);
  // Spaces produce no quads, so the count of other characters shows that no glyph was lost or
  // doubled at a break.
  EXPECT_EQ(quads.size(), text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), ' ')));
}

TEST_F(TextLayout, WrapBreaksBeforeTheWordThatDoesNotFit) {
  const float first = font.measure("CONGRATULATIONS YOU", style.size).x;
  const float full = font.measure("CONGRATULATIONS YOU WON", style.size).x;
  // Room for two words but not three: the third goes down whole, with no leading space.
  const float maxWidth = (first + full) * 0.5f;
  Vec2 wrapped = font.measure("CONGRATULATIONS YOU WON", style.size, maxWidth);
  // The space at the break adds nothing to the line's width; otherwise the result would be wider
  // than the two words alone.
  EXPECT_FLOAT_EQ(wrapped.x, first);
  EXPECT_NEAR(wrapped.y, 2.0f * font.lineHeight(style.size), 0.01f);
  eng::TextStyle s = style;
  s.maxWidth = maxWidth;
  std::vector<eng::UiQuad> quads = lay("CONGRATULATIONS YOU WON", s);
  std::vector<eng::UiQuad> won = lay("WON", style);
  // 15 + 3 + 3 letters, with no quads for the two spaces. "WON" therefore starts at index 18.
  ASSERT_EQ(quads.size(), 21u);
  // The second line starts at the anchor like a fresh "WON".
  EXPECT_NEAR(quads[18].min.x, won[0].min.x, 0.01f);
  // Checks for nearly a full line rather than an exact one, because the tops of 'C' and 'W' need
  // not sit at the same height.
  EXPECT_GT(quads[18].min.y, quads[0].min.y + font.lineHeight(style.size) * 0.9f);
}

TEST_F(TextLayout, OverlongWordsBreakInsideTheWord) {
  // The limit is narrower than the word and there is no space to break at, so the break has to
  // fall between letters.
  eng::TextStyle s = style;
  s.maxWidth = 60.0f;
  const std::string word = "SUPERCALIFRAGILISTIC";
  std::vector<eng::UiQuad> quads = lay(word, s);
  EXPECT_EQ(quads.size(), word.size());  // nothing dropped
  EXPECT_GE(rows(quads), 4);
  EXPECT_LE(bounds(quads).max.x, s.position.x + s.maxWidth + 1.0f);
  EXPECT_LE(font.measure(word, s.size, s.maxWidth).x, s.maxWidth);
}

TEST_F(TextLayout, LineFeedsAndSpacingMakeLines) {
  // A width limit of 0 means no wrapping. Four lines have three gaps between them, so spacing adds
  // 15 in all and none after the last line.
  Vec2 size = font.measure("A\nB\n\nC", style.size, 0.0f, 5.0f);
  EXPECT_NEAR(size.y, 4.0f * font.lineHeight(style.size) + 3.0f * 5.0f, 0.01f);
  eng::TextStyle s = style;
  s.lineSpacing = 5.0f;
  std::vector<eng::UiQuad> quads = lay("A\nB\n\nC", s);
  ASSERT_EQ(quads.size(), 3u);
  const float step = font.lineHeight(s.size) + 5.0f;
  // Bottom edges are compared because these capitals stand on the baseline, so their distance is
  // the line step.
  EXPECT_NEAR(quads[1].max.y - quads[0].max.y, step, 1.0f);
  // From 'B' to 'C' is two steps, as the empty line takes a full line height and its own spacing.
  EXPECT_NEAR(quads[2].max.y - quads[1].max.y, 2.0f * step, 1.0f);  // the empty line keeps its room
}

TEST_F(TextLayout, MarkupColoursItsGlyphsAndAlphaMultiplies) {
  eng::TextStyle s = style;
  s.color = Vec4(0.2f, 0.4f, 0.6f, 1.0f);
  // Multiplies the alpha of every colour, those from tags included.
  s.alpha = 0.5f;
  std::vector<eng::UiQuad> quads = lay("AB[FF0000]CD[00FF0080]E[-]F[-]G", s);
  const Vec4 base(0.2f, 0.4f, 0.6f, 0.5f);
  const Vec4 red(1.0f, 0.0f, 0.0f, 0.5f);
  // 0x80 is 128, so the tag's alpha is 128/255 and the style's 0.5 halves it to about 0.251.
  const Vec4 green(0.0f, 1.0f, 0.0f, 0.5f * 128.0f / 255.0f);
  // One entry per letter from A to G. E is green, the first [-] returns F to red and the second
  // returns G to the base colour.
  const std::vector<Vec4> expected = {base, base, red, red, green, red, base};
  ASSERT_EQ(quads.size(), expected.size());
  for (std::size_t i = 0; i < quads.size(); ++i) {
    EXPECT_TRUE(near(quads[i].color, expected[i])) << "glyph " << i;
    // With no gradient requested, the bottom colour has to follow the markup just as the top one
    // does.
    EXPECT_TRUE(near(quads[i].colorBottom, expected[i])) << "glyph " << i;
  }
  // Tags take no room: the marked-up text is as wide as the plain one.
  EXPECT_FLOAT_EQ(font.measure("AB[FF0000]CD[-]", 24.0f).x, font.measure("ABCD", 24.0f).x);
}

TEST_F(TextLayout, ColourCarriesOverAWrappedLine) {
  eng::TextStyle s = style;
  // Leaves room for one four-letter word plus a pixel, so each word lands on a row of its own.
  s.maxWidth = font.measure("AAAA", s.size).x + 1.0f;
  std::vector<eng::UiQuad> quads = lay("[FF0000]AAAA BBBB[-] C", s);
  // Four, four and one letters; the two spaces give no quads.
  ASSERT_EQ(quads.size(), 9u);
  EXPECT_EQ(rows(quads), 3);
  // Both red words, the second of which starts after a line break that must not reset the colour.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_TRUE(near(quads[i].color, kRed)) << "glyph " << i;
  EXPECT_TRUE(near(quads[8].color, kWhite));
}

TEST_F(TextLayout, OutlineAndShadowDrawCopiesBeneath) {
  const std::string text = "GO";
  std::vector<eng::UiQuad> plain = lay(text, style);
  ASSERT_EQ(plain.size(), 2u);
  const Vec4 dark(0.0f, 0.0f, 0.0f, 0.8f);
  struct Case {
    eng::TextEffect effect;
    // How many extra quads each glyph gets beneath it.
    std::size_t copies;
  };
  for (const Case& c : {Case{eng::TextEffect::Shadow, 1}, Case{eng::TextEffect::Outline, 8}}) {
    SCOPED_TRACE(c.copies);
    eng::TextStyle s = style;
    s.effect = c.effect;
    s.effectColor = dark;
    s.effectOffset = Vec2(1.5f, 1.5f);
    s.scale = 2.0f;
    std::vector<eng::UiQuad> scaledPlain;
    {
      // The same text at the same scale without the effect gives the positions that copies and
      // glyphs are measured against.
      eng::TextStyle p = s;
      p.effect = eng::TextEffect::None;
      font.layout(text, p, scaledPlain);
    }
    // A quad already in the list stays first and untouched.
    eng::UiQuad marker;
    marker.min = Vec2(-5.0f);
    std::vector<eng::UiQuad> out = {marker};
    font.layout(text, s, out);
    // The marker, then each of the two glyphs once plus its copies: 5 quads for the shadow and 19
    // for the outline.
    ASSERT_EQ(out.size(), 1 + plain.size() * (c.copies + 1));
    EXPECT_EQ(out[0].min, marker.min);
    EXPECT_EQ(out[0].texture, nullptr);
    // The copies of all glyphs come before the first real glyph, so no copy can cover a
    // neighbouring letter. The glyphs start at index 3 for the shadow and 17 for the outline.
    const std::size_t glyphStart = 1 + plain.size() * c.copies;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(out[glyphStart + i].min, scaledPlain[i].min);  // the glyphs themselves come last
      EXPECT_TRUE(near(out[glyphStart + i].color, kWhite));
    }
    // Collects distinct offsets. Repeats collapse, so its final size tells whether every pass was
    // shifted differently.
    std::set<std::pair<float, float>> offsets;
    for (std::size_t k = 0; k < c.copies; ++k) {
      for (std::size_t i = 0; i < plain.size(); ++i) {
        // Copies are grouped by pass: pass k holds the whole text once, in glyph order, before
        // pass k + 1 begins.
        const eng::UiQuad& copy = out[1 + k * plain.size() + i];
        EXPECT_TRUE(near(copy.color, dark));
        EXPECT_EQ(copy.uvMin, scaledPlain[i].uvMin);
        Vec2 d = copy.min - scaledPlain[i].min;
        EXPECT_NEAR(copy.max.x - copy.min.x, scaledPlain[i].max.x - scaledPlain[i].min.x, 1e-3f);
        // Offsets are in virtual pixels: 1.5 at scale 2 is 3 window pixels.
        const Vec2 r = glm::round(d);
        EXPECT_NEAR(d.x, r.x, 1e-3f);
        EXPECT_NEAR(d.y, r.y, 1e-3f);
        EXPECT_TRUE(std::fabs(r.x) == 3.0f || r.x == 0.0f) << d.x;
        EXPECT_TRUE(std::fabs(r.y) == 3.0f || r.y == 0.0f) << d.y;
        offsets.insert({r.x, r.y});
      }
    }
    // Each axis allows -3, 0 or 3, which makes nine pairs. The outline has to use eight different
    // ones and the shadow just one.
    EXPECT_EQ(offsets.size(), c.copies);
    if (c.effect == eng::TextEffect::Shadow) {
      // The shadow falls to the right and down, as y grows downwards.
      EXPECT_EQ(*offsets.begin(), std::make_pair(3.0f, 3.0f));
    }
  }
}

TEST_F(TextLayout, PicksTheBakedSizeAtOrAboveTheScreenSize) {
  // Returns the size of the atlas area used for 'H'. Each baked size has its own area, so equal
  // results mean the same baked size was picked.
  auto uvSize = [&](float size, float scale) {
    eng::TextStyle s = style;
    s.size = size;
    s.scale = scale;
    std::vector<eng::UiQuad> q = lay("H", s);
    // A fatal assertion cannot be used in a lambda that returns a value, so this only records the
    // failure and the next line guards against an empty list.
    EXPECT_EQ(q.size(), 1u);
    return q.empty() ? Vec2(0.0f) : (q[0].uvMax - q[0].uvMin);
  };
  const Vec2 baked24 = uvSize(24.0f, 1.0f);
  const Vec2 baked48 = uvSize(48.0f, 1.0f);
  EXPECT_EQ(uvSize(20.0f, 1.0f), baked24);  // 20 comes from 24, scaled down
  // 16 is served by a smaller baked size, so the nearest one above is used rather than 24 for
  // everything below it.
  EXPECT_NE(uvSize(16.0f, 1.0f), baked24);
  EXPECT_EQ(uvSize(24.0f, 2.0f), baked48);  // scale counts: 24 virtual at 2x is 48 on screen
  EXPECT_EQ(uvSize(100.0f, 1.0f), uvSize(72.0f, 1.0f));  // past the largest, the largest is stretched

  // The scale changes pixels, not the layout: the block is twice as big at twice the scale.
  eng::TextStyle s = style;
  const std::string text = "HIGH SCORE 12,345";
  Box one = bounds(lay(text, s));
  s.scale = 2.0f;
  Box two = bounds(lay(text, s));
  EXPECT_NEAR(two.max.x - two.min.x, 2.0f * (one.max.x - one.min.x), 2.0f);
  EXPECT_NEAR(two.max.y - two.min.y, 2.0f * (one.max.y - one.min.y), 2.0f);
  // measure scales evenly with the size, even though 24 and 48 draw from different baked glyphs.
  EXPECT_NEAR(font.measure(text, 48.0f).x, 2.0f * font.measure(text, 24.0f).x, 0.01f);
}

TEST_F(TextLayout, EmptyTextAndUnknownCharacters) {
  // Empty text has no height either; it does not count as one blank line. The same goes for text
  // made only of tags.
  EXPECT_EQ(font.measure("", 24.0f), Vec2(0.0f));
  EXPECT_EQ(font.measure("[FF0000][-]", 24.0f), Vec2(0.0f));
  EXPECT_TRUE(lay("", style).empty());
  // A character the atlas lacks draws as '?', so missing text is visible.
  std::vector<eng::UiQuad> unknown = lay("\xE4\xB8\xAD", style);  // U+4E2D
  std::vector<eng::UiQuad> question = lay("?", style);
  ASSERT_EQ(unknown.size(), 1u);
  // Equal atlas coordinates show that it really is the '?' glyph that is drawn.
  EXPECT_EQ(unknown[0].uvMin, question[0].uvMin);
  EXPECT_FALSE(font.hasGlyph(0x4E2D));
  for (char32_t c : {U'ğ', U'Ğ', U'ı', U'İ', U'ş', U'Ş', U'ç', U'Ç', U'ö', U'Ö', U'ü', U'Ü', U'ß', U'é', U'ñ', U'Ж'}) {
    EXPECT_TRUE(font.hasGlyph(c)) << static_cast<uint32_t>(c);
  }
}

TEST(TextFont, MissingFontFileDrawsNothingAndSaysWhy) {
  // Must be in place before the font is constructed, because the error is logged during
  // construction.
  LogCapture log;
  eng::Font font("/nonexistent/NoSuchFont.ttf");
  EXPECT_FALSE(font.ok());
  EXPECT_TRUE(log.has(eng::log::Level::Error, "/nonexistent/NoSuchFont.ttf"));
  std::vector<eng::UiQuad> out;
  eng::TextStyle style;
  font.layout("GAME OVER", style, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(font.measure("GAME OVER", 24.0f), Vec2(0.0f));
  EXPECT_FALSE(font.hasGlyph(U'A'));
  // The atlas is still a valid texture a backend can upload.
  EXPECT_EQ(font.atlas().rgba.size(), static_cast<std::size_t>(font.atlas().width * font.atlas().height * 4));
  EXPECT_GT(font.atlas().width, 0);
}

TEST(TextFont, DamagedFontFilesAreRefused) {
  std::vector<char> real;
  {
    std::FILE* f = std::fopen(eng::Font::kDefaultPath, "rb");
    ASSERT_NE(f, nullptr);
    char buffer[4096];
    // fread may return a short block at the end of the file, so only the n bytes read are
    // appended; a result of 0 ends the loop.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) real.insert(real.end(), buffer, buffer + n);
    std::fclose(f);
  }
  struct Case {
    const char* name;
    std::vector<char> bytes;
  };
  const std::string text = "this is not a font";
  // The truncated case keeps the real leading bytes, so looking at the start of the file alone
  // would not be enough to refuse it.
  const std::vector<Case> cases = {
      {"text file", std::vector<char>(text.begin(), text.end())},
      {"empty file", {}},
      {"truncated font", std::vector<char>(real.begin(), real.begin() + 65536)},
  };
  // One path serves all the cases; opening it with "wb" discards the content of the case before.
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "redline_text_test_damaged.ttf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The file is closed at the end of this block, which flushes the bytes to disk before the
      // font reads them.
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      if (!c.bytes.empty()) std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
      std::fclose(f);
    }
    LogCapture log;
    eng::Font font(path);
    EXPECT_FALSE(font.ok());
    EXPECT_TRUE(log.has(eng::log::Level::Error, "not a usable TrueType font"));
  }
  std::filesystem::remove(path);
}

// ---------------------------------------------------------------------------------------
// Localization

const char* kTable = R"({
  "English": {"label_go": "GO!", "label_buy": "BUY", "label_only_english": "ONLY"},
  "Turkish": {"label_go": "BAŞLA!", "label_buy": "SATIN AL"},
  "German":  {"label_go": "LOS!"}
})";

class TextLocalization : public ::testing::Test {
 protected:
  // Each test loads the table into a fresh object, so a language set in one does not reach
  // another. German has no label_buy, which the fallback test depends on.
  void SetUp() override { ASSERT_TRUE(loc.loadFromString(kTable)); }
  eng::Localization loc;
};

TEST_F(TextLocalization, LooksUpKeysInTheCurrentLanguage) {
  // English is the language in force before any call to setLanguage.
  EXPECT_EQ(loc.language(), "English");
  EXPECT_EQ(loc.text("label_go"), "GO!");
  loc.setLanguage("Turkish");
  EXPECT_EQ(loc.language(), "Turkish");
  EXPECT_EQ(loc.text("label_go"), "BAŞLA!");
  EXPECT_EQ(loc.text("label_buy"), "SATIN AL");
  loc.setLanguage("German");
  EXPECT_EQ(loc.text("label_go"), "LOS!");
  // The names come back sorted, not in the order of the table, which lists Turkish before German.
  EXPECT_EQ(loc.languages(), (std::vector<std::string>{"English", "German", "Turkish"}));
}

TEST_F(TextLocalization, MissingTextFallsBackToEnglishThenTheKey) {
  loc.setLanguage("German");
  // German lacks this key, so the English text is used.
  EXPECT_EQ(loc.text("label_buy"), "BUY");
  // When English lacks the key too, the key itself is returned, which makes the gap visible on
  // screen.
  EXPECT_EQ(loc.text("label_nowhere"), "label_nowhere");
  EXPECT_EQ(loc.text(""), "");
}

TEST_F(TextLocalization, UnknownLanguageKeepsTheCurrentOne) {
  loc.setLanguage("Turkish");
  const uint64_t revision = loc.revision();
  LogCapture log;
  loc.setLanguage("Klingon");
  EXPECT_EQ(loc.language(), "Turkish");
  EXPECT_EQ(loc.text("label_go"), "BAŞLA!");
  // The revision moves only when the texts may have changed, so a refused language must leave it
  // alone.
  EXPECT_EQ(loc.revision(), revision);
  EXPECT_TRUE(log.has(eng::log::Level::Warning, "Klingon"));
  loc.setLanguage("English");
  EXPECT_GT(loc.revision(), revision);
}

TEST_F(TextLocalization, BrokenDataKeepsThePreviousTable) {
  // Away from the default, so a failed load that reset the language to English would be noticed.
  loc.setLanguage("Turkish");
  struct Case {
    const char* name;
    const char* json;
  };
  // The case with a number for a text also holds a well-formed Turkish entry: one bad value
  // rejects the whole input, and nothing of it may be applied.
  const std::vector<Case> cases = {
      {"syntax error", R"({"English": {"label_go": "GO!")"},
      {"not an object", R"(["English"])"},
      {"no languages", "{}"},
      {"language is not an object", R"({"English": "GO!"})"},
      {"text is not a string", R"({"English": {"label_go": 5}, "Turkish": {}})"},
      {"empty input", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t revision = loc.revision();
    // A new capture for each case, so an error logged by an earlier one cannot satisfy the check.
    LogCapture log;
    EXPECT_FALSE(loc.loadFromString(c.json));
    EXPECT_TRUE(log.has(eng::log::Level::Error, "keeping the current texts"));
    EXPECT_EQ(loc.language(), "Turkish");
    EXPECT_EQ(loc.text("label_go"), "BAŞLA!");
    // All three languages of the original table are still there.
    EXPECT_EQ(loc.languages().size(), 3u);
    EXPECT_EQ(loc.revision(), revision);
  }
  LogCapture log;
  EXPECT_FALSE(loc.load("/nonexistent/localization.json"));
  EXPECT_TRUE(log.has(eng::log::Level::Error, "/nonexistent/localization.json"));
  EXPECT_EQ(loc.text("label_go"), "BAŞLA!");
}

TEST_F(TextLocalization, ReloadWithoutTheCurrentLanguageFallsBackToEnglish) {
  loc.setLanguage("German");
  // A load that succeeds replaces the table as a whole. German is missing from the new one, so the
  // current language has to change.
  ASSERT_TRUE(loc.loadFromString(R"({"Turkish": {"label_go": "BAŞLA!"}, "English": {"label_go": "GO!"}})"));
  EXPECT_EQ(loc.language(), "English");
  EXPECT_EQ(loc.text("label_go"), "GO!");
  EXPECT_EQ(loc.text("label_buy"), "label_buy");  // the old table is gone
}

// The shipped table: every language the game can pick, every key complete, and every
// character drawable by the UI font.
TEST(TextLocalizationData, ShippedTableIsCompleteAndDrawable) {
  eng::Localization loc;
  // Installed before the load, so the final count covers loading, language changes and every
  // lookup.
  LogCapture log;
  // The path is built from the source directory, so the test does not depend on where it is run
  // from.
  ASSERT_TRUE(loc.load(std::filesystem::path(REDLINE_SOURCE_DIR) / "src/assets/data/localization.json"));
  // Written out rather than taken from the table, so a language that drops out of the data fails
  // the test.
  const std::vector<std::string> required = {"English", "Dutch", "French", "German", "Hungarian", "Italian",
                                             "Polish", "Brazilian_Portuguese", "Russian", "Spanish", "Swedish",
                                             "Turkish"};
  // Listed here for the same reason: a key deleted from every language would otherwise go
  // unnoticed.
  const std::vector<std::string> keys = {
      "label_tilt", "label_touch", "label_analog", "label_best_local", "label_best_gc", "label_congrats",
      "label_time_is_up", "label_please_wait", "label_go", "label_manual", "label_auto", "label_calibrated",
      "label_start_calibration", "label_loading", "label_vungle_no_reward", "label_waiting", "label_watch",
      "label_suspect_escaped", "label_buy", "label_whats_new", "label_whats_new_list",
      "label_google_cloud_load_failed", "label_google_cloud_save_failed", "label_google_cloud_clear_success",
      "label_google_cloud_clear_failed", "label_load", "label_save", "label_delete", "label_no_data", "label_high",
      "label_normal", "label_need_cash", "label_buy_car", "label_buy_location", "label_buy_color",
      "label_buy_wheel", "label_buy_vinyl", "label_upg_speed", "label_upg_braking", "label_upg_handling",
      "label_buy_upgrade", "label_reward", "label_endless_oneway", "label_endless_twoway",
      "label_time_trial_small", "label_type_message", "label_mail_subject", "label_data_summary",
      "label_google_cloud_desc", "label_google_cloud_loaded_success", "label_google_cloud_saved_success",
      "label_clear_cloud_warning", "label_manage_cloud"};
  const eng::Font& font = eng::Font::ui();
  ASSERT_TRUE(font.ok());
  std::vector<std::string> english;
  // Read before the first setLanguage call, while the default English is still in force. These
  // texts are the reference for every translation.
  for (const std::string& key : keys) english.push_back(loc.text(key));
  for (const std::string& language : required) {
    SCOPED_TRACE(language);
    loc.setLanguage(language);
    // An unknown language leaves the current one in place, so without this check the loop could
    // test the wrong texts.
    ASSERT_EQ(loc.language(), language);
    for (std::size_t k = 0; k < keys.size(); ++k) {
      SCOPED_TRACE(keys[k]);
      const std::string text = loc.text(keys[k]);
      // A key without any text comes back as itself, so equality means the text is missing.
      ASSERT_NE(text, keys[k]);
      EXPECT_FALSE(text.empty());
      // Placeholders and colour spans survive translation.
      for (const char* placeholder : {"%1", "%2", "%3", "%4"}) {
        // Only presence is compared, so a translation may reorder its placeholders or repeat one.
        EXPECT_EQ(text.find(placeholder) != std::string::npos, english[k].find(placeholder) != std::string::npos)
            << placeholder;
      }
      // Counts the runs whose colour differs from the base. The exact comparison works because
      // untagged text carries the base colour unchanged.
      auto coloured = [](const std::string& t) {
        auto runs = eng::parseMarkup(t, kWhite);
        return std::count_if(runs.begin(), runs.end(), [](const TextRun& r) { return r.color != kWhite; });
      };
      // The number of coloured spans must match English; their position and wording may differ.
      EXPECT_EQ(coloured(text), coloured(english[k]));
      // Reading through the markup reader leaves the tags out, so only characters that would be
      // drawn are looked up in the font.
      eng::MarkupReader reader(text, kWhite);
      char32_t cp = 0;
      Vec4 color;
      while (reader.next(cp, color)) {
        // A line feed starts a new line and draws nothing, so it needs no glyph.
        if (cp != '\n') {
          EXPECT_TRUE(font.hasGlyph(cp)) << "U+" << std::hex << static_cast<uint32_t>(cp);
        }
      }
    }
  }
  // Any line at any level fails the test, warnings included.
  EXPECT_EQ(log.count(), 0u);
}

}  // namespace

// Music: the two tracks as the game plays them (level under the engine, the loop seam, the
// arrangement, determinism, one shared render) and the sequencer behaviour whose faults would
// be heard (malformed patterns, harmony following, tails wrapping round the loop).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "assets/music/Composer.h"
#include "assets/music/MusicLibrary.h"
#include "assets/music/Renderer.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

using namespace assets::music;

namespace {

struct TrackCase {
  const char* name;
  int rate;
};
const TrackCase kTracks[] = {{"music/menu", 32000}, {"music/1", 44100}};

void PrintTo(const TrackCase& t, std::ostream* os) { *os << t.name; }

std::string caseName(const testing::TestParamInfo<TrackCase>& info) {
  return std::string(info.param.name).substr(6);  // "menu", "1"
}

// Mono sum of a stereo clip, as floats.
std::vector<float> monoOf(const eng::AudioClip& clip) {
  std::vector<float> out(clip.frames());
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = 0.5f * (clip.sample(i, 0) + clip.sample(i, 1));
  return out;
}

// Second-order section from the well-known cookbook formulas; two in a row make a
// fourth-order Butterworth edge.
class Biquad {
 public:
  static Biquad make(bool highPass, double hz, double q, int rate) {
    const double w = 2.0 * 3.14159265358979 * hz / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    Biquad f;
    const double a0 = 1.0 + alpha;
    if (highPass) {
      f.b0_ = (1.0 + c) / 2.0 / a0;
      f.b1_ = -(1.0 + c) / a0;
    } else {
      f.b0_ = (1.0 - c) / 2.0 / a0;
      f.b1_ = (1.0 - c) / a0;
    }
    f.b2_ = f.b0_;
    f.a1_ = -2.0 * c / a0;
    f.a2_ = (1.0 - alpha) / a0;
    return f;
  }
  double run(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// The signal through a fourth-order band (0 for an open edge).
std::vector<float> band(const std::vector<float>& in, double lowHz, double highHz, int rate) {
  std::vector<Biquad> chain;
  for (double q : {0.5412, 1.3066}) {
    if (lowHz > 0) chain.push_back(Biquad::make(true, lowHz, q, rate));
    if (highHz > 0) chain.push_back(Biquad::make(false, highHz, q, rate));
  }
  std::vector<float> out(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    double x = in[i];
    for (Biquad& f : chain) x = f.run(x);
    out[i] = static_cast<float>(x);
  }
  return out;
}

double energy(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double e = 0.0;
  for (std::size_t i = from; i < to; ++i) e += static_cast<double>(s[i]) * s[i];
  return e;
}

double rmsDb(const std::vector<float>& s, std::size_t from, std::size_t to) {
  return 10.0 *
         std::log10(energy(s, from, to) / static_cast<double>(std::max<std::size_t>(to - from, 1)) +
                    1e-30);
}

// The largest sample-to-sample step of one channel over a range of frames.
float maxStep(const eng::AudioClip& clip, int channel, std::size_t from, std::size_t to) {
  float m = 0.0f;
  for (std::size_t i = from + 1; i < to; ++i)
    m = std::max(m, std::fabs(clip.sample(i, channel) - clip.sample(i - 1, channel)));
  return m;
}

class MusicTrack : public testing::TestWithParam<TrackCase> {
 protected:
  std::shared_ptr<eng::AudioClip> clip() {
    auto c = MusicLibrary::get().track(GetParam().name);
    EXPECT_TRUE(c) << GetParam().name;
    return c;
  }
};

}  // namespace

// ---- The library ----

TEST(MusicLibrary, BothTracksExistLoopLongEnoughAndAreBuiltOnce) {
  EXPECT_EQ(MusicLibrary::names(), (std::vector<std::string>{"music/menu", "music/1"}));
  for (const TrackCase& t : kTracks) {
    SCOPED_TRACE(t.name);
    auto clip = MusicLibrary::get().track(t.name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), t.name);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sampleRate(), t.rate);
    EXPECT_GE(clip->length(), 60.0);
    EXPECT_EQ(MusicLibrary::get().track(t.name).get(), clip.get())
        << "a second request renders again";
  }
}

TEST(MusicLibrary, ConcurrentFirstRequestsShareOneClip) {
  MusicLibrary library;
  std::vector<std::shared_ptr<eng::AudioClip>> got(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i)
    threads.emplace_back([&, i] { got[i] = library.track("music/menu"); });
  for (auto& t : threads) t.join();
  ASSERT_TRUE(got[0]);
  for (const auto& c : got) EXPECT_EQ(c.get(), got[0].get());
  library.prefetch("music/menu");  // already there: nothing new
  EXPECT_EQ(library.track("music/menu").get(), got[0].get());
}

TEST(MusicLibrary, UnknownTrackIsRefusedNamingTheKnownOnes) {
  std::vector<std::string> lines;
  eng::log::Sink old =
      eng::log::setSink([&](eng::log::Level, const std::string& l) { lines.push_back(l); });
  EXPECT_EQ(MusicLibrary::get().track("music/2"), nullptr);
  eng::log::setSink(old);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"music/2\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"music/menu\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"music/1\""), std::string::npos) << lines[0];
  EXPECT_TRUE(MusicLibrary::sections("music/2").empty());
  EXPECT_TRUE(MusicLibrary::render("music/2").empty());
}

// ---- The tracks ----

// Moderate level, headroom, and most of the energy away from the 80-400 Hz band where the
// engine sound lives.
TEST_P(MusicTrack, LevelSitsUnderTheEngine) {
  auto c = clip();
  ASSERT_TRUE(c);
  int peak = 0;
  double sum = 0.0, dc = 0.0;
  for (std::int16_t s : c->samples()) {
    peak = std::max(peak, std::abs(static_cast<int>(s)));
    sum += (s / 32768.0) * (s / 32768.0);
    dc += s / 32768.0;
  }
  const double n = static_cast<double>(c->samples().size());
  const double rms = 10.0 * std::log10(sum / n);
  EXPECT_LE(20.0 * std::log10(peak / 32768.0), -3.0);
  EXPECT_GE(rms, -23.0);
  EXPECT_LE(rms, -17.0);
  EXPECT_LT(std::fabs(dc / n), 0.002) << "DC offset";

  const std::vector<float> mono = monoOf(*c);
  const double engineBand = energy(band(mono, 80.0, 400.0, c->sampleRate()), 0, mono.size());
  EXPECT_LT(engineBand / energy(mono, 0, mono.size()), 0.3);
}

// The end of the clip runs into its start like any other pair of samples, and the music is
// playing there (a fade to silence would hide a seam, not remove it).
TEST_P(MusicTrack, LoopSeamHasNoClick) {
  auto c = clip();
  ASSERT_TRUE(c);
  const std::size_t n = c->frames();
  const std::size_t near = 2048;
  for (int ch = 0; ch < 2; ++ch) {
    SCOPED_TRACE(ch);
    const float seam = std::fabs(c->sample(0, ch) - c->sample(n - 1, ch));
    const float around = std::max(maxStep(*c, ch, 0, near), maxStep(*c, ch, n - near, n));
    EXPECT_LE(seam, 1.5f * around) << "seam step " << seam << ", largest step nearby " << around;
  }
  const std::vector<float> mono = monoOf(*c);
  const std::size_t quarter = static_cast<std::size_t>(c->sampleRate() / 4);
  EXPECT_GT(rmsDb(mono, n - quarter, n), -40.0);
  EXPECT_GT(rmsDb(mono, 0, quarter), -40.0);
}

TEST_P(MusicTrack, NoSilentStretchAfterTheIntro) {
  auto c = clip();
  ASSERT_TRUE(c);
  const auto sections = MusicLibrary::sections(GetParam().name);
  ASSERT_FALSE(sections.empty());
  const std::vector<float> mono = monoOf(*c);
  const std::size_t rate = static_cast<std::size_t>(c->sampleRate());
  const std::size_t n = mono.size();
  // Every 5 s window from the end of the intro round to the start again (the clip loops).
  std::vector<float> twice(mono);
  twice.insert(twice.end(), mono.begin(), mono.begin() + static_cast<std::ptrdiff_t>(5 * rate));
  for (std::size_t from = static_cast<std::size_t>(sections[0].length * static_cast<double>(rate));
       from < n; from += rate / 2)
    ASSERT_GT(rmsDb(twice, from, from + 5 * rate), -35.0) << "quiet from " << from / rate << " s";
}

// The arrangement is more than one bar on repeat: sections cover the loop, and each sounds
// different from its neighbours in the balance of lows, mids and highs.
TEST_P(MusicTrack, SectionsDiffer) {
  auto c = clip();
  ASSERT_TRUE(c);
  const auto sections = MusicLibrary::sections(GetParam().name);
  ASSERT_GE(sections.size(), 4u);
  double covered = 0.0;
  for (const auto& s : sections) {
    EXPECT_NEAR(s.start, covered, 1e-9) << s.name;
    covered += s.length;
  }
  EXPECT_NEAR(covered, c->length(), 0.001);

  const std::vector<float> mono = monoOf(*c);
  const int rate = c->sampleRate();
  const std::vector<float> bands[3] = {band(mono, 0, 150, rate), band(mono, 150, 2000, rate),
                                       band(mono, 2000, 0, rate)};
  std::vector<std::array<double, 3>> profile;
  for (const auto& s : sections) {
    const auto from = static_cast<std::size_t>(s.start * rate);
    const auto to = std::min(mono.size(), static_cast<std::size_t>((s.start + s.length) * rate));
    std::array<double, 3> p{};
    for (int b = 0; b < 3; ++b) p[static_cast<std::size_t>(b)] = rmsDb(bands[b], from, to);
    profile.push_back(p);
  }
  auto distance = [&](std::size_t a, std::size_t b) {
    double d = 0.0;
    for (std::size_t k = 0; k < 3; ++k) d = std::max(d, std::fabs(profile[a][k] - profile[b][k]));
    return d;
  };
  double widest = 0.0;
  for (std::size_t i = 0; i < profile.size(); ++i) {
    const std::size_t next = (i + 1) % profile.size();
    EXPECT_GE(distance(i, next), 1.0) << sections[i].name << " sounds like " << sections[next].name;
    for (std::size_t j = 0; j < profile.size(); ++j) widest = std::max(widest, distance(i, j));
  }
  EXPECT_GE(widest, 5.0) << "no section stands apart (a breakdown, a drop)";
}

// A fresh render gives the very samples of the shared clip.
TEST_P(MusicTrack, RenderIsDeterministic) {
  auto c = clip();
  ASSERT_TRUE(c);
  int rate = 0;
  std::vector<float> again = MusicLibrary::render(GetParam().name, &rate);
  EXPECT_EQ(rate, c->sampleRate());
  auto copy = eng::AudioClip::fromPcm(std::move(again), 2, rate, "again");
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->samples().size(), c->samples().size());
  EXPECT_TRUE(std::equal(copy->samples().begin(), copy->samples().end(), c->samples().begin()));
}

INSTANTIATE_TEST_SUITE_P(Music, MusicTrack, testing::ValuesIn(kTracks), caseName);

// ---- The sequencer ----

TEST(MusicComposer, MalformedPatternsAreRefusedNamingTheFault) {
  struct Case {
    const char* what;
    std::function<void(Composer&, int)> write;
    const char* mentions;
  };
  const Case cases[] = {
      {"unknown note", [](Composer& c, int p) { c.melody(p, 0, "C4 - H4 -"); }, "'H4'"},
      {"hold with nothing to hold", [](Composer& c, int p) { c.melody(p, 0, "- C4"); },
       "bar 1, step 1"},
      {"bar line inside a bar", [](Composer& c, int p) { c.drums(p, 0, 1, "x...x...|x...x..."); },
       "bar line"},
      {"unknown drum mark", [](Composer& c, int p) { c.drums(p, 1, 1, "x...z..."); },
       "bar 2, step 5: 'z'"},
      {"unknown bass mark", [](Composer& c, int p) { c.bass(p, 0, 1, "R--Q", 28); }, "'Q'"},
      {"arpeggio mark", [](Composer& c, int p) { c.arpeggio(p, 0, 1, "01a2", 60); }, "'a'"},
      {"pattern past the sections", [](Composer& c, int p) { c.drums(p, 1, 2, "x..."); },
       "outside the 2 bars"},
      {"unknown chord", [](Composer& c, int) { c.section("b", 1, "Cmaj13"); },
       "unknown quality 'maj13'"},
      {"no such part", [](Composer& c, int p) { c.drums(p + 1, 0, 1, "x..."); },
       "no part number 1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Composer c("test", 120.0, 16000);
    Part part;
    part.name = "p";
    const int p = c.addPart(part);
    c.section("a", 2, "Am F");
    try {
      k.write(c, p);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(k.mentions), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("'test'"), std::string::npos) << e.what();
    }
  }
}

// Bass, chords and melodies take their pitches from the harmony of the bar they fall in, and
// every second sixteenth is late by the swing.
TEST(MusicComposer, PatternsFollowTheHarmony) {
  Composer c("test", 120.0, 16000, 0.2);
  Part part;
  part.name = "p";
  const int bass = c.addPart(part);
  const int keys = c.addPart(part);
  const int lead = c.addPart(part);
  c.section("a", 2, "Am F:G");
  c.bass(bass, 0, 2, "R.......O......n", 28);
  c.chords(keys, 1, 1, "x---------------", 64);
  c.melody(lead, 0, ". C5 - - E5");
  const Song song = c.finish();

  auto notesOf = [&](int which) {
    std::vector<Note> out;
    for (const Note& n : song.notes)
      if (n.part == which) out.push_back(n);
    return out;
  };
  const auto b = notesOf(bass);
  ASSERT_EQ(b.size(), 6u);
  EXPECT_EQ(b[0].pitch, 33);                       // A1
  EXPECT_EQ(b[1].pitch, 45);                       // A2, an octave up
  EXPECT_EQ(b[2].pitch, 29);                       // the "next root" of bar 1 is bar 2's F1
  EXPECT_EQ(b[3].pitch, 29);                       // bar 2 starts on F
  EXPECT_EQ(b[4].pitch, 43);                       // its octave falls in the G half: G2
  EXPECT_EQ(b[5].pitch, 33);                       // the next root wraps round the loop to A
  EXPECT_DOUBLE_EQ(b[2].beat, 3.75 + 0.2 * 0.25);  // an odd sixteenth, swung

  // A chord held across a change is struck again with the new chord, voiced round E4.
  const auto k = notesOf(keys);
  ASSERT_EQ(k.size(), 6u);
  std::vector<float> first, second;
  for (const Note& n : k) (n.beat < 6.0 ? first : second).push_back(n.pitch);
  std::sort(first.begin(), first.end());
  std::sort(second.begin(), second.end());
  EXPECT_EQ(first, (std::vector<float>{60, 65, 69}));   // F: C4 F4 A4
  EXPECT_EQ(second, (std::vector<float>{59, 62, 67}));  // G: B3 D4 G4
  for (const Note& n : k) EXPECT_DOUBLE_EQ(n.length, 2.0);

  const auto m = notesOf(lead);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].pitch, 72);
  EXPECT_DOUBLE_EQ(m[0].beat, 0.25 + 0.05);
  EXPECT_DOUBLE_EQ(m[0].length, 1.0 - 0.3);  // held to the E5 on step 5 (even, not swung)
  EXPECT_EQ(m[1].pitch, 76);
}

// The loop is what the song sounds like once it has been playing for ever: a song written out
// twice in a row renders to the single loop twice over. That holds only if everything still
// sounding at the end (a held note, reverb, echoes, the sidechain of the last kick,
// automation) carries on at the top of the loop.
TEST(MusicRenderer, LoopIsTheSongPlayedForever) {
  auto compose = [](int passes) {
    Composer c("wrap", 120.0, 16000);
    Part kick;
    kick.name = "kick";
    kick.kind = PartKind::Drum;
    kick.duckSource = true;
    Part tone;
    tone.name = "tone";
    tone.synth.wave = Wave::Saw;
    tone.synth.cutoffHz = 3000.0f;
    tone.synth.sustain = 1.0f;
    tone.synth.release = 0.5f;
    tone.highPassHz = 200.0f;
    tone.reverbSend = 0.5f;
    tone.delaySend = 0.4f;
    tone.duck = 0.6f;
    const int k = c.addPart(kick);
    const int t = c.addPart(tone);
    for (int pass = 0; pass < passes; ++pass) {
      const int bar = c.section("a", 2, "C");
      c.drums(k, bar, 2, "x.......x.......|x.......x.....x.");
      c.note(t, bar * 4.0 + 2.0, 1.0, 69.0f, 0.8f);  // ends long before the loop does
      c.note(t, bar * 4.0 + 7.5, 1.5, 64.0f, 0.8f);  // still held at the end of the pass
      c.automate(t, Automation::Target::Gain, bar, bar + 1, 0.4f, 1.0f);
    }
    return c.finish();
  };
  RenderOptions raw;
  raw.master = false;
  const std::vector<float> once = renderSong(compose(1), raw);
  const std::vector<float> twice = renderSong(compose(2), raw);
  ASSERT_EQ(twice.size(), 2 * once.size());

  float peak = 0.0f, worst = 0.0f;
  for (std::size_t i = 0; i < twice.size(); ++i) {
    peak = std::max(peak, std::fabs(twice[i]));
    worst = std::max(worst, std::fabs(twice[i] - once[i % once.size()]));
  }
  ASSERT_GT(peak, 0.1f);
  EXPECT_LT(worst, 1e-4f * peak);

  // The held note is really there at the top of the loop (no note starts in its first beat).
  double head = 0.0;
  for (std::size_t i = 0; i < 8000; ++i) head += static_cast<double>(once[2 * i]) * once[2 * i];
  EXPECT_GT(std::sqrt(head / 8000.0), 0.05 * peak);
}

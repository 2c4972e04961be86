/*
 * Turns short text patterns into the timed notes of a Song. Sections come first: they set the
 * song's length in bars and fill a list with one chord per beat. The pattern methods then check
 * their part and bar range against what has been added so far, walk the sixteenth steps, look up
 * the chord under each step where the pattern needs one, and append notes measured in beats. A
 * sounding note is written only once its end is known. finish() checks the notes, sorts them by
 * time and moves the song out, so it comes last.
 */
#include "assets/music/Composer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assets::music {
namespace {

// Four steps make a beat: beatOfStep and chordAtStep divide by a plain 4 and would have to change
// along with this.
constexpr int kStepsPerBar = 16;

// The text after a chord's root and the semitones it adds to that root. 14 and 21 are the ninth
// and thirteenth, an octave above 2 and 9.
struct Quality {
  std::string_view name;
  std::vector<int> intervals;
};

// parseChord compares whole names, so the order of the rows does not matter: "m7" can't be taken
// for "m".
const std::vector<Quality>& qualities() {
  // Never destroyed: the background renders may still read it while the process exits.
  static const std::vector<Quality>& table = *new std::vector<Quality>{
      {"7sus4", {0, 5, 7, 10}},
      {"madd9", {0, 3, 7, 14}},
      {"maj7", {0, 4, 7, 11}},
      {"maj9", {0, 4, 7, 11, 14}},
      {"add9", {0, 4, 7, 14}},
      {"sus2", {0, 2, 7}},
      {"sus4", {0, 5, 7}},
      {"m6", {0, 3, 7, 9}},
      {"m7", {0, 3, 7, 10}},
      {"m9", {0, 3, 7, 10, 14}},
      {"13", {0, 4, 10, 14, 21}},
      {"5", {0, 7}},
      {"6", {0, 4, 7, 9}},
      {"7", {0, 4, 7, 10}},
      {"9", {0, 4, 7, 10, 14}},
      {"m", {0, 3, 7}},
      {"", {0, 4, 7}},
  };
  return table;
}

int pitchClassOfLetter(char c) {
  switch (c) {
    case 'C':
      return 0;
    case 'D':
      return 2;
    case 'E':
      return 4;
    case 'F':
      return 5;
    case 'G':
      return 7;
    case 'A':
      return 9;
    case 'B':
      return 11;
    default:
      return -1;
  }
}

// The % of a negative number is zero or negative in C++, so 12 is added before the second %: -1
// gives 11, and 12 gives 0.
int mod12(int v) { return ((v % 12) + 12) % 12; }

// Pattern characters without the spaces and bar lines that are only there for the eye. A bar
// line must fall on a bar boundary: a pattern with a step too many or too few is refused
// rather than drifting against the beat. Returns false for a misplaced bar line.
bool compact(std::string_view pattern, std::string& out) {
  out.clear();
  for (char c : pattern) {
    if (c == '|') {
      // Only steps count towards the bar, so a bar line at the very start (0 steps) passes, while
      // one after 15 or 17 steps does not.
      if (out.size() % kStepsPerBar != 0) return false;
    } else if (c != ' ' && c != '\n') {
      out.push_back(c);
    }
  }
  return true;
}

// Whitespace-separated tokens; false when a bar line does not fall on a bar boundary.
bool tokens(std::string_view text, std::vector<std::string_view>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '|') {
      // Counts whole tokens: in a melody "C#5!" is one step, however many characters it has.
      if (out.size() % kStepsPerBar != 0) return false;
      ++i;
      continue;
    }
    if (text[i] == ' ' || text[i] == '\n') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '|' && text[i] != '\n') ++i;
    out.push_back(text.substr(start, i - start));
  }
  return true;
}

// Level of a drum or chord strike character relative to the pattern's velocity; < 0: none.
float strikeLevel(char c) {
  switch (c) {
    case 'X':
      return 1.25f;
    case 'x':
      return 1.0f;
    case 'o':
      return 0.65f;
    case 'g':
      return 0.35f;
    default:
      return -1.0f;
  }
}

// Close voicing: every chord tone in the octave around the centre. Chords of five or more
// tones leave out the root, which the bass plays anyway; the rest stays clear.
std::vector<int> voicing(const Chord& chord, int centre) {
  std::vector<int> out;
  for (int iv : chord.intervals) {
    if (iv == 0 && chord.intervals.size() > 4) continue;
    const int low = centre - 6;
    // Folds the tone into centre - 6 .. centre + 5. For C major around 60, low is 54: C lands on
    // 60, E on 64 and G on 55, so the chord sounds as 55, 60, 64.
    out.push_back(low + mod12(chord.root + iv - low));
  }
  std::sort(out.begin(), out.end());
  // Two tones an octave apart would fold onto one pitch and sound twice as loud. unique drops only
  // neighbours, so the sort has to come first.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Compares contents, not addresses, because every beat holds its own copy of its chord.
bool sameChord(const Chord& a, const Chord& b) {
  return a.root == b.root && a.intervals == b.intervals;
}

}  // namespace

// Reads a letter, then one optional # or b, and the remainder must equal a quality name exactly.
// "Bb7" is B = 11, lowered to 10, with quality "7". "Cb" reaches -1 on the way, and mod12 folds it
// to 11.
Chord parseChord(std::string_view symbol) {
  if (symbol.empty()) throw std::invalid_argument("empty chord symbol");
  int root = pitchClassOfLetter(symbol[0]);
  if (root < 0) throw std::invalid_argument("chord '" + std::string(symbol) + "' has no root note");
  std::size_t i = 1;
  if (i < symbol.size() && symbol[i] == '#') {
    ++root;
    ++i;
  } else if (i < symbol.size() && symbol[i] == 'b') {
    --root;
    ++i;
  }
  const std::string_view rest = symbol.substr(i);
  for (const Quality& q : qualities())
    if (rest == q.name) return Chord{mod12(root), q.intervals};
  throw std::invalid_argument("chord '" + std::string(symbol) + "': unknown quality '" +
                              std::string(rest) + "'");
}

// The result is (octave + 1) * 12 + pitch class, so "F#5" is 6 * 12 + 6 = 78. An accidental may
// cross the octave: "Cb4" is 59. The lowest name, "Cb0", still gives 11, which leaves -1 free to
// mean failure.
int parseNoteName(std::string_view text) {
  if (text.size() < 2) return -1;
  int pc = pitchClassOfLetter(text[0]);
  if (pc < 0) return -1;
  std::size_t i = 1;
  if (text[i] == '#') {
    ++pc;
    ++i;
  } else if (text[i] == 'b') {
    --pc;
    ++i;
  }
  // The octave must be the last character. The length is tested first, so "F#" returns here before
  // the missing third character is read.
  if (i + 1 != text.size() || text[i] < '0' || text[i] > '8') return -1;
  return (text[i] - '0' + 1) * 12 + pc;
}

Composer::Composer(std::string name, double bpm, int rate, double swing) {
  song_.name = std::move(name);
  song_.bpm = bpm;
  song_.rate = rate;
  song_.swing = swing;
}

// Notes and automation refer to a part by this index, so the parts must keep their order once it
// is handed out.
int Composer::addPart(Part part) {
  song_.parts.push_back(std::move(part));
  return static_cast<int>(song_.parts.size()) - 1;
}

// Writes the harmony bar by bar, starting the symbols again when they run out: four symbols over
// eight bars play twice. With more symbols than bars, the extra ones are not used.
int Composer::section(const std::string& name, int bars, std::string_view chords) {
  if (bars <= 0)
    throw std::invalid_argument("music '" + song_.name + "': section '" + name + "' has no bars");
  std::vector<std::string_view> symbols;
  tokens(chords, symbols);
  if (symbols.empty())
    throw std::invalid_argument("music '" + song_.name + "': section '" + name + "' has no chords");
  const int first = song_.bars;
  for (int b = 0; b < bars; ++b) {
    const std::string_view symbol = symbols[static_cast<std::size_t>(b) % symbols.size()];
    const std::size_t split = symbol.find(':');
    try {
      if (split == std::string_view::npos) {
        const Chord c = parseChord(symbol);
        for (int beat = 0; beat < Song::kBeatsPerBar; ++beat) chordPerBeat_.push_back(c);
      } else {
        const Chord a = parseChord(symbol.substr(0, split));
        const Chord c = parseChord(symbol.substr(split + 1));
        // A split bar writes exactly four entries, two beats for each half, which fits only while
        // Song::kBeatsPerBar is 4. A different count would shift the chords of all later bars.
        chordPerBeat_.insert(chordPerBeat_.end(), {a, a, c, c});
      }
    } catch (const std::invalid_argument& e) {
      // parseChord knows only the symbol, so the song, section and bar (counted from 1) are added
      // here.
      throw std::invalid_argument("music '" + song_.name + "': section '" + name + "', bar " +
                                  std::to_string(first + b + 1) + ": " + e.what());
    }
  }
  song_.sections.push_back(Section{name, first, bars});
  song_.bars += bars;
  return first;
}

// Odd steps, the off-beat sixteenths, come late by swing times a quarter beat. With swing 0.2,
// step 1 moves from beat 0.25 to 0.30 while step 2 stays at 0.5. The pattern methods take both
// ends of a held note from here, so lengths follow the swing too.
double Composer::beatOfStep(long long step) const {
  const double beat = static_cast<double>(step) / 4.0;
  return (step & 1) ? beat + song_.swing * 0.25 : beat;
}

// The modulo needs at least one chord. Callers run checkBars first, and that refuses every range
// while the song has no bars. The reference holds only until section() next grows the list.
const Chord& Composer::chordAtStep(long long step) const {
  // Past the end the loop wraps to the top of the song.
  const std::size_t beats = chordPerBeat_.size();
  return chordPerBeat_[static_cast<std::size_t>(step / 4) % beats];
}

void Composer::checkPart(int part) const {
  if (part < 0 || part >= static_cast<int>(song_.parts.size()))
    throw std::invalid_argument("music '" + song_.name + "': no part number " +
                                std::to_string(part));
}

// Bars count from 0 in the code and from 1 in the message: bar 4 with 2 bars reads "5..6". The
// range is compared with the sections added so far, so a section must exist before a pattern can
// fill it.
void Composer::checkBars(int bar, int bars, const char* what) const {
  if (bar < 0 || bars <= 0 || bar + bars > song_.bars)
    throw std::invalid_argument("music '" + song_.name + "': " + what + " at bars " +
                                std::to_string(bar + 1) + ".." + std::to_string(bar + bars) +
                                " lies outside the " + std::to_string(song_.bars) +
                                " bars of the sections");
}

// Takes a step counted from the top of the song: step 37 is reported as bar 3, step 6.
void Composer::fail(const std::string& what, long long step, std::string_view token) const {
  throw std::invalid_argument(
      "music '" + song_.name + "': " + what + " at bar " + std::to_string(step / kStepsPerBar + 1) +
      ", step " + std::to_string(step % kStepsPerBar + 1) + ": '" + std::string(token) + "'");
}

std::string Composer::steps(std::string_view pattern, long long firstStep, const char* what) const {
  std::string p;
  if (!compact(pattern, p))
    fail(std::string(what) + " with a bar line inside a bar", firstStep, pattern);
  // Callers repeat the pattern with a modulo by its length, so an empty one would divide by zero.
  if (p.empty()) fail("empty " + std::string(what), firstStep, pattern);
  return p;
}

// Stores the values as given. The position is checked only in finish(), and the velocity is not
// capped at 1 as it is in drums().
void Composer::note(int part, double beat, double length, float pitch, float velocity) {
  checkPart(part);
  song_.notes.push_back(Note{part, beat, length, pitch, velocity});
}

void Composer::drums(int part, int bar, int bars, std::string_view pattern, float velocity) {
  checkPart(part);
  checkBars(bar, bars, "drum pattern");
  const long long first = static_cast<long long>(bar) * kStepsPerBar;
  const std::string p = steps(pattern, first, "drum pattern");
  for (long long i = 0; i < static_cast<long long>(bars) * kStepsPerBar; ++i) {
    const char c = p[static_cast<std::size_t>(i) % p.size()];
    // Must come before strikeLevel, which returns a negative level for a rest as well and would
    // have it reported as an unknown hit.
    if (c == '.') continue;
    const float level = strikeLevel(c);
    if (level < 0.0f) fail("unknown drum hit", first + i, std::string_view(&c, 1));
    // Every hit is a sixteenth long at pitch 60. The cap matters for accents: velocity 0.9 times
    // 1.25 would be 1.125.
    song_.notes.push_back(
        Note{part, beatOfStep(first + i), 0.25, 60.0f, std::min(1.0f, velocity * level)});
  }
}

// Keeps at most one chord sounding. A strike remembers the chord, step and velocity; the notes are
// written when a new strike, a rest, a chord change or the end of the range releases it. A hold
// with nothing sounding is simply silent.
void Composer::chords(int part, int bar, int bars, std::string_view rhythm, int centre,
                      float velocity) {
  checkPart(part);
  checkBars(bar, bars, "chord pattern");
  const long long first = static_cast<long long>(bar) * kStepsPerBar;
  const std::string p = steps(rhythm, first, "chord rhythm");
  const long long end = first + static_cast<long long>(bars) * kStepsPerBar;

  // Points into the chord list, which stays valid because nothing in this method adds a section.
  const Chord* held = nullptr;
  long long heldFrom = 0;
  float heldVelocity = 0.0f;
  auto release = [&](long long until) {
    if (!held) return;
    const double from = beatOfStep(heldFrom);
    for (int pitch : voicing(*held, centre))
      song_.notes.push_back(
          Note{part, from, beatOfStep(until) - from, static_cast<float>(pitch), heldVelocity});
    held = nullptr;
  };
  for (long long s = first; s < end; ++s) {
    const char c = p[static_cast<std::size_t>(s - first) % p.size()];
    const float level = strikeLevel(c);
    if (level >= 0.0f) {
      release(s);
      held = &chordAtStep(s);
      heldFrom = s;
      heldVelocity = std::min(1.0f, velocity * level);
    } else if (c == '-') {
      // A 32-step pattern of one x and 31 holds gives a single chord of 8 beats over two bars of
      // Am, but two chords of 4 beats over Am and F, the second as loud as the first.
      if (held && !sameChord(*held, chordAtStep(s))) {
        const float v = heldVelocity;
        release(s);
        held = &chordAtStep(s);
        heldFrom = s;
        heldVelocity = v;
      }
    } else if (c == '.') {
      release(s);
    } else {
      fail("unknown chord rhythm mark", s, std::string_view(&c, 1));
    }
  }
  // Writes the chord still sounding after the last step, which would otherwise be lost.
  release(end);
}

// Plays one note at a time, written when it is released. A hold keeps the pitch chosen at the
// strike even if the chord changes beneath it, unlike in chords().
void Composer::bass(int part, int bar, int bars, std::string_view pattern, int lowest,
                    float velocity) {
  checkPart(part);
  checkBars(bar, bars, "bass pattern");
  const long long first = static_cast<long long>(bar) * kStepsPerBar;
  const std::string p = steps(pattern, first, "bass pattern");
  const long long end = first + static_cast<long long>(bars) * kStepsPerBar;

  // Puts the root in the octave from lowest to lowest + 11: with lowest 28, an A (9) gives 28 + 5
  // = 33.
  auto rootPitch = [&](const Chord& c) { return lowest + mod12(c.root - lowest); };
  // Finds the wanted interval or the one a semitone above, so 3 matches a minor or a major third.
  // If the chord has neither, the fallback is used: mark 3 over sus4 plays 4 semitones, and mark 7
  // over a plain triad plays the octave.
  auto toneOf = [&](const Chord& c, int wanted, int fallback) {
    for (int iv : c.intervals)
      if (iv == wanted || iv == wanted + 1 || (wanted == 10 && iv == 11)) return iv;
    return fallback;
  };

  int heldPitch = -1;
  long long heldFrom = 0;
  float heldVelocity = 0.0f;
  auto release = [&](long long until) {
    if (heldPitch < 0) return;
    const double from = beatOfStep(heldFrom);
    song_.notes.push_back(
        Note{part, from, beatOfStep(until) - from, static_cast<float>(heldPitch), heldVelocity});
    heldPitch = -1;
  };
  for (long long s = first; s < end; ++s) {
    const char c = p[static_cast<std::size_t>(s - first) % p.size()];
    if (c == '-') continue;
    release(s);
    if (c == '.') continue;
    const Chord& chord = chordAtStep(s);
    const int root = rootPitch(chord);
    int pitch = -1;
    float level = 1.0f;
    switch (c) {
      case 'R':
        pitch = root;
        break;
      case 'r':
        pitch = root;
        level = 0.6f;
        break;
      case 'O':
        pitch = root + 12;
        break;
      case '3':
        pitch = root + toneOf(chord, 3, 4);
        break;
      case '5':
        pitch = root + toneOf(chord, 7, 7);
        break;
      case '7':
        pitch = root + toneOf(chord, 10, 12);
        break;
      case 'n':
        // Rounds up to the first step of the next bar: steps 32 to 47 all look at step 48. In the
        // song's last bar chordAtStep wraps, so the note leads back to the first chord.
        pitch = rootPitch(chordAtStep((s / kStepsPerBar + 1) * kStepsPerBar));
        break;
      default:
        // fail() does not return, so pitch is set whenever the code below is reached.
        fail("unknown bass mark", s, std::string_view(&c, 1));
    }
    heldPitch = pitch;
    heldFrom = s;
    heldVelocity = std::min(1.0f, velocity * level);
  }
  release(end);
}

// Digits count chord tones upwards from the first one at or above lowest, which need not be the
// root: over Am from 60, digits 0 to 3 are 60, 64, 69 and 72.
void Composer::arpeggio(int part, int bar, int bars, std::string_view pattern, int lowest,
                        float velocity) {
  checkPart(part);
  checkBars(bar, bars, "arpeggio");
  const long long first = static_cast<long long>(bar) * kStepsPerBar;
  const std::string p = steps(pattern, first, "arpeggio");
  const long long end = first + static_cast<long long>(bars) * kStepsPerBar;

  int heldPitch = -1;
  long long heldFrom = 0;
  auto release = [&](long long until) {
    if (heldPitch < 0) return;
    const double from = beatOfStep(heldFrom);
    song_.notes.push_back(
        Note{part, from, beatOfStep(until) - from, static_cast<float>(heldPitch), velocity});
    heldPitch = -1;
  };
  for (long long s = first; s < end; ++s) {
    const char c = p[static_cast<std::size_t>(s - first) % p.size()];
    if (c == '-') continue;
    release(s);
    if (c == '.') continue;
    if (c < '0' || c > '9') fail("unknown arpeggio mark", s, std::string_view(&c, 1));
    const Chord& chord = chordAtStep(s);
    std::vector<int> tones;
    // Ten tones cover the digits 0 to 9. The break adds a pitch once even if two intervals share
    // its pitch class.
    for (int pitch = lowest; tones.size() < 10; ++pitch)
      for (int iv : chord.intervals)
        if (mod12(chord.root + iv) == mod12(pitch)) {
          tones.push_back(pitch);
          break;
        }
    heldPitch = tones[static_cast<std::size_t>(c - '0')];
    heldFrom = s;
  }
  release(end);
}

void Composer::melody(int part, int bar, std::string_view notes, float velocity, int transpose) {
  checkPart(part);
  const long long first = static_cast<long long>(bar) * kStepsPerBar;
  std::vector<std::string_view> list;
  if (!tokens(notes, list)) fail("melody with a bar line inside a bar", first, notes);
  if (list.empty()) fail("empty melody", first, notes);
  const long long steps = static_cast<long long>(list.size());
  // The length rounds up to whole bars, so 20 steps need two bars inside the sections.
  checkBars(bar, static_cast<int>((steps + kStepsPerBar - 1) / kStepsPerBar), "melody");

  int heldPitch = -1;
  long long heldFrom = 0;
  float heldVelocity = 0.0f;
  auto release = [&](long long until) {
    if (heldPitch < 0) return;
    const double from = beatOfStep(heldFrom);
    song_.notes.push_back(
        Note{part, from, beatOfStep(until) - from, static_cast<float>(heldPitch), heldVelocity});
    heldPitch = -1;
  };
  for (long long i = 0; i < steps; ++i) {
    std::string_view t = list[static_cast<std::size_t>(i)];
    const long long s = first + i;
    if (t == "-") {
      // Stricter than the other patterns: a hold at the start or after a rest is an error here.
      if (heldPitch < 0) fail("hold without a note", s, t);
      continue;
    }
    release(s);
    if (t == ".") continue;
    float level = 1.0f;
    if (t.back() == '!') {
      level = 1.25f;
      t.remove_suffix(1);
    } else if (t.back() == '~') {
      level = 0.6f;
      t.remove_suffix(1);
    }
    const int pitch = parseNoteName(t);
    // Reports the token as written, because t may have lost its ! or ~ by now. A lone mark leaves
    // an empty name and ends up here too.
    if (pitch < 0) fail("unknown note", s, list[static_cast<std::size_t>(i)]);
    heldPitch = pitch + transpose;
    heldFrom = s;
    heldVelocity = std::min(1.0f, velocity * level);
  }
  release(first + steps);
}

void Composer::automate(int part, Automation::Target target, double fromBar, double toBar,
                        float from, float to) {
  checkPart(part);
  // The negated test also refuses a NaN bar. Equal bars are allowed and give a ramp of no length.
  if (!(toBar >= fromBar) || fromBar < 0.0 || toBar > song_.bars)
    throw std::invalid_argument("music '" + song_.name + "': automation of part '" +
                                song_.parts[static_cast<std::size_t>(part)].name +
                                "' must run forwards inside the song");
  // Each part and target share one curve, so later calls add their ramps to it.
  Automation* a = nullptr;
  for (Automation& existing : song_.automation)
    if (existing.part == part && existing.target == target) a = &existing;
  if (!a) {
    song_.automation.push_back(Automation{part, target, {}});
    // Taken after push_back, which may move the whole list.
    a = &song_.automation.back();
  }
  const double beatsPerBar = Song::kBeatsPerBar;
  a->ramps.push_back({fromBar * beatsPerBar, toBar * beatsPerBar, from, to});
  // Keeps the ramps in time order, so calls may come in any order.
  std::sort(
      a->ramps.begin(), a->ramps.end(),
      [](const Automation::Ramp& x, const Automation::Ramp& y) { return x.fromBeat < y.fromBeat; });
}

// Only a note's start must lie inside the loop; its tail may run past the end. The song is moved
// out, which leaves this composer's copy unusable for further patterns.
Song Composer::finish() {
  if (song_.sections.empty())
    throw std::invalid_argument("music '" + song_.name + "' has no sections");
  const double beats = song_.beats();
  for (const Note& n : song_.notes)
    if (n.beat < 0.0 || n.beat >= beats || n.length <= 0.0)
      throw std::invalid_argument("music '" + song_.name + "': a note of part '" +
                                  song_.parts[static_cast<std::size_t>(n.part)].name +
                                  "' lies outside the loop");
  // Stable, so notes on the same beat stay in the order they were added.
  std::stable_sort(song_.notes.begin(), song_.notes.end(),
                   [](const Note& a, const Note& b) { return a.beat < b.beat; });
  return std::move(song_);
}

}  // namespace assets::music

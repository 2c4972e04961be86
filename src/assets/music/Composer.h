// Builds a Song from patterns written the way a musician sketches them. Every pattern runs
// on a grid of sixteenth notes (16 steps to the bar); spaces and '|' are only for the eye.
//
//   drums     "x...x...x...x..."  X accent, x hit, o soft, g ghost, . rest
//   melody    "E5 - - D5 - - C5 - . ."  one token per step: a note (letter, # or b, octave,
//             then ! for an accent or ~ for a soft note), - holds the note, . is a rest
//   chords    "x-------..x-----"  the bar's chord, voiced around a centre pitch; a chord that
//             changes while held is struck again
//   bass      ".RRR.ROR.R5R.RRn"  R root, 3 5 7 chord tones, O root an octave up, n next
//             bar's root, r a soft root, - hold, . rest
//   arpeggio  "0123 2123 ..."     the chord's tones upwards from a lowest pitch, - hold, . rest
//
// Chords are written one per bar ("Am F C G"); "F:G" splits a bar in two halves. Known
// qualities: major, m, 5, sus2, sus4, 6, m6, 7, maj7, m7, 9, maj9, m9, add9, madd9, 7sus4, 13.
//
// A malformed pattern throws std::invalid_argument naming the song, the bar and the token.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "assets/music/Song.h"

namespace assets::music {

struct Chord {
  int root = 0;                // pitch class, 0 = C
  std::vector<int> intervals;  // semitones above the root, ascending, starting with 0
};

// "Am7", "F#maj9", "Bb" ... or throws std::invalid_argument.
Chord parseChord(std::string_view symbol);
// "C4" = 60, "A4" = 69, "Bb3", "F#5" ... or -1 when the text is not a note name.
int parseNoteName(std::string_view text);

class Composer {
 public:
  Composer(std::string name, double bpm, int rate, double swing = 0.0);

  int addPart(Part part);
  // Appends a section; its chords (one per bar, cycled to fill it) set the harmony the
  // chord, bass and arpeggio patterns follow. Returns the section's first bar.
  int section(const std::string& name, int bars, std::string_view chords);

  // Each pattern starts at `bar` and repeats until `bars` bars are filled.
  void drums(int part, int bar, int bars, std::string_view pattern, float velocity = 0.8f);
  void chords(int part, int bar, int bars, std::string_view rhythm, int centre,
              float velocity = 0.8f);
  void bass(int part, int bar, int bars, std::string_view pattern, int lowest,
            float velocity = 0.8f);
  void arpeggio(int part, int bar, int bars, std::string_view pattern, int lowest,
                float velocity = 0.8f);
  // Plays once from `bar`; its length is the number of steps written.
  void melody(int part, int bar, std::string_view notes, float velocity = 0.8f, int transpose = 0);
  // One note of a given length in beats.
  void note(int part, double beat, double length, float pitch, float velocity);
  // Ramps a factor on a part's gain or cutoff from `from` at fromBar to `to` at toBar
  // (fractional bars allowed); the factor stays at `to` until the next point.
  void automate(int part, Automation::Target target, double fromBar, double toBar, float from,
                float to);

  Song& song() { return song_; }
  // The finished song; checks that sections exist and every note lies inside the loop.
  Song finish();

 private:
  double beatOfStep(long long step) const;
  const Chord& chordAtStep(long long step) const;
  // A pattern's step characters, checked for bar lines in the middle of a bar.
  std::string steps(std::string_view pattern, long long firstStep, const char* what) const;
  void checkPart(int part) const;
  void checkBars(int bar, int bars, const char* what) const;
  [[noreturn]] void fail(const std::string& what, long long step, std::string_view token) const;

  Song song_;
  std::vector<Chord> chordPerBeat_;
};

}  // namespace assets::music

// A song as the sequencer sees it: instrument parts with their mixer settings, the notes each
// part plays, automation curves and the named sections of the arrangement. Songs are plain
// data; Composer builds them from readable patterns and Renderer turns them into samples.
#pragma once

#include <string>
#include <vector>

namespace assets::music {

// Synthesized drum and effect hits, rendered once per song and mixed in by offset.
enum class DrumKind { Kick, Snare, Clap, ClosedHat, OpenHat, Shaker, Rim, Crash };

enum class Wave { Saw, Square, Triangle, Sine };

// Subtractive voice: unison oscillators into a low-pass filter with its own envelope.
struct SynthPatch {
  Wave wave = Wave::Saw;
  int unison = 1;             // oscillators per note, 1..4
  float detuneCents = 0.0f;   // spread between the outermost unison oscillators
  float stereoSpread = 0.0f;  // 0: all centred; 1: outer oscillators hard left and right
  float subLevel = 0.0f;      // sine at the note's pitch, not filtered (for bass weight)
  float attack = 0.005f;      // seconds
  float decay = 0.3f;         // seconds to fall most of the way to the sustain level
  float sustain = 0.7f;       // 0..1
  float release = 0.2f;       // seconds
  float cutoffHz = 2000.0f;   // filter cutoff with the envelope closed
  float keyTrack = 0.0f;      // 1: the cutoff follows the pitch one to one
  float resonance = 0.707f;   // filter Q
  float envOctaves = 0.0f;    // filter envelope depth
  float envDecay = 0.2f;      // seconds
  float vibratoCents = 0.0f;
  float vibratoHz = 5.0f;
  float vibratoDelay = 0.3f;  // seconds before the vibrato fades in
  float gain = 1.0f;
};

// Two-operator FM voice: electric piano and bell sounds.
struct FmPatch {
  float ratio = 1.0f;         // modulator frequency / carrier frequency
  float index = 2.0f;         // modulation depth at the strike
  float indexSustain = 0.3f;  // depth it settles to
  float indexDecay = 0.6f;    // seconds
  float tineRatio = 0.0f;     // second, short-lived modulator for a metallic attack (0: none)
  float tineIndex = 0.0f;
  float tineDecay = 0.03f;
  float attack = 0.003f;
  float decay = 1.5f;  // seconds for the held tone to fall by about 63 %
  float release = 0.25f;
  float tremoloHz = 0.0f;  // stereo auto-pan rate (0: none)
  float tremoloDepth = 0.0f;
  float gain = 1.0f;
};

// Filtered noise swept upwards over the note: the riser of a build.
struct SweepPatch {
  float fromHz = 300.0f;
  float toHz = 8000.0f;
  float q = 2.0f;
  float gain = 1.0f;
};

enum class PartKind { Drum, Synth, Fm, Sweep };

struct Part {
  std::string name;
  PartKind kind = PartKind::Synth;
  DrumKind drum = DrumKind::Kick;
  float drumTune = 1.0f;   // pitch scale of a drum hit
  float drumDecay = 1.0f;  // length scale of a drum hit
  SynthPatch synth;
  FmPatch fm;
  SweepPatch sweep;
  // Mixer strip.
  float gain = 1.0f;
  float pan = 0.0f;         // -1 left .. 1 right
  float highPassHz = 0.0f;  // 0: off
  float lowPassHz = 0.0f;   // 0: off
  float reverbSend = 0.0f;
  float delaySend = 0.0f;
  float duck = 0.0f;        // 0..1: how far the kick pushes this part down
  bool duckSource = false;  // this part's hits are the kick the others duck to
  float humanize = 0.0f;    // random velocity spread per hit, 0..1
};

struct Note {
  int part = 0;
  double beat = 0.0;      // start, in beats from the top of the song
  double length = 0.25;   // beats
  float pitch = 60.0f;    // MIDI note number (unused by drums)
  float velocity = 0.8f;  // 0..1
};

// A factor on a part's gain or filter cutoff, made of ramps: inside a ramp the factor moves
// linearly, after it the factor holds the ramp's end value until the next ramp starts. The
// song loops, so before the first ramp the last ramp's end value holds. No ramps: 1.
struct Automation {
  enum class Target { Gain, Cutoff };
  struct Ramp {
    double fromBeat;
    double toBeat;
    float from;
    float to;
  };
  int part = 0;
  Target target = Target::Gain;
  std::vector<Ramp> ramps;  // sorted by start, not overlapping

  float valueAt(double beat) const;
};

struct Section {
  std::string name;
  int firstBar = 0;
  int bars = 0;
};

struct Song {
  std::string name;
  double bpm = 120.0;
  int rate = 44100;
  int bars = 0;        // the loop length
  double swing = 0.0;  // share of a sixteenth by which every second sixteenth is late
  float reverbSeconds = 2.0f;
  float reverbDampingHz = 6000.0f;
  double delayBeats = 0.75;
  float delayFeedback = 0.35f;
  std::vector<Part> parts;
  std::vector<Note> notes;
  std::vector<Automation> automation;
  std::vector<Section> sections;

  static constexpr int kBeatsPerBar = 4;
  double secondsPerBeat() const { return 60.0 / bpm; }
  double beats() const { return static_cast<double>(bars) * kBeatsPerBar; }
  double seconds() const { return beats() * secondsPerBeat(); }
  // Frames in one pass of the loop.
  long long loopFrames() const;
  // Frame at which a beat position starts.
  long long frameOf(double beat) const;
};

}  // namespace assets::music

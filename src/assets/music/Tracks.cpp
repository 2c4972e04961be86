/*
 * Builds two looping songs, one at 128 BPM and one at 104, as plain Song data; no sound is made
 * here. Each function first fills in Part settings and passes them to a Composer for integer
 * handles, then adds sections, which give back the bar they start on, and last places patterns,
 * notes and automation by handle and bar. That order is needed because the later calls take the
 * earlier results. The functions share the part helpers and the lowest bass note but no mutable
 * state, so either song can be changed alone.
 */
#include "assets/music/Tracks.h"

#include <string>

#include "assets/music/Composer.h"

namespace assets::music {
namespace {

using Target = Automation::Target;

// Sets only the name, kind, drum and gain. The rest of the mixer strip keeps its defaults
// (centred, filters off, no sends, no ducking) for the caller to change before addPart. The two
// helpers below do the same for their patches.
Part drumPart(std::string name, DrumKind kind, float gain) {
  Part p;
  p.name = std::move(name);
  p.kind = PartKind::Drum;
  p.drum = kind;
  p.gain = gain;
  return p;
}

Part synthPart(std::string name, const SynthPatch& patch, float gain) {
  Part p;
  p.name = std::move(name);
  p.kind = PartKind::Synth;
  p.synth = patch;
  p.gain = gain;
  return p;
}

Part fmPart(std::string name, const FmPatch& patch, float gain) {
  Part p;
  p.name = std::move(name);
  p.kind = PartKind::Fm;
  p.fm = patch;
  p.gain = gain;
  return p;
}

// Lowest bass note E1: every root falls between 41 and 78 Hz, under the band the engine
// sound lives in.
constexpr int kBassLowest = 28;

}  // namespace

Song driveSong() {
  Composer c("music/1", 128.0, 44100);

  // ---- Instruments ----
  Part kickP = drumPart("kick", DrumKind::Kick, 1.0f);
  // The only duck source in this song: each part with a non-zero duck moves with this kick, so
  // where the kick rests those parts stay at full level.
  kickP.duckSource = true;
  const int kick = c.addPart(kickP);

  Part clapP = drumPart("clap", DrumKind::Clap, 0.8f);
  clapP.reverbSend = 0.25f;
  const int clap = c.addPart(clapP);

  // The snare plays just the fills and the roll of the build; the backbeat belongs to the clap.
  Part snareP = drumPart("snare", DrumKind::Snare, 0.36f);
  snareP.reverbSend = 0.2f;
  const int snare = c.addPart(snareP);

  Part hatP = drumPart("hat", DrumKind::ClosedHat, 0.45f);
  hatP.pan = 0.3f;
  hatP.humanize = 0.25f;
  const int hat = c.addPart(hatP);

  Part openHatP = drumPart("open hat", DrumKind::OpenHat, 0.3f);
  openHatP.pan = -0.25f;
  openHatP.duck = 0.3f;
  const int openHat = c.addPart(openHatP);

  Part crashP = drumPart("crash", DrumKind::Crash, 0.35f);
  crashP.reverbSend = 0.25f;
  crashP.pan = -0.15f;
  const int crash = c.addPart(crashP);

  SynthPatch sub;
  sub.wave = Wave::Sine;
  // A sine has no overtones to filter, so the cutoff is simply left wide open, still under half
  // the sample rate (22050 Hz).
  sub.cutoffHz = 20000.0f;
  sub.attack = 0.003f;
  sub.decay = 0.2f;
  sub.sustain = 0.8f;
  sub.release = 0.05f;
  Part subP = synthPart("bass sub", sub, 0.55f);
  // The deepest duck in the song, because the sub and the kick compete for the same low band.
  subP.duck = 0.8f;
  const int bassSub = c.addPart(subP);

  // The audible edge of the bass lives above the engine band; the weight comes from the sub.
  SynthPatch top;
  top.wave = Wave::Saw;
  top.unison = 2;
  top.detuneCents = 14.0f;
  top.cutoffHz = 500.0f;
  top.keyTrack = 0.5f;
  top.resonance = 1.2f;
  // With the envelope fully open the cutoff reaches about 500 * 2^2.5 = 2830 Hz, before key
  // tracking and automation, then falls back quickly for a plucked edge.
  top.envOctaves = 2.5f;
  top.envDecay = 0.08f;
  top.attack = 0.002f;
  top.decay = 0.15f;
  top.sustain = 0.5f;
  top.release = 0.06f;
  Part topP = synthPart("bass top", top, 0.65f);
  // Takes out the low fundamentals that the sub already plays, so the two layers do not add up in
  // the bass.
  topP.highPassHz = 250.0f;
  topP.duck = 0.7f;
  const int bassTop = c.addPart(topP);

  SynthPatch padPatch;
  padPatch.wave = Wave::Saw;
  padPatch.unison = 3;
  padPatch.detuneCents = 18.0f;
  padPatch.stereoSpread = 0.8f;
  padPatch.cutoffHz = 1800.0f;
  padPatch.keyTrack = 0.3f;
  // A bar lasts 1.875 s at this tempo, so the swell fills about a fifth of it, while the 0.8 s
  // release carries the old chord under the new one.
  padPatch.attack = 0.35f;
  padPatch.decay = 1.0f;
  padPatch.sustain = 0.9f;
  padPatch.release = 0.8f;
  Part padP = synthPart("pad", padPatch, 0.22f);
  padP.highPassHz = 300.0f;
  padP.duck = 0.5f;
  padP.reverbSend = 0.35f;
  const int pad = c.addPart(padP);

  SynthPatch stabPatch;
  stabPatch.wave = Wave::Saw;
  stabPatch.unison = 3;
  stabPatch.detuneCents = 24.0f;
  stabPatch.stereoSpread = 0.7f;
  stabPatch.cutoffHz = 900.0f;
  stabPatch.envOctaves = 2.2f;
  stabPatch.envDecay = 0.14f;
  stabPatch.attack = 0.002f;
  stabPatch.decay = 0.25f;
  // With no sustain level a stab dies away by its decay, however long the pattern holds the note.
  stabPatch.sustain = 0.0f;
  stabPatch.release = 0.1f;
  Part stabP = synthPart("stab", stabPatch, 0.5f);
  stabP.highPassHz = 300.0f;
  stabP.duck = 0.45f;
  stabP.reverbSend = 0.25f;
  stabP.delaySend = 0.12f;
  const int stab = c.addPart(stabP);

  SynthPatch arpPatch;
  arpPatch.wave = Wave::Square;
  arpPatch.cutoffHz = 700.0f;
  arpPatch.keyTrack = 0.5f;
  arpPatch.resonance = 1.5f;
  arpPatch.envOctaves = 2.8f;
  arpPatch.envDecay = 0.09f;
  arpPatch.attack = 0.002f;
  arpPatch.decay = 0.18f;
  arpPatch.sustain = 0.1f;
  arpPatch.release = 0.08f;
  Part arpP = synthPart("arp", arpPatch, 0.26f);
  arpP.highPassHz = 350.0f;
  arpP.duck = 0.4f;
  arpP.delaySend = 0.28f;
  arpP.reverbSend = 0.15f;
  arpP.pan = 0.15f;
  const int arp = c.addPart(arpP);

  SynthPatch leadPatch;
  leadPatch.wave = Wave::Saw;
  leadPatch.unison = 2;
  leadPatch.detuneCents = 10.0f;
  leadPatch.stereoSpread = 0.4f;
  leadPatch.cutoffHz = 2400.0f;
  leadPatch.keyTrack = 0.5f;
  leadPatch.envOctaves = 1.0f;
  leadPatch.envDecay = 0.3f;
  leadPatch.attack = 0.01f;
  leadPatch.decay = 0.4f;
  leadPatch.sustain = 0.75f;
  leadPatch.release = 0.18f;
  leadPatch.vibratoCents = 16.0f;
  leadPatch.vibratoHz = 5.5f;
  // A sixteenth lasts 0.117 s here, so short notes end before the vibrato starts or just as it
  // does, and only held notes waver.
  leadPatch.vibratoDelay = 0.2f;
  // Duck stays at 0, so the melody keeps its level while the bass, pad, stabs and arpeggio under
  // it pump with the kick.
  Part leadP = synthPart("lead", leadPatch, 0.45f);
  leadP.highPassHz = 300.0f;
  leadP.delaySend = 0.22f;
  leadP.reverbSend = 0.28f;
  const int lead = c.addPart(leadP);

  SynthPatch pluckPatch;
  pluckPatch.wave = Wave::Saw;
  pluckPatch.unison = 2;
  pluckPatch.detuneCents = 8.0f;
  pluckPatch.stereoSpread = 0.5f;
  pluckPatch.cutoffHz = 1000.0f;
  pluckPatch.envOctaves = 2.5f;
  pluckPatch.envDecay = 0.15f;
  pluckPatch.attack = 0.002f;
  pluckPatch.decay = 0.35f;
  pluckPatch.sustain = 0.0f;
  pluckPatch.release = 0.2f;
  Part pluckP = synthPart("pluck", pluckPatch, 0.45f);
  pluckP.highPassHz = 300.0f;
  pluckP.delaySend = 0.4f;
  pluckP.reverbSend = 0.35f;
  const int pluck = c.addPart(pluckP);

  Part riserP;
  riserP.name = "riser";
  riserP.kind = PartKind::Sweep;
  // The values go in by position: fromHz, toHz, q, gain. Reordering the fields of SweepPatch would
  // change the sound without a compile error.
  riserP.sweep = SweepPatch{300.0f, 9000.0f, 2.5f, 1.0f};
  riserP.gain = 0.25f;
  riserP.reverbSend = 0.3f;
  riserP.highPassHz = 300.0f;
  const int riser = c.addPart(riserP);

  // ---- Arrangement: 36 bars, 67.5 s ----
  const int intro = c.section("intro", 4, "Am F C G");
  const int verseA = c.section("verse A", 8, "Am F C G");
  const int verseB = c.section("verse B", 8, "F G Em Am");
  const int breakdown = c.section("breakdown", 4, "F C G Am");
  const int build = c.section("build", 4, "F F G G");
  const int drop = c.section("drop", 8, "Am F C G");

  // One character is a sixteenth and 16 make a bar: hits at steps 0, 4, 8 and 12 are the four
  // beats, and the backbeat's steps 4 and 12 are beats two and four.
  const char* four = "x...x...x...x...";
  const char* backbeat = "....x.......x...";

  // Drums.
  c.drums(kick, intro, 4, four);
  c.drums(kick, verseA, 7, four);
  // The last bar of the verse is written apart to add a hit at step 14. The bar counts of such a
  // pair must sum to the section length, here 7 + 1 = 8, or a bar is left empty or played twice.
  c.drums(kick, verseA + 7, 1, "x...x...x...x.x.");
  c.drums(kick, verseB, 7, four);
  c.drums(kick, verseB + 7, 1, "x...x...x.......");
  c.drums(kick, build, 3, four);
  // Kick, snare and both bass layers all stop for the last beat of the build, steps 12 to 15, to
  // leave a gap before the drop. Change them together.
  c.drums(kick, build + 3, 1, "x.x.x.x.x.x.....");
  c.drums(kick, drop, 8, four);

  c.drums(clap, intro + 2, 2, backbeat, 0.6f);
  c.drums(clap, verseA, 8, backbeat);
  c.drums(clap, verseB, 8, backbeat);
  c.drums(clap, drop, 8, backbeat);

  c.drums(hat, intro, 4, "..x...x...x...x.");
  c.drums(hat, verseA, 8, "g.x.g.x.g.x.g.xg");
  c.drums(hat, verseB, 8, "gxXxgxXxgxXxgxXx");
  c.drums(hat, breakdown + 2, 2, "..o...o...o...o.", 0.5f);
  c.drums(hat, build, 4, "gxXxgxXxgxXxgxXx");
  // Steps 2, 6, 10 and 14 are left empty for the open hat, which plays on exactly those steps
  // below.
  c.drums(hat, drop, 8, "gx.xgx.xgx.xgx.x");
  c.drums(openHat, verseB, 8, "..x...x...x...x.", 0.6f);
  c.drums(openHat, drop, 8, "..x...x...x...x.");

  c.drums(snare, verseA + 7, 1, "............oxxX");
  // The roll thickens bar by bar: 4 hits, then 8, then 16, then 12 with the last beat silent.
  c.drums(snare, build, 1, "x...x...x...x...");
  c.drums(snare, build + 1, 1, "x.x.x.x.x.x.x.x.");
  c.drums(snare, build + 2, 1, "xxxxxxxxxxxxxxxx");
  c.drums(snare, build + 3, 1, "xxxxxxxxxxxx....");
  // Halfway through the build the gain is 0.3 + 0.5 * 0.7 = 0.65. This is the snare's only ramp,
  // so its end value of 1.0 holds everywhere else, also before the build through the loop wrap,
  // and the fills in verse A and the drop play at full gain.
  c.automate(snare, Target::Gain, build, build + 4, 0.3f, 1.0f);
  c.drums(snare, drop + 7, 1, "........o.x.xxxX");

  // Notes are placed in beats while sections count bars, hence the factor of 4. The pitch is a
  // placeholder, since drums do not use it.
  for (int bar : {intro, verseA, verseB, breakdown, drop})
    c.note(crash, bar * 4.0, 1.0, 60.0f, bar == breakdown ? 0.7f : 0.9f);

  // Bass: sub and top play the same line.
  auto bassLine = [&](int bar, int bars, const char* pattern, float velocity = 0.8f) {
    // The sub stays on the roots: its octave jumps would land in the engine band, and the
    // top layer carries them anyway.
    std::string roots(pattern);
    // Swapping one character for another keeps the length, so both layers stay in the same rhythm;
    // the other symbols go through unchanged.
    for (char& ch : roots)
      if (ch == 'O') ch = 'R';
    c.bass(bassSub, bar, bars, roots, kBassLowest, velocity);
    c.bass(bassTop, bar, bars, pattern, kBassLowest, velocity);
  };
  // In these patterns steps 0, 4, 8 and 12 are rests, which leaves the beats to the kick and puts
  // the bass in between.
  bassLine(intro + 2, 2, ".RRR.RRR.RRR.RRR");
  bassLine(verseA, 8, ".RRR.RRR.RRR.ROR|.RRR.RRR.RRR.RRn");
  bassLine(verseB, 8, ".RRO.RRO.RRO.R5n");
  // The sub plays alone here, one held root per bar, with no top layer.
  c.bass(bassSub, breakdown, 4, "R---------------", kBassLowest, 0.6f);
  bassLine(build, 3, ".RRR.RRR.RRR.RRR");
  bassLine(build + 3, 1, ".RRR.RRR.RRR....");
  bassLine(drop, 8, ".RRO.RRO.RRO.RRO|.RRO.RRO.R5R.ROn");
  c.automate(bassTop, Target::Cutoff, intro + 2, intro + 4, 0.4f, 1.0f);
  // Bar 3.75 of the build is where its last beat begins, the point at which the bass falls silent.
  c.automate(bassTop, Target::Cutoff, build, build + 3.75, 1.0f, 1.8f);
  // A zero-length ramp used as a reset: from the first beat of the drop the factor is 1.0. Without
  // it the 1.8 reached in the build would hold through the whole drop.
  c.automate(bassTop, Target::Cutoff, drop, drop, 1.0f, 1.0f);

  // Chords.
  c.chords(pad, intro, 4, "x---------------", 67, 0.6f);
  c.chords(pad, verseA, 8, "x---------------", 67);
  c.chords(pad, verseB, 8, "x---------------", 67);
  c.chords(pad, breakdown, 4, "x---------------", 67, 1.0f);
  c.chords(pad, build, 4, "x---------------", 67);
  c.chords(pad, drop, 8, "x---------------", 67);
  c.automate(pad, Target::Cutoff, intro, intro + 4, 0.5f, 1.0f);
  // The factor drops from 1.0 to 0.4 as the build starts and then opens to 1.3, so the base cutoff
  // moves from 720 to 2340 Hz.
  c.automate(pad, Target::Cutoff, build, build + 4, 0.4f, 1.3f);
  // A quarter of a bar is one beat, so the filter glides back to normal in about 0.47 s instead of
  // jumping.
  c.automate(pad, Target::Cutoff, drop, drop + 0.25, 1.3f, 1.0f);

  c.chords(stab, verseB, 8, "..x...x...x..x.x", 72, 0.7f);
  c.chords(stab, drop, 8, "..x...x...x...x.|..x...x...x.x.x.", 72);

  c.arpeggio(arp, intro, 4, "0240 2402 4024 1353", 64);
  c.arpeggio(arp, verseA, 8, "0240 2402 4024 1353", 64);
  // Each beat starts one step higher than the last, so the line climbs along with the opening
  // filter.
  c.arpeggio(arp, build, 4, "0123 1234 2345 3456", 64);
  c.arpeggio(arp, drop, 8, "0240 2402 4024 1353", 64, 0.6f);
  c.automate(arp, Target::Cutoff, intro, intro + 4, 0.25f, 1.0f);
  c.automate(arp, Target::Cutoff, build, build + 4, 0.3f, 1.4f);
  c.automate(arp, Target::Cutoff, drop, drop + 0.25, 1.4f, 1.0f);

  // Melodies.
  c.melody(lead, verseB,
           "C5 - - - - - A4 - C5 - - - D5 - - - | D5 - - - - - B4 - D5 - - - E5 - - - |"
           "E5 - - - - - G5 - E5 - - - D5 - B4 - | C5 - - - B4 - A4 - - - - - - - . . |"
           "C5 - - - - - A4 - C5 - - - D5 - - - | D5 - - - - - B4 - D5 - - - G5 - - - |"
           "G5 - - - - - E5 - G5 - - - A5 - - - | E5 - - - - - - - - - - - . . . .",
           0.7f);
  // Each bar holds 16 tokens, and a dash lengthens the note before it: the first bar is 3 + 3 + 4
  // + 6 = 16 sixteenths. Keep that sum when editing.
  c.melody(pluck, breakdown,
           "F5 - - E5 - - C5 - - - A4 - - - - - | G5 - - E5 - - C5 - - - E5 - - G5 - - |"
           "A5 - - G5 - - D5 - - - B4 - - D5 - - | E5 - - D5 - - C5 - - - - - - - - -");
  // The last G5 is held right up to the loop point, so its release and echoes sound over the start
  // of the intro.
  c.melody(lead, drop,
           "E5! - - D5 - - C5 - - - D5 - - E5 - - | F5! - - E5 - - C5 - - - A4 - - - - - |"
           "G5! - - E5 - - C5 - - - E5 - - G5 - - | A5! - - G5 - - D5 - - - B4 - - D5 - - |"
           "E5! - - D5 - - C5 - - - D5 - - E5 - - | F5! - - E5 - - C5 - - - A4 - - C5 - - |"
           "G5! - - A5 - - G5 - - - E5 - - C5 - - | D5 - - - - - B4 - - - D5 - G5 - - -");

  // Risers into the second verse and into the drop.
  c.note(riser, (verseA + 7) * 4.0, 4.0, 60.0f, 0.4f);
  // Sixteen beats are the four bars of the build, so the riser ends exactly where the drop begins.
  c.note(riser, build * 4.0, 16.0, 60.0f, 0.9f);

  return c.finish();
}

// Follows the same steps as driveSong. At 32000 Hz nothing above 16000 Hz can be represented, so
// filter settings have to stay below that; the highest set here is the sweep's 6000 Hz.
Song menuSong() {
  Composer c("music/menu", 104.0, 32000, 0.18);

  // ---- Instruments ----
  Part kickP = drumPart("kick", DrumKind::Kick, 0.8f);
  kickP.drumTune = 0.95f;
  kickP.drumDecay = 0.8f;
  // The ducks that answer this kick are shallow, 0.3 for the bass and 0.2 for keys and pad, so the
  // mix leans back slightly instead of pumping.
  kickP.duckSource = true;
  const int kick = c.addPart(kickP);

  Part rimP = drumPart("rim", DrumKind::Rim, 0.5f);
  rimP.reverbSend = 0.3f;
  rimP.pan = -0.1f;
  const int rim = c.addPart(rimP);

  Part clapP = drumPart("clap", DrumKind::Clap, 0.4f);
  clapP.drumTune = 1.1f;
  clapP.drumDecay = 1.3f;
  clapP.reverbSend = 0.4f;
  const int clap = c.addPart(clapP);

  Part hatP = drumPart("hat", DrumKind::ClosedHat, 0.35f);
  hatP.drumDecay = 0.8f;
  hatP.pan = 0.35f;
  hatP.humanize = 0.3f;
  const int hat = c.addPart(hatP);

  Part shakerP = drumPart("shaker", DrumKind::Shaker, 0.3f);
  shakerP.pan = -0.4f;
  shakerP.humanize = 0.35f;
  const int shaker = c.addPart(shakerP);

  Part openHatP = drumPart("open hat", DrumKind::OpenHat, 0.2f);
  openHatP.pan = 0.3f;
  const int openHat = c.addPart(openHatP);

  SynthPatch bassPatch;
  bassPatch.wave = Wave::Triangle;
  // One part does the work of driveSong's two bass layers: the unfiltered sine gives the weight
  // and the triangle the tone. That is why this strip has no high-pass, which would cut the sine.
  bassPatch.subLevel = 0.6f;
  bassPatch.cutoffHz = 600.0f;
  bassPatch.envOctaves = 1.0f;
  bassPatch.envDecay = 0.15f;
  bassPatch.attack = 0.005f;
  bassPatch.decay = 0.5f;
  bassPatch.sustain = 0.7f;
  bassPatch.release = 0.12f;
  Part bassP = synthPart("bass", bassPatch, 0.4f);
  bassP.duck = 0.3f;
  const int bass = c.addPart(bassP);

  // A tine electric piano: the tine modulator gives the bell of the strike, the main one the
  // warm body; the auto-pan moves with the eighth notes.
  FmPatch keysPatch;
  keysPatch.ratio = 1.0f;
  keysPatch.index = 1.8f;
  keysPatch.indexSustain = 0.25f;
  keysPatch.indexDecay = 0.5f;
  keysPatch.tineRatio = 14.0f;
  keysPatch.tineIndex = 1.2f;
  keysPatch.tineDecay = 0.025f;
  keysPatch.attack = 0.002f;
  keysPatch.decay = 1.6f;
  keysPatch.release = 0.3f;
  // Eighth notes per second: 104 / 60 * 2 = 3.47 Hz. The tempo is repeated by hand here, so it
  // must change together with the one given to the Composer or the pan drifts off the beat.
  keysPatch.tremoloHz = static_cast<float>(104.0 / 60.0 * 2.0);
  keysPatch.tremoloDepth = 0.35f;
  Part keysP = fmPart("keys", keysPatch, 0.3f);
  keysP.highPassHz = 280.0f;
  keysP.reverbSend = 0.3f;
  keysP.delaySend = 0.08f;
  keysP.duck = 0.2f;
  const int keys = c.addPart(keysP);

  SynthPatch padPatch;
  padPatch.wave = Wave::Saw;
  padPatch.unison = 3;
  padPatch.detuneCents = 12.0f;
  padPatch.stereoSpread = 0.9f;
  padPatch.cutoffHz = 1100.0f;
  padPatch.attack = 0.8f;
  padPatch.decay = 1.5f;
  padPatch.sustain = 0.9f;
  padPatch.release = 1.2f;
  Part padP = synthPart("pad", padPatch, 0.18f);
  padP.highPassHz = 300.0f;
  padP.reverbSend = 0.5f;
  padP.duck = 0.2f;
  const int pad = c.addPart(padP);

  SynthPatch leadPatch;
  leadPatch.wave = Wave::Square;
  leadPatch.cutoffHz = 1400.0f;
  leadPatch.keyTrack = 0.6f;
  leadPatch.attack = 0.03f;
  leadPatch.decay = 0.5f;
  leadPatch.sustain = 0.8f;
  leadPatch.release = 0.3f;
  leadPatch.vibratoCents = 12.0f;
  leadPatch.vibratoHz = 5.0f;
  // Two sixteenths last 0.29 s at this tempo, so eighth notes stay straight and only longer ones
  // get vibrato.
  leadPatch.vibratoDelay = 0.35f;
  Part leadP = synthPart("lead", leadPatch, 0.26f);
  leadP.highPassHz = 350.0f;
  leadP.delaySend = 0.3f;
  leadP.reverbSend = 0.35f;
  const int lead = c.addPart(leadP);

  FmPatch bellPatch;
  // A ratio that is not whole puts sidebands between the harmonics, such as 2.5 and 4.5 times the
  // pitch, which the ear takes for a bell. The keys use 1.0, whose sidebands fall on the
  // harmonics.
  bellPatch.ratio = 3.5f;
  bellPatch.index = 2.2f;
  bellPatch.indexSustain = 0.2f;
  bellPatch.indexDecay = 0.3f;
  bellPatch.attack = 0.001f;
  bellPatch.decay = 0.9f;
  bellPatch.release = 0.4f;
  Part bellP = fmPart("bell", bellPatch, 0.2f);
  bellP.highPassHz = 400.0f;
  bellP.delaySend = 0.35f;
  bellP.reverbSend = 0.4f;
  bellP.pan = 0.2f;
  const int bell = c.addPart(bellP);

  Part sweepP;
  sweepP.name = "sweep";
  sweepP.kind = PartKind::Sweep;
  sweepP.sweep = SweepPatch{500.0f, 6000.0f, 1.5f, 1.0f};
  sweepP.gain = 0.12f;
  sweepP.reverbSend = 0.4f;
  sweepP.highPassHz = 300.0f;
  const int sweep = c.addPart(sweepP);

  // ---- Arrangement: 28 bars, 64.6 s ----
  const int intro = c.section("intro", 4, "Fmaj9 Em7 Dm9 Cmaj7");
  // One chord per bar, written out for all eight because the second round ends on G7sus4 instead
  // of Cmaj7.
  const int grooveA = c.section("groove A", 8, "Fmaj9 Em7 Dm9 Cmaj7 Fmaj9 Em7 Dm9 G7sus4");
  const int grooveB = c.section("groove B", 8, "Am9 Fmaj7 Dm9 G13 Am9 Fmaj7 Dm9 G7sus4");
  const int breakdown = c.section("breakdown", 4, "Fmaj7 G6 Em7 Am9");
  const int reprise = c.section("reprise", 4, "Dm9 G13 Cmaj9 Cmaj9");

  // Two bars long, with hits at steps 0, 6 and 8, then 0 and 10. The sections that use it have an
  // even number of bars, so it always finishes its cycle.
  const char* kickPattern = "x.....x.x.......|x.........x.....";
  const char* shakerPattern = "gxoxgxoxgxoxgxox";

  // Drums.
  c.drums(shaker, intro, 4, shakerPattern, 0.6f);
  c.drums(hat, intro + 2, 2, "x.o.x.o.x.o.x.oo");
  c.drums(kick, intro + 2, 2, "x.......x.......", 0.7f);

  // Both grooves share these four lines; what sets them apart, the clap and the closed hat,
  // follows the loop.
  for (int bar : {grooveA, grooveB}) {
    c.drums(kick, bar, 8, kickPattern);
    c.drums(rim, bar, 8, "....x.......x...");
    c.drums(shaker, bar, 8, shakerPattern);
    // The empty second bar is needed: it makes the open hat sound every other bar.
    c.drums(openHat, bar, 8, "..............x.|................");
  }
  c.drums(clap, grooveA, 8, "............x...");
  // Here the clap doubles the rim on beats two and four, where the first groove has it on beat
  // four alone.
  c.drums(clap, grooveB, 8, "....x.......x...");
  c.drums(hat, grooveA, 8, "x.o.x.oxx.o.x.ox");
  c.drums(hat, grooveB, 8, "x.oxx.oxx.oxx.ox");

  c.drums(shaker, breakdown, 4, shakerPattern, 0.45f);
  c.drums(rim, breakdown + 3, 1, "........x.x.x.xx", 0.6f);

  c.drums(kick, reprise, 4, kickPattern);
  c.drums(rim, reprise, 4, "....x.......x...");
  c.drums(clap, reprise, 4, "....x.......x...");
  c.drums(hat, reprise, 4, "x.oxx.oxx.oxx.ox");
  c.drums(shaker, reprise, 4, shakerPattern);

  // Bass.
  c.bass(bass, intro + 2, 2, "R---------------|R-------..R-5-n-", kBassLowest, 0.7f);
  // In the second bar the bass comes back in at step 10, together with the kick of kickPattern.
  c.bass(bass, grooveA, 8, "R-------..R-5-R-|R-------..R-O-n-", kBassLowest);
  c.bass(bass, grooveB, 8, "R-------..R-5-R-|R-----.R..R-O-n-", kBassLowest);
  // The breakdown lets go of the bass for two bars, then brings it back under the sweep.
  c.bass(bass, breakdown + 2, 2, "R---------------", kBassLowest, 0.6f);
  c.bass(bass, reprise, 4, "R-------..R-5-R-|R-------..R-O-n-", kBassLowest);

  // Keys and pad.
  c.chords(keys, intro, 4, "x-----------x---", 67, 0.7f);
  c.chords(keys, grooveA, 8, "x-----x...x-----", 67);
  c.chords(keys, grooveB, 8, "x-----x...x---x-", 67);
  c.chords(keys, breakdown, 4, "x---------------", 67, 0.6f);
  c.chords(keys, reprise, 4, "x-----x...x-----", 67);
  c.chords(pad, grooveB, 8, "x---------------", 67, 0.7f);
  // The keys thin out to one strike per bar here, so the pad, at its highest velocity, fills the
  // space.
  c.chords(pad, breakdown, 4, "x---------------", 67, 1.0f);

  // Bells in the open parts, softly under the second half of the first groove.
  const char* bellPattern = "0.2.1.3.2.4.3.5.";
  // The notes sit on even steps, the plain eighths, so a swing that delays every second sixteenth
  // does not move them.
  c.arpeggio(bell, intro, 4, bellPattern, 72);
  c.arpeggio(bell, grooveA + 4, 4, bellPattern, 72, 0.5f);
  c.arpeggio(bell, breakdown, 4, bellPattern, 72);

  // Lead.
  c.melody(lead, grooveB,
           ". . E5 - G5 - A5 - - - - - G5 - E5 - | - - - - - - . . C5 - D5 - E5 - - - |"
           "- - - - D5 - C5 - A4 - - - - - - - | . . . . B4 - D5 - E5 - - - D5 - - - |"
           ". . E5 - G5 - A5 - - - C6 - B5 - A5 - | G5 - - - - - . . E5 - G5 - A5 - - - |"
           "- - - - G5 - F5 - E5 - - - D5 - - - | D5 - - - - - - - . . . . . . . .");
  // The last four steps are rests: the lead stops a beat before the loop point and leaves only its
  // echoes and reverb to cross it.
  c.melody(lead, reprise,
           "A4 - C5 - E5 - - - D5 - C5 - A4 - - - | B4 - D5 - E5 - - - - - D5 - B4 - G4 - |"
           "E5 - - - - - - - D5 - - - - - - - | . . . . G4 - A4 - C5 - - - . . . .",
           0.7f);

  // Eight beats, the last two bars of the breakdown, so the sweep ends as the reprise starts.
  c.note(sweep, (breakdown + 2) * 4.0, 8.0, 60.0f, 0.8f);

  // 112 beats at 104 BPM are not a whole number of frames: loopFrames rounds 2067692.3 to 2067692.
  return c.finish();
}

}  // namespace assets::music

/*
 * Mixes a song into one interleaved stereo loop whose end runs on into its start. Each part gets a
 * bus with its time-sorted notes, live voices and channel filters; block by block the buses render
 * their voices, apply gain, pan and ducking, and feed the dry mix and two effect sends. Rendering
 * continues past the loop's end without starting new notes, and that tail is added onto the head.
 * Voices, filters and effects carry state between blocks, so blocks must run in order. An optional
 * last pass sets the loudness and rounds off peaks.
 */
#include "assets/music/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "assets/music/Drums.h"
#include "assets/music/Dsp.h"

namespace assets::music {
namespace {

constexpr int kBlock = 512;       // frames mixed at a time
// About 0.7 ms at 44.1 kHz: short enough for smooth sweeps, while the costly exp and tan calls run
// once per 32 frames.
constexpr int kControl = 32;      // frames between filter and pitch updates inside a voice
constexpr float kSilent = 1e-4f;  // -80 dB: a releasing voice below this is finished

// Constant-power pan, 1 on both sides at the centre.
void panGains(float pan, float& left, float& right) {
  // The angle runs from 0 to a quarter turn. Hard left gives 1.414 and 0, the centre 1 and 1, so
  // the sum of the squared gains stays 2.
  const float theta = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * dsp::kPi * 0.25f;
  left = std::cos(theta) * 1.41421356f;
  right = std::sin(theta) * 1.41421356f;
}

// Gives the per-frame factor; 6.9078 is the natural logarithm of 1000, which is 60 dB. The 1 ms
// floor prevents division by zero.
float releaseCoef(float seconds, float rate) {
  // Falls by 60 dB over the release time.
  return std::exp(-6.9078f / (std::max(seconds, 0.001f) * rate));
}

// The frame keeps counting through the tail and is not wrapped to the loop.
struct BlockInfo {
  long long frame = 0;        // absolute frame of the block start
  float cutoffFactor = 1.0f;  // automation on the part's filter for this block
  float rate = 44100.0f;
};

class Voice {
 public:
  // Each call continues where the previous one stopped, so a voice must be rendered without gaps
  // and dropped once it returns false.
  virtual ~Voice() = default;
  // Adds `frames` frames into left/right; false once the voice has died away.
  virtual bool render(float* left, float* right, int frames, const BlockInfo& info) = 0;
};

// Plays a pre-rendered drum hit.
class HitVoice final : public Voice {
 public:
  // Keeps a reference to the bus's buffer, which must outlive the voice and not be reallocated.
  HitVoice(const std::vector<float>& hit, float gain) : hit_(hit), gain_(gain) {}
  bool render(float* left, float* right, int frames, const BlockInfo&) override {
    const std::size_t remaining = hit_.size() - pos_;
    // The note's length plays no part: a hit sounds until its buffer ends. An empty buffer adds
    // nothing and finishes on the first call.
    const int n =
        static_cast<int>(std::min<std::size_t>(remaining, static_cast<std::size_t>(frames)));
    for (int i = 0; i < n; ++i) {
      const float s = hit_[pos_ + static_cast<std::size_t>(i)] * gain_;
      left[i] += s;
      right[i] += s;
    }
    pos_ += static_cast<std::size_t>(n);
    return pos_ < hit_.size();
  }

 private:
  const std::vector<float>& hit_;
  float gain_;
  std::size_t pos_ = 0;
};

// Attack, decay to sustain, release after the gate closes; levels 0..1.
class Envelope {
 public:
  // The attack is a straight line: 0.01 s at 44100 Hz takes 441 frames. The decay is exponential
  // and has covered about 95% of the way to the sustain level after its nominal time.
  Envelope(float attack, float decay, float sustain, float release, float rate)
      : attackStep_(1.0f / (std::max(attack, 0.001f) * rate)),
        decayCoef_(std::exp(-3.0f / (std::max(decay, 0.001f) * rate))),
        sustain_(sustain),
        releaseCoef_(releaseCoef(release, rate)) {}
  // Release starts from whatever level was reached, even in mid-attack. Only release can finish
  // the envelope, so a sustain of zero still holds the voice until the gate closes. From full
  // level, falling to -80 dB takes a third longer than the release time.
  float next(bool gate) {
    if (gate) {
      if (attacking_) {
        level_ += attackStep_;
        if (level_ >= 1.0f) {
          level_ = 1.0f;
          attacking_ = false;
        }
      } else {
        level_ = sustain_ + (level_ - sustain_) * decayCoef_;
      }
    } else {
      level_ *= releaseCoef_;
      if (level_ < kSilent) done_ = true;
    }
    return level_;
  }
  bool done() const { return done_; }

 private:
  float attackStep_, decayCoef_, sustain_, releaseCoef_;
  float level_ = 0.0f;
  bool attacking_ = true;
  bool done_ = false;
};

class SynthVoice final : public Voice {
 public:
  // The patch is held by reference, so the song must outlive the voice; pitch and velocity are
  // taken from the note here and it is not needed afterwards.
  SynthVoice(const SynthPatch& p, const Note& note, long long gateFrames, float rate,
             std::uint32_t seed)
      : p_(p),
        env_(p.attack, p.decay, p.sustain, p.release, rate),
        gate_(gateFrames),
        velocity_(note.velocity) {
    unison_ = std::clamp(p.unison, 1, 4);
    const float hz = dsp::midiToHz(note.pitch);
    stereo_ = unison_ > 1 && p.stereoSpread > 0.0f;
    // Detuned voices add up by power rather than amplitude, so four voices at 0.5 each sound about
    // as loud as one.
    const float norm = 1.0f / std::sqrt(static_cast<float>(unison_));
    for (int k = 0; k < unison_; ++k) {
      // Spaces the voices evenly from -0.5 to 0.5. Three voices with 12 cents of detune sit at -6,
      // 0 and +6 cents; a single voice must skip the formula, which would divide by zero.
      const float spread =
          unison_ == 1 ? 0.0f : static_cast<float>(k) / static_cast<float>(unison_ - 1) - 0.5f;
      baseInc_[k] = hz * std::exp2(spread * p.detuneCents / 1200.0f) / rate;
      // Free-running oscillators: each note starts its unison voices at scattered phases.
      phase_[k] = unison_ == 1 ? 0.0f : dsp::hashUnit(seed + static_cast<std::uint32_t>(k) * 7919u);
      // Uses the same spread for panning, so the lowest voice sits furthest left and the highest
      // furthest right, at plus and minus the patch's stereo spread.
      panGains(spread * 2.0f * p.stereoSpread, gainL_[k], gainR_[k]);
      gainL_[k] *= norm;
      gainR_[k] *= norm;
    }
    // The sub oscillator runs at the note's own pitch, without detune.
    subInc_ = hz / rate;
    // Key tracking about the C4 centre; louder notes open the filter a little.
    cutoff_ = p.cutoffHz * std::exp2(p.keyTrack * (note.pitch - 60.0f) / 12.0f) *
              (0.75f + 0.25f * velocity_);
  }

  bool render(float* left, float* right, int frames, const BlockInfo& info) override {
    // The waveform is chosen once per call, so the inner loop is compiled separately for each one
    // and has no branch on it.
    switch (p_.wave) {
      case Wave::Saw:
        return run<Wave::Saw>(left, right, frames, info);
      case Wave::Square:
        return run<Wave::Square>(left, right, frames, info);
      case Wave::Triangle:
        return run<Wave::Triangle>(left, right, frames, info);
      case Wave::Sine:
        return run<Wave::Sine>(left, right, frames, info);
    }
    return false;
  }

 private:
  template <Wave W>
  float osc(float phase, float dt) const {
    if constexpr (W == Wave::Saw) return dsp::sawBlep(phase, dt);
    if constexpr (W == Wave::Square) return dsp::squareBlep(phase, dt);
    if constexpr (W == Wave::Triangle) return dsp::triangle(phase);
    return dsp::sine01(phase);
  }

  template <Wave W>
  bool run(float* left, float* right, int frames, const BlockInfo& info) {
    const float gain = p_.gain * velocity_;
    for (int i = 0; i < frames;) {
      const int n = std::min(kControl, frames - i);
      // Time since the note began drives the filter sweep. With two envelope octaves the cutoff
      // starts at four times its base and, after one decay time, is down to about 1.67 times.
      const float t = static_cast<float>(age_) / info.rate;
      const float cutoff = cutoff_ *
                           std::exp2(p_.envOctaves * std::exp(-t / std::max(p_.envDecay, 0.001f))) *
                           info.cutoffFactor;
      filterL_.set(cutoff, p_.resonance, info.rate);
      if (stereo_) filterR_.set(cutoff, p_.resonance, info.rate);
      float ratio = 1.0f;
      // Vibrato fades in over 0.3 s once its delay has passed. A depth of 10 cents moves the pitch
      // by at most about 0.6%.
      if (p_.vibratoCents > 0.0f) {
        const float fade = std::clamp((t - p_.vibratoDelay) / 0.3f, 0.0f, 1.0f);
        const float lfo = dsp::sine01(std::fmod(p_.vibratoHz * t, 1.0f));
        ratio = std::exp2(fade * p_.vibratoCents * lfo / 1200.0f);
      }
      float inc[4];
      for (int k = 0; k < unison_; ++k) inc[k] = baseInc_[k] * ratio;
      const float subInc = subInc_ * ratio;

      // Advances the outer index as well, so the next stretch starts where this one ended.
      for (int j = 0; j < n; ++j, ++i) {
        // The gate is tested on each frame, so the release begins exactly on time even in the
        // middle of a control stretch.
        const float amp = env_.next(age_ + j < gate_) * gain;
        float l = 0.0f, r = 0.0f;
        for (int k = 0; k < unison_; ++k) {
          phase_[k] += inc[k];
          if (phase_[k] >= 1.0f) phase_[k] -= 1.0f;
          const float s = osc<W>(phase_[k], inc[k]);
          l += s * gainL_[k];
          r += s * gainR_[k];
        }
        if (stereo_) {
          l = filterL_.lp(l);
          r = filterR_.lp(r);
        } else {
          // Without stereo spread both channels carry the same signal, so one filter serves both.
          l = r = filterL_.lp(l);
        }
        // Added after the filter, so a low cutoff does not thin it, and equally to both sides, so
        // it stays in the centre. The envelope still shapes it.
        if (p_.subLevel > 0.0f) {
          subPhase_ += subInc;
          if (subPhase_ >= 1.0f) subPhase_ -= 1.0f;
          const float sub = dsp::sine01(subPhase_) * p_.subLevel;
          l += sub;
          r += sub;
        }
        left[i] += l * amp;
        right[i] += r * amp;
      }
      age_ += n;
      if (env_.done()) return false;
    }
    return true;
  }

  const SynthPatch& p_;
  Envelope env_;
  long long gate_;
  long long age_ = 0;
  float velocity_;
  int unison_ = 1;
  bool stereo_ = false;
  float baseInc_[4] = {};
  float phase_[4] = {};
  float gainL_[4] = {}, gainR_[4] = {};
  float subInc_ = 0.0f, subPhase_ = 0.0f;
  float cutoff_ = 1000.0f;
  dsp::Svf filterL_, filterR_;
};

class FmVoice final : public Voice {
 public:
  FmVoice(const FmPatch& p, const Note& note, long long gateFrames, float rate)
      : p_(p), gate_(gateFrames), velocity_(note.velocity) {
    // Modulator and tine frequencies are multiples of the note's pitch, so the timbre keeps its
    // character across the keyboard.
    const float hz = dsp::midiToHz(note.pitch);
    carrierInc_ = hz / rate;
    modInc_ = hz * p.ratio / rate;
    tineInc_ = hz * p.tineRatio / rate;
    attackStep_ = 1.0f / (std::max(p.attack, 0.001f) * rate);
    // The level falls to about 37% in one decay time at note 60. The power applied below scales
    // that with pitch: note 84 squares the factor and dies away twice as fast, note 36 half as
    // fast.
    decayCoef_ = std::exp(-1.0f / (std::max(p.decay, 0.001f) * rate));
    releaseCoef_ = releaseCoef(p.release, rate);
    // Higher notes ring shorter and brighter strikes are louder, as on the real instrument.
    decayCoef_ = std::pow(decayCoef_, std::exp2((note.pitch - 60.0f) / 24.0f));
  }

  bool render(float* left, float* right, int frames, const BlockInfo& info) override {
    const float gain = p_.gain * velocity_;
    for (int i = 0; i < frames;) {
      const int n = std::min(kControl, frames - i);
      const float t = static_cast<float>(age_) / info.rate;
      // The modulation depth slides from its starting index to its sustained one, so the strike is
      // brighter than the ring. Dividing by two pi turns radians into cycles, the unit sine01()
      // takes.
      const float index =
          (p_.indexSustain + (p_.index - p_.indexSustain) * std::exp(-t / p_.indexDecay)) *
          (0.6f + 0.4f * velocity_) / dsp::kTwoPi;
      const float tine = p_.tineIndex * std::exp(-t / std::max(p_.tineDecay, 0.001f)) / dsp::kTwoPi;
      float gl = 1.0f, gr = 1.0f;
      if (p_.tremoloHz > 0.0f) {
        // Locked to song time so chords pan together.
        const double songT = static_cast<double>(info.frame + i) / info.rate;
        const float s = dsp::sine01(static_cast<float>(std::fmod(songT * p_.tremoloHz, 1.0)));
        // The two sides move in opposition: a depth of 0.3 at the crest gives 1.3 left and 0.7
        // right, so the sum stays constant.
        gl = 1.0f + p_.tremoloDepth * s;
        gr = 1.0f - p_.tremoloDepth * s;
      }
      for (int j = 0; j < n; ++j, ++i) {
        // There is no sustain level: a held note keeps decaying, and closing the gate only
        // switches to the release rate.
        if (age_ + j < gate_) {
          if (attacking_) {
            level_ += attackStep_;
            if (level_ >= 1.0f) {
              level_ = 1.0f;
              attacking_ = false;
            }
          } else {
            level_ *= decayCoef_;
          }
        } else {
          level_ *= releaseCoef_;
        }
        modPhase_ += modInc_;
        if (modPhase_ >= 1.0f) modPhase_ -= 1.0f;
        tinePhase_ += tineInc_;
        if (tinePhase_ >= 1.0f) tinePhase_ -= 1.0f;
        carrierPhase_ += carrierInc_;
        if (carrierPhase_ >= 1.0f) carrierPhase_ -= 1.0f;
        float ph = carrierPhase_ + index * dsp::sine01(modPhase_) + tine * dsp::sine01(tinePhase_);
        // Modulation can push the phase below zero or several cycles up; floor wraps both cases,
        // so -0.2 becomes 0.8.
        ph -= std::floor(ph);
        const float s = dsp::sine01(ph) * level_ * gain;
        left[i] += s * gl;
        right[i] += s * gr;
      }
      age_ += n;
      if (!attacking_ && level_ < kSilent) return false;
    }
    return true;
  }

 private:
  const FmPatch& p_;
  long long gate_;
  long long age_ = 0;
  float velocity_;
  float carrierInc_ = 0.0f, modInc_ = 0.0f, tineInc_ = 0.0f;
  float carrierPhase_ = 0.0f, modPhase_ = 0.0f, tinePhase_ = 0.0f;
  float attackStep_ = 0.0f, decayCoef_ = 0.0f, releaseCoef_ = 0.0f;
  float level_ = 0.0f;
  bool attacking_ = true;
};

class SweepVoice final : public Voice {
 public:
  SweepVoice(const SweepPatch& p, const Note& note, long long gateFrames, float rate,
             std::uint32_t seed)
      : p_(p),
        gate_(std::max<long long>(gateFrames, 1)),
        velocity_(note.velocity),
        noiseL_(seed | 1u),
        noiseR_((seed * 2654435761u) | 1u),
        releaseCoef_(releaseCoef(0.08f, rate)) {}

  bool render(float* left, float* right, int frames, const BlockInfo& info) override {
    const float gain = p_.gain * velocity_;
    for (int i = 0; i < frames;) {
      const int n = std::min(kControl, frames - i);
      // Progress stops at 1, so the filter rests on its target frequency during the release.
      const float x = std::min(1.0f, static_cast<float>(age_) / static_cast<float>(gate_));
      // Moves by equal ratios, which the ear hears as an even glide: from 200 to 3200 Hz the
      // halfway point is 800 Hz.
      const float cutoff = p_.fromHz * std::pow(p_.toHz / p_.fromHz, x) * info.cutoffFactor;
      filterL_.set(cutoff, p_.q, info.rate);
      filterR_.set(cutoff, p_.q, info.rate);
      for (int j = 0; j < n; ++j, ++i) {
        const long long a = age_ + j;
        if (a < gate_) {
          // The swell is quadratic, at a quarter of full level halfway through, and peaks as the
          // gate closes.
          const float u = static_cast<float>(a) / static_cast<float>(gate_);
          level_ = u * u;
        } else {
          level_ *= releaseCoef_;
        }
        left[i] += filterL_.bp(noiseL_.next()) * level_ * gain;
        right[i] += filterR_.bp(noiseR_.next()) * level_ * gain;
      }
      age_ += n;
      // The level is also near zero at the start, so the age test keeps the sweep from ending
      // before it has risen.
      if (age_ >= gate_ && level_ < kSilent) return false;
    }
    return true;
  }

 private:
  const SweepPatch& p_;
  long long gate_;
  long long age_ = 0;
  float velocity_;
  // Separate generators with differently derived seeds make the two sides differ, which spreads
  // the noise wide.
  dsp::Noise noiseL_, noiseR_;
  dsp::Svf filterL_, filterR_;
  float releaseCoef_;
  float level_ = 0.0f;
};

struct Event {
  long long frame;
  std::size_t note;  // index into song.notes
};

// One mixer channel: the live voices of a part and its strip.
struct Bus {
  // The part and automation pointers refer into the song, which must stay unchanged while
  // rendering. A null automation means a constant factor of 1.
  const Part* part = nullptr;
  std::vector<Event> events;
  // Moves forward only, so each note starts once and none starts again in the tail.
  std::size_t nextEvent = 0;
  std::vector<std::unique_ptr<Voice>> voices;
  std::vector<float> hit;  // drum parts: the pre-rendered hit
  const Automation* gain = nullptr;
  const Automation* cutoff = nullptr;
  dsp::Svf highPass[2], lowPass[2];
  float panL = 1.0f, panR = 1.0f;
  int quietBlocks = 0;
  bool muted = false;
};

// Sidechain: how far the kick holds the music down, 0..1, at a time after the kick.
float duckShape(double since, double releaseSeconds) {
  constexpr double kAttack = 0.004;  // a few milliseconds: fast, but no click
  if (since < 0.0) return 0.0f;
  if (since < kAttack) return static_cast<float>(since / kAttack);
  // The recovery is a falling parabola: with a release of 0.3 s, the hold is full at 0.004 s, a
  // quarter at 0.154 s and gone at 0.304 s.
  const double x = (since - kAttack) / releaseSeconds;
  if (x >= 1.0) return 0.0f;
  return static_cast<float>((1.0 - x) * (1.0 - x));
}

std::unique_ptr<Voice> makeVoice(const Song& song, const Bus& bus, std::size_t noteIndex,
                                 float rate) {
  const Note& note = song.notes[noteIndex];
  const Part& part = *bus.part;
  // Taking the difference of two frame positions, rather than converting the length, lets a note
  // end on the very frame where a following one begins. At least one frame keeps the gate from
  // being empty.
  const long long gate =
      std::max<long long>(1, song.frameOf(note.beat + note.length) - song.frameOf(note.beat));
  // Derived from the note's index alone, so its variations repeat on every render and do not
  // depend on other parts.
  const std::uint32_t seed = dsp::hash(static_cast<std::uint32_t>(noteIndex) * 2246822519u + 1u);
  float velocity = note.velocity;
  // Humanizing only softens: an amount of 0.2 with a hash value of 0.5 scales the velocity by 0.9.
  if (part.humanize > 0.0f) velocity *= 1.0f - part.humanize * dsp::hashUnit(seed ^ 0x5bd1e995u);
  Note n = note;
  n.velocity = velocity;
  switch (part.kind) {
    case PartKind::Drum:
      return std::make_unique<HitVoice>(bus.hit, velocity);
    case PartKind::Synth:
      return std::make_unique<SynthVoice>(part.synth, n, gate, rate, seed);
    case PartKind::Fm:
      return std::make_unique<FmVoice>(part.fm, n, gate, rate);
    case PartKind::Sweep:
      return std::make_unique<SweepVoice>(part.sweep, n, gate, rate, seed);
  }
  return nullptr;
}

// Levels the loop to the target loudness, then rounds off the few peaks above the knee so
// that none passes the ceiling. The curve has no memory, so it cannot open a seam.
void master(std::vector<float>& samples) {
  double sum = 0.0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  const double rms = std::sqrt(sum / static_cast<double>(std::max<std::size_t>(samples.size(), 1)));
  // A silent mix has no level to scale from, and the gain below would divide by zero.
  if (rms <= 0.0) return;
  const float gain = static_cast<float>(dsp::dbToGain(kTargetRmsDb) / rms);
  const float ceiling = dsp::dbToGain(kPeakCeilingDb);
  const float knee = dsp::dbToGain(kPeakCeilingDb - 3.0f);
  // Above the knee, tanh starts with slope 1, so the curve joins the straight part without a
  // corner, and it levels off at the ceiling. A peak exactly at the ceiling comes out at about
  // 0.93 of it.
  const float room = ceiling - knee;
  for (float& s : samples) {
    const float x = s * gain;
    const float a = std::fabs(x);
    s = a <= knee ? x : std::copysign(knee + room * std::tanh((a - knee) / room), x);
  }
}

}  // namespace

std::vector<float> renderSong(const Song& song, const RenderOptions& options) {
  const float rate = static_cast<float>(song.rate);
  const long long loop = song.loopFrames();
  if (loop <= 0) return {};
  // Long enough for the reverb to fall by well over 60 dB and for echoes and releases to end.
  const long long tail =
      std::min<long long>(loop, static_cast<long long>((song.reverbSeconds * 1.6f + 1.5f) * rate));
  // With 2 s of reverb the tail is 4.7 s, but never longer than one loop.
  const long long total = loop + tail;
  const double framesPerBeat = song.secondsPerBeat() * rate;
  const double loopBeats = song.beats();

  // Sized once and never resized, because drum voices hold references to the hit buffers inside.
  std::vector<Bus> buses(song.parts.size());
  for (std::size_t i = 0; i < buses.size(); ++i) {
    Bus& bus = buses[i];
    const Part& part = song.parts[i];
    bus.part = &part;
    // The mute list may be shorter than the part list; parts beyond its end are heard.
    bus.muted = i < options.muted.size() && options.muted[i];
    if (part.kind == PartKind::Drum)
      bus.hit = renderDrum(part.drum, song.rate, part.drumTune, part.drumDecay);
    // If several curves address the same target of one part, the last one wins.
    for (const Automation& a : song.automation)
      if (a.part == static_cast<int>(i))
        (a.target == Automation::Target::Gain ? bus.gain : bus.cutoff) = &a;
    for (int c = 0; c < 2; ++c) {
      if (part.highPassHz > 0.0f) bus.highPass[c].set(part.highPassHz, 0.7071f, rate);
      if (part.lowPassHz > 0.0f) bus.lowPass[c].set(part.lowPassHz, 0.7071f, rate);
    }
    panGains(part.pan, bus.panL, bus.panR);
  }
  std::vector<long long> kicks;
  for (std::size_t n = 0; n < song.notes.size(); ++n) {
    const Note& note = song.notes[n];
    const long long frame = song.frameOf(note.beat);
    // Composer::finish() refuses such notes; a song put together by hand may still hold them.
    if (note.part < 0 || static_cast<std::size_t>(note.part) >= buses.size() || frame < 0 ||
        frame >= loop || !(note.length > 0.0))
      continue;
    buses[static_cast<std::size_t>(note.part)].events.push_back(Event{frame, n});
    // Collected whether or not the part is muted, so muting the kick leaves the ducking of the
    // others in place.
    if (song.parts[static_cast<std::size_t>(note.part)].duckSource) kicks.push_back(frame);
  }
  // The cursor in the block loop relies on time order; the stable sort keeps notes on the same
  // frame in song order.
  for (Bus& bus : buses)
    std::stable_sort(bus.events.begin(), bus.events.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
  std::sort(kicks.begin(), kicks.end());
  kicks.erase(std::unique(kicks.begin(), kicks.end()), kicks.end());
  const double duckRelease = song.secondsPerBeat() * 0.6;
  // The reach covers the release plus a 10 ms margin for the attack. At 120 beats per minute that
  // is 0.3 s plus 0.01 s.
  const long long duckReach = static_cast<long long>((duckRelease + 0.01) * rate);

  dsp::Reverb reverb(song.rate, song.reverbSeconds, song.reverbDampingHz, 0.018f);
  dsp::PingPongDelay delay(song.rate, static_cast<float>(song.delayBeats * song.secondsPerBeat()),
                           song.delayFeedback);

  std::vector<float> out(static_cast<std::size_t>(loop) * 2, 0.0f);
  std::array<float, kBlock> dryL, dryR, revL, revR, delL, delR, busL, busR, duck;
  std::vector<long long> nearKicks;
  // Drum bodies and short sub notes start on a rising half-wave and leave a trace of DC; a
  // gentle high pass far below the kick removes it.
  const float dcPole = std::exp(-dsp::kTwoPi * 12.0f / rate);
  float dcInL = 0.0f, dcInR = 0.0f, dcOutL = 0.0f, dcOutR = 0.0f;

  for (long long start = 0; start < total; start += kBlock) {
    // The last block may be shorter, so the loops below use this count and not the buffer size.
    const int n = static_cast<int>(std::min<long long>(kBlock, total - start));
    dryL.fill(0.0f);
    dryR.fill(0.0f);
    revL.fill(0.0f);
    revR.fill(0.0f);
    delL.fill(0.0f);
    delR.fill(0.0f);

    // Kicks that reach into this block, unrolled from the loop so the tail sees the next pass.
    nearKicks.clear();
    // Starting one pass early puts a kick 100 frames before the loop's end at frame -100 of the
    // first block, so the head is ducked as it would be when looping.
    for (long long pass = start / loop - 1; pass <= (start + n) / loop; ++pass)
      for (long long k : kicks) {
        const long long f = k + pass * loop;
        if (f >= start - duckReach && f < start + n) nearKicks.push_back(f);
      }
    for (int j = 0; j < n; ++j) {
      float d = 0.0f;
      // Takes the strongest kick instead of the sum, so overlapping ones never push the ducking
      // beyond 1.
      for (long long f : nearKicks)
        d = std::max(d, duckShape(static_cast<double>(start + j - f) / rate, duckRelease));
      duck[static_cast<std::size_t>(j)] = d;
    }

    const double beat0 = std::fmod(static_cast<double>(start) / framesPerBeat, loopBeats);
    const double beat1 = std::fmod(static_cast<double>(start + n) / framesPerBeat, loopBeats);
    // The cutoff factor is constant within a block, so it is sampled at the middle, while gain
    // uses both ends.
    const double beatMid = std::fmod(static_cast<double>(start + n / 2) / framesPerBeat, loopBeats);

    for (Bus& bus : buses) {
      if (bus.muted) continue;
      const Part& part = *bus.part;
      busL.fill(0.0f);
      busR.fill(0.0f);
      BlockInfo info;
      info.frame = start;
      info.rate = rate;
      info.cutoffFactor = bus.cutoff ? bus.cutoff->valueAt(beatMid) : 1.0f;

      // Decided before rendering, since a voice that ends within this block has still sounded in
      // it.
      const bool sounding = !bus.voices.empty() || (bus.nextEvent < bus.events.size() &&
                                                    bus.events[bus.nextEvent].frame < start + n);
      for (std::size_t v = 0; v < bus.voices.size();) {
        if (bus.voices[v]->render(busL.data(), busR.data(), n, info)) {
          ++v;
        } else {
          // The last voice fills the gap, so the index stays put to render it next. Order does not
          // matter, as the voices are summed.
          bus.voices[v] = std::move(bus.voices.back());
          bus.voices.pop_back();
        }
      }
      // Runs after the live voices, so a new voice is not rendered twice in its first block. A
      // note at frame 1100 in a block starting at 1024 begins at offset 76 and fills the remaining
      // 436 frames.
      while (bus.nextEvent < bus.events.size() && bus.events[bus.nextEvent].frame < start + n) {
        const Event& e = bus.events[bus.nextEvent++];
        const int offset = static_cast<int>(e.frame - start);
        auto voice = makeVoice(song, bus, e.note, rate);
        BlockInfo first = info;
        first.frame = e.frame;
        if (voice->render(busL.data() + offset, busR.data() + offset, n - offset, first))
          bus.voices.push_back(std::move(voice));
      }
      // A part with nothing sounding is skipped after four quiet blocks (about 50 ms): its
      // voices ended at -80 dB, so what still rings in its filters is far below hearing.
      // The filters then restart from rest.
      if (!sounding) {
        if (++bus.quietBlocks > 4) {
          for (int ch = 0; ch < 2; ++ch) {
            bus.highPass[ch].reset();
            bus.lowPass[ch].reset();
          }
          continue;
        }
      } else {
        bus.quietBlocks = 0;
      }

      // Gain moves linearly across the block, so even a sudden change is an 11 ms ramp. At
      // the loop point the end value ramps into the start value, as it would when looping.
      const float g0 = part.gain * (bus.gain ? bus.gain->valueAt(beat0) : 1.0f);
      const float g1 = part.gain * (bus.gain ? bus.gain->valueAt(beat1) : 1.0f);
      for (int j = 0; j < n; ++j) {
        float l = busL[static_cast<std::size_t>(j)];
        float r = busR[static_cast<std::size_t>(j)];
        if (part.highPassHz > 0.0f) {
          l = bus.highPass[0].hp(l);
          r = bus.highPass[1].hp(r);
        }
        if (part.lowPassHz > 0.0f) {
          l = bus.lowPass[0].lp(l);
          r = bus.lowPass[1].lp(r);
        }
        // A part with a duck amount of 0.8 under a half-strength hold keeps 0.6 of its gain.
        const float g = (g0 + (g1 - g0) * static_cast<float>(j) / static_cast<float>(n)) *
                        (1.0f - part.duck * duck[static_cast<std::size_t>(j)]);
        l *= g * bus.panL;
        r *= g * bus.panR;
        const std::size_t jj = static_cast<std::size_t>(j);
        dryL[jj] += l;
        dryR[jj] += r;
        // Sends are taken after gain, pan and ducking, so a part that fades out fades from the
        // effects too.
        revL[jj] += l * part.reverbSend;
        revR[jj] += r * part.reverbSend;
        delL[jj] += l * part.delaySend;
        delR[jj] += r * part.delaySend;
      }
    }

    // Echoes pass through the reverb too, so they sit in the same room.
    std::array<float, kBlock> echoL{}, echoR{};
    // The delay adds to its outputs, hence the zeroed buffers. They are separate from the dry mix
    // so that the echoes alone can feed the reverb.
    delay.process(delL.data(), delR.data(), echoL.data(), echoR.data(), n);
    for (int j = 0; j < n; ++j) {
      const std::size_t jj = static_cast<std::size_t>(j);
      dryL[jj] += echoL[jj];
      dryR[jj] += echoR[jj];
      revL[jj] += 0.3f * echoL[jj];
      revR[jj] += 0.3f * echoR[jj];
    }
    // Has to follow the loop above, which adds the echoes to the reverb's input.
    reverb.process(revL.data(), revR.data(), dryL.data(), dryR.data(), n);
    for (int j = 0; j < n; ++j) {
      const std::size_t jj = static_cast<std::size_t>(j);
      // Subtracts the previous input and leaks back the previous output, so a constant offset dies
      // away. The input is saved before its slot is overwritten, as the next frame needs it.
      dcOutL = dryL[jj] - dcInL + dcPole * dcOutL;
      dcInL = dryL[jj];
      dryL[jj] = dcOutL;
      dcOutR = dryR[jj] - dcInR + dcPole * dcOutR;
      dcInR = dryR[jj];
      dryR[jj] = dcOutR;
    }

    // Fold onto the loop: the tail lands on the head.
    long long at = start % loop;
    // Adds instead of assigning, because the head already holds the first pass. The wrap may fall
    // inside a block: with a loop of 1000 frames, the block from 512 fills 512 to 999 and then 0
    // to 23.
    for (int j = 0; j < n; ++j) {
      out[static_cast<std::size_t>(at) * 2] += dryL[static_cast<std::size_t>(j)];
      out[static_cast<std::size_t>(at) * 2 + 1] += dryR[static_cast<std::size_t>(j)];
      if (++at == loop) at = 0;
    }
  }

  // Runs on the folded loop, so the loudness measured includes the tail laid over the head.
  if (options.master) master(out);
  return out;
}

}  // namespace assets::music

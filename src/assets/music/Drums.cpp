/*
 * Synthesises single drum hits as buffers of samples. renderDrum picks a recipe, which sizes its
 * buffer in seconds times decay times sample rate, then shapes noise, sines or detuned squares
 * with filters and falling envelopes. Each recipe ends in normalize, so the drums come out at the
 * same peak level and their balance has to be set by whoever plays them. Calls share no changing
 * state: oscillators, filters and noise are built afresh for every hit.
 */
#include "assets/music/Drums.h"

#include <algorithm>
#include <cmath>

#include "assets/music/Dsp.h"

namespace assets::music {
namespace {

using dsp::kTwoPi;

// Six detuned square waves a little out of tune with each other: the metallic body of
// hats and cymbals (the trick of the classic analogue drum machines).
class Metal {
 public:
  // Steps are in cycles per sample: 205.3 Hz at tune 1.7 and 44100 Hz is about 0.0079.
  Metal(float tune, float rate) {
    static constexpr float kHz[6] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
    for (int i = 0; i < 6; ++i) inc_[i] = kHz[i] * tune / rate;
  }
  float next() {
    float sum = 0.0f;
    for (int i = 0; i < 6; ++i) {
      phase_[i] += inc_[i];
      // One subtraction is enough as long as a step stays below a whole cycle.
      if (phase_[i] >= 1.0f) phase_[i] -= 1.0f;
      sum += phase_[i] < 0.5f ? 1.0f : -1.0f;
    }
    return sum / 6.0f;
  }

 private:
  float inc_[6] = {};
  float phase_[6] = {};
};

// Scales the loudest sample to 1 and leaves a silent buffer as it is. The fade covers an eighth of
// the hit, at most 256 samples, or about 6 ms at 44100 Hz. Under 8 samples there is no fade and so
// no division by zero.
void normalize(std::vector<float>& v) {
  float peak = 0.0f;
  for (float s : v) peak = std::max(peak, std::fabs(s));
  if (peak > 0.0f)
    for (float& s : v) s /= peak;
  // The last few milliseconds fade to exactly zero: a hit never ends on a step.
  const std::size_t fade = std::min<std::size_t>(v.size() / 8, 256);
  for (std::size_t i = 0; i < fade; ++i)
    v[v.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
}

std::vector<float> kick(float rate, float tune, float decay) {
  std::vector<float> out(static_cast<std::size_t>(0.42f * decay * rate));
  dsp::Noise noise(11);
  dsp::Svf clickHp;
  clickHp.set(3000.0f, 0.7071f, rate);
  // A fast sweep from a punchy 170 Hz down to a 50 Hz body: the sweep gives the attack, the
  // body sits below the band of the car engine.
  const float f0 = 170.0f * tune, f1 = 50.0f * tune;
  // tanh(1.1) is about 0.80; dividing by it brings the saturated body back to a peak of 1.
  const float norm = std::tanh(1.1f);
  float phase = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / rate;
    const float f = f1 + (f0 - f1) * std::exp(-t / 0.022f);
    // The phase is summed step by step because the pitch moves: about 94 Hz is left of the sweep
    // after 22 ms at tune 1. A sine of frequency times time would jump to wrong pitches.
    phase += f / rate;
    if (phase >= 1.0f) phase -= 1.0f;
    // A 1 ms rise avoids a step at the start. The buffer ends after about 1.9 time constants with
    // some 15 % of the level left, so the fade in normalize is what closes the hit.
    const float amp = std::min(1.0f, t / 0.001f) * std::exp(-t / (0.22f * decay));
    const float body = std::tanh(1.1f * dsp::sine01(phase) * amp) / norm;
    const float click = clickHp.hp(noise.next()) * std::exp(-t / 0.0025f) * 0.35f;
    out[i] = body + click;
  }
  normalize(out);
  return out;
}

std::vector<float> snare(float rate, float tune, float decay) {
  std::vector<float> out(static_cast<std::size_t>(0.28f * decay * rate));
  dsp::Noise noise(23);
  dsp::Svf hp, lp;
  hp.set(1200.0f, 0.7071f, rate);
  lp.set(9000.0f, 0.7071f, rate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / rate;
    // The two tones die away at fixed rates; decay stretches only the rattle and the buffer.
    const float tone = 0.5f * std::sin(kTwoPi * 185.0f * tune * t) * std::exp(-t / 0.04f) +
                       0.3f * std::sin(kTwoPi * 320.0f * tune * t) * std::exp(-t / 0.025f);
    const float rattle = lp.lp(hp.hp(noise.next())) * std::exp(-t / (0.09f * decay));
    out[i] = std::min(1.0f, t / 0.0008f) * (0.4f * tone + 0.9f * rattle);
  }
  normalize(out);
  return out;
}

std::vector<float> clap(float rate, float tune, float decay) {
  std::vector<float> out(static_cast<std::size_t>(0.35f * decay * rate));
  dsp::Noise noise(37);
  dsp::Svf bp, hp;
  bp.set(1300.0f * tune, 1.0f, rate);
  hp.set(700.0f, 0.7071f, rate);
  // Several hands a few milliseconds apart, then the room.
  static constexpr float kBursts[4] = {0.0f, 0.011f, 0.022f, 0.031f};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / rate;
    float env = 0.0f;
    // Taking the maximum instead of a sum keeps overlapping bursts from growing louder. Each has
    // dropped to about 4 % when the next begins 11 ms later.
    for (int b = 0; b < 3; ++b)
      if (t >= kBursts[b]) env = std::max(env, std::exp(-(t - kBursts[b]) / 0.0035f));
    // The fourth burst is the long tail, and the only one that decay stretches.
    if (t >= kBursts[3]) env = std::max(env, std::exp(-(t - kBursts[3]) / (0.11f * decay)));
    out[i] = hp.hp(bp.bp(noise.next())) * env * std::min(1.0f, t / 0.0005f);
  }
  normalize(out);
  return out;
}

// Serves both hats: seconds is the buffer length and tau the time constant, and both scale with
// decay.
std::vector<float> hat(float rate, float tune, float decay, float seconds, float tau) {
  std::vector<float> out(static_cast<std::size_t>(seconds * decay * rate));
  dsp::Noise noise(41);
  Metal metal(1.7f * tune, rate);
  dsp::Svf hp1, hp2, noiseHp;
  // The cap keeps the cutoff below half the sample rate: at 22050 Hz it becomes 6615. Two filters
  // in a row cut the low end more steeply than one.
  const float cut = std::min(7000.0f, rate * 0.3f);
  hp1.set(cut, 0.7071f, rate);
  hp2.set(cut, 0.7071f, rate);
  noiseHp.set(std::min(8000.0f, rate * 0.33f), 0.7071f, rate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / rate;
    const float env = std::min(1.0f, t / 0.0005f) * std::exp(-t / (tau * decay));
    out[i] = (hp2.hp(hp1.hp(metal.next())) + 0.4f * noiseHp.hp(noise.next())) * env;
  }
  normalize(out);
  return out;
}

std::vector<float> shaker(float rate, float tune, float decay) {
  std::vector<float> out(static_cast<std::size_t>(0.1f * decay * rate));
  dsp::Noise noise(53);
  dsp::Svf bp;
  bp.set(std::min(5500.0f * tune, rate * 0.4f), 1.2f, rate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / rate;
    // The 6 ms rise is far slower than in the other drums, which makes a swish instead of a
    // strike.
    const float env = std::min(1.0f, t / 0.006f) * std::exp(-t / (0.035f * decay));
    out[i] = bp.bp(noise.next()) * env;
  }
  normalize(out);
  return out;
}

// The time constants are fixed, so decay changes only the buffer length here. At decay 1 the
// slowest part has faded for seven time constants by the end.
std::vector<float> rim(float rate, float tune, float decay) {
  std::vector<float> out(static_cast<std::size_t>(0.07f * decay * rate));
  dsp::Noise noise(67);
  dsp::Svf clickHp, hp;
  clickHp.set(2000.0f, 0.7071f, rate);
  hp.set(500.0f, 0.7071f, rate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / rate;
    const float s = std::sin(kTwoPi * 1750.0f * tune * t) * std::exp(-t / 0.006f) +
                    0.8f * std::sin(kTwoPi * 820.0f * tune * t) * std::exp(-t / 0.01f) +
                    0.4f * clickHp.hp(noise.next()) * std::exp(-t / 0.002f);
    out[i] = hp.hp(s) * std::min(1.0f, t / 0.0003f);
  }
  normalize(out);
  return out;
}

std::vector<float> crash(float rate, float tune, float decay) {
  std::vector<float> out(static_cast<std::size_t>(2.2f * decay * rate));
  dsp::Noise noise(71);
  Metal metal(2.3f * tune, rate);
  dsp::Svf hp1, hp2, lp;
  hp1.set(4000.0f, 0.7071f, rate);
  hp2.set(4000.0f, 0.7071f, rate);
  lp.set(std::min(13000.0f, rate * 0.42f), 0.7071f, rate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / rate;
    const float env = std::min(1.0f, t / 0.001f) * std::exp(-t / (0.7f * decay));
    // Noise leads and the metal sits under it at 0.7, the reverse of the hats, where the noise is
    // the quieter layer.
    out[i] = lp.lp(hp2.hp(hp1.hp(noise.next() + 0.7f * metal.next()))) * env;
  }
  normalize(out);
  return out;
}

}  // namespace

// Tune scales pitches and decay scales times, with 1 as the plain drum. A kind outside the enum
// falls through to an empty buffer.
std::vector<float> renderDrum(DrumKind kind, int rateHz, float tune, float decay) {
  const float rate = static_cast<float>(rateHz);
  switch (kind) {
    case DrumKind::Kick:
      return kick(rate, tune, decay);
    case DrumKind::Snare:
      return snare(rate, tune, decay);
    case DrumKind::Clap:
      return clap(rate, tune, decay);
    case DrumKind::ClosedHat:
      return hat(rate, tune, decay, 0.09f, 0.022f);
    case DrumKind::OpenHat:
      return hat(rate, tune, decay, 0.55f, 0.16f);
    case DrumKind::Shaker:
      return shaker(rate, tune, decay);
    case DrumKind::Rim:
      return rim(rate, tune, decay);
    case DrumKind::Crash:
      return crash(rate, tune, decay);
  }
  return {};
}

}  // namespace assets::music

// Small signal-processing pieces the music renderer is built from: noise, a sine table,
// band-limited oscillators, a state-variable filter and the two send effects (a feedback
// delay network reverb and a ping-pong delay). Everything is deterministic: the same calls
// give the same samples on every run.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace assets::music::dsp {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

// Frequency of a MIDI note number (69 = A4 = 440 Hz); fractions detune.
inline float midiToHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

// Level in decibels to a linear factor.
inline float dbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

// White noise in [-1, 1) from a xorshift generator: cheap and the same on every platform.
class Noise {
 public:
  explicit Noise(std::uint32_t seed = 0x9e3779b9u) : state_(seed ? seed : 1u) {}
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }

 private:
  std::uint32_t state_;
};

// A well-mixed 32-bit hash, for per-note variations that must not depend on render order.
inline std::uint32_t hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}
// A value in [0, 1) from a hash.
inline float hashUnit(std::uint32_t x) { return static_cast<float>(hash(x) >> 8) / 16777216.0f; }

// sin(2*pi*phase) for phase in [0, 1), from a table: a third of the cost of std::sin and
// plenty for audio (the interpolation error is below -100 dB).
float sine01(float phase);

// PolyBLEP correction for a step of +2 at phase 0 (t = phase in [0, 1), dt = increment).
inline float polyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

// Band-limited sawtooth from a phase in [0, 1).
inline float sawBlep(float phase, float dt) { return 2.0f * phase - 1.0f - polyBlep(phase, dt); }

// Band-limited square from a phase in [0, 1).
inline float squareBlep(float phase, float dt) {
  float half = phase + 0.5f;
  if (half >= 1.0f) half -= 1.0f;
  return (phase < 0.5f ? 1.0f : -1.0f) + polyBlep(phase, dt) - polyBlep(half, dt);
}

// Triangle: its harmonics fall at 12 dB per octave, so the plain shape aliases too little
// to hear at the pitches we use.
inline float triangle(float phase) { return 4.0f * std::fabs(phase - 0.5f) - 1.0f; }

// Trapezoidal state-variable filter (low, band and high pass from one state). Stable under
// fast cutoff changes, which the filter envelopes rely on.
class Svf {
 public:
  void set(float cutoffHz, float q, float rate) {
    const float fc = std::fmin(std::fmax(cutoffHz, 10.0f), rate * 0.45f);
    const float g = std::tan(kPi * fc / rate);
    k_ = 1.0f / q;
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  // One step; the three outputs are read through low(), band(), high().
  void tick(float x) {
    const float v3 = x - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    low_ = v2;
    band_ = v1;
    high_ = x - k_ * v1 - v2;
  }
  float lp(float x) {
    tick(x);
    return low_;
  }
  float bp(float x) {
    tick(x);
    return band_;
  }
  float hp(float x) {
    tick(x);
    return high_;
  }
  void reset() { ic1_ = ic2_ = 0.0f; }

 private:
  float k_ = 1.4142f, a1_ = 1.0f, a2_ = 0.0f, a3_ = 0.0f;
  float ic1_ = 0.0f, ic2_ = 0.0f;
  float low_ = 0.0f, band_ = 0.0f, high_ = 0.0f;
};

// Eight-line feedback delay network with a Hadamard mix: dense, smooth tails for the cost of
// eight delay lines. Damping in each line darkens the tail as it decays.
class Reverb {
 public:
  Reverb(int rate, float decaySeconds, float dampingHz, float preDelaySeconds);
  // Adds the wet signal for the given send input to outL/outR.
  void process(const float* inL, const float* inR, float* outL, float* outR, int frames);

 private:
  static constexpr int kLines = 8;
  std::vector<float> lines_[kLines];
  int pos_[kLines] = {};
  float feedback_[kLines] = {};
  float damp_[kLines] = {};
  float dampCoef_ = 0.0f;
  std::vector<float> preL_, preR_;
  int prePos_ = 0;
  Svf inputHp_[2];
};

// Ping-pong echo: the left input echoes on the right, then back, each repeat darker and
// thinner (band-limited feedback keeps the echoes out of the low end).
class PingPongDelay {
 public:
  PingPongDelay(int rate, float delaySeconds, float feedback);
  void process(const float* inL, const float* inR, float* outL, float* outR, int frames);

 private:
  std::vector<float> left_, right_;
  int pos_ = 0;
  float feedback_;
  Svf lowCut_[2], highCut_[2];
};

}  // namespace assets::music::dsp

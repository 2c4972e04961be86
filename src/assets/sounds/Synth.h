// Small DSP building blocks for the game's synthesized sounds: a seeded random source, noise
// colours, filters, oscillators, envelopes, a small reverb and the buffer tools that finish a
// clip (DC removal, fades, seamless loop points, peak normalisation).
//
// Everything works on mono float buffers at kRate. Loops are built circularly: events that run
// past the end wrap to the start and filters run twice round the buffer, so the last sample
// leads into the first exactly as any two neighbours do.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace assets::sounds {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Buffer = std::vector<float>;

// Samples in `seconds` at kRate, rounded.
std::size_t samplesFor(double seconds);
inline double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

// splitmix64: tiny, fast and good enough for audio; every clip seeds its own, so builds repeat.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  double uniform();  // [0, 1)
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  double bipolar() { return 2.0 * uniform() - 1.0; }  // [-1, 1)
  int below(int n);                                     // [0, n), 0 for n <= 0
  // Roughly normal (sum of four uniforms), unit variance.
  double gauss();
  float white() { return static_cast<float>(bipolar()); }

 private:
  std::uint64_t state_;
};

// Pink (-3 dB/octave) noise, Paul Kellet's filter; about unit peak.
class PinkNoise {
 public:
  float next(Rng& rng);

 private:
  float b_[7] = {};
};

// Brown (-6 dB/octave) noise: a leaky integrator of white noise (the leak keeps it centred).
class BrownNoise {
 public:
  float next(Rng& rng);

 private:
  float y_ = 0.0f;
};

// One-pole lowpass; hp() gives the complementary highpass.
class OnePole {
 public:
  OnePole() = default;
  explicit OnePole(double hz) { setCutoff(hz); }
  void setCutoff(double hz);
  float lp(float x) {
    z_ += a_ * (x - z_);
    return z_;
  }
  float hp(float x) { return x - lp(x); }

 private:
  float a_ = 1.0f;
  float z_ = 0.0f;
};

// RBJ cookbook biquad, transposed direct form II. The bandpass has 0 dB gain at its centre.
class Biquad {
 public:
  enum class Type { Lowpass, Highpass, Bandpass, Peak };
  Biquad() = default;
  Biquad(Type type, double hz, double q, double gainDb = 0.0) { set(type, hz, q, gainDb); }
  // Changes the response and keeps the state, so sweeping it does not click.
  void set(Type type, double hz, double q, double gainDb = 0.0);
  float process(float x) {
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
  }
  void reset() { z1_ = z2_ = 0.0; }

 private:
  double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
  double z1_ = 0.0, z2_ = 0.0;
};

// A value that wanders smoothly in [-1, 1], with a new random target every 1/rateHz seconds
// (smoothstep interpolation): jitter for pitch, amplitude and filter sweeps.
class Wander {
 public:
  Wander(Rng& rng, double rateHz);
  float next();

 private:
  Rng* rng_;
  double step_;
  double t_ = 0.0;
  float from_ = 0.0f;
  float to_ = 0.0f;
};

// Band-limited waveforms from a phase in [0, 1) and its increment per sample.
float polyBlep(double phase, double dt);
inline float sawWave(double phase, double dt) {
  return static_cast<float>(2.0 * phase - 1.0) - polyBlep(phase, dt);
}
float pulseWave(double phase, double dt, double duty);
inline float sineWave(double phase) { return static_cast<float>(std::sin(kTwoPi * phase)); }

// Phase accumulator for swept oscillators.
class Phasor {
 public:
  explicit Phasor(double phase = 0.0) : phase_(phase) {}
  // Current phase, then moves on by hz / kRate.
  double step(double hz) {
    const double p = phase_;
    phase_ += hz / kRate;
    phase_ -= std::floor(phase_);
    return p;
  }

 private:
  double phase_;
};

// An exponentially decaying sinusoid advanced by one complex multiply per sample: the cheap
// way to render many short resonant pulses (exhaust pulses, metal partials, drops).
class DampedSine {
 public:
  // Starts `t0` seconds into the sound (t0 >= 0): amplitude, frequency, decay time constant.
  DampedSine(double amplitude, double hz, double tau, double phase = 0.0, double t0 = 0.0);
  float next() {
    const float v = static_cast<float>(z_.imag());
    z_ *= r_;
    return v;
  }
  double magnitude() const { return std::abs(z_); }

 private:
  std::complex<double> z_;
  std::complex<double> r_;
};

// A decaying sinusoid whose frequency rises (or falls) linearly: drops and bubbles.
class DampedChirp {
 public:
  DampedChirp(double amplitude, double hz, double hzPerSecond, double tau);
  float next() {
    const float v = static_cast<float>(z_.imag());
    z_ *= step_;
    step_ *= turn_;
    return v;
  }

 private:
  std::complex<double> z_;
  std::complex<double> step_;
  std::complex<double> turn_;
};

// Envelope shapes of time in seconds.
inline float expDecay(double t, double tau) {
  return t < 0.0 ? 0.0f : static_cast<float>(std::exp(-t / tau));
}
// Raised-cosine ramp 0 -> 1 over [t0, t1].
float smoothRamp(double t, double t0, double t1);
// Quick rise over `attack`, then exponential decay with time constant `tau`.
float attackDecay(double t, double attack, double tau);
// Rise over `attack`, hold to `release` and fall over `fall` (all raised-cosine).
float trapezoid(double t, double attack, double release, double fall);

// Soft saturation normalised so that drive only changes the shape: +-1 stays +-1.
inline float softClip(float x, float drive) { return std::tanh(drive * x) / std::tanh(drive); }

// A small Schroeder reverb (parallel damped combs into series allpasses); process() returns
// only the wet signal. `size` scales the delays (1 is a small hall), `feedback` < 1.
class Reverb {
 public:
  Reverb(double size, double feedback, double damping);
  float process(float x);

 private:
  struct Line {
    std::vector<float> data;
    std::size_t pos = 0;
    float store = 0.0f;
  };
  Line combs_[6];
  Line allpasses_[3];
  float feedback_;
  float damping_;
};

// ---- Buffer tools ----

// Adds v at index i when it is inside the buffer.
inline void addAt(Buffer& b, std::ptrdiff_t i, float v) {
  if (i >= 0 && static_cast<std::size_t>(i) < b.size()) b[static_cast<std::size_t>(i)] += v;
}
// Adds v at index i taken round the buffer (for loops).
inline void addWrapped(Buffer& b, std::ptrdiff_t i, float v) {
  const auto n = static_cast<std::ptrdiff_t>(b.size());
  i %= n;
  if (i < 0) i += n;
  b[static_cast<std::size_t>(i)] += v;
}
// dst[offset + i] += gain * src[i], growing dst when src runs past its end.
void mixInto(Buffer& dst, const Buffer& src, std::size_t offset, float gain);
float peakOf(const Buffer& b);
double meanOf(const Buffer& b);
double rmsOf(const Buffer& b, std::size_t from, std::size_t count);
void scale(Buffer& b, float gain);
void removeMean(Buffer& b);
// Scales to the given peak level.
void normalizePeak(Buffer& b, double peakDb);
// Raised-cosine fades at both ends: the first and last samples become exactly zero.
void fadeEdges(Buffer& b, double inSeconds, double outSeconds);
void saturate(Buffer& b, float drive);

// Runs a per-sample filter round a loop: once to settle its state on the end of the buffer,
// then again writing the output, so the filtered loop is still seamless.
template <class Fn>
void filterCircular(Buffer& b, Fn&& fn) {
  for (float x : b) (void)fn(x);
  for (float& x : b) x = fn(x);
}
// Runs a per-sample filter once from the start (one-shots).
template <class Fn>
void filterOnce(Buffer& b, Fn&& fn) {
  for (float& x : b) x = fn(x);
}

// Turns a circular buffer so that it begins at a zero crossing in its quietest stretch: the
// loop stays the same, and a loop that is also played once starts and ends without a click.
void rotateToQuietPoint(Buffer& b);

// The last steps of every clip. One-shots: highpass below 30 Hz, fades, peak level. Loops: DC
// removal round the loop, start at a quiet point, peak level.
void finishOneShot(Buffer& b, double peakDb = -1.0, double fadeIn = 0.002, double fadeOut = 0.03);
void finishLoop(Buffer& b, double peakDb = -3.0);

}  // namespace assets::sounds

/*
 * Generates and shapes sound one sample at a time, then finishes whole buffers into clips. Noise,
 * oscillators and envelopes supply values that filters and the reverb colour; each of those
 * objects carries its own state, so its calls must follow sample order. The buffer tools work in
 * place, and finishOneShot() and finishLoop() chain them in an order that matters. Random values
 * come from the Rng the caller passes in, so a fixed seed and a fixed call order repeat the same
 * sound.
 */
#include "assets/sounds/Synth.h"

#include <algorithm>

namespace assets::sounds {

// Rounds to the nearest sample: 0.002 s is 88.2, so 88. Negative times must stop here, as they
// can't be represented in size_t.
std::size_t samplesFor(double seconds) {
  return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::lround(seconds * kRate));
}

// ---- Random ----

std::uint64_t Rng::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and multiplies by 2^-53. The largest
// result is (2^53 - 1) / 2^53, so 1.0 is never returned.
double Rng::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

int Rng::below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

// Subtracting 2 centres the sum on zero. The result is bounded, unlike a true normal: at most 2 *
// 1.732, about 3.46, either way.
double Rng::gauss() {
  // Four uniforms have variance 4/12; scale to 1.
  return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508075688772;
}

float PinkNoise::next(Rng& rng) {
  const float w = rng.white();
  b_[0] = 0.99886f * b_[0] + w * 0.0555179f;
  b_[1] = 0.99332f * b_[1] + w * 0.0750759f;
  b_[2] = 0.96900f * b_[2] + w * 0.1538520f;
  b_[3] = 0.86650f * b_[3] + w * 0.3104856f;
  b_[4] = 0.55000f * b_[4] + w * 0.5329522f;
  b_[5] = -0.7616f * b_[5] - w * 0.0168980f;
  const float pink = b_[0] + b_[1] + b_[2] + b_[3] + b_[4] + b_[5] + b_[6] + w * 0.5362f;
  // Set after the sum, so this term adds the previous sample's white noise; moving it up would
  // remove that one-sample delay.
  b_[6] = w * 0.115926f;
  return pink * 0.2f;
}

float BrownNoise::next(Rng& rng) {
  y_ = 0.997f * y_ + 0.1f * rng.white();
  return y_ * 0.5f;
}

// ---- Filters ----

void OnePole::setCutoff(double hz) {
  // The floor of 1 Hz keeps the coefficient above zero, so the filter still follows its input. At
  // 1000 Hz it is 1 - exp(-0.1425), about 0.133.
  a_ = static_cast<float>(1.0 - std::exp(-kTwoPi * std::max(hz, 1.0) / kRate));
}

void Biquad::set(Type type, double hz, double q, double gainDb) {
  // The upper limit, 19845 Hz, stays below half the sample rate, where sin(w) and with it alpha
  // would reach zero. The floor on q prevents a division by zero.
  hz = std::clamp(hz, 10.0, 0.45 * kRate);
  q = std::max(q, 0.05);
  const double w = kTwoPi * hz / kRate;
  const double cw = std::cos(w);
  const double alpha = std::sin(w) / (2.0 * q);
  double b0 = 0.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
  switch (type) {
    case Type::Lowpass:
      b0 = (1.0 - cw) / 2.0;
      b1 = 1.0 - cw;
      b2 = b0;
      a0 = 1.0 + alpha;
      a1 = -2.0 * cw;
      a2 = 1.0 - alpha;
      break;
    case Type::Highpass:
      b0 = (1.0 + cw) / 2.0;
      b1 = -(1.0 + cw);
      b2 = b0;
      a0 = 1.0 + alpha;
      a1 = -2.0 * cw;
      a2 = 1.0 - alpha;
      break;
    case Type::Bandpass:
      b0 = alpha;
      b1 = 0.0;
      b2 = -alpha;
      a0 = 1.0 + alpha;
      a1 = -2.0 * cw;
      a2 = 1.0 - alpha;
      break;
    case Type::Peak: {
      // Dividing by 40 gives the square root of the wanted gain, because the numerator multiplies
      // alpha by it and the denominator divides by it. For 6 dB, a is 1.41 and the gain at the
      // centre is a * a, about 2.
      const double a = std::pow(10.0, gainDb / 40.0);
      b0 = 1.0 + alpha * a;
      b1 = -2.0 * cw;
      b2 = 1.0 - alpha * a;
      a0 = 1.0 + alpha / a;
      a1 = -2.0 * cw;
      a2 = 1.0 - alpha / a;
      break;
    }
  }
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = a1 / a0;
  a2_ = a2 / a0;
}

// Keeps a pointer to the generator, which must outlive this object. Later targets are drawn from
// it too, so they interleave with its other users' draws.
Wander::Wander(Rng& rng, double rateHz) : rng_(&rng), step_(rateHz / kRate) {
  from_ = rng.white();
  to_ = rng.white();
}

float Wander::next() {
  const double k = t_ * t_ * (3.0 - 2.0 * t_);
  const float v = from_ + static_cast<float>(k) * (to_ - from_);
  t_ += step_;
  if (t_ >= 1.0) {
    // Keeping the remainder holds the average rate exact. One subtraction is enough only while
    // rateHz is no higher than kRate.
    t_ -= 1.0;
    from_ = to_;
    to_ = rng_->white();
  }
  return v;
}

// ---- Oscillators ----

float polyBlep(double t, double dt) {
  // Returns a correction within one sample of the wrap and zero elsewhere: it climbs to +1 just
  // before the wrap and restarts from -1 after it. With phase 0.005 and dt 0.01, t becomes 0.5 and
  // the result is -0.25. dt must stay below 0.5 or the two zones overlap.
  if (t < dt) {
    t /= dt;
    return static_cast<float>(t + t - t * t - 1.0);
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return static_cast<float>(t * t + t + t + 1.0);
  }
  return 0.0f;
}

float pulseWave(double phase, double dt, double duty) {
  float v = phase < duty ? 1.0f : -1.0f;
  v += polyBlep(phase, dt);
  // Moves the falling edge at duty to phase 0, so the same correction fits it with the opposite
  // sign.
  double shifted = phase + 1.0 - duty;
  shifted -= std::floor(shifted);
  v -= polyBlep(shifted, dt);
  // Removes the wave's mean. At duty 0.25 the mean is -0.5, so the levels become 1.5 and -0.5.
  return v - static_cast<float>(2.0 * duty - 1.0);
}

// The starting point is computed directly for t0, so a pulse that begins between two samples keeps
// its exact phase and level. tau must be above zero.
DampedSine::DampedSine(double amplitude, double hz, double tau, double phase, double t0) {
  const double w = kTwoPi * hz;
  z_ = std::polar(amplitude * std::exp(-t0 / tau), w * t0 + phase);
  r_ = std::polar(std::exp(-1.0 / (tau * kRate)), w / kRate);
}

DampedChirp::DampedChirp(double amplitude, double hz, double hzPerSecond, double tau)
    : z_(amplitude, 0.0) {
  // Multiplying by step_ advances the phase by the current frequency; turn_ raises that
  // frequency by a fixed amount each sample.
  const double decay = std::exp(-1.0 / (tau * kRate));
  step_ = std::polar(decay, kTwoPi * hz / kRate);
  // Divided by kRate twice: once for phase per sample, once for the frequency change per sample.
  // 44100 Hz per second thus adds 1 Hz each sample. Its magnitude is 1, so the decay in step_
  // stays constant.
  turn_ = std::polar(1.0, kTwoPi * hzPerSecond / (static_cast<double>(kRate) * kRate));
}

// ---- Envelopes ----

float smoothRamp(double t, double t0, double t1) {
  // These two tests also cover a ramp of no length: when t1 <= t0 one of them returns, and the
  // division below is never reached.
  if (t <= t0) return 0.0f;
  if (t >= t1) return 1.0f;
  return static_cast<float>(0.5 - 0.5 * std::cos(kPi * (t - t0) / (t1 - t0)));
}

float attackDecay(double t, double attack, double tau) {
  if (t <= 0.0) return 0.0f;
  if (t < attack) return smoothRamp(t, 0.0, attack);
  return static_cast<float>(std::exp(-(t - attack) / tau));
}

// release is a point in time but fall is a duration: release 0.3 and fall 0.05 reach zero at 0.35.
float trapezoid(double t, double attack, double release, double fall) {
  if (t <= 0.0) return 0.0f;
  if (t < attack) return smoothRamp(t, 0.0, attack);
  if (t < release) return 1.0f;
  return 1.0f - smoothRamp(t, release, release + fall);
}

// ---- Reverb ----

Reverb::Reverb(double size, double feedback, double damping)
    : feedback_(static_cast<float>(feedback)), damping_(static_cast<float>(damping)) {
  // Delay lengths in samples at size 1; 1116 is about 25 ms. They differ so that the echoes don't
  // pile up together. The minimum of 8 keeps each line non-empty, as process() indexes it
  // unchecked.
  static constexpr int kComb[6] = {1116, 1188, 1277, 1356, 1422, 1557};
  static constexpr int kAllpass[3] = {556, 441, 341};
  for (int i = 0; i < 6; ++i)
    combs_[i].data.assign(static_cast<std::size_t>(std::max(8.0, kComb[i] * size)), 0.0f);
  for (int i = 0; i < 3; ++i)
    allpasses_[i].data.assign(static_cast<std::size_t>(std::max(8.0, kAllpass[i] * size)), 0.0f);
}

float Reverb::process(float x) {
  const float in = x * 0.15f;
  float out = 0.0f;
  for (Line& c : combs_) {
    const float y = c.data[c.pos];
    // A lowpass inside the feedback path, so high frequencies fade faster with each pass. Damping
    // 0 turns it off.
    c.store = y * (1.0f - damping_) + c.store * damping_;
    c.data[c.pos] = in + c.store * feedback_;
    if (++c.pos == c.data.size()) c.pos = 0;
    out += y;
  }
  for (Line& a : allpasses_) {
    const float buf = a.data[a.pos];
    const float y = buf - out;
    a.data[a.pos] = out + buf * 0.5f;
    if (++a.pos == a.data.size()) a.pos = 0;
    out = y;
  }
  return out;
}

// ---- Buffer tools ----

void mixInto(Buffer& dst, const Buffer& src, std::size_t offset, float gain) {
  if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
  for (std::size_t i = 0; i < src.size(); ++i) dst[offset + i] += gain * src[i];
}

float peakOf(const Buffer& b) {
  float p = 0.0f;
  for (float x : b) p = std::max(p, std::fabs(x));
  return p;
}

double meanOf(const Buffer& b) {
  if (b.empty()) return 0.0;
  double s = 0.0;
  for (float x : b) s += x;
  return s / static_cast<double>(b.size());
}

double rmsOf(const Buffer& b, std::size_t from, std::size_t count) {
  if (from >= b.size()) return 0.0;
  // Compares with what is left after from, because from + count could overflow for a huge count.
  count = std::min(count, b.size() - from);
  if (count == 0) return 0.0;
  double s = 0.0;
  for (std::size_t i = from; i < from + count; ++i) s += static_cast<double>(b[i]) * b[i];
  return std::sqrt(s / static_cast<double>(count));
}

void scale(Buffer& b, float gain) {
  for (float& x : b) x *= gain;
}

void removeMean(Buffer& b) {
  const auto m = static_cast<float>(meanOf(b));
  for (float& x : b) x -= m;
}

void normalizePeak(Buffer& b, double peakDb) {
  const float p = peakOf(b);
  // A silent buffer has no peak to divide by and stays as it is.
  if (p > 0.0f) scale(b, static_cast<float>(dbToGain(peakDb)) / p);
}

void fadeEdges(Buffer& b, double inSeconds, double outSeconds) {
  const std::size_t n = b.size();
  if (n == 0) return;
  // At least one sample is faded even for a time of zero, which is what makes the edge sample
  // exactly zero.
  const std::size_t fin = std::min(std::max<std::size_t>(samplesFor(inSeconds), 1), n);
  const std::size_t fout = std::min(std::max<std::size_t>(samplesFor(outSeconds), 1), n);
  for (std::size_t i = 0; i < fin; ++i)
    b[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / fin));
  for (std::size_t i = 0; i < fout; ++i)
    b[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / fout));
}

void saturate(Buffer& b, float drive) {
  const float p = peakOf(b);
  if (p <= 0.0f) return;
  // Dividing by the peak makes drive act alike at every level, but the original level is lost: the
  // result peaks at 1. drive must not be zero, since softClip() divides by tanh(drive).
  for (float& x : b) x = softClip(x / p, drive);
}

void rotateToQuietPoint(Buffer& b) {
  const std::size_t n = b.size();
  if (n < 16) return;
  // Circular running energy of a window centred on each index.
  const std::size_t w = std::clamp<std::size_t>(n / 16, 4, 512);
  const std::size_t half = w / 2;
  double e = 0.0;
  for (std::size_t k = 0; k < w; ++k) {
    const float x = b[(k + n - half) % n];
    e += static_cast<double>(x) * x;
  }
  // Best: two neighbours close to zero in a quiet stretch. For steady tones the level is the
  // same everywhere and the pair decides; for noise and ticks the quiet stretch does.
  double best = 1e30;
  std::size_t cut = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Rounding in the running sum can push e slightly below zero, which sqrt would turn into NaN.
    const double rms = std::sqrt(std::max(e, 0.0) / static_cast<double>(w));
    // b[i] and the sample before it become the first and last samples after the rotation, so both
    // must be small.
    const double score = std::fabs(b[i]) + std::fabs(b[(i + n - 1) % n]) + 0.1 * rms;
    if (score < best) {
      best = score;
      cut = i;
    }
    const float out = b[(i + n - half) % n];
    const float in = b[(i + w - half) % n];
    // Slides the window one step: the sample at i - half leaves and the one at i + w - half
    // enters.
    e += static_cast<double>(in) * in - static_cast<double>(out) * out;
  }
  std::rotate(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(cut), b.end());
}

void finishOneShot(Buffer& b, double peakDb, double fadeIn, double fadeOut) {
  // Below 30 Hz a one-shot only wastes headroom (loops keep more: the diesel fires at 36 Hz).
  Biquad hp(Biquad::Type::Highpass, 30.0, 0.707);
  filterOnce(b, [&](float x) { return hp.process(x); });
  // Must come before the fades, since subtracting a mean afterwards would lift the zeroed edges.
  // Peak scaling goes last because the earlier steps change the peak, and it keeps zeros at zero.
  removeMean(b);
  fadeEdges(b, fadeIn, fadeOut);
  normalizePeak(b, peakDb);
}

void finishLoop(Buffer& b, double peakDb) {
  Biquad hp(Biquad::Type::Highpass, 18.0, 0.707);
  filterCircular(b, [&](float x) { return hp.process(x); });
  removeMean(b);
  // Follows the mean removal, as an offset would move the zero crossings it looks for. There are
  // no fades here: they would be heard as a dip on each repeat.
  rotateToQuietPoint(b);
  normalizePeak(b, peakDb);
}

}  // namespace assets::sounds

// Tyre skids, crashes and small hits.
#include <algorithm>

#include "assets/sounds/Recipes.h"

namespace assets::sounds::recipes {
namespace {

// Adds a decaying resonance (one metal partial, a glass tinkle) starting at `start` seconds.
void addMode(Buffer& b, double start, double amplitude, double hz, double tau) {
  const auto first = static_cast<std::ptrdiff_t>(std::ceil(start * kRate));
  const double t0 = static_cast<double>(first) / kRate - start;
  DampedSine s(amplitude, hz, tau, 0.0, t0);
  const auto len = static_cast<std::ptrdiff_t>(std::min(5.0 * tau, 3.0) * kRate);
  for (std::ptrdiff_t i = 0; i < len; ++i) {
    const std::ptrdiff_t at = first + i;
    if (at >= static_cast<std::ptrdiff_t>(b.size())) break;
    addAt(b, at, s.next());
  }
}

// Adds a burst of band-passed noise: `length` seconds, a quick rise then a decay of `tau`.
void addGrain(Buffer& b, Rng& rng, double start, double amplitude, double hz, double q,
              double length, double tau) {
  Biquad band(Biquad::Type::Bandpass, hz, q);
  const auto first = static_cast<std::ptrdiff_t>(start * kRate);
  const auto len = static_cast<std::ptrdiff_t>(length * kRate);
  for (std::ptrdiff_t i = 0; i < len; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float env = attackDecay(t, 0.001, tau) * (1.0f - smoothRamp(t, 0.7 * length, length));
    addAt(b, first + i, static_cast<float>(amplitude) * env * band.process(rng.white()));
  }
}

}  // namespace

Buffer skid(int n) {
  // Tyre squeal: a stick-slip tone that wanders in pitch, a weaker inharmonic partner, noise
  // in the same band and some rolling roar. 1 and 2 are spin-ups at launch, 3 a slide.
  struct Design {
    std::uint64_t seed;
    double seconds, fromHz, toHz, hold;
  };
  static constexpr Design kDesigns[] = {
      {0x5C1D1, 1.5, 930.0, 1100.0, 1.05},
      {0x5C1D2, 1.3, 1040.0, 1190.0, 0.85},
      {0x5C1D3, 1.0, 1180.0, 880.0, 0.6},
  };
  const Design& d = kDesigns[(n >= 1 && n <= 3) ? n - 1 : 0];
  Rng rng(d.seed);
  const std::size_t len = samplesFor(d.seconds);
  Buffer b(len);
  Wander slow(rng, 7.0), fast(rng, 31.0), grip(rng, 55.0), partner(rng, 11.0);
  Phasor tone, tone2;
  Biquad band, hiss(Biquad::Type::Bandpass, 2600.0, 0.7);
  Biquad roar(Biquad::Type::Lowpass, 320.0, 0.7);
  BrownNoise brown;
  for (std::size_t i = 0; i < len; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double glide = smoothRamp(t, 0.0, d.seconds * 0.8);
    const double f = (d.fromHz + (d.toHz - d.fromHz) * glide) * (1.0 + 0.03 * slow.next() + 0.008 * fast.next());
    if (i % 32 == 0) band.set(Biquad::Type::Bandpass, f, 7.0);
    const double p = tone.step(f);
    const float squeal = sineWave(p) + 0.35f * sineWave(2.0 * p) + 0.12f * sineWave(3.0 * p);
    const float second = 0.3f * sineWave(tone2.step(f * 1.51 * (1.0 + 0.01 * partner.next())));
    const float stick = 1.0f - 0.35f * (0.5f + 0.5f * grip.next());
    const float w = rng.white();
    const float env = trapezoid(t, 0.05, d.hold, d.seconds - d.hold);
    b[i] = env * (0.6f * stick * softClip(0.8f * (squeal + second), 1.5f) + 1.4f * band.process(w) +
                  0.12f * hiss.process(w) + 0.5f * roar.process(brown.next(rng)));
  }
  Biquad top(Biquad::Type::Lowpass, 9000.0, 0.707);
  filterOnce(b, [&](float x) { return top.process(x); });
  finishOneShot(b, -1.0, 0.01, 0.1);
  return b;
}

Buffer crash(int n) {
  // A heavy crunch: a low body thump per impact, crumpling metal (noise grains), a ringing
  // panel (inharmonic partials), breaking glass (a bright burst, then tinkles settling) and
  // dragging debris, in a little outdoor reverb.
  struct Design {
    std::uint64_t seed;
    double seconds;
    int impacts;
    double at[3];
    double gain[3];
    double metalHz, glass, scrape;
  };
  static constexpr Design kDesigns[] = {
      {0xC4A5E1, 2.2, 1, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, 210.0, 1.0, 0.35},
      {0xC4A5E2, 2.4, 2, {0.0, 0.3, 0.0}, {1.0, 0.7, 0.0}, 265.0, 0.7, 0.55},
      {0xC4A5E3, 2.6, 3, {0.0, 0.13, 0.48}, {1.0, 0.55, 0.45}, 170.0, 1.25, 0.8},
  };
  const Design& d = kDesigns[(n >= 1 && n <= 3) ? n - 1 : 0];
  Rng rng(d.seed);
  const std::size_t len = samplesFor(d.seconds);
  Buffer b(len, 0.0f);

  static constexpr double kRatio[] = {1.0, 2.17, 3.41, 4.93, 6.62, 8.9};
  static constexpr double kAmp[] = {0.5, 0.42, 0.33, 0.25, 0.18, 0.12};
  static constexpr double kTau[] = {0.6, 0.45, 0.35, 0.27, 0.2, 0.14};
  for (int k = 0; k < d.impacts; ++k) {
    const double at = d.at[k];
    const double g = d.gain[k];
    // Body thump with a falling pitch and a low noise push.
    {
      Phasor ph;
      BrownNoise brown;
      Biquad low(Biquad::Type::Lowpass, 260.0, 0.7);
      const auto start = samplesFor(at);
      for (std::size_t i = start; i < len; ++i) {
        const double t = static_cast<double>(i - start) / kRate;
        if (t > 0.8) break;
        const double f = 42.0 + 80.0 * std::exp(-t / 0.06);
        b[i] += static_cast<float>(g) * (sineWave(ph.step(f)) * attackDecay(t, 0.002, 0.15) +
                                         3.0f * low.process(brown.next(rng)) * attackDecay(t, 0.002, 0.09));
      }
    }
    // Crumpling sheet metal.
    const int grains = static_cast<int>(16 * g) + 4;
    for (int i = 0; i < grains; ++i) {
      const double dt = -0.12 * std::log(1.0 - rng.uniform() * 0.95);
      const double amp = g * rng.range(0.4, 1.0) * std::exp(-dt / 0.25);
      addGrain(b, rng, at + dt, amp, rng.range(300.0, 2800.0), rng.range(1.2, 3.0),
               rng.range(0.02, 0.08), rng.range(0.008, 0.03));
    }
    // The panel rings, each partial as a slightly detuned pair so that it shimmers.
    const double base = d.metalHz * (1.0 + 0.04 * k);
    for (int m = 0; m < 6; ++m) {
      const double hz = base * kRatio[m] * (1.0 + 0.01 * rng.gauss());
      const double tau = kTau[m] * rng.range(0.8, 1.2) * (k == 0 ? 1.0 : 0.7);
      addMode(b, at, 0.3 * g * kAmp[m], hz, tau);
      addMode(b, at, 0.2 * g * kAmp[m], hz * 1.004, tau);
    }
  }

  // Glass: the break, then pieces falling and settling.
  {
    Biquad bright(Biquad::Type::Highpass, 3500.0, 0.7);
    const auto start = samplesFor(0.012);
    for (std::size_t i = start; i < std::min(len, start + samplesFor(0.5)); ++i) {
      const double t = static_cast<double>(i - start) / kRate;
      b[i] += static_cast<float>(0.55 * d.glass) * bright.process(rng.white()) * attackDecay(t, 0.001, 0.07);
    }
    const int tinkles = static_cast<int>(90 * d.glass);
    for (int i = 0; i < tinkles; ++i) {
      const double at = 0.02 + -0.28 * std::log(1.0 - rng.uniform() * 0.97);
      if (at > d.seconds - 0.4) continue;
      const double amp = d.glass * rng.range(0.03, 0.2) * std::exp(-at / 0.6);
      const double hz = rng.range(2800.0, 6500.0);
      const double tau = rng.range(0.008, 0.045);
      addMode(b, at, amp, hz, tau);
      addMode(b, at, 0.6 * amp, hz * 1.58, tau * 0.7);
      addMode(b, at, 0.3 * amp, hz * 2.31, tau * 0.5);
    }
  }

  // Debris dragging and settling.
  {
    PinkNoise pink;
    Biquad band(Biquad::Type::Bandpass, 1700.0, 0.8);
    Wander rough(rng, 25.0);
    for (std::size_t i = 0; i < len; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const float env = smoothRamp(t, 0.05, 0.25) * expDecay(t, 0.55);
      b[i] += static_cast<float>(0.7 * d.scrape) * env * (0.6f + 0.4f * rough.next()) * band.process(pink.next(rng));
    }
  }

  saturate(b, 1.6f);
  Reverb room(0.9, 0.72, 0.35);
  for (float& x : b) x += 0.22f * room.process(x);
  finishOneShot(b, -1.0, 0.001, 0.2);
  return b;
}

Buffer hit(int n) {
  // A short thud with a metallic ring: a falling low sine, a click, a dull noise push and a
  // few panel partials, plus a little rattle.
  struct Design {
    std::uint64_t seed;
    double thumpHz, metalHz, ring;
  };
  static constexpr Design kDesigns[] = {
      {0x417A1, 140.0, 520.0, 0.5},
      {0x417A2, 110.0, 380.0, 0.4},
      {0x417A3, 170.0, 690.0, 0.6},
      {0x417A4, 95.0, 300.0, 0.35},
  };
  const Design& d = kDesigns[(n >= 1 && n <= 4) ? n - 1 : 0];
  Rng rng(d.seed);
  const std::size_t len = samplesFor(0.42);
  Buffer b(len, 0.0f);
  Phasor ph;
  Biquad clickHp(Biquad::Type::Highpass, 1500.0, 0.7);
  Biquad dull(Biquad::Type::Lowpass, 600.0, 0.7);
  PinkNoise pink;
  for (std::size_t i = 0; i < len; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = d.thumpHz * (0.6 + 0.4 * std::exp(-t / 0.03));
    const float w = rng.white();
    b[i] = sineWave(ph.step(f)) * attackDecay(t, 0.001, 0.05) + 0.6f * clickHp.process(w) * expDecay(t, 0.0015) +
           1.2f * dull.process(pink.next(rng)) * attackDecay(t, 0.001, 0.03);
  }
  static constexpr double kRatio[] = {1.0, 1.59, 2.14, 2.95, 3.87};
  static constexpr double kAmp[] = {0.5, 0.35, 0.3, 0.2, 0.15};
  static constexpr double kTau[] = {0.15, 0.11, 0.085, 0.065, 0.05};
  for (int m = 0; m < 5; ++m)
    addMode(b, 0.0, d.ring * kAmp[m], d.metalHz * kRatio[m] * (1.0 + 0.01 * rng.gauss()), kTau[m]);
  const int rattles = 3 + rng.below(3);
  for (int i = 0; i < rattles; ++i)
    addGrain(b, rng, rng.range(0.03, 0.15), rng.range(0.05, 0.15), rng.range(2000.0, 4000.0), 3.0,
             0.012, 0.004);
  finishOneShot(b, -1.0, 0.001, 0.06);
  return b;
}

}  // namespace assets::sounds::recipes

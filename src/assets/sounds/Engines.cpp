// Engine loops and the exhaust/turbo one-shots.
//
// An engine is a train of exhaust pulses, one per firing: a low pressure thump, a ring at the
// exhaust pipe's resonance, a short rasp and a burst of combustion noise. Small differences
// between cylinders (and, on a cross-plane V8, between the two banks) give the firing-order
// sub-harmonics that make it lope instead of hum; per-firing jitter keeps it from sounding
// like an oscillator. The loop holds a whole number of engine cycles and is rendered round
// the buffer, so it repeats seamlessly. The game plays it at pitch 1 (idle-ish) up to about
// 2.1 at the red line, so nothing in it may be thin or high enough to turn into a whine there.
#include <algorithm>

#include "assets/sounds/Recipes.h"

namespace assets::sounds::recipes {
namespace {

struct EngineDesign {
  std::uint64_t seed;
  double firingHz;  // firings per second at pitch 1
  int cylinders;    // firings per engine cycle
  double seconds;   // loop length wanted (rounded to whole cycles)
  std::vector<float> slotGain;   // per firing slot
  std::vector<float> slotShift;  // per firing slot, in firing periods
  std::vector<float> slotTone;   // per firing slot, factor on the pipe ring
  double attack;                 // rise of each pulse
  double thumpTau;
  double ringHz, ringTau, ringGain;
  double raspHz, raspTau, raspGain;
  double burstTau, burstGain;  // combustion noise
  double knockGain;            // diesel clatter
  double timingJitter, gainJitter;
  double intakeHz, intakeGain;
  double lowpassHz;
  float drive;
};

Buffer renderEngine(const EngineDesign& d) {
  Rng rng(d.seed);
  const int cyl = d.cylinders;
  const int cycles = std::max(1, static_cast<int>(std::lround(d.firingHz * d.seconds / cyl)));
  const int firings = cycles * cyl;
  const auto n = static_cast<std::size_t>(std::lround(firings * kRate / d.firingHz));
  const double period = static_cast<double>(n) / firings;  // samples per firing
  Buffer pulses(n, 0.0f);

  const double longest = std::max({d.thumpTau, d.ringTau, d.raspTau, d.burstTau, 0.002});
  const auto len = static_cast<std::ptrdiff_t>(longest * 7.0 * kRate);
  const double attackRate = 1.0 / d.attack;
  for (int k = 0; k < firings; ++k) {
    const int slot = k % cyl;
    const double start = (k + d.slotShift[static_cast<std::size_t>(slot)] +
                          d.timingJitter * rng.gauss()) * period;
    const double g = d.slotGain[static_cast<std::size_t>(slot)] * (1.0 + d.gainJitter * rng.gauss());
    const auto first = static_cast<std::ptrdiff_t>(std::ceil(start));
    const double t0 = (static_cast<double>(first) - start) / kRate;
    const double ringHz = d.ringHz * d.slotTone[static_cast<std::size_t>(slot)] * (1.0 + 0.012 * rng.gauss());
    DampedSine ring(g * d.ringGain, ringHz, d.ringTau, 0.0, t0);
    DampedSine rasp(g * d.raspGain, d.raspHz * (1.0 + 0.08 * rng.gauss()), d.raspTau,
                    rng.uniform() * kTwoPi, t0);
    DampedSine knockA(g * d.knockGain, 1900.0 * (1.0 + 0.06 * rng.gauss()), 0.0011, 0.0, t0);
    DampedSine knockB(g * d.knockGain * 0.7, 3150.0 * (1.0 + 0.06 * rng.gauss()), 0.0008, 0.0, t0);
    // Thump (1 - e^-t/a) e^-t/d written as the difference of two decays.
    double slow = std::exp(-t0 / d.thumpTau);
    double fast = std::exp(-t0 * (1.0 / d.thumpTau + attackRate));
    double atk = std::exp(-t0 * attackRate);
    double burst = std::exp(-t0 / d.burstTau);
    const double slowStep = std::exp(-1.0 / (d.thumpTau * kRate));
    const double fastStep = std::exp(-(1.0 / d.thumpTau + attackRate) / kRate);
    const double atkStep = std::exp(-attackRate / kRate);
    const double burstStep = std::exp(-1.0 / (d.burstTau * kRate));
    for (std::ptrdiff_t i = 0; i < len; ++i) {
      const double rise = 1.0 - atk;
      const double v = g * (slow - fast) + rise * (ring.next() + rasp.next()) +
                       knockA.next() + knockB.next() +
                       rise * burst * g * d.burstGain * rng.bipolar();
      addWrapped(pulses, first + i, static_cast<float>(v));
      slow *= slowStep;
      fast *= fastStep;
      atk *= atkStep;
      burst *= burstStep;
    }
  }

  // Intake and mechanical noise, breathing with the firings.
  Buffer intake(n);
  PinkNoise pink;
  for (float& x : intake) x = pink.next(rng);
  Biquad intakeBand(Biquad::Type::Bandpass, d.intakeHz, 0.9);
  filterCircular(intake, [&](float x) { return intakeBand.process(x); });
  const float pulsePeak = std::max(peakOf(pulses), 1e-6f);
  const float intakeScale = static_cast<float>(d.intakeGain) * pulsePeak / std::max(peakOf(intake), 1e-6f);
  for (std::size_t i = 0; i < n; ++i) {
    const double ph = static_cast<double>(i) / period;
    const double breath = 0.45 + 0.55 * (0.5 + 0.5 * std::cos(kTwoPi * ph));
    pulses[i] += intakeScale * static_cast<float>(breath) * intake[i];
  }

  Biquad muffler(Biquad::Type::Lowpass, d.lowpassHz, 0.707);
  filterCircular(pulses, [&](float x) { return muffler.process(x); });
  removeMean(pulses);
  saturate(pulses, d.drive);
  finishLoop(pulses, -3.0);
  return pulses;
}

EngineDesign designFor(EngineKind kind) {
  EngineDesign d{};
  switch (kind) {
    case EngineKind::Small4:
      // Economy four: soft, a little buzzy.
      d = {0x5A4C1, 60.0, 4, 1.6,
           {1.0f, 0.9f, 0.96f, 0.86f}, {0.0f, 0.025f, -0.015f, 0.01f}, {1.0f, 1.04f, 0.97f, 1.02f},
           0.0006, 0.0045,
           250.0, 0.0032, 0.8,
           700.0, 0.0025, 0.3,
           0.004, 0.5, 0.0,
           0.02, 0.1,
           1100.0, 0.10,
           2400.0, 1.6f};
      break;
    case EngineKind::Sporty:
      // Free-revving six with a hard rasp.
      d = {0x5B0271, 84.0, 6, 1.5,
           {1.0f, 0.93f, 0.88f, 0.98f, 0.9f, 0.95f}, {0.0f, 0.02f, -0.01f, 0.015f, -0.02f, 0.0f},
           {1.0f, 0.97f, 1.03f, 1.0f, 0.98f, 1.02f},
           0.0004, 0.0035,
           360.0, 0.0028, 0.9,
           1050.0, 0.0018, 0.45,
           0.003, 0.8, 0.0,
           0.015, 0.09,
           1500.0, 0.10,
           3600.0, 2.6f};
      break;
    case EngineKind::V8:
      // Cross-plane V8: the banks fire L R R L R L L R and their pipes differ, hence the burble.
      d = {0x5E8, 50.0, 8, 1.8,
           {1.0f, 0.74f, 0.76f, 1.0f, 0.72f, 1.0f, 0.98f, 0.75f},
           {0.0f, 0.06f, 0.05f, 0.0f, 0.06f, 0.0f, 0.01f, 0.05f},
           {1.0f, 0.86f, 0.87f, 1.0f, 0.86f, 1.0f, 1.01f, 0.87f},
           0.0007, 0.0075,
           200.0, 0.0045, 0.8,
           520.0, 0.003, 0.25,
           0.004, 0.45, 0.0,
           0.016, 0.09,
           900.0, 0.08,
           1900.0, 2.2f};
      break;
    case EngineKind::Diesel:
      // Six-cylinder truck diesel: slow, heavy, with injection clatter on every firing.
      d = {0xD1E5E1, 36.0, 6, 2.0,
           {1.0f, 0.85f, 0.95f, 0.8f, 0.92f, 0.88f}, {0.0f, 0.02f, -0.02f, 0.03f, -0.01f, 0.015f},
           {1.0f, 1.05f, 0.95f, 1.0f, 1.03f, 0.97f},
           0.0009, 0.008,
           140.0, 0.005, 0.6,
           400.0, 0.004, 0.2,
           0.005, 0.35, 0.45,
           0.012, 0.12,
           700.0, 0.14,
           3200.0, 1.4f};
      break;
  }
  return d;
}

}  // namespace

Buffer engine(EngineKind kind) { return renderEngine(designFor(kind)); }

Buffer blowoff() {
  // A turbo dump valve: a sharp hiss whose band falls as the pressure drops, with a flutter.
  Rng rng(0xB10F);
  const std::size_t n = samplesFor(0.7);
  Buffer b(n);
  Biquad band;
  Biquad air(Biquad::Type::Highpass, 1200.0, 0.7);
  Phasor whistle;
  Wander wobble(rng, 40.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double centre = 1500.0 + 2600.0 * std::exp(-t / 0.22);
    if (i % 32 == 0) band.set(Biquad::Type::Bandpass, centre, 1.4);
    const float w = rng.white();
    const float env = attackDecay(t, 0.01, 0.16);
    const double flutter = 1.0 - 0.3 * std::exp(-t / 0.25) * (0.5 + 0.5 * std::sin(kTwoPi * 24.0 * t));
    const float tone = 0.08f * sineWave(whistle.step(centre * 0.95 * (1.0 + 0.01 * wobble.next())));
    b[i] = env * static_cast<float>(flutter) * (band.process(w) + 0.3f * air.process(w) + tone);
  }
  finishOneShot(b, -1.0, 0.003, 0.12);
  return b;
}

Buffer backfire() {
  // Two or three pops out of the exhaust: a low thump, a cracking burst and a short body ring.
  Rng rng(0xBAC4F1);
  const std::size_t n = samplesFor(0.4);
  Buffer b(n, 0.0f);
  struct Pop {
    double at, gain;
  };
  const Pop pops[] = {{0.003, 1.0}, {0.075, 0.6}, {0.15, 0.35}};
  for (const Pop& p : pops) {
    Biquad crackBand(Biquad::Type::Bandpass, 1400.0 * (1.0 + 0.1 * rng.gauss()), 0.8);
    Phasor thump;
    DampedSine body(0.5, 310.0 * (1.0 + 0.05 * rng.gauss()), 0.014);
    const auto start = samplesFor(p.at);
    for (std::size_t i = start; i < n; ++i) {
      const double t = static_cast<double>(i - start) / kRate;
      if (t > 0.3) break;
      const double f = 40.0 + 40.0 * std::exp(-t / 0.02);
      const float w = rng.white();
      const float low = sineWave(thump.step(f)) * attackDecay(t, 0.0015, 0.022);
      const float crack = 3.0f * crackBand.process(w) * expDecay(t, 0.008) + 1.0f * w * expDecay(t, 0.003);
      b[i] += static_cast<float>(p.gain) * (low + crack + body.next());
    }
  }
  saturate(b, 2.5f);
  Reverb slap(0.5, 0.55, 0.35);
  for (float& x : b) x += 0.25f * slap.process(x);
  finishOneShot(b, -1.0, 0.001, 0.08);
  return b;
}

}  // namespace assets::sounds::recipes

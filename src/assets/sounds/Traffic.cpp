// Sounds of the other road users: horns, close-pass whooshes, sirens and police radio.
#include <algorithm>

#include "assets/sounds/Recipes.h"

namespace assets::sounds::recipes {
namespace {

// A swept tone whose phase closes after exactly n samples: the frequencies are scaled by the
// tiny amount that makes the total a whole number of cycles. Returns the phase per sample.
std::vector<double> closedPhase(const std::vector<double>& hz) {
  double cycles = 0.0;
  for (double f : hz) cycles += f / kRate;
  const double k = std::max(1.0, std::round(cycles)) / cycles;
  std::vector<double> phase(hz.size());
  double p = 0.0;
  for (std::size_t i = 0; i < hz.size(); ++i) {
    phase[i] = p - std::floor(p);
    p += k * hz[i] / kRate;
  }
  return phase;
}

}  // namespace

Buffer horn(HornFamily family, int n) {
  // Two (trucks: three) horns sounding a chord. Electric car horns are narrow pulses through
  // a bright bell resonance; truck air horns are low saws with a breathy edge, driven hard.
  // Every frequency is a whole number of cycles in the loop, so it repeats seamlessly.
  struct Design {
    std::uint64_t seed;
    double hz[3];
    int tones;
    bool saw;
    double duty, bellHz, bellDb, lowpassHz;
    float drive;
  };
  static constexpr Design kDesigns[3][2] = {
      {{0x40C1, {415.0, 495.0, 0.0}, 2, false, 0.28, 2500.0, 8.0, 7500.0, 2.5f},
       {0x40C2, {465.0, 555.0, 0.0}, 2, false, 0.22, 2900.0, 8.0, 8000.0, 2.5f}},
      {{0x40B1, {330.0, 415.0, 0.0}, 2, false, 0.32, 1800.0, 6.0, 5500.0, 2.5f},
       {0x40B2, {350.0, 440.0, 0.0}, 2, false, 0.3, 1600.0, 6.0, 5000.0, 2.5f}},
      {{0x40A1, {155.0, 195.0, 233.0}, 3, true, 0.5, 900.0, 6.0, 2800.0, 3.2f},
       {0x40A2, {131.0, 165.0, 196.0}, 3, true, 0.5, 760.0, 6.0, 2500.0, 3.2f}},
  };
  const Design& d = kDesigns[static_cast<int>(family)][n == 2 ? 1 : 0];
  constexpr double kSeconds = 0.8;
  const std::size_t len = samplesFor(kSeconds);
  Rng rng(d.seed);
  Buffer b(len, 0.0f);
  for (int k = 0; k < d.tones; ++k) {
    const double hz = std::round(d.hz[k] * kSeconds) / kSeconds;
    const double dt = hz / kRate;
    // A slight periodic flutter of the diaphragm (whole cycles in the loop too).
    const double lfo = (5.0 + 1.25 * k) * kSeconds;
    const double lfoHz = std::round(lfo) / kSeconds;
    const double depth = 0.6 / lfoHz / kTwoPi;
    const float gain = 1.0f - 0.12f * static_cast<float>(k);
    for (std::size_t i = 0; i < len; ++i) {
      const double t = static_cast<double>(i) / kRate;
      double p = hz * t + depth * std::sin(kTwoPi * lfoHz * t);
      p -= std::floor(p);
      b[i] += gain * (d.saw ? sawWave(p, dt) : pulseWave(p, dt, d.duty));
    }
  }
  if (d.saw) {
    Buffer breath(len);
    for (float& x : breath) x = rng.white();
    Biquad band(Biquad::Type::Bandpass, 1300.0, 0.8);
    filterCircular(breath, [&](float x) { return band.process(x); });
    for (std::size_t i = 0; i < len; ++i) b[i] += 0.25f * breath[i];
  }
  Biquad bell(Biquad::Type::Peak, d.bellHz, 1.4, d.bellDb);
  Biquad top(Biquad::Type::Lowpass, d.lowpassHz, 0.707);
  filterCircular(b, [&](float x) { return top.process(bell.process(x)); });
  saturate(b, d.drive);
  finishLoop(b, -3.0);
  return b;
}

Buffer pass(int n) {
  // A vehicle passing close: tyre and wind noise plus a little engine hum, heard through a
  // moving delay (true Doppler: the sweep comes from the changing distance), louder and
  // brighter as it comes close.
  struct Design {
    std::uint64_t seed;
    double seconds, speed, lateral, passAt, humHz, humGain, noiseHz;
  };
  static constexpr Design kDesigns[] = {
      {0x9A551, 1.6, 32.0, 2.4, 0.7, 95.0, 0.25, 1000.0},
      {0x9A552, 1.5, 42.0, 1.8, 0.6, 120.0, 0.2, 1300.0},
      {0x9A553, 1.9, 26.0, 3.0, 0.8, 62.0, 0.45, 700.0},
  };
  const Design& d = kDesigns[(n >= 1 && n <= 3) ? n - 1 : 0];
  constexpr double kSound = 343.0;
  Rng rng(d.seed);
  const std::size_t len = samplesFor(d.seconds);
  // The source signal, from a little before the first sound reaches us.
  const std::size_t pad = samplesFor(0.1);
  Buffer src(len + pad);
  {
    PinkNoise pink;
    BrownNoise brown;
    Biquad band(Biquad::Type::Bandpass, d.noiseHz, 0.6);
    Biquad hiss(Biquad::Type::Highpass, 3000.0, 0.7);
    Biquad roar(Biquad::Type::Lowpass, 400.0, 0.7);
    Biquad hum(Biquad::Type::Lowpass, 500.0, 0.7);
    Phasor ph;
    Wander rpm(rng, 3.0);
    for (std::size_t i = 0; i < src.size(); ++i) {
      const float w = rng.white();
      const double hz = d.humHz * (1.0 + 0.03 * rpm.next());
      src[i] = band.process(pink.next(rng)) + 0.15f * hiss.process(w) + 0.8f * roar.process(brown.next(rng)) +
               static_cast<float>(d.humGain) * hum.process(sawWave(ph.step(hz), hz / kRate));
    }
  }
  Buffer b(len);
  OnePole air;
  for (std::size_t i = 0; i < len; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double x = d.speed * (t - d.passAt);
    const double dist = std::sqrt(x * x + d.lateral * d.lateral);
    // Emission time, read from the source with linear interpolation.
    const double at = std::clamp((t - dist / kSound) * kRate + static_cast<double>(pad), 0.0,
                                 static_cast<double>(src.size() - 2));
    const auto j = static_cast<std::size_t>(at);
    const auto frac = static_cast<float>(at - static_cast<double>(j));
    const float s = src[j] + frac * (src[j + 1] - src[j]);
    const double near = d.lateral / dist;
    if (i % 32 == 0) air.setCutoff(900.0 + 11000.0 * std::pow(near, 1.5));
    b[i] = static_cast<float>(std::pow(near, 1.3)) * air.lp(s);
  }
  finishOneShot(b, -1.0, 0.1, 0.25);
  return b;
}

Buffer siren(bool police) {
  // Ambulance: the slow wail, one rise and fall per loop. Police: the fast yelp, eight sweeps
  // per loop. A square-ish tone through a horn speaker's band, pushed into saturation.
  const double seconds = police ? 2.0 : 4.0;
  const std::size_t len = samplesFor(seconds);
  std::vector<double> hz(len);
  for (std::size_t i = 0; i < len; ++i) {
    const double t = static_cast<double>(i) / kRate;
    if (police) {
      const double c = std::fmod(t * 4.0, 1.0);
      const double tri = c < 0.5 ? 2.0 * c : 2.0 - 2.0 * c;
      const double shaped = 0.5 - 0.5 * std::cos(kPi * tri);
      hz[i] = 720.0 * std::pow(1650.0 / 720.0, shaped);
    } else {
      // Rise over 1.5 s easing out, fall over 2.5 s easing in and out.
      double k = 0.0;
      if (t < 1.5)
        k = std::sin(0.5 * kPi * t / 1.5);
      else
        k = 0.5 + 0.5 * std::cos(kPi * (t - 1.5) / (seconds - 1.5));
      hz[i] = 620.0 + (1380.0 - 620.0) * k;
    }
  }
  const std::vector<double> phase = closedPhase(hz);
  Buffer b(len);
  for (std::size_t i = 0; i < len; ++i) {
    const double dt = hz[i] / kRate;
    b[i] = 0.65f * pulseWave(phase[i], dt, 0.5) + 0.35f * sawWave(phase[i], dt);
  }
  Biquad low(Biquad::Type::Highpass, 420.0, 0.707);
  Biquad bell(Biquad::Type::Peak, 1800.0, 1.0, 5.0);
  Biquad top(Biquad::Type::Lowpass, 4500.0, 0.707);
  filterCircular(b, [&](float x) { return top.process(bell.process(low.process(x))); });
  saturate(b, 2.0f);
  finishLoop(b, -3.0);
  return b;
}

Buffer radio(int n) {
  // Police radio: the squelch opens with a click and a burst, a voice of made-up syllables
  // (a buzzy pulse train and breath through two moving formants) comes through a narrow,
  // clipped band over hiss, and the squelch tail closes it with a click.
  struct Design {
    std::uint64_t seed;
    double seconds;
    double f0;
  };
  static constexpr Design kDesigns[] = {
      {0x7AD101, 1.7, 118.0},
      {0x7AD102, 2.3, 105.0},
      {0x7AD103, 1.3, 135.0},
      {0x7AD104, 2.7, 112.0},
  };
  const Design& d = kDesigns[(n >= 1 && n <= 4) ? n - 1 : 0];
  Rng rng(d.seed);
  const std::size_t len = samplesFor(d.seconds);
  const double tailAt = d.seconds - 0.2;

  // Syllable plan: per sample the voiced and fricative loudness and the target formants.
  struct Vowel {
    double f1, f2;
  };
  static constexpr Vowel kVowels[] = {{730, 1090}, {530, 1840}, {290, 2250}, {570, 840}, {320, 900}, {660, 1700}};
  std::vector<float> voiced(len, 0.0f), fric(len, 0.0f);
  std::vector<float> f1(len, 500.0f), f2(len, 1500.0f), pitch(len, static_cast<float>(d.f0));
  double t = 0.13;
  int inWord = 0;
  Vowel prev = kVowels[0];
  while (t < tailAt - 0.12) {
    const double dur = rng.range(0.09, 0.21);
    const bool fricative = rng.uniform() < 0.35;
    const double fricLen = fricative ? rng.range(0.04, 0.07) : 0.0;
    const Vowel v = kVowels[rng.below(6)];
    const double startHz = d.f0 * (1.0 + 0.08 * rng.gauss()) * (1.0 - 0.12 * (t / d.seconds));
    const double end = std::min(t + fricLen + dur, tailAt - 0.03);
    for (std::size_t i = samplesFor(t); i < std::min(len, samplesFor(end)); ++i) {
      const double ts = static_cast<double>(i) / kRate - t;
      if (ts < fricLen) {
        fric[i] = trapezoid(ts, 0.01, fricLen - 0.01, 0.015);
      } else {
        const double tv = ts - fricLen;
        const double span = end - t - fricLen;
        voiced[i] = trapezoid(tv, 0.02, span - 0.04, 0.035);
        const double k = std::min(1.0, tv / 0.05);
        f1[i] = static_cast<float>(prev.f1 + (v.f1 - prev.f1) * k);
        f2[i] = static_cast<float>(prev.f2 + (v.f2 - prev.f2) * k);
        pitch[i] = static_cast<float>(startHz * (1.0 - 0.1 * tv / std::max(span, 0.01)));
      }
    }
    prev = v;
    t = end;
    // Short gaps inside a word, longer between words.
    if (++inWord >= 2 + rng.below(2)) {
      inWord = 0;
      t += rng.range(0.07, 0.14);
    } else {
      t += rng.range(0.015, 0.04);
    }
  }

  Buffer voice(len, 0.0f);
  {
    Phasor glottis;
    OnePole soften(1800.0);
    Biquad form1, form2;
    Biquad form3(Biquad::Type::Bandpass, 2600.0, 8.0);
    Biquad sibilance(Biquad::Type::Highpass, 2400.0, 0.7);
    OnePole track1(40.0), track2(40.0);
    for (std::size_t i = 0; i < len; ++i) {
      const float a1 = track1.lp(f1[i]);
      const float a2 = track2.lp(f2[i]);
      if (i % 32 == 0) {
        form1.set(Biquad::Type::Bandpass, a1, 5.0);
        form2.set(Biquad::Type::Bandpass, a2, 7.0);
      }
      const double dt = pitch[i] / kRate;
      const float w = rng.white();
      const float source = voiced[i] * (soften.lp(sawWave(glottis.step(pitch[i]), dt)) + 0.15f * w);
      voice[i] = 1.6f * form1.process(source) + 1.1f * form2.process(source) + 0.4f * form3.process(source) +
                 0.35f * fric[i] * sibilance.process(w);
    }
  }
  normalizePeak(voice, 0.0);

  Buffer b(len, 0.0f);
  {
    Biquad hp1(Biquad::Type::Highpass, 350.0, 0.707), hp2(Biquad::Type::Highpass, 350.0, 0.707);
    Biquad lp1(Biquad::Type::Lowpass, 2800.0, 0.707), lp2(Biquad::Type::Lowpass, 2800.0, 0.707);
    Biquad burstBand(Biquad::Type::Bandpass, 2200.0, 0.5);
    const std::size_t tail = samplesFor(tailAt);
    const std::size_t cut = len - samplesFor(0.012);
    for (std::size_t i = 0; i < len; ++i) {
      const double ts = static_cast<double>(i) / kRate;
      const float w = rng.white();
      // Squelch: open burst, carrier hiss, closing burst.
      float noise = 0.05f;
      if (ts < 0.06) noise += 0.5f * expDecay(ts, 0.025);
      if (i >= tail) noise += 0.55f * smoothRamp(ts, tailAt, tailAt + 0.004);
      if (i >= cut) noise = 0.0f;
      const float band = softClip(2.5f * voice[i] + noise * burstBand.process(w) * 3.0f, 3.0f);
      b[i] = lp2.process(lp1.process(hp2.process(hp1.process(band))));
    }
    // The clicks of the squelch opening and closing.
    for (std::size_t at : {std::size_t{0}, cut}) {
      DampedSine click(0.9, 1100.0, 0.0012);
      for (std::size_t i = at; i < std::min(len, at + samplesFor(0.01)); ++i) b[i] += click.next();
    }
  }
  finishOneShot(b, -1.0, 0.0005, 0.004);
  return b;
}

}  // namespace assets::sounds::recipes

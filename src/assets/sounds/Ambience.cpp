// Weather: thunder and the rain loop.
#include <algorithm>

#include "assets/sounds/Recipes.h"

namespace assets::sounds::recipes {

Buffer thunder(int n) {
  // A crack (a quick volley of sharp noise bursts, duller when the strike is far), then a
  // rumble of deep noise rolling in several swells as sound arrives from the length of the
  // bolt, in a large reverb.
  struct Design {
    std::uint64_t seed;
    double seconds, crackAt, crackGain, crackTopHz, rollEvery;
  };
  static constexpr Design kDesigns[] = {
      {0x7A0D1, 6.0, 0.03, 1.0, 9000.0, 0.55},
      {0x7A0D2, 6.5, 0.2, 0.7, 6000.0, 0.45},
      {0x7A0D3, 5.5, 0.35, 0.45, 2600.0, 0.7},
  };
  const Design& d = kDesigns[(n >= 1 && n <= 3) ? n - 1 : 0];
  Rng rng(d.seed);
  const std::size_t len = samplesFor(d.seconds);

  Buffer crack(len, 0.0f);
  {
    double at = d.crackAt;
    const int bursts = 7 + rng.below(5);
    for (int k = 0; k < bursts; ++k) {
      const double amp = rng.range(0.5, 1.0) * std::exp(-(at - d.crackAt) / 0.15);
      const double tau = rng.range(0.008, 0.03);
      const auto start = samplesFor(at);
      for (std::size_t i = start; i < std::min(len, start + samplesFor(tau * 6.0)); ++i) {
        const double t = static_cast<double>(i - start) / kRate;
        crack[i] += static_cast<float>(amp) * rng.white() * attackDecay(t, 0.0006, tau);
      }
      at += -0.03 * std::log(1.0 - rng.uniform() * 0.95);
    }
    Biquad low(Biquad::Type::Highpass, 150.0, 0.707);
    Biquad top1(Biquad::Type::Lowpass, d.crackTopHz, 0.707), top2(Biquad::Type::Lowpass, d.crackTopHz, 0.707);
    filterOnce(crack, [&](float x) { return top2.process(top1.process(low.process(x))); });
    normalizePeak(crack, 0.0);
  }

  Buffer rumble(len);
  {
    BrownNoise brown;
    PinkNoise pink;
    Biquad lp1(Biquad::Type::Lowpass, 200.0, 0.707), lp2(Biquad::Type::Lowpass, 200.0, 0.707);
    Biquad sub(Biquad::Type::Highpass, 40.0, 0.707);
    Biquad growl(Biquad::Type::Bandpass, 420.0, 0.7);
    Wander flicker(rng, 11.0);
    // The swells: bumps of loudness at growing intervals, each weaker than the last.
    struct Roll {
      double at, width, amp;
    };
    std::vector<Roll> rolls;
    for (double at = d.crackAt + 0.15; at < d.seconds - 1.0; at += d.rollEvery * rng.range(0.6, 1.6))
      rolls.push_back({at, rng.range(0.25, 0.7), rng.range(0.5, 1.0) * std::exp(-(at - d.crackAt) / 2.2)});
    // The loudness changes slowly: work it out every 64 samples and interpolate.
    constexpr std::size_t kStep = 64;
    std::vector<float> loud(len / kStep + 2, 0.0f), growlLoud(len / kStep + 2, 0.0f);
    for (std::size_t s = 0; s < loud.size(); ++s) {
      const double t = static_cast<double>(s * kStep) / kRate;
      double swell = 0.0;
      for (const Roll& r : rolls) {
        const double z = (t - r.at) / r.width;
        if (std::fabs(z) < 4.0) swell += r.amp * std::exp(-0.5 * z * z);
      }
      const double base = smoothRamp(t, d.crackAt, d.crackAt + 0.3) * std::exp(-(t - d.crackAt) / 2.4);
      loud[s] = static_cast<float>(0.35 * base + swell);
      growlLoud[s] = static_cast<float>(std::exp(-t / 1.5));
    }
    for (std::size_t i = 0; i < len; ++i) {
      const std::size_t s = i / kStep;
      const float k = static_cast<float>(i % kStep) / kStep;
      const float env = (loud[s] + k * (loud[s + 1] - loud[s])) * (1.0f + 0.25f * flicker.next());
      const float g = growlLoud[s] + k * (growlLoud[s + 1] - growlLoud[s]);
      const float deep = sub.process(lp2.process(lp1.process(brown.next(rng))));
      rumble[i] = env * (6.0f * deep + 2.0f * g * growl.process(pink.next(rng)));
    }
    normalizePeak(rumble, 0.0);
  }

  Buffer b(len);
  for (std::size_t i = 0; i < len; ++i)
    b[i] = static_cast<float>(d.crackGain) * crack[i] + 0.9f * rumble[i];
  saturate(b, 1.5f);
  Reverb sky(1.7, 0.84, 0.5);
  for (float& x : b) x += 0.4f * sky.process(x);
  finishOneShot(b, -1.0, 0.002, 1.2);
  return b;
}

Buffer rain() {
  // Steady rain: a broad hiss with a slow swell, a softer body of pink noise and hundreds of
  // drops per second (ticks and tiny rising bubbles), all rendered round the loop.
  constexpr double kSeconds = 6.0;
  const std::size_t len = samplesFor(kSeconds);
  Rng rng(0x9A1A);
  Buffer hiss(len), body(len);
  {
    PinkNoise pink;
    for (std::size_t i = 0; i < len; ++i) {
      hiss[i] = rng.white();
      body[i] = pink.next(rng);
    }
    Biquad hp(Biquad::Type::Highpass, 600.0, 0.707), lp(Biquad::Type::Lowpass, 8000.0, 0.707);
    filterCircular(hiss, [&](float x) { return lp.process(hp.process(x)); });
    Biquad band(Biquad::Type::Bandpass, 900.0, 0.5);
    filterCircular(body, [&](float x) { return band.process(x); });
  }
  Buffer drops(len, 0.0f);
  const int count = static_cast<int>(260 * kSeconds);
  for (int k = 0; k < count; ++k) {
    const auto at = static_cast<std::ptrdiff_t>(rng.uniform() * static_cast<double>(len));
    const double u = rng.uniform();
    const double amp = 0.04 + 0.5 * u * u * u;
    if (rng.uniform() < 0.7) {
      const double tau = rng.range(0.0006, 0.002);
      const auto n = static_cast<std::ptrdiff_t>(tau * 6.0 * kRate);
      const auto fall = static_cast<float>(std::exp(-1.0 / (tau * kRate)));
      auto e = static_cast<float>(amp);
      for (std::ptrdiff_t i = 0; i < n; ++i, e *= fall) addWrapped(drops, at + i, e * rng.white());
    } else {
      // A bubble: a short tone gliding up as it closes.
      const double f0 = rng.range(1200.0, 3800.0);
      const double tau = rng.range(0.004, 0.009);
      const auto n = static_cast<std::ptrdiff_t>(tau * 5.0 * kRate);
      DampedChirp bubble(0.6 * amp, f0, 12.0 * f0, tau);
      for (std::ptrdiff_t i = 0; i < n; ++i) addWrapped(drops, at + i, bubble.next());
    }
  }
  Biquad dropHp(Biquad::Type::Highpass, 400.0, 0.707);
  filterCircular(drops, [&](float x) { return dropHp.process(x); });

  Buffer b(len);
  const float hissScale = 1.0f / std::max(peakOf(hiss), 1e-6f);
  const float bodyScale = 1.0f / std::max(peakOf(body), 1e-6f);
  const float dropScale = 1.0f / std::max(peakOf(drops), 1e-6f);
  for (std::size_t i = 0; i < len; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Whole cycles per loop, so the swell repeats too.
    const double swell = 1.0 + 0.12 * std::sin(kTwoPi * t / kSeconds) + 0.06 * std::sin(kTwoPi * 3.0 * t / kSeconds + 1.0);
    b[i] = static_cast<float>(swell) * (0.45f * hissScale * hiss[i] + 0.35f * bodyScale * body[i]) +
           0.55f * dropScale * drops[i];
  }
  finishLoop(b, -3.0);
  return b;
}

}  // namespace assets::sounds::recipes

// Interface sounds: panel whoosh, coin counting, purchase chime and button click.
#include <algorithm>

#include "assets/sounds/Recipes.h"

namespace assets::sounds::recipes {
namespace {

// Adds a decaying sine partial starting at sample `start`, its attack softened over 1.5 ms so
// that it does not click; `wrap` takes it round the buffer (loops).
void addPartial(Buffer& b, std::ptrdiff_t start, double amp, double hz, double tau, bool wrap) {
  DampedSine s(amp, hz, tau);
  const auto len = static_cast<std::ptrdiff_t>(6.0 * tau * kRate);
  for (std::ptrdiff_t i = 0; i < len; ++i) {
    const float v = s.next() * smoothRamp(static_cast<double>(i) / kRate, 0.0, 0.0015);
    if (wrap)
      addWrapped(b, start + i, v);
    else
      addAt(b, start + i, v);
  }
}

}  // namespace

Buffer uiWhoosh() {
  // Air moving past: noise through a band that sweeps up and back down, swelling and fading.
  Rng rng(0x3005);
  constexpr double kSeconds = 0.4;
  const std::size_t len = samplesFor(kSeconds);
  Buffer b(len);
  Biquad band, upper;
  PinkNoise pink;
  for (std::size_t i = 0; i < len; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double s = std::sin(kPi * t / kSeconds);
    const double centre = 450.0 + 2800.0 * s * s * std::sqrt(s);
    if (i % 32 == 0) {
      band.set(Biquad::Type::Bandpass, centre, 1.3);
      upper.set(Biquad::Type::Bandpass, centre * 2.1, 2.0);
    }
    const float w = 0.5f * rng.white() + pink.next(rng);
    b[i] = attackDecay(t, 0.13, 0.08) * (band.process(w) + 0.35f * upper.process(w));
  }
  finishOneShot(b, -1.0, 0.005, 0.06);
  return b;
}

Buffer uiCoinLoop() {
  // Coins counting up: a bright metallic tick every 80 ms, alternating between two pitches,
  // tails carried round the loop.
  Rng rng(0xC011);
  constexpr int kTicks = 6;
  constexpr double kEvery = 0.08;
  const std::size_t len = samplesFor(kTicks * kEvery);
  Buffer b(len, 0.0f);
  for (int k = 0; k < kTicks; ++k) {
    const auto at = static_cast<std::ptrdiff_t>(samplesFor(k * kEvery));
    const double f = (k % 2 == 0 ? 2637.0 : 2960.0);
    addPartial(b, at, 1.0, f, 0.02, true);
    addPartial(b, at, 0.45, f * 1.5, 0.012, true);
    addPartial(b, at, 0.3, f * 2.76, 0.006, true);
    Biquad hp(Biquad::Type::Highpass, 4000.0, 0.707);
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(samplesFor(0.005)); ++i)
      addWrapped(b, at + i, 0.4f * hp.process(rng.white()) * expDecay(static_cast<double>(i) / kRate, 0.0008));
  }
  finishLoop(b, -3.0);
  return b;
}

Buffer uiPurchase() {
  // A bright rising arpeggio of bell tones (C E G C), in a small room.
  constexpr double kSeconds = 1.1;
  const std::size_t len = samplesFor(kSeconds);
  Buffer b(len, 0.0f);
  static constexpr double kNotes[] = {1046.5, 1318.5, 1568.0, 2093.0};
  for (int k = 0; k < 4; ++k) {
    const auto at = static_cast<std::ptrdiff_t>(samplesFor(0.07 * k));
    const double f = kNotes[k];
    const double a = k == 3 ? 1.0 : 0.8;
    addPartial(b, at, a, f, 0.42, false);
    addPartial(b, at, 0.35 * a, f * 2.0, 0.22, false);
    addPartial(b, at, 0.15 * a, f * 3.0, 0.11, false);
    addPartial(b, at, 0.1 * a, f * 4.07, 0.05, false);
  }
  Reverb room(0.8, 0.7, 0.3);
  for (float& x : b) x += 0.25f * room.process(x);
  finishOneShot(b, -1.0, 0.001, 0.15);
  return b;
}

Buffer uiClick() {
  // A short, crisp tick with a little body.
  Rng rng(0xC11C);
  const std::size_t len = samplesFor(0.05);
  Buffer b(len, 0.0f);
  DampedSine tick(1.0, 1700.0, 0.004), body(0.6, 420.0, 0.007);
  Biquad hp(Biquad::Type::Highpass, 3000.0, 0.707);
  for (std::size_t i = 0; i < len; ++i) {
    const double t = static_cast<double>(i) / kRate;
    b[i] = tick.next() + body.next() + 0.5f * hp.process(rng.white()) * expDecay(t, 0.0007);
  }
  finishOneShot(b, -1.0, 0.0005, 0.01);
  return b;
}

}  // namespace assets::sounds::recipes

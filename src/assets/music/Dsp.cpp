/*
 * Looks up sines in a precomputed table and runs the two send effects, a reverb and a ping-pong
 * delay, one sample at a time. Both effects add their wet signal to the output buffers, so the
 * caller must fill or clear those first. Delay lines, filter states and positions carry over
 * between calls, so a signal has to pass through the same object in consecutive blocks.
 */
#include "assets/music/Dsp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace assets::music::dsp {
namespace {

constexpr int kSineSize = 4096;

// One entry beyond the period, equal to the first, lets sine01() read entry i + 1 at the last
// index without wrapping.
const std::array<float, kSineSize + 1>& sineTable() {
  static const std::array<float, kSineSize + 1> table = [] {
    std::array<float, kSineSize + 1> t{};
    for (int i = 0; i <= kSineSize; ++i)
      t[static_cast<std::size_t>(i)] =
          static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / kSineSize));
    return t;
  }();
  return table;
}

// In-place fast Walsh-Hadamard transform of eight values, scaled to keep energy.
void hadamard8(float* v) {
  // Three rounds of sums and differences at distances 1, 2 and 4 mix every input into every
  // output.
  for (int len = 1; len < 8; len <<= 1)
    for (int i = 0; i < 8; i += len << 1)
      for (int j = i; j < i + len; ++j) {
        const float a = v[j], b = v[j + len];
        v[j] = a + b;
        v[j + len] = a - b;
      }
  constexpr float kScale = 0.35355339f;  // 1 / sqrt(8)
  for (int i = 0; i < 8; ++i) v[i] *= kScale;
}

}  // namespace

float sine01(float phase) {
  const auto& t = sineTable();
  const float x = phase * kSineSize;
  // The fraction is taken before the index is masked, so a phase rounded up to 1.0 gives index
  // 4096 and fraction 0, then wraps to entry 0.
  int i = static_cast<int>(x);
  const float frac = x - static_cast<float>(i);
  i &= kSineSize - 1;
  return t[static_cast<std::size_t>(i)] +
         (t[static_cast<std::size_t>(i) + 1] - t[static_cast<std::size_t>(i)]) * frac;
}

Reverb::Reverb(int rate, float decaySeconds, float dampingHz, float preDelaySeconds) {
  // Mutually prime-ish lengths between 30 and 75 ms: no two lines share echoes, so the
  // tail has no metallic ring.
  static constexpr float kLineMs[kLines] = {31.3f, 37.9f, 41.7f, 47.3f, 53.1f, 61.7f, 67.9f, 73.3f};
  for (int i = 0; i < kLines; ++i) {
    // At 44100 Hz the first line is 1380 frames; with a decay time of 2 s its feedback is about
    // 0.90.
    const int length = static_cast<int>(kLineMs[i] * 0.001f * static_cast<float>(rate));
    lines_[i].assign(static_cast<std::size_t>(length), 0.0f);
    // Each pass through a line loses the share of 60 dB its length is of the decay time.
    feedback_[i] = std::pow(
        10.0f, -3.0f * static_cast<float>(length) / (decaySeconds * static_cast<float>(rate)));
  }
  dampCoef_ = 1.0f - std::exp(-kTwoPi * dampingHz / static_cast<float>(rate));
  const int pre = std::max(1, static_cast<int>(preDelaySeconds * static_cast<float>(rate)));
  preL_.assign(static_cast<std::size_t>(pre), 0.0f);
  preR_.assign(static_cast<std::size_t>(pre), 0.0f);
  // The reverb must not thicken the band the engine sound lives in.
  for (Svf& f : inputHp_) f.set(280.0f, 0.7071f, static_cast<float>(rate));
}

void Reverb::process(const float* inL, const float* inR, float* outL, float* outR, int frames) {
  const std::size_t preSize = preL_.size();
  for (int n = 0; n < frames; ++n) {
    // Reading the slot before overwriting it makes the delay exactly the buffer's length.
    const float xl = preL_[static_cast<std::size_t>(prePos_)];
    const float xr = preR_[static_cast<std::size_t>(prePos_)];
    preL_[static_cast<std::size_t>(prePos_)] = inputHp_[0].hp(inL[n]);
    preR_[static_cast<std::size_t>(prePos_)] = inputHp_[1].hp(inR[n]);
    if (static_cast<std::size_t>(++prePos_) == preSize) prePos_ = 0;

    float v[kLines];
    float l = 0.0f, r = 0.0f;
    // All eight lines are read before any is written, because the mix needs the whole set. The
    // output taps the undamped samples, even lines to the left and odd to the right, with signs
    // alternating in pairs.
    for (int i = 0; i < kLines; ++i) {
      const float y = lines_[i][static_cast<std::size_t>(pos_[i])];
      damp_[i] += dampCoef_ * (y - damp_[i]);
      v[i] = damp_[i] * feedback_[i];
      if (i & 1)
        r += (i & 2) ? -y : y;
      else
        l += (i & 2) ? -y : y;
    }
    hadamard8(v);
    for (int i = 0; i < kLines; ++i) {
      auto& line = lines_[i];
      line[static_cast<std::size_t>(pos_[i])] = v[i] + ((i & 1) ? xr : xl);
      if (static_cast<std::size_t>(++pos_[i]) == line.size()) pos_[i] = 0;
    }
    outL[n] += l * 0.3f;
    outR[n] += r * 0.3f;
  }
}

PingPongDelay::PingPongDelay(int rate, float delaySeconds, float feedback) : feedback_(feedback) {
  // Rounds to the nearest frame; the minimum of one keeps the buffers from being empty.
  const int length = std::max(1, static_cast<int>(delaySeconds * static_cast<float>(rate) + 0.5f));
  left_.assign(static_cast<std::size_t>(length), 0.0f);
  right_.assign(static_cast<std::size_t>(length), 0.0f);
  for (Svf& f : lowCut_) f.set(400.0f, 0.7071f, static_cast<float>(rate));
  for (Svf& f : highCut_) f.set(5500.0f, 0.7071f, static_cast<float>(rate));
}

void PingPongDelay::process(const float* inL, const float* inR, float* outL, float* outR,
                            int frames) {
  const std::size_t size = left_.size();
  for (int n = 0; n < frames; ++n) {
    const std::size_t p = static_cast<std::size_t>(pos_);
    const float dl = left_[p];
    const float dr = right_[p];
    outL[n] += dl;
    outR[n] += dr;
    // The input enters the left line only, as mono. Its first echo is therefore on the left at
    // full level, the second on the right scaled by the feedback, and so on across.
    const float backToLeft = highCut_[0].lp(lowCut_[0].hp(dr)) * feedback_;
    const float backToRight = highCut_[1].lp(lowCut_[1].hp(dl)) * feedback_;
    left_[p] = 0.5f * (inL[n] + inR[n]) + backToLeft;
    right_[p] = backToRight;
    if (static_cast<std::size_t>(++pos_) == size) pos_ = 0;
  }
}

}  // namespace assets::music::dsp

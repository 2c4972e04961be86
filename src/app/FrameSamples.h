// Per-frame figures of an autoplay run in fixed-size histograms: a run of any length costs the
// same memory and no allocation per frame (keeping every sample grew a 24,000-game-second
// time trial from 59 to 98 MB). Percentiles are nearest-rank, as over the sorted samples.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace app {

// Whole numbers (draw calls, allocations): exact below kExact; larger ones share the top
// bucket, which reports the largest value seen.
class CountSamples {
 public:
  static constexpr std::size_t kExact = 4096;  // far above a frame's draw calls or allocations

  void add(uint64_t v) {
    ++counts_[static_cast<std::size_t>(std::min<uint64_t>(v, kExact - 1))];
    ++n_;
    max_ = std::max(max_, v);
  }
  std::size_t size() const { return n_; }
  double max() const { return n_ ? static_cast<double>(max_) : 0.0; }
  double percentile(double p) const {
    const std::size_t bucket = bucketAt(p);
    return bucket == kExact - 1 ? max() : static_cast<double>(bucket);
  }

 private:
  std::size_t bucketAt(double p) const {
    if (n_ == 0) return 0;
    const auto rank = std::min(n_ - 1, static_cast<std::size_t>(std::floor(p * static_cast<double>(n_ - 1) + 0.5)));
    std::size_t seen = 0;
    for (std::size_t b = 0; b < kExact; ++b) {
      seen += counts_[b];
      if (seen > rank) return b;
    }
    return kExact - 1;
  }

  std::array<uint32_t, kExact> counts_{};
  std::size_t n_ = 0;
  uint64_t max_ = 0;
};

// Milliseconds on a log scale, each bucket 1 % wide from 1 ns to 100 s: a percentile is
// reported as its bucket's middle, within half a percent of the sample.
class TimeSamples {
 public:
  static constexpr double kLowestMs = 1e-6;
  static constexpr double kStep = 1.01;
  static constexpr std::size_t kBuckets = 2546;  // ln(100 s / 1 ns) / ln(1.01), rounded up

  void add(double ms) {
    ++counts_[bucketOf(ms)];
    ++n_;
  }
  std::size_t size() const { return n_; }
  double percentile(double p) const {
    if (n_ == 0) return 0.0;
    const auto rank = std::min(n_ - 1, static_cast<std::size_t>(std::floor(p * static_cast<double>(n_ - 1) + 0.5)));
    std::size_t seen = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
      seen += counts_[b];
      if (seen > rank) return kLowestMs * std::pow(kStep, static_cast<double>(b) + 0.5);
    }
    return kLowestMs * std::pow(kStep, static_cast<double>(kBuckets));
  }

 private:
  static std::size_t bucketOf(double ms) {
    if (!(ms > kLowestMs)) return 0;  // also NaN
    const double b = std::floor(std::log(ms / kLowestMs) / std::log(kStep));
    return static_cast<std::size_t>(std::min(b, static_cast<double>(kBuckets - 1)));
  }

  std::array<uint32_t, kBuckets> counts_{};
  std::size_t n_ = 0;
};

}  // namespace app

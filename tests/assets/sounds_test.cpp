// The synthesized sound library: every clip the game asks for exists and is fit to play
// (level, DC, clean edges or seamless loop points), the engines and horns sit where the game
// expects them in pitch, and clips are built lazily, once, and shared.
#include "assets/sounds/SoundLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace {

using assets::sounds::SoundLibrary;
using eng::AudioClip;

constexpr int kRate = 44100;

std::vector<double> samplesOf(const AudioClip& clip) {
  std::vector<double> x(clip.frames());
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = clip.sample(i, 0);
  return x;
}

// The value below which a fraction q of the values lie.
double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// Power spectrum of the first 65536 samples (Hann window, zero-padded): 0.67 Hz per bin.
class Spectrum {
 public:
  static constexpr std::size_t kSize = 65536;
  explicit Spectrum(const std::vector<double>& x) : power_(kSize / 2) {
    std::vector<std::complex<double>> a(kSize);
    const std::size_t n = std::min(x.size(), kSize);
    for (std::size_t i = 0; i < n; ++i)
      a[i] = x[i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n)));
    fft(a);
    for (std::size_t k = 0; k < power_.size(); ++k) power_[k] = std::norm(a[k]);
  }
  static double binHz() { return static_cast<double>(kRate) / kSize; }
  // Frequency of the strongest bin in [lo, hi].
  double peakHz(double lo, double hi) const {
    std::size_t best = bin(lo);
    for (std::size_t k = bin(lo); k <= bin(hi); ++k)
      if (power_[k] > power_[best]) best = k;
    return static_cast<double>(best) * binHz();
  }
  // Strongest power in [lo, hi].
  double maxPower(double lo, double hi) const {
    double m = 0.0;
    for (std::size_t k = bin(lo); k <= bin(hi); ++k) m = std::max(m, power_[k]);
    return m;
  }
  // The lowest local peak in [lo, hi] that reaches `fraction` of the strongest one there.
  double lowestStrongPeakHz(double lo, double hi, double fraction) const {
    const double top = maxPower(lo, hi);
    for (std::size_t k = bin(lo) + 1; k < bin(hi); ++k)
      if (power_[k] >= fraction * top && power_[k] >= power_[k - 1] && power_[k] >= power_[k + 1])
        return static_cast<double>(k) * binHz();
    return 0.0;
  }
  double centroidHz() const {
    double s = 0.0, w = 0.0;
    for (std::size_t k = 1; k < power_.size(); ++k) {
      s += power_[k] * static_cast<double>(k) * binHz();
      w += power_[k];
    }
    return s / w;
  }

 private:
  static std::size_t bin(double hz) {
    return std::clamp<std::size_t>(static_cast<std::size_t>(std::lround(hz / binHz())), 1, kSize / 2 - 2);
  }
  static void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
      std::size_t bit = n >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
      const std::complex<double> wl = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
      for (std::size_t i = 0; i < n; i += len) {
        std::complex<double> w(1.0);
        for (std::size_t j = 0; j < len / 2; ++j) {
          const std::complex<double> u = a[i + j], v = a[i + j + len / 2] * w;
          a[i + j] = u + v;
          a[i + j + len / 2] = u - v;
          w *= wl;
        }
      }
    }
  }
  std::vector<double> power_;
};

// Captures warnings and errors while alive.
struct LogCapture {
  std::vector<std::string> lines;
  eng::log::Sink previous;
  LogCapture() {
    previous = eng::log::setSink([this](eng::log::Level lv, const std::string& line) {
      if (lv != eng::log::Level::Info) lines.push_back(line);
    });
  }
  ~LogCapture() { eng::log::setSink(std::move(previous)); }
  int count(const std::string& part) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
};

// Every name the game's code asks for, whether it is meant to loop, and its length range.
struct Expected {
  const char* name;
  bool loop;
  double minSeconds, maxSeconds;
};
const Expected kExpected[] = {
    {"engine/small4", true, 1.0, 2.0},   {"engine/sporty", true, 1.0, 2.0},
    {"engine/v8", true, 1.0, 2.0},       {"engine/diesel", true, 1.0, 2.0},
    {"blowoff", false, 0.2, 1.0},        {"backfire", false, 0.15, 1.0},
    {"skid/1", false, 0.6, 2.5},         {"skid/2", false, 0.6, 2.5},
    {"skid/3", false, 0.4, 2.5},         {"crash/1", false, 1.0, 3.5},
    {"crash/2", false, 1.0, 3.5},        {"crash/3", false, 1.0, 3.5},
    {"hit/1", false, 0.15, 1.0},         {"hit/2", false, 0.15, 1.0},
    {"hit/3", false, 0.15, 1.0},         {"hit/4", false, 0.15, 1.0},
    {"horn/car/1", true, 0.6, 1.0},      {"horn/car/2", true, 0.6, 1.0},
    {"horn/minibus/1", true, 0.6, 1.0},  {"horn/minibus/2", true, 0.6, 1.0},
    {"horn/truck/1", true, 0.6, 1.0},    {"horn/truck/2", true, 0.6, 1.0},
    {"pass/1", false, 0.8, 2.5},         {"pass/2", false, 0.8, 2.5},
    {"pass/3", false, 0.8, 2.5},         {"siren/ambulance", true, 1.5, 6.0},
    {"siren/police", true, 1.0, 6.0},    {"radio/1", false, 0.8, 3.5},
    {"radio/2", false, 0.8, 3.5},        {"radio/3", false, 0.8, 3.5},
    {"radio/4", false, 0.8, 3.5},        {"thunder/1", false, 3.0, 9.0},
    {"thunder/2", false, 3.0, 9.0},      {"thunder/3", false, 3.0, 9.0},
    {"rain", true, 3.0, 10.0},           {"ui/whoosh", false, 0.15, 0.8},
    {"ui/coin_loop", true, 0.1, 2.0},    {"ui/purchase", false, 0.3, 2.0},
    {"ui/click", false, 0.01, 0.2},
};

TEST(SoundsLibrary, CatalogueHoldsExactlyTheNamesTheGameUses) {
  ASSERT_EQ(SoundLibrary::catalogue().size(), std::size(kExpected));
  for (const Expected& e : kExpected) {
    EXPECT_TRUE(SoundLibrary::has(e.name)) << e.name;
    EXPECT_EQ(SoundLibrary::isLoop(e.name), e.loop) << e.name;
  }
}

TEST(SoundsLibrary, EveryClipIsLevelledCentredAndCleanAtItsEdges) {
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.name);
    const auto clip = SoundLibrary::get().clip(e.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), e.name);
    EXPECT_EQ(clip->sampleRate(), kRate);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_GE(clip->length(), e.minSeconds);
    EXPECT_LE(clip->length(), e.maxSeconds);

    const std::vector<double> x = samplesOf(*clip);
    const std::size_t n = x.size();
    double peak = 0.0, sum = 0.0, energy = 0.0;
    for (double v : x) {
      peak = std::max(peak, std::fabs(v));
      sum += v;
      energy += v * v;
    }
    // Loud enough to use, with headroom: nothing reaches the rails.
    EXPECT_GE(peak, 0.5);
    EXPECT_LE(peak, 0.95);
    EXPECT_GT(std::sqrt(energy / static_cast<double>(n)), 0.02) << "nearly silent";
    EXPECT_LT(std::fabs(sum / static_cast<double>(n)), 0.003) << "DC offset";

    if (e.loop) {
      // Played round and round, the join must look like any other step: compare the first
      // and second differences across it with those inside the clip.
      std::vector<double> d1, d2;
      for (std::size_t i = 1; i < n; ++i) d1.push_back(std::fabs(x[i] - x[i - 1]));
      for (std::size_t i = 1; i + 1 < n; ++i) d2.push_back(std::fabs(x[i + 1] - 2.0 * x[i] + x[i - 1]));
      const double joinStep = std::fabs(x[0] - x[n - 1]);
      const double joinCurve = std::max(std::fabs(x[0] - 2.0 * x[n - 1] + x[n - 2]),
                                        std::fabs(x[1] - 2.0 * x[0] + x[n - 1]));
      EXPECT_LE(joinStep, std::max(quantile(d1, 0.9), 1e-3));
      EXPECT_LE(joinCurve, std::max(quantile(d2, 0.9), 1e-3));
    } else {
      // One-shots start from and fall back to silence.
      EXPECT_LT(std::fabs(x[0]), 0.01);
      EXPECT_LT(std::fabs(x[n - 1]), 0.01);
      double tail = 0.0;
      for (std::size_t i = n - static_cast<std::size_t>(0.002 * kRate); i < n; ++i) tail = std::max(tail, std::fabs(x[i]));
      EXPECT_LT(tail, 0.1) << "ends abruptly";
    }
  }
}

TEST(SoundsEngines, FiringFrequenciesArePlausibleOrderedAndRichInHarmonics) {
  // Strongest line below 250 Hz is the firing frequency at pitch 1; the game plays up to
  // about 2.1x, so even the sportiest must stay a growl (under ~200 Hz) at the top.
  struct Case {
    const char* name;
    double lo, hi;
  };
  const Case cases[] = {
      {"engine/diesel", 28.0, 45.0},
      {"engine/v8", 42.0, 58.0},
      {"engine/small4", 52.0, 72.0},
      {"engine/sporty", 70.0, 95.0},
  };
  double previous = 0.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto clip = SoundLibrary::get().clip(c.name);
    ASSERT_NE(clip, nullptr);
    const Spectrum s(samplesOf(*clip));
    const double f0 = s.peakHz(20.0, 250.0);
    EXPECT_GE(f0, c.lo);
    EXPECT_LE(f0, c.hi);
    EXPECT_GT(f0, previous) << "engines out of order";
    previous = f0;
    // An engine, not a whine: many firing harmonics within 20 dB of the strongest.
    std::vector<double> harmonic;
    for (int k = 1; k <= 10; ++k) harmonic.push_back(s.maxPower(k * f0 * 0.98, k * f0 * 1.02));
    const double strongest = *std::max_element(harmonic.begin(), harmonic.end());
    const auto strong = std::count_if(harmonic.begin(), harmonic.end(), [&](double p) { return p >= strongest * 0.01; });
    EXPECT_GE(strong, 5);
  }
}

TEST(SoundsHorns, TrucksSoundLowerAndDarkerThanCars) {
  // Lowest strong partial and spectral centroid of each family's two horns.
  auto measure = [](const char* name) {
    const auto clip = SoundLibrary::get().clip(name);
    EXPECT_NE(clip, nullptr) << name;
    const Spectrum s(samplesOf(*clip));
    return std::pair{s.lowestStrongPeakHz(60.0, 2000.0, 0.25), s.centroidHz()};
  };
  const auto car1 = measure("horn/car/1"), car2 = measure("horn/car/2");
  const auto bus1 = measure("horn/minibus/1"), bus2 = measure("horn/minibus/2");
  const auto truck1 = measure("horn/truck/1"), truck2 = measure("horn/truck/2");
  for (const auto& h : {car1, car2, bus1, bus2, truck1, truck2}) EXPECT_GT(h.first, 0.0);
  EXPECT_LT(std::max(truck1.first, truck2.first), std::min(bus1.first, bus2.first));
  EXPECT_LT(std::max(bus1.first, bus2.first), std::min(car1.first, car2.first));
  EXPECT_LT(std::max(truck1.second, truck2.second), std::min(car1.second, car2.second));
  // A chord: the two car horns are different tones, not one.
  EXPECT_GT(std::fabs(car1.first - car2.first), 5.0);
}

TEST(SoundsLibrary, BuildsLazilyOnceAndShares) {
  SoundLibrary lib;
  EXPECT_EQ(lib.builtCount(), 0u) << "nothing is built before it is asked for";
  const auto a = lib.clip("ui/click");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(lib.builtCount(), 1u);
  EXPECT_EQ(lib.clip("ui/click").get(), a.get());
  EXPECT_EQ(lib.builtCount(), 1u);

  // A family comes in number order and shares the clips asked for by name.
  const auto skids = lib.group("skid");
  ASSERT_EQ(skids.size(), 3u);
  for (std::size_t i = 0; i < skids.size(); ++i) {
    EXPECT_EQ(skids[i]->name(), "skid/" + std::to_string(i + 1));
    EXPECT_EQ(lib.clip(skids[i]->name()).get(), skids[i].get());
  }
  EXPECT_EQ(lib.group("horn/truck").size(), 2u);
  EXPECT_EQ(lib.group("hit").size(), 4u);
  EXPECT_EQ(lib.builtCount(), 10u);
  // "horn" alone is not a family of numbered clips (its members are sub-families).
  LogCapture logged;
  EXPECT_TRUE(lib.group("horn").empty());
  EXPECT_EQ(logged.count("horn"), 1);
}

TEST(SoundsLibrary, UnknownNamesGiveNothingAndSaySo) {
  SoundLibrary lib;
  for (const char* name : {"skid/4", "Skid/1", "engine", "engine/v12", "", "horn/car/"}) {
    SCOPED_TRACE(name);
    LogCapture logged;
    EXPECT_EQ(lib.clip(name), nullptr);
    EXPECT_FALSE(SoundLibrary::has(name));
    EXPECT_FALSE(SoundLibrary::isLoop(name));
    ASSERT_EQ(logged.lines.size(), 1u);
    EXPECT_NE(logged.lines[0].find('"' + std::string(name) + '"'), std::string::npos) << logged.lines[0];
  }
  EXPECT_EQ(lib.builtCount(), 0u);
}

}  // namespace

// The autoplay report's per-frame figures: percentiles as over the sorted samples, and a
// fixed amount of memory however long the run.
#include "app/FrameSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/AllocCounter.h"
#include "app/Autoplay.h"

namespace {

// Nearest rank over the sorted samples: what the report gave when it kept every sample.
template <class T>
double sortedPercentile(std::vector<T> v, double p) {
  // v is a copy, so sorting leaves the caller's samples in the order they were recorded.
  std::sort(v.begin(), v.end());
  // Adding 0.5 before floor rounds to the nearest index: 5000 samples at p = 0.95 give 4749.55, so
  // index 4749. v must not be empty, or size() - 1 would wrap around.
  const auto i = std::min(v.size() - 1, static_cast<std::size_t>(std::floor(p * static_cast<double>(v.size() - 1) + 0.5)));
  return static_cast<double>(v[i]);
}

TEST(FrameSamplesTest, CountPercentilesAreExact) {
  std::mt19937 rng(5);
  struct Case {
    const char* name;
    std::vector<uint64_t> values;
  };
  // The last two cases start empty and are filled by index below, so their positions matter.
  std::vector<Case> cases = {{"one", {7}}, {"all zero", std::vector<uint64_t>(1000, 0)}, {"spread", {}}, {"spikes", {}}};
  for (int i = 0; i < 10001; ++i) cases[2].values.push_back(std::uniform_int_distribution<uint64_t>(80, 140)(rng));
  // 52 of the 5000 values are spikes, just over 1 %. The 0.95 percentile is therefore still 0,
  // while 0.99 takes index 4949, the second smallest spike, 397.
  for (int i = 0; i < 5000; ++i) cases[3].values.push_back(i % 97 == 0 ? 300 + static_cast<uint64_t>(i) : 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::CountSamples s;
    for (uint64_t v : c.values) s.add(v);
    for (double p : {0.0, 0.5, 0.95, 0.99, 1.0}) EXPECT_EQ(s.percentile(p), sortedPercentile(c.values, p)) << p;
    EXPECT_EQ(s.max(), static_cast<double>(*std::max_element(c.values.begin(), c.values.end())));
  }
  app::CountSamples big;
  big.add(3);
  big.add(1'000'000);
  EXPECT_EQ(big.percentile(1.0), 1'000'000.0) << "above the exact range the largest value is said";
}

TEST(FrameSamplesTest, TimePercentilesAreWithinHalfAPercent) {
  std::mt19937 rng(9);
  // The first parameter is the mean of the logarithm, so the median frame is 0.02 ms.
  std::lognormal_distribution<double> frameMs(std::log(0.02), 0.8);
  std::vector<double> values;
  for (int i = 0; i < 20000; ++i) values.push_back(frameMs(rng));
  // With 20001 values only p = 1.0 reaches the hitch, at index 20000; 0.99 stops at index 19800.
  values.push_back(250.0);  // one long hitch
  app::TimeSamples s;
  for (double v : values) s.add(v);
  for (double p : {0.5, 0.95, 0.99, 1.0}) {
    const double exact = sortedPercentile(values, p);
    // The tolerance scales with the exact value: 1.25 ms is allowed at 250 ms.
    EXPECT_NEAR(s.percentile(p), exact, exact * 0.005) << p;
  }
}

TEST(FrameSamplesTest, AReportMakesNoAllocationPerFrameHoweverLongTheRun) {
  app::AutoplayReport report;
  constexpr double kFrame = 1.0 / 60.0;
  double t = 0.0;
  // These frames run before the counter is read, so allocations made while the report starts up
  // are not counted.
  for (int f = 0; f < 600; ++f, t += kFrame) report.frame(0.01, 90, 0, t);
  const uint64_t before = app::heapAllocations();
  // 24,000 game seconds of frames.
  for (int f = 0; f < 1'440'000; ++f, t += kFrame) report.frame(0.01 + (f % 7) * 0.001, 90 + f % 5, f % 3, t);
  EXPECT_EQ(app::heapAllocations() - before, 0u);
}

}  // namespace

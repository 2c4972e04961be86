// The one engine random source. Seedable so that a run can be replayed.
#pragma once

#include <cstdint>

namespace eng {

class Random {
 public:
  // Seeds the source; runs go on along its one sequence, so that they differ.
  static void seed(uint64_t s);
  // Seeds the source for replays: every run starts this seed's sequence afresh (beginRun),
  // so a run with seed N is the same whether it is the first or the tenth of the process.
  static void seedEveryRun(uint64_t s);
  // A run scene is being built: back to the start of the seedEveryRun sequence, if any.
  static void beginRun();
  static uint64_t currentSeed();
  // Integer range [a, b): the upper bound is excluded.
  static int range(int a, int b);
  // Float range [a, b]: both ends included.
  static float range(float a, float b);
  // Uniform in [0, 1].
  static float value();
  static uint32_t next32();
};

}  // namespace eng

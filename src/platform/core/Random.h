// The one engine random source. Seedable so that a run can be replayed.
#pragma once

#include <cstdint>

namespace eng {

class Random {
 public:
  static void seed(uint64_t s);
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

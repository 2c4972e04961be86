// The one engine random source. Seedable so that a run can be replayed.
#pragma once

#include <cstdint>

namespace eng {

class Random {
 public:
  // Restarts the current engine's sequence. With no engine it seeds the start-up source,
  // and every engine made afterwards starts its sequence from that seed.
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

  // Engine side ---------------------------------------------------------------------------
  // xoshiro128** seeded through splitmix64: small, fast and identical on every platform.
  struct State {
    uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x12345678u};  // never seeded
    uint64_t seed = 0;
    bool seeded = false;
    bool everyRun = false;  // seeded with seedEveryRun
    void reseed(uint64_t value);
  };
  // The current engine's source (EngineServices.h).
  static State& state();
};

}  // namespace eng

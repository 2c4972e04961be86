/*
 * Draws come from the current engine's four-word state, which reseeding fills and next32 steps;
 * the other draws scale one next32 result. A replay therefore needs the same draws in the same
 * order.
 */
#include "platform/core/Random.h"

#include "platform/core/EngineServices.h"

namespace eng {
namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
inline uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

// The current engine's source; with no engine, the start-up one.
Random::State& Random::state() { return EngineServices::current().random; }

void Random::State::reseed(uint64_t value) {
  seed = value;
  seeded = true;
  uint64_t x = value;
  // Two successive splitmix outputs always differ, so no seed, 0 included, leaves all four words
  // zero, a state next32 could never leave.
  for (int i = 0; i < 4; i += 2) {
    const uint64_t v = splitmix(x);
    s[i] = static_cast<uint32_t>(v);
    s[i + 1] = static_cast<uint32_t>(v >> 32);
  }
}

void Random::seed(uint64_t s) {
  state().reseed(s);
  state().everyRun = false;
}

void Random::seedEveryRun(uint64_t s) {
  state().reseed(s);
  state().everyRun = true;
}

void Random::beginRun() {
  if (state().everyRun) state().reseed(state().seed);
}

uint64_t Random::currentSeed() { return state().seed; }

uint32_t Random::next32() {
  uint32_t* s = state().s;
  const uint32_t result = rotl(s[1] * 5, 7) * 9;
  const uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 11);
  return result;
}

int Random::range(int a, int b) {
  // An empty or reversed range consumes no draw, so the sequence stays put.
  if (b <= a) return a;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  // Scales the draw to 0..span-1: with span 6, 0x80000000 gives 3.
  return static_cast<int>(a + static_cast<int64_t>((static_cast<uint64_t>(next32()) * span) >> 32));
}

float Random::value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(next32() >> 8) / 16777215.0f;
}

// Consumes one draw even when a equals b, unlike the integer overload.
float Random::range(float a, float b) { return a + (b - a) * value(); }

}  // namespace eng

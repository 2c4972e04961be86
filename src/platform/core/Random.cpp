#include "platform/core/Random.h"

namespace eng {
namespace {
// xoshiro128** seeded through splitmix64: small, fast and identical on every platform.
struct State {
  uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x12345678u};
  uint64_t seed = 0;
  bool everyRun = false;  // seeded with seedEveryRun
};
State& st() {
  static State s;
  return s;
}
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
inline uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::seed(uint64_t s) {
  st().seed = s;
  st().everyRun = false;
  uint64_t x = s;
  for (int i = 0; i < 4; i += 2) {
    const uint64_t v = splitmix(x);
    st().s[i] = static_cast<uint32_t>(v);
    st().s[i + 1] = static_cast<uint32_t>(v >> 32);
  }
}

void Random::seedEveryRun(uint64_t s) {
  seed(s);
  st().everyRun = true;
}

void Random::beginRun() {
  if (st().everyRun) seedEveryRun(st().seed);
}

uint64_t Random::currentSeed() { return st().seed; }

uint32_t Random::next32() {
  uint32_t* s = st().s;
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
  if (b <= a) return a;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  return static_cast<int>(a + static_cast<int64_t>((static_cast<uint64_t>(next32()) * span) >> 32));
}

float Random::value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(next32() >> 8) / 16777215.0f;
}

float Random::range(float a, float b) { return a + (b - a) * value(); }

}  // namespace eng

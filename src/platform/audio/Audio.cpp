#include "platform/audio/Audio.h"

#include "platform/audio/NullAudioDevice.h"

namespace eng {
namespace {

// Set when the service itself has been torn down at exit, so that components destroyed
// later (a scene held in a static) leave it alone.
bool g_gone = false;

struct State {
  std::unique_ptr<AudioDevice> device = std::make_unique<NullAudioDevice>();
  std::uint64_t generation = 0;
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() { g_gone = true; }
};

State& state() {
  static State s;
  return s;
}

// What generation() reports once the service is gone: matches no voice.
constexpr std::uint64_t kGoneGeneration = ~std::uint64_t{0};

}  // namespace

AudioDevice& Audio::device() { return *state().device; }

AudioDevice& Audio::use(std::unique_ptr<AudioDevice> device) {
  State& s = state();
  if (!device) device = std::make_unique<NullAudioDevice>();
  // The old device goes first: OpenAL should not have two outputs open for a moment.
  s.device.reset();
  s.device = std::move(device);
  ++s.generation;
  return *s.device;
}

AudioDevice& Audio::open() {
  state().device.reset();
  return use(AudioDevice::open());
}

void Audio::shutdown() { use(nullptr); }

std::uint64_t Audio::generation() { return g_gone ? kGoneGeneration : state().generation; }

}  // namespace eng

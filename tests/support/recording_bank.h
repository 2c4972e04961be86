// Test helper: a silent audio bank that remembers the clip of every sound started.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/NullAudioDevice.h"

namespace test_support {

// A silent audio bank that remembers the clip of every sound started, one-shots included.
class RecordingBank final : public eng::SourceBank {
 public:
  explicit RecordingBank(int n) : inner_(n) {}
  const char* name() const override { return "recording"; }
  bool silent() const override { return true; }
  int capacity() const override { return inner_.capacity(); }
  bool start(int slot, const std::shared_ptr<eng::AudioClip>& c, const eng::SourceParams& p, double o) override {
    started.push_back(c->name());
    return inner_.start(slot, c, p, o);
  }
  void apply(int slot, const eng::SourceParams& p) override { inner_.apply(slot, p); }
  void stop(int slot) override { inner_.stop(slot); }
  void pause(int slot) override { inner_.pause(slot); }
  void resume(int slot) override { inner_.resume(slot); }
  eng::SourceState state(int slot) const override { return inner_.state(slot); }
  double offset(int slot) const override { return inner_.offset(slot); }
  void setListener(const eng::ListenerParams&, float) override {}
  void advance(double dt) override { inner_.advance(dt); }
  std::size_t cachedClips() const override { return 0; }

  std::vector<std::string> started;

 private:
  eng::NullSourceBank inner_;
};

// A short clip with a name, so tests can tell which sound was started.
inline std::shared_ptr<eng::AudioClip> namedClip(const char* name) {
  return eng::AudioClip::fromPcm(std::vector<float>(500, 0.1f), 1, 1000, name);
}

}  // namespace test_support

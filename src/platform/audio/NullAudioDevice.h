// The silent backend: used when no sound device can be opened and for headless runs. It plays
// nothing but keeps each source's state and play cursor (moved on by update(dt) at the
// source's pitch), so isPlaying() and time() answer as they would with sound.
#pragma once

#include "platform/audio/AudioDevice.h"

namespace eng {

class NullSourceBank final : public SourceBank {
 public:
  explicit NullSourceBank(int sources);

  const char* name() const override { return "silent"; }
  bool silent() const override { return true; }
  int capacity() const override { return static_cast<int>(slots_.size()); }
  bool start(int slot, const std::shared_ptr<AudioClip>& clip, const SourceParams& p,
             double offset) override;
  void apply(int slot, const SourceParams& p) override;
  void stop(int slot) override;
  void pause(int slot) override;
  void resume(int slot) override;
  SourceState state(int slot) const override;
  double offset(int slot) const override;
  void setListener(const ListenerParams&, float) override {}
  void advance(double dt) override;
  std::size_t cachedClips() const override { return 0; }

 private:
  struct Slot {
    SourceState state = SourceState::Stopped;
    double length = 0.0;
    double cursor = 0.0;
    float pitch = 1.0f;
    bool loop = false;
  };
  std::vector<Slot> slots_;
};

class NullAudioDevice final : public AudioDevice {
 public:
  explicit NullAudioDevice(int sources = audio::kDefaultSources);
};

}  // namespace eng

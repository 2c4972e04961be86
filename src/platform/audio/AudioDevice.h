// The sound output: voices that play clips, one-shots, the listener and the master gain.
//
// Two layers:
//   SourceBank   the backend, a fixed bank of hardware sources addressed by slot. One real
//                backend (OpenAL Soft) and one silent one (NullAudioDevice) that keeps the
//                same playback state and play cursor, so game logic that waits for a sound to
//                end behaves the same with or without a sound card.
//   AudioDevice  what the engine talks to. It owns the voice table and hands sources out of
//                the bank; the pool policy, the clamping and the one-shot bookkeeping live here
//                once for both backends.
//
// Rules the game relies on:
//   - A voice is a long-lived handle (one per AudioSource). It holds a source only while
//     playing or paused; a stopped or finished voice gives its source back.
//   - The bank is bounded (64 sources by default; OpenAL Soft stops at 256). When it is full a
//     voice takes the source of the oldest one-shot; when every source belongs to a voice the
//     new voice plays "virtually": no sound, but its play cursor runs and isPlaying() turns
//     false when the clip would have ended, and it gets a real source as soon as one is free.
//     A one-shot that finds no source is dropped. Nothing ever fails harder than that.
//   - Pitch is clamped to [0.05, 4]; volume and gains to [0, 1]; NaN is rejected (the previous
//     value is kept), as are non-finite positions.
//   - Sounds are 2D by default: sources sit on the listener, so the game's own volumes are what
//     is heard. A voice can be given a 3D position instead.
//   - update(dt) is fed the real (unscaled) frame time: sound does not stop when the game is
//     paused through the time scale. It reclaims the sources of finished one-shots and voices.
//   - Voice ids are unique across every device of the process, so an id kept from a device
//     that has since been replaced is simply ignored by the new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/audio/AudioClip.h"

namespace eng {

using VoiceId = std::uint32_t;
inline constexpr VoiceId kNoVoice = 0;

namespace audio {

inline constexpr float kMinPitch = 0.05f;
inline constexpr float kMaxPitch = 4.0f;
// Enough for the player's car, the nearby traffic, sirens, weather and the UI, with room for
// overlapping one-shots, and well under OpenAL Soft's 256.
inline constexpr int kDefaultSources = 64;

// The pitch to use when `requested` is asked for: clamped, or `previous` for NaN.
float sanitizePitch(float requested, float previous);
// A volume or gain: clamped to [0, 1], or `previous` for NaN.
float sanitizeGain(float requested, float previous);

// Moves a play position on by dt seconds at the given pitch. Returns false (and leaves the
// position at the end) when a non-looping clip of `length` seconds has ended; a looping one
// wraps around.
bool advanceCursor(double& position, double length, double dt, float pitch, bool loop);

}  // namespace audio

// What a source plays with; the device computes it, the backend applies it.
struct SourceParams {
  float gain = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool spatial = false;  // false: 2D, on the listener
  glm::vec3 position{0.0f};
  float minDistance = 5.0f;    // full volume up to here (metres)
  float maxDistance = 500.0f;  // no further fall-off beyond here
};

struct ListenerParams {
  glm::vec3 position{0.0f};
  glm::vec3 forward{0.0f, 0.0f, -1.0f};
  glm::vec3 up{0.0f, 1.0f, 0.0f};
  float gain = 1.0f;
};

enum class SourceState { Stopped, Playing, Paused };

// Backend: slots 0 .. capacity()-1. The device only calls it with valid slots.
class SourceBank {
 public:
  virtual ~SourceBank() = default;
  virtual const char* name() const = 0;
  // True when nothing is heard (the null backend).
  virtual bool silent() const = 0;
  virtual int capacity() const = 0;
  // Plays `clip` on the slot from `offset` seconds, replacing whatever it played. False when
  // the backend cannot play this clip; the slot is then left stopped.
  virtual bool start(int slot, const std::shared_ptr<AudioClip>& clip, const SourceParams& p,
                     double offset) = 0;
  virtual void apply(int slot, const SourceParams& p) = 0;
  // Stops and lets go of the clip.
  virtual void stop(int slot) = 0;
  virtual void pause(int slot) = 0;
  // Only a paused slot resumes; anything else is left as it is.
  virtual void resume(int slot) = 0;
  // Stopped once a non-looping clip has played to its end.
  virtual SourceState state(int slot) const = 0;
  virtual double offset(int slot) const = 0;
  virtual void setListener(const ListenerParams& l, float masterGain) = 0;
  // Called once per frame with the real frame time, before the device looks at the states.
  virtual void advance(double dt) = 0;
  // Clips whose data the backend holds (uploaded buffers).
  virtual std::size_t cachedClips() const = 0;
};

class AudioDevice {
 public:
  // The real output if one can be opened (OpenAL Soft, which follows ALSOFT_DRIVERS and
  // ALSOFT_CONF), else a NullAudioDevice; the fallback is reported once per process.
  static std::unique_ptr<AudioDevice> open(int sources = audio::kDefaultSources);

  explicit AudioDevice(std::unique_ptr<SourceBank> bank);
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  virtual ~AudioDevice();

  const char* backendName() const { return bank_->name(); }
  bool silent() const { return bank_->silent(); }

  // Voices ---------------------------------------------------------------------------------
  VoiceId createVoice();
  // Stops the voice and its one-shots. Unknown ids are ignored, as everywhere below.
  void destroyVoice(VoiceId v);
  bool hasVoice(VoiceId v) const;
  // Plays the clip from the start (a null clip stops the voice). One-shots go on.
  void play(VoiceId v, std::shared_ptr<AudioClip> clip, bool loop);
  // Pause and resume take the voice's one-shots along.
  void pause(VoiceId v);
  void resume(VoiceId v);
  // Stops the voice and its one-shots.
  void stop(VoiceId v);
  void setLoop(VoiceId v, bool loop);
  void setVolume(VoiceId v, float volume);
  float volume(VoiceId v) const;
  void setPitch(VoiceId v, float pitch);
  float pitch(VoiceId v) const;
  // 3D: the voice (and its one-shots) heard from `position` in world space.
  void setPosition(VoiceId v, const glm::vec3& position, float minDistance = 5.0f,
                   float maxDistance = 500.0f);
  // Back to 2D.
  void clearPosition(VoiceId v);
  // Playing and not paused, and the clip has not ended.
  bool isPlaying(VoiceId v) const;
  bool isPaused(VoiceId v) const;
  // Play position in the clip, seconds.
  double time(VoiceId v) const;
  const std::shared_ptr<AudioClip>& clip(VoiceId v) const;

  // One-shots: fire and forget, on their own pooled source, over whatever the voice plays.
  // Played through a voice, they follow its volume, pitch, position, pause and stop (gain is
  // voice volume x volumeScale, pitch is voice pitch x pitchScale). False when dropped.
  bool playOneShot(VoiceId v, std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f,
                   float pitchScale = 1.0f);
  // Standalone, 2D.
  bool playOneShot(std::shared_ptr<AudioClip> clip, float volume = 1.0f, float pitch = 1.0f);

  // Listener and master -------------------------------------------------------------------------
  void setListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up,
                   float gain = 1.0f);
  const ListenerParams& listener() const { return listener_; }
  void setMasterGain(float gain);
  float masterGain() const { return masterGain_; }

  // Per frame, with the real frame time.
  void update(double dt);

  // Bookkeeping -------------------------------------------------------------------------------
  int sourcesInUse() const;
  int sourceCapacity() const { return static_cast<int>(slots_.size()); }
  int oneShotsPlaying() const;
  std::size_t voiceCount() const { return voices_.size(); }
  std::size_t cachedClips() const { return bank_->cachedClips(); }

 private:
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    SourceParams params;
    SourceState state = SourceState::Stopped;
    int slot = -1;        // -1: no source (stopped, or playing virtually)
    double cursor = 0.0;  // play position while virtual
    bool promotable = true;  // false after the backend refused the clip
  };
  enum class SlotUse { Free, Voice, OneShot };
  struct Slot {
    SlotUse use = SlotUse::Free;
    VoiceId voice = kNoVoice;  // owner; kNoVoice for a standalone one-shot
    std::shared_ptr<AudioClip> clip;  // one-shots keep their clip alive here
    float volumeScale = 1.0f;
    float pitchScale = 1.0f;
    SourceParams params;  // standalone one-shots
    std::uint64_t serial = 0;  // start order, so that the oldest one-shot is stolen first
  };

  Voice* find(VoiceId v);
  const Voice* find(VoiceId v) const;
  // Marks a voice whose source finished as stopped and gives the source back.
  void settle(Voice& voice);
  void startVoice(VoiceId id, Voice& voice, double offset);
  int acquireSlot();
  void release(int slot);
  SourceParams oneShotParams(const Slot& s) const;
  // Applies a voice's new parameters to its source and its one-shots.
  void refresh(VoiceId id, const Voice& voice);
  template <class Fn>
  void forOneShotsOf(VoiceId id, Fn&& fn);

  std::unique_ptr<SourceBank> bank_;
  std::unordered_map<VoiceId, Voice> voices_;
  std::vector<Slot> slots_;
  ListenerParams listener_;
  float masterGain_ = 1.0f;
  std::uint64_t serial_ = 0;
};

}  // namespace eng

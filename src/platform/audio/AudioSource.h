// AudioSource: the component that plays a clip for its object, through one voice of the
// current audio device.
//
//   - The voice is made when the source is enabled (or when it is first played) and
//     destroyed with the component; a source made before the device was replaced makes a
//     new voice on the new one the next time it is used.
//   - Playing needs an active object and an enabled component; otherwise play() and
//     playOneShot() do nothing. Deactivating the object or disabling the component stops the
//     sound, one-shots included; enabling it again plays from the start only when
//     playOnAwake is set.
//   - playOnAwake plays the clip each time the source becomes enabled on an active object.
//   - mute silences the voice and its one-shots but keeps them running (isPlaying stays true).
//   - Changing the clip stops what is playing; volume, pitch and loop apply at once.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Component.h"

namespace eng {

class AudioSource : public Component {
 public:
  AudioSource() = default;
  // A copy keeps the settings, not the voice.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void setClip(std::shared_ptr<AudioClip> clip);
  bool loop() const { return loop_; }
  void setLoop(bool loop);
  // 0..1; NaN keeps the previous value.
  float volume() const { return volume_; }
  void setVolume(float volume);
  // 0.05..4; NaN keeps the previous value.
  float pitch() const { return pitch_; }
  void setPitch(float pitch);
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool on) { playOnAwake_ = on; }
  bool mute() const { return mute_; }
  void setMute(bool mute);

  // From the start of the clip.
  void play();
  void pause();
  void unPause();
  void stop();
  // Over whatever plays, at volume x volumeScale, stopped with the source.
  void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
  bool isPlaying() const;
  // Play position in the clip, seconds.
  double time() const;
  // The voice on the current device, kNoVoice before the source first needs one.
  VoiceId voiceId() const { return currentVoice(); }

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  // The voice on the current device, made (and given the settings) when needed.
  VoiceId voice();
  // The voice if it belongs to the current device, else kNoVoice.
  VoiceId currentVoice() const;
  void releaseVoice();
  float deviceVolume() const { return mute_ ? 0.0f : volume_; }

  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool playOnAwake_ = true;
  bool mute_ = false;
  VoiceId voice_ = kNoVoice;
  std::uint64_t generation_ = 0;  // Audio::generation() when voice_ was made
};

}  // namespace eng

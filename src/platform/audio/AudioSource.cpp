/*
 * Holds a component's playback settings and passes them to a voice on the current audio device.
 * Setters store the value first and touch the device only if a live voice exists; a voice made
 * later by voice() picks up the stored values. The saved id counts only together with the
 * generation it was made under, so device calls go through currentVoice() or voice().
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/Audio.h"

namespace eng {

// voice_ and generation_ keep their defaults, so destroying the copy cannot destroy the original's
// voice.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip_(other.clip_),
      loop_(other.loop_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      playOnAwake_(other.playOnAwake_),
      mute_(other.mute_) {}

AudioSource::~AudioSource() { releaseVoice(); }

VoiceId AudioSource::currentVoice() const {
  // A voice made at generation 1 reads as kNoVoice once the generation is 2, even though voice_
  // still holds the old id.
  return voice_ != kNoVoice && generation_ == Audio::generation() ? voice_ : kNoVoice;
}

VoiceId AudioSource::voice() {
  if (VoiceId v = currentVoice()) return v;
  AudioDevice& device = Audio::device();
  voice_ = device.createVoice();
  generation_ = Audio::generation();
  device.setVolume(voice_, deviceVolume());
  device.setPitch(voice_, pitch_);
  device.setLoop(voice_, loop_);
  return voice_;
}

void AudioSource::releaseVoice() {
  // A voice of a replaced device is already gone with it.
  if (VoiceId v = currentVoice()) Audio::device().destroyVoice(v);
  voice_ = kNoVoice;
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again returns early, so a playing sound is not cut off.
  if (clip == clip_) return;
  clip_ = std::move(clip);
  if (VoiceId v = currentVoice()) Audio::device().stop(v);
}

void AudioSource::setLoop(bool loop) {
  loop_ = loop;
  if (VoiceId v = currentVoice()) Audio::device().setLoop(v, loop_);
}

void AudioSource::setVolume(float volume) {
  volume_ = audio::sanitizeGain(volume, volume_);
  // Goes through deviceVolume(): setting 0.8 while muted sends 0.0, and the stored 0.8 is sent
  // when mute is lifted.
  if (VoiceId v = currentVoice()) Audio::device().setVolume(v, deviceVolume());
}

void AudioSource::setPitch(float pitch) {
  pitch_ = audio::sanitizePitch(pitch, pitch_);
  if (VoiceId v = currentVoice()) Audio::device().setPitch(v, pitch_);
}

void AudioSource::setMute(bool mute) {
  mute_ = mute;
  if (VoiceId v = currentVoice()) Audio::device().setVolume(v, deviceVolume());
}

void AudioSource::play() {
  // A source on an inactive object or a disabled source cannot play.
  if (!isActiveAndEnabled() || !clip_) return;
  const VoiceId v = voice();
  Audio::device().play(v, clip_, loop_);
}

void AudioSource::pause() {
  if (VoiceId v = currentVoice()) Audio::device().pause(v);
}

void AudioSource::unPause() {
  if (VoiceId v = currentVoice()) Audio::device().resume(v);
}

void AudioSource::stop() {
  if (VoiceId v = currentVoice()) Audio::device().stop(v);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!isActiveAndEnabled() || !clip) return;
  const VoiceId v = voice();
  Audio::device().playOneShot(v, std::move(clip), volumeScale);
}

bool AudioSource::isPlaying() const {
  const VoiceId v = currentVoice();
  return v != kNoVoice && Audio::device().isPlaying(v);
}

double AudioSource::time() const {
  const VoiceId v = currentVoice();
  return v != kNoVoice ? Audio::device().time(v) : 0.0;
}

// The voice is made at load even for a source that starts disabled (a siren waiting for its
// ambulance), so that switching it on mid-run costs no allocation.
void AudioSource::awake() { voice(); }

void AudioSource::onEnable() {
  voice();
  // Component::setEnabled() sets enabledCalled_ before calling this hook; without that, play()
  // would fail its isActiveAndEnabled() test.
  if (playOnAwake_) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { releaseVoice(); }

}  // namespace eng

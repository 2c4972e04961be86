/*
 * Plays clips through OpenAL. makeOpenALBank() opens the device, context and sources and hands
 * them to the bank, which owns them until its destructor. A slot is an index into sources_;
 * start() gets the clip's buffer from bufferFor(), which uploads it once per clip id, and notes it
 * in attached_. advance() uses that note to detach a buffer before deleting it. OpenAL calls act
 * on the current context, so the public methods that make them call bind() first.
 */
#include "platform/audio/OpenALBank.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Log.h"

namespace eng {
namespace {

std::string alErrorName(ALenum e) {
  switch (e) {
    case AL_INVALID_NAME: return "AL_INVALID_NAME";
    case AL_INVALID_ENUM: return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE: return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION: return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY: return "AL_OUT_OF_MEMORY";
    default: return "AL error " + std::to_string(e);
  }
}

class OpenALBank final : public SourceBank {
 public:
  // Takes over the device, context and sources. attached_ is sized from sources_, so sources_ must
  // stay declared before it.
  OpenALBank(ALCdevice* device, ALCcontext* context, std::vector<ALuint> sources, std::string name)
      : device_(device),
        context_(context),
        sources_(std::move(sources)),
        attached_(sources_.size(), 0),
        name_(std::move(name)) {}

  // The order matters: OpenAL refuses to delete a buffer still attached to a source, so sources
  // are emptied and deleted first. The context goes next, after it stops being current, and the
  // device last, since it cannot close while it has a context.
  ~OpenALBank() override {
    bind();
    for (ALuint s : sources_) {
      alSourceStop(s);
      alSourcei(s, AL_BUFFER, 0);
    }
    alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    for (auto& [id, cached] : buffers_) alDeleteBuffers(1, &cached.buffer);
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    // Closing is also what makes file-writing drivers (wave) finish their output.
    alcCloseDevice(device_);
  }

  const char* name() const override { return name_.c_str(); }
  bool silent() const override { return false; }
  int capacity() const override { return static_cast<int>(sources_.size()); }

  bool start(int slot, const std::shared_ptr<AudioClip>& clip, const SourceParams& p,
             double offset) override {
    bind();
    const ALuint src = source(slot);
    // OpenAL rejects a buffer change on a playing or paused source, so the stop has to come first.
    alSourceStop(src);
    alSourcei(src, AL_BUFFER, 0);
    // Cleared before the upload is tried, so a failed start leaves the slot recorded as empty.
    attached_[static_cast<std::size_t>(slot)] = 0;
    const ALuint buffer = bufferFor(clip);
    if (!buffer) return false;
    // Drops any older error, so the check after alSourcePlay() reports only on the calls between.
    alGetError();
    alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
    applyTo(src, p);
    if (offset > 0.0) alSourcef(src, AL_SEC_OFFSET, static_cast<ALfloat>(offset));
    alSourcePlay(src);
    if (ALenum e = alGetError(); e != AL_NO_ERROR) {
      // insert() tells whether the id is new, so repeated failures of one clip log a single
      // warning.
      if (failed_.insert(clip->id()).second)
        log::warn("audio: cannot play '" + clip->name() + "': " + alErrorName(e));
      alSourceStop(src);
      alSourcei(src, AL_BUFFER, 0);
      return false;
    }
    attached_[static_cast<std::size_t>(slot)] = buffer;
    return true;
  }

  void apply(int slot, const SourceParams& p) override {
    bind();
    applyTo(source(slot), p);
  }

  void stop(int slot) override {
    bind();
    alSourceStop(source(slot));
    alSourcei(source(slot), AL_BUFFER, 0);
    attached_[static_cast<std::size_t>(slot)] = 0;
  }

  void pause(int slot) override {
    bind();
    if (rawState(slot) == AL_PLAYING) alSourcePause(source(slot));
  }

  void resume(int slot) override {
    bind();
    // alSourcePlay on a stopped or playing source would restart it from the beginning.
    if (rawState(slot) == AL_PAUSED) alSourcePlay(source(slot));
  }

  SourceState state(int slot) const override {
    bind();
    switch (rawState(slot)) {
      case AL_PLAYING: return SourceState::Playing;
      case AL_PAUSED: return SourceState::Paused;
      // Also covers AL_INITIAL, the state of a source that has never played.
      default: return SourceState::Stopped;
    }
  }

  double offset(int slot) const override {
    bind();
    ALfloat seconds = 0.0f;
    alGetSourcef(source(slot), AL_SEC_OFFSET, &seconds);
    return seconds;
  }

  void setListener(const ListenerParams& l, float masterGain) override {
    bind();
    alListener3f(AL_POSITION, l.position.x, l.position.y, l.position.z);
    const ALfloat orientation[6] = {l.forward.x, l.forward.y, l.forward.z, l.up.x, l.up.y, l.up.z};
    alListenerfv(AL_ORIENTATION, orientation);
    // Listener gain scales the whole mix: a gain of 0.5 with a masterGain of 0.8 gives 0.4.
    alListenerf(AL_GAIN, l.gain * masterGain);
  }

  // Frees the uploaded copies of clips nobody holds any more.
  void advance(double) override {
    for (auto it = buffers_.begin(); it != buffers_.end();) {
      if (!it->second.clip.expired()) {
        ++it;
        continue;
      }
      // Bound only when there is something to free; a pass that finds no expired clip makes no
      // OpenAL call.
      bind();
      // Several sources may share one buffer, and each must let go of it before it can be deleted.
      // A sound whose clip has no holder left is therefore cut off here.
      for (std::size_t i = 0; i < sources_.size(); ++i)
        if (attached_[i] == it->second.buffer) stop(static_cast<int>(i));
      alDeleteBuffers(1, &it->second.buffer);
      it = buffers_.erase(it);
    }
  }

  std::size_t cachedClips() const override { return buffers_.size(); }

 private:
  struct Cached {
    // Weak, so the cache does not keep a clip alive; its expiry is what tells advance() to free
    // the buffer.
    std::weak_ptr<const AudioClip> clip;
    ALuint buffer = 0;
  };

  // Several devices may be open at once (tests); make sure calls reach this one.
  void bind() const {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
  }
  ALuint source(int slot) const { return sources_[static_cast<std::size_t>(slot)]; }
  ALint rawState(int slot) const {
    ALint st = AL_STOPPED;
    alGetSourcei(source(slot), AL_SOURCE_STATE, &st);
    return st;
  }

  // Sources are reused between clips, so both branches set relative mode, position and rolloff;
  // otherwise a 2D sound could inherit the placement of an earlier 3D one.
  static void applyTo(ALuint src, const SourceParams& p) {
    alSourcef(src, AL_GAIN, p.gain);
    alSourcef(src, AL_PITCH, p.pitch);
    alSourcei(src, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    if (p.spatial) {
      alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
      alSource3f(src, AL_POSITION, p.position.x, p.position.y, p.position.z);
      alSourcef(src, AL_REFERENCE_DISTANCE, p.minDistance);
      alSourcef(src, AL_MAX_DISTANCE, p.maxDistance);
      // With the clamped inverse model and a rolloff of 1, gain is minDistance / distance: at
      // minDistance 2 and distance 8 it is 0.25. It stays at 1 inside minDistance and stops
      // falling past maxDistance.
      alSourcef(src, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
      // 2D: on the listener, no distance fall-off.
      alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(src, AL_POSITION, 0.0f, 0.0f, 0.0f);
      alSourcef(src, AL_ROLLOFF_FACTOR, 0.0f);
    }
  }

  // The clip's buffer, uploaded the first time it is asked for; 0 when that fails.
  ALuint bufferFor(const std::shared_ptr<AudioClip>& clip) {
    if (auto it = buffers_.find(clip->id()); it != buffers_.end()) return it->second.buffer;
    if (failed_.count(clip->id())) return 0;
    const auto samples = clip->samples();
    const std::size_t bytes = samples.size_bytes();
    auto refuse = [&](const std::string& why) -> ALuint {
      failed_.insert(clip->id());
      log::warn("audio: cannot upload '" + clip->name() + "': " + why);
      return 0;
    };
    // alBufferData() takes a signed size, so a larger count would not survive the cast. For 16-bit
    // stereo at 44100 Hz, 176400 bytes a second, a limit of 2147483647 bytes is about 3.4 hours.
    if (bytes > static_cast<std::size_t>(std::numeric_limits<ALsizei>::max()))
      return refuse("too large");
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (ALenum e = alGetError(); e != AL_NO_ERROR) return refuse(alErrorName(e));
    alBufferData(buffer, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 samples.data(), static_cast<ALsizei>(bytes), clip->sampleRate());
    if (ALenum e = alGetError(); e != AL_NO_ERROR) {
      // The buffer name already exists at this point and is not yet in buffers_, so nothing else
      // would free it.
      alDeleteBuffers(1, &buffer);
      return refuse(alErrorName(e));
    }
    // alBufferData() has copied the samples, so the buffer stays valid without the clip.
    buffers_.emplace(clip->id(), Cached{clip, buffer});
    return buffer;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::vector<ALuint> sources_;
  std::vector<ALuint> attached_;  // the buffer each source holds, 0 for none
  std::unordered_map<std::uint64_t, Cached> buffers_;
  std::unordered_set<std::uint64_t> failed_;  // clips already reported, not retried
  std::string name_;
};

}  // namespace

// Each failure path releases what was opened so far, context before device, and returns through
// reason(), which fills *why only if why is not null.
std::unique_ptr<SourceBank> makeOpenALBank(int sources, std::string* why) {
  auto reason = [&](std::string text) {
    if (const char* drivers = std::getenv("ALSOFT_DRIVERS"))
      text += ", ALSOFT_DRIVERS=" + std::string(drivers);
    if (why) *why = std::move(text);
    return nullptr;
  };
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return reason("OpenAL found no output device");
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    // Read before the device is closed, because the error is kept per device.
    const ALCenum e = alcGetError(device);
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return reason("OpenAL context creation failed (ALC error " + std::to_string(e) + ")");
  }
  alGetError();
  std::vector<ALuint> ids;
  ids.reserve(static_cast<std::size_t>(std::max(0, sources)));
  // Generated one at a time: the device may allow fewer than asked for.
  while (static_cast<int>(ids.size()) < sources) {
    ALuint id = 0;
    alGenSources(1, &id);
    // Running out is not a failure: if 64 are asked for and 32 granted, the bank works with a
    // capacity() of 32. Only an empty list is refused below.
    if (alGetError() != AL_NO_ERROR) break;
    ids.push_back(id);
  }
  if (ids.empty()) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return reason("OpenAL gave no sources");
  }
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  const ALCchar* deviceName = alcGetString(device, ALC_DEVICE_SPECIFIER);
  std::string name = "OpenAL (" + std::string(deviceName ? deviceName : "unnamed device") + ")";
  return std::make_unique<OpenALBank>(device, context, std::move(ids), std::move(name));
}

}  // namespace eng

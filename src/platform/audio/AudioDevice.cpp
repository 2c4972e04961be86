/*
 * Hands out a bounded set of bank sources to long-lived voices and short one-shots, and keeps
 * voices without a source running on a cursor alone. The slot table mirrors the bank slot for
 * slot, recording whether a source is free, belongs to a voice or plays a one-shot. Calls on a
 * voice change its stored parameters and state, then pass the result to the bank for whatever
 * slots are involved. The per-frame update advances the bank, takes back finished sources and
 * tries to move virtual voices onto real ones.
 */
#include "platform/audio/AudioDevice.h"

#include <cstdlib>
#include <filesystem>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/OpenALBank.h"
#include "platform/core/Log.h"

namespace eng {
namespace audio {

// The NaN test has to come first: comparisons with NaN are false, so std::clamp would hand it
// straight through. Infinities need no test, since +inf clamps to 4.
float sanitizePitch(float requested, float previous) {
  if (std::isnan(requested)) return previous;
  return std::clamp(requested, kMinPitch, kMaxPitch);
}

float sanitizeGain(float requested, float previous) {
  if (std::isnan(requested)) return previous;
  return std::clamp(requested, 0.0f, 1.0f);
}

// The position is in clip seconds, so pitch scales the step: at 1.9 s of a 2 s clip, dt 0.1 at
// pitch 2 reaches 2.1, which becomes 0.1 when looping, or 2.0 and false when not. Landing exactly
// on the length counts as the end.
bool advanceCursor(double& position, double length, double dt, float pitch, bool loop) {
  // Also keeps a zero length away from fmod below, which would give NaN.
  if (length <= 0.0) return false;
  position += dt * static_cast<double>(pitch);
  if (position < length) return true;
  if (!loop) {
    position = length;
    return false;
  }
  // A remainder rather than one subtraction, because a long frame can span several loops of a
  // short clip: 7.5 s into a 2 s clip becomes 1.5 s.
  position = std::fmod(position, length);
  return true;
}

}  // namespace audio

namespace {

// Shared by every device, so that an id from a replaced device never names a new voice.
std::atomic<VoiceId> g_nextVoice{1};
std::atomic<bool> g_warnedNoDevice{false};

bool finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// clip() returns a reference, so an unknown voice needs a null pointer object that outlives the
// call.
const std::shared_ptr<AudioClip> kNoClip;

}  // namespace

namespace {
// Whether this machine shows any sound output at all. With none, OpenAL Soft would still try
// ALSA, which fills the console with its own errors before failing.
bool anySoundOutput() {
  if (std::getenv("ALSOFT_DRIVERS") || std::getenv("PULSE_SERVER")) return true;  // the user chose
  std::error_code ec;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
    const std::filesystem::path dir(run);
    // With an error code passed in, a failed lookup reads as "not there" instead of throwing.
    if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec))
      return true;
  }
  if (std::filesystem::exists("/dev/dsp", ec)) return true;
  // If the directory can't be opened, the iterator starts out equal to the end and the loop body
  // doesn't run.
  for (const auto& e : std::filesystem::directory_iterator("/dev/snd", ec))
    if (e.path().filename().string().rfind("pcm", 0) == 0) return true;
  return false;
}
}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::open(int sources) {
  std::string why = "no sound card or sound server found";
  // When the probe finds nothing the backend isn't tried, and the warning below uses the initial
  // text of `why`.
  if (auto bank = anySoundOutput() ? makeOpenALBank(sources, &why) : nullptr) {
    log::info(std::string("audio: ") + bank->name() + ", " + std::to_string(bank->capacity()) +
              " sources");
    return std::make_unique<AudioDevice>(std::move(bank));
  }
  if (!g_warnedNoDevice.exchange(true))
    log::warn("audio: no sound device could be opened (" + why + "); the game runs silent");
  return std::make_unique<NullAudioDevice>(sources);
}

// The slot count is read from the member bank_, as the parameter has been moved from by then; this
// relies on bank_ being declared before slots_. A negative capacity is raised to 0, since the cast
// would turn it into a huge size.
AudioDevice::AudioDevice(std::unique_ptr<SourceBank> bank)
    : bank_(std::move(bank)), slots_(static_cast<std::size_t>(std::max(0, bank_->capacity()))) {
  // Gives the bank the default listener and master gain before any source starts.
  bank_->setListener(listener_, masterGain_);
}

AudioDevice::~AudioDevice() {
  for (int i = 0; i < sourceCapacity(); ++i)
    if (slots_[static_cast<std::size_t>(i)].use != SlotUse::Free) bank_->stop(i);
}

AudioDevice::Voice* AudioDevice::find(VoiceId v) {
  auto it = voices_.find(v);
  return it == voices_.end() ? nullptr : &it->second;
}

const AudioDevice::Voice* AudioDevice::find(VoiceId v) const {
  auto it = voices_.find(v);
  return it == voices_.end() ? nullptr : &it->second;
}

// `fn` may release the slot it is given: releasing resets the entry in place and doesn't resize
// the table.
template <class Fn>
void AudioDevice::forOneShotsOf(VoiceId id, Fn&& fn) {
  for (int i = 0; i < sourceCapacity(); ++i) {
    Slot& s = slots_[static_cast<std::size_t>(i)];
    if (s.use == SlotUse::OneShot && s.voice == id) fn(i, s);
  }
}

// Returns the lowest free slot, else the one-shot with the smallest serial, else -1. With three
// one-shots of serials 7, 3 and 9 and nothing free, slot 1 is stopped and returned. The slot still
// counts as free until the caller fills in its record.
int AudioDevice::acquireSlot() {
  int oldest = -1;
  for (int i = 0; i < sourceCapacity(); ++i) {
    const Slot& s = slots_[static_cast<std::size_t>(i)];
    if (s.use == SlotUse::Free) return i;
    if (s.use == SlotUse::OneShot &&
        (oldest < 0 || s.serial < slots_[static_cast<std::size_t>(oldest)].serial))
      oldest = i;
  }
  if (oldest >= 0) release(oldest);  // the pool is full: the oldest one-shot makes room
  return oldest;
}

// Resetting the record also drops a one-shot's clip reference. A voice that held this slot isn't
// told, so the caller must set its slot to -1.
void AudioDevice::release(int slot) {
  bank_->stop(slot);
  slots_[static_cast<std::size_t>(slot)] = Slot{};
}

// Paused and virtual voices are left alone; a virtual voice's end is found by its cursor in
// update().
void AudioDevice::settle(Voice& voice) {
  if (voice.state != SourceState::Playing || voice.slot < 0) return;
  if (bank_->state(voice.slot) != SourceState::Stopped) return;
  voice.state = SourceState::Stopped;
  release(voice.slot);
  voice.slot = -1;
}

// A voice that already holds a source keeps it, and the bank replaces what it was playing.
void AudioDevice::startVoice(VoiceId id, Voice& voice, double offset) {
  if (voice.slot < 0) voice.slot = acquireSlot();
  if (voice.slot < 0) return;  // every source belongs to a voice: play virtually for now
  Slot& s = slots_[static_cast<std::size_t>(voice.slot)];
  s.use = SlotUse::Voice;
  s.voice = id;
  // On refusal the source goes back to the pool and the voice runs on virtually. Clearing
  // promotable stops update() from retrying the same clip every frame; the next play() sets it
  // again.
  if (!bank_->start(voice.slot, voice.clip, voice.params, offset)) {
    release(voice.slot);
    voice.slot = -1;
    voice.promotable = false;
  }
}

// Computed afresh from the owner's current values and the stored scales, so repeated volume
// changes don't compound. A voice at 0.5 with scale 3 gives 1.5, clamped to 1. Standalone
// one-shots have no owner and use their own parameters.
SourceParams AudioDevice::oneShotParams(const Slot& s) const {
  const Voice* owner = find(s.voice);
  if (!owner) return s.params;
  SourceParams p = owner->params;
  p.gain = audio::sanitizeGain(owner->params.gain * s.volumeScale, 0.0f);
  p.pitch = audio::sanitizePitch(owner->params.pitch * s.pitchScale, owner->params.pitch);
  // The owner may be looping; a one-shot that inherited that would not end and its source would
  // not be reclaimed.
  p.loop = false;
  return p;
}

void AudioDevice::refresh(VoiceId id, const Voice& voice) {
  if (voice.slot >= 0) bank_->apply(voice.slot, voice.params);
  forOneShotsOf(id, [&](int i, Slot& s) { bank_->apply(i, oneShotParams(s)); });
}

VoiceId AudioDevice::createVoice() {
  // Relaxed order is enough, because the counter has only to give out distinct numbers and guards
  // no other data.
  VoiceId id = g_nextVoice.fetch_add(1, std::memory_order_relaxed);
  if (id == kNoVoice) id = g_nextVoice.fetch_add(1, std::memory_order_relaxed);  // wrapped
  voices_.emplace(id, Voice{});
  return id;
}

void AudioDevice::destroyVoice(VoiceId v) {
  if (!find(v)) return;
  // Must come before the erase: stop() needs the table entry to find the voice's source, and it
  // also releases the one-shots that refer to this id.
  stop(v);
  voices_.erase(v);
}

bool AudioDevice::hasVoice(VoiceId v) const { return find(v) != nullptr; }

void AudioDevice::play(VoiceId v, std::shared_ptr<AudioClip> clip, bool loop) {
  Voice* voice = find(v);
  if (!voice) return;
  if (!clip) {
    // Going through stop() means a null clip ends the voice's one-shots as well.
    stop(v);
    return;
  }
  voice->clip = std::move(clip);
  voice->params.loop = loop;
  voice->state = SourceState::Playing;
  // Reset before startVoice(), so a voice that gets no source counts from the beginning.
  voice->cursor = 0.0;
  voice->promotable = true;
  startVoice(v, *voice, 0.0);
}

void AudioDevice::pause(VoiceId v) {
  Voice* voice = find(v);
  if (!voice) return;
  // The source may have run out since the last update. Without this check an ended clip would be
  // marked as paused.
  settle(*voice);
  if (voice->state == SourceState::Playing) {
    voice->state = SourceState::Paused;
    if (voice->slot >= 0) bank_->pause(voice->slot);
  }
  // Runs whatever state the voice is in, since one-shots can outlast the voice's own clip.
  forOneShotsOf(v, [&](int i, Slot&) { bank_->pause(i); });
}

void AudioDevice::resume(VoiceId v) {
  Voice* voice = find(v);
  if (!voice) return;
  if (voice->state == SourceState::Paused) {
    voice->state = SourceState::Playing;
    if (voice->slot >= 0) bank_->resume(voice->slot);
  }
  forOneShotsOf(v, [&](int i, Slot&) { bank_->resume(i); });
}

// Clip, volume, pitch and position survive a stop; the source, cursor and one-shots don't.
void AudioDevice::stop(VoiceId v) {
  Voice* voice = find(v);
  if (!voice) return;
  if (voice->slot >= 0) release(voice->slot);
  voice->slot = -1;
  voice->state = SourceState::Stopped;
  voice->cursor = 0.0;
  forOneShotsOf(v, [&](int i, Slot&) { release(i); });
}

void AudioDevice::setLoop(VoiceId v, bool loop) {
  Voice* voice = find(v);
  if (!voice || voice->params.loop == loop) return;
  voice->params.loop = loop;
  // Applied to the voice's own source alone, because one-shots ignore the loop flag.
  if (voice->slot >= 0) bank_->apply(voice->slot, voice->params);
}

void AudioDevice::setVolume(VoiceId v, float volume) {
  Voice* voice = find(v);
  if (!voice) return;
  voice->params.gain = audio::sanitizeGain(volume, voice->params.gain);
  refresh(v, *voice);
}

float AudioDevice::volume(VoiceId v) const {
  const Voice* voice = find(v);
  return voice ? voice->params.gain : 0.0f;
}

void AudioDevice::setPitch(VoiceId v, float pitch) {
  Voice* voice = find(v);
  if (!voice) return;
  voice->params.pitch = audio::sanitizePitch(pitch, voice->params.pitch);
  refresh(v, *voice);
}

float AudioDevice::pitch(VoiceId v) const {
  const Voice* voice = find(v);
  return voice ? voice->params.pitch : 1.0f;
}

void AudioDevice::setPosition(VoiceId v, const glm::vec3& position, float minDistance,
                              float maxDistance) {
  Voice* voice = find(v);
  // The distance tests are written as negated comparisons so that NaN fails them too. One bad
  // argument rejects the whole call, leaving the old position and distances in place.
  if (!voice || !finite(position) || !(minDistance > 0.0f) || !(maxDistance >= minDistance) ||
      !std::isfinite(maxDistance))
    return;
  voice->params.spatial = true;
  voice->params.position = position;
  voice->params.minDistance = minDistance;
  voice->params.maxDistance = maxDistance;
  refresh(v, *voice);
}

void AudioDevice::clearPosition(VoiceId v) {
  Voice* voice = find(v);
  if (!voice || !voice->params.spatial) return;
  voice->params.spatial = false;
  voice->params.position = glm::vec3(0.0f);
  refresh(v, *voice);
}

bool AudioDevice::isPlaying(VoiceId v) const {
  const Voice* voice = find(v);
  if (!voice || voice->state != SourceState::Playing) return false;
  // Asks the bank, so a clip that has ended reads as not playing even before update() has settled
  // the voice.
  if (voice->slot >= 0) return bank_->state(voice->slot) == SourceState::Playing;
  // The clip can't be null here, as play() is what sets the Playing state and it stores a non-null
  // clip first.
  return voice->params.loop || voice->cursor < voice->clip->length();
}

bool AudioDevice::isPaused(VoiceId v) const {
  const Voice* voice = find(v);
  return voice && voice->state == SourceState::Paused;
}

double AudioDevice::time(VoiceId v) const {
  const Voice* voice = find(v);
  if (!voice) return 0.0;
  return voice->slot >= 0 ? bank_->offset(voice->slot) : voice->cursor;
}

const std::shared_ptr<AudioClip>& AudioDevice::clip(VoiceId v) const {
  const Voice* voice = find(v);
  return voice ? voice->clip : kNoClip;
}

bool AudioDevice::playOneShot(VoiceId v, std::shared_ptr<AudioClip> clip, float volumeScale,
                              float pitchScale) {
  // Checked before acquireSlot(), which may cut off another one-shot to make room; a call that
  // can't play must not cost one.
  if (!clip || !find(v)) return false;
  const int slot = acquireSlot();
  if (slot < 0) return false;
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  s.use = SlotUse::OneShot;
  s.voice = v;
  s.clip = std::move(clip);
  // No upper limit here: a scale above 1 can still be useful on a quiet voice, and oneShotParams()
  // clamps the product.
  s.volumeScale = std::isnan(volumeScale) ? 1.0f : std::max(0.0f, volumeScale);
  s.pitchScale = std::isnan(pitchScale) ? 1.0f : std::max(0.0f, pitchScale);
  s.serial = ++serial_;
  if (!bank_->start(slot, s.clip, oneShotParams(s), 0.0)) {
    release(slot);
    return false;
  }
  return true;
}

bool AudioDevice::playOneShot(std::shared_ptr<AudioClip> clip, float volume, float pitch) {
  if (!clip) return false;
  const int slot = acquireSlot();
  if (slot < 0) return false;
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  s.use = SlotUse::OneShot;
  s.voice = kNoVoice;
  s.clip = std::move(clip);
  // With no owner to follow, gain and pitch are fixed at the start and stored in the slot. NaN
  // falls back to 1.
  s.params.gain = audio::sanitizeGain(volume, 1.0f);
  s.params.pitch = audio::sanitizePitch(pitch, 1.0f);
  s.serial = ++serial_;
  if (!bank_->start(slot, s.clip, s.params, 0.0)) {
    release(slot);
    return false;
  }
  return true;
}

void AudioDevice::setListener(const glm::vec3& position, const glm::vec3& forward,
                              const glm::vec3& up, float gain) {
  // Position, orientation and gain are judged separately, so a bad value in one doesn't block the
  // others.
  if (finite(position)) listener_.position = position;
  // Orientation needs two usable directions; a degenerate pair keeps the old one.
  if (finite(forward) && finite(up) && forward != glm::vec3(0.0f) && up != glm::vec3(0.0f)) {
    listener_.forward = forward;
    listener_.up = up;
  }
  listener_.gain = audio::sanitizeGain(gain, listener_.gain);
  bank_->setListener(listener_, masterGain_);
}

void AudioDevice::setMasterGain(float gain) {
  masterGain_ = audio::sanitizeGain(gain, masterGain_);
  bank_->setListener(listener_, masterGain_);
}

void AudioDevice::update(double dt) {
  // A bad frame time counts as zero, so finished sources are still collected.
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  bank_->advance(dt);
  // One-shots are reclaimed before the voices are visited, so a virtual voice can take a freed
  // source in the same frame.
  for (int i = 0; i < sourceCapacity(); ++i)
    if (slots_[static_cast<std::size_t>(i)].use == SlotUse::OneShot &&
        bank_->state(i) == SourceState::Stopped)
      release(i);
  // Nothing in this loop adds or erases voices, which would upset the iteration. The map has no
  // set order, so which waiting voice gets a scarce source is unspecified.
  for (auto& [id, voice] : voices_) {
    settle(voice);
    if (voice.state != SourceState::Playing || voice.slot >= 0) continue;
    // A virtual voice: keep its time, and give it a source once one is free.
    if (!audio::advanceCursor(voice.cursor, voice.clip->length(), dt, voice.params.pitch,
                              voice.params.loop)) {
      voice.state = SourceState::Stopped;
      voice.cursor = 0.0;
    } else if (voice.promotable) {
      // Starts at the cursor so the sound joins where it would have been: 1.5 s spent virtual at
      // pitch 2 starts 3 s into the clip. This may also take the source of the oldest one-shot.
      startVoice(id, voice, voice.cursor);
    }
  }
}

// Paused voices and one-shots count too, as they keep their sources; virtual voices don't.
int AudioDevice::sourcesInUse() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(),
                                        [](const Slot& s) { return s.use != SlotUse::Free; }));
}

int AudioDevice::oneShotsPlaying() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(),
                                        [](const Slot& s) { return s.use == SlotUse::OneShot; }));
}

}  // namespace eng

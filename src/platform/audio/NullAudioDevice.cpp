/*
 * Imitates playback with bookkeeping alone: start() records the clip's length and settings in a
 * slot, advance() moves the cursors of playing slots, and state() and offset() read the result
 * back. Slot numbers are not checked, so callers must stay within 0 to capacity() - 1.
 */
#include "platform/audio/NullAudioDevice.h"

#include <algorithm>

namespace eng {

NullSourceBank::NullSourceBank(int sources)
    : slots_(static_cast<std::size_t>(std::max(0, sources))) {}

bool NullSourceBank::start(int slot, const std::shared_ptr<AudioClip>& clip,
                           const SourceParams& p, double offset) {
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  s.length = clip->length();
  // An offset of 5.0 in a 3.0 second clip starts at 3.0, and a negative one at 0.0.
  s.cursor = std::clamp(offset, 0.0, s.length);
  s.pitch = p.pitch;
  s.loop = p.loop;
  s.state = SourceState::Playing;
  return true;
}

void NullSourceBank::apply(int slot, const SourceParams& p) {
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  s.pitch = p.pitch;
  s.loop = p.loop;
}

// Replacing the whole slot also clears the cursor, so offset() reads 0.0 after a stop.
void NullSourceBank::stop(int slot) { slots_[static_cast<std::size_t>(slot)] = Slot{}; }

void NullSourceBank::pause(int slot) {
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  if (s.state == SourceState::Playing) s.state = SourceState::Paused;
}

void NullSourceBank::resume(int slot) {
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  if (s.state == SourceState::Paused) s.state = SourceState::Playing;
}

SourceState NullSourceBank::state(int slot) const {
  return slots_[static_cast<std::size_t>(slot)].state;
}

double NullSourceBank::offset(int slot) const {
  return slots_[static_cast<std::size_t>(slot)].cursor;
}

// Paused slots are skipped and keep their cursor for resume().
void NullSourceBank::advance(double dt) {
  for (Slot& s : slots_)
    if (s.state == SourceState::Playing &&
        !audio::advanceCursor(s.cursor, s.length, dt, s.pitch, s.loop))
      s.state = SourceState::Stopped;
}

NullAudioDevice::NullAudioDevice(int sources)
    : AudioDevice(std::make_unique<NullSourceBank>(sources)) {}

}  // namespace eng

// The audio layer (src/platform/audio/): clips, the output device with its real (OpenAL Soft)
// and silent backends, the process-wide audio service and the AudioSource component.
//
// Audio is the service the engine and the components reach the device through. Before open()
// and after shutdown() it holds a silent NullAudioDevice, so code can always play sounds.
// It is process-wide, not engine state: the program opens the device before the engine and
// closes it after, and tests install one device for the engines they make.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioDevice.h"

namespace eng {

class Audio {
 public:
  // The current device; never null.
  static AudioDevice& device();
  // Replaces the current device with the real output, or a silent one when there is none.
  static AudioDevice& open();
  // Installs a given device (headless runs, tests).
  static AudioDevice& use(std::unique_ptr<AudioDevice> device);
  // Closes the device (a file-writing driver finishes its file) and goes back to silence.
  static void shutdown();
  // Once per frame with the real (unscaled) frame time.
  static void update(double dt) { device().update(dt); }
  // Counts device replacements: voices made on an older device must be made again.
  static std::uint64_t generation();
};

}  // namespace eng

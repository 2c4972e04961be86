// The real backend: OpenAL Soft. Only OpenALBank.cpp sees the OpenAL headers.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace eng {

// Opens the default OpenAL device (OpenAL Soft picks the driver: ALSOFT_DRIVERS, ALSOFT_CONF)
// with up to `sources` sources. nullptr, with the reason in *why, when there is no device:
// OpenAL Soft 1.19 does not fall back to its null driver by itself.
std::unique_ptr<SourceBank> makeOpenALBank(int sources, std::string* why);

}  // namespace eng

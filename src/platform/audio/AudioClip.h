// A sound held in memory: 16-bit PCM, mono or stereo, with its sample rate.
//
// Clips are made once (synthesized at start-up or read from a WAV file) and shared between
// every voice that plays them; a backend uploads each clip to the sound hardware once, the
// first time it is played, and frees that copy when the last reference to the clip is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
 public:
  // Accepted sample rates; outside this range the data is almost certainly not audio.
  static constexpr int kMinRate = 1000;
  static constexpr int kMaxRate = 384000;
  // Larger WAV files are refused before they are read (no game sound comes near this).
  static constexpr std::uintmax_t kMaxWavBytes = 256u * 1024u * 1024u;

  // Interleaved samples in [-1, 1] (out-of-range values are clipped, NaN becomes silence).
  // Returns nullptr for a channel count other than 1 or 2, a rate outside the accepted range,
  // no samples, or a sample count that is not a whole number of frames; the reason goes to
  // *error, or to the log when error is null.
  static std::shared_ptr<AudioClip> fromPcm(std::vector<float> samples, int channels, int rate,
                                            std::string name, std::string* error = nullptr);
  // Same rules, already 16-bit.
  static std::shared_ptr<AudioClip> fromPcm16(std::vector<std::int16_t> samples, int channels,
                                              int rate, std::string name,
                                              std::string* error = nullptr);
  // RIFF/WAVE: PCM 8 or 16 bit, IEEE float 32 bit, mono or stereo, plain or
  // WAVE_FORMAT_EXTENSIBLE headers. A damaged or unsupported file gives nullptr and a message
  // naming the fault (to *error, or to the log when error is null).
  static std::shared_ptr<AudioClip> fromWav(const std::filesystem::path& path,
                                            std::string* error = nullptr);
  static std::shared_ptr<AudioClip> fromWavBytes(std::span<const std::uint8_t> bytes,
                                                 std::string name, std::string* error = nullptr);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int sampleRate() const { return rate_; }
  std::size_t frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
  // Seconds at pitch 1.
  double length() const { return static_cast<double>(frames()) / rate_; }
  // Interleaved 16-bit samples.
  std::span<const std::int16_t> samples() const { return samples_; }
  // One sample as a float in [-1, 1).
  float sample(std::size_t frame, int channel) const {
    return samples_[frame * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel)] /
           32768.0f;
  }
  // Unique for the life of the process; backends key their uploaded copies by it.
  std::uint64_t id() const { return id_; }

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

 private:
  AudioClip(std::vector<std::int16_t> samples, int channels, int rate, std::string name);

  std::vector<std::int16_t> samples_;
  int channels_;
  int rate_;
  std::string name_;
  std::uint64_t id_;
};

}  // namespace eng

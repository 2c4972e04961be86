/*
 * Turns sound data into clips of interleaved 16-bit samples. A file is loaded whole by fromWav,
 * its chunks are checked and its samples converted by fromWavBytes, and fromPcm16 builds the clip;
 * float samples from code join at that last step through fromPcm. A failure gives a null pointer
 * and a message, which goes to the caller's string or else to the log. The only state shared
 * between clips here is the atomic id counter.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/core/Log.h"

namespace eng {
namespace {

// Starts at 1, so 0 is not handed out short of a 64-bit wrap.
std::atomic<std::uint64_t> g_nextClipId{1};

// Hands a failure to the caller, or to the log when the caller did not ask for it.
std::shared_ptr<AudioClip> fail(std::string* error, const std::string& message) {
  // A success leaves *error untouched, so callers must test the returned pointer and not the
  // string.
  if (error)
    *error = message;
  else
    log::warn(message);
  return nullptr;
}

// Limits are handled before scaling, so infinities end at full scale. In between, 0.5 becomes
// 16383.5 and rounds away from zero to 16384.
std::int16_t floatTo16(float v) {
  if (!(v == v)) return 0;  // NaN: silence rather than a full-scale click
  if (v >= 1.0f) return 32767;
  if (v <= -1.0f) return -32768;
  return static_cast<std::int16_t>(std::lround(v * 32767.0f));
}

// Returns an empty string when the layout is usable, else the reason. Channels are tested first,
// which keeps the remainder below from dividing by zero.
std::string checkLayout(std::size_t count, int channels, int rate) {
  if (channels != 1 && channels != 2)
    return std::to_string(channels) + " channels (only mono and stereo are supported)";
  if (rate < AudioClip::kMinRate || rate > AudioClip::kMaxRate)
    return "sample rate " + std::to_string(rate) + " Hz is outside " +
           std::to_string(AudioClip::kMinRate) + ".." + std::to_string(AudioClip::kMaxRate);
  if (count == 0) return "no samples";
  // Five samples in stereo leave one over, so they are refused.
  if (count % static_cast<std::size_t>(channels) != 0)
    return std::to_string(count) + " samples do not make whole " + std::to_string(channels) +
           "-channel frames";
  return {};
}

// ---- RIFF/WAVE reading. Every size read from the file is checked against the bytes that are
// really there before anything is read through it. ----

std::uint16_t le16(const std::uint8_t* p) {
  // Built byte by byte, so neither the machine's byte order nor the pointer's alignment matters.
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t le32(const std::uint8_t* p) {
  // Widened before shifting: a top byte of 0x80 or more would not fit a signed int after a shift
  // by 24.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::string fourcc(const std::uint8_t* p) {
  std::string s(reinterpret_cast<const char*>(p), 4);
  // Bytes that cannot be printed become '?', which keeps damaged files from garbling the error
  // message.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  return s;
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The tail shared by the KSDATAFORMAT_SUBTYPE GUIDs; the first two bytes hold the real format.
constexpr std::uint8_t kSubtypeTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Filled by parseFormat() and meaningful only once that has succeeded: the tag is then PCM or
// float, no longer extensible, and blockAlign is at least 1.
struct WavFormat {
  std::uint16_t tag = 0;
  int channels = 0;
  int rate = 0;
  int blockAlign = 0;
  int bits = 0;
};

// Reads the fmt chunk body; returns an empty string or what is wrong with it.
std::string parseFormat(const std::uint8_t* p, std::uint32_t size, WavFormat& f) {
  if (size < 16) return "fmt chunk is " + std::to_string(size) + " bytes, needs at least 16";
  f.tag = le16(p);
  f.channels = le16(p + 2);
  // A stored rate of 0xFFFFFFFF becomes 2147483647 instead of a negative int; the allowed range is
  // checked later by checkLayout().
  f.rate = static_cast<int>(std::min<std::uint32_t>(le32(p + 4), 0x7fffffff));
  f.blockAlign = le16(p + 12);
  f.bits = le16(p + 14);
  if (f.tag == kFormatExtensible) {
    if (size < 40)
      return "extensible fmt chunk is " + std::to_string(size) + " bytes, needs 40";
    // The GUID fills bytes 24 to 39: two bytes of format tag, then this 14-byte tail. The tag
    // replaces the extensible one, so the checks below apply to both kinds of header.
    if (std::memcmp(p + 26, kSubtypeTail, sizeof kSubtypeTail) != 0)
      return "extensible format has an unknown sub-format GUID";
    f.tag = le16(p + 24);
  }
  if (f.tag != kFormatPcm && f.tag != kFormatFloat)
    return "sample format " + std::to_string(f.tag) + " is not supported (PCM or float only)";
  if (f.tag == kFormatPcm && f.bits != 8 && f.bits != 16)
    return std::to_string(f.bits) + "-bit PCM is not supported (8 or 16 bit only)";
  if (f.tag == kFormatFloat && f.bits != 32)
    return std::to_string(f.bits) + "-bit float is not supported (32 bit only)";
  if (f.channels != 1 && f.channels != 2)
    return std::to_string(f.channels) + " channels (only mono and stereo are supported)";
  // For 16-bit stereo this must be 2 * 16 / 8 = 4. The match also lets fromWavBytes() divide by it
  // and step through samples without gaps.
  if (f.blockAlign != f.channels * f.bits / 8)
    return "block align " + std::to_string(f.blockAlign) + " does not match " +
           std::to_string(f.channels) + " x " + std::to_string(f.bits) + " bit";
  return {};
}

}  // namespace

// Checks nothing itself; fromPcm16() does that first. Relaxed order is enough because the ids only
// need to be unique, not to order other memory.
AudioClip::AudioClip(std::vector<std::int16_t> samples, int channels, int rate, std::string name)
    : samples_(std::move(samples)),
      channels_(channels),
      rate_(rate),
      name_(std::move(name)),
      id_(g_nextClipId.fetch_add(1, std::memory_order_relaxed)) {}

std::shared_ptr<AudioClip> AudioClip::fromPcm16(std::vector<std::int16_t> samples, int channels,
                                                int rate, std::string name, std::string* error) {
  // The name is still needed for the message here, so it is moved only afterwards.
  if (std::string why = checkLayout(samples.size(), channels, rate); !why.empty())
    return fail(error, "audio clip '" + name + "': " + why);
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(samples), channels, rate, std::move(name)));
}

std::shared_ptr<AudioClip> AudioClip::fromPcm(std::vector<float> samples, int channels, int rate,
                                              std::string name, std::string* error) {
  // Checked before converting, so bad input costs no second buffer; fromPcm16() then repeats the
  // check on the same count.
  if (std::string why = checkLayout(samples.size(), channels, rate); !why.empty())
    return fail(error, "audio clip '" + name + "': " + why);
  std::vector<std::int16_t> pcm(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) pcm[i] = floatTo16(samples[i]);
  samples = {};  // the float copy is twice the size; free it before the clip goes to work
  return fromPcm16(std::move(pcm), channels, rate, std::move(name), error);
}

std::shared_ptr<AudioClip> AudioClip::fromWavBytes(std::span<const std::uint8_t> bytes,
                                                   std::string name, std::string* error) {
  auto bad = [&](const std::string& why) { return fail(error, "WAV '" + name + "': " + why); };
  const std::uint8_t* base = bytes.data();
  const std::size_t total = bytes.size();
  if (total < 12) return bad("only " + std::to_string(total) + " bytes, too short for a RIFF header");
  if (std::memcmp(base, "RIFF", 4) != 0) {
    if (std::memcmp(base, "RIFX", 4) == 0) return bad("big-endian RIFX files are not supported");
    return bad("not a RIFF file (starts with '" + fourcc(base) + "')");
  }
  if (std::memcmp(base + 8, "WAVE", 4) != 0)
    return bad("RIFF file of type '" + fourcc(base + 8) + "', not WAVE");
  // The size field leaves out the first 8 bytes: a value of 136 means a 144-byte file. The 64-bit
  // sum cannot wrap. Bytes after this end are ignored.
  const std::uint64_t riffEnd = 8ull + le32(base + 4);
  if (riffEnd > total)
    return bad("RIFF header claims " + std::to_string(riffEnd) + " bytes but the file has " +
               std::to_string(total) + " (truncated?)");
  if (riffEnd < 12) return bad("RIFF size " + std::to_string(le32(base + 4)) + " is too small");

  WavFormat fmt;
  bool haveFmt = false;
  const std::uint8_t* data = nullptr;
  std::uint32_t dataSize = 0;
  std::uint64_t pos = 12;
  // Stops once both chunks are found, so whatever follows them is neither read nor checked.
  while (pos < riffEnd && !(haveFmt && data)) {
    if (riffEnd - pos < 8)
      return bad("chunk header at byte " + std::to_string(pos) + " is cut off");
    const std::uint8_t* head = base + pos;
    const std::uint32_t size = le32(head + 4);
    const std::uint64_t bodyStart = pos + 8;
    // Compared with what remains, so a body that passes lies wholly inside the buffer and can be
    // read without further bounds checks.
    if (size > riffEnd - bodyStart)
      return bad("chunk '" + fourcc(head) + "' at byte " + std::to_string(pos) + " claims " +
                 std::to_string(size) + " bytes but only " + std::to_string(riffEnd - bodyStart) +
                 " remain (truncated?)");
    // The first fmt and the first data chunk count; repeats and unknown chunks are stepped over.
    if (std::memcmp(head, "fmt ", 4) == 0 && !haveFmt) {
      if (std::string why = parseFormat(base + bodyStart, size, fmt); !why.empty()) return bad(why);
      haveFmt = true;
    } else if (std::memcmp(head, "data", 4) == 0 && !data) {
      if (!haveFmt) return bad("data chunk comes before the fmt chunk");
      data = base + bodyStart;
      dataSize = size;
    }
    // A 5-byte body moves on by 6. If the last chunk lacks its pad byte, pos lands one past
    // riffEnd, which the loop's condition accepts as the end.
    pos = bodyStart + size + (size & 1u);  // chunks are padded to an even length
  }
  if (!haveFmt) return bad("no fmt chunk");
  if (!data) return bad("no data chunk");

  // A partial frame at the end (a writer cut short) is dropped rather than failing the file.
  const std::size_t frames = dataSize / static_cast<std::size_t>(fmt.blockAlign);
  // With 4-byte stereo frames, 103 bytes make 25 frames and 50 samples. Less than one frame gives
  // 0, which checkLayout() reports as no samples.
  const std::size_t count = frames * static_cast<std::size_t>(fmt.channels);
  if (std::string why = checkLayout(count, fmt.channels, fmt.rate); !why.empty()) return bad(why);

  std::vector<std::int16_t> pcm(count);
  if (fmt.tag == kFormatFloat) {
    for (std::size_t i = 0; i < count; ++i) {
      float v;
      const std::uint32_t raw = le32(data + i * 4);
      // Copying the bits avoids reading a float through a pointer that may be misaligned.
      std::memcpy(&v, &raw, sizeof v);
      // Infinities become silence here, whereas fromPcm() would turn them into full-scale samples.
      pcm[i] = std::isfinite(v) ? floatTo16(v) : std::int16_t{0};
    }
  } else if (fmt.bits == 16) {
    for (std::size_t i = 0; i < count; ++i)
      pcm[i] = static_cast<std::int16_t>(le16(data + i * 2));
  } else {  // 8-bit WAV is unsigned with 128 as silence
    // Byte 0 gives -32768, 128 gives 0 and 255 gives 32512.
    for (std::size_t i = 0; i < count; ++i)
      pcm[i] = static_cast<std::int16_t>((static_cast<int>(data[i]) - 128) * 256);
  }
  return fromPcm16(std::move(pcm), fmt.channels, fmt.rate, std::move(name), error);
}

std::shared_ptr<AudioClip> AudioClip::fromWav(const std::filesystem::path& path, std::string* error) {
  const std::string name = path.string();
  std::error_code ec;
  // The error_code form reports a missing file through `ec` instead of throwing.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return fail(error, "WAV '" + name + "': cannot read: " + ec.message());
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxWavBytes)
    return fail(error, "WAV '" + name + "': " + std::to_string(size) + " bytes is more than the " +
                           std::to_string(kMaxWavBytes) + " accepted");
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // Fails too if the file has shrunk since its size was taken. An empty file passes and is then
  // refused as too short for a header.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    return fail(error, "WAV '" + name + "': cannot read the file");
  // The clip and the parsing errors carry the bare file name, while the errors above give the full
  // path.
  return fromWavBytes(bytes, path.filename().string(), error);
}

}  // namespace eng

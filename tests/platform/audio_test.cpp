// Audio layer: WAV reading, the voice and pool rules of the device (on the silent backend and
// on a recording one), the AudioSource component, and OpenAL Soft itself through its null and
// wave drivers.
//
// OpenAL Soft reads ALSOFT_DRIVERS and ALSOFT_CONF once per process, at its first call, so
// the tests that need a particular driver run their body in a child process of this test
// binary with that environment (see runInChild).
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

// POSIX leaves this declaration to the program. runInChild reads the list to build the child's
// environment.
extern char** environ;

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Sample rate of the generated tones unless a test asks for another.
constexpr int kRate = 44100;
// Its presence marks a process as the child half of a test, and its value is the directory where
// the child leaves its files.
constexpr char kChildVar[] = "REDLINE_AUDIO_TEST_CHILD";

// Makes an interleaved tone with the same value in every channel of a frame. A tone of 440 Hz and
// 1 second holds 440 whole cycles, so it loops without a jump at the seam, which would add false
// pitch.
std::shared_ptr<AudioClip> sine(double freq, double seconds, float amplitude = 0.5f,
                                int channels = 1, int rate = kRate) {
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<float> s(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = amplitude *
          static_cast<float>(std::sin(2.0 * std::numbers::pi * freq * static_cast<double>(i) / rate));
  return AudioClip::fromPcm(std::move(s), channels, rate, "sine");
}

// A clip of exactly `seconds` (rate 1000, so lengths are exact).
std::shared_ptr<AudioClip> clipOf(double seconds) {
  // The samples are a constant 0.1 because only the length matters to the cursor tests: 0.5
  // seconds gives 500 samples. A rate of 1000 is also the lowest that clips accept, as 999 is
  // refused further down.
  return AudioClip::fromPcm(std::vector<float>(static_cast<std::size_t>(seconds * 1000), 0.1f),
                            1, 1000, "clip");
}

// Captures warnings and errors for the life of the object.
struct LogCapture {
  std::vector<std::string> lines;
  log::Sink previous;
  LogCapture() {
    // The sink holds a pointer to this object, so the object must stay where it was made until its
    // destructor puts the previous sink back. While it lives, lines are kept here and not passed
    // on to that sink.
    previous = log::setSink([this](log::Level lv, const std::string& line) {
      if (lv != log::Level::Info) lines.push_back(line);
    });
  }
  ~LogCapture() { log::setSink(std::move(previous)); }
  // Counts the lines that contain the text, not the times it occurs, so a line naming it twice
  // counts once.
  int count(const std::string& part) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
};

// A directory that lasts as long as the object. The path stays empty if it could not be made, so
// tests that write into it check that first.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp replaces the X characters in place, so it needs a string of its own that it may
    // write to.
    std::string tmpl = (fs::temp_directory_path() / "redline-audio-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempDir() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do. The empty path is skipped because nothing was created.
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// ---- WAV files built byte by byte -------------------------------------------------------

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  // Low byte first, as WAV files store numbers: 0x1234 becomes 0x34, 0x12. The bits above 16 are
  // dropped.
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so together with put16 all four bytes run from lowest to highest.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}
// Reads exactly four characters, so shorter ids need their padding, as in "fmt " with its space.
void putTag(std::vector<std::uint8_t>& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(id[i]));
}
void chunk(std::vector<std::uint8_t>& b, const char* id, const std::vector<std::uint8_t>& body) {
  putTag(b, id);
  // The size field gives the body without the padding byte.
  put32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  // Chunks start at even offsets. A body of 3 bytes is written with size 3 but takes up 4, and a
  // reader that forgets this looks for the next chunk one byte early.
  if (body.size() & 1) b.push_back(0);
}

// Describes one file to build. The defaults are 16-bit mono PCM, so a case names only what it
// changes. Designated initialisers must follow the order of declaration, so moving a field here
// breaks the cases that name several.
struct WavLayout {
  // 1 is integer PCM and 3 is float. In an extensible file this value moves into the extension.
  std::uint16_t tag = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 22050;
  std::uint16_t bits = 16;
  bool extensible = false;
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> extraChunkBeforeFmt;  // body of a "LIST" chunk, if not empty
};

std::vector<std::uint8_t> fmtBody(const WavLayout& w) {
  std::vector<std::uint8_t> f;
  // Bytes in one frame: 2 channels of 32 bits give 8. The byte rate below is built on it.
  const std::uint16_t align = static_cast<std::uint16_t>(w.channels * w.bits / 8);
  // An extensible header carries this marker in place of the real format, which follows further
  // on.
  put16(f, w.extensible ? 0xFFFE : w.tag);
  put16(f, w.channels);
  put32(f, w.rate);
  put32(f, w.rate * align);
  put16(f, align);
  put16(f, w.bits);
  if (w.extensible) {
    // Size of the extension that follows: 2 bytes of valid bits, 4 of channel mask and 16 of
    // subformat make 22.
    put16(f, 22);
    put16(f, w.bits);
    // The speaker mask: front left and front right for stereo, front centre otherwise.
    put32(f, w.channels == 2 ? 3 : 4);
    // The subformat begins with the real format tag, and the fixed 14 bytes after it complete its
    // 16.
    put16(f, w.tag);
    const std::uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    f.insert(f.end(), tail, tail + 14);
  }
  return f;
}

// Assembles a whole file in the usual order, fmt before data. Cases that need another order or a
// missing chunk put the file together by hand from the same helpers.
std::vector<std::uint8_t> wav(const WavLayout& w) {
  std::vector<std::uint8_t> body;
  putTag(body, "WAVE");
  if (!w.extraChunkBeforeFmt.empty()) chunk(body, "LIST", w.extraChunkBeforeFmt);
  chunk(body, "fmt ", fmtBody(w));
  chunk(body, "data", w.data);
  std::vector<std::uint8_t> out;
  putTag(out, "RIFF");
  // The RIFF size covers the WAVE tag and the chunks, but not the 8 bytes of tag and size in front
  // of them.
  put32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<std::uint8_t> pcm16(std::initializer_list<int> values) {
  std::vector<std::uint8_t> d;
  // Going through 16 bits unsigned keeps the two's complement pattern: -1000 becomes 0xFC18 and is
  // stored as 0x18, 0xFC.
  for (int v : values) put16(d, static_cast<std::uint32_t>(static_cast<std::uint16_t>(v)));
  return d;
}
std::vector<std::uint8_t> f32(std::initializer_list<float> values) {
  std::vector<std::uint8_t> d;
  for (float v : values) {
    std::uint32_t raw;
    // Copies the bits unchanged, so NaN and values beyond 1 reach the reader exactly as given.
    std::memcpy(&raw, &v, 4);
    put32(d, raw);
  }
  return d;
}

// Offset of a chunk's size field, for corrupting it.
std::size_t chunkSizeAt(const std::vector<std::uint8_t>& b, const char* id) {
  // Starts at 12, past the RIFF tag, the size and the WAVE tag, and tries every byte offset
  // instead of following chunk sizes. The result points just behind the id. It is 0 when the id is
  // absent, so ask only for chunks the file has.
  for (std::size_t i = 12; i + 8 <= b.size(); ++i)
    if (std::memcmp(&b[i], id, 4) == 0) return i + 4;
  return 0;
}
// Overwrites four bytes in place, lowest first. All four must lie inside the buffer.
void set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

// ---- Child processes ------------------------------------------------------------------------

// The directory the parent gave this child process, or nullptr in the parent.
const char* childDir() { return std::getenv(kChildVar); }

// Gives the name in the "Suite.Test" form that the GoogleTest filter expects. It works only while
// a test is running, since there is no current test otherwise.
std::string currentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

// Runs the current test again in a fresh process of this binary with the given environment
// (plus kChildVar=dir), and returns its exit status (-1 when it could not be run). GoogleTest
// and OpenAL settings of this process are not passed on.
int runInChild(const fs::path& dir, const std::vector<std::string>& env) {
  // Owns the strings that envp points into, so it has to outlive the spawn call and must not
  // change once the pointers are taken.
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string s = *e;
    // A match at position 0 means "starts with". Inherited GoogleTest settings such as sharding
    // could make the child skip its one test, and inherited OpenAL settings could choose another
    // driver than the test asks for.
    if (s.rfind("GTEST_", 0) == 0 || s.rfind("ALSOFT_", 0) == 0 || s.rfind(kChildVar, 0) == 0)
      continue;
    vars.push_back(s);
  }
  vars.insert(vars.end(), env.begin(), env.end());
  // This is what makes the child take the childDir branch. Without it the child would act as a
  // parent and start a child of its own, without end.
  vars.push_back(std::string(kChildVar) + "=" + dir.string());
  // On Linux this path leads to the running binary, so the child is the same build, limited by the
  // filter to the one test.
  std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=" + currentTestName(),
                                   "--gtest_also_run_disabled_tests=0"};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  // Both lists must end in a null pointer, as posix_spawn takes no lengths.
  argv.push_back(nullptr);
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0)
    return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by a signal has no exit code and gives -1, so a crash cannot pass for success.
  // Failed checks in the child give a nonzero code, and that is how they reach the parent's
  // comparison with 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The loudness and pitch of what an output file holds (left channel).
struct Heard {
  double seconds = 0;        // whole file
  double soundSeconds = 0;   // from the first to the last audible sample
  double silentTail = 0;     // after the last audible sample
  double rms = 0;            // over the audible stretch
  double frequency = 0;      // rising zero crossings per second over the audible stretch
};

// Finds the audible stretch in a first pass and measures only that stretch in a second. Silence
// the driver wrote before or after the tone would otherwise pull down both loudness and pitch.
Heard listen(const AudioClip& out) {
  constexpr float kAudible = 16.0f / 32768.0f;  // far below any test tone, above rounding
  Heard h;
  const std::size_t n = out.frames();
  const double rate = out.sampleRate();
  h.seconds = static_cast<double>(n) / rate;
  // first = n stands for "nothing audible yet", since no sample has that index.
  std::size_t first = n, last = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (std::fabs(out.sample(i, 0)) > kAudible) {
      first = std::min(first, i);
      last = i;
    }
  if (first >= n) {
    // A silent file is all tail. Loudness and pitch stay 0, and the divisions below are never
    // reached with an empty stretch.
    h.silentTail = h.seconds;
    return h;
  }
  double sum = 0;
  int crossings = 0;
  for (std::size_t i = first; i <= last; ++i) {
    const float s = out.sample(i, 0);
    sum += static_cast<double>(s) * s;
    // Counts one step from below zero to zero or above per cycle. A 440 Hz tone heard for 0.3
    // seconds gives about 132 of them, and 132 / 0.3 is 440 again.
    if (i > first && out.sample(i - 1, 0) < 0.0f && s >= 0.0f) ++crossings;
  }
  const std::size_t len = last - first + 1;
  h.soundSeconds = static_cast<double>(len) / rate;
  // Samples after the last audible one: with n = 100 and last = 89 there are 10.
  h.silentTail = static_cast<double>(n - 1 - last) / rate;
  h.rms = std::sqrt(sum / static_cast<double>(len));
  h.frequency = crossings / h.soundSeconds;
  return h;
}

// Keeps the device updated while real time passes (the driver mixes in its own thread).
void playFor(AudioDevice& device, double seconds) {
  using clock = std::chrono::steady_clock;
  // The end is set by the clock, not by counting rounds, because a sleep may last longer than
  // asked. The 0.01 passed to update is therefore only a nominal step.
  const auto end = clock::now() + std::chrono::duration<double>(seconds);
  while (clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    device.update(0.01);
  }
}

}  // namespace

// ==== Clips ===================================================================================

struct WavCase {
  const char* name;
  // A function, so each file is built when its test runs and not while the cases are being
  // registered.
  std::function<std::vector<std::uint8_t>()> bytes;
  const char* error;  // part of the expected message; nullptr: the file is valid
};

class AudioWav : public ::testing::TestWithParam<WavCase> {};

// A valid file must leave the error string empty. A broken one must give no clip, and a message
// with both the fault and the file name, so that a log line is enough to find the file.
TEST_P(AudioWav, ReadsValidFilesAndNamesTheFaultOfBrokenOnes) {
  const WavCase& c = GetParam();
  std::string error;
  auto clip = AudioClip::fromWavBytes(c.bytes(), "case.wav", &error);
  if (!c.error) {
    ASSERT_TRUE(clip) << error;
    EXPECT_TRUE(error.empty());
  } else {
    EXPECT_FALSE(clip);
    EXPECT_NE(error.find(c.error), std::string::npos) << "message: " << error;
    EXPECT_NE(error.find("case.wav"), std::string::npos) << "message: " << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    AudioWavFiles, AudioWav,
    ::testing::Values(
        WavCase{"pcm16_mono", [] { return wav({.data = pcm16({0, 1000, -1000, 32767})}); }, nullptr},
        WavCase{"float_stereo",
                [] { return wav({.tag = 3, .channels = 2, .rate = 48000, .bits = 32,
                                 .data = f32({0.5f, -0.5f, 1.0f, -1.0f})}); },
                nullptr},
        WavCase{"pcm8_mono", [] { return wav({.bits = 8, .data = {128, 255, 0}}); }, nullptr},
        WavCase{"extensible_float",
                [] { return wav({.tag = 3, .channels = 2, .bits = 32, .extensible = true,
                                 .data = f32({0.25f, 0.25f})}); },
                nullptr},
        WavCase{"odd_chunk_is_padded",
                [] { return wav({.data = pcm16({1, 2}), .extraChunkBeforeFmt = {'a', 'b', 'c'}}); },
                nullptr},
        WavCase{"not_riff",
                [] {
                  auto b = wav({.data = pcm16({1})});
                  // Only the first four bytes change, so the rest of the file would still read as
                  // valid.
                  std::memcpy(b.data(), "OggS", 4);
                  return b;
                },
                "not a RIFF file"},
        WavCase{"not_wave",
                [] {
                  auto b = wav({.data = pcm16({1})});
                  // Offset 8 is where the kind of RIFF file stands, after the tag and the size.
                  std::memcpy(b.data() + 8, "AVI ", 4);
                  return b;
                },
                "not WAVE"},
        WavCase{"too_short", [] { return std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 0}; },
                "too short"},
        WavCase{"truncated",
                [] {
                  auto b = wav({.data = pcm16({1, 2, 3, 4, 5, 6, 7, 8})});
                  // The data chunk has 16 bytes. Cutting 6 leaves 10 while its size field still
                  // says 16.
                  b.erase(b.end() - 6, b.end());  // cuts into the data chunk
                  return b;
                },
                "truncated"},
        WavCase{"data_size_past_the_end",
                [] {
                  auto b = wav({.data = pcm16({1, 2, 3, 4})});
                  // This is the 4294967280 of the expected message. It is close enough to the top
                  // of 32 bits that adding it to an offset in 32-bit arithmetic would wrap round
                  // and look small.
                  set32(b, chunkSizeAt(b, "data"), 0xFFFFFFF0u);
                  return b;
                },
                "claims 4294967280 bytes"},
        WavCase{"fmt_size_past_the_end",
                [] {
                  auto b = wav({.data = pcm16({1, 2})});
                  // The same fault in the chunk before the data, so the reader has to check the
                  // size of each chunk, not just of the samples.
                  set32(b, chunkSizeAt(b, "fmt "), 0x7FFFFFFFu);
                  return b;
                },
                "chunk 'fmt '"},
        WavCase{"fmt_too_small",
                [] {
                  std::vector<std::uint8_t> body;
                  putTag(body, "WAVE");
                  // Four bytes hold the format and the channel count and nothing more, so reading
                  // the rate from this body would run into the next chunk.
                  chunk(body, "fmt ", {1, 0, 1, 0});
                  chunk(body, "data", pcm16({1}));
                  std::vector<std::uint8_t> b;
                  putTag(b, "RIFF");
                  put32(b, static_cast<std::uint32_t>(body.size()));
                  b.insert(b.end(), body.begin(), body.end());
                  return b;
                },
                "needs at least 16"},
        WavCase{"pcm24", [] { return wav({.bits = 24, .data = {0, 0, 0}}); }, "24-bit PCM"},
        WavCase{"adpcm", [] { return wav({.tag = 2, .bits = 4, .data = {0, 0}}); }, "format 2"},
        WavCase{"three_channels", [] { return wav({.channels = 3, .data = pcm16({1, 2, 3})}); },
                "3 channels"},
        WavCase{"rate_zero", [] { return wav({.rate = 0, .data = pcm16({1})}); }, "sample rate 0"},
        WavCase{"block_align_wrong",
                [] {
                  auto b = wav({.data = pcm16({1, 2})});
                  // Skips the 4 bytes of the size field, then 12 bytes of body: format 2, channels
                  // 2, rate 4, byte rate 4. That is the low byte of the block align, which should
                  // be 2 for 16-bit mono.
                  b[chunkSizeAt(b, "fmt ") + 4 + 12] = 7;
                  return b;
                },
                "block align 7"},
        WavCase{"no_samples", [] { return wav({.data = {}}); }, "no samples"},
        WavCase{"data_before_fmt",
                [] {
                  std::vector<std::uint8_t> body;
                  putTag(body, "WAVE");
                  // The samples cannot be interpreted before the format is known, so this order is
                  // refused although both chunks are valid.
                  chunk(body, "data", pcm16({1}));
                  chunk(body, "fmt ", fmtBody({}));
                  std::vector<std::uint8_t> b;
                  putTag(b, "RIFF");
                  put32(b, static_cast<std::uint32_t>(body.size()));
                  b.insert(b.end(), body.begin(), body.end());
                  return b;
                },
                "before the fmt"},
        WavCase{"no_data_chunk",
                [] {
                  std::vector<std::uint8_t> body;
                  putTag(body, "WAVE");
                  // A format and no samples chunk at all, which gets a message of its own, apart
                  // from the "no samples" of an empty data chunk.
                  chunk(body, "fmt ", fmtBody({}));
                  std::vector<std::uint8_t> b;
                  putTag(b, "RIFF");
                  put32(b, static_cast<std::uint32_t>(body.size()));
                  b.insert(b.end(), body.begin(), body.end());
                  return b;
                },
                "no data chunk"}),
    [](const ::testing::TestParamInfo<WavCase>& i) { return std::string(i.param.name); });

TEST(AudioWavSamples, DecodedValuesRateAndLength) {
  auto mono = AudioClip::fromWavBytes(wav({.data = pcm16({0, 16384, -16384, -32768})}), "m");
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->channels(), 1);
  EXPECT_EQ(mono->sampleRate(), 22050);
  EXPECT_EQ(mono->frames(), 4u);
  EXPECT_DOUBLE_EQ(mono->length(), 4.0 / 22050);
  // 16-bit values are divided by 32768: 16384 gives 0.5, and only the negative end reaches a full
  // 1 in size.
  EXPECT_FLOAT_EQ(mono->sample(1, 0), 0.5f);
  EXPECT_FLOAT_EQ(mono->sample(2, 0), -0.5f);
  EXPECT_FLOAT_EQ(mono->sample(3, 0), -1.0f);

  // Interleaved left/right; out-of-range and NaN floats become clipped and silent.
  auto stereo = AudioClip::fromWavBytes(
      wav({.tag = 3, .channels = 2, .rate = 48000, .bits = 32,
           .data = f32({0.5f, -0.25f, 3.0f, std::numeric_limits<float>::quiet_NaN()})}),
      "s");
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->frames(), 2u);
  EXPECT_NEAR(stereo->sample(0, 0), 0.5f, 1e-4);
  EXPECT_NEAR(stereo->sample(0, 1), -0.25f, 1e-4);
  // The tolerance is needed because samples are kept as 16 bits: 1.0 becomes 32767 / 32768, about
  // 0.99997.
  EXPECT_NEAR(stereo->sample(1, 0), 1.0f, 1e-4);
  EXPECT_EQ(stereo->sample(1, 1), 0.0f);

  // 8-bit is unsigned around 128.
  auto bytes8 = AudioClip::fromWavBytes(wav({.bits = 8, .data = {128, 192, 0}}), "b");
  ASSERT_TRUE(bytes8);
  EXPECT_EQ(bytes8->sample(0, 0), 0.0f);
  // (192 - 128) / 128 = 0.5, and a byte of 0 gives -1.
  EXPECT_FLOAT_EQ(bytes8->sample(1, 0), 0.5f);
  EXPECT_FLOAT_EQ(bytes8->sample(2, 0), -1.0f);

  // A half frame at the end of a stereo file is dropped, not an error.
  auto ragged = AudioClip::fromWavBytes(wav({.channels = 2, .data = pcm16({1, 2, 3})}), "r");
  ASSERT_TRUE(ragged);
  // Three samples in two channels make one whole frame and one left over. fromPcm is stricter and
  // refuses such a count, as its "half_frame" case shows.
  EXPECT_EQ(ragged->frames(), 1u);
}

// Every cut of a valid file and every single damaged byte must give a clip or a message,
// never a read past the buffer (this is what the sanitizer build watches).
TEST(AudioWavSamples, DamagedFilesNeverCrash) {
  // An extensible file takes the longest way through the format checks, so cuts and changes reach
  // more of the reader than a plain one would.
  const auto good = wav({.tag = 3, .channels = 2, .bits = 32, .extensible = true,
                         .data = f32({0.1f, 0.2f, 0.3f, 0.4f})});
  // Every proper prefix has to fail, even the one that lacks only the last byte, because the data
  // chunk then claims more than is there.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    std::string error;
    std::vector<std::uint8_t> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(AudioClip::fromWavBytes(part, "cut", &error)) << cut;
    EXPECT_FALSE(error.empty()) << cut;
  }
  for (std::size_t at = 0; at < good.size(); ++at)
    for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
      // The file is 84 bytes long, so this tries 252 variants, each with one byte replaced. Some
      // stay valid, for example when only a sample changes, so either outcome is accepted as long
      // as it is consistent.
      auto bad = good;
      bad[at] = value;
      std::string error;
      auto clip = AudioClip::fromWavBytes(bad, "flip", &error);
      // An accepted clip must hold exactly frames times channels samples, since code that reads by
      // frame and channel relies on it.
      if (clip)
        EXPECT_EQ(clip->samples().size(), clip->frames() * static_cast<std::size_t>(clip->channels()));
      else
        EXPECT_FALSE(error.empty()) << at;
    }
}

TEST(AudioWavSamples, FilesFromDiskAndMessagesToTheLog) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const auto bytes = wav({.data = pcm16({100, 200, 300})});
  {
    // The stream lives in its own block so that it is closed, and the file complete, before the
    // clip is read back.
    std::ofstream out(dir.path / "ok.wav", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string error;
  auto clip = AudioClip::fromWav(dir.path / "ok.wav", &error);
  ASSERT_TRUE(clip) << error;
  // The clip is named after the file alone, without its directory.
  EXPECT_EQ(clip->name(), "ok.wav");
  EXPECT_EQ(clip->frames(), 3u);

  EXPECT_FALSE(AudioClip::fromWav(dir.path / "missing.wav", &error));
  EXPECT_NE(error.find("missing.wav"), std::string::npos) << error;
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;

  // Without an error string the reason is logged, not lost.
  LogCapture logged;
  EXPECT_FALSE(AudioClip::fromWavBytes(std::vector<std::uint8_t>(20, 0), "junk.wav"));
  // Exactly one line, so the reason is neither lost nor repeated.
  EXPECT_EQ(logged.count("junk.wav"), 1);
}

// One sample layout that fromPcm must refuse, and a part of the message it must give.
struct PcmCase {
  const char* name;
  std::size_t samples;
  int channels;
  int rate;
  const char* error;
};

class AudioPcm : public ::testing::TestWithParam<PcmCase> {};

// The samples are all zero, so only the count, the channels or the rate can be the cause of the
// refusal.
TEST_P(AudioPcm, RefusesLayoutsThatAreNotAudio) {
  const PcmCase& c = GetParam();
  std::string error;
  auto clip = AudioClip::fromPcm(std::vector<float>(c.samples, 0.0f), c.channels, c.rate, "p", &error);
  EXPECT_FALSE(clip);
  EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(AudioPcmLayouts, AudioPcm,
                         ::testing::Values(PcmCase{"no_channels", 4, 0, kRate, "0 channels"},
                                           PcmCase{"surround", 6, 6, kRate, "6 channels"},
                                           PcmCase{"rate_low", 4, 1, 999, "sample rate 999"},
                                           PcmCase{"rate_high", 4, 1, 400000, "sample rate"},
                                           PcmCase{"empty", 0, 1, kRate, "no samples"},
                                           PcmCase{"half_frame", 5, 2, kRate, "whole 2-channel"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(AudioPcmSamples, ConvertsClipsAndTimesThem) {
  auto clip = AudioClip::fromPcm({0.0f, 2.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f, -0.5f},
                                 2, 8000, "c");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frames(), 3u);
  EXPECT_DOUBLE_EQ(clip->length(), 3.0 / 8000);
  // Out-of-range values stop at the ends of 16 bits, 32767 and -32768. Without the limit they
  // could wrap round to the other sign and be heard as a crack.
  EXPECT_EQ(clip->samples()[1], 32767);
  EXPECT_EQ(clip->samples()[2], -32768);
  EXPECT_EQ(clip->samples()[3], 0);
  EXPECT_NEAR(clip->sample(2, 0), 0.5f, 1e-4);
  auto other = AudioClip::fromPcm({0.0f}, 1, 8000, "d");
  ASSERT_TRUE(other);
  // Two clips made one after the other must differ in id even when they are otherwise alike.
  EXPECT_NE(clip->id(), other->id());
}

// ==== The device on the silent backend ========================================================

struct CursorCase {
  const char* name;
  double length;
  float pitch;
  bool loop;
  // The two times enclose the expected end, length / pitch. A 1 second clip at double speed ends
  // at 0.5, so it is checked at 0.45 and at 0.55.
  double playingAt;  // seconds of updates after which it still plays
  double endedAt;    // and after which it has ended (ignored for loops)
};

class AudioNullCursor : public ::testing::TestWithParam<CursorCase> {};

TEST_P(AudioNullCursor, IsPlayingEndsWithTheClip) {
  const CursorCase& c = GetParam();
  NullAudioDevice device;
  const VoiceId v = device.createVoice();
  // Set before play, so this also shows that a pitch given to an idle voice is kept for the sound
  // it starts later.
  device.setPitch(v, c.pitch);
  device.play(v, clipOf(c.length), c.loop);
  EXPECT_TRUE(device.isPlaying(v));
  double t = 0;
  // The 1e-9 absorbs the rounding of repeated additions of 0.05. Without it the loop could stop
  // one step short of the time it is meant to reach.
  while (t + 0.05 <= c.playingAt + 1e-9) {
    device.update(0.05);
    t += 0.05;
  }
  EXPECT_TRUE(device.isPlaying(v)) << "at " << t;
  // Holds for loops as well: the cursor wraps round inside the clip and does not grow past its
  // length.
  EXPECT_LT(device.time(v), c.length);
  while (t + 0.05 <= c.endedAt + 1e-9) {
    device.update(0.05);
    t += 0.05;
  }
  EXPECT_EQ(device.isPlaying(v), c.loop) << "at " << t;
  // A finished voice gives its source back by itself, with no call to stop. A loop keeps its
  // source.
  EXPECT_EQ(device.sourcesInUse(), c.loop ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(AudioNullClips, AudioNullCursor,
                         ::testing::Values(CursorCase{"one_second", 1.0, 1.0f, false, 0.95, 1.05},
                                           CursorCase{"double_speed", 1.0, 2.0f, false, 0.45, 0.55},
                                           CursorCase{"half_speed", 1.0, 0.5f, false, 1.95, 2.05},
                                           CursorCase{"loop", 0.3, 1.0f, true, 5.0, 10.0}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(AudioNullDevice, PauseHoldsTheCursorAndStopGivesTheSourceBack) {
  NullAudioDevice device;
  const VoiceId v = device.createVoice();
  device.play(v, clipOf(1.0), false);
  device.update(0.4);
  device.pause(v);
  EXPECT_FALSE(device.isPlaying(v));
  EXPECT_TRUE(device.isPaused(v));
  // Far longer than the clip, so a cursor that still ran while paused would surely have reached
  // the end.
  device.update(5.0);
  EXPECT_NEAR(device.time(v), 0.4, 1e-9);
  EXPECT_EQ(device.sourcesInUse(), 1);  // a paused voice keeps its place
  device.resume(v);
  EXPECT_TRUE(device.isPlaying(v));
  // 0.4 + 0.5 = 0.9 seconds is still inside the clip, and the 0.2 that follow take it to 1.1, past
  // the end.
  device.update(0.5);
  EXPECT_TRUE(device.isPlaying(v));
  device.update(0.2);
  EXPECT_FALSE(device.isPlaying(v));
  // Resuming a voice that has finished does not bring it back.
  device.resume(v);
  EXPECT_FALSE(device.isPlaying(v));

  device.play(v, clipOf(1.0), true);
  device.stop(v);
  EXPECT_FALSE(device.isPlaying(v));
  EXPECT_EQ(device.sourcesInUse(), 0);
  device.play(v, nullptr, false);  // a null clip is a stop, not a crash
  EXPECT_FALSE(device.isPlaying(v));
}

TEST(AudioNullDevice, OneShotsAreReclaimedWhenTheyEnd) {
  NullAudioDevice device;
  const VoiceId v = device.createVoice();
  device.play(v, clipOf(2.0), true);
  EXPECT_TRUE(device.playOneShot(v, clipOf(0.5)));
  EXPECT_TRUE(device.playOneShot(v, clipOf(0.5), 0.5f, 2.0f));  // twice as fast: 0.25 s
  EXPECT_TRUE(device.playOneShot(clipOf(1.0)));
  // One source for the looping voice and one for each of the three one-shots.
  EXPECT_EQ(device.sourcesInUse(), 4);
  // At 0.3 seconds the 0.25 second shot is over, at 0.6 the 0.5 second one, and at 1.1 the
  // standalone one of 1 second.
  device.update(0.3);
  EXPECT_EQ(device.oneShotsPlaying(), 2);
  device.update(0.3);
  EXPECT_EQ(device.oneShotsPlaying(), 1);
  device.update(0.5);
  EXPECT_EQ(device.oneShotsPlaying(), 0);
  EXPECT_EQ(device.sourcesInUse(), 1);
  EXPECT_TRUE(device.isPlaying(v));  // a one-shot plays over the voice, not instead of it
}

TEST(AudioNullDevice, OneShotsFollowTheirVoiceThroughPauseStopAndDestroy) {
  NullAudioDevice device;
  const VoiceId v = device.createVoice();
  device.play(v, clipOf(5.0), false);
  device.playOneShot(v, clipOf(0.5));
  device.pause(v);
  // Six times the length of the one-shot, so it can only still be there if it was paused together
  // with its voice.
  device.update(3.0);
  EXPECT_EQ(device.oneShotsPlaying(), 1);  // paused with the voice, not ended
  device.resume(v);
  device.update(0.6);
  EXPECT_EQ(device.oneShotsPlaying(), 0);

  device.playOneShot(v, clipOf(0.5));
  device.playOneShot(clipOf(0.5));  // standalone: not the voice's
  device.stop(v);
  // No time passes between these calls, so the one-shot that is missing was removed by stop and
  // did not simply end. The one left is the standalone one.
  EXPECT_EQ(device.oneShotsPlaying(), 1);
  device.playOneShot(v, clipOf(0.5));
  device.destroyVoice(v);
  // Destroying the voice removes the shot just started on it and again leaves the standalone one.
  EXPECT_EQ(device.oneShotsPlaying(), 1);
  EXPECT_FALSE(device.hasVoice(v));
  EXPECT_FALSE(device.playOneShot(v, clipOf(0.5)));  // on a destroyed voice: nothing
  EXPECT_EQ(device.voiceCount(), 0u);
}

// Two pitches set one after the other and the value that must remain.
struct ValueCase {
  const char* name;
  float first;
  float second;
  float expected;  // after setting first, then second
};

class AudioClamp : public ::testing::TestWithParam<ValueCase> {};

// Two sets are needed to see what NaN does: after 1.5 it leaves 1.5, and after 9 it leaves 4, the
// limited value and not the one asked for. Numbers are held between 0.05 and 4, infinities
// included.
TEST_P(AudioClamp, PitchIsClampedAndNaNKeepsThePreviousValue) {
  const ValueCase& c = GetParam();
  NullAudioDevice device;
  const VoiceId v = device.createVoice();
  device.play(v, clipOf(1.0), false);
  device.setPitch(v, c.first);
  device.setPitch(v, c.second);
  EXPECT_FLOAT_EQ(device.pitch(v), c.expected);
}

// NaN fails every comparison, so a plain limit check can let it through. These tests make sure it
// is refused before it reaches a cursor or a gain.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(AudioPitchValues, AudioClamp,
                         ::testing::Values(ValueCase{"in_range", 1.0f, 1.7f, 1.7f},
                                           ValueCase{"zero", 1.0f, 0.0f, 0.05f},
                                           ValueCase{"negative", 1.0f, -3.0f, 0.05f},
                                           ValueCase{"too_high", 1.0f, 10.0f, 4.0f},
                                           ValueCase{"infinite", 1.0f, kInf, 4.0f},
                                           ValueCase{"minus_infinite", 1.0f, -kInf, 0.05f},
                                           ValueCase{"nan_keeps", 1.5f, kNaN, 1.5f},
                                           ValueCase{"nan_keeps_clamped", 9.0f, kNaN, 4.0f}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(AudioNullDevice, PitchChangesHowFastTheCursorRuns) {
  NullAudioDevice device;
  const VoiceId v = device.createVoice();
  device.play(v, clipOf(1.0), false);
  device.setPitch(v, 100.0f);  // clamped to 4: a quarter of a second, not a hundredth
  // 0.1 seconds at four times the speed moves the cursor by 0.4. The refused NaN keeps the 4, so
  // the next 0.1 adds another 0.4.
  device.update(0.1);
  EXPECT_NEAR(device.time(v), 0.4, 1e-9);
  device.setPitch(v, kNaN);
  device.update(0.1);
  EXPECT_NEAR(device.time(v), 0.8, 1e-9);
  device.setVolume(v, kNaN);
  // The volume was never set here, so the refused NaN leaves the default of 1. Volumes are held
  // between 0 and 1.
  EXPECT_FLOAT_EQ(device.volume(v), 1.0f);
  device.setVolume(v, 3.0f);
  EXPECT_FLOAT_EQ(device.volume(v), 1.0f);
  device.setVolume(v, -1.0f);
  EXPECT_FLOAT_EQ(device.volume(v), 0.0f);
}

TEST(AudioNullDevice, FullPoolStealsTheOldestOneShotThenPlaysVirtually) {
  // Only four sources, so the two loops and two one-shots below fill the pool exactly.
  NullAudioDevice device(4);
  const VoiceId a = device.createVoice(), b = device.createVoice(), c = device.createVoice();
  device.play(a, clipOf(10.0), true);
  device.play(b, clipOf(10.0), true);
  ASSERT_TRUE(device.playOneShot(clipOf(5.0)));
  // Time passes between the two one-shots so that one of them is clearly the older.
  device.update(0.1);
  ASSERT_TRUE(device.playOneShot(clipOf(0.5)));  // the younger one-shot
  EXPECT_EQ(device.sourcesInUse(), 4);

  device.play(c, clipOf(10.0), true);  // takes the 5 s one-shot's source
  EXPECT_EQ(device.sourcesInUse(), 4);
  EXPECT_EQ(device.oneShotsPlaying(), 1);
  // Long enough for the 0.5 second shot to end. Had that one been taken instead, the 5 second shot
  // would still play and the count would be 1.
  device.update(0.6);
  EXPECT_EQ(device.oneShotsPlaying(), 0) << "the stolen source was the old one-shot's";

  // Every source belongs to a voice now: new voices play virtually and keep time.
  const VoiceId d = device.createVoice(), e = device.createVoice(), f = device.createVoice();
  // a, b and c hold three sources. d takes the last one, so e and f are the two voices left
  // without any.
  device.play(d, clipOf(10.0), true);
  device.play(e, clipOf(1.0), false);
  device.play(f, clipOf(10.0), true);
  EXPECT_EQ(device.sourcesInUse(), 4);
  EXPECT_TRUE(device.isPlaying(e));
  EXPECT_TRUE(device.isPlaying(f));
  EXPECT_FALSE(device.playOneShot(clipOf(0.5))) << "a one-shot never takes a voice's source";
  // e lasts 1 second, so after 1.1 it must have ended although no source ever played it. f has the
  // same wait and lasts 10.
  device.update(1.1);
  EXPECT_FALSE(device.isPlaying(e)) << "a virtual voice still ends with its clip";
  EXPECT_TRUE(device.isPlaying(f));

  // When a source frees up, the waiting voice takes it and goes on from where it is.
  device.update(0.5);
  const double before = device.time(f);
  // 1.1 + 0.5 seconds, counted by the device itself since f has no source yet.
  EXPECT_NEAR(before, 1.6, 1e-9);
  // Stopping a frees one source. The next update hands it to f, which brings the pool back to
  // four.
  device.stop(a);
  device.update(0.25);
  EXPECT_EQ(device.sourcesInUse(), 4);
  EXPECT_TRUE(device.isPlaying(f));
  device.update(0.25);
  // The total must be exactly the time passed. A source started from the beginning of the clip
  // would put the cursor back near 0.
  EXPECT_NEAR(device.time(f), before + 0.5, 1e-6) << "the source started where the voice was";
}

TEST(AudioNullDevice, ThousandsOfVoicesAndOneShotsNeverOverflowThePool) {
  NullAudioDevice device;
  std::vector<VoiceId> voices;
  for (int i = 0; i < 2000; ++i) {
    voices.push_back(device.createVoice());
    // Lengths run from 0.2 to 0.249 seconds, so voices end at different moments, and every third
    // one loops.
    device.play(voices.back(), clipOf(0.2 + 0.001 * (i % 50)), i % 3 == 0);
    device.playOneShot(voices.back(), clipOf(0.1));
    device.playOneShot(clipOf(0.1));
    // An update now and then lets some sounds end while others start, so sources are given back
    // and taken again under load.
    if (i % 100 == 0) device.update(0.05);
  }
  EXPECT_EQ(device.sourcesInUse(), audio::kDefaultSources);
  // One second in all, longer than any of the clips, so whatever still plays afterwards is a loop.
  for (int i = 0; i < 20; ++i) device.update(0.05);
  int playing = 0;
  for (VoiceId v : voices) playing += device.isPlaying(v);
  // The multiples of 3 from 0 to 1998: 1998 / 3 + 1 = 667. Most of them play without a source, and
  // they are counted as playing all the same.
  EXPECT_EQ(playing, 667);  // only the looping third is left
  for (VoiceId v : voices) device.destroyVoice(v);
  EXPECT_EQ(device.sourcesInUse(), 0);
  EXPECT_EQ(device.voiceCount(), 0u);
}

TEST(AudioNullDevice, IdsOfAnotherDeviceAreIgnored) {
  NullAudioDevice first, second;
  const VoiceId v = first.createVoice();
  EXPECT_NE(v, kNoVoice);
  EXPECT_FALSE(second.hasVoice(v));
  second.play(v, clipOf(1.0), true);
  EXPECT_FALSE(second.isPlaying(v));
  EXPECT_EQ(second.sourcesInUse(), 0);
  // Both devices have created one voice by now, and still the ids differ. Ids are not counted
  // afresh for each device, so an old one cannot match a voice of a new device by chance.
  EXPECT_NE(second.createVoice(), v);
}

// ==== What the device hands the backend =========================================================

// A silent bank that remembers what each slot was last told, and the listener.
class RecordingBank final : public SourceBank {
 public:
  // Passes the work to a NullSourceBank, so timing and ends behave as on the silent backend, and
  // keeps one set of parameters per slot for the tests to read.
  explicit RecordingBank(int n) : inner_(n), params(static_cast<std::size_t>(n)) {}
  const char* name() const override { return "recording"; }
  bool silent() const override { return true; }
  int capacity() const override { return inner_.capacity(); }
  bool start(int s, const std::shared_ptr<AudioClip>& c, const SourceParams& p, double o) override {
    // Recorded on start as well as on apply, since a sound that is never changed afterwards gets
    // its values only here.
    params[static_cast<std::size_t>(s)] = p;
    return inner_.start(s, c, p, o);
  }
  void apply(int s, const SourceParams& p) override {
    params[static_cast<std::size_t>(s)] = p;
    inner_.apply(s, p);
  }
  void stop(int s) override { inner_.stop(s); }
  void pause(int s) override { inner_.pause(s); }
  void resume(int s) override { inner_.resume(s); }
  SourceState state(int s) const override { return inner_.state(s); }
  double offset(int s) const override { return inner_.offset(s); }
  void setListener(const ListenerParams& l, float master) override {
    listener = l;
    // Keeps the product of both gains, because that is the level heard. The starting value of -1
    // cannot come from valid gains, so it shows that no listener was ever set.
    listenerGain = l.gain * master;
  }
  void advance(double dt) override { inner_.advance(dt); }
  std::size_t cachedClips() const override { return 0; }

  NullSourceBank inner_;
  std::vector<SourceParams> params;
  ListenerParams listener;
  float listenerGain = -1.0f;
};

TEST(AudioDeviceParams, OneShotsScaleWithTheirVoiceAndSoundsAre2DUnlessPlaced) {
  auto owned = std::make_unique<RecordingBank>(4);
  // The reference is taken before the pointer moves into the device. The device owns the bank from
  // then on, so the reference is good for as long as the device lives.
  RecordingBank& bank = *owned;
  AudioDevice device(std::move(owned));
  const VoiceId v = device.createVoice();
  device.setVolume(v, 0.8f);
  device.setPitch(v, 3.0f);
  device.play(v, clipOf(5.0), true);
  device.playOneShot(v, clipOf(5.0), 0.5f, 2.0f);
  // The voice started first and is in slot 0, its one-shot in slot 1. The gains multiply: 0.8 x
  // 0.5 = 0.4.
  EXPECT_FLOAT_EQ(bank.params[0].gain, 0.8f);
  EXPECT_TRUE(bank.params[0].loop);
  EXPECT_FALSE(bank.params[0].spatial);
  EXPECT_FLOAT_EQ(bank.params[1].gain, 0.4f);
  EXPECT_FLOAT_EQ(bank.params[1].pitch, 4.0f) << "3 x 2, clamped";
  EXPECT_FALSE(bank.params[1].loop) << "a one-shot never loops";

  // Volume and position of the voice reach its one-shot too (mute is volume 0).
  device.setVolume(v, 0.0f);
  // The one-shot was already playing, so the change has to be sent to its slot as well, not only
  // to that of the voice.
  EXPECT_FLOAT_EQ(bank.params[1].gain, 0.0f);
  device.setPosition(v, {10.0f, 0.0f, 5.0f}, 2.0f, 80.0f);
  EXPECT_TRUE(bank.params[0].spatial);
  EXPECT_TRUE(bank.params[1].spatial);
  EXPECT_EQ(bank.params[1].position, glm::vec3(10.0f, 0.0f, 5.0f));
  EXPECT_FLOAT_EQ(bank.params[1].maxDistance, 80.0f);
  // One bad coordinate refuses the whole position. Keeping the other two would move the sound to a
  // place nobody asked for.
  device.setPosition(v, {kNaN, 0.0f, 0.0f});  // refused, the place is kept
  EXPECT_EQ(bank.params[0].position, glm::vec3(10.0f, 0.0f, 5.0f));
  device.clearPosition(v);
  EXPECT_FALSE(bank.params[0].spatial);

  // Standalone one-shots take their own values.
  device.playOneShot(clipOf(1.0), 0.3f, kNaN);
  EXPECT_FLOAT_EQ(bank.params[2].gain, 0.3f);
  EXPECT_FLOAT_EQ(bank.params[2].pitch, 1.0f);
  EXPECT_FALSE(bank.params[2].spatial);

  // The backend hears listener gain x master gain.
  device.setListener({1, 2, 3}, {0, 0, -1}, {0, 1, 0}, 0.5f);
  device.setMasterGain(0.5f);
  // 0.5 x 0.5 = 0.25. The master gain is set after the listener, so changing it must send the
  // listener to the bank again.
  EXPECT_FLOAT_EQ(bank.listenerGain, 0.25f);
  device.setMasterGain(kNaN);
  // The infinite position and the forward vector without length are both refused, but the gain in
  // the same call still counts: it is limited to 1, and 1 x 0.5 gives 0.5.
  device.setListener({kInf, 0, 0}, {0, 0, 0}, {0, 1, 0}, 2.0f);
  EXPECT_FLOAT_EQ(device.masterGain(), 0.5f);
  EXPECT_FLOAT_EQ(bank.listenerGain, 0.5f) << "gain 2 is clamped to 1";
  EXPECT_EQ(bank.listener.position, glm::vec3(1, 2, 3));
  EXPECT_EQ(bank.listener.forward, glm::vec3(0, 0, -1));
}

// ==== The service and the component ================================================================

class AudioService : public ::testing::Test {
 protected:
  // Each test gets a new silent device. TearDown closes it before the fixture's engine is
  // destroyed, so the sources in the scene are torn down when their device is already gone and
  // have to cope with that.
  void SetUp() override { Audio::use(std::make_unique<NullAudioDevice>()); }
  void TearDown() override { Audio::shutdown(); }

  Engine engine;
  Scene& scene = engine.scene();

  // Sets the clip and the flags between beginBuild and endBuild, so the component has them all by
  // the time it wakes. Woken straight after add, playOnAwake would find neither its flag nor a
  // clip.
  AudioSource* source(GameObject* o, std::shared_ptr<AudioClip> clip, bool playOnAwake, bool loop) {
    scene.beginBuild();
    auto* s = o->add<AudioSource>();
    s->setClip(std::move(clip));
    s->setPlayOnAwake(playOnAwake);
    s->setLoop(loop);
    scene.endBuild();
    return s;
  }
};

TEST(AudioServiceBasics, SilentUntilOpenedAndAfterShutdown) {
  // Starts from a known state, since an earlier test may have left a device open.
  Audio::shutdown();
  EXPECT_TRUE(Audio::device().silent());
  const auto before = Audio::generation();
  const VoiceId v = Audio::device().createVoice();
  Audio::use(std::make_unique<NullAudioDevice>(8));
  // The generation rises with a new device, which lets the holder of a voice id notice that the id
  // belongs to an older one.
  EXPECT_GT(Audio::generation(), before);
  EXPECT_EQ(Audio::device().sourceCapacity(), 8);
  EXPECT_FALSE(Audio::device().hasVoice(v));
  Audio::shutdown();
  // After shutdown the service again answers with a silent device of the default size and not with
  // the closed one, so callers need no check of their own.
  EXPECT_EQ(Audio::device().sourceCapacity(), audio::kDefaultSources);
}

TEST_F(AudioService, PlayOnAwakeAndDeactivationStopsTheSound) {
  GameObject* car = scene.create("car");
  AudioSource* engineSound = source(car, clipOf(1.0), true, true);
  EXPECT_TRUE(engineSound->isPlaying());
  // Deactivating the object has to silence a loop, which would otherwise go on for ever.
  car->setActive(false);
  EXPECT_FALSE(engineSound->isPlaying());
  engineSound->play();  // an inactive source cannot play
  EXPECT_FALSE(engineSound->isPlaying());
  car->setActive(true);
  EXPECT_TRUE(engineSound->isPlaying()) << "plays again on activation";

  GameObject* horn = scene.create("horn");
  AudioSource* hornSound = source(horn, clipOf(0.5), false, false);
  EXPECT_FALSE(hornSound->isPlaying());
  hornSound->play();
  EXPECT_TRUE(hornSound->isPlaying());
  Audio::update(0.6);
  EXPECT_FALSE(hornSound->isPlaying()) << "a non-looping clip ends";
  // Off and on again, to set this source apart from the car's: only a source with playOnAwake
  // starts by itself.
  hornSound->setEnabled(false);
  hornSound->setEnabled(true);
  EXPECT_FALSE(hornSound->isPlaying()) << "no playOnAwake: enabling does not play";
}

TEST_F(AudioService, SettingsReachTheVoiceAndPauseStopClipChangeWork) {
  GameObject* o = scene.create("siren");
  AudioSource* s = source(o, clipOf(2.0), false, false);
  s->setVolume(0.6f);
  s->setPitch(9.0f);
  // The component limits the pitch itself, before it has played anything, so the value read back
  // is the one that will be used.
  EXPECT_FLOAT_EQ(s->pitch(), 4.0f);
  s->setPitch(kNaN);
  EXPECT_FLOAT_EQ(s->pitch(), 4.0f);
  s->setPitch(0.5f);
  s->play();
  // Read after play, when the source is sure to have a voice. The settings made before must have
  // been handed to it.
  const VoiceId v = s->voiceId();
  ASSERT_NE(v, kNoVoice);
  AudioDevice& device = Audio::device();
  EXPECT_FLOAT_EQ(device.volume(v), 0.6f);
  EXPECT_FLOAT_EQ(device.pitch(v), 0.5f);

  s->setMute(true);
  // Mute sends a volume of 0 to the voice while the component remembers 0.6, which is why unmuting
  // can bring it back.
  EXPECT_FLOAT_EQ(device.volume(v), 0.0f);
  EXPECT_TRUE(s->isPlaying()) << "muted, not stopped";
  s->setMute(false);
  EXPECT_FLOAT_EQ(device.volume(v), 0.6f);

  Audio::update(1.0);  // half speed: half a second into the clip
  EXPECT_NEAR(s->time(), 0.5, 1e-9);
  s->pause();
  EXPECT_FALSE(s->isPlaying());
  s->unPause();
  EXPECT_TRUE(s->isPlaying());
  s->setLoop(true);
  // Ten seconds at half speed are 5 seconds of a 2 second clip, so only the loop flag, set after
  // play, can keep it going.
  Audio::update(10.0);
  EXPECT_TRUE(s->isPlaying()) << "loop set while playing";
  s->setClip(clipOf(1.0));
  EXPECT_FALSE(s->isPlaying()) << "a new clip stops the old one";
  s->play();
  EXPECT_TRUE(s->isPlaying());
  s->stop();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioService, OneShotsDieWithTheSourceAndVoicesWithTheObject) {
  AudioDevice& device = Audio::device();
  GameObject* o = scene.create("crash");
  AudioSource* s = source(o, clipOf(2.0), true, true);
  s->playOneShot(clipOf(1.0), 0.5f);
  EXPECT_EQ(device.oneShotsPlaying(), 1);
  o->setActive(false);
  // One-shots run on the source's voice, so deactivating the object ends them together with the
  // loop.
  EXPECT_EQ(device.oneShotsPlaying(), 0);
  s->playOneShot(clipOf(1.0));  // inactive: nothing
  EXPECT_EQ(device.oneShotsPlaying(), 0);
  o->setActive(true);

  // A copy has its own voice.
  GameObject* copy = scene.instantiate(*o);
  // The copy becomes active only when created objects are flushed. Before that its playOnAwake
  // would not yet have started anything.
  scene.flushCreated();
  AudioSource* s2 = copy->get<AudioSource>();
  ASSERT_TRUE(s2);
  EXPECT_NE(s2->voiceId(), s->voiceId());
  EXPECT_TRUE(s2->isPlaying());
  EXPECT_EQ(device.voiceCount(), 2u);

  GameObject::destroy(o);
  // destroy only marks the object, and the voice is released when the frame ends.
  scene.endOfFrame();
  EXPECT_EQ(device.voiceCount(), 1u);
  // What remains is the loop of the copy, which did not share the voice of the destroyed object.
  EXPECT_EQ(device.sourcesInUse(), 1);
}

TEST_F(AudioService, ASourceOutlivingItsDeviceMovesToTheNewOne) {
  GameObject* o = scene.create("rain");
  AudioSource* s = source(o, clipOf(1.0), true, true);
  s->setVolume(0.3f);
  ASSERT_TRUE(s->isPlaying());
  Audio::use(std::make_unique<NullAudioDevice>());
  // The source still remembers the old voice, but must report neither playing nor a voice once the
  // device behind it has changed.
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->voiceId(), kNoVoice);
  s->play();
  EXPECT_TRUE(s->isPlaying());
  // The new voice is given the stored volume again, since the new device knows nothing of what was
  // set on the old one.
  EXPECT_FLOAT_EQ(Audio::device().volume(s->voiceId()), 0.3f);
}

// ==== OpenAL Soft ==================================================================================

// The wave driver writes what it mixes to a file. A looping tone is heard while it plays and
// the output is silent after stop(); volume scales the level and pitch is clamped at 4 (asked
// for 8, the tone comes out four times higher, not eight).
TEST(AudioOpenAL, WaveDriverHearsPlayingVoicesAndSilenceAfterStop) {
  // The child's half: it plays, leaves its files in the directory and returns. The parent's half
  // below never opens a device and only examines the files.
  if (const char* dir = childDir()) {
    // A failed ASSERT returns from this lambda alone. The test is marked as failed even so, and
    // the child's exit code tells the parent.
    auto run = [&](const char* name, float volume, float pitch) {
      auto device = AudioDevice::open();
      ASSERT_FALSE(device->silent()) << "the wave driver did not open: " << device->backendName();
      auto tone = sine(440.0, 1.0);
      const VoiceId v = device->createVoice();
      device->setVolume(v, volume);
      device->setPitch(v, pitch);
      device->play(v, tone, true);
      ASSERT_TRUE(device->isPlaying(v));
      playFor(*device, 0.3);
      EXPECT_TRUE(device->isPlaying(v));
      device->stop(v);
      EXPECT_FALSE(device->isPlaying(v));
      playFor(*device, 0.3);
      device.reset();  // closing finishes the file
      // Each run writes to the same out.wav, so the file is renamed once the device is closed and
      // before the next run would overwrite it.
      fs::rename(fs::path(dir) / "out.wav", fs::path(dir) / name);
    };
    run("unit.wav", 1.0f, 1.0f);
    run("scaled.wav", 0.5f, 8.0f);
    return;
  }
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const fs::path conf = dir.path / "alsoft.conf";
  // The unnamed stream is closed at the end of this statement, so the settings are on disk before
  // the child starts.
  std::ofstream(conf) << "[wave]\nfile=" << (dir.path / "out.wav").string() << "\n";
  ASSERT_EQ(runInChild(dir.path, {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + conf.string()}), 0);

  std::string error;
  auto unitOut = AudioClip::fromWav(dir.path / "unit.wav", &error);
  ASSERT_TRUE(unitOut) << error;
  auto scaledOut = AudioClip::fromWav(dir.path / "scaled.wav", &error);
  ASSERT_TRUE(scaledOut) << error;
  const Heard unit = listen(*unitOut), scaled = listen(*scaledOut);
  for (const Heard* h : {&unit, &scaled}) {
    // Generous bounds: the driver's thread keeps its own time on a shared machine.
    EXPECT_GT(h->soundSeconds, 0.1) << "too little of the tone was written";
    EXPECT_GT(h->silentTail, 0.1) << "the output did not fall silent after stop";
  }
  // Rules out a file of near silence, which would make the ratio below meaningless.
  EXPECT_GT(unit.rms, 0.05);
  EXPECT_NEAR(unit.frequency, 440.0, 44.0);
  // Compares the two runs with each other, so the level at which the driver writes does not
  // matter. Volume 0.5 against 1 must halve the loudness.
  EXPECT_NEAR(scaled.rms / unit.rms, 0.5, 0.08);
  // 440 x 4 = 1760. Without the limit on pitch it would be 3520, far outside the tolerance of a
  // tenth.
  EXPECT_NEAR(scaled.frequency, 1760.0, 176.0);
}

// With no usable driver the device falls back to silence, and says so once per process.
TEST(AudioOpenAL, NoDeviceFallsBackToSilenceAndSaysSoOnce) {
  if (childDir()) {
    LogCapture logged;
    auto first = AudioDevice::open();
    // The second open and the Audio::open below fail in the same way but must add no further line,
    // so the count of 1 covers three attempts.
    auto second = AudioDevice::open();
    EXPECT_TRUE(first->silent());
    EXPECT_TRUE(second->silent());
    Audio::open();
    EXPECT_TRUE(Audio::device().silent());
    Audio::shutdown();
    EXPECT_EQ(logged.count("no sound device"), 1);
    // No other warning or error may come along, and the single line must name the driver setting,
    // so that a reader sees why there is no sound.
    ASSERT_EQ(logged.lines.size(), 1u);
    EXPECT_NE(logged.lines[0].find("ALSOFT_DRIVERS=no-such-driver"), std::string::npos)
        << logged.lines[0];
    return;
  }
  TempDir dir;
  EXPECT_EQ(runInChild(dir.path, {"ALSOFT_DRIVERS=no-such-driver"}), 0);
}

// The real backend on OpenAL Soft's null driver: each clip is uploaded once however many
// voices play it, and freed when the clip is gone; the pool holds under pressure.
TEST(AudioOpenAL, ClipsUploadOnceAndThePoolHolds) {
  if (childDir()) {
    auto device = AudioDevice::open();
    ASSERT_FALSE(device->silent()) << "the null driver did not open";
    EXPECT_EQ(device->sourceCapacity(), audio::kDefaultSources);
    auto tone = sine(440.0, 0.5);
    // A second clip in stereo, so the uploads cover both channel layouts.
    auto other = sine(660.0, 0.5, 0.5f, 2);
    std::vector<VoiceId> voices;
    for (int i = 0; i < 3; ++i) {
      voices.push_back(device->createVoice());
      device->play(voices.back(), tone, true);
      EXPECT_TRUE(device->isPlaying(voices.back()));
    }
    device->playOneShot(voices[0], other);
    // Three voices share the tone and the one-shot brings the other clip: four sounds, two
    // uploads.
    EXPECT_EQ(device->cachedClips(), 2u);

    device->pause(voices[1]);
    EXPECT_FALSE(device->isPlaying(voices[1]));
    EXPECT_TRUE(device->isPaused(voices[1]));
    device->resume(voices[1]);
    EXPECT_TRUE(device->isPlaying(voices[1]));
    device->setPitch(voices[1], kNaN);
    // The voice never had a pitch set, so the refused NaN must leave it at 1 on the real backend
    // too.
    EXPECT_FLOAT_EQ(device->pitch(voices[1]), 1.0f);

    // Far more than the pool: nothing fails, the pool stays bounded.
    for (int i = 0; i < 300; ++i) {
      voices.push_back(device->createVoice());
      device->play(voices.back(), tone, true);
      device->playOneShot(other, 0.1f);
    }
    EXPECT_EQ(device->sourcesInUse(), audio::kDefaultSources);
    for (VoiceId v : voices) device->destroyVoice(v);
    // Checked right after the voices are destroyed, without an update in between, so giving
    // sources back cannot wait for the next one.
    EXPECT_EQ(device->sourcesInUse(), 0);

    // Drops the test's own references. The voices had to go first, since a voice still playing a
    // clip needs its data.
    tone.reset();
    other.reset();
    // A step of 0 moves no sound forward but still gives the device the chance to free the buffers
    // of clips that are gone.
    device->update(0.0);
    EXPECT_EQ(device->cachedClips(), 0u) << "buffers of dropped clips are freed";
    return;
  }
  TempDir dir;
  // The null driver takes sound without putting any out, so this needs no sound hardware, and
  // nothing but the exit code comes back from the child.
  EXPECT_EQ(runInChild(dir.path, {"ALSOFT_DRIVERS=null"}), 0);
}

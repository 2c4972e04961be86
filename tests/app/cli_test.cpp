// The redline executable's command line: exit codes and messages a user sees.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "app/Cli.h"

namespace {

// Checks option handling at two levels. Some tests call app::parseArgs directly and look at the
// filled options or the error text; the last one runs the built program through a shell and checks
// its exit code and printed messages. The runs share one data folder under the system's temporary
// directory, which is not cleared between them.
struct Result {
  int code;
  std::string output;
};

// Runs the built game with arguments; stdout and stderr together.
Result runGame(const std::string& args) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "redline_cli_test";
  // The shell splits args at spaces, so one string can carry several options. The data folder goes
  // before args so that a trailing option, such as --scene without its value, really is last.
  const std::string cmd = std::string(REDLINE_BINARY) + " --data-dir " + dir.string() + " " + args + " 2>&1";
  Result r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  // fgets reads at most 511 characters at a time; a longer line arrives in pieces that the appends
  // join again.
  std::array<char, 512> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), p)) r.output += buf.data();
  const int status = pclose(p);
  // pclose returns a wait status, so the exit code has to be extracted. A shell that did not exit
  // normally gives -1, the same as a failed popen.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(CliTest, ParsesEveryOption) {
  app::Options o;
  std::string err;
  ASSERT_TRUE(app::parseArgs({"--headless", "--scene", "sample", "--frames", "12", "--seed", "99", "--data-dir",
                              "/tmp/x", "--autoplay", "sprint:desert", "--seconds", "2.5"},
                             o, err))
      << err;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scene, "sample");
  EXPECT_EQ(o.frames, 12);
  // The seed is optional: value_or turns a missing one into 0, which fails the comparison with 99.
  EXPECT_EQ(o.seed.value_or(0), 99u);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.autoplay, "sprint:desert");
  EXPECT_DOUBLE_EQ(o.seconds, 2.5);
}

TEST(CliTest, RejectsBadInputWithAReason) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"}, {"--frames"}, {"--frames", "ten"}, {"--frames", "-3"}, {"--seed", "1x"},
      {"--scene", "--headless"}, {"--autoplay", "sprint"}, {"--seconds", "0"}, {"--seconds", "nan"},
      {"--quality", "ultra"},
      // Nothing is drawn headless, so there is no picture to write.
      {"--headless", "--screenshot", "shot.png"},
  };
  for (const auto& args : bad) {
    // Fresh objects for each case, so an earlier message cannot satisfy the check that err is
    // filled.
    app::Options o;
    std::string err;
    EXPECT_FALSE(app::parseArgs(args, o, err)) << args[0];
    EXPECT_FALSE(err.empty());
  }
}

TEST(CliTest, ExitCodesOfTheProgram) {
  Result wrong = runGame("--headless --no-such-flag");
  EXPECT_EQ(wrong.code, 2);
  EXPECT_NE(wrong.output.find("unknown option"), std::string::npos);
  EXPECT_NE(wrong.output.find("usage:"), std::string::npos);

  Result missing = runGame("--headless --scene");
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.output.find("needs a value"), std::string::npos);

  Result unknown = runGame("--headless --scene no_such_scene --frames 1");
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.output.find("unknown scene \"no_such_scene\""), std::string::npos);

  const std::filesystem::path shot = std::filesystem::temp_directory_path() / "redline_cli_headless_shot.png";
  // A picture left by an earlier run would make the final exists check fail.
  std::filesystem::remove(shot);
  Result headlessShot = runGame("--headless --scene sample --screenshot " + shot.string());
  EXPECT_EQ(headlessShot.code, 2) << headlessShot.output;
  EXPECT_NE(headlessShot.output.find("--screenshot needs a window"), std::string::npos) << headlessShot.output;
  EXPECT_NE(headlessShot.output.find("usage:"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(shot));

  // The frame count and seed are fixed because the expected output holds exact counts.
  Result sample = runGame("--headless --scene sample --frames 1000 --seed 3");
  EXPECT_EQ(sample.code, 0) << sample.output;
  // The sample's shuttle goes through its gate: triggers, routines and tweens all ran.
  EXPECT_NE(sample.output.find("sample: 14 enters, 14 exits"), std::string::npos) << sample.output;
}

}  // namespace

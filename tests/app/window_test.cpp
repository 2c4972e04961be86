// The real program in a window: SDL's offscreen video driver gives a GL context with no X
// server, so these run anywhere the tests run.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "../support/xvfb.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/render/ImageDecode.h"

namespace {

struct RunResult {
  int code;
  std::string output;
};

RunResult runWith(const std::string& env, const std::string& args) {
  const std::string data = (std::filesystem::temp_directory_path() / "redline_window_test").string();
  const std::string cmd = env + " " + REDLINE_BINARY + " --data-dir " + data + " " + args + " 2>&1";
  RunResult r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), p)) r.output += buf.data();
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::shared_ptr<eng::Texture> readPng(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string err;
  return eng::decodeImage(bytes.data(), bytes.size(), &err);
}

TEST(WindowTest, ShowcaseRendersToAPngWithItsWidgetsInPlace) {
  const auto png = std::filesystem::temp_directory_path() / "redline_showcase_test.png";
  std::filesystem::remove(png);
  // The GL driver (Mesa) leaves allocations behind at exit; our own code's leaks are checked
  // by the unit tests and the headless runs.
  RunResult r = runWith("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0",
                        "--scene showcase --screenshot " + png.string() +
                                                                     " --frames 20");
  ASSERT_EQ(r.code, 0) << r.output;
  auto img = readPng(png);
  ASSERT_TRUE(img) << "the screenshot is a PNG";
  ASSERT_EQ(img->width, 1280);
  ASSERT_EQ(img->height, 720);
  auto px = [&](int x, int y) {
    const uint8_t* p = &img->rgba[(static_cast<size_t>(y) * img->width + x) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The magenta swatch sits at virtual (-600, 320): 40 px from the top-left corner.
  EXPECT_EQ(px(40, 40), (std::array<int, 3>{255, 0, 255}));
  // Not blank: the sky, the ground and the panel differ.
  const auto sky = px(640, 5), ground = px(300, 650), panel = px(1060, 660);
  EXPECT_NE(sky, ground);
  EXPECT_NE(ground, panel);
  EXPECT_GT(sky[2], sky[0]) << "a blue sky at the top";
  std::filesystem::remove(png);
}

// On an X server with no window manager and a screen larger than the window, --fullscreen
// must cover the screen and the picture fill it: the UI scaled to the height, the 3D view
// to the corners.
TEST(WindowTest, FullscreenOnALargerScreenFillsItToTheCorners) {
  test_support::XServer x(1920, 1080);
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb to run against";
  const auto png = std::filesystem::temp_directory_path() / "redline_fullscreen_test.png";
  std::filesystem::remove(png);
  RunResult r = runWith("DISPLAY=" + x.display() + " SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0",
                        "--fullscreen --scene showcase --screenshot " + png.string() + " --frames 20");
  ASSERT_EQ(r.code, 0) << r.output;
  auto img = readPng(png);
  ASSERT_TRUE(img) << "the screenshot is a PNG";
  ASSERT_EQ(img->width, 1920);
  ASSERT_EQ(img->height, 1080);
  auto px = [&](int x0, int y0) {
    const uint8_t* p = &img->rgba[(static_cast<size_t>(y0) * img->width + x0) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The magenta swatch, 60 virtual pixels square about virtual (-600, 320): at 1.5 window
  // pixels per virtual one it covers 15 to 105 from the top-left corner (10 to 70 unscaled).
  const std::array<int, 3> magenta{255, 0, 255};
  EXPECT_EQ(px(60, 60), magenta);
  EXPECT_EQ(px(100, 100), magenta) << "the UI is scaled to the screen's height";
  EXPECT_NE(px(11, 11), magenta);
  struct Corner {
    const char* name;
    int x, y;
  } corners[] = {{"top right", 1915, 5}, {"bottom left", 5, 1075}, {"bottom right", 1915, 1075}, {"top middle", 960, 5}};
  for (const Corner& c : corners) {
    const auto p = px(c.x, c.y);
    EXPECT_GT(p[0] + p[1] + p[2], 60) << c.name << " is black: the picture does not reach it";
  }
  const auto sky = px(1000, 5);
  EXPECT_GT(sky[2], sky[0]) << "a blue sky along the top";
  std::filesystem::remove(png);
}

// The main menu of a copy whose progress will not be saved (another copy holds the folder)
// carries the notice near the top; the same menu of a copy that saves does not.
TEST(WindowTest, ProgressThatWillNotBeSavedIsShownOnScreen) {
  const auto data = std::filesystem::temp_directory_path() / ("redline_window_notice_" + std::to_string(getpid()));
  const auto lockedPng = data.string() + "-locked.png";
  const auto freePng = data.string() + "-free.png";
  const std::string env = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0";
  const std::string args = "--frames 60 --data-dir " + data.string() + " --screenshot ";
  RunResult locked, free;
  {
    auto first = eng::SqlitePrefStore::open(data);
    ASSERT_NE(first, nullptr);
    first->setInt("playedOnce", 1);
    locked = runWith(env, args + lockedPng);
  }
  free = runWith(env, args + freePng);
  ASSERT_NE(locked.code, -1) << locked.output;
  EXPECT_NE(locked.output.find("another copy of Redline"), std::string::npos) << locked.output;
  ASSERT_EQ(free.code, 0) << free.output;
  auto withNotice = readPng(lockedPng);
  auto without = readPng(freePng);
  ASSERT_TRUE(withNotice && without);
  // The notice's heading is orange text on a dark bar across the middle of its row.
  auto orangeIn = [](const eng::Texture& img) {
    int n = 0;
    for (int y = 110; y < 140; ++y)
      for (int x = 260; x < 1020; ++x) {
        const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
        if (p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 110) ++n;
      }
    return n;
  };
  EXPECT_GT(orangeIn(*withNotice), 200);
  EXPECT_EQ(orangeIn(*without), 0);
  std::filesystem::remove_all(data);
  std::filesystem::remove(lockedPng);
  std::filesystem::remove(freePng);
}

TEST(WindowTest, NoDisplayIsSaidPlainlyAndExitsOne) {
  RunResult r = runWith("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11", "--scene showcase --frames 2");
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

}  // namespace

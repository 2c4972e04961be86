// The real program when its progress cannot be saved: another copy holds the save folder, the
// disk is full, the folder belongs to someone else. It must play, say so, report "saved":
// false and exit with the not-saved code, and leave the saved progress as it was.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/Program.h"
#include "platform/core/Log.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace {

namespace fs = std::filesystem;
using eng::SqlitePrefStore;

// This run banks the same coins every time: the autoplay crashes once and the tally pays.
const std::vector<std::string> kBankingRun = {"--headless", "--autoplay", "sprint:rainy", "--seconds", "120",
                                              "--seed", "7"};
constexpr int kRunIncome = 464;
constexpr uid_t kNobody = 65534;

class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("redline-saving-" + std::to_string(getpid()) + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Console lines of the test process's own stores stay out of the test output.
class QuietLog {
 public:
  QuietLog() { old_ = eng::log::setSink([](eng::log::Level, const std::string&) {}); }
  ~QuietLog() { eng::log::setSink(std::move(old_)); }
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;

 private:
  eng::log::Sink old_;
};

struct GameRun {
  int code = -1;
  std::string output;  // stdout and stderr together
  double maxRssMb = 0.0;  // the process's peak resident memory, as the system counted it
};

// Runs the game with args (and --data-dir dir), optionally as another user.
GameRun runGame(std::vector<std::string> args, const fs::path& dir, std::optional<uid_t> asUser = std::nullopt) {
  args.insert(args.begin(), REDLINE_BINARY);
  args.push_back("--data-dir");
  args.push_back(dir.string());
  int out[2];
  GameRun r;
  if (pipe(out) != 0) return r;
  fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return r;
  if (child == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    if (asUser && (setgroups(0, nullptr) != 0 || setgid(*asUser) != 0 || setuid(*asUser) != 0)) _exit(126);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  char buf[4096];
  ssize_t n = 0;
  while ((n = read(out[0], buf, sizeof buf)) > 0) r.output.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  rusage ru{};
  if (wait4(child, &status, 0, &ru) == child && WIFEXITED(status)) r.code = WEXITSTATUS(status);
  r.maxRssMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  return r;
}

// The autoplay's one-line summary.
std::string summaryOf(const GameRun& r) {
  const std::size_t at = r.output.find("{\"mode\"");
  if (at == std::string::npos) return {};
  return r.output.substr(at, r.output.find('\n', at) - at);
}

int storedCoins(const fs::path& dir) {
  QuietLog quiet;
  auto store = SqlitePrefStore::open(dir);
  return store ? store->getInt("totalMoney", -1) : -1;
}

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A save folder with some progress in it, as a player's would be.
void seed(const fs::path& dir, int coins) {
  QuietLog quiet;
  auto store = SqlitePrefStore::open(dir);
  ASSERT_NE(store, nullptr);
  store->setInt("totalMoney", coins);
  store->setInt("playedOnce", 1);
  store->setFloat("musicVolume", 0.75f);
  store->setFloat("soundVolume", 0.75f);
  ASSERT_TRUE(store->allSaved());
}

TEST(SavingTest, SecondCopyPlaysWithoutSavingSaysSoAndExitsWithTheNotSavedCode) {
  TempDir dir;
  seed(dir.path(), 500);
  if (HasFatalFailure()) return;
  {
    QuietLog quiet;
    auto first = SqlitePrefStore::open(dir.path());
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->inUseElsewhere());

    const GameRun second = runGame(kBankingRun, dir.path());
    EXPECT_EQ(second.code, app::kExitNotSaved) << second.output;
    const std::string line = summaryOf(second);
    EXPECT_NE(line.find("\"coins_banked\":" + std::to_string(kRunIncome)), std::string::npos) << second.output;
    EXPECT_NE(line.find("\"saved\":false"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("another copy of Redline (process " + std::to_string(getpid()) + ")"),
              std::string::npos)
        << second.output;
    EXPECT_NE(second.output.find("progress was not saved"), std::string::npos) << second.output;

    // The first copy's progress is untouched and it goes on saving.
    first->setInt("totalMoney", first->getInt("totalMoney") + 100);
    EXPECT_TRUE(first->allSaved());
  }
  EXPECT_EQ(storedCoins(dir.path()), 600);

  const GameRun alone = runGame(kBankingRun, dir.path());
  EXPECT_EQ(alone.code, 0) << alone.output;
  EXPECT_NE(summaryOf(alone).find("\"saved\":true"), std::string::npos) << alone.output;
  EXPECT_EQ(storedCoins(dir.path()), 600 + kRunIncome);
}

TEST(SavingTest, StoreOwnedBySomeoneElseIsPlayedAndLeftExactlyAsItWas) {
  TempDir dir;
  const fs::path data = dir.path() / "redline";
  seed(data, 500);
  if (HasFatalFailure()) return;
  const fs::path file = data / SqlitePrefStore::kFileName;
  const fs::path backup = data / SqlitePrefStore::kBackupFileName;
  const std::string fileBytes = readBytes(file);
  const std::string backupBytes = readBytes(backup);
  const std::vector<std::string> names = namesIn(data);

  GameRun r;
  if (geteuid() == 0) {
    // Root may write anything: the game runs as an ordinary user on root's files instead.
    r = runGame(kBankingRun, data, kNobody);
    if (r.code == 126 || r.code == 127) GTEST_SKIP() << "cannot run the game as user " << kNobody;
  } else {
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(backup, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
    r = runGame(kBankingRun, data);
    fs::permissions(data, fs::perms::owner_all);
  }
  EXPECT_EQ(r.code, app::kExitNotSaved) << r.output;
  EXPECT_NE(summaryOf(r).find("\"saved\":false"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("progress will not be saved: the save files are read-only"), std::string::npos)
      << r.output;
  EXPECT_EQ(readBytes(file), fileBytes);
  EXPECT_EQ(readBytes(backup), backupBytes);
  EXPECT_EQ(namesIn(data), names) << "nothing moved aside, nothing added";
  EXPECT_EQ(storedCoins(data), 500);
}

TEST(SavingTest, FullDiskRunSaysSoKeepsTheProgressAndSavesOnceThereIsRoom) {
  TempDir dir;
  const fs::path disk = dir.path() / "disk";
  fs::create_directories(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "); a real full disk needs root";
  }
  struct Unmount {
    fs::path at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  const fs::path data = disk / "redline";
  seed(data, 500);
  if (HasFatalFailure()) return;
  {
    const fs::path filler = disk / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }
  const std::vector<std::string> names = namesIn(data);

  const GameRun full = runGame(kBankingRun, data);
  EXPECT_EQ(full.code, app::kExitNotSaved) << full.output;
  EXPECT_NE(summaryOf(full).find("\"saved\":false"), std::string::npos) << full.output;
  EXPECT_NE(full.output.find("the disk is full"), std::string::npos) << full.output;
  EXPECT_EQ(namesIn(data), names) << "nothing moved aside";

  fs::remove(disk / "filler");
  EXPECT_EQ(storedCoins(data), 500);
  const GameRun roomy = runGame(kBankingRun, data);
  EXPECT_EQ(roomy.code, 0) << roomy.output;
  EXPECT_EQ(storedCoins(data), 500 + kRunIncome);
}

TEST(SavingTest, PeakMemoryIncludesTheMusicRenderedInTheBackground) {
  TempDir dir;
  const GameRun r = runGame(kBankingRun, dir.path());
  ASSERT_EQ(r.code, 0) << r.output;
  const std::string line = summaryOf(r);
  const std::size_t at = line.find("\"peak_rss_mb\":");
  ASSERT_NE(at, std::string::npos) << line;
  const double reported = std::strtod(line.c_str() + at + std::strlen("\"peak_rss_mb\":"), nullptr);
  // What the process frees and tears down after the summary never raises its peak by much: a
  // few MB, or a few percent under a sanitizer (whose leak check runs at exit), allow for the
  // report's rounding and the exit. The music alone is some 15 % of the peak.
  const double slackMb = std::max(3.0, 0.05 * r.maxRssMb);
  EXPECT_GE(reported, r.maxRssMb - slackMb) << line;
  EXPECT_LE(reported, r.maxRssMb + slackMb) << line;
}

}  // namespace

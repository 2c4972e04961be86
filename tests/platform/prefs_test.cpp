/*
 * Exercises the preference stores through their public interface and then looks at what is left on
 * disk. Most SQLite tests follow one path: write values and close the store, harm or block its
 * files, reopen the folder, then check the values, the log lines and which files were moved aside.
 * Temporary folders, log capture and a fault-injecting VFS restore the surroundings in their
 * destructors, so their lifetimes matter as much as the calls in a test. A store must be closed
 * before its folder is reopened as a normal store or its files are edited by hand, because an open
 * store holds the folder. The fault switches are global and act only on access through SQLite, so
 * the byte helpers still read and write freely while a fault is on.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace {

namespace fs = std::filesystem;
using eng::PrefStore;
using eng::SqlitePrefStore;

// A fresh directory per test, removed afterwards.
class TempDir {
 public:
  // The process id keeps parallel test processes apart, the counter keeps several folders of one
  // process apart, and the random number avoids a folder left by an earlier process that had the
  // same id.
  TempDir() {
    static int counter = 0;
    path_ = fs::temp_directory_path() /
            ("redline-prefs-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" +
             std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  // The error_code overload is used because a destructor must not throw: a failed removal leaves
  // the folder behind instead of ending the test program.
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Not copyable, since the first copy destroyed would delete the folder under the other one.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Collects console lines for the lifetime of the object.
class LogCapture {
 public:
  // The sink captures this, so the object must stay at one address while it is installed. Captures
  // that overlap have to end in reverse order, or an ended capture could be put back as the sink.
  LogCapture() {
    old_ = eng::log::setSink([this](eng::log::Level lv, const std::string& line) { lines_.emplace_back(lv, line); });
  }
  ~LogCapture() { eng::log::setSink(std::move(old_)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> at(eng::log::Level lv) const {
    std::vector<std::string> out;
    for (const auto& [l, text] : lines_) {
      if (l == lv) out.push_back(text);
    }
    return out;
  }
  // Lists the warnings first and the errors after them, not in the order they were logged. Element
  // 0 is therefore the first warning whenever there is one.
  std::vector<std::string> problems() const {
    auto out = at(eng::log::Level::Warning);
    for (auto& e : at(eng::log::Level::Error)) out.push_back(e);
    return out;
  }
  void clear() { lines_.clear(); }

 private:
  eng::log::Sink old_;
  std::vector<std::pair<eng::log::Level, std::string>> lines_;
};

// Reads the file as raw bytes. A file that cannot be opened gives an empty string, the same as an
// empty file, so callers that care check for existence first.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Overwrites bytes in place: opening for both input and output neither truncates nor creates, so
// the file must exist and the bytes around the written range stay. A failed ASSERT returns only
// from this helper, not from the test that called it.
void writeAt(const fs::path& p, std::size_t offset, const std::string& bytes) {
  std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
  ASSERT_TRUE(f.good()) << p;
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(f.good()) << p;
}

// Bytes with no structure SQLite could mistake for a page.
std::string garbage(std::size_t n) {
  std::string out(n, '\0');
  // The start value is fixed, so each call gives the same sequence and garbage(100) is the first
  // 100 bytes of garbage(101). A failing damage test can thus be repeated exactly.
  uint32_t x = 0x9e3779b9u;
  for (char& c : out) {
    x = x * 1664525u + 1013904223u;
    // Takes the top byte because the low bits of this kind of generator repeat after a short
    // cycle: the lowest bit merely alternates.
    c = static_cast<char>(x >> 24);
  }
  return out;
}

// Files named <name>.corrupt-* in dir (not their -wal/-shm companions).
std::vector<fs::path> movedAside(const fs::path& dir, const std::string& name) {
  // The results are full paths under dir, which lets tests search for them in log lines. Their
  // order is whatever the directory gives, so a test that compares several has to sort. Companions
  // are left out so that one bad file counts as one, even if its log was moved with it.
  std::vector<fs::path> out;
  const std::string prefix = name + ".corrupt-";
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string f = entry.path().filename().string();
    const bool companion = f.ends_with("-wal") || f.ends_with("-shm") || f.ends_with("-journal");
    if (f.starts_with(prefix) && !companion) out.push_back(entry.path());
  }
  return out;
}

// Comparing bits tells -0.0f from 0.0f and lets a NaN equal itself; == on floats does neither.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// What a typical save holds: a few named settings and enough filler rows that the table spans
// several pages, so damage in the middle of the file hits real data.
struct Snapshot {
  // 100 values of 200 bytes are 20,000 bytes, about five pages if a page has 4096 bytes, so
  // deleting them can empty whole pages and not just leave gaps inside some.
  static constexpr int kScratch = 100;
  static std::string scratchKey(int i) { return "scratch." + std::to_string(i); }

  std::map<std::string, int> ints;
  std::map<std::string, float> floats;
  std::map<std::string, std::string> strings;

  // The values are picked to show lossy storage: 1/3 has no exact float, and the name holds a
  // non-ASCII letter and both kinds of quotes. The 300 fillers add 18,000 bytes, each a run of one
  // letter, for example filler.27 is sixty times 'b' because 27 % 26 is 1.
  static Snapshot typical() {
    Snapshot s;
    s.ints = {{"coins", 123456}, {"car", 12}, {"best", -7}};
    s.floats = {{"volume", 0.75f}, {"sensitivity", 1.0f / 3.0f}};
    s.strings = {{"name", "Zo\u00eb \"fast\" O'Neil"}};
    for (int i = 0; i < 300; ++i) s.strings["filler." + std::to_string(i)] = std::string(60, static_cast<char>('a' + i % 26));
    return s;
  }
  // Also writes and deletes a run of keys, which leaves pages on the file's free list.
  void writeTo(PrefStore& store) const {
    for (const auto& [k, v] : ints) store.setInt(k, v);
    for (const auto& [k, v] : floats) store.setFloat(k, v);
    for (const auto& [k, v] : strings) store.setString(k, v);
    // The scratch keys share a prefix, so they sort side by side in a table ordered by key. All
    // are written before the first is deleted, so the run really takes up pages before it is
    // freed.
    for (int i = 0; i < kScratch; ++i) store.setString(scratchKey(i), std::string(200, 's'));
    for (int i = 0; i < kScratch; ++i) store.deleteKey(scratchKey(i));
  }
  // Every value reads back with its type and bits; deleted keys stay deleted.
  void expectIn(PrefStore& store) const {
    for (int i = 0; i < kScratch; ++i) EXPECT_FALSE(store.hasKey(scratchKey(i))) << scratchKey(i);
    // The defaults INT_MIN, -1.0f and "<missing>" are values the snapshot does not hold, so a lost
    // key or one stored with another type fails the comparison instead of passing by chance.
    for (const auto& [k, v] : ints) EXPECT_EQ(store.getInt(k, INT_MIN), v) << k;
    for (const auto& [k, v] : floats) EXPECT_EQ(bits(store.getFloat(k, -1.0f)), bits(v)) << k;
    for (const auto& [k, v] : strings) EXPECT_EQ(store.getString(k, "<missing>"), v) << k;
  }
  void expectNoneIn(PrefStore& store) const {
    for (const auto& [k, v] : ints) EXPECT_FALSE(store.hasKey(k)) << k;
    for (const auto& [k, v] : strings) EXPECT_FALSE(store.hasKey(k)) << k;
  }
};

// Uses EXPECT because gtest's fatal ASSERT works only in functions returning void. The test goes
// on after a failure here, so callers check the pointer again before using it.
std::unique_ptr<SqlitePrefStore> openStore(const fs::path& dir) {
  auto store = SqlitePrefStore::open(dir);
  EXPECT_NE(store, nullptr) << dir;
  return store;
}

// ---------------------------------------------------------------------------------------------
// Value semantics, shared by both backends. "Reopen" is a real close and open for SQLite.

enum class Backend { Memory, Sqlite };

// gtest finds this overload by argument lookup and uses it to show the parameter in failure
// messages.
void PrintTo(Backend b, std::ostream* os) { *os << (b == Backend::Memory ? "Memory" : "Sqlite"); }

// Runs each test body once per backend. The tests call reopen() between writing and reading, which
// for SQLite proves the values came back from the file and not from memory.
class PrefStoreValues : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { reopen(); }
  void reopen() {
    if (GetParam() == Backend::Memory) {
      // The memory store is made once and kept, since a new one would have lost what the test
      // wrote. For this backend reopen() after the first call changes nothing.
      if (!memory_) memory_ = std::make_unique<eng::MemoryPrefStore>();
      return;
    }
    // The old store is closed before the next one opens. A plain assignment would open the new
    // store first, while the old one still holds the folder, and the new one would then act as a
    // second copy that cannot save.
    sqlite_.reset();
    sqlite_ = openStore(dir_.path());
    ASSERT_NE(sqlite_, nullptr);
  }
  // The cast gives both arms of the conditional a common type: the two backends are unrelated
  // classes except for their PrefStore base. Returns a reference to a member, so it must be
  // fetched again after reopen().
  PrefStore& store() { return GetParam() == Backend::Memory ? *memory_ : static_cast<PrefStore&>(*sqlite_); }

  // Declared before the stores so that it is destroyed after them: SQLite closes its files before
  // the folder is removed.
  TempDir dir_;
  std::unique_ptr<eng::MemoryPrefStore> memory_;
  std::unique_ptr<SqlitePrefStore> sqlite_;
};

TEST_P(PrefStoreValues, IntsRoundTrip) {
  const std::vector<int> values = {0, 1, -1, 123456789, INT_MAX, INT_MIN};
  for (std::size_t i = 0; i < values.size(); ++i) store().setInt("i" + std::to_string(i), values[i]);
  reopen();
  // The default 42 is not among the values, so a key that was not stored cannot look like a
  // success.
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(store().getInt("i" + std::to_string(i), 42), values[i]);
}

TEST_P(PrefStoreValues, FloatsRoundTripBitForBit) {
  // Covers both zeros, the smallest subnormal and the smallest normal number, the largest
  // magnitudes, both infinities and a NaN. Storing through decimal text or comparing with == would
  // lose or confuse some of these.
  const std::vector<float> values = {0.1f,
                                     -0.0f,
                                     0.0f,
                                     1.0f / 3.0f,
                                     FLT_MAX,
                                     -FLT_MAX,
                                     std::numeric_limits<float>::denorm_min(),
                                     FLT_MIN,
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN()};
  for (std::size_t i = 0; i < values.size(); ++i) store().setFloat("f" + std::to_string(i), values[i]);
  reopen();
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(bits(store().getFloat("f" + std::to_string(i), 42.0f)), bits(values[i])) << "value " << values[i];
  }
}

TEST_P(PrefStoreValues, StringsRoundTripByteForByte) {
  // The string with the nul is built with its length, 3 + 1 + 6 = 10; from the literal alone it
  // would end after "nul". The 5000-character string is longer than a 4096-byte page, so its row
  // need not fit on one.
  const std::vector<std::string> values = {
      "",
      "plain",
      "Zo\u00eb \u65e5\u672c \U0001F697 \u00e9\u00e8",
      "quotes \" ' `; DROP TABLE prefs; --",
      std::string("nul\0inside", 10),
      std::string(5000, 'x'),
  };
  for (std::size_t i = 0; i < values.size(); ++i) store().setString("s" + std::to_string(i), values[i]);
  // Keys are strings like any other: unicode and quotes work there too.
  store().setString("k\u00eby \"'", "v");
  reopen();
  // The default "?" tells a stored empty string from a missing key.
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(store().getString("s" + std::to_string(i), "?"), values[i]);
  EXPECT_EQ(store().getString("k\u00eby \"'", "?"), "v");
}

TEST_P(PrefStoreValues, ReadingAsAnotherTypeGivesThatTypesDefault) {
  store().setInt("int", 5);
  store().setFloat("float", 2.5f);
  // "12" looks like a number on purpose: it must not turn into the int 12 when read with getInt,
  // although SQLite itself converts such text readily.
  store().setString("string", "12");
  reopen();
  EXPECT_EQ(store().getFloat("int", -1.0f), -1.0f);
  EXPECT_EQ(store().getString("int", "def"), "def");
  EXPECT_EQ(store().getInt("float", -1), -1);
  EXPECT_EQ(store().getString("float", "def"), "def");
  EXPECT_EQ(store().getInt("string", -1), -1);
  EXPECT_EQ(store().getFloat("string", -1.0f), -1.0f);
  EXPECT_EQ(store().getInt("absent", 9), 9);
  EXPECT_EQ(store().getInt("absent"), 0);
  EXPECT_EQ(store().getFloat("absent"), 0.0f);
  EXPECT_EQ(store().getString("absent"), "");
  // The keys are still there with their own types.
  EXPECT_EQ(store().getInt("int", -1), 5);
  EXPECT_EQ(store().getFloat("float", -1.0f), 2.5f);
  EXPECT_EQ(store().getString("string", ""), "12");
}

// One key goes through int, string and float. The reopen after each change of type shows that the
// file, too, holds one entry per key and not the old type beside the new one.
TEST_P(PrefStoreValues, WritingAnotherTypeReplacesTheType) {
  store().setInt("k", 7);
  store().setString("k", "seven");
  reopen();
  EXPECT_EQ(store().getInt("k", -1), -1);
  EXPECT_EQ(store().getString("k", ""), "seven");
  store().setFloat("k", 7.5f);
  reopen();
  EXPECT_EQ(store().getString("k", "none"), "none");
  EXPECT_EQ(store().getFloat("k", 0.0f), 7.5f);
}

TEST_P(PrefStoreValues, HasKeyDeleteKeyAndDeleteAll) {
  EXPECT_FALSE(store().hasKey("a"));
  store().setInt("a", 1);
  store().setString("b", "x");
  store().setFloat("c", 1.5f);
  EXPECT_TRUE(store().hasKey("a"));
  store().deleteKey("a");
  // Deleting a key that was never set has to be harmless, and must not disturb the other deletion
  // made just before.
  store().deleteKey("never-set");
  reopen();
  EXPECT_FALSE(store().hasKey("a"));
  EXPECT_EQ(store().getInt("a", -1), -1);
  EXPECT_TRUE(store().hasKey("b"));
  EXPECT_TRUE(store().hasKey("c"));
  // Set again after a delete: it is back.
  store().setInt("a", 2);
  reopen();
  EXPECT_EQ(store().getInt("a", -1), 2);
  // The write directly after deleteAll checks the order of the two: if the clearing reached the
  // file after the write, "after" would be gone on reopening.
  store().deleteAll();
  store().setInt("after", 3);
  reopen();
  EXPECT_FALSE(store().hasKey("a"));
  EXPECT_FALSE(store().hasKey("b"));
  EXPECT_FALSE(store().hasKey("c"));
  EXPECT_EQ(store().getInt("after", -1), 3);
}

TEST_P(PrefStoreValues, SameValueTwiceAndThenAnotherIsKept) {
  // The unchanged-value shortcut must not swallow the following real change.
  store().setInt("coins", 10);
  store().setInt("coins", 10);
  store().setInt("coins", 11);
  // 0.0f == -0.0f is true, so a shortcut that compared floats with == would skip the second write
  // and keep the wrong sign bit. The check below therefore compares bits.
  store().setFloat("z", 0.0f);
  store().setFloat("z", -0.0f);
  reopen();
  EXPECT_EQ(store().getInt("coins"), 11);
  EXPECT_EQ(bits(store().getFloat("z", 1.0f)), bits(-0.0f));
}

// With an empty first argument the test names carry no prefix, for example
// PrefStoreValues.IntsRoundTrip/Sqlite. The lambda's names must be unique, and gtest accepts only
// letters, digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(, PrefStoreValues, ::testing::Values(Backend::Memory, Backend::Sqlite),
                         [](const auto& tp) { return tp.param == Backend::Memory ? "Memory" : "Sqlite"; });

// ---------------------------------------------------------------------------------------------
// Damaged store files: moved aside under a new name, values restored from the backup.

struct Damage {
  // Also becomes the end of the test's name, so it has to be a valid and unique gtest name.
  const char* name;
  // Damages the store file (asserting on what it expects to find there).
  std::function<void(const fs::path& file)> apply;
  bool leavesBadFile;  // false when the file is simply gone, so nothing is moved aside
};

// Without this gtest would print the raw bytes of the struct, which say nothing about the case
// that failed.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Big-endian field of the database header.
uint32_t headerField(const fs::path& file, std::size_t offset, std::size_t bytes) {
  // SQLite's header is the first 100 bytes of the file, so offset + bytes must stay within 100. At
  // most four bytes fit the result.
  const std::string head = readBytes(file).substr(0, 100);
  uint32_t v = 0;
  // Each step shifts the earlier bytes up: 0x10 then 0x00 gives 0x1000, that is 4096. The cast to
  // unsigned char matters because a plain char of 0x80 or more may be negative and would set all
  // the higher bits.
  for (std::size_t i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(head[offset + i]);
  return v;
}

std::size_t pageSize(const fs::path& file) {
  // The page size is a two-byte field at offset 16. 65536 does not fit in two bytes, so the SQLite
  // format stores it as 1.
  const uint32_t size = headerField(file, 16, 2);
  return size == 1 ? 65536 : size;
}

// Each entry runs while the store is closed. The ASSERTs inside the lambdas make sure the damage
// lands where the name says, for if the layout of the file changed, a case could otherwise pass
// without having hit anything of interest.
const Damage kDamages[] = {
    {"TruncatedToHalf", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, true},
    {"HeaderOverwritten", [](const fs::path& f) { writeAt(f, 0, garbage(100)); }, true},
    {"GarbageInAMiddlePage",
     [](const fs::path& f) {
       const std::size_t page = pageSize(f);
       // Whole pages only, counted from 0. With 16 pages of 4096 bytes the garbage starts at 8 *
       // 4096 = 32768 and fills exactly one page, leaving the header and the neighbouring pages
       // intact.
       const std::size_t pages = fs::file_size(f) / page;
       ASSERT_GE(pages, 4u) << "the table should span several pages";
       writeAt(f, (pages / 2) * page, garbage(page));
     },
     true},
    // No row lives there, so only a check of the whole file finds it before a write would
    // reuse the page.
    {"GarbageInTheFreeList",
     [](const fs::path& f) {
       // The four bytes at offset 32 hold the number of the first free-list page, or 0 if there is
       // none. SQLite counts pages from 1, hence the minus one below: page 5 of 4096-byte pages
       // starts at 4 * 4096 = 16384.
       const uint32_t trunk = headerField(f, 32, 4);
       ASSERT_GT(trunk, 0u) << "deleted rows should have left free pages";
       writeAt(f, (trunk - 1) * pageSize(f), garbage(pageSize(f)));
     },
     true},
    {"ZeroLength", [](const fs::path& f) { fs::resize_file(f, 0); }, true},
    {"DirectoryInItsPlace",
     [](const fs::path& f) {
       // The file has to go first, since a directory cannot be created under a name already in
       // use. The stray file inside lets the test recognise the directory after it has been moved.
       fs::remove(f);
       fs::create_directory(f);
       std::ofstream(f / "stray.txt") << "not a database";
     },
     true},
    {"Deleted", [](const fs::path& f) { fs::remove(f); }, false},
};

class PrefStoreDamage : public ::testing::TestWithParam<Damage> {};

// Saves a snapshot, closes, applies one kind of damage and reopens. The values must come back
// including the last change, the bad file must survive unchanged under a new name, and one log
// line must report it.
TEST_P(PrefStoreDamage, BadFileIsMovedAsideAndLastValuesComeBackFromTheBackup) {
  TempDir dir;
  const fs::path file = dir.path() / SqlitePrefStore::kFileName;
  const Snapshot snap = Snapshot::typical();
  {
    auto store = openStore(dir.path());
    ASSERT_NE(store, nullptr);
    snap.writeTo(*store);
    // The last committed change is the one that matters most.
    store->setInt("coins", 654321);
  }
  Snapshot expected = snap;
  expected.ints["coins"] = 654321;

  GetParam().apply(file);
  // A fatal failure inside apply leaves only the lambda. Without this check the test would go on
  // with a file that was not damaged as intended.
  if (HasFatalFailure()) return;
  // Recorded before the reopen, which replaces the file. The directory case is kept away from
  // readBytes, and a deleted file counts as no bytes.
  const bool wasDirectory = fs::is_directory(file);
  const std::string damagedBytes = wasDirectory ? "" : (fs::exists(file) ? readBytes(file) : "");

  // Installed after the first store has closed, so the single warning expected below can only come
  // from the recovery.
  LogCapture log;
  auto store = openStore(dir.path());
  ASSERT_NE(store, nullptr);
  expected.expectIn(*store);

  const auto aside = movedAside(dir.path(), SqlitePrefStore::kFileName);
  const auto warnings = log.at(eng::log::Level::Warning);
  ASSERT_EQ(warnings.size(), 1u) << "one line says what happened";
  EXPECT_EQ(warnings[0].find('\n'), std::string::npos) << warnings[0];
  if (GetParam().leavesBadFile) {
    ASSERT_EQ(aside.size(), 1u);
    if (wasDirectory) {
      EXPECT_TRUE(fs::exists(aside[0] / "stray.txt"));
    } else {
      EXPECT_EQ(readBytes(aside[0]), damagedBytes) << "the bad file is kept as it was found";
    }
    EXPECT_NE(warnings[0].find(aside[0].string()), std::string::npos) << warnings[0];
  } else {
    EXPECT_TRUE(aside.empty());
  }
  EXPECT_TRUE(fs::is_regular_file(file));

  // The rebuilt file is a healthy store: it takes new values and reopens without complaint.
  store->setString("after", "repair");
  // Closed before opening again so the new store gets the folder, and the log is cleared so the
  // repair's own warning does not count against the healthy reopen.
  store.reset();
  log.clear();
  store = openStore(dir.path());
  ASSERT_NE(store, nullptr);
  // front() is evaluated only when the expectation fails, which means the list is not empty; gtest
  // skips the streamed part on success.
  EXPECT_TRUE(log.problems().empty()) << log.problems().front();
  expected.expectIn(*store);
  EXPECT_EQ(store->getString("after"), "repair");
}

INSTANTIATE_TEST_SUITE_P(, PrefStoreDamage, ::testing::ValuesIn(kDamages),
                         [](const auto& tp) { return std::string(tp.param.name); });

// ---------------------------------------------------------------------------------------------
// Recovery when the backup cannot help, and damage to the backup itself.

class PrefStoreRecovery : public ::testing::Test {
 protected:
  // Writes the snapshot and closes the store again, so each test starts with a complete file and
  // backup that no one has open.
  void SetUp() override {
    auto store = openStore(dir_.path());
    ASSERT_NE(store, nullptr);
    snap_.writeTo(*store);
  }
  fs::path file() const { return dir_.path() / SqlitePrefStore::kFileName; }
  fs::path backup() const { return dir_.path() / SqlitePrefStore::kBackupFileName; }

  TempDir dir_;
  Snapshot snap_ = Snapshot::typical();
};

TEST_F(PrefStoreRecovery, DamagedFileWithoutBackupStartsFreshAndKeepsTheBadFile) {
  // With the backup gone and the header overwritten, no copy of the values is left. The test wants
  // an empty but working store and one warning that covers both the moved file and the lack of a
  // backup.
  fs::remove(backup());
  writeAt(file(), 0, garbage(100));
  const std::string bad = readBytes(file());

  LogCapture log;
  auto store = openStore(dir_.path());
  ASSERT_NE(store, nullptr);
  snap_.expectNoneIn(*store);
  const auto aside = movedAside(dir_.path(), SqlitePrefStore::kFileName);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readBytes(aside[0]), bad);
  const auto warnings = log.at(eng::log::Level::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(aside[0].string()), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("no usable backup"), std::string::npos) << warnings[0];

  // The fresh store must be a real one on disk: the value has to survive a close and a reopen.
  store->setInt("fresh", 1);
  store.reset();
  store = openStore(dir_.path());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("fresh"), 1);
}

TEST_F(PrefStoreRecovery, RepeatedDamageKeepsEveryBadFile) {
  // Two in a row usually fall within the same second: the second must not replace the first.
  std::vector<std::string> bad;
  for (int round = 0; round < 2; ++round) {
    // Round 0 writes 100 bytes and round 1 writes 101, the same ones plus one more. The second
    // recovery works only if the first left a good backup behind.
    writeAt(file(), 0, garbage(100 + round));
    bad.push_back(readBytes(file()));
    auto store = openStore(dir_.path());
    ASSERT_NE(store, nullptr);
    snap_.expectIn(*store);
  }
  const auto aside = movedAside(dir_.path(), SqlitePrefStore::kFileName);
  ASSERT_EQ(aside.size(), 2u);
  // The directory gives the moved files in no fixed order, so both lists of contents are sorted
  // before they are compared.
  std::vector<std::string> kept = {readBytes(aside[0]), readBytes(aside[1])};
  std::sort(kept.begin(), kept.end());
  std::sort(bad.begin(), bad.end());
  EXPECT_EQ(kept, bad);
}

TEST_F(PrefStoreRecovery, BothFilesDamagedStartsFreshAndKeepsBoth) {
  writeAt(file(), 0, garbage(100));
  writeAt(backup(), 0, garbage(100));

  LogCapture log;
  auto store = openStore(dir_.path());
  ASSERT_NE(store, nullptr);
  snap_.expectNoneIn(*store);
  EXPECT_EQ(movedAside(dir_.path(), SqlitePrefStore::kFileName).size(), 1u);
  EXPECT_EQ(movedAside(dir_.path(), SqlitePrefStore::kBackupFileName).size(), 1u);
  // One warning for each file that was moved.
  EXPECT_EQ(log.at(eng::log::Level::Warning).size(), 2u);
}

TEST_F(PrefStoreRecovery, DamagedBackupWithGoodFileIsReplacedByAFreshCopy) {
  writeAt(backup(), 0, garbage(100));
  {
    LogCapture log;
    auto store = openStore(dir_.path());
    ASSERT_NE(store, nullptr);
    snap_.expectIn(*store);
    const auto aside = movedAside(dir_.path(), SqlitePrefStore::kBackupFileName);
    ASSERT_EQ(aside.size(), 1u);
    const auto warnings = log.at(eng::log::Level::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(aside[0].string()), std::string::npos) << warnings[0];
    // The good file must not be moved along with the bad backup. The inner block then ends and
    // closes the store, so the main file can be damaged next.
    EXPECT_TRUE(movedAside(dir_.path(), SqlitePrefStore::kFileName).empty());
  }
  // The new backup is a working copy: it alone brings the values back.
  writeAt(file(), 0, garbage(100));
  auto store = openStore(dir_.path());
  ASSERT_NE(store, nullptr);
  snap_.expectIn(*store);
}

TEST_F(PrefStoreRecovery, StaleBackupIsBroughtUpToDateAtOpen) {
  // As if the game died between a commit and the backup copy: the backup misses a change.
  const std::string oldBackup = readBytes(backup());
  {
    auto store = openStore(dir_.path());
    ASSERT_NE(store, nullptr);
    store->setInt("coins", 1);
  }
  fs::remove(backup());
  std::ofstream(backup(), std::ios::binary) << oldBackup;
  { auto store = openStore(dir_.path()); }
  // The open and close just before should have copied coins = 1 into the backup. With the main
  // file now unreadable, the value read below can only come from the backup; a stale one would
  // give 123456.
  writeAt(file(), 0, garbage(100));
  auto store = openStore(dir_.path());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("coins"), 1);
}

// ---------------------------------------------------------------------------------------------
// A process killed right after a write: the change is in the file and in the backup.

TEST(PrefStoreCrash, WritesSurviveAKilledProcessEvenWithTheFileDamaged) {
  TempDir dir;
  const fs::path killed = dir.path() / "killed";
  // Empties the stdio buffers before the fork. The child gets a copy of them and could otherwise
  // print the parent's pending output a second time.
  fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // No destructors, no close: the process just ends, as if killed.
    auto store = SqlitePrefStore::open(killed);
    if (!store) _exit(2);
    store->setInt("coins", 77);
    store->setString("car", "car12");
    store->setInt("coins", 78);
    // Giving up ownership and leaving through _exit means that no destructor or exit handler runs.
    // What the parent finds was therefore saved by the set calls themselves, not by a tidy close.
    store.release();
    _exit(0);
  }
  int status = 0;
  // The parent must wait for the child to end before touching the folder; until then the files may
  // still change. Exit status 2 would mean the store did not open.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const fs::path damaged = dir.path() / "damaged";
  // Copied before anything reopens the first folder, because opening and closing a SQLite store
  // may fold its log into the file. Both folders thus start from exactly what the killed process
  // left.
  fs::copy(killed, damaged, fs::copy_options::recursive);
  {
    auto store = openStore(killed);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("coins"), 78);
    EXPECT_EQ(store->getString("car"), "car12");
  }
  // The file and its log are lost together: the backup was refreshed before each write returned.
  writeAt(damaged / SqlitePrefStore::kFileName, 0, garbage(100));
  // The log exists only if the child's exit left one. 64 bytes cover the log's 32-byte header, so
  // SQLite cannot replay it and rescue the values that way.
  if (fs::exists(damaged / "prefs.sqlite3-wal")) writeAt(damaged / "prefs.sqlite3-wal", 0, garbage(64));
  LogCapture log;
  auto store = openStore(damaged);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("coins"), 78);
  EXPECT_EQ(store->getString("car"), "car12");
  EXPECT_EQ(movedAside(damaged, SqlitePrefStore::kFileName).size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Disk errors: reported, the files left alone, changes kept in memory and saved once the disk
// works again. A VFS that wraps the default one injects the faults a real disk or folder has.

struct Faults {
  std::atomic<bool> failWrites{false};  // every write, truncate and sync fails with writeError
  std::atomic<int> writeError{SQLITE_IOERR_WRITE};
  std::atomic<bool> noShm{false};       // no room for a log's index (a full disk)
  std::atomic<bool> readOnly{false};    // files open read-only and no file can be made (someone else's folder)
  std::string unreadable;               // reads of the file of this name fail
  // Puts each switch back to its starting state, so a test can go from trouble to a working disk
  // in one call.
  void clear() {
    failWrites = false;
    writeError = SQLITE_IOERR_WRITE;
    noShm = false;
    readOnly = false;
    unreadable.clear();
  }
  // A full disk needs two switches: writes fail with SQLITE_FULL, and the shared index of the log
  // cannot grow either, which a test that set failWrites alone would miss.
  void diskFull() {
    failWrites = true;
    writeError = SQLITE_FULL;
    noShm = true;
  }
};
// Global because SQLite calls the VFS through plain function pointers. The callbacks look at it on
// every call, so flipping a switch also affects files that are already open.
Faults gFaults;
// Set by the FaultyVfs constructor. The callbacks below use it without a check, so they must not
// run before that.
sqlite3_vfs* gRealVfs = nullptr;

// SQLite sees only base, which must stay the first member so that a pointer to it is also a
// pointer to the whole struct. The real VFS's own file object lies directly behind this struct, in
// the same block of memory.
struct FaultyFile {
  sqlite3_file base;
  sqlite3_file* real;
  // Longer names are cut to 63 characters, so a fault aimed at a longer name would not match.
  char name[64];  // the file name, without its folder
};

// Valid only for files opened by vOpen, which is what sets the real pointer.
sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<FaultyFile*>(f)->real; }

int fClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int fRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
  // The name has to match exactly, so a fault on the database file leaves its -wal and -journal
  // companions readable. An empty setting switches the fault off and must not match files without
  // a name.
  if (!gFaults.unreadable.empty() && gFaults.unreadable == reinterpret_cast<FaultyFile*>(f)->name) {
    return SQLITE_IOERR_READ;
  }
  return real(f)->pMethods->xRead(real(f), b, n, o);
}
int fWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  // The error can be chosen because the store's message depends on it: the tests expect "the disk
  // is full" where diskFull() has set SQLITE_FULL.
  return gFaults.failWrites ? gFaults.writeError.load() : real(f)->pMethods->xWrite(real(f), b, n, o);
}
int fTruncate(sqlite3_file* f, sqlite3_int64 n) {
  // Truncating fails with its own code, whatever writeError holds; the sync below does the same.
  return gFaults.failWrites ? SQLITE_IOERR_TRUNCATE : real(f)->pMethods->xTruncate(real(f), n);
}
int fSync(sqlite3_file* f, int flags) {
  return gFaults.failWrites ? SQLITE_IOERR_FSYNC : real(f)->pMethods->xSync(real(f), flags);
}
// This call and those down to fDeviceChar pass straight through. They hand on the real file object
// and not the wrapper, since the real VFS expects its own layout there.
int fFileSize(sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); }
int fLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int fUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int fCheckReserved(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
int fFileControl(sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
int fSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int fDeviceChar(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int fShmMap(sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
  // A read-only folder cannot hold a new index file either.
  if (gFaults.noShm) return SQLITE_IOERR_SHMSIZE;
  if (gFaults.readOnly) return SQLITE_READONLY_CANTINIT;
  return real(f)->pMethods->xShmMap(real(f), pg, sz, ext, p);
}
int fShmLock(sqlite3_file* f, int off, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), off, n, flags); }
void fShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int fShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }

// Filled by position, so the order must follow sqlite3_io_methods. Version 2 includes the
// shared-memory calls but not memory-mapped fetches, hence the two null entries at the end: with
// them a read could bypass fRead and its fault.
const sqlite3_io_methods kFaultyMethods = {
    2,         fClose,     fRead,         fWrite,     fTruncate,  fSync,       fFileSize, fLock, fUnlock,
    fCheckReserved, fFileControl, fSectorSize, fDeviceChar, fShmMap, fShmLock, fShmBarrier, fShmUnmap,
    nullptr,   nullptr};

// Opens the file with the real VFS and puts the wrapper around it. The memory for both comes from
// SQLite, which sized it by szOsFile.
int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* ff = reinterpret_cast<FaultyFile*>(f);
  // The real file object starts right after the wrapper; the constructor of FaultyVfs adds the two
  // sizes to make room for it.
  ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
  // SQLite passes no name for some temporary files. They get an empty name, which no read fault
  // can match.
  const std::string base = name != nullptr ? fs::path(name).filename().string() : "";
  std::snprintf(ff->name, sizeof ff->name, "%s", base.c_str());
  if (gFaults.readOnly && name != nullptr) {
    std::error_code ec;
    // A missing file cannot be created in someone else's folder, so the open fails here, before
    // the real VFS could make it.
    if (!fs::exists(name, ec)) return SQLITE_CANTOPEN;
    // As the system does for a file the process may read but not write.
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  const int rc = gRealVfs->xOpen(gRealVfs, name, ff->real, flags, outFlags);
  // SQLite calls xClose after an open exactly when pMethods is set, even if the open failed.
  // Following the real file's pointer keeps that right: no close for a file that never opened, and
  // no leak for one that did.
  ff->base.pMethods = ff->real->pMethods != nullptr ? &kFaultyMethods : nullptr;
  return rc;
}
int vDelete(sqlite3_vfs*, const char* n, int sync) {
  if (gFaults.readOnly) return SQLITE_IOERR_DELETE;
  return gRealVfs->xDelete(gRealVfs, n, sync);
}
int vAccess(sqlite3_vfs*, const char* n, int flags, int* out) {
  const int rc = gRealVfs->xAccess(gRealVfs, n, flags, out);
  // Only the question whether a file can be written gets a changed answer; checks for mere
  // existence stay true to the disk.
  if (rc == SQLITE_OK && gFaults.readOnly && flags == SQLITE_ACCESS_READWRITE) *out = 0;
  return rc;
}
int vFullPathname(sqlite3_vfs*, const char* n, int size, char* out) {
  return gRealVfs->xFullPathname(gRealVfs, n, size, out);
}
// These calls, like the others, pass gRealVfs instead of the wrapper's own VFS pointer, because
// the real functions may look at the fields of the VFS they are given.
int vRandomness(sqlite3_vfs*, int n, char* out) { return gRealVfs->xRandomness(gRealVfs, n, out); }
int vSleep(sqlite3_vfs*, int us) { return gRealVfs->xSleep(gRealVfs, us); }
int vCurrentTime(sqlite3_vfs*, double* t) { return gRealVfs->xCurrentTime(gRealVfs, t); }
int vGetLastError(sqlite3_vfs*, int n, char* out) { return gRealVfs->xGetLastError(gRealVfs, n, out); }
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return gRealVfs->xCurrentTimeInt64(gRealVfs, t); }

// Puts the faulty VFS in place for the lifetime of the object. SQLite keeps a pointer to vfs_, so
// the object must not move and must outlive each connection opened through it.
class FaultyVfs {
 public:
  FaultyVfs() {
    // Has to be looked up before the registration below: afterwards the default is this VFS, and
    // the callbacks would call themselves without end.
    gRealVfs = sqlite3_vfs_find(nullptr);
    // Version 2 tells SQLite that xCurrentTimeInt64 is filled in.
    vfs_.iVersion = 2;
    // The size SQLite allocates for each open file: the wrapper plus the real VFS's object behind
    // it.
    vfs_.szOsFile = static_cast<int>(sizeof(FaultyFile)) + gRealVfs->szOsFile;
    vfs_.mxPathname = gRealVfs->mxPathname;
    vfs_.zName = "redline-test-faulty";
    vfs_.xOpen = vOpen;
    vfs_.xDelete = vDelete;
    vfs_.xAccess = vAccess;
    vfs_.xFullPathname = vFullPathname;
    vfs_.xRandomness = vRandomness;
    vfs_.xSleep = vSleep;
    vfs_.xCurrentTime = vCurrentTime;
    vfs_.xGetLastError = vGetLastError;
    vfs_.xCurrentTimeInt64 = vCurrentTimeInt64;
    // The 1 makes it the default VFS, so code that opens a database without naming a VFS goes
    // through the faults too, with no change to the store.
    registered_ = sqlite3_vfs_register(&vfs_, 1) == SQLITE_OK;
  }
  ~FaultyVfs() {
    // Clears the switches even when a test stopped early on a failed ASSERT, so its faults do not
    // reach the next test.
    gFaults.clear();
    sqlite3_vfs_unregister(&vfs_);
  }
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;
  bool registered() const { return registered_; }

 private:
  sqlite3_vfs vfs_{};
  bool registered_ = false;
};

class PrefStoreDiskErrors : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(vfs_.registered()); }

  // Lives as long as the fixture, while the stores are locals of the test body. They are closed
  // before this is unregistered.
  FaultyVfs vfs_;
  TempDir dir_;
};

TEST_F(PrefStoreDiskErrors, RefusedWritesStayInMemoryAndAreSavedWhenTheDiskRecovers) {
  LogCapture log;
  auto store = openStore(dir_.path());
  ASSERT_NE(store, nullptr);
  store->setInt("kept", 1);
  // Saved while the disk still works, so that deleting it later is a pending change of its own. A
  // store that remembered only pending values and not deletions would bring it back.
  store->setInt("doomed", 1);
  ASSERT_TRUE(store->allSaved());

  gFaults.failWrites = true;
  store->setInt("coins", 500);
  store->setString("car", "car12");
  store->deleteKey("doomed");
  store->flush();
  EXPECT_FALSE(store->allSaved());
  // The game goes on with what it wrote.
  EXPECT_EQ(store->getInt("coins"), 500);
  EXPECT_EQ(store->getString("car"), "car12");
  EXPECT_FALSE(store->hasKey("doomed"));
  const auto errors = log.at(eng::log::Level::Error);
  ASSERT_EQ(errors.size(), 1u) << "reported once, not at every write";
  EXPECT_NE(errors[0].find(store->file().string()), std::string::npos) << errors[0];

  gFaults.failWrites = false;
  // There is no flush here: an ordinary write after the disk recovers must carry along all that
  // was refused before, the deletion included.
  store->setInt("coins", 501);
  EXPECT_TRUE(store->allSaved());
  store.reset();

  // Everything written while the disk refused is in the file and in the backup.
  for (const bool damageFile : {false, true}) {
    // The first pass reads the main file, the second wrecks it so that the same values have to
    // come from the backup. The order matters, since the damage cannot be undone for a pass that
    // needs the main file.
    if (damageFile) writeAt(dir_.path() / SqlitePrefStore::kFileName, 0, garbage(100));
    store = openStore(dir_.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("kept"), 1);
    EXPECT_EQ(store->getInt("coins"), 501);
    EXPECT_EQ(store->getString("car"), "car12");
    EXPECT_FALSE(store->hasKey("doomed"));
    store.reset();
  }
}

TEST_F(PrefStoreDiskErrors, ChangesTheDiskNeverTookAreReportedAtClose) {
  LogCapture log;
  auto store = openStore(dir_.path());
  ASSERT_NE(store, nullptr);
  gFaults.failWrites = true;
  store->setInt("coins", 5);
  // Closed while writes still fail, so the change has no way to the disk. The first error reports
  // the refused write, the second one, made at close, says that changes are lost.
  store.reset();
  gFaults.failWrites = false;
  const auto errors = log.at(eng::log::Level::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[1].find("lost"), std::string::npos) << errors[1];
}


// Trouble at start: the files are left exactly as they are, the game plays with what can be
// read, says once that progress will not be saved, and saves everything once the disk lets it.
struct StartTrouble {
  const char* name;
  // A plain function pointer, so the lambdas in the table may not capture anything; they receive
  // the switches as an argument.
  void (*apply)(Faults&);
  const char* problem;  // what the player is told
};

void PrintTo(const StartTrouble& t, std::ostream* os) { *os << t.name; }

// Each entry pairs a fault with the exact text expected from saveProblem(). The read error hits
// the main file only, so in that case the values must be found in the backup.
const StartTrouble kStartTroubles[] = {
    {"DiskFull", [](Faults& f) { f.diskFull(); }, "the disk is full"},
    {"ReadErrorsInTheFile", [](Faults& f) { f.unreadable = SqlitePrefStore::kFileName; }, "the disk reports errors"},
    {"FilesOwnedBySomeoneElse", [](Faults& f) { f.readOnly = true; }, "the save files are read-only"},
};

class PrefStoreStartTrouble : public ::testing::TestWithParam<StartTrouble> {
 protected:
  void SetUp() override { ASSERT_TRUE(vfs_.registered()); }
  fs::path file() const { return dir_.path() / SqlitePrefStore::kFileName; }
  fs::path backup() const { return dir_.path() / SqlitePrefStore::kBackupFileName; }

  FaultyVfs vfs_;
  TempDir dir_;
};

// One store is taken through the whole course: opened under a fault, read, changed, refused, then
// saved when the fault is lifted. The bytes of both files are compared along the way to show that
// nothing was touched in between.
TEST_P(PrefStoreStartTrouble, FilesStayAsTheyAreAndProgressIsSavedOnceTheDiskAllows) {
  const Snapshot snap = Snapshot::typical();
  {
    auto store = openStore(dir_.path());
    ASSERT_NE(store, nullptr);
    snap.writeTo(*store);
    store->setInt("totalMoney", 7180);
  }
  // Taken with the store closed and before the fault is switched on, so later comparisons are
  // against the files at rest.
  const std::string mainBytes = readBytes(file());
  const std::string backupBytes = readBytes(backup());

  GetParam().apply(gFaults);
  LogCapture log;
  auto store = openStore(dir_.path());
  ASSERT_NE(store, nullptr);
  snap.expectIn(*store);
  EXPECT_EQ(store->getInt("totalMoney"), 7180);
  EXPECT_EQ(store->saveProblem(), GetParam().problem);
  EXPECT_TRUE(store->allSaved()) << "nothing has changed yet";
  EXPECT_TRUE(movedAside(dir_.path(), SqlitePrefStore::kFileName).empty());
  EXPECT_TRUE(movedAside(dir_.path(), SqlitePrefStore::kBackupFileName).empty());
  EXPECT_EQ(readBytes(file()), mainBytes);
  EXPECT_EQ(readBytes(backup()), backupBytes);

  store->setInt("totalMoney", 7644);
  // Asks for a save explicitly while the trouble lasts. It must neither succeed nor add a second
  // complaint to the one made when the store was opened.
  store->flush();
  EXPECT_FALSE(store->allSaved());
  EXPECT_EQ(store->getInt("totalMoney"), 7644) << "the game goes on with what it wrote";
  const auto problems = log.problems();
  ASSERT_EQ(problems.size(), 1u) << "said once";
  EXPECT_NE(problems[0].find("progress will not be saved: " + std::string(GetParam().problem)), std::string::npos)
      << problems[0];
  EXPECT_EQ(readBytes(file()), mainBytes);
  EXPECT_EQ(readBytes(backup()), backupBytes);

  gFaults.clear();
  // The same store object has to recover, without a reopen. backupCurrent() is checked as well,
  // since a save counts in full only when the copy has followed.
  store->flush();
  EXPECT_TRUE(store->allSaved());
  EXPECT_TRUE(store->backupCurrent());
  EXPECT_EQ(store->saveProblem(), "");
  store.reset();
  log.clear();
  store = openStore(dir_.path());
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(log.problems().empty()) << log.problems().front();
  snap.expectIn(*store);
  EXPECT_EQ(store->getInt("totalMoney"), 7644);
  store.reset();
  // The backup has it too.
  writeAt(file(), 0, garbage(100));
  store = openStore(dir_.path());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("totalMoney"), 7644);
}

INSTANTIATE_TEST_SUITE_P(, PrefStoreStartTrouble, ::testing::ValuesIn(kStartTroubles),
                         [](const auto& tp) { return std::string(tp.param.name); });

// The order of a repair is the point here: the replacement must be complete before the damaged
// file is moved. On a full disk the store therefore works from the backup and repairs the file at
// a later flush.
TEST_F(PrefStoreDiskErrors, DamagedFileIsReplacedOnlyOnceANewOneCanBeMade) {
  const Snapshot snap = Snapshot::typical();
  {
    auto store = openStore(dir_.path());
    ASSERT_NE(store, nullptr);
    snap.writeTo(*store);
  }
  const fs::path file = dir_.path() / SqlitePrefStore::kFileName;
  writeAt(file, 0, garbage(100));
  const std::string damaged = readBytes(file);
  // The names of the folder's files, sorted because the directory order may change. The same list
  // is taken again later, which would reveal a moved file or a half-written replacement.
  std::vector<std::string> before;
  for (const auto& e : fs::directory_iterator(dir_.path())) before.push_back(e.path().filename().string());
  std::sort(before.begin(), before.end());

  gFaults.diskFull();
  LogCapture log;
  auto store = openStore(dir_.path());
  ASSERT_NE(store, nullptr);
  snap.expectIn(*store);  // read from the backup
  EXPECT_EQ(store->saveProblem(), "the disk is full");
  EXPECT_EQ(readBytes(file), damaged) << "left where it was until its replacement is good";
  std::vector<std::string> after;
  for (const auto& e : fs::directory_iterator(dir_.path())) after.push_back(e.path().filename().string());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before) << "nothing moved, nothing half-made left behind";
  EXPECT_TRUE(log.at(eng::log::Level::Warning).empty()) << "no move to report";
  // Changed while no file can be written. It has to be in the repaired file later, so the repair
  // must include pending changes and not just copy the backup.
  store->setInt("runs", 1);

  gFaults.clear();
  // Lifting the fault alone repairs nothing; this flush makes the new file, moves the damaged one
  // aside and logs the warning that was held back until now.
  store->flush();
  EXPECT_TRUE(store->allSaved());
  EXPECT_EQ(store->saveProblem(), "");
  const auto aside = movedAside(dir_.path(), SqlitePrefStore::kFileName);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readBytes(aside[0]), damaged);
  const auto warnings = log.at(eng::log::Level::Warning);
  ASSERT_EQ(warnings.size(), 1u) << "the move is reported";
  EXPECT_NE(warnings[0].find(aside[0].string()), std::string::npos) << warnings[0];

  store.reset();
  log.clear();
  store = openStore(dir_.path());
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(log.problems().empty()) << log.problems().front();
  snap.expectIn(*store);
  EXPECT_EQ(store->getInt("runs"), 1);
}

// An unreadable backup is not the same as a missing or damaged one: it may be fine again later.
// Starting fresh would overwrite the last copy, so the store has to leave both files alone.
TEST_F(PrefStoreDiskErrors, DamagedFileWithAnUnreadableBackupIsLeftAlone) {
  {
    auto store = openStore(dir_.path());
    ASSERT_NE(store, nullptr);
    store->setInt("totalMoney", 900);
  }
  const fs::path file = dir_.path() / SqlitePrefStore::kFileName;
  const fs::path backup = dir_.path() / SqlitePrefStore::kBackupFileName;
  writeAt(file, 0, garbage(100));
  const std::string damaged = readBytes(file);
  const std::string backupBytes = readBytes(backup);
  // The backup is the only copy left, and it cannot be read now: nothing may be made over it.
  gFaults.unreadable = SqlitePrefStore::kBackupFileName;
  LogCapture log;
  auto store = openStore(dir_.path());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->saveProblem(), "the disk reports errors");
  EXPECT_TRUE(movedAside(dir_.path(), SqlitePrefStore::kFileName).empty());
  EXPECT_EQ(readBytes(file), damaged);
  EXPECT_EQ(readBytes(backup), backupBytes);
  store.reset();

  gFaults.clear();
  // Once the backup can be read, a normal open finishes the repair: 900 comes back and only now is
  // the damaged file moved.
  store = openStore(dir_.path());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("totalMoney"), 900);
  EXPECT_EQ(movedAside(dir_.path(), SqlitePrefStore::kFileName).size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Damage inside a row passes SQLite's own check: the row checksums find it.

std::size_t findOnce(const std::string& bytes, const std::string& text) {
  // The damage must hit the live row, so the text may occur only once; a second match could be a
  // stale copy in unused space, and changing that would test nothing. Gives npos if the text is
  // missing.
  const std::size_t at = bytes.find(text);
  EXPECT_NE(at, std::string::npos) << text;
  EXPECT_EQ(bytes.find(text, at + 1), std::string::npos) << text << " is in the file more than once";
  return at;
}

struct RowDamage {
  const char* name;
  // Changes the store file; the key whose value must still read right afterwards.
  std::function<void(const fs::path& file)> apply;
};

void PrintTo(const RowDamage& d, std::ostream* os) { *os << d.name; }

// Each change keeps the lengths and the page structure valid, so that only the content of a row is
// wrong. In the string case offset 4 is the '2' of "car12-red", which makes it "car19-red", a
// value as plausible as the real one.
const RowDamage kRowDamages[] = {
    // "totalMoney" becomes "tota#Money": the coins' row is no longer under its key.
    {"OneByteOfAKey",
     [](const fs::path& f) { writeAt(f, findOnce(readBytes(f), "totalMoney") + 4, "#"); }},
    // 7180 (0x1C0C, two bytes right after the key: kind 0 takes no bytes) becomes 7244.
    {"OneByteOfAnIntValue",
     [](const fs::path& f) {
       const std::string bytes = readBytes(f);
       const std::size_t at = findOnce(bytes, "totalMoney") + std::strlen("totalMoney");
       // Confirms the layout before changing it: 0x1C is 28, and 28 * 256 + 12 = 7180. Only the
       // second byte is then set to 0x4C, which is 76, so the number reads 7168 + 76 = 7244.
       ASSERT_EQ(bytes.substr(at, 2), std::string("\x1c\x0c", 2));
       writeAt(f, at + 1, "\x4c");
     }},
    {"OneByteOfAStringValue",
     [](const fs::path& f) { writeAt(f, findOnce(readBytes(f), "car12-red") + 4, "9"); }},
    // A row this version cannot decode (an unknown kind) is not a value to keep either.
    {"UnreadableRow",
     [](const fs::path& f) {
       // Goes through SQL and not raw bytes, so the row stays well formed for SQLite and only its
       // meaning to the store is broken.
       sqlite3* db = nullptr;
       ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
       ASSERT_EQ(sqlite3_exec(db, "UPDATE prefs SET kind = 7 WHERE key = 'totalMoney'", nullptr, nullptr, nullptr),
                 SQLITE_OK);
       sqlite3_close(db);
     }},
};

class PrefStoreRowDamage : public ::testing::TestWithParam<RowDamage> {};

TEST_P(PrefStoreRowDamage, DamagedRowIsFoundReportedAndTakenFromTheBackup) {
  TempDir dir;
  const fs::path file = dir.path() / SqlitePrefStore::kFileName;
  {
    auto store = openStore(dir.path());
    ASSERT_NE(store, nullptr);
    store->setInt("totalMoney", 7180);
    store->setString("paint", "car12-red");
    store->setFloat("musicVolume", 0.75f);
  }
  GetParam().apply(file);
  // Stops if the damage could not be done as planned; the checks below would otherwise run on an
  // intact file.
  if (HasFatalFailure()) return;
  {
    // SQLite itself sees nothing wrong.
    sqlite3* db = nullptr;
    // Opened read-only so that this check does not alter the file whose bytes are recorded right
    // after it.
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    char* msg = nullptr;
    std::string verdict;
    // SQLite answers with a single row "ok" when it finds nothing wrong. The string starts empty,
    // so a query that failed outright cannot be taken for a good verdict.
    sqlite3_exec(
        db, "PRAGMA quick_check",
        [](void* out, int, char** v, char**) {
          *static_cast<std::string*>(out) = v[0] ? v[0] : "";
          return 0;
        },
        &verdict, &msg);
    sqlite3_free(msg);
    sqlite3_close(db);
    ASSERT_EQ(verdict, "ok");
  }
  const std::string damaged = readBytes(file);

  LogCapture log;
  auto store = openStore(dir.path());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("totalMoney"), 7180);
  EXPECT_EQ(store->getString("paint"), "car12-red");
  EXPECT_EQ(store->getFloat("musicVolume"), 0.75f);
  EXPECT_FALSE(store->hasKey("tota#Money"));
  const auto warnings = log.at(eng::log::Level::Warning);
  ASSERT_EQ(warnings.size(), 1u) << "one line says what happened";
  EXPECT_NE(warnings[0].find("damaged"), std::string::npos) << warnings[0];
  const auto aside = movedAside(dir.path(), SqlitePrefStore::kFileName);
  ASSERT_EQ(aside.size(), 1u) << "the damaged file is kept";
  EXPECT_EQ(readBytes(aside[0]), damaged);
  store.reset();

  // Nothing of the damage reached the backup: it alone still has every value.
  log.clear();
  // Removes the main file from play, so the values below come from the backup alone. If the
  // damaged row had been copied there during the repair, it would show now.
  writeAt(file, 0, garbage(100));
  store = openStore(dir.path());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("totalMoney"), 7180);
  EXPECT_EQ(store->getString("paint"), "car12-red");
  EXPECT_FALSE(store->hasKey("tota#Money"));
}

INSTANTIATE_TEST_SUITE_P(, PrefStoreRowDamage, ::testing::ValuesIn(kRowDamages),
                         [](const auto& tp) { return std::string(tp.param.name); });

// With the same row wrong in both files there is no good copy to take it from. The key must then
// read as unset and not give the altered text, while the other row survives.
TEST(PrefStoreRowDamageEverywhere, RowDamagedInBothFilesReadsAsUnsetAndIsReported) {
  TempDir dir;
  {
    auto store = openStore(dir.path());
    ASSERT_NE(store, nullptr);
    store->setString("paint", "car12-red");
    store->setInt("totalMoney", 5);
  }
  for (const char* name : {SqlitePrefStore::kFileName, SqlitePrefStore::kBackupFileName}) {
    const fs::path f = dir.path() / name;
    writeAt(f, findOnce(readBytes(f), "car12-red") + 4, "9");
  }
  LogCapture log;
  auto store = openStore(dir.path());
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->hasKey("paint")) << "car19-red was never saved";
  EXPECT_EQ(store->getInt("totalMoney"), 5);
  const auto warnings = log.problems();
  ASSERT_FALSE(warnings.empty());
  // The key is named in quotes, so the log tells which setting was lost.
  EXPECT_NE(warnings[0].find("\"paint\""), std::string::npos) << warnings[0];
}

// Stores written before rows had checksums are read as they are and given checksums.
TEST(PrefStoreFormat, StoresWithoutChecksumsAreReadAndThenProtected) {
  TempDir dir;
  const fs::path file = dir.path() / SqlitePrefStore::kFileName;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Builds a store by hand in the older layout, with no checksum column. Kind 0 is an int, 1 a
    // float kept as the integer of its bits, and 2 a string: 1061158912 is 0x3F400000, the bits of
    // 0.75f.
    const char* sql =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
        "INSERT INTO prefs VALUES('totalMoney', 0, 7180), ('musicVolume', 1, 1061158912), ('language', 2, 'English');";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  {
    LogCapture log;
    auto store = openStore(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(log.problems().empty()) << log.problems().front();
    EXPECT_EQ(store->getInt("totalMoney"), 7180);
    EXPECT_EQ(store->getFloat("musicVolume"), 0.75f);
    EXPECT_EQ(store->getString("language"), "English");
  }
  // From now on a changed byte is found.
  const std::string bytes = readBytes(file);
  const std::size_t at = findOnce(bytes, "totalMoney") + std::strlen("totalMoney");
  ASSERT_EQ(bytes.substr(at, 2), std::string("\x1c\x0c", 2));
  // The same change of 7180 to 7244 as in the row damage cases. Finding it proves that the first
  // open added checksums, and getting 7180 back proves that it also made a backup, since the
  // folder had none.
  writeAt(file, at + 1, "\x4c");
  LogCapture log;
  auto store = openStore(dir.path());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("totalMoney"), 7180);
  EXPECT_EQ(store->getString("language"), "English");
  EXPECT_EQ(log.at(eng::log::Level::Warning).size(), 1u);
}

// An older version of the game writes rows without a checksum into both files; that is not
// damage: the row is read as it is and given its checksum.
TEST(PrefStoreFormat, RowsAnOlderVersionWroteAreReadAndThenProtected) {
  TempDir dir;
  const fs::path file = dir.path() / SqlitePrefStore::kFileName;
  {
    auto store = openStore(dir.path());
    ASSERT_NE(store, nullptr);
    // A value the current code wrote, different from the 7180 put over it below, so reading 100
    // later would show that the newer row was dropped.
    store->setInt("totalMoney", 100);
  }
  for (const char* name : {SqlitePrefStore::kFileName, SqlitePrefStore::kBackupFileName}) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / name).c_str(), &db), SQLITE_OK);
    // Names only three columns, so any further column of the replaced row falls back to its
    // default and the old checksum does not stay behind. Both files get the row, as the old game
    // would leave them.
    ASSERT_EQ(sqlite3_exec(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES('totalMoney', 0, 7180)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  {
    LogCapture log;
    auto store = openStore(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(log.problems().empty()) << log.problems().front();
    EXPECT_EQ(store->getInt("totalMoney"), 7180);
    EXPECT_TRUE(movedAside(dir.path(), SqlitePrefStore::kFileName).empty());
  }
  const std::string bytes = readBytes(file);
  const std::size_t at = findOnce(bytes, "totalMoney") + std::strlen("totalMoney");
  ASSERT_EQ(bytes.substr(at, 2), std::string("\x1c\x0c", 2));
  // Only the main file is damaged. 7180 is returned only if the open above gave the row a checksum
  // in the main file and kept a good copy in the backup.
  writeAt(file, at + 1, "\x4c");
  auto store = openStore(dir.path());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("totalMoney"), 7180) << "the row has its checksum now";
}

// ---------------------------------------------------------------------------------------------
// One game per data folder.

TEST(PrefStoreTwoCopies, SecondCopyReadsTheProgressAndNeverWritesIt) {
  TempDir dir;
  auto first = openStore(dir.path());
  ASSERT_NE(first, nullptr);
  first->setInt("totalMoney", 100);
  EXPECT_FALSE(first->inUseElsewhere());

  LogCapture log;
  auto second = openStore(dir.path());
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->inUseElsewhere());
  EXPECT_EQ(second->getInt("totalMoney"), 100) << "it plays with the progress as saved";
  EXPECT_NE(second->saveProblem().find("another copy"), std::string::npos) << second->saveProblem();
  const auto warnings = log.at(eng::log::Level::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  // The holder of the folder is this very process, so the warning has to name its own id.
  EXPECT_NE(warnings[0].find("process " + std::to_string(getpid())), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find(dir.path().string()), std::string::npos) << warnings[0];

  // Both bank a run on top of what they read: only the first one's is kept.
  first->setInt("totalMoney", first->getInt("totalMoney") + 50);
  second->setInt("totalMoney", second->getInt("totalMoney") + 30);
  second->flush();
  EXPECT_FALSE(second->allSaved());
  EXPECT_TRUE(first->allSaved());
  // Closing the second store must neither write its 130 nor release the folder, so the first store
  // writes once more afterwards.
  second.reset();
  first->setInt("timesPlayed", 1);
  first.reset();

  auto again = openStore(dir.path());
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->inUseElsewhere()) << "the lock goes with the copy that held it";
  EXPECT_EQ(again->getInt("totalMoney"), 150);
  EXPECT_EQ(again->getInt("timesPlayed"), 1);
}

TEST(PrefStoreTwoCopies, AnotherProcessHoldingTheFolderIsNamed) {
  TempDir dir;
  // Two pipes keep the processes in step: through ready the child says that it holds the folder,
  // through done the parent tells it to let go.
  int ready[2];
  int done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    // The child must close its copy of the writing end. As long as it held one itself, its read
    // from done would never see the end of the pipe and would block for good.
    close(done[1]);
    auto store = SqlitePrefStore::open(dir.path());
    if (!store) _exit(2);
    store->setInt("totalMoney", 42);
    char c = 1;
    if (write(ready[1], &c, 1) != 1) _exit(3);
    // Holds the folder until the parent is done with it (or gone).
    const ssize_t n = read(done[0], &c, 1);
    static_cast<void>(n);
    store.reset();
    _exit(0);
  }
  // With the parent's copy of this end closed, a child that exits early makes the read below
  // return 0 and fail the test instead of blocking it.
  close(ready[1]);
  close(done[0]);
  // Lets the child go on each way out of the test, a failed ASSERT included. The pipe must be
  // closed before waiting, or parent and child would wait for each other.
  struct Release {
    int fd;
    pid_t child;
    ~Release() {
      close(fd);  // the child's read returns: it lets go and exits
      waitpid(child, nullptr, 0);
    }
  };
  // Declared after the folder and before the store, so on leaving the store closes first, then the
  // child ends, and the folder is removed last.
  const Release release{done[1], child};
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  LogCapture log;
  auto store = openStore(dir.path());
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->inUseElsewhere());
  EXPECT_EQ(store->getInt("totalMoney"), 42);
  const auto warnings = log.at(eng::log::Level::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("process " + std::to_string(child)), std::string::npos) << warnings[0];
}


// ---------------------------------------------------------------------------------------------
// A real full disk: a small tmpfs filled to within a few KiB. Mounting needs root (or
// CAP_SYS_ADMIN); elsewhere these skip.

class PrefStoreFullDisk : public ::testing::Test {
 protected:
  static constexpr std::size_t kKiB = 1024;

  // Mounts a 512 KiB file system inside the temporary folder. mounted_ is set only after success,
  // so TearDown does not try to unmount something that is not there when the test was skipped.
  void SetUp() override {
    disk_ = dir_.path() / "disk";
    fs::create_directories(disk_);
    if (mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=512k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "); a real full disk needs root";
    }
    mounted_ = true;
  }
  void TearDown() override {
    // A lazy unmount succeeds even if a file is still open on the disk. It runs before the members
    // are destroyed, so the temporary folder is an ordinary one again when it is deleted.
    if (mounted_) umount2(disk_.c_str(), MNT_DETACH);
  }
  std::size_t freeBytes() const {
    struct statvfs st {};
    if (statvfs(disk_.c_str(), &st) != 0) return 0;
    // The count of free blocks is in units of f_frsize. It uses the blocks open to ordinary users,
    // and a failed query counts as no space.
    return static_cast<std::size_t>(st.f_bavail) * st.f_frsize;
  }
  // Takes all space but `left` bytes.
  void fill(std::size_t left) {
    const fs::path filler = disk_ / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4 * kKiB, 'f');
    // Writes until the disk refuses; a short write still counts as progress and the loop tries
    // once more.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    const off_t size = lseek(fd, 0, SEEK_END);
    ASSERT_GE(size, static_cast<off_t>(left));
    // Gives back exactly `left` bytes by shortening the filler. If it grew to 400 KiB and left is
    // 8 KiB, it ends at 392 KiB. This is steadier than stopping early, since the full size of the
    // disk need not be known.
    ASSERT_EQ(::ftruncate(fd, size - static_cast<off_t>(left)), 0);
    ::close(fd);
  }
  void unfill() { fs::remove(disk_ / "filler"); }

  TempDir dir_;
  fs::path disk_;
  bool mounted_ = false;
};

// Tries 0 to 48 KiB of free space in steps of 4, thirteen rounds in all, so that the disk runs out
// at different moments of opening and saving. In each round either the new value or the old one
// must be there afterwards.
TEST_F(PrefStoreFullDisk, NoFreeSpaceNeverCostsProgress) {
  for (std::size_t left = 0; left <= 48 * kKiB; left += 4 * kKiB) {
    SCOPED_TRACE(std::to_string(left / kKiB) + " KiB free");
    const fs::path data = disk_ / "redline";
    {
      auto store = openStore(data);
      ASSERT_NE(store, nullptr);
      store->setInt("totalMoney", 7180);
      store->setString("language", "English");
    }
    fill(left);
    if (HasFatalFailure()) return;
    // Allows for one block of 4 KiB, as the file system gives out space in whole pages.
    EXPECT_LE(freeBytes(), left + 4 * kKiB);

    // Whether the save fits depends on the space left, so the test takes the store's word for it
    // here and holds it to that word after reopening.
    bool saved = false;
    {
      LogCapture log;
      auto store = openStore(data);
      ASSERT_NE(store, nullptr);
      EXPECT_EQ(store->getInt("totalMoney"), 7180);
      EXPECT_EQ(store->getString("language"), "English");
      store->setInt("totalMoney", 7644);
      store->flush();
      saved = store->allSaved();
      if (!saved) {
        EXPECT_EQ(store->saveProblem(), "the disk is full");
      }
    }
    EXPECT_TRUE(movedAside(data, SqlitePrefStore::kFileName).empty());
    EXPECT_TRUE(movedAside(data, SqlitePrefStore::kBackupFileName).empty());

    unfill();
    {
      LogCapture log;
      auto store = openStore(data);
      ASSERT_NE(store, nullptr);
      EXPECT_TRUE(log.problems().empty()) << log.problems().front();
      // If the store said it had saved, 7644 must be there; if not, the change was lost at close,
      // but the earlier 7180 must be intact.
      EXPECT_EQ(store->getInt("totalMoney"), saved ? 7644 : 7180);
      EXPECT_EQ(store->getString("language"), "English");
      store->setInt("totalMoney", 8000);
      EXPECT_TRUE(store->allSaved());
    }
    auto store = openStore(data);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("totalMoney"), 8000);
    // Closed before its folder is removed, so the next round begins with no files and nobody
    // holding the folder.
    store.reset();
    fs::remove_all(data);
  }
}

// The real-disk counterpart of the injected full disk: the damaged file stays in place while there
// is no room for a replacement, and the same open store repairs it after space is freed and
// flush() is called.
TEST_F(PrefStoreFullDisk, DamagedFileOnAFullDiskWaitsForRoom) {
  const fs::path data = disk_ / "redline";
  {
    auto store = openStore(data);
    ASSERT_NE(store, nullptr);
    store->setInt("totalMoney", 7180);
  }
  writeAt(data / SqlitePrefStore::kFileName, 0, garbage(100));
  fill(0);
  if (HasFatalFailure()) return;
  {
    auto store = openStore(data);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("totalMoney"), 7180);
    EXPECT_EQ(store->saveProblem(), "the disk is full");
    EXPECT_TRUE(movedAside(data, SqlitePrefStore::kFileName).empty());
    unfill();
    store->flush();
    EXPECT_EQ(store->saveProblem(), "");
    EXPECT_EQ(movedAside(data, SqlitePrefStore::kFileName).size(), 1u);
  }
  auto store = openStore(data);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("totalMoney"), 7180);
}

// ---------------------------------------------------------------------------------------------

TEST(PrefStoreOpen, UnusableDirectoryFallsBackToMemoryWithAMessage) {
  TempDir dir;
  // A regular file stands where a folder is needed, so "file/redline" cannot be created, whatever
  // rights the test runs with.
  const fs::path blocker = dir.path() / "file";
  std::ofstream(blocker) << "x";
  LogCapture log;
  EXPECT_EQ(SqlitePrefStore::open(blocker / "redline"), nullptr);
  EXPECT_EQ(SqlitePrefStore::open(fs::path()), nullptr);
  // Unlike SqlitePrefStore::open, which gives null, openPrefStore must still return a store that
  // works, and must say in the log that something is wrong.
  auto store = eng::openPrefStore(blocker / "redline");
  ASSERT_NE(store, nullptr);
  store->setInt("coins", 3);
  EXPECT_EQ(store->getInt("coins"), 3);
  EXPECT_FALSE(log.problems().empty());
  EXPECT_EQ(readBytes(blocker), "x");
}

TEST(PrefStoreOpen, CreatesTheDirectoryAndBothFiles) {
  TempDir dir;
  // Two missing levels, so creating just the last folder would not be enough.
  const fs::path nested = dir.path() / "a" / "b";
  LogCapture log;
  auto store = openStore(nested);
  ASSERT_NE(store, nullptr);
  store->setInt("x", 1);
  EXPECT_TRUE(fs::is_regular_file(nested / SqlitePrefStore::kFileName));
  EXPECT_TRUE(fs::is_regular_file(nested / SqlitePrefStore::kBackupFileName));
  EXPECT_TRUE(log.problems().empty()) << "a first start is not a problem";
}

// ---------------------------------------------------------------------------------------------

class ScopedEnv {
 public:
  // A null value means that the variable is removed. The old value is copied into a string because
  // setenv may invalidate the pointer from getenv, while the name is kept as a bare pointer and
  // has to outlive the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // The optional keeps a variable that was empty apart from one that was not set, so each is
    // restored as it was.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PrefStoreDataDir, FollowsXdgDataHomeOnlyWhenAbsolute) {
  struct Case {
    const char* xdg;
    const char* expected;
  };
  // Relative, empty and unset values all have to fall back to the folder under HOME; only an
  // absolute path is followed.
  const Case cases[] = {
      {"/data/xdg", "/data/xdg/redline"},
      {"relative/xdg", "/home/player/.local/share/redline"},
      {"", "/home/player/.local/share/redline"},
      {nullptr, "/home/player/.local/share/redline"},
  };
  ScopedEnv home("HOME", "/home/player");
  for (const Case& c : cases) {
    // Created inside the loop, so each case is undone before the next one reads the environment.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(eng::defaultDataDir(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(PrefStoreLocator, ServesAMemoryStoreUntilOneIsInstalled) {
  // Drops whatever store may be installed, so the test starts from the built-in memory store
  // regardless of what ran before.
  eng::Prefs::set(nullptr);
  PrefStore& fallback = eng::Prefs::get();
  fallback.setInt("early", 1);
  EXPECT_EQ(eng::Prefs::get().getInt("early"), 1);

  eng::MemoryPrefStore mine;
  // Only the address is handed over: get() returns this same local object. It has to be
  // uninstalled before it goes out of scope, or later calls would reach a destroyed store.
  eng::Prefs::set(&mine);
  EXPECT_EQ(&eng::Prefs::get(), &mine);
  eng::Prefs::get().setInt("late", 2);
  EXPECT_EQ(mine.getInt("late"), 2);

  eng::Prefs::set(nullptr);
  // The fallback is the same object as before, not a new one, so references to it stay good across
  // a change of store.
  EXPECT_EQ(&eng::Prefs::get(), &fallback);
  // The fallback outlives this test, so its key is removed to keep it from showing up in another.
  fallback.deleteAll();
}

}  // namespace

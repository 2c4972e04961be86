#include "platform/prefs/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace eng {

namespace {

std::string systemError(int err) { return std::strerror(err); }

// The pid the holder wrote into the file, 0 when there is none to read.
pid_t readHolder(int fd) {
  char buf[32] = {};
  const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return 0;
  long long pid = 0;
  const auto [end, ec] = std::from_chars(buf, buf + n, pid);
  static_cast<void>(end);
  return ec == std::errc() && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

DataDirLock::~DataDirLock() { release(); }

DataDirLock::State DataDirLock::acquire(const std::filesystem::path& dir) {
  if (state_ == State::Held) return state_;
  release();
  const std::filesystem::path file = dir / kFileName;
  bool writable = true;
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // A lock file we may not write still locks: flock needs only an open descriptor.
    writable = false;
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd_ < 0) {
    errno_ = errno;
    error_ = "cannot open " + file.string() + ": " + systemError(errno_);
    state_ = State::Failed;
    return state_;
  }
  // flock rather than fcntl locks: those belong to the process, so a second store opened in
  // the same process (or SQLite closing its own descriptors) would never see or would drop it.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      holder_ = readHolder(fd_);
      state_ = State::Busy;
    } else if (err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS) {
      // Refusing to save on such a mount would cost more than the rare second copy.
      errno_ = err;
      error_ = "cannot lock " + file.string() + ": " + systemError(err);
      state_ = State::Unsupported;
      return state_;
    } else {
      errno_ = err;
      error_ = "cannot lock " + file.string() + ": " + systemError(err);
      state_ = State::Failed;
    }
    ::close(fd_);
    fd_ = -1;
    return state_;
  }
  if (writable) {
    // Who holds it, for the message a second copy shows. Not synced: it matters only while
    // this process lives.
    const std::string pid = std::to_string(static_cast<long long>(getpid())) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
      const ssize_t n = ::pwrite(fd_, pid.data(), pid.size(), 0);
      static_cast<void>(n);
    }
  }
  state_ = State::Held;
  return state_;
}

void DataDirLock::release() {
  // Closing the descriptor drops the lock; the file stays (removing it would race with a
  // copy that has just opened it).
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  state_ = State::Unlocked;
  holder_ = 0;
  error_.clear();
  errno_ = 0;
}

}  // namespace eng

// One game per data folder: an advisory lock on <dir>/prefs.lock, held from the store's
// open to its close (the whole session). A second copy that finds it held is told which
// process has it and keeps its hands off the files: two copies writing one store would each
// overwrite the other's coins.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace eng {

class DataDirLock {
 public:
  static constexpr const char* kFileName = "prefs.lock";

  enum class State {
    Unlocked,  // not tried yet, or released
    Held,      // ours until release() or destruction
    Busy,      // another process holds it (see holder())
    Failed,    // the lock file cannot be opened (read-only folder, full disk, permissions)
    Unsupported,  // the file system has no locks (some network mounts): go on without
  };

  DataDirLock() = default;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();

  // Tries to take the lock without waiting. A lock already held is kept.
  State acquire(const std::filesystem::path& dir);
  void release();

  State state() const { return state_; }
  // The process that holds the lock when Busy (0 when it did not say).
  pid_t holder() const { return holder_; }
  // Why it Failed (or is Unsupported), as the system said it.
  const std::string& error() const { return error_; }
  int errorCode() const { return errno_; }

 private:
  int fd_ = -1;
  State state_ = State::Unlocked;
  pid_t holder_ = 0;
  std::string error_;
  int errno_ = 0;
};

}  // namespace eng

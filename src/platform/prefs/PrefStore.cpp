#include "platform/prefs/PrefStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/prefs/MemoryPrefStore.h"

namespace eng {

namespace fs = std::filesystem;

fs::path defaultDataDir() {
  // A relative XDG_DATA_HOME is invalid by the XDG rules and must be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) return fs::path(xdg) / "redline";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0' && fs::path(home).is_absolute()) {
    return fs::path(home) / ".local" / "share" / "redline";
  }
  // No usable HOME (some service launchers clear it): ask the user database.
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') {
    return fs::path(pw->pw_dir) / ".local" / "share" / "redline";
  }
  return {};
}

const std::string& PrefStore::saveProblem() const {
  static const std::string kNone;
  return kNone;
}

namespace Prefs {
namespace {
// The store used until one is installed, so early readers never see a null store.
MemoryPrefStore& fallback() {
  static MemoryPrefStore store;
  return store;
}
PrefStore*& installed() {
  static PrefStore* store = nullptr;
  return store;
}
}  // namespace

PrefStore& get() {
  PrefStore* store = installed();
  return store != nullptr ? *store : fallback();
}

void set(PrefStore* store) { installed() = store; }

}  // namespace Prefs
}  // namespace eng

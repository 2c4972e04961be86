// Command-line options of the redline executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool fullscreen = false;
  bool help = false;
  std::string scene;         // empty: the start-up scene
  long long frames = -1;     // -1: run until quit
  std::optional<uint64_t> seed;
  std::string dataDir;       // empty: the user data directory
  std::string screenshot;    // PNG written at frame `frames`
  std::string autoplay;      // MODE:LOCATION
  double seconds = -1.0;     // autoplay length in game seconds
  std::string quality;       // "low" or "high": graphics quality, saved
  std::string language;      // a label language's table name ("German"), saved
};

// Parses argv. On error returns false and sets `error` (the caller prints it with the usage
// and exits 2).
bool parseArgs(const std::vector<std::string>& args, Options& out, std::string& error);
std::string usage();

}  // namespace app

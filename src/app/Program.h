// Runs the game: headless or in a window, with the main loop around the engine.
#pragma once

#include "app/Cli.h"

namespace app {

// The exit code of a session whose progress could not be saved (a full disk, a read-only
// save folder, another copy holding it), when nothing else failed first.
inline constexpr int kExitNotSaved = 3;

// Returns the process exit code: 0, 1 (no window or renderer, a failed screenshot), 2 (bad
// command line or scene), or kExitNotSaved.
int run(const Options& options);

}  // namespace app

// Runs the game: headless or in a window, with the main loop around the engine.
#pragma once

#include "app/Cli.h"

namespace app {

// Returns the process exit code.
int run(const Options& options);

}  // namespace app

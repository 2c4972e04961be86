// redline: command line in, exit code out.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/Program.h"

int main(int argc, char** argv) {
  // argv[0] is the program's own name, so the arguments start one after it.
  std::vector<std::string> args(argv + 1, argv + argc);
  app::Options options;
  std::string error;
  if (!app::parseArgs(args, options, error)) {
    std::fprintf(stderr, "redline: %s\n%s", error.c_str(), app::usage().c_str());
    return 2;
  }
  // Help that was asked for is a success on stdout; usage after a bad command line goes to stderr
  // with code 2.
  if (options.help) {
    std::fputs(app::usage().c_str(), stdout);
    return 0;
  }
  return app::run(options);
}

/*
 * Sends each log line to a replaceable sink or, when none is set, to stderr with a prefix for
 * warnings and errors.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace eng::log {
namespace {
Sink& sink() {
  static Sink s;
  return s;
}
void write(Level lv, const std::string& line) {
  if (sink()) {
    sink()(lv, line);
    return;
  }
  const char* prefix = lv == Level::Error ? "error: " : lv == Level::Warning ? "warning: " : "";
  std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}
}  // namespace

void info(const std::string& line) { write(Level::Info, line); }
void warn(const std::string& line) { write(Level::Warning, line); }
void error(const std::string& line) { write(Level::Error, line); }

Sink setSink(Sink s) {
  // The old sink is taken out before the slot is overwritten, so the caller can put it back later.
  Sink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

}  // namespace eng::log

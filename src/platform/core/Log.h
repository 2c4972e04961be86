// Plain-text diagnostic log lines. Written to stderr; tests can capture them.
#pragma once

#include <functional>
#include <string>

namespace eng::log {

enum class Level { Info, Warning, Error };

void info(const std::string& line);
void warn(const std::string& line);
void error(const std::string& line);

// Replaces the output (nullptr restores stderr). Returns the previous sink.
using Sink = std::function<void(Level, const std::string&)>;
Sink setSink(Sink sink);

}  // namespace eng::log

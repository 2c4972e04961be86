// redline_prefs_probe DIR [KEY]: opens the save folder DIR as the game does at start (with the
// same recovery) and prints one line of JSON: the integer KEY (default totalMoney) and every
// console line the open produced. The durability loops read progress with it.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace {

std::string jsonText(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: redline_prefs_probe DIR [KEY]\n");
    return 2;
  }
  const std::string key = argc == 3 ? argv[2] : "totalMoney";
  std::vector<std::string> lines;
  eng::log::setSink([&lines](eng::log::Level level, const std::string& line) {
    if (level != eng::log::Level::Info) lines.push_back(line);
  });
  auto store = eng::SqlitePrefStore::open(argv[1]);
  if (!store) {
    std::printf("{\"opened\":false}\n");
    return 1;
  }
  std::string problems;
  for (const std::string& l : lines) problems += (problems.empty() ? "" : ",") + jsonText(l);
  std::printf("{\"opened\":true,\"%s\":%d,\"has_key\":%s,\"save_problem\":%s,\"problems\":[%s]}\n", key.c_str(),
              store->getInt(key), store->hasKey(key) ? "true" : "false", jsonText(store->saveProblem()).c_str(),
              problems.c_str());
  return 0;
}

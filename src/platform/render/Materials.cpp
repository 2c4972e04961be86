#include "platform/render/Materials.h"

#include <map>

#include "platform/core/EngineServices.h"
#include "platform/core/Log.h"

namespace eng {
namespace {

// Factories are code registered at start-up: process-wide, the same for every engine. Each
// registration gets a stamp so that every engine's cache sees a replaced factory.
struct Factories {
  struct Entry {
    Materials::Factory make;
    uint64_t stamp = 0;
  };
  std::map<std::string, Entry> byPath;
  uint64_t lastStamp = 0;
};
Factories& factories() {
  static Factories f;
  return f;
}

// What an engine has built or been given: its own, so the paint one engine puts on a shared
// material never shows in another, and a new engine builds every material afresh.
struct Built {
  struct Entry {
    std::shared_ptr<Material> material;
    uint64_t stamp = 0;  // the factory's stamp when built; later than any factory when added
  };
  std::map<std::string, Entry> byPath;
};
// The current engine's cache; with no engine, the start-up services'.
Built& built() { return EngineServices::current().slot<Built>(); }

}  // namespace

void Materials::registerFactory(const std::string& path, Factory f) {
  Factories& fs = factories();
  fs.byPath[path] = {std::move(f), ++fs.lastStamp};
}

std::shared_ptr<Material> Materials::get(const std::string& path) {
  Built& b = built();
  const Factories& fs = factories();
  auto f = fs.byPath.find(path);
  // A material built before its factory was replaced is stale; an added one stands until
  // a factory is registered after it.
  if (auto it = b.byPath.find(path); it != b.byPath.end())
    if (f == fs.byPath.end() || it->second.stamp >= f->second.stamp) return it->second.material;
  if (f == fs.byPath.end()) {
    log::error("material \"" + path + "\" not found");
    return nullptr;
  }
  std::shared_ptr<Material> m = f->second.make();
  if (m && m->name.empty()) m->name = path;
  b.byPath[path] = {m, f->second.stamp};
  return m;
}

bool Materials::has(const std::string& path) {
  return factories().byPath.count(path) > 0 || built().byPath.count(path) > 0;
}

void Materials::add(std::shared_ptr<Material> m) {
  if (!m) return;
  const std::string name = m->name;
  built().byPath[name] = {std::move(m), ++factories().lastStamp};
}

std::shared_ptr<Material> Materials::instance(const Material& m) {
  auto copy = std::make_shared<Material>(m);
  copy->name = m.name + " (instance)";
  return copy;
}

std::vector<std::string> Materials::paths() {
  std::vector<std::string> out;
  for (const auto& [k, v] : factories().byPath) out.push_back(k);
  for (const auto& [k, v] : built().byPath)
    if (!factories().byPath.count(k)) out.push_back(k);
  return out;
}

void Materials::clearCache() { built().byPath.clear(); }

}  // namespace eng

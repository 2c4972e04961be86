#include "platform/render/Materials.h"

#include <map>

#include "platform/core/Log.h"

namespace eng {
namespace {
struct Table {
  std::map<std::string, Materials::Factory> factories;
  std::map<std::string, std::shared_ptr<Material>> built;
};
Table& table() {
  static Table t;
  return t;
}
}  // namespace

void Materials::registerFactory(const std::string& path, Factory f) {
  table().factories[path] = std::move(f);
  table().built.erase(path);
}

std::shared_ptr<Material> Materials::get(const std::string& path) {
  Table& t = table();
  if (auto it = t.built.find(path); it != t.built.end()) return it->second;
  auto f = t.factories.find(path);
  if (f == t.factories.end()) {
    log::error("material \"" + path + "\" not found");
    return nullptr;
  }
  std::shared_ptr<Material> m = f->second();
  if (m && m->name.empty()) m->name = path;
  t.built[path] = m;
  return m;
}

bool Materials::has(const std::string& path) {
  return table().factories.count(path) > 0 || table().built.count(path) > 0;
}

void Materials::add(std::shared_ptr<Material> m) {
  if (!m) return;
  table().built[m->name] = std::move(m);
}

std::shared_ptr<Material> Materials::instance(const Material& m) {
  auto copy = std::make_shared<Material>(m);
  copy->name = m.name + " (instance)";
  return copy;
}

std::vector<std::string> Materials::paths() {
  std::vector<std::string> out;
  for (const auto& [k, v] : table().factories) out.push_back(k);
  for (const auto& [k, v] : table().built)
    if (!table().factories.count(k)) out.push_back(k);
  return out;
}

void Materials::clearCache() { table().built.clear(); }

}  // namespace eng

#include "platform/core/Resources.h"

#include <map>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace eng {
namespace {
// Process-wide: templates are code, registered before any engine exists.
std::map<std::string, TemplateFactory>& table() {
  static std::map<std::string, TemplateFactory> t;
  return t;
}
}  // namespace

void Resources::registerTemplate(const std::string& path, TemplateFactory factory) {
  table()[path] = std::move(factory);
}

bool Resources::hasTemplate(const std::string& path) { return table().count(path) > 0; }

std::vector<std::string> Resources::templatePaths() {
  std::vector<std::string> out;
  for (const auto& [k, v] : table()) out.push_back(k);
  return out;
}

GameObject* Resources::instantiateIn(Scene& scene, const std::string& path) {
  auto it = table().find(path);
  if (it == table().end()) {
    log::error("resource \"" + path + "\" not found");
    return nullptr;
  }
  scene.beginBuild();
  GameObject* root = it->second(scene);
  scene.endBuild();
  return root;
}

// Into the current engine's scene; with no engine and no scene made current, nothing.
GameObject* Resources::instantiate(const std::string& path) {
  Scene* s = Scene::current();
  return s ? instantiateIn(*s, path) : nullptr;
}

GameObject* Resources::instantiate(const std::string& path, const Vec3& position, const Quat& rotation) {
  Scene* s = Scene::current();
  if (!s) return nullptr;
  // Place the tree before its components wake, so awake sees the final pose.
  auto it = table().find(path);
  if (it == table().end()) {
    log::error("resource \"" + path + "\" not found");
    return nullptr;
  }
  s->beginBuild();
  GameObject* root = it->second(*s);
  if (root) {
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
  }
  s->endBuild();
  return root;
}

}  // namespace eng

// Resources by path. Templates ("carsprefabs/car12", "sprites/muzzle") are factories that
// build an object tree in the scene; the content code registers them at start-up. The
// template table is process-wide (code, the same for every engine, see EngineServices.h);
// what instantiate builds goes into the current engine's scene.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

class GameObject;
class Scene;

using TemplateFactory = std::function<GameObject*(Scene&)>;

class Resources {
 public:
  static void registerTemplate(const std::string& path, TemplateFactory factory);
  static bool hasTemplate(const std::string& path);
  static std::vector<std::string> templatePaths();
  // Builds the template in the current scene (awake and onEnable come once the whole
  // tree is built). Unknown path: nullptr and a log line.
  static GameObject* instantiate(const std::string& path);
  static GameObject* instantiate(const std::string& path, const Vec3& position, const Quat& rotation);
  static GameObject* instantiateIn(Scene& scene, const std::string& path);
};

}  // namespace eng

// Materials by resource path ("carsmaterials/car3/body_n", "trafficMat/traffic_night_2").
// Content registers factories (process-wide, at start-up); the first look-up in an engine
// builds the material and later ones in that engine share it. Each engine builds its own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderTypes.h"

namespace eng {

class Materials {
 public:
  using Factory = std::function<std::shared_ptr<Material>()>;
  static void registerFactory(const std::string& path, Factory f);
  // The shared material at `path`: built on first use; nullptr (and a log line) if unknown.
  static std::shared_ptr<Material> get(const std::string& path);
  static bool has(const std::string& path);
  // Registers an already built material under its name.
  static void add(std::shared_ptr<Material> m);
  // A private copy (per-object paint colours) with its own name.
  static std::shared_ptr<Material> instance(const Material& m);
  static std::vector<std::string> paths();
  // Forgets the current engine's built materials (factories stay): the next get builds
  // fresh ones.
  static void clearCache();
};

}  // namespace eng

// The ambient light and sky of a level: applied when the component first becomes active, and
// again, both of them, on any frame the scene's sky is not this level's sky (something else
// changed it). One per run scene; its values are the location's.
#pragma once

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {
struct EnvironmentData;
}

// What the engine draws as the sky: its gradient and the sun or moon disc on it.
struct SkyMaterial {
  eng::Vec3 top{0.0f};
  eng::Vec3 horizon{0.0f};
  eng::Vec3 bottom{0.0f};
  eng::Vec3 discDirection{0.0f, 1.0f, 0.0f};  // from the camera towards the disc
  eng::Vec3 discColor{1.0f};
  float discSize = 0.0f;  // angular radius in degrees; 0: no disc

  bool operator==(const SkyMaterial&) const = default;

  // The sky the environment shows now; none when it draws no sky.
  static std::optional<SkyMaterial> of(const eng::EnvironmentData& env);
  // Makes the environment draw this sky.
  void applyTo(eng::EnvironmentData& env) const;
};

class AmbientLight : public eng::Component {
 public:
  eng::Vec3 ambient{1.0f};
  std::optional<SkyMaterial> skyMat;  // none: the scene's sky is left as it is

  void start() override;
  void update() override;

 private:
  void apply();
};

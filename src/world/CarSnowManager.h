// Snow powder and spray at the player car's wheels. When first active it finds the car's four
// wheel anchors by name and, on the snow level (or on the rainy level at high quality, as
// grey spray behind the rear wheels only), puts a splash and a smoke effect on each. A
// medium device gets none.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {
class GameObject;
}

class CarSnowManager : public eng::Component {
 public:
  static constexpr const char* SPLASH_RESOURCE = "particles/particle_snow_splash";
  static constexpr const char* SMOKE_RESOURCE = "particles/particle_snow_smoke";
  // The rain spray's colour.
  static inline const eng::Vec4 RAIN_SPRAY_COLOR{0.45f, 0.45f, 0.45f, 1.0f};

  // Wheel anchors: front left, front right, rear left, rear right (found by name).
  eng::GameObject* snow_splash_dummy_FL = nullptr;
  eng::GameObject* snow_splash_dummy_FR = nullptr;
  eng::GameObject* snow_splash_dummy_RL = nullptr;
  eng::GameObject* snow_splash_dummy_RR = nullptr;

  // The effects made, in anchor order FL, FR, RL, RR (null where none was made).
  eng::GameObject* splashes[4] = {nullptr, nullptr, nullptr, nullptr};
  eng::GameObject* smokes[4] = {nullptr, nullptr, nullptr, nullptr};

  void start() override;

 private:
  eng::GameObject* attach(const char* resource, eng::GameObject* anchor);
};

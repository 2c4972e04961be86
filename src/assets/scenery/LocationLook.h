// The look of each run location: sky, fog, light, sun or moon, and the ground and horizon
// colours the roadside is dressed in. Visibility ends (fogEnd) between 1000 and 1300 units
// ahead so the fog hides the traffic spawn line 1100 to 1324 ahead.
#pragma once

#include <array>
#include <string>

#include "core/Enums.h"
#include "platform/core/Math.h"
#include "platform/render/RenderTypes.h"

namespace scenery {

struct LocationLook {
  Level level = Level::SUBURB;
  const char* name = "";
  bool night = false;     // the night level
  bool lightsOn = false;  // lamps, windows and signs glow (night and rain)
  bool snowFalls = false;
  bool rain = false;

  eng::Vec3 skyTop{0.0f};
  eng::Vec3 skyHorizon{0.0f};
  eng::Vec3 skyBottom{0.0f};
  eng::Vec3 fogColor{0.0f};  // matches the horizon so distant things melt into the sky
  float fogStart = 0.0f;
  float fogEnd = 0.0f;
  eng::Vec3 ambient{0.0f};
  eng::Vec3 sunDirection{0.0f, -1.0f, 0.0f};  // direction the light travels (unit)
  eng::Vec3 sunColor{1.0f};
  float sunIntensity = 1.0f;
  eng::Vec3 discDirection{0.0f, 1.0f, 0.0f};  // from the camera towards the sun or moon (unit)
  eng::Vec3 discColor{1.0f};
  float discSize = 0.0f;  // angular radius in degrees; 0: no disc

  // Ground beyond the asphalt.
  std::string vergeMaterial;  // one of the scenery materials
  eng::Vec4 vergeColor{1.0f};
  eng::Vec4 shoulderColor{1.0f};
  eng::Vec4 groundColor{1.0f};  // the far ground out to the horizon
  // Horizon ridges.
  eng::Vec4 ridgeLow{1.0f};
  eng::Vec4 ridgeHigh{1.0f};
  float ridgeSnowLine = -1.0f;  // negative: no snow on the ridges

  // The camera's clear colour: the fog, so nothing shows a seam at the far plane.
  eng::Vec4 clearColor() const { return eng::Vec4(fogColor, 1.0f); }
  // Writes sky, fog, light and disc into `env` (flash and the enable flags: sky and fog on).
  void apply(eng::EnvironmentData& env) const;
  eng::EnvironmentData environment() const;
};

// The look of `level`; an out-of-range value gets the suburb's (and a log line).
const LocationLook& locationLook(Level level);
// The six locations in their enum order.
const std::array<Level, 6>& allLevels();

}  // namespace scenery

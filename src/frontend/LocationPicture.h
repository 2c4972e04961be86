// A small picture of a run location for its menu button, painted from the location's look:
// its sky with the sun or moon, the horizon, the four-lane road running away from the viewer,
// the roadside of the place (houses and trees, mesas and cacti, pines, lit towers and lamps,
// autumn trees) and its weather. Pure CPU and deterministic: the same picture every time.
#pragma once

#include <memory>

#include "core/Enums.h"
#include "platform/render/RenderTypes.h"

namespace frontend {

inline constexpr int LOCATION_PICTURE_WIDTH = 320;
inline constexpr int LOCATION_PICTURE_HEIGHT = 160;

std::shared_ptr<eng::Texture> paintLocationPicture(Level level, int width = LOCATION_PICTURE_WIDTH,
                                                   int height = LOCATION_PICTURE_HEIGHT);

}  // namespace frontend

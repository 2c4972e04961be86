#include "platform/render/RenderBackend.h"

#include <algorithm>
#include <cmath>

namespace eng {

RenderQuality clampedQuality(const RenderQuality& quality) {
  RenderQuality q = quality;
  // Below a quarter the picture is mush; above 1 would be supersampling, which no preset asks.
  q.renderScale = std::isfinite(q.renderScale) ? std::clamp(q.renderScale, 0.25f, 1.0f) : 1.0f;
  return q;
}

}  // namespace eng

/*
 * Picks the lights that matter for a frame and hands out subsets of them in shader-ready form.
 * select runs first and fills the per-light arrays; bit n of a mask then stands for entry n of
 * those arrays in maskFor, fineEnoughForVertexLight and pack. A mask is therefore valid only until
 * the next select, and the frame's light list must stay in place as long, because lights_ points
 * into it.
 */
#include "platform/render/gl/Lights.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/render/gl/Uniforms.h"

namespace eng::gl {

void FrameLights::select(const RenderFrame& f) {
  order_.clear();
  for (uint32_t i = 0; i < f.lights.size(); ++i)
    if (f.lights[i].intensity > 0.0f) order_.push_back(i);
  auto score = [&](uint32_t i) {
    const LightData& l = f.lights[i];
    if (l.type == LightType::Directional) return -std::numeric_limits<float>::infinity();
    // Distance to the edge of the light's range, negative inside it: range 20 at distance 50
    // scores 30 and beats range 5 at distance 40, which scores 35.
    return glm::length(l.position - f.camera.position) - l.range;
  };
  if (order_.size() > static_cast<size_t>(kMax)) {
    std::nth_element(order_.begin(), order_.begin() + kMax, order_.end(),
                     [&](uint32_t a, uint32_t b) { return score(a) < score(b); });
    order_.resize(kMax);
  }
  count_ = static_cast<int>(order_.size());
  for (int n = 0; n < count_; ++n) {
    const LightData& l = f.lights[order_[static_cast<size_t>(n)]];
    lights_[static_cast<size_t>(n)] = &l;
    const Vec3 dir = safeNormalize(l.direction, Vec3(0, 0, 1));
    const Vec3 color = l.color * l.intensity;
    if (l.type == LightType::Directional) {
      position_[n] = Vec4(0.0f, 0.0f, 0.0f, -1.0f);
      color_[n] = Vec4(color, 1.0f);
      // No cosine is as low as -2, so no direction falls outside the cone.
      spot_[n] = Vec4(dir, -2.0f);
      continue;
    }
    const float range = std::max(l.range, 1e-3f);
    position_[n] = Vec4(l.position, 1.0f / range);
    if (l.type == LightType::Spot) {
      const float half = std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
      const float cosOuter = std::cos(half);
      // Full strength out to three quarters of the half angle, then a fade to the edge.
      const float cosInner = std::cos(half * 0.75f);
      // Stores the inverse width of the fade: a 60 degree spot has cosines 0.866 and 0.924, hence
      // about 17.3. The floor caps the factor for very narrow cones.
      color_[n] = Vec4(color, 1.0f / std::max(cosInner - cosOuter, 1e-4f));
      spot_[n] = Vec4(dir, cosOuter);
    } else {
      color_[n] = Vec4(color, 1.0f);
      spot_[n] = Vec4(dir, -2.0f);
    }
  }
}

int FrameLights::maskFor(const Vec3& center, float radius, bool reflective) const {
  const float reach = reflective ? 4.0f : 1.0f;
  int mask = 0;
  for (int n = 0; n < count_; ++n) {
    const LightData& l = *lights_[static_cast<size_t>(n)];
    if (l.type == LightType::Directional || glm::length(l.position - center) < l.range * reach + radius)
      mask |= 1 << n;
  }
  return mask;
}

bool FrameLights::fineEnoughForVertexLight(float longestEdge, float nearest, int mask) const {
  if (longestEdge > kVertexLightEdge * nearest) return false;
  for (int n = 0; n < count_; ++n) {
    const LightData& l = *lights_[static_cast<size_t>(n)];
    if ((mask & (1 << n)) && l.type != LightType::Directional && longestEdge > kVertexLightEdge * l.range)
      return false;
  }
  return true;
}

// The result points into member arrays that the next call overwrites, so upload it first. Neither
// slots nor the lights in the mask may exceed kMax.
FrameLights::Packed FrameLights::pack(int mask, int slots) {
  size_t n = 0;
  for (int i = 0; i < count_; ++i) {
    if (!(mask & (1 << i))) continue;
    packedPosition_[n] = position_[static_cast<size_t>(i)];
    packedColor_[n] = color_[static_cast<size_t>(i)];
    packedSpot_[n] = spot_[static_cast<size_t>(i)];
    ++n;
  }
  for (; n < static_cast<size_t>(slots); ++n) {
    packedPosition_[n] = Vec4(0.0f, -1e6f, 0.0f, 1.0f);
    packedColor_[n] = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    packedSpot_[n] = Vec4(0.0f, 0.0f, 1.0f, -2.0f);
  }
  return {packedPosition_.data(), packedColor_.data(), packedSpot_.data()};
}

}  // namespace eng::gl

// The lights of a frame as the mesh programs take them: at most GlRenderer::kMaxLights,
// directional ones first, then those whose reach comes closest to the camera; per item, the
// mask of those whose range touches it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/render/GlRenderer.h"
#include "platform/render/RenderTypes.h"

namespace eng::gl {

class FrameLights {
 public:
  static constexpr int kMax = GlRenderer::kMaxLights;
  // Per-vertex light only where no triangle edge is longer than this share of the reaching
  // lights' ranges and of the item's distance from the camera.
  static constexpr float kVertexLightEdge = 0.5f;

  void select(const RenderFrame& f);
  int count() const { return count_; }
  // Lights whose range touches the sphere; reflective items see lights from four times as
  // far (the shader's reflection reach).
  int maskFor(const Vec3& center, float radius, bool reflective) const;
  // Per-vertex light is close to per-pixel light when the triangles are small beside the
  // lights' reach and beside their distance from the camera (the view direction, and so the
  // highlights, and the fog distance then change little across one). Coarser meshes keep
  // per-pixel light: on a road quad under street lamps the pools of light would smear or
  // vanish, on a long rail beside the camera the highlight, on the ground the fog's edge.
  // `nearest`: distance from the camera to the item's bounding sphere.
  bool fineEnoughForVertexLight(float longestEdge, float nearest, int mask) const;
  // The lights of `mask` packed from index 0, then `slots` - their number lights that reach
  // nothing. Returns the arrays' first elements (xyz position and 1 / range, colour and cone
  // factor, direction and cone cosine).
  struct Packed {
    const Vec4* position;
    const Vec4* color;
    const Vec4* spot;
  };
  Packed pack(int mask, int slots);

 private:
  std::vector<uint32_t> order_;
  int count_ = 0;
  std::array<const LightData*, kMax> lights_{};
  std::array<Vec4, kMax> position_{}, color_{}, spot_{};
  std::array<Vec4, kMax> packedPosition_{}, packedColor_{}, packedSpot_{};
};

}  // namespace eng::gl

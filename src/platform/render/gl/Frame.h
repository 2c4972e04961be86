// What the passes of one frame share: the frame being drawn, the camera's matrices, frustum
// and axes, and the counts of what was drawn.
#pragma once

#include <array>
#include <cstdint>

#include "platform/render/RenderTypes.h"

namespace eng::gl {

struct FrameContext {
  const RenderFrame* frame = nullptr;  // while it is drawn
  uint64_t index = 0;                  // frames rendered so far, this one included
  RenderStats stats;
  Mat4 viewProj{1.0f};
  std::array<Vec4, 6> frustum{};
  Vec3 cameraRight{1.0f, 0.0f, 0.0f}, cameraUp{0.0f, 1.0f, 0.0f}, cameraForward{0.0f, 0.0f, -1.0f};

  // The matrices, frustum planes and axes of the frame's camera; flips the front-face rule
  // when the view or projection mirrors the image.
  void setupCamera(const CameraData& cam);
  bool sphereVisible(const Vec3& center, float radius) const;
  void countDraw(uint32_t indexCount) {
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(indexCount / 3);
  }
};

}  // namespace eng::gl

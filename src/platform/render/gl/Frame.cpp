#include "platform/render/gl/Frame.h"

#include <epoxy/gl.h>

#include "platform/render/gl/Uniforms.h"

namespace eng::gl {

void FrameContext::setupCamera(const CameraData& cam) {
  viewProj = cam.projection * cam.view;
  // Frustum planes from the combined matrix (rows of the transposed matrix), normalised.
  const Mat4 t = glm::transpose(viewProj);
  frustum = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (Vec4& p : frustum) {
    float len = glm::length(Vec3(p));
    if (len > 0.0f) p /= len;
  }
  const Mat4 inv = glm::inverse(cam.view);
  cameraRight = safeNormalize(Vec3(inv[0]), Vec3(1, 0, 0));
  cameraUp = safeNormalize(Vec3(inv[1]), Vec3(0, 1, 0));
  cameraForward = safeNormalize(-Vec3(inv[2]), Vec3(0, 0, -1));
  // A mirroring view or projection flips the winding on screen.
  glFrontFace(glm::determinant(viewProj) > 0.0f ? GL_CW : GL_CCW);
}

bool FrameContext::sphereVisible(const Vec3& c, float r) const {
  for (const Vec4& p : frustum)
    if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
  return true;
}

}  // namespace eng::gl

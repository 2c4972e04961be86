// The offscreen target the 3D part of the frame is drawn into at a render scale below 1,
// and the pass that scales it up onto the window before the UI.
#pragma once

#include <epoxy/gl.h>

#include "platform/render/gl/Context.h"

namespace eng::gl {

class ScaledTarget {
 public:
  ScaledTarget() = default;
  ScaledTarget(const ScaledTarget&) = delete;
  ScaledTarget& operator=(const ScaledTarget&) = delete;
  ~ScaledTarget();

  void build();
  // Binds the target, (re)made at the size asked. False when the driver refuses it (said
  // once in the log); the frame is then drawn at full size.
  bool bind(int width, int height);
  // Draws the target over the whole window of `width` x `height`.
  void present(Context& gl, int width, int height);

 private:
  void release();

  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  bool failed_ = false;
  GLuint emptyVao_ = 0;  // the scale-up draws a full-screen triangle from gl_VertexID
};

}  // namespace eng::gl

// The sky: a grid over the screen on the far plane, drawn after the opaque pass so covered
// pixels are never shaded. The gradient is evaluated per vertex (it changes slowly) and only
// the disc, when there is one, per pixel.
#pragma once

#include <epoxy/gl.h>

#include "platform/render/gl/Context.h"

namespace eng::gl {

class SkyPass {
 public:
  static constexpr int kColumns = 8, kRows = 24;  // grid cells over the screen

  SkyPass() = default;
  SkyPass(const SkyPass&) = delete;
  SkyPass& operator=(const SkyPass&) = delete;
  ~SkyPass();

  void build();
  void draw(Context& gl, const RenderFrame& f);

 private:
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
};

}  // namespace eng::gl

// What every pass of the GL renderer draws with: the GL state shadow, the programs, the GPU
// copies of meshes and textures, and the frame being drawn.
#pragma once

#include "platform/render/gl/Frame.h"
#include "platform/render/gl/Programs.h"
#include "platform/render/gl/Resources.h"
#include "platform/render/gl/State.h"

namespace eng::gl {

struct Context {
  StateCache state;
  ProgramSet programs;
  ResourceCache resources;
  FrameContext frame;

  // The texture's GPU name for this frame (the white texture for none).
  GLuint texture(const Texture* tex) { return resources.texture(tex, frame.index, state); }
};

}  // namespace eng::gl

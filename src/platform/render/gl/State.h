// The GL renderer's shadow of the GL state it changes between draws, so redundant calls are
// skipped. Reset at the start of each frame: someone else may have touched GL between frames.
#pragma once

#include <epoxy/gl.h>

#include "platform/render/RenderTypes.h"

namespace eng::gl {

class StateCache {
 public:
  void reset() { *this = StateCache{}; }

  void useProgram(GLuint id) {
    if (program_ != id) {
      glUseProgram(id);
      program_ = id;
    }
  }
  // A program made current outside useProgram (while building one).
  void programWasUsed(GLuint id) { program_ = id; }

  void bindTexture(GLuint tex) {
    if (texture_ != tex) {
      glBindTexture(GL_TEXTURE_2D, tex);
      texture_ = tex;
    }
  }
  // A texture bound outside bindTexture (while uploading one).
  void textureWasBound(GLuint tex) { texture_ = tex; }
  // A texture about to be deleted: its name may come back for another one.
  void textureDeleted(GLuint tex) {
    if (texture_ == tex) texture_ = 0;
  }

  void setCull(bool on) {
    if (cull_ != static_cast<int>(on)) {
      if (on)
        glEnable(GL_CULL_FACE);
      else
        glDisable(GL_CULL_FACE);
      cull_ = on;
    }
  }
  void setBlend(BlendMode mode) {
    if (mode == BlendMode::Cutout) mode = BlendMode::Opaque;
    if (blend_ == static_cast<int>(mode)) return;
    if (mode == BlendMode::Opaque) {
      glDisable(GL_BLEND);
    } else {
      glEnable(GL_BLEND);
      // The framebuffer's alpha stays opaque once opaque, so read-backs are not see-through.
      if (mode == BlendMode::Additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    blend_ = static_cast<int>(mode);
  }
  void setDepthWrite(bool on) {
    if (depthWrite_ != static_cast<int>(on)) {
      glDepthMask(on ? GL_TRUE : GL_FALSE);
      depthWrite_ = on;
    }
  }
  // The depth mask set outside setDepthWrite (at the start of a frame).
  void depthWriteWasSet(bool on) { depthWrite_ = on; }
  void setDepthTest(bool on) {
    if (depthTest_ != static_cast<int>(on)) {
      if (on)
        glEnable(GL_DEPTH_TEST);
      else
        glDisable(GL_DEPTH_TEST);
      depthTest_ = on;
    }
  }

 private:
  GLuint program_ = 0;
  GLuint texture_ = 0;
  int cull_ = -1;  // -1: unknown
  int blend_ = -1;
  int depthWrite_ = -1;
  int depthTest_ = -1;
};

}  // namespace eng::gl

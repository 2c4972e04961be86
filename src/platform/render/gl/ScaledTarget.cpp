/*
 * Owns an offscreen colour texture and depth buffer that are rebuilt whenever the requested size
 * changes, and draws the colour texture onto the window. A frame calls bind(), draws its scene,
 * then calls present(), which samples what was drawn. build() must come first, as present() needs
 * its VAO.
 */
#include "platform/render/gl/ScaledTarget.h"

#include "platform/core/Log.h"

namespace eng::gl {

ScaledTarget::~ScaledTarget() {
  release();
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

void ScaledTarget::build() { glGenVertexArrays(1, &emptyVao_); }

// Zeroing the names lets bind() see that there is no target, and makes a second call harmless.
void ScaledTarget::release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

bool ScaledTarget::bind(int w, int h) {
  if (failed_) return false;
  if (!fbo_ || w != width_ || h != height_) {
    release();
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // Failure is remembered for good, so later calls return false without trying again. The size
    // is stored only after this check has passed.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log::warn("render: no offscreen target for a reduced render scale; drawing at full size");
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      release();
      failed_ = true;
      return false;
    }
    width_ = w;
    height_ = h;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return true;
}

void ScaledTarget::present(Context& gl, int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  gl.state.useProgram(gl.programs.present);
  gl.state.bindTexture(color_);
  // Without depth testing, blending or culling, the triangle replaces every window pixel whatever
  // state the scene left behind.
  gl.state.setDepthTest(false);
  gl.state.setDepthWrite(false);
  gl.state.setBlend(BlendMode::Opaque);
  gl.state.setCull(false);
  glBindVertexArray(emptyVao_);
  // The corners lie at (-1, -1), (3, -1) and (-1, 3), so one triangle covers the window without a
  // diagonal seam.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  gl.frame.countDraw(3);
}

}  // namespace eng::gl


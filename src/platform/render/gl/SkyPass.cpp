/*
 * Uploads a fixed grid in clip-space coordinates and redraws it for the sky of each frame. build()
 * must have run with the GL context current before draw(), which sends only uniforms and state,
 * then one indexed draw. Most state goes through the shared cache, but draw() changes the depth
 * function directly and puts it back itself.
 */
#include "platform/render/gl/SkyPass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/gl/Uniforms.h"

namespace eng::gl {

SkyPass::~SkyPass() {
  GLuint buffers[2] = {vbo_, ibo_};
  glDeleteBuffers(2, buffers);
  glDeleteVertexArrays(1, &vao_);
}

void SkyPass::build() {
  std::vector<Vec2> verts;
  for (int y = 0; y <= kRows; ++y)
    for (int x = 0; x <= kColumns; ++x)
      verts.emplace_back(-1.0f + 2.0f * x / kColumns, -1.0f + 2.0f * y / kRows);
  std::vector<uint32_t> idx;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kColumns; ++x) {
      // Rows hold kColumns + 1 vertices, so cell x = 2, y = 1 has corners 11, 12, 20 and 21.
      const uint32_t a = static_cast<uint32_t>(y * (kColumns + 1) + x);
      const uint32_t b = a + 1, c = a + kColumns + 1, d = c + 1;
      for (uint32_t i : {a, b, d, a, d, c}) idx.push_back(i);
    }
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vec2)), verts.data(), GL_STATIC_DRAW);
  // The vertex array records this binding, so it must be bound first; draw() then needs only vao_.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
               GL_STATIC_DRAW);
  attrib(0, 2, sizeof(Vec2), 0);
  glBindVertexArray(0);
}

void SkyPass::draw(Context& gl, const RenderFrame& f) {
  const EnvironmentData& env = f.environment;
  if (!env.skyEnabled) return;
  const bool disc = env.skyDiscSize > 0.0f;
  SkyProgram& sky = gl.programs.sky[disc ? 1 : 0];
  gl.state.useProgram(sky.id);
  setMat4(sky.invViewProj, glm::inverse(gl.frame.viewProj));
  setVec3(sky.cameraPos, f.camera.position);
  setVec3(sky.skyTop, env.skyTop);
  setVec3(sky.skyHorizon, env.skyHorizon);
  setVec3(sky.skyBottom, env.skyBottom);
  setFloat(sky.flash, std::clamp(env.flash, 0.0f, 1.0f));
  if (disc) {
    const float r = env.skyDiscSize * kDeg2Rad;
    // Soft edge of about a pixel at 720 lines and 60 degrees, wider for big discs.
    const float edge = std::max(0.0025f, r * 0.08f);
    setVec3(sky.discDir, safeNormalize(env.skyDiscDirection, Vec3(0, 0, 1)));
    setVec3(sky.discColor, env.skyDiscColor);
    // Cosines fall as angles grow: a size of 5 degrees gives about 0.9962, 0.9956 and 0.9397 (20
    // degrees). The cap at kPi stops the last one rising again.
    setVec4(sky.disc, Vec4(std::cos(r), std::cos(r + edge), std::cos(std::min(r * 4.0f, kPi)), 0.0f));
  }
  gl.state.setDepthTest(true);
  gl.state.setDepthWrite(false);
  gl.state.setBlend(BlendMode::Opaque);
  gl.state.setCull(false);
  // On the far plane, after the opaque pass: covered pixels fail the depth test unshaded.
  glDepthFunc(GL_LEQUAL);
  glBindVertexArray(vao_);
  const uint32_t count = kColumns * kRows * 6;
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, nullptr);
  // StateCache does not track the depth function, so leaving GL_LEQUAL set would leak into later
  // draws.
  glDepthFunc(GL_LESS);
  gl.frame.countDraw(count);
}

}  // namespace eng::gl

/*
 * Turns the frame's billboard batches into quads and draws them with few GL calls. draw walks the
 * batches once: append writes four vertices per billboard into vertices_, while runs_ records
 * which stretch of quads shares a texture and blend. The whole array is then uploaded in one go
 * and each run becomes one indexed draw, in batch order. build must have run before draw, which
 * relies on its vertex array for layout and indices.
 */
#include "platform/render/gl/BillboardPass.h"

#include <cmath>

#include "platform/render/gl/Uniforms.h"

namespace eng::gl {

BillboardPass::~BillboardPass() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void BillboardPass::build(const ResourceCache& resources) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The vertex array remembers this binding, so it has to be made while vao_ is bound; draw never
  // binds an index buffer itself.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, resources.quadIndexBuffer());
  attrib(0, 3, sizeof(Vertex), offsetof(Vertex, position));
  attrib(1, 2, sizeof(Vertex), offsetof(Vertex, uv));
  attrib(2, 4, sizeof(Vertex), offsetof(Vertex, color));
  glBindVertexArray(0);
}

void BillboardPass::append(const FrameContext& frame, const Billboard& b) {
  const Vec3 cameraRight = frame.cameraRight, cameraUp = frame.cameraUp, cameraForward = frame.cameraForward;
  Vec3 axisX = cameraRight * (b.size.x * 0.5f);
  Vec3 axisY = cameraUp * (b.size.y * 0.5f);
  // A streak lies along the velocity as seen on screen: its length adds to the height.
  const Vec3 streak = b.stretch;
  // Removing the part along the view leaves the visible one: stretch (0, 3, 4) with forward (0, 0,
  // -1) gives (0, 3, 0), length 3, and with size.y 1 a quad 4 long. A streak pointing straight at
  // the camera shrinks to zero and is drawn as an ordinary billboard.
  const Vec3 onScreen = streak - cameraForward * glm::dot(streak, cameraForward);
  const float streakLength = glm::length(onScreen);
  if (streakLength > 1e-4f) {
    const Vec3 along = onScreen / streakLength;
    const Vec3 across = glm::normalize(glm::cross(along, cameraForward));
    axisY = along * ((streakLength + b.size.y) * 0.5f);
    axisX = across * (b.size.x * 0.5f);
  } else if (b.rotation != 0.0f) {
    const float c = std::cos(b.rotation), s = std::sin(b.rotation);
    axisX = (cameraRight * c + cameraUp * s) * (b.size.x * 0.5f);
    axisY = (cameraUp * c - cameraRight * s) * (b.size.y * 0.5f);
  }
  const Vec3& p = b.position;
  vertices_.push_back({p - axisX + axisY, Vec2(0.0f, 0.0f), b.color});
  vertices_.push_back({p + axisX + axisY, Vec2(1.0f, 0.0f), b.color});
  vertices_.push_back({p + axisX - axisY, Vec2(1.0f, 1.0f), b.color});
  vertices_.push_back({p - axisX - axisY, Vec2(0.0f, 1.0f), b.color});
}

void BillboardPass::draw(Context& gl, const RenderFrame& f) {
  vertices_.clear();
  runs_.clear();
  uint32_t quads = 0;
  for (const BillboardBatch& batch : f.billboards) {
    if (batch.billboards.empty()) continue;
    const BlendMode blend = batch.blend == BlendMode::Additive ? BlendMode::Additive : BlendMode::Alpha;
    // Consecutive batches that look the same share one draw call.
    if (!runs_.empty() && runs_.back().texture == batch.texture && runs_.back().blend == blend) {
      runs_.back().quadCount += static_cast<uint32_t>(batch.billboards.size());
    } else {
      // quads still excludes this batch here, so it is the run's first quad. Batches of 3 and 2
      // that look the same, then 4 others, give runs (0, 5) and (5, 4).
      runs_.push_back({batch.texture, blend, quads, static_cast<uint32_t>(batch.billboards.size())});
    }
    for (const Billboard& b : batch.billboards) append(gl.frame, b);
    quads += static_cast<uint32_t>(batch.billboards.size());
  }
  if (runs_.empty()) return;
  gl.resources.ensureQuadIndices(quads);
  glBindVertexArray(vao_);
  ResourceCache::streamVertices(vbo_, vboBytes_, vertices_.data(), vertices_.size() * sizeof(Vertex));

  BillboardProgram& program = gl.programs.billboard;
  gl.state.useProgram(program.id);
  const EnvironmentData& env = f.environment;
  setMat4(program.viewProj, gl.frame.viewProj);
  setVec3(program.cameraPos, f.camera.position);
  setFloat(program.fogAmount, env.fogEnabled ? 1.0f : 0.0f);
  setVec3(program.fogColor, env.fogColor);
  setVec2(program.fogRange, fogRange(env));
  gl.state.setDepthTest(true);
  gl.state.setDepthWrite(false);
  // A streak's across axis can point against cameraRight, which reverses the quad's winding;
  // culling would drop it.
  gl.state.setCull(false);
  for (const Run& run : runs_) {
    gl.state.setBlend(run.blend);
    setFloat(program.softDot, run.texture ? 0.0f : 1.0f);
    setFloat(program.additive, run.blend == BlendMode::Additive ? 1.0f : 0.0f);
    gl.state.bindTexture(gl.texture(run.texture));
    const uint32_t count = run.quadCount * 6;
    // Six 4-byte indices per quad: a run starting at quad 5 begins at byte 120.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(run.firstQuad) * 6 * 4));
    gl.frame.countDraw(count);
  }
}

}  // namespace eng::gl

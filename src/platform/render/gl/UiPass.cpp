/*
 * Batches the frame's UI quads on the CPU, then streams them to the GPU in one upload and draws
 * them run by run. draw() sorts out which quads join which run while append() writes four vertices
 * for each one kept. Runs cover consecutive quads, so a first quad and a count are enough to find
 * their indices, and list order is preserved for blending.
 */
#include "platform/render/gl/UiPass.h"

#include <algorithm>
#include <cmath>

#include "platform/render/gl/Uniforms.h"

namespace eng::gl {

UiPass::~UiPass() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void UiPass::build(const ResourceCache& resources) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Recorded in the vertex array, as are the attribute pointers into vbo_, so draw() binds only
  // vao_.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, resources.quadIndexBuffer());
  attrib(0, 2, sizeof(Vertex), offsetof(Vertex, position));
  attrib(1, 2, sizeof(Vertex), offsetof(Vertex, uv));
  attrib(2, 4, sizeof(Vertex), offsetof(Vertex, color));
  attrib(3, 2, sizeof(Vertex), offsetof(Vertex, local));
  attrib(4, 4, sizeof(Vertex), offsetof(Vertex, params));
  glBindVertexArray(0);
}

void UiPass::append(const UiQuad& q) {
  const Vec2 half = (q.max - q.min) * 0.5f;
  // Limited to half the shorter side: a 100 x 20 quad asking for 30 gets 10. draw() has already
  // dropped empty quads, so the upper bound is positive.
  const float radius = std::clamp(q.cornerRadius, 0.0f, std::min(half.x, half.y));
  const float mode = q.texture == nullptr ? 0.0f : q.alphaTexture ? 2.0f : 1.0f;
  const Vec4 params(half, radius, mode);
  // Corners go around the quad from min, the order the shared indices must match. The first two
  // take color and the last two colorBottom, which makes the gradient.
  vertices_.push_back({q.min, q.uvMin, q.color, -half, params});
  vertices_.push_back(
      {Vec2(q.max.x, q.min.y), Vec2(q.uvMax.x, q.uvMin.y), q.color, Vec2(half.x, -half.y), params});
  vertices_.push_back({q.max, q.uvMax, q.colorBottom, half, params});
  vertices_.push_back(
      {Vec2(q.min.x, q.max.y), Vec2(q.uvMin.x, q.uvMax.y), q.colorBottom, Vec2(-half.x, half.y), params});
}

void UiPass::draw(Context& gl, const RenderFrame& f) {
  vertices_.clear();
  runs_.clear();
  uint32_t quads = 0;
  for (const UiQuad& q : f.ui) {
    // Skipped quads must not advance `quads`, which has to stay equal to vertices_.size() / 4.
    if (q.max.x <= q.min.x || q.max.y <= q.min.y) continue;
    if (q.color.a <= 0.0f && q.colorBottom.a <= 0.0f) continue;
    // Untextured quads join any run with the same clip: the shader ignores the texture for
    // them, so panels and text from one atlas interleave in a single draw.
    Run* run = runs_.empty() ? nullptr : &runs_.back();
    // Only the last run is tried, since joining an earlier one would change the blending order.
    // With equal clips, a panel, text from atlas A and another panel share one run; an image from
    // B starts the next.
    if (run && run->clip == q.clip && (q.texture == nullptr || run->texture == nullptr || run->texture == q.texture)) {
      if (q.texture) run->texture = q.texture;
      ++run->quadCount;
    } else {
      runs_.push_back({q.texture, q.clip, quads, 1});
    }
    append(q);
    ++quads;
  }
  if (runs_.empty()) return;
  gl.resources.ensureQuadIndices(quads);
  glBindVertexArray(vao_);
  ResourceCache::streamVertices(vbo_, vboBytes_, vertices_.data(), vertices_.size() * sizeof(Vertex));

  UiProgram& program = gl.programs.ui;
  gl.state.useProgram(program.id);
  setVec2(program.screen, Vec2(static_cast<float>(f.width), static_cast<float>(f.height)));
  gl.state.setDepthTest(false);
  gl.state.setDepthWrite(false);
  gl.state.setCull(false);
  gl.state.setBlend(BlendMode::Alpha);
  bool scissor = false;
  for (const Run& run : runs_) {
    // An all-zero clip means unclipped.
    const bool clipped = run.clip != Vec4(0.0f);
    if (clipped) {
      // Rounds outward to keep partly covered pixels: 10.5 to 20.2 becomes 10 to 21.
      const int x0 = static_cast<int>(std::floor(run.clip.x));
      const int y0 = static_cast<int>(std::floor(run.clip.y));
      const int x1 = static_cast<int>(std::ceil(run.clip.z));
      const int y1 = static_cast<int>(std::ceil(run.clip.w));
      // Leaves before touching GL, so `scissor` still matches the real state.
      if (x1 <= x0 || y1 <= y0) continue;  // nothing of it can show
      if (!scissor) glEnable(GL_SCISSOR_TEST);
      scissor = true;
      glScissor(x0, f.height - y1, x1 - x0, y1 - y0);  // GL counts rows from the bottom
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    gl.state.bindTexture(gl.texture(run.texture));
    const uint32_t count = run.quadCount * 6;
    // The offset is in bytes, six 4-byte indices per quad: a run starting at quad 3 begins at 72.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(run.firstQuad) * 6 * 4));
    gl.frame.countDraw(count);
  }
  // The scissor test is outside StateCache and would also limit later clears.
  if (scissor) glDisable(GL_SCISSOR_TEST);
}

}  // namespace eng::gl

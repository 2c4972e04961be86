// Camera-facing quads of the particle systems and flares, streamed each frame into one
// vertex buffer; consecutive batches with the same texture and blend share a draw call.
// Billboard::stretch is read as a world-space vector; its part across the view lengthens the
// quad along it (rain streaks). A batch without a texture draws soft round dots.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "platform/render/gl/Context.h"

namespace eng::gl {

class BillboardPass {
 public:
  BillboardPass() = default;
  BillboardPass(const BillboardPass&) = delete;
  BillboardPass& operator=(const BillboardPass&) = delete;
  ~BillboardPass();

  // After the resource cache: the vertex array takes its quad index buffer.
  void build(const ResourceCache& resources);
  void draw(Context& gl, const RenderFrame& f);

 private:
  struct Vertex {
    Vec3 position;
    Vec2 uv;
    Vec4 color;
  };
  struct Run {
    const Texture* texture;
    BlendMode blend;
    uint32_t firstQuad, quadCount;
  };
  void append(const FrameContext& frame, const Billboard& b);

  GLuint vao_ = 0, vbo_ = 0;
  size_t vboBytes_ = 0;
  std::vector<Vertex> vertices_;  // reused, so a warmed-up frame allocates nothing
  std::vector<Run> runs_;
};

}  // namespace eng::gl

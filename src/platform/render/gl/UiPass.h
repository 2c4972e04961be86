// UI quads in list order over the whole window: rounded corners by a signed distance, a
// vertical gradient, a texture or a coverage atlas (text), and a clip rectangle. Quads are
// streamed into one vertex buffer; a run of quads with the same clip and texture is one draw
// call, and untextured quads join any run (the shader ignores the texture for them).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "platform/render/gl/Context.h"

namespace eng::gl {

class UiPass {
 public:
  UiPass() = default;
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;
  ~UiPass();

  // After the resource cache: the vertex array takes its quad index buffer.
  void build(const ResourceCache& resources);
  void draw(Context& gl, const RenderFrame& f);

 private:
  struct Vertex {
    Vec2 position;
    Vec2 uv;
    Vec4 color;
    Vec2 local;
    Vec4 params;
  };
  struct Run {
    const Texture* texture;  // nullptr: none of the quads so far is textured
    Vec4 clip;
    uint32_t firstQuad, quadCount;
  };
  void append(const UiQuad& q);

  GLuint vao_ = 0, vbo_ = 0;
  size_t vboBytes_ = 0;
  std::vector<Vertex> vertices_;  // reused, so a warmed-up frame allocates nothing
  std::vector<Run> runs_;
};

}  // namespace eng::gl

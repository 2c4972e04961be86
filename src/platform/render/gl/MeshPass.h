// The opaque and transparent passes: the frame's draw items, uploaded if needed, culled
// against the frustum, given the lights that reach them and a program variant, then drawn.
//
// Opaque items are sorted by program variant, material and light count, then front to back
// (early depth rejection); transparent ones keep the builder's back-to-front order, blend
// even opaque materials and write no depth. With per-vertex lighting on, lit items without
// reflections whose mesh is fine enough take the VERTEX_LIT variant. A black material with
// no highlights (the lamp pools: emission only) gets no lights.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/RenderBackend.h"
#include "platform/render/gl/Context.h"
#include "platform/render/gl/Lights.h"

namespace eng::gl {

class MeshPass {
 public:
  // Triangles between flushes when the frame flushes in mid-pass.
  static constexpr uint32_t kFlushTriangles = 6000;

  // The frame's lights; `flushMidFrame`: flush the opaque pass every kFlushTriangles.
  void beginFrame(const RenderFrame& f, const RenderQuality& quality, bool flushMidFrame);
  void drawOpaque(Context& gl, const RenderFrame& f);
  void drawTransparent(Context& gl, const RenderFrame& f);

 private:
  // A visible item, prepared once per frame: mesh uploaded, lights picked.
  struct Prepared {
    uint64_t key;   // feature variant, material, light bucket
    float depth;    // front to back within a key (early depth rejection)
    uint32_t index;
    uint32_t first, count;  // index range
    int lightMask;
    int program;            // mesh program slot
    GpuMesh* mesh;
  };

  // Uploads the item's mesh if needed, culls it against the frustum and picks its lights.
  // False when there is nothing to draw.
  bool prepare(Context& gl, const DrawItem& item, uint32_t index, Prepared& out);
  // Draws the prepared items of `items` in order; `transparent` blends even opaque materials.
  void drawPrepared(Context& gl, const std::vector<DrawItem>& items, bool transparent);
  void loadFrameUniforms(Context& gl, MeshProgram& p);
  void loadMaterialUniforms(Context& gl, MeshProgram& p, const Material& m);
  // Loads the lights of `mask` into the program's arrays, packed from index 0; the slots
  // past them up to the program's count get a light that reaches nothing.
  void loadLights(MeshProgram& p, int mask, int slots);

  FrameLights lights_;
  bool vertexLighting_ = false;
  bool flushMidFrame_ = false;
  uint32_t trianglesSinceFlush_ = 0;
  std::vector<Prepared> prepared_;  // reused, so a warmed-up frame allocates nothing
};

}  // namespace eng::gl

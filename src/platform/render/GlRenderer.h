// OpenGL 3.3 core / OpenGL ES 3.0 render backend. Draws a RenderFrame in this order: opaque
// items (sorted by material, then front to back), the sky behind them, transparent items in
// the given order, billboard batches, then UI quads in list order.
//
// Conventions:
// - Lighting is per pixel (per vertex on fine meshes with RenderQuality::vertexLighting): ambient, the
//   sun, and up to kMaxLights point or spot lights per frame (directional ones first, then
//   those reaching closest to the camera), of which each item gets only those whose range
//   touches its bounding sphere. A black material without highlights gets none.
// - On a software rasteriser the opaque pass is flushed every few thousand triangles, so its
//   raster threads work while this thread still processes vertices (RenderQuality::midFrameFlush).
// - A render scale below 1 draws the 3D part into an offscreen target of that share of the
//   window's size and scales it up before the UI; fill rate is what costs on software
//   rasterisers, so this is the setting that buys the most time there.
// - Billboard::stretch is read as a world-space vector (x, y, 0); its part across the view
//   lengthens the quad along it (rain streaks). Billboards and lit items take the fog.
// - Unlit materials get neither lighting nor fog. Emission is added after lighting, scaled by
//   floats["_EmissionFactor"] (1 when absent), before the fog.
// - Texture rows are uploaded as stored: v = 0 is the first row of Texture::rgba (the top of a
//   decoded image); UiQuad::uvMin goes to the quad's top-left corner.
// - Front faces wind counter-clockwise on screen. A view or projection that mirrors the image
//   (the game camera mirrors X) is detected from the sign of the combined matrix's determinant
//   and the front-face rule flipped with it, so meshes keep their outward faces.
// - GPU copies of meshes and textures are keyed by address, identity (renderId) and version;
//   copies unused for kEvictFrames frames are released.
// - Needs a current GL context for its whole life: destroy it before the window.
#pragma once

#include <memory>
#include <string>

#include "platform/render/RenderBackend.h"

namespace eng {

class GlRenderer final : public RenderBackend {
 public:
  static constexpr int kMaxLights = 8;       // point and spot lights per frame
  static constexpr int kEvictFrames = 600;   // about ten seconds at 60 fps

  // Builds the shaders for the current context. nullptr and *error when they do not build
  // (the compiler's log goes to eng::log::error).
  static std::unique_ptr<GlRenderer> create(std::string* error);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void render(const RenderFrame& frame) override;
  bool drawsFrames() const override { return true; }
  RenderStats lastStats() const override;
  bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
  void forget(const Mesh* mesh) override;
  void forget(const Texture* texture) override;
  void setQuality(const RenderQuality& quality) override;
  RenderQuality quality() const override;
  const char* name() const override { return "gl"; }

  // GPU copies currently held (diagnostics and tests).
  size_t cachedMeshCount() const;
  size_t cachedTextureCount() const;

  struct Impl;

 private:
  GlRenderer();
  std::unique_ptr<Impl> impl_;
};

namespace gl {
// Compiles and links a program from stage bodies; the #version line (and the precision lines
// on GLES) for the current context are prepended. On failure returns 0 and logs the stage,
// `name` and the compiler or linker log through eng::log::error.
unsigned buildProgram(const std::string& name, const std::string& vertexBody,
                      const std::string& fragmentBody);
}  // namespace gl

}  // namespace eng

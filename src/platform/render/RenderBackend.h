// The narrow interface between the scene's frame builder and whatever draws the frame:
// GlRenderer with a window, NullRenderer headless.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/RenderTypes.h"

namespace eng {

// How much a frame may cost: what a graphics-quality preset changes in the drawing. Every
// backend takes it; one that draws nothing keeps it for the asking.
struct RenderQuality {
  // Share of the window's resolution the 3D part of the frame is drawn at (0.25 to 1), then
  // scaled up; the UI stays at full resolution.
  float renderScale = 1.0f;
  // Light evaluated per vertex instead of per pixel where the mesh is fine enough for it.
  bool vertexLighting = false;
  // Queued work flushed every few thousand triangles of the opaque pass, so a software
  // rasteriser's threads fill pixels while the rest of the frame is still set up. Auto: on a
  // software rasteriser only (on a tiling GPU a mid-frame flush costs a tile store and reload).
  enum class Flush : uint8_t { Auto, Off, On };
  Flush midFrameFlush = Flush::Auto;

  bool operator==(const RenderQuality&) const = default;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;

  // Draws the whole frame (sky, opaque, transparent, billboards, UI) into the current
  // drawable of frame.width x frame.height pixels. The caller swaps afterwards.
  virtual void render(const RenderFrame& frame) = 0;
  // False for a backend that draws nothing: its caller need not build frames for it.
  virtual bool drawsFrames() const = 0;
  // Draw calls and triangles of the last render().
  virtual RenderStats lastStats() const = 0;
  // The last rendered frame as RGBA rows from the top, alpha 255. Call between render() and
  // the swap (a swapped buffer's contents are undefined). False when there is nothing to read.
  virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
  // Releases GPU copies now, e.g. when a mesh or texture is about to be freed. Unused copies
  // are also dropped by themselves after a while.
  virtual void forget(const Mesh* mesh) = 0;
  virtual void forget(const Texture* texture) = 0;
  // Takes effect from the next render(); out-of-range values are clamped (a render scale
  // that is not a number counts as 1).
  virtual void setQuality(const RenderQuality& quality) = 0;
  virtual RenderQuality quality() const = 0;
  // Short name for logs ("gl", "null").
  virtual const char* name() const = 0;
};

// The quality as a backend keeps it: the render scale clamped to 0.25..1.
RenderQuality clampedQuality(const RenderQuality& quality);

}  // namespace eng

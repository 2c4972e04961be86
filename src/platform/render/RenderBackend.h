// The narrow interface between the scene's frame builder and whatever draws the frame:
// GlRenderer with a window, NullRenderer headless.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/RenderTypes.h"

namespace eng {

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;

  // Draws the whole frame (sky, opaque, transparent, billboards, UI) into the current
  // drawable of frame.width x frame.height pixels. The caller swaps afterwards.
  virtual void render(const RenderFrame& frame) = 0;
  // Draw calls and triangles of the last render().
  virtual RenderStats lastStats() const = 0;
  // The last rendered frame as RGBA rows from the top, alpha 255. Call between render() and
  // the swap (a swapped buffer's contents are undefined). False when there is nothing to read.
  virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
  // Releases GPU copies now, e.g. when a mesh or texture is about to be freed. Unused copies
  // are also dropped by themselves after a while.
  virtual void forget(const Mesh* mesh) = 0;
  virtual void forget(const Texture* texture) = 0;
  // Short name for logs ("gl", "null").
  virtual const char* name() const = 0;
};

}  // namespace eng

/*
 * Counts the frames it is given, draws none and reports no pixels to read.
 */
#include "platform/render/NullRenderer.h"

namespace eng {

void NullRenderer::render(const RenderFrame&) { ++frames_; }

bool NullRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  rgba.clear();
  width = 0;
  height = 0;
  return false;
}

}  // namespace eng

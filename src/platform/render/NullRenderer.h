// Headless render backend: accepts every frame and draws nothing, so the scene's render
// code path runs unchanged without a window.
#pragma once

#include "platform/render/RenderBackend.h"

namespace eng {

class NullRenderer final : public RenderBackend {
 public:
  void render(const RenderFrame& frame) override;
  RenderStats lastStats() const override { return {}; }
  bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
  void forget(const Mesh*) override {}
  void forget(const Texture*) override {}
  const char* name() const override { return "null"; }

  // Frames handed over so far (headless runs report it).
  uint64_t framesRendered() const { return frames_; }

 private:
  uint64_t frames_ = 0;
};

}  // namespace eng

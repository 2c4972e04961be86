// Headless render backend: accepts every frame and draws nothing; the settings and queries
// of the interface work as they do with a window, so a headless run takes the same path
// through the main loop.
#pragma once

#include "platform/render/RenderBackend.h"

namespace eng {

class NullRenderer final : public RenderBackend {
 public:
  void render(const RenderFrame& frame) override;
  bool drawsFrames() const override { return false; }
  RenderStats lastStats() const override { return {}; }
  bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
  void forget(const Mesh*) override {}
  void forget(const Texture*) override {}
  void setQuality(const RenderQuality& quality) override { quality_ = clampedQuality(quality); }
  RenderQuality quality() const override { return quality_; }
  const char* name() const override { return "null"; }

  // Frames handed over so far.
  uint64_t framesRendered() const { return frames_; }

 private:
  uint64_t frames_ = 0;
  RenderQuality quality_;
};

}  // namespace eng

// The frame in passes; each pass lives in gl/ with what it owns: the shader sources
// (gl/Shaders), the programs (gl/Programs), the GPU copies of meshes and textures
// (gl/Resources), opaque and transparent meshes with their lights (gl/MeshPass, gl/Lights),
// the sky (gl/SkyPass), particles and flares (gl/BillboardPass), the UI (gl/UiPass) and the
// reduced-resolution target (gl/ScaledTarget).
#include "platform/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/gl/BillboardPass.h"
#include "platform/render/gl/Context.h"
#include "platform/render/gl/MeshPass.h"
#include "platform/render/gl/ScaledTarget.h"
#include "platform/render/gl/SkyPass.h"
#include "platform/render/gl/UiPass.h"

namespace eng {

struct GlRenderer::Impl {
  gl::Context gl;
  gl::MeshPass meshes;
  gl::SkyPass sky;
  gl::BillboardPass billboards;
  gl::UiPass ui;
  gl::ScaledTarget scaled;

  RenderQuality quality;
  // A software rasteriser (llvmpipe) only starts on the pixels of queued work when it is
  // flushed, and processes vertices on this thread: flushing in mid-pass lets its raster
  // threads fill the opaque pass while the rest is still being set up. (On tiling GPUs a
  // flush in mid-frame can cost a tile store and reload, so by default only there.)
  bool softwareRasterizer = false;
  int width = 0, height = 0;
  bool rendered = false;
  std::vector<uint8_t> rowScratch;

  bool build(std::string* error) {
    const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string gpu = rendererName ? rendererName : "";
    softwareRasterizer = gpu.find("llvmpipe") != std::string::npos || gpu.find("softpipe") != std::string::npos ||
                         gpu.find("SwiftShader") != std::string::npos;
    if (!gl.programs.build(gl.state, error)) return false;
    scaled.build();
    gl.resources.build();
    sky.build();
    billboards.build(gl.resources);
    ui.build(gl.resources);
    return true;
  }

  void render(const RenderFrame& f) {
    gl::FrameContext& frame = gl.frame;
    frame.stats = {};
    if (f.width <= 0 || f.height <= 0) {
      rendered = false;
      return;
    }
    ++frame.index;
    const bool flushMidFrame = quality.midFrameFlush == RenderQuality::Flush::On ||
                               (quality.midFrameFlush == RenderQuality::Flush::Auto && softwareRasterizer);
    frame.frame = &f;
    width = f.width;
    height = f.height;
    gl.state.reset();  // someone else may have touched GL state between frames
    const int sw = std::max(1, static_cast<int>(std::lround(width * quality.renderScale)));
    const int sh = std::max(1, static_cast<int>(std::lround(height * quality.renderScale)));
    const bool reduced = (sw < width || sh < height) && scaled.bind(sw, sh);
    if (reduced) {
      glViewport(0, 0, sw, sh);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, width, height);
    }
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    gl.state.depthWriteWasSet(true);
    glActiveTexture(GL_TEXTURE0);
    glDepthFunc(GL_LESS);
    glCullFace(GL_BACK);

    const Vec3 clear = f.environment.skyEnabled ? f.environment.skyHorizon : Vec3(f.camera.clearColor);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    // The sky covers every pixel the scene leaves, so only the depth needs clearing then.
    glClear(f.environment.skyEnabled ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    frame.setupCamera(f.camera);
    meshes.beginFrame(f, quality, flushMidFrame);
    meshes.drawOpaque(gl, f);
    sky.draw(gl, f);
    meshes.drawTransparent(gl, f);
    billboards.draw(gl, f);
    if (reduced) scaled.present(gl, width, height);
    ui.draw(gl, f);

    glBindVertexArray(0);
    gl.state.setDepthWrite(true);
    gl.resources.evict(frame.index, gl.state);
    frame.frame = nullptr;
    rendered = true;
  }

  bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
    if (!rendered) return false;
    w = width;
    h = height;
    const size_t row = static_cast<size_t>(w) * 4;
    rgba.resize(row * static_cast<size_t>(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL returns the bottom row first.
    rowScratch.resize(row);
    for (int y = 0; y < h / 2; ++y) {
      uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
      uint8_t* b = rgba.data() + static_cast<size_t>(h - 1 - y) * row;
      std::memcpy(rowScratch.data(), a, row);
      std::memcpy(a, b, row);
      std::memcpy(b, rowScratch.data(), row);
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
  }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::create(std::string* error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!r->impl_->build(error)) return nullptr;
  return r;
}

void GlRenderer::render(const RenderFrame& frame) { impl_->render(frame); }
RenderStats GlRenderer::lastStats() const { return impl_->gl.frame.stats; }
bool GlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  return impl_->readPixels(rgba, width, height);
}

void GlRenderer::forget(const Mesh* mesh) { impl_->gl.resources.forget(mesh); }
void GlRenderer::forget(const Texture* texture) { impl_->gl.resources.forget(texture, impl_->gl.state); }

void GlRenderer::setQuality(const RenderQuality& quality) { impl_->quality = clampedQuality(quality); }
RenderQuality GlRenderer::quality() const { return impl_->quality; }

size_t GlRenderer::cachedMeshCount() const { return impl_->gl.resources.meshCount(); }
size_t GlRenderer::cachedTextureCount() const { return impl_->gl.resources.textureCount(); }

}  // namespace eng

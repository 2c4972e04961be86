// GPU copies of meshes and textures, keyed by address, identity (renderId) and version, and
// released when unused for GlRenderer::kEvictFrames frames; the white texture that stands in
// for none; the quad index buffer and the streamed vertex buffers of billboards and UI.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/RenderTypes.h"
#include "platform/render/gl/State.h"

namespace eng::gl {

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint64_t id = 0, version = 0;
  size_t vboBytes = 0, iboBytes = 0;
  uint32_t indexCount = 0;
  Vec3 center{0.0f};  // bounding sphere in mesh space, from the uploaded vertices
  float radius = 0.0f;
  float longestEdge = 0.0f;  // of any triangle, mesh space: too coarse for per-vertex light?
  uint64_t lastUsed = 0;
};

class ResourceCache {
 public:
  ResourceCache() = default;
  ResourceCache(const ResourceCache&) = delete;
  ResourceCache& operator=(const ResourceCache&) = delete;
  ~ResourceCache();

  // The white texture and the (empty) quad index buffer.
  void build();

  // The mesh's GPU copy, uploaded now if it is new or has changed; `frame` marks it used.
  GpuMesh* mesh(const Mesh& mesh, uint64_t frame);
  // The texture's GPU name (the white texture for none), uploaded now if needed; an upload
  // leaves it bound.
  GLuint texture(const Texture* tex, uint64_t frame, StateCache& state);
  // Drops copies nobody drew for kEvictFrames frames (checked every 64 frames).
  void evict(uint64_t frame, StateCache& state);
  void forget(const Mesh* mesh);
  void forget(const Texture* tex, StateCache& state);
  size_t meshCount() const { return meshes_.size(); }
  size_t textureCount() const { return textures_.size(); }

  // Quad index buffer (two triangles per four vertices) shared by billboards and UI; grown
  // to cover `quads`.
  GLuint quadIndexBuffer() const { return quadIndexBuffer_; }
  void ensureQuadIndices(uint32_t quads);
  // Streams `bytes` into a dynamic vertex buffer, growing it by doubling.
  static void streamVertices(GLuint vbo, size_t& capacity, const void* data, size_t bytes);

 private:
  struct GpuTexture {
    GLuint tex = 0;
    uint64_t id = 0, version = 0;
    uint64_t lastUsed = 0;
  };
  static void release(GpuMesh& gm);

  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<const Texture*, GpuTexture> textures_;
  std::unordered_set<const Texture*> reportedTextures_;  // bad textures already logged
  GLuint whiteTexture_ = 0;
  GLuint quadIndexBuffer_ = 0;
  uint32_t quadIndexCapacity_ = 0;  // quads the index buffer covers
  std::vector<uint32_t> quadIndices_;
};

}  // namespace eng::gl

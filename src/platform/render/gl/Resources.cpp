/*
 * Uploads meshes and textures to GL objects when they are first requested, and again when their
 * identity or version changes; later requests get the same objects back. Each request stamps its
 * entry with the frame number, which evict() compares to find stale entries, while forget()
 * deletes one at once. The GL context must be current for all of this, the destructor included.
 * build() has to run before a null texture is requested or the quad indices are grown, since both
 * rely on objects it creates.
 */
#include "platform/render/gl/Resources.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/gl/Uniforms.h"

namespace eng::gl {

ResourceCache::~ResourceCache() {
  for (auto& [mesh, gm] : meshes_) release(gm);
  for (auto& [tex, gt] : textures_) glDeleteTextures(1, &gt.tex);
  if (quadIndexBuffer_) glDeleteBuffers(1, &quadIndexBuffer_);
  if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
}

// Deletes the GL names but leaves them in the struct, so the map entry must be erased right
// afterwards, as evict() and forget() do.
void ResourceCache::release(GpuMesh& gm) {
  glDeleteVertexArrays(1, &gm.vao);
  GLuint buffers[2] = {gm.vbo, gm.ibo};
  glDeleteBuffers(2, buffers);
}

void ResourceCache::build() {
  glGenBuffers(1, &quadIndexBuffer_);
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minification filter expects mipmaps, and a texture without them would be
  // incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuMesh* ResourceCache::mesh(const Mesh& mesh, uint64_t frame) {
  // An unseen mesh gets a zeroed entry here, and a zero vao marks it as never uploaded. The
  // returned pointer survives later insertions, because unordered_map does not move its elements,
  // but not the erasure of this entry by evict() or forget().
  GpuMesh& gm = meshes_[&mesh];
  gm.lastUsed = frame;
  // The address alone is not enough: a new mesh may be allocated where a destroyed one was and
  // carry the same version number.
  if (gm.vao && gm.id == mesh.renderId.value() && gm.version == mesh.version) return &gm;

  if (!gm.vao) {
    glGenVertexArrays(1, &gm.vao);
    glGenBuffers(1, &gm.vbo);
    glGenBuffers(1, &gm.ibo);
    glBindVertexArray(gm.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.ibo);
    attrib(0, 3, sizeof(Vertex), offsetof(Vertex, position));
    attrib(1, 3, sizeof(Vertex), offsetof(Vertex, normal));
    attrib(2, 4, sizeof(Vertex), offsetof(Vertex, color));
    attrib(3, 2, sizeof(Vertex), offsetof(Vertex, uv));
  } else {
    // The element buffer bind further down is stored in whichever VAO is bound, so this mesh's own
    // must be current first.
    glBindVertexArray(gm.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
  }
  gm.id = mesh.renderId.value();
  gm.version = mesh.version;

  // Indices past the vertex array would read out of bounds on some drivers: drop the
  // faulty triangles and say so once per upload.
  const uint32_t vertexCount = static_cast<uint32_t>(mesh.vertices.size());
  size_t badIndex = 0;
  for (uint32_t i : mesh.indices)
    if (i >= vertexCount) ++badIndex;
  // One bad index zeroes the count for the whole mesh, which also keeps the edge loop below from
  // reading past the vertices. Otherwise an incomplete last triangle is cut off: 8 indices give 6.
  gm.indexCount = badIndex ? 0 : static_cast<uint32_t>(mesh.indices.size() / 3 * 3);
  if (badIndex)
    log::warn("render: mesh '" + mesh.name + "' has " + std::to_string(badIndex) +
              " indices past its " + std::to_string(vertexCount) + " vertices; not drawn");

  const size_t vbytes = mesh.vertices.size() * sizeof(Vertex);
  const size_t ibytes = mesh.indices.size() * sizeof(uint32_t);
  const GLenum usage = mesh.dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  // vboBytes is the size of the storage, not of the last upload, so a dynamic mesh can shrink and
  // grow within it: after 100 vertices, uploads of 60 and then 90 both reuse the buffer.
  if (mesh.dynamic && vbytes <= gm.vboBytes && vbytes > 0) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), mesh.vertices.data());
  } else {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), mesh.vertices.data(), usage);
    gm.vboBytes = vbytes;
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.ibo);
  if (mesh.dynamic && ibytes <= gm.iboBytes && ibytes > 0) {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), mesh.indices.data());
  } else {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), mesh.indices.data(), usage);
    gm.iboBytes = ibytes;
  }

  // Bounding sphere from the data itself: Mesh::bounds may not have been recalculated.
  if (!mesh.vertices.empty()) {
    Vec3 lo = mesh.vertices[0].position, hi = lo;
    for (const Vertex& v : mesh.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    // The sphere encloses the bounding box, so it holds every vertex but is not the tightest fit:
    // a 2 x 4 x 4 box has a diagonal of 6 and gives radius 3.
    gm.center = (lo + hi) * 0.5f;
    gm.radius = glm::length(hi - lo) * 0.5f;
  } else {
    gm.center = Vec3(0.0f);
    gm.radius = 0.0f;
  }
  // Squared lengths are compared so that one square root at the end is enough. With no triangles
  // to draw the result stays 0.
  float longest2 = 0.0f;
  for (size_t t = 0; t + 2 < gm.indexCount; t += 3) {
    const Vec3& a = mesh.vertices[mesh.indices[t]].position;
    const Vec3& b = mesh.vertices[mesh.indices[t + 1]].position;
    const Vec3& c = mesh.vertices[mesh.indices[t + 2]].position;
    longest2 = std::max({longest2, glm::dot(b - a, b - a), glm::dot(c - b, c - b), glm::dot(a - c, a - c)});
  }
  gm.longestEdge = std::sqrt(longest2);
  return &gm;
}

GLuint ResourceCache::texture(const Texture* tex, uint64_t frame, StateCache& state) {
  if (!tex) return whiteTexture_;
  GpuTexture& gt = textures_[tex];
  gt.lastUsed = frame;
  if (gt.tex && gt.id == tex->renderId.value() && gt.version == tex->version) return gt.tex;
  // Recorded before the data is checked, so a bad texture is replaced by white once and then found
  // as a normal hit until its version changes.
  gt.id = tex->renderId.value();
  gt.version = tex->version;
  if (!gt.tex) glGenTextures(1, &gt.tex);
  glBindTexture(GL_TEXTURE_2D, gt.tex);
  // The bind above bypassed the state cache, which has to be told which texture is now bound.
  state.textureWasBound(gt.tex);

  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // The sizes are tested for being positive before the casts to size_t, and the product is formed
  // in size_t so that it cannot overflow int. A 2 x 2 texture needs exactly 16 bytes.
  const bool valid = tex->width > 0 && tex->height > 0 && tex->width <= maxSize && tex->height <= maxSize &&
                     tex->rgba.size() == static_cast<size_t>(tex->width) * static_cast<size_t>(tex->height) * 4;
  if (!valid) {
    if (reportedTextures_.insert(tex).second)
      log::warn("render: texture '" + tex->name + "' is " + std::to_string(tex->width) + " x " +
                std::to_string(tex->height) + " with " + std::to_string(tex->rgba.size()) +
                " bytes; drawn white");
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return gt.tex;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width, tex->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               tex->rgba.data());
  const GLint wrap = tex->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  GLint minFilter = tex->linear ? GL_LINEAR : GL_NEAREST;
  if (tex->mipmaps) {
    // The smaller levels are computed from level 0, so this has to follow the upload.
    glGenerateMipmap(GL_TEXTURE_2D);
    minFilter = tex->linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, tex->linear ? GL_LINEAR : GL_NEAREST);
  return gt.tex;
}

void ResourceCache::evict(uint64_t frame, StateCache& state) {
  if (frame % 64 != 0) return;
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // Adding to lastUsed, rather than subtracting from frame, avoids unsigned wrap-around during
    // the first frames.
    if (it->second.lastUsed + GlRenderer::kEvictFrames < frame) {
      release(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.lastUsed + GlRenderer::kEvictFrames < frame) {
      // GL may hand a deleted name out again, so the state cache is told before the name goes.
      state.textureDeleted(it->second.tex);
      glDeleteTextures(1, &it->second.tex);
      reportedTextures_.erase(it->first);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void ResourceCache::forget(const Mesh* mesh) {
  auto it = meshes_.find(mesh);
  if (it == meshes_.end()) return;
  release(it->second);
  meshes_.erase(it);
}

void ResourceCache::forget(const Texture* tex, StateCache& state) {
  auto it = textures_.find(tex);
  if (it == textures_.end()) return;
  state.textureDeleted(it->second.tex);
  glDeleteTextures(1, &it->second.tex);
  reportedTextures_.erase(tex);
  textures_.erase(it);
}

void ResourceCache::ensureQuadIndices(uint32_t quads) {
  if (quads <= quadIndexCapacity_) return;
  // Capacity starts at 256 quads and doubles: a request for 300 gives 512 quads, or 3072 indices.
  // Quad 1 becomes 4, 5, 6 and 4, 6, 7, so its four vertices must be given in order around the
  // edge.
  uint32_t cap = std::max<uint32_t>(256, quadIndexCapacity_);
  while (cap < quads) cap *= 2;
  quadIndices_.resize(static_cast<size_t>(cap) * 6);
  for (uint32_t q = 0; q < cap; ++q) {
    uint32_t* i = &quadIndices_[static_cast<size_t>(q) * 6];
    const uint32_t v = q * 4;
    i[0] = v;
    i[1] = v + 1;
    i[2] = v + 2;
    i[3] = v;
    i[4] = v + 2;
    i[5] = v + 3;
  }
  // Through the copy target: the element binding belongs to whichever VAO is bound.
  glBindBuffer(GL_COPY_WRITE_BUFFER, quadIndexBuffer_);
  // The storage is replaced but the buffer name stays, so VAOs that refer to it see the longer
  // list.
  glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(quadIndices_.size() * sizeof(uint32_t)),
               quadIndices_.data(), GL_STATIC_DRAW);
  quadIndexCapacity_ = cap;
}

void ResourceCache::streamVertices(GLuint vbo, size_t& capacity, const void* data, size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  if (bytes > capacity) {
    // The capacity belongs to the caller and must stay paired with its buffer. It starts at 16 KiB
    // and doubles: 40000 bytes lead to 65536.
    size_t cap = std::max<size_t>(capacity, 16 * 1024);
    while (cap < bytes) cap *= 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cap), nullptr, GL_STREAM_DRAW);
    capacity = cap;
  } else {
    // Orphan the old storage so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace eng::gl

/*
 * Takes draw items from culling to GL calls. prepare turns an item into a Prepared record holding
 * its index range, light mask, program slot and sort key, and drawPrepared walks those records and
 * sets only the state that differs from what is loaded. Both passes share prepared_, so each
 * clears it before filling it. beginFrame must come before either pass, since it selects the
 * lights the masks refer to, and gl.frame must already hold the frame and its camera.
 */
#include "platform/render/gl/MeshPass.h"

#include <algorithm>
#include <bit>

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/render/gl/Uniforms.h"

namespace eng::gl {
namespace {

const std::string kEmissionFactor = "_EmissionFactor";

// The fallback is static so that its address stays the same: materials are compared by address
// when sorting and when skipping uniform loads.
const Material& materialOf(const DrawItem& item) {
  static const Material fallback;
  return item.material ? *item.material : fallback;
}

}  // namespace

void MeshPass::beginFrame(const RenderFrame& f, const RenderQuality& quality, bool flushMidFrame) {
  vertexLighting_ = quality.vertexLighting;
  flushMidFrame_ = flushMidFrame;
  trianglesSinceFlush_ = 0;
  lights_.select(f);
}

void MeshPass::loadFrameUniforms(Context& gl, MeshProgram& p) {
  // Uniform values stay with their program, so one load per program and frame is enough.
  if (p.frameStamp == gl.frame.index) return;
  p.frameStamp = gl.frame.index;
  const RenderFrame& f = *gl.frame.frame;
  const EnvironmentData& env = f.environment;
  setMat4(p.viewProj, gl.frame.viewProj);
  setVec3(p.cameraPos, f.camera.position);
  setVec3(p.cameraRight, gl.frame.cameraRight);
  setVec3(p.ambient, env.ambient);
  setVec3(p.sunDir, safeNormalize(env.sunDirection, Vec3(0, -1, 0)));
  setVec3(p.sunColor, env.sunColor * env.sunIntensity);
  setVec3(p.fogColor, env.fogColor);
  setVec2(p.fogRange, fogRange(env));
  setVec3(p.skyTop, env.skyTop);
  setVec3(p.skyHorizon, env.skyHorizon);
  setVec3(p.skyBottom, env.skyBottom);
  setFloat(p.flash, std::clamp(env.flash, 0.0f, 1.0f));
  // Light masks refer to this frame's selection and a material may have changed since the last
  // one, so both must be loaded again. -1 makes even an empty mask count as new.
  p.loadedLights = -1;
  p.loadedMaterial = nullptr;
}

void MeshPass::loadLights(MeshProgram& p, int mask, int slots) {
  if (p.loadedLights == mask || slots == 0) return;
  p.loadedLights = mask;
  const FrameLights::Packed packed = lights_.pack(mask, slots);
  glUniform4fv(p.lightPos, slots, glm::value_ptr(packed.position[0]));
  glUniform4fv(p.lightColor, slots, glm::value_ptr(packed.color[0]));
  glUniform4fv(p.lightSpot, slots, glm::value_ptr(packed.spot[0]));
}

void MeshPass::loadMaterialUniforms(Context& gl, MeshProgram& p, const Material& m) {
  // Identity is the address, so a material must not change while the frame is being drawn.
  if (p.loadedMaterial == &m) return;
  p.loadedMaterial = &m;
  setVec4(p.color, m.color);
  setVec4(p.uvTransform, Vec4(m.textureOffset, m.textureScale));
  setVec3(p.emission, m.emission * m.getFloat(kEmissionFactor, 1.0f));
  setVec2(p.specular, Vec2(std::max(m.specular, 0.0f), std::max(m.shininess, 1.0f)));
  setFloat(p.reflectivity, std::clamp(m.reflectivity, 0.0f, 1.0f));
  setFloat(p.fogAmount, m.fog && gl.frame.frame->environment.fogEnabled ? 1.0f : 0.0f);
  setFloat(p.additive, m.blend == BlendMode::Additive ? 1.0f : 0.0f);
  setFloat(p.twoSided, m.doubleSided ? 1.0f : 0.0f);
}

// Writes to out only when it returns true. An index count of 0 means the whole mesh.
bool MeshPass::prepare(Context& gl, const DrawItem& item, uint32_t index, Prepared& out) {
  if (!item.mesh || item.mesh->indices.empty()) return false;
  GpuMesh* gm = gl.resources.mesh(*item.mesh, gl.frame.index);
  uint32_t first = item.firstIndex, count = item.indexCount;
  if (count == 0) {
    first = 0;
    count = gm->indexCount;
  }
  if (first >= gm->indexCount) return false;
  // Cuts the range to the mesh and to whole triangles: first 6 and count 10 in a 12-index mesh
  // leave 6, and a count of 5 leaves 3.
  count = std::min(count, gm->indexCount - first) / 3 * 3;
  if (count == 0) return false;

  const Vec3 center = Vec3(item.model * Vec4(gm->center, 1.0f));
  // The columns' lengths are the scales of the axes. The largest one keeps the sphere big enough
  // under uneven scaling: (1, 3, 1) turns radius 2 into 6.
  const float scale = std::max({glm::length(Vec3(item.model[0])), glm::length(Vec3(item.model[1])),
                                glm::length(Vec3(item.model[2]))});
  const float radius = gm->radius * scale;
  if (!gl.frame.sphereVisible(center, radius)) return false;

  const Vec3 cameraPos = gl.frame.frame->camera.position;
  const Material& m = materialOf(item);
  int features = variant::forMaterial(m);
  // A black material with no highlights (the lamp pools: emission only) reflects nothing of
  // the lights, so none are evaluated for it.
  const bool reflectsLight = m.color.r > 0.0f || m.color.g > 0.0f || m.color.b > 0.0f || m.specular > 0.0f ||
                             m.reflectivity > 0.0f;
  const int mask = features & variant::kUnlitBit || !reflectsLight
                       ? 0
                       : lights_.maskFor(center, radius, m.reflectivity > 0.0f);
  if (vertexLighting_ && !(features & (variant::kUnlitBit | variant::kReflectBit))) {
    const float edge = gm->longestEdge * scale;
    // With the camera inside the sphere the difference is negative; the floor of 1 keeps the edge
    // limit positive.
    const float nearest = std::max(glm::length(center - cameraPos) - radius, 1.0f);
    if (lights_.fineEnoughForVertexLight(edge, nearest, mask)) features |= variant::kVertexLitBit;
  }
  const int bucket =
      features & variant::kUnlitBit ? 0 : variant::bucketFor(std::popcount(static_cast<unsigned>(mask)));
  // Features sit in the top bits, the material's address in the middle and the light bucket at the
  // bottom, so sorting groups the costliest changes first. The key only decides the order:
  // drawPrepared takes program and material from the record and item, so equal keys for different
  // materials would still draw correctly.
  out.key = (static_cast<uint64_t>(features) << 59) ^
            ((reinterpret_cast<uintptr_t>(&m) << 3) & ((uint64_t(1) << 59) - 1)) ^ static_cast<uint64_t>(bucket);
  out.program = variant::slot(features, bucket);
  // Measured along the view direction, not as straight distance to the camera.
  out.depth = glm::dot(center - cameraPos, gl.frame.cameraForward);
  out.index = index;
  out.first = first;
  out.count = count;
  out.lightMask = mask;
  out.mesh = gm;
  return true;
}

void MeshPass::drawPrepared(Context& gl, const std::vector<DrawItem>& items, bool transparent) {
  const Material* currentMaterial = nullptr;
  for (const Prepared& e : prepared_) {
    const DrawItem& item = items[e.index];
    const Material& m = materialOf(item);
    MeshProgram& p = gl.programs.mesh(e.program, gl.state);
    gl.state.useProgram(p.id);
    loadFrameUniforms(gl, p);
    loadMaterialUniforms(gl, p, m);
    // Texture, culling and blending are context state, shared by all programs, so they are tracked
    // here apart from the per-program uniforms. Starting from null makes the first item set them,
    // whatever the previous pass left.
    if (&m != currentMaterial) {
      currentMaterial = &m;
      gl.state.bindTexture(gl.texture(m.texture.get()));
      gl.state.setCull(!m.doubleSided);
      gl.state.setBlend(transparent && m.blend == BlendMode::Opaque ? BlendMode::Alpha : m.blend);
    }
    setMat4(p.model, item.model);
    // The location is negative when the linked program does not use the matrix, which saves the
    // inverse.
    if (p.normalMatrix >= 0) {
      // The inverse transpose keeps normals perpendicular to the surface under uneven scaling.
      const glm::mat3 nm = glm::inverseTranspose(glm::mat3(item.model));
      glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(nm));
    }
    loadLights(p, e.lightMask,
               variant::featuresOf(e.program) & variant::kUnlitBit ? 0 : variant::lightsOf(e.program));
    glBindVertexArray(e.mesh->vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(e.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(e.first) * 4));
    gl.frame.countDraw(e.count);
    trianglesSinceFlush_ += e.count / 3;
    if (flushMidFrame_ && trianglesSinceFlush_ >= kFlushTriangles) {
      glFlush();
      trianglesSinceFlush_ = 0;
    }
  }
}

void MeshPass::drawOpaque(Context& gl, const RenderFrame& f) {
  prepared_.clear();
  Prepared e{};
  for (uint32_t i = 0; i < f.opaque.size(); ++i)
    if (prepare(gl, f.opaque[i], i, e)) prepared_.push_back(e);
  // The index settles ties, because std::sort is not stable and equal items could otherwise swap
  // places between frames.
  std::sort(prepared_.begin(), prepared_.end(), [](const Prepared& a, const Prepared& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.index < b.index;
  });
  gl.state.setDepthTest(true);
  gl.state.setDepthWrite(true);
  drawPrepared(gl, f.opaque, false);
  if (flushMidFrame_ && trianglesSinceFlush_ > 0) glFlush();  // raster it during the rest
}

void MeshPass::drawTransparent(Context& gl, const RenderFrame& f) {
  // The builder sorted them back to front; their order is kept as given.
  prepared_.clear();
  Prepared e{};
  for (uint32_t i = 0; i < f.transparent.size(); ++i)
    if (prepare(gl, f.transparent[i], i, e)) prepared_.push_back(e);
  gl.state.setDepthTest(true);
  gl.state.setDepthWrite(false);
  drawPrepared(gl, f.transparent, true);
}

}  // namespace eng::gl

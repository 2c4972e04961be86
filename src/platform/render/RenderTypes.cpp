/*
 * Computes mesh bounds, looks up material values with a fallback, and empties frame lists.
 */
#include "platform/render/RenderTypes.h"

#include <algorithm>

namespace eng {

void Mesh::recalculateBounds() {
  if (vertices.empty()) {
    bounds = {};
    return;
  }
  // Seeded from a vertex, not zero: x values 5 and 8 give 5..8, not 0..8.
  Vec3 lo = vertices[0].position, hi = vertices[0].position;
  for (const Vertex& v : vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  bounds = {lo, hi};
}

float Material::getFloat(const std::string& key, float def) const {
  auto it = floats.find(key);
  return it == floats.end() ? def : it->second;
}

Vec4 Material::getVector(const std::string& key, Vec4 def) const {
  auto it = vectors.find(key);
  return it == vectors.end() ? def : it->second;
}

// Only the lists empty; size, camera and environment keep their previous values.
void RenderFrame::clear() {
  lights.clear();
  opaque.clear();
  transparent.clear();
  for (auto& b : billboards) b.billboards.clear();
  billboards.clear();
  ui.clear();
}

}  // namespace eng

/*
 * Builds flat-shaded shapes for the props and adds them to the mesh behind a builder. The blob and
 * the polygon are cut into triangles that go through rawTriangle(), which applies the transform
 * and writes three vertices of its own per facet, so no normals are shared or smoothed. The
 * rectangle uses the builder's own quad() instead. Nothing is kept between calls, so the caller
 * sets the builder's transform and colour first.
 */
#include "assets/scenery/Detail.h"

#include <array>

namespace scenery::detail {

void rawTriangle(eng::MeshBuilder& b, const Vec3 p[3], const Vec2 uv[3]) {
  const Mat4& m = b.currentTransform();
  Vec3 w[3];
  for (int k = 0; k < 3; ++k) w[k] = Vec3(m * Vec4(p[k], 1.0f));
  // Taken from the transformed corners, so the normal is right under uneven scaling without an
  // inverse-transpose matrix.
  Vec3 n = glm::cross(w[1] - w[0], w[2] - w[0]);
  const float len = glm::length(n);
  if (!(len > 1e-9f)) return;  // degenerate: nothing to see
  n /= len;
  // A mirroring transform turns the winding inside out; put it back.
  int order[3] = {0, 1, 2};
  // A scale of -1 on one axis makes the determinant negative, for example. Swapping two corners
  // and negating the normal together keeps winding and lighting in agreement.
  if (glm::determinant(glm::mat3(m)) < 0.0f) {
    std::swap(order[1], order[2]);
    n = -n;
  }
  eng::Mesh& mesh = b.mesh();
  // Must be read before the vertices are pushed, as the new indices count from here.
  const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
  for (int k : order) {
    eng::Vertex v;
    v.position = w[k];
    v.normal = n;
    v.color = b.currentColor();
    v.uv = uv[k];
    mesh.vertices.push_back(v);
  }
  mesh.indices.push_back(base);
  mesh.indices.push_back(base + 1);
  mesh.indices.push_back(base + 2);
  mesh.markChanged();
}

void lumpyBall(eng::MeshBuilder& b, Vec3 centre, Vec3 radii, int segments, float lumpiness, uint32_t seed,
               bool flatBottom) {
  segments = std::clamp(segments, 3, 64);
  // 12 segments give 6 rings; 10 give 5, raised to 6 below.
  int rings = std::max(2, segments / 2);
  rings += rings & 1;  // even, so the equator is a ring
  const int lastRing = flatBottom ? rings / 2 : rings;
  Rng r(seed);
  // Radial factor per point; the poles are single points.
  std::vector<float> k(static_cast<size_t>((lastRing + 1) * segments), 1.0f);
  // One factor for the whole top ring: its points are the same pole, and separate factors would
  // tear it open.
  const float top = 1.0f + r.range(-lumpiness, lumpiness);
  for (int i = 0; i <= lastRing; ++i)
    for (int j = 0; j < segments; ++j) {
      float f = (i == 0) ? top : 1.0f + r.range(-lumpiness, lumpiness);
      // The bottom pole is fixed for the same reason. A flat-bottomed ball stops at the equator
      // and never gets here.
      if (i == rings) f = 1.0f;
      k[static_cast<size_t>(i * segments + j)] = f;
    }
  auto point = [&](int i, int j) {
    // Wrapping makes column `segments` reuse column 0's lump, which closes the seam.
    j = ((j % segments) + segments) % segments;
    const float theta = eng::kPi * static_cast<float>(i) / static_cast<float>(rings);
    const float phi = 2.0f * eng::kPi * static_cast<float>(j) / static_cast<float>(segments);
    const float f = k[static_cast<size_t>(i * segments + j)];
    Vec3 d(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
    Vec3 p = d * radii * f;
    if (flatBottom && i == lastRing) p.y = 0.0f;  // the cut stays flat on the ground
    return centre + p;
  };
  // Not wrapped, unlike point(), so u runs on to 1 at the seam instead of jumping back to 0.
  auto uvOf = [&](int i, int j) {
    return Vec2(static_cast<float>(j) / static_cast<float>(segments),
                static_cast<float>(i) / static_cast<float>(rings));
  };
  for (int i = 0; i < lastRing; ++i)
    for (int j = 0; j < segments; ++j) {
      const Vec3 a = point(i, j), bb = point(i, j + 1), c = point(i + 1, j + 1), d = point(i + 1, j);
      const Vec2 ua = uvOf(i, j), ub = uvOf(i, j + 1), uc = uvOf(i + 1, j + 1), ud = uvOf(i + 1, j);
      // At a pole one edge of the cell shrinks to a point, so only one of its two triangles is
      // drawn.
      if (i != 0) {
        const Vec3 t[3] = {a, bb, c};
        const Vec2 u[3] = {ua, ub, uc};
        rawTriangle(b, t, u);
      }
      if (i + 1 != rings) {
        const Vec3 t[3] = {a, c, d};
        const Vec2 u[3] = {ua, uc, ud};
        rawTriangle(b, t, u);
      }
    }
  if (flatBottom) {
    const Vec3 mid = centre;
    for (int j = 0; j < segments; ++j) {
      // This corner order makes the cap face down.
      const Vec3 t[3] = {mid, point(lastRing, j), point(lastRing, j + 1)};
      const Vec2 u[3] = {Vec2(0.5f), Vec2(0.0f), Vec2(1.0f, 0.0f)};
      rawTriangle(b, t, u);
    }
  }
}

void groundPolygon(eng::MeshBuilder& b, const std::vector<Vec2>& outline, float y, float uvTile) {
  if (outline.size() < 3) return;
  // The fan starts from the average of the corners, so each outline edge must be visible from that
  // point; a strongly concave outline would fold over itself.
  Vec2 c(0.0f);
  for (const Vec2& p : outline) c += p;
  c /= static_cast<float>(outline.size());
  const float tile = uvTile > 0.0f ? uvTile : 1.0f;
  for (size_t i = 0; i < outline.size(); ++i) {
    const Vec2 p0 = outline[i], p1 = outline[(i + 1) % outline.size()];
    Vec3 t[3] = {Vec3(c.x, y, c.y), Vec3(p0.x, y, p0.y), Vec3(p1.x, y, p1.y)};
    // Turned per triangle, so the outline may run either way round.
    if (glm::cross(t[1] - t[0], t[2] - t[0]).y < 0.0f) std::swap(t[1], t[2]);
    // UVs use the coordinates before the builder's transform.
    const Vec2 u[3] = {Vec2(t[0].x, t[0].z) / tile, Vec2(t[1].x, t[1].z) / tile, Vec2(t[2].x, t[2].z) / tile};
    rawTriangle(b, t, u);
  }
}

void groundRect(eng::MeshBuilder& b, float x0, float z0, float x1, float z1, float y, float uvTile) {
  const float tile = uvTile > 0.0f ? uvTile : 1.0f;
  // Sorting the corners lets callers pass them in either order without turning the face downwards.
  const float lx = std::min(x0, x1), hx = std::max(x0, x1), lz = std::min(z0, z1), hz = std::max(z0, z1);
  // Seen from above with +X right and +Z up the page, counter-clockwise is -X-Z, -X+Z, ...
  // in the right-handed sense that makes cross() point +Y: (lx,lz) -> (lx,hz) -> (hx,hz).
  b.quad(Vec3(lx, y, lz), Vec3(lx, y, hz), Vec3(hx, y, hz), Vec3(hx, y, lz), Vec2(lx, lz) / tile,
         Vec2(lx, hz) / tile, Vec2(hx, hz) / tile, Vec2(hx, lz) / tile);
}

}  // namespace scenery::detail

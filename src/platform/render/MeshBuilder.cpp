/*
 * Turns primitive solids, strips, swept profiles and grids, given as local-space corners, into
 * world-space vertices, indices and bounds. The shape methods break a surface into corners with
 * position, uv and sometimes a normal; emitTriangle and emitQuad apply the transform, keep the
 * winding right under mirrors and drop pieces without area, and emit stores the vertices.
 * Transform, colour and smoothing are state read at emission, so they must be set before the shape
 * they are meant for. Faces own their vertices, so neighbours can differ in normal and uv; only
 * plane shares them across its grid. appendMesh needs no builder and copies a whole mesh through a
 * matrix under the same normal and winding rules.
 */
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/core/Log.h"

namespace eng {
namespace {

// Fewer sides than this cannot enclose anything.
constexpr int kMinSegments = 3;

// ringWall and discInBasis divide by the count and do not check it, so their callers pass it
// through here first; 0 or a negative count becomes 3.
int clampSegments(int segments) { return std::max(segments, kMinSegments); }

// |det(M)| * M^-T: the same direction as the inverse transpose, but defined for singular
// matrices too (a flattening scale still gets sensible normals).
glm::mat3 normalMatrixOf(const Mat4& m) {
  const glm::mat3 a(m);
  // The columns are the cofactors, which need no division by the determinant. Scale (1, 0, 1)
  // gives cross(a[2], a[0]) = (0, 1, 0) and two zero columns, so a normal with some Y in it ends
  // up along Y.
  glm::mat3 cof(glm::cross(a[1], a[2]), glm::cross(a[2], a[0]), glm::cross(a[0], a[1]));
  // The cofactors carry the determinant's sign; undoing it keeps normals outward under a mirror,
  // where they would otherwise point into the solid.
  return glm::determinant(a) < 0.0f ? -cof : cof;
}

// A flattening matrix has determinant 0 and counts as not mirroring, so the winding stays as
// given.
bool isMirroring(const Mat4& m) { return glm::determinant(glm::mat3(m)) < 0.0f; }

Vec3 safeNormalize(const Vec3& v, const Vec3& fallback) {
  const float len2 = glm::dot(v, v);
  // The limit is on the squared length, so vectors shorter than about 1e-15 take the fallback. A
  // NaN length fails the comparison and takes it too.
  return len2 > 1e-30f ? v / std::sqrt(len2) : fallback;
}

// True when the triangle has (next to) no area: its two edges are parallel or one is empty.
// Relative, so tiny and huge meshes are judged alike.
bool degenerate(const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 e1 = b - a, e2 = c - a;
  const Vec3 n = glm::cross(e1, e2);
  // The squared cross product is |e1|^2 * |e2|^2 * sin^2, so the limit is a sine of 1e-5 between
  // the edges, whatever their lengths. With an empty edge both sides are 0, which is why the test
  // is <= and not <.
  return glm::dot(n, n) <= 1e-10f * glm::dot(e1, e1) * glm::dot(e2, e2);
}

// Shoelace sum, positive for counter-clockwise points: the square (0,0) (1,0) (1,1) (0,1) sums to
// 2 and returns 1.
float signedArea(const std::vector<Vec2>& poly) {
  float a = 0.0f;
  for (size_t i = 0, n = poly.size(); i < n; ++i) {
    const Vec2& p = poly[i];
    const Vec2& q = poly[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return 0.5f * a;
}

float cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Expects a, b, c counter-clockwise. Points on an edge or corner count as inside, so an ear is
// refused when another vertex merely touches it, including a duplicate of one of its corners.
bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return cross2(b - a, p - a) >= 0.0f && cross2(c - b, p - b) >= 0.0f &&
         cross2(a - c, p - c) >= 0.0f;
}

// Ear clipping of a simple counter-clockwise polygon; concave profiles (kerbs with a lip,
// rail posts) need more than a fan. Triangles come out counter-clockwise.
std::vector<std::array<uint32_t, 3>> triangulate(const std::vector<Vec2>& poly) {
  std::vector<std::array<uint32_t, 3>> tris;
  // Works on indices into poly, so the returned triples still refer to the caller's points after
  // corners have been cut away. Fewer than 3 points give no triangles.
  std::vector<uint32_t> idx(poly.size());
  for (uint32_t i = 0; i < idx.size(); ++i) idx[i] = i;
  // Each pass removes exactly one index, by clipping an ear or by dropping a corner, so n points
  // need n - 3 passes; the guard is only a backstop far above that.
  size_t guard = idx.size() * idx.size() + 8;
  while (idx.size() > 3 && guard-- > 0) {
    bool clipped = false;
    const size_t n = idx.size();
    for (size_t i = 0; i < n; ++i) {
      const uint32_t ia = idx[(i + n - 1) % n], ib = idx[i], ic = idx[(i + 1) % n];
      const Vec2 a = poly[ia], b = poly[ib], c = poly[ic];
      if (cross2(b - a, c - b) <= 0.0f) continue;  // reflex or flat corner: not an ear
      bool blocked = false;
      for (uint32_t j : idx) {
        if (j == ia || j == ib || j == ic) continue;
        if (insideTriangle(poly[j], a, b, c)) {
          blocked = true;
          break;
        }
      }
      if (blocked) continue;
      tris.push_back({ia, ib, ic});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      // The erase has shifted the positions and made n stale, so the search starts again on the
      // smaller polygon.
      break;
    }
    if (!clipped) {
      // Self-intersecting or collinear leftovers: drop the flattest corner and go on, so a
      // bad profile still yields a closed-looking cap instead of none.
      size_t flattest = 0;
      float best = INFINITY;
      for (size_t i = 0; i < n; ++i) {
        const Vec2 a = poly[idx[(i + n - 1) % n]], b = poly[idx[i]], c = poly[idx[(i + 1) % n]];
        const float turn = std::fabs(cross2(b - a, c - b));
        if (turn < best) {
          best = turn;
          flattest = i;
        }
      }
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(flattest));
    }
  }
  // The last three corners skip the ear test, so their turn is checked here: a flat or clockwise
  // remainder adds nothing.
  if (idx.size() == 3 && cross2(poly[idx[1]] - poly[idx[0]], poly[idx[2]] - poly[idx[0]]) > 0.0f)
    tris.push_back({idx[0], idx[1], idx[2]});
  return tris;
}

}  // namespace

void orthonormalBasis(Vec3 axis, Vec3& u, Vec3& v) {
  const Vec3 a = safeNormalize(axis, Vec3(0, 1, 0));
  // Any reference not parallel to the axis works; Y keeps wheels (axis X) and horizontal
  // pipes laid out the same way every time.
  const Vec3 ref = std::fabs(a.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(0, 0, -1);
  // The order of the products makes cross(u, v) equal the axis, and discInBasis and ringWall rely
  // on that for outward faces. Axis X gives u = (0, 0, -1) and v = (0, 1, 0).
  u = glm::normalize(glm::cross(ref, a));
  v = glm::cross(a, u);
}

MeshBuilder::MeshBuilder(Mesh& target) : mesh_(target) {
  // Bounds are grown vertex by vertex from here on, so start from a true box.
  mesh_.recalculateBounds();
}

// Replaces the previous matrix instead of combining with it, and leaves vertices already emitted
// alone. The normal matrix and the mirror flag are derived from m, so all three must change
// together.
MeshBuilder& MeshBuilder::transform(const Mat4& m) {
  transform_ = m;
  normalMatrix_ = normalMatrixOf(m);
  mirrored_ = isMirroring(m);
  return *this;
}

MeshBuilder& MeshBuilder::color(Vec4 c) {
  color_ = c;
  return *this;
}

MeshBuilder& MeshBuilder::smooth(bool on) {
  smooth_ = on;
  return *this;
}

// Takes a position and normal that are already transformed and returns the new vertex's index. The
// first vertex sets the bounds outright, because growing the empty mesh's box would keep whatever
// point that box held.
uint32_t MeshBuilder::emit(const Vec3& worldPos, const Vec3& worldNormal, Vec2 uv) {
  if (mesh_.vertices.empty()) {
    mesh_.bounds = {worldPos, worldPos};
  } else {
    mesh_.bounds.min = glm::min(mesh_.bounds.min, worldPos);
    mesh_.bounds.max = glm::max(mesh_.bounds.max, worldPos);
  }
  Vertex v;
  v.position = worldPos;
  v.normal = worldNormal;
  v.color = color_;
  v.uv = uv;
  mesh_.vertices.push_back(v);
  return static_cast<uint32_t>(mesh_.vertices.size() - 1);
}

// A corner with a zero n has no smooth normal of its own and takes the face normal even in smooth
// mode, so flat-sided shapes keep hard edges there.
Vec3 MeshBuilder::cornerNormal(const Corner& k, const Vec3& face) const {
  if (!smooth_ || k.n == Vec3(0.0f)) return face;
  return safeNormalize(normalMatrix_ * k.n, face);
}

void MeshBuilder::emitWorldTriangle(const Vec3& pa, const Vec3& pb, const Vec3& pc,
                                    const Corner& a, const Corner& b, const Corner& c) {
  // This test must come before the normalize below, which would turn a zero cross product into NaN
  // normals.
  if (degenerate(pa, pb, pc)) return;
  const Vec3 face = glm::normalize(glm::cross(pb - pa, pc - pa));
  const uint32_t ia = emit(pa, cornerNormal(a, face), a.uv);
  const uint32_t ib = emit(pb, cornerNormal(b, face), b.uv);
  const uint32_t ic = emit(pc, cornerNormal(c, face), c.uv);
  mesh_.indices.insert(mesh_.indices.end(), {ia, ib, ic});
}

void MeshBuilder::emitTriangle(const Corner& a0, const Corner& b0, const Corner& c0) {
  const Corner* a = &a0;
  const Corner* b = &b0;
  const Corner* c = &c0;
  // A mirroring transform reverses the winding on screen, so two corners trade places to restore
  // it. Swapping whole corners keeps each uv and normal with its position.
  if (mirrored_) std::swap(b, c);
  emitWorldTriangle(Vec3(transform_ * Vec4(a->p, 1.0f)), Vec3(transform_ * Vec4(b->p, 1.0f)),
                    Vec3(transform_ * Vec4(c->p, 1.0f)), *a, *b, *c);
}

void MeshBuilder::emitQuad(const Corner& a0, const Corner& b0, const Corner& c0,
                           const Corner& d0) {
  const Corner* a = &a0;
  const Corner* b = &b0;
  const Corner* c = &c0;
  const Corner* d = &d0;
  // Trading b and d reverses the order but keeps a and c as the diagonal, so the quad folds along
  // the same line whether mirrored or not.
  if (mirrored_) std::swap(b, d);
  const Vec3 pa = Vec3(transform_ * Vec4(a->p, 1.0f));
  const Vec3 pb = Vec3(transform_ * Vec4(b->p, 1.0f));
  const Vec3 pc = Vec3(transform_ * Vec4(c->p, 1.0f));
  const Vec3 pd = Vec3(transform_ * Vec4(d->p, 1.0f));
  // The quad is cut along a-c and each half judged alone, because a quad with two equal corners is
  // still a valid triangle. Cone tips and sphere poles depend on this.
  const bool deadAbc = degenerate(pa, pb, pc);
  const bool deadAcd = degenerate(pa, pc, pd);
  if (deadAbc && deadAcd) return;
  // Flat shading must not average a folded quad into one normal: split it unless both
  // halves agree (within about 0.8 degrees) or smooth normals hide the fold anyway.
  bool split = deadAbc || deadAcd;
  Vec3 face(0.0f);
  if (!split) {
    const Vec3 n1 = glm::normalize(glm::cross(pb - pa, pc - pa));
    const Vec3 n2 = glm::normalize(glm::cross(pc - pa, pd - pa));
    split = !smooth_ && glm::dot(n1, n2) <= 0.9999f;
    // Opposite halves sum to zero, in which case n1 stands in. That can only matter in smooth
    // mode, since flat shading has already chosen to split.
    face = safeNormalize(n1 + n2, n1);
  }
  // Split halves get vertices of their own, up to 6 instead of 4, and emitWorldTriangle leaves out
  // a half without area.
  if (split) {
    emitWorldTriangle(pa, pb, pc, *a, *b, *c);
    emitWorldTriangle(pa, pc, pd, *a, *c, *d);
    return;
  }
  const uint32_t ia = emit(pa, cornerNormal(*a, face), a->uv);
  const uint32_t ib = emit(pb, cornerNormal(*b, face), b->uv);
  const uint32_t ic = emit(pc, cornerNormal(*c, face), c->uv);
  const uint32_t id = emit(pd, cornerNormal(*d, face), d->uv);
  mesh_.indices.insert(mesh_.indices.end(), {ia, ib, ic, ia, ic, id});
}

// Runs once at the end of a shape, after its last vertex and index, rather than for each triangle.
void MeshBuilder::finishShape() { mesh_.markChanged(); }

void MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c) {
  emitTriangle({a, {0, 0}}, {b, {1, 0}}, {c, {0, 1}});
  finishShape();
}

// The front is the side from which a, b, c, d run counter-clockwise; the default uvs go round in
// the same order, from (0, 0) at a to (0, 1) at d.
void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  quad(a, b, c, d, {0, 0}, {1, 0}, {1, 1}, {0, 1});
}

void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uvA, Vec2 uvB, Vec2 uvC, Vec2 uvD) {
  emitQuad({a, uvA}, {b, uvB}, {c, uvC}, {d, uvD});
  finishShape();
}

void MeshBuilder::box(Vec3 center, Vec3 size) {
  // A negative size is taken by its magnitude, so it cannot turn the box inside out.
  const Vec3 h = glm::abs(size) * 0.5f;
  // Corners 0 to 3 go round the bottom from (-x, -z) through (+x, -z), and 4 to 7 sit directly
  // above them. The face table in hexahedron is written for this order.
  const Vec3 c[8] = {
      center + Vec3(-h.x, -h.y, -h.z), center + Vec3(h.x, -h.y, -h.z),
      center + Vec3(h.x, -h.y, h.z),   center + Vec3(-h.x, -h.y, h.z),
      center + Vec3(-h.x, h.y, -h.z),  center + Vec3(h.x, h.y, -h.z),
      center + Vec3(h.x, h.y, h.z),    center + Vec3(-h.x, h.y, h.z),
  };
  hexahedron(c);
}

void MeshBuilder::hexahedron(const Vec3 corners[8]) {
  // Faces as corner indices in outward winding for the documented corner order, with uvs
  // laid so that on side faces v = 0 is at the top (a texture's first row is up) and u runs
  // to the right seen from outside in the game's frame.
  struct Face {
    int k[4];
    Vec2 uv[4];
  };
  static const Face kFaces[6] = {
      {{0, 1, 2, 3}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},  // bottom (-Y)
      {{4, 7, 6, 5}, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},  // top (+Y)
      {{0, 4, 5, 1}, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},  // back (-Z)
      {{3, 2, 6, 7}, {{1, 1}, {0, 1}, {0, 0}, {1, 0}}},  // front (+Z)
      {{0, 3, 7, 4}, {{1, 1}, {0, 1}, {0, 0}, {1, 0}}},  // left (-X)
      {{1, 5, 6, 2}, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},  // right (+X)
  };
  // A mirrored corner order turns the solid inside out; measure its signed volume (sum of
  // face triangles against the centroid) and flip the winding when negative.
  Vec3 centroid(0.0f);
  for (int i = 0; i < 8; ++i) centroid += corners[i];
  centroid /= 8.0f;
  float volume = 0.0f;
  for (const Face& f : kFaces) {
    for (int t = 1; t < 3; ++t) {
      const Vec3 a = corners[f.k[0]] - centroid, b = corners[f.k[t]] - centroid,
                 c = corners[f.k[t + 1]] - centroid;
      // Each term is six times the volume of a tetrahedron. A unit cube's twelve triangles give
      // 0.5 each, 6 in all; only the sign is used, so the factor is left in.
      volume += glm::dot(a, glm::cross(b, c));
    }
  }
  const bool flip = volume < 0.0f;
  for (const Face& f : kFaces) {
    Corner q[4];
    for (int i = 0; i < 4; ++i) q[i] = {corners[f.k[i]], f.uv[i]};
    // This corrects the order of the corners as passed in. A mirror in the transform is a separate
    // matter that emitQuad handles, so the two corrections do not cancel each other.
    if (flip)
      emitQuad(q[0], q[3], q[2], q[1]);
    else
      emitQuad(q[0], q[1], q[2], q[3]);
  }
  finishShape();
}

void MeshBuilder::wedge(Vec3 center, Vec3 size, float topFrontInset, float topBackInset,
                        float topSideInset) {
  const Vec3 h = glm::abs(size) * 0.5f;
  // Insets larger than the box would cross over and turn the top face inside out.
  const float side = std::clamp(topSideInset, 0.0f, h.x);
  float front = std::max(topFrontInset, 0.0f), back = std::max(topBackInset, 0.0f);
  // Too large a pair is scaled down in proportion until the top edges meet. With depth 2, front 3
  // and back 1, s is 0.5, giving 1.5 and 0.5, and both edges land at z = -0.5 from the centre.
  if (front + back > 2.0f * h.z) {
    const float s = 2.0f * h.z / (front + back);
    front *= s;
    back *= s;
  }
  const Vec3 c[8] = {
      center + Vec3(-h.x, -h.y, -h.z),
      center + Vec3(h.x, -h.y, -h.z),
      center + Vec3(h.x, -h.y, h.z),
      center + Vec3(-h.x, -h.y, h.z),
      center + Vec3(-h.x + side, h.y, -h.z + back),
      center + Vec3(h.x - side, h.y, -h.z + back),
      center + Vec3(h.x - side, h.y, h.z - front),
      center + Vec3(-h.x + side, h.y, h.z - front),
  };
  hexahedron(c);
}

void MeshBuilder::roundedBox(Vec3 center, Vec3 size, float radius, int segments) {
  const Vec3 h = glm::abs(size) * 0.5f;
  const float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
  // With no radius the inner box would equal the outer one and corner would normalize a zero
  // vector, so a plain box is built instead. The limit is relative to the largest half side.
  if (r <= 1e-6f * std::max({h.x, h.y, h.z, 1e-30f})) {
    box(center, size);
    return;
  }
  const Vec3 e = h - Vec3(r);  // the inner box whose surface, grown by r, is the shape
  // Each face carries half of every rounded quarter: 45 degrees in `band` steps, spaced by
  // angle (tan) so the curve is even.
  const int band = std::max(1, (segments + 1) / 2);
  // Grid lines across a face from -h to h, crowded into the rounded margins. For segments 4, band
  // is 2 and the angles are 45, 22.5 and 0 degrees, giving -e - r, -e - 0.41r and -e, then the
  // mirror image.
  auto axisCoords = [&](int axis) {
    std::vector<float> t;
    for (int s = 0; s <= band; ++s)
      t.push_back(-e[axis] - r * std::tan(0.25f * kPi * float(band - s) / float(band)));
    // When the radius uses up the whole half side, e is 0 and -e is already in the list; adding e
    // as well would make a column of empty quads.
    if (e[axis] > 0.0f) t.push_back(e[axis]);
    for (int s = 1; s <= band; ++s)
      t.push_back(e[axis] + r * std::tan(0.25f * kPi * float(s) / float(band)));
    return t;
  };
  for (int k = 0; k < 3; ++k) {
    const int i = (k + 1) % 3, j = (k + 2) % 3;  // e_i x e_j = e_k
    const std::vector<float> ti = axisCoords(i), tj = axisCoords(j);
    for (float s : {1.0f, -1.0f}) {
      auto corner = [&](size_t a, size_t b) {
        Vec3 p(0.0f);
        p[k] = s * h[k];
        p[i] = ti[a];
        p[j] = tj[b];
        // The point on the flat box face is pulled back to the inner box and pushed out again by
        // r. In the middle of a face that gives the face normal, along an edge a cylinder and at a
        // corner a sphere.
        const Vec3 inner = glm::clamp(p, -e, e);
        const Vec3 dir = glm::normalize(p - inner);
        Corner c;
        c.p = center + inner + dir * r;
        // The uv comes from the flat grid position, not the rounded one, so it covers exactly 0 to
        // 1 over each face.
        c.uv = Vec2((ti[a] + h[i]) / (2.0f * h[i]), (tj[b] + h[j]) / (2.0f * h[j]));
        c.n = dir;
        return c;
      };
      for (size_t a = 0; a + 1 < ti.size(); ++a) {
        for (size_t b = 0; b + 1 < tj.size(); ++b) {
          const Corner c00 = corner(a, b), c10 = corner(a + 1, b), c11 = corner(a + 1, b + 1),
                       c01 = corner(a, b + 1);
          // Axes i, j, k are right-handed, so this order faces +k; the opposite face needs it
          // reversed.
          if (s > 0.0f)
            emitQuad(c00, c10, c11, c01);
          else
            emitQuad(c00, c01, c11, c10);
        }
      }
    }
  }
  finishShape();
}

// Expects length not negative and segments already clamped. It does not call finishShape, so the
// calling shape must.
void MeshBuilder::ringWall(Vec3 base, Vec3 axis, float r0, float r1, float length, int segments,
                           bool inward) {
  Vec3 u, v;
  orthonormalBasis(axis, u, v);
  const Vec3 a = safeNormalize(axis, Vec3(0, 1, 0));
  const Vec3 top = base + a * length;
  for (int s = 0; s < segments; ++s) {
    const float t0 = 2.0f * kPi * float(s) / float(segments);
    const float t1 = 2.0f * kPi * float(s + 1) / float(segments);
    const Vec3 d0 = std::cos(t0) * u + std::sin(t0) * v;
    const Vec3 d1 = std::cos(t1) * u + std::sin(t1) * v;
    // The side of a cone leans by the radius change over the length.
    const Vec3 n0 = glm::normalize(d0 * length + a * (r0 - r1)) * (inward ? -1.0f : 1.0f);
    const Vec3 n1 = glm::normalize(d1 * length + a * (r0 - r1)) * (inward ? -1.0f : 1.0f);
    // The last segment ends at u = 1 instead of wrapping to 0; otherwise the whole texture would
    // run backwards across that one segment.
    const float u0 = float(s) / float(segments), u1 = float(s + 1) / float(segments);
    const Corner b0{base + d0 * r0, {u0, 1}, n0}, b1{base + d1 * r0, {u1, 1}, n1};
    const Corner c0{top + d0 * r1, {u0, 0}, n0}, c1{top + d1 * r1, {u1, 0}, n1};
    if (inward)
      emitQuad(b0, c0, c1, b1);
    else
      emitQuad(b0, b1, c1, c0);
  }
}

void MeshBuilder::disc(Vec3 center, Vec3 normal, float outerRadius, float innerRadius,
                       int segments) {
  Vec3 u, v;
  orthonormalBasis(normal, u, v);
  discInBasis(center, u, v, false, outerRadius, innerRadius, clampSegments(segments));
  finishShape();
}

// Expects u and v to be perpendicular unit vectors and segments already clamped. The front faces
// cross(u, v); back turns both the normal and the winding round.
void MeshBuilder::discInBasis(Vec3 center, Vec3 u, Vec3 v, bool back, float outerRadius,
                              float innerRadius, int segments) {
  const float ro = std::fabs(outerRadius);
  const float ri = std::clamp(innerRadius, 0.0f, ro);
  const Vec3 n = glm::cross(u, v) * (back ? -1.0f : 1.0f);
  // Seen from outside the back face is mirrored; flip u so a texture still reads the same.
  const float uSign = back ? -1.0f : 1.0f;
  auto corner = [&](float c, float s, float rad) {
    // The uv scales with the radius, so a ring shows the outer part of the full disc's picture:
    // with ro = 2 and ri = 1 the inner rim at angle 0 has u = 0.75. A zero radius would divide 0
    // by 0, hence the test.
    const float f = ro > 0.0f ? 0.5f * rad / ro : 0.0f;
    return Corner{center + (c * u + s * v) * rad, Vec2(0.5f + uSign * f * c, 0.5f - f * s), n};
  };
  const Corner mid{center, {0.5f, 0.5f}, n};
  for (int s = 0; s < segments; ++s) {
    const float t0 = 2.0f * kPi * float(s) / float(segments);
    const float t1 = 2.0f * kPi * float(s + 1) / float(segments);
    const float c0 = std::cos(t0), s0 = std::sin(t0), c1 = std::cos(t1), s1 = std::sin(t1);
    const Corner o0 = corner(c0, s0, ro), o1 = corner(c1, s1, ro);
    if (ri <= 0.0f) {
      if (back)
        emitTriangle(mid, o1, o0);
      else
        emitTriangle(mid, o0, o1);
    } else {
      const Corner i0 = corner(c0, s0, ri), i1 = corner(c1, s1, ri);
      if (back)
        emitQuad(i0, i1, o1, o0);
      else
        emitQuad(i0, o0, o1, i1);
    }
  }
}

void MeshBuilder::frustum(Vec3 base, Vec3 axis, float bottomRadius, float topRadius,
                          float height, int segments, bool caps) {
  segments = clampSegments(segments);
  const Vec3 a = safeNormalize(axis, Vec3(0, 1, 0));
  const float r0 = std::fabs(bottomRadius), r1 = std::fabs(topRadius);
  float len = height;
  Vec3 dir = a;
  // The base point stays where it is and only the direction turns. ringWall gets a positive
  // length, as its normals need.
  if (len < 0.0f) {  // a negative height grows the other way; keep the faces outward
    len = -len;
    dir = -a;
  }
  ringWall(base, dir, r0, r1, len, segments, false);
  if (caps) {
    // Caps share the wall's circle layout so their rims meet it vertex for vertex.
    Vec3 u, v;
    orthonormalBasis(dir, u, v);
    // The basis faces along dir, so the base cap is the back side and the top cap the front. A
    // radius of 0 is a tip and gets no cap.
    if (r0 > 0.0f) discInBasis(base, u, v, true, r0, 0.0f, segments);
    if (r1 > 0.0f) discInBasis(base + dir * len, u, v, false, r1, 0.0f, segments);
  }
  finishShape();
}

void MeshBuilder::cylinder(Vec3 center, Vec3 axis, float radius, float length, int segments,
                           bool caps) {
  // The axis is normalized here because a zero axis should lie along X; frustum alone would fall
  // back to Y. The length's sign is dropped, as a centred shape is the same either way.
  const Vec3 a = safeNormalize(axis, Vec3(1, 0, 0));
  const float len = std::fabs(length);
  frustum(center - a * (0.5f * len), a, radius, radius, len, segments, caps);
}

void MeshBuilder::cone(Vec3 base, float radius, float height, int segments, bool cap) {
  frustum(base, Vec3(0, 1, 0), radius, 0.0f, height, segments, cap);
}

void MeshBuilder::tube(Vec3 center, Vec3 axis, float outerRadius, float innerRadius,
                       float length, int segments) {
  segments = clampSegments(segments);
  const Vec3 a = safeNormalize(axis, Vec3(1, 0, 0));
  const float len = std::fabs(length);
  const float ro = std::fabs(outerRadius);
  // An inner radius beyond the outer one is cut to it. At 0 the inner wall is left out and
  // discInBasis closes the ends with full discs, so the tube becomes a solid cylinder.
  const float ri = std::clamp(std::fabs(innerRadius), 0.0f, ro);
  const Vec3 base = center - a * (0.5f * len);
  ringWall(base, a, ro, ro, len, segments, false);
  if (ri > 0.0f) ringWall(base, a, ri, ri, len, segments, true);
  Vec3 u, v;
  orthonormalBasis(a, u, v);
  discInBasis(base, u, v, true, ro, ri, segments);
  discInBasis(base + a * len, u, v, false, ro, ri, segments);
  finishShape();
}

void MeshBuilder::sphere(Vec3 center, float radius, int segments) {
  segments = clampSegments(segments);
  // Rings run from pole to pole, so half the segment count keeps the quads roughly square at the
  // equator: 12 segments give 6 rings. At the poles one side of a quad collapses and emitQuad
  // keeps the other half.
  const int rings = std::max(2, segments / 2);
  const float r = std::fabs(radius);
  auto corner = [&](int ring, int seg) {
    const float theta = kPi * float(ring) / float(rings);
    const float phi = 2.0f * kPi * float(seg) / float(segments);
    const Vec3 d(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
    return Corner{center + d * r, {float(seg) / float(segments), float(ring) / float(rings)}, d};
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j)
      emitQuad(corner(i, j), corner(i, j + 1), corner(i + 1, j + 1), corner(i + 1, j));
  finishShape();
}

void MeshBuilder::quadStrip(const std::vector<Vec3>& left, const std::vector<Vec3>& right,
                            float vRepeat) {
  if (left.size() != right.size())
    log::warn("MeshBuilder::quadStrip: left has " + std::to_string(left.size()) +
              " points, right has " + std::to_string(right.size()) +
              "; using the first " + std::to_string(std::min(left.size(), right.size())));
  const size_t n = std::min(left.size(), right.size());
  if (n < 2) {
    log::warn("MeshBuilder::quadStrip: needs at least 2 points per side, got " +
              std::to_string(n) + "; nothing added");
    return;
  }
  // Skid strips are rebuilt while driving: no allocations here beyond the mesh's own arrays.
  auto step = [&](size_t k) {
    return glm::length((left[k] + right[k]) - (left[k - 1] + right[k - 1])) * 0.5f;
  };
  float div = vRepeat;
  // Without a positive vRepeat the texture is stretched once over the whole strip. Written as a
  // negated test so NaN lands here too; if every step is zero, 1 avoids dividing by 0.
  if (!(div > 0.0f)) {
    div = 0.0f;
    for (size_t k = 1; k < n; ++k) div += step(k);
    if (!(div > 0.0f)) div = 1.0f;
  }
  float v0 = 0.0f;
  for (size_t k = 0; k + 1 < n; ++k) {
    // With vRepeat 4 and midpoints 2 apart, v grows by 0.5 per quad.
    const float v1 = v0 + step(k + 1) / div;
    // With left at x = -1, right at x = 1 and the strip running towards +Z, the faces look to +Y;
    // exchanging the sides turns them over.
    emitQuad({left[k], {0, v0}}, {left[k + 1], {0, v1}}, {right[k + 1], {1, v1}},
             {right[k], {1, v0}});
    v0 = v1;
  }
  finishShape();
}

void MeshBuilder::extrude(const std::vector<Vec2>& profile, Vec3 start, Vec3 end, bool closed,
                          float vRepeat) {
  const size_t m = profile.size();
  if (m < (closed ? 3u : 2u)) {
    log::warn("MeshBuilder::extrude: a " + std::string(closed ? "closed" : "open") +
              " profile needs at least " + (closed ? "3" : "2") + " points, got " +
              std::to_string(m) + "; nothing added");
    return;
  }
  const Vec3 path = end - start;
  const float len = glm::length(path);
  if (!(len > 0.0f)) {
    log::warn("MeshBuilder::extrude: start and end are the same point; nothing added");
    return;
  }
  const Vec3 dir = path / len;
  const Vec3 ref = std::fabs(dir.y) < 0.999f ? Vec3(0, 1, 0) : Vec3(0, 0, -1);
  // right, up and dir form a right-handed frame, which the winding below relies on. A sweep along
  // +Z maps profile x and y to world X and Y.
  const Vec3 right = glm::normalize(glm::cross(ref, dir));
  const Vec3 up = glm::cross(dir, right);
  auto at = [&](Vec2 p, const Vec3& origin) { return origin + right * p.x + up * p.y; };

  const size_t edges = closed ? m : m - 1;
  // Running edge length, so u is spread by distance and not by point count; a square's corners get
  // 0, 0.25, 0.5, 0.75 and 1. A closed profile needs the extra entry for the edge back to the
  // first point.
  std::vector<float> u(m + 1, 0.0f);
  for (size_t i = 0; i < edges; ++i)
    u[i + 1] = u[i] + glm::length(profile[(i + 1) % m] - profile[i]);
  const float perimeter = u[edges] > 0.0f ? u[edges] : 1.0f;
  // A sweep of length 10 with vRepeat 4 ends at v = 2.5; zero or less stretches the texture once
  // along the sweep.
  const float vEnd = vRepeat > 0.0f ? len / vRepeat : 1.0f;
  // An open profile has no inside, so its point order decides the facing: swept along +Z, points
  // running towards +x face down and points running towards -x face up.
  const bool ccw = !closed || signedArea(profile) >= 0.0f;

  for (size_t i = 0; i < edges; ++i) {
    const Vec2 p0 = profile[i], p1 = profile[(i + 1) % m];
    const float ua = u[i] / perimeter, ub = u[i + 1] / perimeter;
    const Corner s0{at(p0, start), {ua, 0}}, s1{at(p1, start), {ub, 0}};
    const Corner e0{at(p0, end), {ua, vEnd}}, e1{at(p1, end), {ub, vEnd}};
    if (ccw)
      emitQuad(s0, s1, e1, e0);
    else
      emitQuad(s0, e0, e1, s1);
  }

  if (closed) {
    std::vector<Vec2> poly = profile;
    // triangulate accepts only counter-clockwise input. The walls above have already allowed for
    // the order, so only this copy is turned round.
    if (!ccw) std::reverse(poly.begin(), poly.end());
    Vec2 lo = poly[0], hi = poly[0];
    for (const Vec2& p : poly) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    // The floor keeps the cap uvs finite when all points lie on one line.
    const Vec2 span = glm::max(hi - lo, Vec2(1e-6f));
    auto capCorner = [&](uint32_t k, const Vec3& origin) {
      return Corner{at(poly[k], origin), (poly[k] - lo) / span};
    };
    for (const auto& t : triangulate(poly)) {
      // Counter-clockwise in the profile plane faces along the sweep direction.
      emitTriangle(capCorner(t[0], end), capCorner(t[1], end), capCorner(t[2], end));
      emitTriangle(capCorner(t[0], start), capCorner(t[2], start), capCorner(t[1], start));
    }
  }
  finishShape();
}

void MeshBuilder::plane(Vec3 center, Vec2 size, int subdivisionsX, int subdivisionsZ,
                        Vec2 uvScale) {
  const int nx = std::max(1, subdivisionsX), nz = std::max(1, subdivisionsZ);
  // One normal serves the whole grid, so the smooth setting has no effect here.
  const Vec3 normal = safeNormalize(normalMatrix_ * Vec3(0, 1, 0), Vec3(0, 1, 0));
  const uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
  const Vec2 h = glm::abs(size) * 0.5f;
  for (int j = 0; j <= nz; ++j) {
    for (int i = 0; i <= nx; ++i) {
      const float fx = float(i) / float(nx), fz = float(j) / float(nz);
      const Vec3 p = center + Vec3(-h.x + 2.0f * h.x * fx, 0.0f, -h.y + 2.0f * h.y * fz);
      emit(Vec3(transform_ * Vec4(p, 1.0f)), normal, Vec2(fx * uvScale.x, fz * uvScale.y));
    }
  }
  const uint32_t row = static_cast<uint32_t>(nx + 1);
  for (uint32_t j = 0; j < uint32_t(nz); ++j) {
    for (uint32_t i = 0; i < uint32_t(nx); ++i) {
      // Indices count from first, because the mesh may already hold other shapes. With nx = 2 in
      // an empty mesh a row is 3 long, and the first cell uses 0, 1, 3 and 4.
      const uint32_t p00 = first + j * row + i, p10 = p00 + 1, p01 = p00 + row, p11 = p01 + 1;
      // These vertices bypass emitQuad, so the mirror has to be handled here by the order of the
      // indices.
      if (mirrored_)
        mesh_.indices.insert(mesh_.indices.end(), {p00, p10, p11, p00, p11, p01});
      else
        mesh_.indices.insert(mesh_.indices.end(), {p00, p01, p11, p00, p11, p10});
    }
  }
  finishShape();
}

// dst and src must be two different meshes, since the loop reads src's size while dst grows.
// Colours and uvs are copied unchanged. An empty src returns before markChanged.
void appendMesh(Mesh& dst, const Mesh& src, const Mat4& transform) {
  if (src.vertices.empty()) return;
  const glm::mat3 nm = normalMatrixOf(transform);
  const bool flip = isMirroring(transform);
  const bool wasEmpty = dst.vertices.empty();
  const uint32_t base = static_cast<uint32_t>(dst.vertices.size());
  dst.vertices.reserve(dst.vertices.size() + src.vertices.size());
  // Existing bounds are extended, not recomputed, so they must already fit dst's vertices.
  Bounds b = wasEmpty ? Bounds{} : dst.bounds;
  for (size_t k = 0; k < src.vertices.size(); ++k) {
    Vertex v = src.vertices[k];
    v.position = Vec3(transform * Vec4(v.position, 1.0f));
    v.normal = safeNormalize(nm * v.normal, v.normal);
    if (wasEmpty && k == 0) b = {v.position, v.position};
    b.min = glm::min(b.min, v.position);
    b.max = glm::max(b.max, v.position);
    dst.vertices.push_back(v);
  }
  dst.indices.reserve(dst.indices.size() + src.indices.size());
  // Only whole triangles are copied; one or two leftover indices at the end are ignored. Adding
  // base moves them past dst's old vertices: after 24 of them, index 0 becomes 24.
  for (size_t k = 0; k + 2 < src.indices.size(); k += 3) {
    const uint32_t a = src.indices[k] + base, b1 = src.indices[k + 1] + base,
                   c = src.indices[k + 2] + base;
    if (flip)
      dst.indices.insert(dst.indices.end(), {a, c, b1});
    else
      dst.indices.insert(dst.indices.end(), {a, b1, c});
  }
  dst.bounds = b;
  dst.markChanged();
}

}  // namespace eng

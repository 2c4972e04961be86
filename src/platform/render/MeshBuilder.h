// Procedural geometry for the game's content: boxes, wedges, wheels, road strips, rails,
// trees. Everything is appended into one Mesh so that shapes sharing a material merge into a
// single draw call. Pure CPU; nothing here touches OpenGL.
//
// Conventions (the game's frame: +X right, +Y up, +Z forward):
// - Winding: for every triangle (a, b, c), cross(b - a, c - a) points out of the surface,
//   i.e. counter-clockwise seen from outside in a right-handed view. A backend that mirrors
//   the view so that +X shows on the right must flip its front-face setting to match.
// - Normals are flat per face unless smooth shading is switched on for curved surfaces.
// - The current transform applies to positions and (through the normal matrix) normals; a
//   mirroring transform keeps the winding outward.
// - The current colour goes into every vertex colour.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/RenderTypes.h"

namespace eng {

class MeshBuilder {
 public:
  explicit MeshBuilder(Mesh& target);

  // Replaces the transform applied to everything appended from now on.
  MeshBuilder& transform(const Mat4& m);
  // Replaces the vertex colour used from now on.
  MeshBuilder& color(Vec4 c);
  // Smooth normals on curved surfaces (cylinder and cone sides, spheres, rounded corners);
  // off by default for the faceted low-poly look.
  MeshBuilder& smooth(bool on);

  const Mat4& currentTransform() const { return transform_; }
  Vec4 currentColor() const { return color_; }
  Mesh& mesh() { return mesh_; }

  // One triangle, uvs (0,0) (1,0) (0,1).
  void triangle(Vec3 a, Vec3 b, Vec3 c);
  // Four corners in winding order; uvs (0,0) (1,0) (1,1) (0,1). Non-planar quads are split
  // into two triangles with their own normals.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uvA, Vec2 uvB, Vec2 uvC, Vec2 uvD);

  // Axis-aligned box: 6 faces, 24 vertices, 12 triangles; uvs 0..1 on every face, on the side
  // faces with v = 0 at the top (a texture's first row is up) and u running to the right seen
  // from outside in the game's frame.
  void box(Vec3 center, Vec3 size);
  // Box with edges and corners rounded by `radius` (clamped to half the smallest side),
  // about `segments` steps per quarter circle (rounded up to an even count).
  void roundedBox(Vec3 center, Vec3 size, float radius, int segments);
  // General 8-corner solid: corners 0..3 the bottom, 4..7 the top, each in the order
  // left-back, right-back, right-front, left-front (-X-Z, +X-Z, +X+Z, -X+Z). A mirrored
  // corner order is detected and still comes out facing outward.
  void hexahedron(const Vec3 corners[8]);
  // Box whose top face is pulled in: by `topFrontInset` from the front (+Z) edge,
  // `topBackInset` from the back, `topSideInset` from each side. Windscreens, bonnets, cabins.
  void wedge(Vec3 center, Vec3 size, float topFrontInset, float topBackInset, float topSideInset);

  // Cylinder centred on `center` along `axis` (wheels: axis along X). Side uvs: u around,
  // v along; cap uvs map the disc onto 0..1 (a rim texture lands on the wheel face).
  void cylinder(Vec3 center, Vec3 axis, float radius, float length, int segments, bool caps);
  // Thick ring (a rim or a tyre): outer and inner walls and two annular faces.
  void tube(Vec3 center, Vec3 axis, float outerRadius, float innerRadius, float length,
            int segments);
  // Flat disc (innerRadius 0) or annulus facing along `normal`.
  void disc(Vec3 center, Vec3 normal, float outerRadius, float innerRadius, int segments);
  // Truncated cone from `base` along `axis`; topRadius 0 gives a pointed cone.
  void frustum(Vec3 base, Vec3 axis, float bottomRadius, float topRadius, float height,
               int segments, bool caps);
  // Upright cone (+Y) standing on `base`: pine trees.
  void cone(Vec3 base, float radius, float height, int segments, bool cap = true);
  // Latitude/longitude sphere: `segments` around, segments / 2 rings (at least 2).
  void sphere(Vec3 center, float radius, int segments);

  // Strip between two polylines of equal length, facing up for someone travelling along it
  // with `left` on their left (e.g. left at -X while heading +Z). u: 0 on the left, 1 on the
  // right; v: distance along the centre line / vRepeat (vRepeat <= 0: 0..1 over the strip).
  void quadStrip(const std::vector<Vec3>& left, const std::vector<Vec3>& right, float vRepeat);

  // 2D cross-section swept along the straight line start..end: guard rails, kerbs, posts.
  // Profile x is to the right and y up, seen looking from `start` towards `end` (for a sweep
  // straight up, x is +X and y is -Z). Closed profiles make a solid with end caps, facing
  // outward whatever the profile's orientation (concave ones too); open profiles (a rail's
  // W-beam) face the clockwise side of the profile's direction. u: along the profile,
  // v: along the sweep (distance / vRepeat, or 0..1 when vRepeat <= 0).
  void extrude(const std::vector<Vec2>& profile, Vec3 start, Vec3 end, bool closed,
               float vRepeat = 0.0f);

  // Horizontal grid on XZ facing +Y; uvs 0..uvScale.
  void plane(Vec3 center, Vec2 size, int subdivisionsX, int subdivisionsZ,
             Vec2 uvScale = Vec2(1.0f));

 private:
  struct Corner {
    Vec3 p;       // local position
    Vec2 uv;
    Vec3 n{0.0f}; // local smooth normal; zero: use the face normal
  };

  uint32_t emit(const Vec3& worldPos, const Vec3& worldNormal, Vec2 uv);
  Vec3 cornerNormal(const Corner& k, const Vec3& face) const;
  void emitWorldTriangle(const Vec3& pa, const Vec3& pb, const Vec3& pc, const Corner& a,
                         const Corner& b, const Corner& c);
  void emitTriangle(const Corner& a, const Corner& b, const Corner& c);
  void emitQuad(const Corner& a, const Corner& b, const Corner& c, const Corner& d);
  // Disc or annulus around cross(u, v) (back: facing the other way).
  void discInBasis(Vec3 center, Vec3 u, Vec3 v, bool back, float outerRadius, float innerRadius,
                   int segments);
  // Side wall between two circles (shared by cylinders, cones, tubes).
  void ringWall(Vec3 base, Vec3 axis, float r0, float r1, float length, int segments,
                bool inward);
  void finishShape();

  Mesh& mesh_;
  Mat4 transform_{1.0f};
  glm::mat3 normalMatrix_{1.0f};
  bool mirrored_ = false;
  Vec4 color_{1.0f};
  bool smooth_ = false;
};

// Appends `src` to `dst` with positions transformed by `transform` and normals by its normal
// matrix; a mirroring transform reverses the winding so faces stay outward.
void appendMesh(Mesh& dst, const Mesh& src, const Mat4& transform = Mat4(1.0f));

// Two unit vectors perpendicular to `axis` and to each other with cross(u, v) = axis; circles
// are laid out as cos(t) * u + sin(t) * v. For an axis along +X: u = -Z, v = +Y.
void orthonormalBasis(Vec3 axis, Vec3& u, Vec3& v);

}  // namespace eng

// Procedural content helpers: mesh shapes (winding, normals, closure, uvs, transforms) and
// generated textures (sizes, determinism, tiling, what they draw).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/TextureGen.h"

using namespace eng;

namespace {

struct Tri {
  Vec3 p[3];
  Vec3 n[3];
};

std::vector<Tri> trianglesOf(const Mesh& m) {
  std::vector<Tri> out;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Tri t;
    for (int k = 0; k < 3; ++k) {
      const Vertex& v = m.vertices.at(m.indices[i + static_cast<size_t>(k)]);
      t.p[k] = v.position;
      t.n[k] = v.normal;
    }
    out.push_back(t);
  }
  return out;
}

Vec3 faceNormal(const Tri& t) { return glm::cross(t.p[1] - t.p[0], t.p[2] - t.p[0]); }
Vec3 faceCentre(const Tri& t) { return (t.p[0] + t.p[1] + t.p[2]) / 3.0f; }

// Signed volume by the divergence theorem: positive when every face winds outward.
float signedVolume(const Mesh& m) {
  double v = 0.0;
  for (const Tri& t : trianglesOf(m)) v += glm::dot(t.p[0], glm::cross(t.p[1], t.p[2]));
  return static_cast<float>(v / 6.0);
}

// Every directed edge must meet its reverse in another triangle (matched by position, since
// flat shading gives every face its own vertices): no holes, no flipped faces. Returns the
// number of unmatched edges.
int openEdges(const Mesh& m, float tol) {
  const std::vector<Tri> tris = trianglesOf(m);
  auto near = [&](const Vec3& a, const Vec3& b) { return glm::length(a - b) <= tol; };
  int open = 0;
  for (size_t i = 0; i < tris.size(); ++i) {
    for (int e = 0; e < 3; ++e) {
      const Vec3 a = tris[i].p[e], b = tris[i].p[(e + 1) % 3];
      bool found = false;
      for (size_t j = 0; j < tris.size() && !found; ++j) {
        if (j == i) continue;
        for (int f = 0; f < 3 && !found; ++f)
          found = near(tris[j].p[f], b) && near(tris[j].p[(f + 1) % 3], a);
      }
      if (!found) ++open;
    }
  }
  return open;
}

// Log lines written while alive.
struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    old = log::setSink([this](log::Level, const std::string& s) { lines.push_back(s); });
  }
  ~LogCapture() { log::setSink(old); }
  log::Sink old;
};

Mat4 rotateTranslate() {
  Mat4 m = glm::translate(Mat4(1.0f), Vec3(30.0f, -4.0f, 120.0f));
  return glm::rotate(m, 0.7f, glm::normalize(Vec3(0.3f, 1.0f, -0.2f)));
}
Mat4 mirrorX() { return glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f)); }
Mat4 squashed() { return glm::scale(rotateTranslate(), Vec3(2.0f, 0.5f, 3.0f)); }

// ---------------------------------------------------------------- shapes

TEST(ProceduralMesh, BoxHas24VerticesTwelveTrianglesAndItsBounds) {
  Mesh m;
  MeshBuilder(m).color(Vec4(0.9f, 0.1f, 0.2f, 1.0f)).box(Vec3(1, 2, 3), Vec3(12.4f, 4, 34));
  EXPECT_EQ(m.vertices.size(), 24u);
  EXPECT_EQ(m.indices.size(), 36u);
  const Vec3 lo(1 - 6.2f, 0, 3 - 17), hi(1 + 6.2f, 4, 3 + 17);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(m.bounds.min[k], lo[k], 1e-4f) << k;
    EXPECT_NEAR(m.bounds.max[k], hi[k], 1e-4f) << k;
  }
  EXPECT_NEAR(signedVolume(m), 12.4f * 4.0f * 34.0f, 0.05f);
  for (const Vertex& v : m.vertices) {
    EXPECT_EQ(v.color, Vec4(0.9f, 0.1f, 0.2f, 1.0f));
    EXPECT_TRUE(v.uv.x == 0.0f || v.uv.x == 1.0f);
    EXPECT_TRUE(v.uv.y == 0.0f || v.uv.y == 1.0f);
  }
}

TEST(ProceduralMesh, BoxSideFacesPutTheTextureTopAtTheTop) {
  Mesh m;
  MeshBuilder(m).box(Vec3(0), Vec3(2));
  for (const Vertex& v : m.vertices) {
    if (std::fabs(v.normal.y) > 0.5f) continue;  // top and bottom have no "up"
    EXPECT_EQ(v.uv.y, v.position.y > 0.0f ? 0.0f : 1.0f) << v.position.x << "," << v.position.z;
  }
}

struct ShapeCase {
  const char* name;
  std::function<void(MeshBuilder&)> build;
  Vec3 inside;   // a point inside the shape, in its own space
  bool convex;   // every face then looks away from `inside`
  bool smooth;
};

const ShapeCase kClosedShapes[] = {
    {"box", [](MeshBuilder& b) { b.box(Vec3(1, 2, 3), Vec3(4, 5, 6)); }, Vec3(1, 2, 3), true, false},
    {"roundedBox", [](MeshBuilder& b) { b.roundedBox(Vec3(0, 1, 0), Vec3(12, 4, 30), 1.5f, 4); },
     Vec3(0, 1, 0), true, false},
    {"roundedBoxSmooth",
     [](MeshBuilder& b) { b.smooth(true).roundedBox(Vec3(0), Vec3(3, 3, 8), 1.5f, 3); }, Vec3(0),
     true, true},
    {"wheelCylinder", [](MeshBuilder& b) { b.cylinder(Vec3(6, 3, 10), Vec3(1, 0, 0), 3, 2.2f, 16, true); },
     Vec3(6, 3, 10), true, false},
    {"smoothSlantedCylinder",
     [](MeshBuilder& b) { b.smooth(true).cylinder(Vec3(0), Vec3(1, 2, 3), 1, 5, 12, true); },
     Vec3(0), true, true},
    {"windscreenWedge", [](MeshBuilder& b) { b.wedge(Vec3(0, 8, 2), Vec3(11, 3, 12), 5, 1.5f, 1); },
     Vec3(0, 8, 2), true, false},
    {"mirroredHexahedron",
     [](MeshBuilder& b) {
       // Corners given right-to-left: the solid must still come out facing outward.
       const Vec3 c[8] = {{1, 0, -1}, {-1, 0, -1}, {-1, 0, 1}, {1, 0, 1},
                          {0.5f, 1, -0.5f}, {-0.5f, 1, -0.5f}, {-0.5f, 1, 0.5f}, {0.5f, 1, 0.5f}};
       b.hexahedron(c);
     },
     Vec3(0, 0.4f, 0), true, false},
    {"pineCone", [](MeshBuilder& b) { b.cone(Vec3(0), 6, 20, 9, true); }, Vec3(0, 4, 0), true, false},
    {"frustum", [](MeshBuilder& b) { b.frustum(Vec3(0), Vec3(0, 0, 1), 2, 1, 4, 8, true); },
     Vec3(0, 0, 2), true, false},
    {"sphere", [](MeshBuilder& b) { b.sphere(Vec3(2, 9, 0), 7, 14); }, Vec3(2, 9, 0), true, false},
    {"smoothSphere", [](MeshBuilder& b) { b.smooth(true).sphere(Vec3(0), 3, 10); }, Vec3(0), true, true},
    {"extrudeCcwSquare",
     [](MeshBuilder& b) { b.extrude({{-1, 0}, {1, 0}, {1, 2}, {-1, 2}}, Vec3(0, 0, -5), Vec3(0, 0, 5), true); },
     Vec3(0, 1, 0), true, false},
    {"extrudeCwSquareAlongX",
     [](MeshBuilder& b) { b.extrude({{-1, 0}, {-1, 2}, {1, 2}, {1, 0}}, Vec3(-5, 0, 0), Vec3(5, 0, 0), true); },
     Vec3(0, 1, 0), true, false},
    {"extrudeConcaveKerb",
     [](MeshBuilder& b) {
       // An L-shaped kerb: the cap needs real triangulation, a fan would spill outside.
       b.extrude({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, Vec3(0), Vec3(0, 0, 40), true);
     },
     Vec3(0.5f, 0.5f, 20), false, false},
    {"verticalPost",
     [](MeshBuilder& b) { b.extrude({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, Vec3(0), Vec3(0, 6, 0), true); },
     Vec3(0, 3, 0), true, false},
    {"rimTube", [](MeshBuilder& b) { b.tube(Vec3(0), Vec3(1, 0, 0), 3, 2, 1, 12); }, Vec3(0), false, false},
};

struct TransformCase {
  const char* name;
  Mat4 m;
};

class ProceduralClosedShape : public ::testing::TestWithParam<ShapeCase> {};

// Back-face culling and lighting both depend on this: faces wind outward, stored normals
// agree with the winding (flat ones exactly; smooth ones lean, more so under a squash, but
// stay on the outer side), nothing is degenerate, and the surface is closed, under plain,
// rigid, mirroring and non-uniform transforms.
TEST_P(ProceduralClosedShape, FacesWindOutwardAndCloseUnderAnyTransform) {
  const ShapeCase& sc = GetParam();
  const TransformCase transforms[] = {
      {"identity", Mat4(1.0f)}, {"rigid", rotateTranslate()}, {"mirror", mirrorX()}, {"squash", squashed()}};
  for (const TransformCase& tc : transforms) {
    SCOPED_TRACE(tc.name);
    Mesh m;
    MeshBuilder b(m);
    b.transform(tc.m);
    sc.build(b);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    const Vec3 inside = Vec3(tc.m * Vec4(sc.inside, 1.0f));
    const float scale = glm::length(m.bounds.max - m.bounds.min);
    int inward = 0, badNormals = 0, slivers = 0;
    float worst = 1.0f;
    for (const Tri& t : trianglesOf(m)) {
      const Vec3 fn = faceNormal(t);
      const float area2 = glm::length(fn);
      if (area2 <= 1e-7f * scale * scale) ++slivers;
      const Vec3 unit = fn / area2;
      if (sc.convex && glm::dot(unit, faceCentre(t) - inside) <= 0.0f) ++inward;
      for (const Vec3& n : t.n) {
        worst = std::min(worst, glm::dot(n, unit));
        if (std::fabs(glm::length(n) - 1.0f) > 1e-3f || glm::dot(n, unit) < (sc.smooth ? 0.25f : 0.999f))
          ++badNormals;
      }
    }
    EXPECT_EQ(inward, 0);
    EXPECT_EQ(badNormals, 0) << worst;
    EXPECT_EQ(slivers, 0);
    EXPECT_GT(signedVolume(m), 0.0f);
    EXPECT_EQ(openEdges(m, 1e-4f * scale), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ProceduralClosedShape, ::testing::ValuesIn(kClosedShapes),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ProceduralMesh, VolumesMatchTheSolidsTheyStandFor) {
  struct Case {
    const char* name;
    std::function<void(MeshBuilder&)> build;
    float volume;
  };
  const float hexagonArea = 1.5f * std::sqrt(3.0f) * 4.0f;  // regular hexagon, radius 2
  const Case cases[] = {
      {"cylinder is a prism of its polygon",
       [](MeshBuilder& b) { b.cylinder(Vec3(0), Vec3(1, 0, 0), 2, 5, 6, true); }, hexagonArea * 5},
      {"cone is a pyramid", [](MeshBuilder& b) { b.cone(Vec3(0), 2, 9, 6, true); }, hexagonArea * 3},
      {"tube is a prism minus its bore",
       [](MeshBuilder& b) { b.tube(Vec3(0), Vec3(0, 0, 1), 2, 1, 3, 6); }, (hexagonArea - hexagonArea / 4) * 3},
      {"wedge with a top half as long",
       [](MeshBuilder& b) { b.wedge(Vec3(0), Vec3(2, 2, 4), 2, 0, 0); }, 2 * 2 * (4 + 2) / 2.0f},
      {"rounded box lies between its inner and outer boxes",
       [](MeshBuilder& b) { b.roundedBox(Vec3(0), Vec3(4), 1, 8); },
       // 2^3 core + 6 slabs + 12 quarter cylinders + 8 sphere eighths, radius 1
       8 + 6 * 4 + 12 * 2 * kPi / 4 + 4 * kPi / 3},
      {"L-profile extrusion", [](MeshBuilder& b) {
         b.extrude({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, Vec3(0), Vec3(0, 0, 10), true);
       }, 5 * 10},
  };
  for (const Case& c : cases) {
    Mesh m;
    MeshBuilder b(m);
    c.build(b);
    EXPECT_NEAR(signedVolume(m), c.volume, c.volume * 0.01f) << c.name;
  }
}

TEST(ProceduralMesh, WedgeKeepsItsFootprintAndPullsInTheTop) {
  Mesh m;
  MeshBuilder(m).wedge(Vec3(0, 1, 0), Vec3(10, 2, 20), 6, 2, 1.5f);
  EXPECT_NEAR(m.bounds.min.x, -5, 1e-5f);
  EXPECT_NEAR(m.bounds.max.z, 10, 1e-5f);
  Vec3 topLo(1e9f), topHi(-1e9f);
  for (const Vertex& v : m.vertices) {
    if (v.position.y < 2.0f - 1e-5f) continue;
    topLo = glm::min(topLo, v.position);
    topHi = glm::max(topHi, v.position);
  }
  EXPECT_NEAR(topLo.x, -3.5f, 1e-5f);
  EXPECT_NEAR(topHi.x, 3.5f, 1e-5f);
  EXPECT_NEAR(topLo.z, -8.0f, 1e-5f);  // back inset 2
  EXPECT_NEAR(topHi.z, 4.0f, 1e-5f);   // front inset 6
}

TEST(ProceduralMesh, SmoothSphereNormalsPointAwayFromTheCentre) {
  Mesh m;
  MeshBuilder(m).smooth(true).sphere(Vec3(1, 2, 3), 4, 12);
  for (const Vertex& v : m.vertices) {
    const Vec3 radial = glm::normalize(v.position - Vec3(1, 2, 3));
    EXPECT_GT(glm::dot(v.normal, radial), 0.9999f);
  }
}

TEST(ProceduralMesh, TransformMovesPositionsAndTurnsNormalsByTheNormalMatrix) {
  // A smooth unit sphere scaled into an ellipsoid: its true normal at p is p / scale^2. Turning
  // normals by the model matrix instead (p * scale) would be visibly wrong on the long axis.
  const Vec3 scale(1, 4, 2), offset(0, 0, 50);
  const Mat4 xf = glm::scale(glm::translate(Mat4(1.0f), offset), scale);
  Mesh built;
  MeshBuilder(built).transform(xf).smooth(true).sphere(Vec3(0), 1, 16);
  Mesh unit, appended;
  MeshBuilder(unit).smooth(true).sphere(Vec3(0), 1, 16);
  appendMesh(appended, unit, xf);
  for (const Mesh* m : {&built, &appended}) {
    EXPECT_NEAR(m->bounds.max.y, 4.0f, 1e-4f);
    EXPECT_NEAR(m->bounds.min.z, 48.0f, 1e-4f);
    for (const Vertex& v : m->vertices) {
      const Vec3 expected = glm::normalize((v.position - offset) / (scale * scale));
      ASSERT_GT(glm::dot(v.normal, expected), 0.9999f) << v.position.x << "," << v.position.y;
    }
  }
  // A quarter turn about Y carries the +X face of a box to -Z, normal and all.
  Mesh r;
  MeshBuilder(r).transform(glm::rotate(Mat4(1.0f), kPi / 2, Vec3(0, 1, 0))).box(Vec3(3, 0, 0), Vec3(1));
  int movedFace = 0;
  for (const Vertex& v : r.vertices)
    if (glm::length(v.normal - Vec3(0, 0, -1)) < 1e-5f) {
      ++movedFace;
      EXPECT_NEAR(v.position.z, -3.5f, 1e-5f);
    }
  EXPECT_EQ(movedFace, 4);
}

TEST(ProceduralMesh, QuadStripFacesUpWithUvsAcrossAndAlong) {
  // A road heading +Z: left edge at -X.
  std::vector<Vec3> left, right;
  for (int i = 0; i < 5; ++i) {
    left.push_back(Vec3(-42, 0, 10.0f * i));
    right.push_back(Vec3(42, 0, 10.0f * i));
  }
  Mesh m;
  MeshBuilder(m).quadStrip(left, right, 20.0f);
  EXPECT_EQ(m.indices.size(), 4u * 2u * 3u);
  for (const Tri& t : trianglesOf(m)) EXPECT_GT(glm::normalize(faceNormal(t)).y, 0.9999f);
  for (const Vertex& v : m.vertices) {
    EXPECT_EQ(v.normal, Vec3(0, 1, 0));
    EXPECT_EQ(v.uv.x, v.position.x < 0 ? 0.0f : 1.0f);
    EXPECT_NEAR(v.uv.y, v.position.z / 20.0f, 1e-5f);
  }
  // Without a repeat length v spans the strip once.
  Mesh once;
  MeshBuilder(once).quadStrip(left, right, 0.0f);
  float vMax = 0.0f;
  for (const Vertex& v : once.vertices) vMax = std::max(vMax, v.uv.y);
  EXPECT_FLOAT_EQ(vMax, 1.0f);
}

TEST(ProceduralMesh, QuadStripMeasuresVAlongACurve) {
  // A quarter circle: v grows with the distance along the middle, not with z.
  std::vector<Vec3> left, right;
  const int n = 33;
  for (int i = 0; i < n; ++i) {
    const float a = 0.5f * kPi * float(i) / float(n - 1);
    const Vec3 dir(std::cos(a), 0, std::sin(a));
    left.push_back(dir * 90.0f);
    right.push_back(dir * 110.0f);
  }
  Mesh m;
  MeshBuilder(m).quadStrip(left, right, 1.0f);
  float vMax = 0.0f;
  for (const Vertex& v : m.vertices) vMax = std::max(vMax, v.uv.y);
  EXPECT_NEAR(vMax, 0.5f * kPi * 100.0f, 0.5f);
}

TEST(ProceduralMesh, BadStripAndProfileInputIsReportedAndAddsNothingWrong) {
  LogCapture logs;
  Mesh m;
  MeshBuilder b(m);
  b.quadStrip({Vec3(0), Vec3(0, 0, 1), Vec3(0, 0, 2)}, {Vec3(1, 0, 0), Vec3(1, 0, 1)}, 1.0f);
  EXPECT_EQ(m.indices.size(), 6u);  // the common first two rows
  b.quadStrip({Vec3(0)}, {Vec3(1, 0, 0)}, 1.0f);
  b.extrude({{0, 0}, {1, 0}}, Vec3(0), Vec3(0, 0, 1), true);
  b.extrude({{0, 0}, {1, 0}, {0, 1}}, Vec3(2), Vec3(2), true);
  EXPECT_EQ(m.indices.size(), 6u);
  ASSERT_EQ(logs.lines.size(), 4u);
  EXPECT_NE(logs.lines[0].find("quadStrip"), std::string::npos);
  EXPECT_NE(logs.lines[1].find("at least 2"), std::string::npos);
  EXPECT_NE(logs.lines[2].find("closed profile needs at least 3"), std::string::npos);
  EXPECT_NE(logs.lines[3].find("same point"), std::string::npos);
}

TEST(ProceduralMesh, OpenExtrusionFacesTheClockwiseSideWithUvsAlongTheSweep) {
  // A rail's face, profile running downwards on the road side (x < 0): it must face -X.
  Mesh m;
  MeshBuilder(m).extrude({{0, 3}, {0, 2}, {0, 1}}, Vec3(40, 0, 0), Vec3(40, 0, 60), false, 20.0f);
  EXPECT_EQ(m.indices.size(), 2u * 2u * 3u);  // two quads, no caps
  for (const Tri& t : trianglesOf(m)) EXPECT_LT(glm::normalize(faceNormal(t)).x, -0.9999f);
  for (const Vertex& v : m.vertices) {
    EXPECT_NEAR(v.uv.y, v.position.z / 20.0f, 1e-5f);
    EXPECT_NEAR(v.uv.x, (3.0f - v.position.y) / 2.0f, 1e-5f);
  }
}

TEST(ProceduralMesh, PlaneSharesGridVerticesAndFacesUp) {
  Mesh m;
  MeshBuilder(m).plane(Vec3(0, -1, 0), Vec2(40, 20), 4, 2, Vec2(8, 2));
  EXPECT_EQ(m.vertices.size(), 5u * 3u);
  EXPECT_EQ(m.indices.size(), 4u * 2u * 6u);
  for (const Tri& t : trianglesOf(m)) EXPECT_GT(glm::normalize(faceNormal(t)).y, 0.9999f);
  for (const Vertex& v : m.vertices) {
    EXPECT_NEAR(v.uv.x, (v.position.x + 20.0f) / 40.0f * 8.0f, 1e-5f);
    EXPECT_NEAR(v.uv.y, (v.position.z + 10.0f) / 20.0f * 2.0f, 1e-5f);
  }
  // Mirrored, it still faces up.
  Mesh flipped;
  MeshBuilder(flipped).transform(mirrorX()).plane(Vec3(0), Vec2(4), 2, 2);
  for (const Tri& t : trianglesOf(flipped)) EXPECT_GT(glm::normalize(faceNormal(t)).y, 0.9999f);
}

TEST(ProceduralMesh, CylinderCapsMapTheWheelFaceOntoTheTexture) {
  Mesh m;
  MeshBuilder(m).cylinder(Vec3(0), Vec3(1, 0, 0), 3, 2, 16, true);
  int capVertices = 0;
  for (const Vertex& v : m.vertices) {
    if (std::fabs(v.normal.x) < 0.999f) continue;
    ++capVertices;
    // Centre at (0.5, 0.5), rim on the inscribed circle.
    const float r = glm::length(v.uv - Vec2(0.5f));
    const float radius = std::hypot(v.position.y, v.position.z);
    EXPECT_NEAR(r, radius / 6.0f, 1e-5f);
  }
  EXPECT_EQ(capVertices, 2 * 16 * 3);
}

TEST(ProceduralMesh, AppendMeshOffsetsIndicesTransformsNormalsAndKeepsMirroredFacesOutward) {
  Mesh part;
  MeshBuilder(part).box(Vec3(0), Vec3(2));
  Mesh merged;
  MeshBuilder(merged).box(Vec3(0, 10, 0), Vec3(1));
  appendMesh(merged, part, glm::translate(Mat4(1.0f), Vec3(5, 0, 0)));
  appendMesh(merged, part, glm::translate(Mat4(1.0f), Vec3(-5, 0, 0)) * mirrorX());
  appendMesh(merged, part, glm::rotate(Mat4(1.0f), kPi / 2, Vec3(0, 0, 1)));
  ASSERT_EQ(merged.vertices.size(), 4u * 24u);
  ASSERT_EQ(merged.indices.size(), 4u * 36u);
  for (uint32_t i : merged.indices) ASSERT_LT(i, merged.vertices.size());
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(merged.bounds.min[k], Vec3(-6, -1, -1)[k], 1e-5f) << k;
    EXPECT_NEAR(merged.bounds.max[k], Vec3(6, 10.5f, 1)[k], 1e-5f) << k;
  }
  const Vec3 centres[4] = {Vec3(0, 10, 0), Vec3(5, 0, 0), Vec3(-5, 0, 0), Vec3(0)};
  const std::vector<Tri> tris = trianglesOf(merged);
  for (size_t i = 0; i < tris.size(); ++i) {
    const Tri& t = tris[i];
    const Vec3 out = glm::normalize(faceNormal(t));
    EXPECT_GT(glm::dot(out, faceCentre(t) - centres[i / 12]), 0.0f) << "triangle " << i;
    for (const Vec3& n : t.n) EXPECT_GT(glm::dot(n, out), 0.9999f) << "triangle " << i;
  }
  EXPECT_GT(merged.version, 1u);
}

// ---------------------------------------------------------------- noise

TEST(ProceduralNoise, StaysInRangeRepeatsForASeedAndVariesWithIt) {
  float lo = 1.0f, hi = 0.0f;
  int differs = 0;
  for (int i = 0; i < 2000; ++i) {
    const float x = 0.37f * float(i), y = 0.11f * float(i * 7 % 113);
    const float a = texgen::fbm(x, y, 5, 42);
    lo = std::min(lo, a);
    hi = std::max(hi, a);
    EXPECT_EQ(a, texgen::fbm(x, y, 5, 42));
    if (std::fabs(a - texgen::fbm(x, y, 5, 43)) > 0.01f) ++differs;
  }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LE(hi, 1.0f);
  EXPECT_LT(lo, 0.3f);  // actually varies, not a constant
  EXPECT_GT(hi, 0.7f);
  EXPECT_GT(differs, 1700);
}

TEST(ProceduralNoise, IsContinuous) {
  for (int i = 0; i < 500; ++i) {
    const float x = 0.173f * float(i), y = 3.0f + 0.051f * float(i);
    EXPECT_NEAR(texgen::valueNoise(x, y, 9), texgen::valueNoise(x + 1e-3f, y, 9), 0.01f);
    EXPECT_NEAR(texgen::fbm(x, y, 4, 9), texgen::fbm(x, y + 1e-3f, 4, 9), 0.02f);
  }
}

TEST(ProceduralNoise, TiledVariantsRepeatAfterTheirPeriod) {
  for (int i = 0; i < 300; ++i) {
    const float x = 0.0913f * float(i), y = 0.0417f * float(i * 13 % 97);
    EXPECT_NEAR(texgen::fbmTiled(x, y, 4, 5, 3), texgen::fbmTiled(x + 5, y, 4, 5, 3), 1e-4f);
    EXPECT_NEAR(texgen::fbmTiled(x, y, 4, 5, 3), texgen::fbmTiled(x, y - 10, 4, 5, 3), 1e-4f);
    const texgen::CellDistances a = texgen::cellNoiseTiled(x, y, 4, 3);
    const texgen::CellDistances b = texgen::cellNoiseTiled(x - 4, y + 8, 4, 3);
    EXPECT_NEAR(a.f1, b.f1, 1e-4f);
    EXPECT_NEAR(a.f2, b.f2, 1e-4f);
    EXPECT_EQ(a.cellValue, b.cellValue);
    EXPECT_LE(a.f1, a.f2);
  }
}

// ---------------------------------------------------------------- textures

Vec3 pixel(const Texture& t, int x, int y) {
  const uint8_t* p = &t.rgba[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
  return Vec3(p[0], p[1], p[2]);
}
float luma(const Texture& t, int x, int y) {
  const Vec3 c = pixel(t, x, y);
  return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// How many times bigger the jump across the wrap-around edge is than the typical jump across
// any other line between columns (vertical seam) or rows (horizontal). Each side is a band of
// `band` lines averaged over runs of 32 pixels along the seam, so that per-pixel grain does not
// drown a jump in the broad pattern; wider bands also catch a seam softened by filtering.
float seamRatio(const Texture& t, bool vertical, int band) {
  constexpr int kRun = 32;
  const int along = vertical ? t.height : t.width;
  const int across = vertical ? t.width : t.height;
  auto at = [&](int line, int pos) {
    line = (line % across + across) % across;
    return vertical ? luma(t, line, pos) : luma(t, pos, line);
  };
  // Jump across the boundary just before `line`.
  auto jump = [&](int line) {
    double sum = 0.0;
    for (int start = 0; start + kRun <= along; start += kRun) {
      double before = 0.0, after = 0.0;
      for (int k = start; k < start + kRun; ++k)
        for (int b = 0; b < band; ++b) {
          before += at(line - 1 - b, k);
          after += at(line + b, k);
        }
      sum += std::fabs(before - after) / (kRun * band);
    }
    return sum / (along / kRun);
  };
  // The median, so that a few lines crossing hard features (cracks, paint) do not excuse a seam.
  std::vector<double> interior;
  for (int line = band; line + band <= across; ++line) interior.push_back(jump(line));
  std::nth_element(interior.begin(), interior.begin() + interior.size() / 2, interior.end());
  // Half a colour step on top: differences under one step are invisible and just rounding.
  return static_cast<float>(jump(0) / (interior[interior.size() / 2] + 0.5));
}

float worstSeam(const Texture& t, bool vertical) {
  return std::max(seamRatio(t, vertical, 1), seamRatio(t, vertical, 4));
}

struct TextureCase {
  const char* name;
  std::function<std::shared_ptr<Texture>(uint32_t seed)> make;
  int width, height;
  bool tilesAcross, tilesAlong;  // seamless left/right, top/bottom
};

const TextureCase kTextures[] = {
    {"asphalt", [](uint32_t s) { return texgen::asphaltTexture(256, Vec4(0.3f, 0.3f, 0.32f, 1), 0.6f, s); },
     256, 256, true, true},
    {"asphaltNoGrain", [](uint32_t s) { return texgen::asphaltTexture(256, Vec4(0.3f, 0.3f, 0.32f, 1), 0.0f, s); },
     256, 256, true, true},
    {"noise", [](uint32_t s) { return texgen::noiseTexture(128, Vec4(0.1f, 0.4f, 0.1f, 1), Vec4(0.5f, 0.8f, 0.3f, 1), 5, s); },
     128, 128, true, true},
    {"foliage", [](uint32_t s) { return texgen::foliageTexture(128, Vec4(0.1f, 0.3f, 0.1f, 1), Vec4(0.5f, 0.8f, 0.3f, 1), s); },
     128, 128, true, true},
    {"lanes", [](uint32_t s) {
       texgen::LaneMarkings o;
       o.width = 256;
       o.height = 128;
       o.seed = s;
       return texgen::laneMarkingsTexture(o);
     },
     256, 128, false, true},
    {"windows", [](uint32_t s) {
       return texgen::windowGridTexture(128, 256, 8, 4, Vec4(1, 0.8f, 0.5f, 1), Vec4(0.1f, 0.1f, 0.15f, 1), 0.4f, s);
     },
     128, 256, false, false},  // a grid has hard edges everywhere; its wrap is checked below
};

class ProceduralTexture : public ::testing::TestWithParam<TextureCase> {};

TEST_P(ProceduralTexture, HasItsSizeAndIsAFunctionOfTheSeed) {
  const TextureCase& tc = GetParam();
  const auto a = tc.make(11), b = tc.make(11), c = tc.make(12);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->width, tc.width);
  EXPECT_EQ(a->height, tc.height);
  EXPECT_EQ(a->rgba.size(), static_cast<size_t>(tc.width * tc.height * 4));
  EXPECT_EQ(a->rgba, b->rgba);
  EXPECT_NE(a->rgba, c->rgba);
  EXPECT_TRUE(a->repeat);
}

TEST_P(ProceduralTexture, TilesWithoutASeam) {
  // A pattern that does not wrap shows a seam on some seeds and not others: try several.
  const TextureCase& tc = GetParam();
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    const auto t = tc.make(seed);
    if (tc.tilesAcross) {
      EXPECT_LT(worstSeam(*t, true), 2.5f) << "left/right, seed " << seed;
    }
    if (tc.tilesAlong) {
      EXPECT_LT(worstSeam(*t, false), 2.5f) << "top/bottom, seed " << seed;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Generators, ProceduralTexture, ::testing::ValuesIn(kTextures),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ProceduralTextureSeam, MeasureCatchesANonRepeatingPattern) {
  // The same kind of noise without the period: the seam measure must see the jump, or the
  // tiling checks above would prove nothing.
  Texture t;
  t.width = t.height = 128;
  t.rgba.resize(128 * 128 * 4);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const uint8_t v = static_cast<uint8_t>(255.0f * texgen::fbm(x / 128.0f * 5, y / 128.0f * 5, 5, 7));
      for (int k = 0; k < 3; ++k) t.rgba[(y * 128 + x) * 4 + k] = v;
      t.rgba[(y * 128 + x) * 4 + 3] = 255;
    }
  EXPECT_GT(worstSeam(t, true), 4.0f);
  EXPECT_GT(worstSeam(t, false), 4.0f);
}

TEST(ProceduralTextureSize, OddSizesAreReportedAndRoundedUpToAPowerOfTwo) {
  LogCapture logs;
  const auto t = texgen::noiseTexture(300, Vec4(0), Vec4(1), 4, 1);
  EXPECT_EQ(t->width, 512);
  EXPECT_EQ(t->height, 512);
  const auto g = texgen::gradientTexture(0, Vec4(1), Vec4(0));
  EXPECT_EQ(g->height, 1);
  ASSERT_EQ(logs.lines.size(), 2u);
  EXPECT_NE(logs.lines[0].find("300 is not a power of two"), std::string::npos) << logs.lines[0];
}

TEST(ProceduralTextureWindows, LightsTheAskedShareOfWindows) {
  const Vec4 lit(1.0f, 0.82f, 0.5f, 1), dark(0.08f, 0.1f, 0.16f, 1);
  const int rows = 16, cols = 8, w = 256, h = 512;
  for (float fraction : {0.0f, 0.1f, 0.35f, 0.5f, 0.9f, 1.0f}) {
    const auto t = texgen::windowGridTexture(w, h, rows, cols, lit, dark, fraction, 21);
    int litCount = 0;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        // Average the middle of the window and see which colour it is nearer.
        Vec3 sum(0.0f);
        int n = 0;
        const int cx = (2 * c + 1) * w / cols / 2, cy = (2 * r + 1) * h / rows / 2;
        for (int y = cy - 4; y <= cy + 4; ++y)
          for (int x = cx - 5; x <= cx + 5; ++x, ++n) sum += pixel(*t, x, y) / 255.0f;
        const Vec3 avg = sum / float(n);
        if (glm::length(avg - Vec3(lit)) < glm::length(avg - Vec3(dark))) ++litCount;
      }
    }
    EXPECT_EQ(litCount, static_cast<int>(std::lround(fraction * rows * cols))) << fraction;
    // Wrapping around lands on a floor line like any other: the last and first rows and
    // columns look like those at an interior cell boundary.
    const int cw = w / cols, ch = h / rows;
    double rowDiff = 0.0, colDiff = 0.0;
    for (int x = 0; x < w; ++x)
      rowDiff += std::fabs(luma(*t, x, h - 1) - luma(*t, x, ch - 1)) + std::fabs(luma(*t, x, 0) - luma(*t, x, ch));
    for (int y = 0; y < h; ++y)
      colDiff += std::fabs(luma(*t, w - 1, y) - luma(*t, cw - 1, y)) + std::fabs(luma(*t, 0, y) - luma(*t, cw, y));
    EXPECT_LT(rowDiff / (2 * w), 4.0) << fraction;
    EXPECT_LT(colDiff / (2 * h), 4.0) << fraction;
  }
}

class ProceduralTextureLanes : public ::testing::Test {
 protected:
  texgen::LaneMarkings options;  // defaults: 512 wide over 84 units, four lanes
  static bool isWhite(Vec3 c) { return c.r > 170 && c.g > 170 && c.b > 150; }
  static bool isYellow(Vec3 c) { return c.r > 170 && c.g > 120 && c.b < 110; }
  static bool isAsphalt(Vec3 c) { return c.r < 150 && c.g < 150 && c.b < 150; }
  // Share of rows in column x that pass the test.
  template <class F>
  static float columnShare(const Texture& t, int x, F test) {
    int n = 0;
    for (int y = 0; y < t.height; ++y) n += test(pixel(t, x, y)) ? 1 : 0;
    return float(n) / float(t.height);
  }
  int columnAt(float worldX) const { return static_cast<int>(worldX / options.roadWidth * options.width); }
};

TEST_F(ProceduralTextureLanes, EdgeLinesAreSolidAndSeparatorsDashed) {
  const auto t = texgen::laneMarkingsTexture(options);
  EXPECT_EQ(columnShare(*t, columnAt(1.45f), isWhite), 1.0f);   // left edge line
  EXPECT_EQ(columnShare(*t, columnAt(82.55f), isWhite), 1.0f);  // right edge line
  for (float x : {21.0f, 63.0f}) EXPECT_NEAR(columnShare(*t, columnAt(x), isWhite), 0.4f, 0.02f) << x;
  // Mid-lane is bare asphalt, and so is the strip outside the edge lines.
  for (float x : {10.5f, 31.5f, 52.5f, 73.5f, 0.2f, 83.8f})
    EXPECT_EQ(columnShare(*t, columnAt(x), isAsphalt), 1.0f) << x;
}

TEST_F(ProceduralTextureLanes, CentreLineFollowsTheRoadType) {
  struct Case {
    texgen::CentreLine centre;
    float whiteAtCentre, yellowBesideCentre;
  };
  const Case cases[] = {{texgen::CentreLine::Dashed, 0.4f, 0.0f},
                        {texgen::CentreLine::Solid, 1.0f, 0.0f},
                        {texgen::CentreLine::DoubleYellow, 0.0f, 1.0f}};
  for (const Case& c : cases) {
    options.centre = c.centre;
    const auto t = texgen::laneMarkingsTexture(options);
    EXPECT_NEAR(columnShare(*t, columnAt(42.0f), isWhite), c.whiteAtCentre, 0.02f) << int(c.centre);
    for (float x : {42.0f - 0.9f, 42.0f + 0.9f})
      EXPECT_NEAR(columnShare(*t, columnAt(x), isYellow), c.yellowBesideCentre, 0.02f) << int(c.centre);
    // The other separators stay dashed white whatever the centre is.
    EXPECT_NEAR(columnShare(*t, columnAt(21.0f), isWhite), 0.4f, 0.02f) << int(c.centre);
  }
}

TEST(ProceduralTextureShapes, GradientCircleAndCheckerDrawWhatTheySay) {
  const auto g = texgen::gradientTexture(64, Vec4(0, 0, 1, 1), Vec4(1, 0, 0, 1));
  EXPECT_EQ(pixel(*g, 0, 0), Vec3(0, 0, 255));
  EXPECT_EQ(pixel(*g, 0, 63), Vec3(255, 0, 0));
  EXPECT_FALSE(g->repeat);

  const auto c = texgen::circleTexture(64);
  auto alpha = [&](int x, int y) { return c->rgba[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4 + 3]; };
  EXPECT_GE(alpha(31, 31), 250);
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(0, 31), 0);
  for (int x = 32; x < 63; ++x) EXPECT_LE(alpha(x + 1, 31), alpha(x, 31)) << x;
  EXPECT_EQ(pixel(*c, 0, 0), Vec3(255));  // white everywhere: no dark fringe when filtered
  const auto hard = texgen::circleTexture(64, 0.9f);
  EXPECT_GE(hard->rgba[(31 * 64 + 52) * 4 + 3], 250);  // still opaque at two thirds out
  EXPECT_LT(c->rgba[(31 * 64 + 52) * 4 + 3], 200);

  const auto k = texgen::checkerTexture(32, 3, Vec4(1), Vec4(0, 0, 0, 1));  // 3 rounds up to 4
  EXPECT_EQ(pixel(*k, 0, 0), Vec3(255));
  EXPECT_EQ(pixel(*k, 8, 0), Vec3(0));
  EXPECT_EQ(pixel(*k, 31, 0), Vec3(0));  // the last cell differs from the first: it tiles
  EXPECT_EQ(pixel(*k, 8, 8), Vec3(255));
}

TEST(ProceduralTextureShapes, RimShowsTyreOutsideAndSpokesEvenlyAround) {
  const Vec4 chrome(0.8f, 0.8f, 0.82f, 1);
  const int spokes = 5, size = 128;
  const auto t = texgen::rimTexture(size, spokes, chrome);
  EXPECT_FALSE(t->repeat);
  // Near the outer edge: dark tyre; at row 20 (radius 0.68) the bright rim lip.
  EXPECT_LT(luma(*t, size / 2, 3), 40.0f);
  EXPECT_GT(luma(*t, size / 2, 20), 150.0f);
  // Halfway out: metal on every spoke, the dark wheel behind them half way between.
  auto at = [&](float angle, float r) {
    const int x = int(size / 2 + std::cos(angle) * r * size / 2);
    const int y = int(size / 2 - std::sin(angle) * r * size / 2);
    return luma(*t, x, y);
  };
  for (int k = 0; k < spokes; ++k) {
    const float spoke = 2 * kPi * float(k) / float(spokes);
    EXPECT_GT(at(spoke, 0.45f), 150.0f) << k;
    EXPECT_LT(at(spoke + kPi / float(spokes), 0.45f), 100.0f) << k;
  }
}

}  // namespace

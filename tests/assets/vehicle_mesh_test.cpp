// The shared vehicle-mesh builder on small cases: slots merge into one sub-mesh each in slot
// order, faces turn to look out whichever way round their corners come, mirrored and grown
// solids keep their corner names, and the part meshes sit around their own origin.
#include <gtest/gtest.h>

#include <set>

#include "assets/vehicles/VehicleMesh.h"

namespace {

namespace vh = assets::vehicles;
using eng::Mesh;
using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

// Volume enclosed by a mesh's triangles, negative when they face inwards.
double signedVolume(const Mesh& m) {
  double v = 0.0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
               c = m.vertices[m.indices[t + 2]].position;
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return v;
}

Vec3 faceNormal(const Mesh& m, size_t triangle) {
  const Vec3 a = m.vertices[m.indices[triangle * 3]].position, b = m.vertices[m.indices[triangle * 3 + 1]].position,
             c = m.vertices[m.indices[triangle * 3 + 2]].position;
  return glm::cross(b - a, c - a);
}

TEST(VehicleMesh, MergeGivesEachSlotItsOwnSubMeshInSlotOrder) {
  vh::SlotMeshes parts(3);
  const Vec4 red(1, 0, 0, 1), green(0, 1, 0, 1);
  // Added out of slot order; slot 1 stays empty.
  parts.box(2, red, {10, 0, 0}, {1, 1, 1});
  parts.box(0, green, {-10, 0, 0}, {1, 1, 1});
  parts.box(2, red, {20, 0, 0}, {1, 1, 1});
  const auto body = parts.merge("test body");
  EXPECT_EQ(body->name, "test body");
  ASSERT_EQ(body->submeshes.size(), 3u);
  EXPECT_EQ(body->submeshes[0].firstIndex, 0u);
  EXPECT_EQ(body->submeshes[0].indexCount, 36u);
  EXPECT_EQ(body->submeshes[1].firstIndex, 36u);
  EXPECT_EQ(body->submeshes[1].indexCount, 0u);
  EXPECT_EQ(body->submeshes[2].firstIndex, 36u);
  EXPECT_EQ(body->submeshes[2].indexCount, 72u);
  EXPECT_EQ(body->indices.size(), 108u);
  // Each range draws its own slot's triangles.
  for (uint32_t i = 0; i < 36; ++i) {
    EXPECT_LT(body->vertices[body->indices[i]].position.x, -9.0f);
    EXPECT_EQ(body->vertices[body->indices[i]].color, green);
  }
  for (uint32_t i = 36; i < 108; ++i) EXPECT_GT(body->vertices[body->indices[i]].position.x, 9.0f);
  EXPECT_FLOAT_EQ(body->bounds.min.x, -10.5f);
  EXPECT_FLOAT_EQ(body->bounds.max.x, 20.5f);
}

TEST(VehicleMesh, FacingFacesLookOutWhicheverWayRoundTheirCornersCome) {
  const Vec3 a(0, 0, 0), b(2, 0, 0), c(2, 0, 3), d(0, 0, 3);  // a quad on the floor
  struct Case {
    const char* name;
    Vec3 p0, p1, p2, p3, outward;
  };
  const Case cases[] = {
      {"up, corners turning one way", a, b, c, d, {0, 1, 0}},
      {"up, corners turning the other way", d, c, b, a, {0, 1, 0}},
      {"down", a, b, c, d, {0, -1, 0}},
      {"a slanted outward still picks the side", a, d, c, b, {0.5f, 0.3f, -0.2f}},
      // The first two corners coincide: the quad is a triangle and its first half has no area.
      {"triangle-shaped quad", a, a, c, d, {0, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    vh::SlotMeshes parts(1);
    parts.quadFacing(0, Vec4(1.0f), k.p0, k.p1, k.p2, k.p3, k.outward);
    parts.triangleFacing(0, Vec4(1.0f), k.p0, k.p2, k.p3, k.outward);
    const Mesh& m = parts.mesh(0);
    ASSERT_GE(m.indices.size(), 3u);
    for (size_t t = 0; t < m.indices.size() / 3; ++t) {
      const Vec3 n = faceNormal(m, t);
      if (glm::dot(n, n) < 1e-8f) continue;  // the degenerate half of the triangle-shaped quad
      EXPECT_GT(glm::dot(n, k.outward), 0.0f) << "triangle " << t;
    }
    for (const eng::Vertex& v : m.vertices) {
      if (glm::dot(v.normal, v.normal) > 0.5f) {
        EXPECT_GT(glm::dot(v.normal, k.outward), 0.0f);
      }
    }
  }
}

TEST(VehicleMesh, MirroredSolidKeepsItsCornerNamesAndFacesOut) {
  const vh::Corners right = vh::boxCorners({3, 1, 2}, {2, 1, 1});
  const vh::Corners left = vh::mirrorX(right);
  // Left corners stay on the left of right ones, and each is the mirror of its twin.
  const std::pair<vh::Corner, vh::Corner> twins[] = {{vh::BOTTOM_LEFT_BACK, vh::BOTTOM_RIGHT_BACK},
                                                     {vh::BOTTOM_LEFT_FRONT, vh::BOTTOM_RIGHT_FRONT},
                                                     {vh::TOP_LEFT_BACK, vh::TOP_RIGHT_BACK},
                                                     {vh::TOP_LEFT_FRONT, vh::TOP_RIGHT_FRONT}};
  for (auto [l, r] : twins) {
    EXPECT_LT(left[l].x, left[r].x);
    EXPECT_EQ(left[l], Vec3(-right[r].x, right[r].y, right[r].z));
    EXPECT_EQ(left[r], Vec3(-right[l].x, right[l].y, right[l].z));
  }
  vh::SlotMeshes parts(1);
  parts.solidPair(0, Vec4(1.0f), right);
  const Mesh& m = parts.mesh(0);
  EXPECT_NEAR(signedVolume(m), 2.0 * 2.0, 1e-4) << "two outward-facing 2 x 1 x 1 boxes";
  const eng::Bounds b = parts.merge("pair")->bounds;
  EXPECT_FLOAT_EQ(b.min.x, -4.0f);
  EXPECT_FLOAT_EQ(b.max.x, 4.0f);
}

TEST(VehicleMesh, GrownCornersCoverTheSolidAndFlatPanelsStayFlat) {
  const vh::Corners lamp = vh::grown(vh::boxCorners({1, 2, 3}, {2, 1, 4}), 0.25f);
  const vh::Corners expected = vh::boxCorners({1, 2, 3}, {2.5f, 1.5f, 4.5f});
  for (int k = 0; k < vh::CORNER_COUNT; ++k) EXPECT_EQ(lamp[k], expected[k]) << k;
  // A decal with no depth grows in its plane only.
  const vh::Corners decal = vh::grown(vh::boxCorners({0, 0, 5}, {2, 2, 0}), 0.25f);
  for (const Vec3& p : decal) EXPECT_EQ(p.z, 5.0f);
  EXPECT_EQ(decal[vh::TOP_RIGHT_FRONT], Vec3(1.25f, 1.25f, 5.0f));
}

TEST(VehicleMesh, EndCornersAreTheFrontAndRearFaces) {
  const vh::Corners c = vh::boxCorners({0, 1, 0}, {2, 2, 6});
  std::set<int> seen;
  for (vh::Corner k : vh::endCorners(vh::End::Front)) {
    EXPECT_EQ(c[k].z, 3.0f);
    seen.insert(k);
  }
  for (vh::Corner k : vh::endCorners(vh::End::Rear)) {
    EXPECT_EQ(c[k].z, -3.0f);
    seen.insert(k);
  }
  EXPECT_EQ(seen.size(), 8u) << "the two ends share no corner";
}

TEST(VehicleMesh, PartMeshesSitAroundTheirOwnOrigin) {
  const Vec4 amber(1.0f, 0.6f, 0.1f, 1.0f);
  const auto lamp = vh::lampBox("lamp", amber, {2.0f, 0.5f, 1.0f});
  EXPECT_EQ(lamp->name, "lamp");
  EXPECT_EQ(lamp->bounds.min, Vec3(-1.0f, -0.25f, -0.5f));
  EXPECT_EQ(lamp->bounds.max, Vec3(1.0f, 0.25f, 0.5f));
  for (const eng::Vertex& v : lamp->vertices) EXPECT_EQ(v.color, amber);
  EXPECT_GT(signedVolume(*lamp), 0.0);

  const auto patch = vh::roadPatch("patch", {0.0f, 0.0f, -1.0f}, {4.0f, 2.0f});
  EXPECT_EQ(patch->bounds.min, Vec3(-2.0f, 0.0f, -2.0f));
  EXPECT_EQ(patch->bounds.max, Vec3(2.0f, 0.0f, 0.0f));
  for (size_t t = 0; t < patch->indices.size() / 3; ++t) EXPECT_GT(faceNormal(*patch, t).y, 0.0f) << "faces up";

  Mesh moved = *lamp;
  vh::recentre(moved, {1.0f, 0.0f, 0.5f});
  EXPECT_EQ(moved.bounds.min, Vec3(-2.0f, -0.25f, -1.0f));
  EXPECT_EQ(moved.bounds.max, Vec3(0.0f, 0.25f, 0.0f));
}

}  // namespace

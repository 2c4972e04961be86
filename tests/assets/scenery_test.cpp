// Roadside scenery: props land in their material groups facing outward, vary by seed and only
// by seed, rails keep their post rhythm across pieces, a batch costs one renderer per
// material, lit windows sit on the facade's panes, the dressing keeps the road clear, and the
// six location looks are sane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/scenery/Dressing.h"
#include "assets/scenery/LocationLook.h"
#include "assets/scenery/PropBatch.h"
#include "assets/scenery/Props.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/render/Components.h"
#include "platform/render/Materials.h"

using namespace scenery;
using eng::Mesh;
using eng::Vertex;

namespace {

// One triangle taken out of an index buffer, with the normals stored at its corners. wound() gives
// the normal implied by the corner order; it is not normalised, and its length is twice the
// triangle's area.
struct Tri {
  Vec3 p[3];
  Vec3 n[3];
  Vec3 centre() const { return (p[0] + p[1] + p[2]) / 3.0f; }
  Vec3 wound() const { return glm::cross(p[1] - p[0], p[2] - p[0]); }
};

// Copies each index triple into a Tri, so the checks can work on faces without touching indices.
// Leftover indices that do not fill a triple are ignored, and at() throws on an index past the
// vertex list, which fails the test instead of reading stray memory.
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

// Positive when the faces of a solid wind outward (divergence theorem, about the origin; a
// solid open only at the ground plane through the origin loses nothing).
double signedVolume(const Mesh& m) {
  // Each term is six times the signed volume of the tetrahedron between the origin and one face,
  // hence the division by 6. The face (1,0,0), (0,1,0), (0,0,1) adds 1, which is a volume of 1/6;
  // the same face wound the other way adds -1.
  double v = 0.0;
  for (const Tri& t : trianglesOf(m)) v += glm::dot(t.p[0], glm::cross(t.p[1], t.p[2]));
  return v / 6.0;
}

// Triangles whose stored normals disagree with their winding, or are not unit length.
int badNormals(const Mesh& m) {
  // Counts corners, not triangles: a face turned inside out with three good unit normals adds 3.
  int bad = 0;
  for (const Tri& t : trianglesOf(m)) {
    const Vec3 w = t.wound();
    // A collapsed triangle has no direction to compare its normals with, so it is passed over.
    // Without this its near-zero cross product would count as a disagreement.
    if (glm::length(w) < 1e-6f) continue;
    for (const Vec3& n : t.n)
      if (std::fabs(glm::length(n) - 1.0f) > 1e-3f || glm::dot(n, w) <= 0.0f) ++bad;
  }
  return bad;
}

// Names the groups that hold at least one index. A group that was only asked for and never filled
// does not count as used.
std::set<std::string> usedMaterials(const PropBatch& b) {
  std::set<std::string> out;
  for (const auto& g : b.groups())
    if (!g.mesh->indices.empty()) out.insert(g.material);
  return out;
}

// Collects log lines for as long as it lives, then puts the previous sink back. The sink holds a
// pointer to this object, so it must stay where it was built, and nested captures must end in
// reverse order.
struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    old = eng::log::setSink([this](eng::log::Level, const std::string& s) { lines.push_back(s); });
  }
  ~LogCapture() { eng::log::setSink(old); }
  eng::log::Sink old;
};

// The default placement, at which the tests below treat the prop's own axis as the world's Y axis.
Place origin() { return Place{}; }

// A scene made current for the test's life (and released even when an assertion stops it).
struct CurrentScene {
  eng::Scene scene;
  // The destructor body runs before the scene member is destroyed, so the current pointer is
  // cleared while the scene still exists. It is set to null and not to an earlier scene, so two of
  // these must not overlap.
  CurrentScene() { eng::Scene::setCurrent(&scene); }
  ~CurrentScene() { eng::Scene::setCurrent(nullptr); }
};

// ------------------------------------------------------------------------------ props

struct PropCase {
  // Also a key: the tests compare it with "house", "tower", "overpass", "guardRail" and others to
  // choose their allowances, so renaming a case changes what is demanded of it.
  const char* name;
  // Handed to the batch's constructor. The same build call fills different groups by day and by
  // night, which is why some props appear twice in the table.
  bool lightsOn;
  // Receives the batch and a seed. The guard rail, kerb and bridge cases ignore the seed.
  std::function<void(PropBatch&, uint32_t)> build;
  std::set<std::string> materials;  // exactly these groups get geometry
  std::set<std::string> solids;     // groups made only of solids: must enclose positive volume
};

// Built on the first call and shared by the tests that walk over every prop. A new prop needs its
// full list of filled groups, while solids should name only groups whose every part is closed: the
// signed volume of an open sheet depends on where it stands and proves nothing. An empty solids
// list skips the volume check.
const std::vector<PropCase>& propCases() {
  static const std::vector<PropCase> cases = {
      {"roundTree",
       false,
       [](PropBatch& b, uint32_t s) { roundTree(b, origin(), s); },
       {mat::kBark, mat::kFoliage},
       {mat::kFoliage}},
      {"autumnTree",
       false,
       [](PropBatch& b, uint32_t s) { autumnTree(b, origin(), s, Foliage::Red); },
       {mat::kBark, mat::kFoliage},
       {mat::kFoliage}},
      {"pine",
       false,
       [](PropBatch& b, uint32_t s) { pine(b, origin(), s, false); },
       {mat::kBark, mat::kFoliage},
       {mat::kFoliage}},
      {"snowyPine",
       false,
       [](PropBatch& b, uint32_t s) { pine(b, origin(), s, true); },
       {mat::kBark, mat::kFoliage, mat::kSnow},
       {mat::kFoliage}},
      {"bush",
       false,
       [](PropBatch& b, uint32_t s) { bush(b, origin(), s); },
       {mat::kFoliage},
       {mat::kFoliage}},
      {"saguaro", false, [](PropBatch& b, uint32_t s) { saguaro(b, origin(), s); }, {mat::kCactus}, {}},
      {"barrelCactus",
       false,
       [](PropBatch& b, uint32_t s) { barrelCactus(b, origin(), s); },
       {mat::kCactus, mat::kPaint},
       {mat::kCactus, mat::kPaint}},
      {"boulder",
       false,
       [](PropBatch& b, uint32_t s) { boulder(b, origin(), s, Vec4(0.5f, 0.5f, 0.5f, 1), true); },
       {mat::kRock, mat::kSnow},
       {mat::kRock, mat::kSnow}},
      {"mesa", false, [](PropBatch& b, uint32_t s) { mesa(b, origin(), s); }, {mat::kRock}, {mat::kRock}},
      {"rockFormation",
       false,
       [](PropBatch& b, uint32_t s) { rockFormation(b, origin(), s); },
       {mat::kRock},
       {}},
      {"leafPatch", false, [](PropBatch& b, uint32_t s) { leafPatch(b, origin(), s); }, {mat::kFoliage}, {}},
      {"snowBank",
       false,
       [](PropBatch& b, uint32_t s) { snowBank(b, Side::Right, 50, 0, 300, s); },
       {mat::kSnow},
       {}},
      {"house",
       false,
       [](PropBatch& b, uint32_t s) { house(b, origin(), s); },
       {mat::kGrass, mat::kConcrete, mat::kWall, mat::kRoof, mat::kGlass, mat::kPaint, mat::kBark,
        mat::kFoliage},
       {mat::kRoof, mat::kWall}},
      {"houseAtNight",
       true,
       [](PropBatch& b, uint32_t s) { house(b, origin(), s); },
       {mat::kGrass, mat::kConcrete, mat::kWall, mat::kRoof, mat::kWindowLit, mat::kGlass, mat::kPaint,
        mat::kBark, mat::kFoliage},
       {mat::kRoof, mat::kWall}},
      {"tower",
       false,
       [](PropBatch& b, uint32_t s) { tower(b, origin(), s); },
       {mat::kFacade, mat::kConcrete, mat::kMetal, mat::kPaint, mat::kGlass},
       {mat::kConcrete}},
      {"towerAtNight",
       true,
       [](PropBatch& b, uint32_t s) { tower(b, origin(), s); },
       {mat::kFacade, mat::kConcrete, mat::kMetal, mat::kLampGlow, mat::kWindowLit},
       {mat::kConcrete}},
      {"parkedCar",
       false,
       [](PropBatch& b, uint32_t s) { parkedCar(b, origin(), s); },
       {mat::kPaint, mat::kGlass},
       {mat::kPaint, mat::kGlass}},
      {"streetLamp",
       false,
       [](PropBatch& b, uint32_t s) { streetLamp(b, origin(), s); },
       {mat::kMetal, mat::kPaint},
       {mat::kPaint}},
      {"streetLampLit",
       true,
       [](PropBatch& b, uint32_t s) { streetLamp(b, origin(), s); },
       {mat::kMetal, mat::kLampGlow, mat::kLampPool},
       {mat::kLampGlow}},
      {"guardRail",
       false,
       [](PropBatch& b, uint32_t) {
         // Default values are enough here; the length, spacing and side are varied in the guard
         // rail tests.
         GuardRail g;
         guardRail(b, g);
       },
       {mat::kMetal},
       {mat::kMetal}},
      {"kerb",
       false,
       [](PropBatch& b, uint32_t) { kerb(b, Side::Left, 42, 0, 120, Vec4(1, 0, 0, 1), Vec4(1)); },
       {mat::kConcrete},
       {}},
      {"billboard",
       false,
       [](PropBatch& b, uint32_t s) { billboard(b, origin(), s); },
       {mat::kMetal, mat::kPaint},
       {mat::kMetal, mat::kPaint}},
      {"billboardLit",
       true,
       [](PropBatch& b, uint32_t s) { billboard(b, origin(), s); },
       {mat::kMetal, mat::kPaint, mat::kSignLit},
       {mat::kMetal, mat::kSignLit}},
      {"roadSign",
       false,
       [](PropBatch& b, uint32_t s) { roadSign(b, origin(), s); },
       {mat::kMetal, mat::kPaint},
       {mat::kMetal, mat::kPaint}},
      {"powerLine",
       false,
       [](PropBatch& b, uint32_t s) { powerLine(b, 55, 0, 450, s); },
       {mat::kBark, mat::kPaint, mat::kMetal},
       {mat::kBark, mat::kPaint, mat::kMetal}},
      {"overpass",
       false,
       [](PropBatch& b, uint32_t s) {
         Overpass o;
         overpass(b, o, s);
       },
       {mat::kConcrete, mat::kPaint, mat::kAsphalt, mat::kGrass},
       {mat::kPaint, mat::kGrass}},
      {"bridgeSides",
       false,
       [](PropBatch& b, uint32_t) {
         BridgeSides s;
         bridgeSides(b, s);
       },
       {mat::kConcrete, mat::kMetal, mat::kGlass},
       {mat::kMetal}},
      {"junction",
       false,
       [](PropBatch& b, uint32_t s) {
         Junction j;
         junction(b, j, s);
       },
       {mat::kAsphalt, mat::kPaint, mat::kMetal},
       {}},
      {"ridge",
       false,
       [](PropBatch& b, uint32_t s) {
         Ridge r;
         ridge(b, r, s);
       },
       {mat::kHills},
       {}},
  };
  return cases;
}

// Builds each prop with three seeds and checks it in three ways: the set of filled groups matches
// the table exactly, stored normals agree with the winding, and the groups listed as solid enclose
// positive volume. The last catches a mesh whose normals and winding are both inverted, which the
// normal check alone would accept.
TEST(SceneryProps, EachPropFillsItsMaterialGroupsWithOutwardFaces) {
  for (const PropCase& c : propCases()) {
    SCOPED_TRACE(c.name);
    for (uint32_t seed : {1u, 77u, 4040u}) {
      SCOPED_TRACE(seed);
      PropBatch b(c.lightsOn);
      c.build(b, seed);
      // A house's garden gets a tree or bushes: the planting groups are optional there.
      std::set<std::string> used = usedMaterials(b);
      std::set<std::string> expected = c.materials;
      // rfind with position 0 can match only at the start, so this holds for both "house" and
      // "houseAtNight".
      if (std::string(c.name).rfind("house", 0) == 0) {
        // (Lit or dark windows, by chance, at night.)
        for (const std::string& optional : {mat::kBark, mat::kFoliage, mat::kGlass, mat::kWindowLit}) {
          // Erasing the name from both sets makes its presence irrelevant while the rest must
          // still match exactly. For a house, grass, concrete, wall and roof remain compulsory.
          used.erase(optional);
          expected.erase(optional);
        }
      }
      if (std::string(c.name) == "tower" || std::string(c.name) == "towerAtNight") {
        // The antenna (and its tip) is optional.
        for (const std::string& optional : {mat::kMetal, mat::kPaint, mat::kLampGlow}) {
          // What stays compulsory is facade, concrete and glass by day, and facade, concrete and
          // lit windows at night.
          used.erase(optional);
          expected.erase(optional);
        }
      }
      EXPECT_EQ(used, expected);
      for (const auto& g : b.groups()) {
        SCOPED_TRACE(g.material);
        // Checked for each filled group, including open ones such as leaf patches, because winding
        // and normals must agree even where no volume can be measured.
        EXPECT_EQ(badNormals(*g.mesh), 0);
        for (const Vertex& v : g.mesh->vertices) {
          ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) &&
                      std::isfinite(v.position.z));
          // A NaN alpha fails here too, since any comparison with NaN is false.
          ASSERT_GE(v.color.a, 0.0f);
        }
      }
      for (const std::string& solid : c.solids) {
        const Mesh* m = b.find(solid);
        // find's result is dereferenced on the next line, so a missing group has to stop the test
        // here.
        ASSERT_NE(m, nullptr) << solid;
        EXPECT_GT(signedVolume(*m), 0.0) << solid << " winds inward";
      }
    }
  }
}

// Faces that must look a particular way, checked on the faces themselves.
TEST(SceneryProps, FacesLookWhereTheyShould) {
  {
    SCOPED_TRACE("verge and lamp pool face the sky");
    // Lights are on because the lamp pool is only built in a lit batch.
    PropBatch b(true);
    verge(b, mat::kGrass, Vec4(1), 52, 300, 0, 400);
    // The second strip has its X limits negated. Mirroring reverses the winding unless the builder
    // allows for it, so both sides of the road are laid.
    verge(b, mat::kGrass, Vec4(1), -52, -300, 0, 400);
    streetLamp(b, origin(), 3);
    for (const std::string& m : {mat::kGrass, mat::kLampPool})
      for (const Tri& t : trianglesOf(*b.find(m))) EXPECT_GT(t.n[0].y, 0.99f) << m;
  }
  {
    SCOPED_TRACE("tower walls look away from the tower's axis");
    PropBatch b(false);
    tower(b, origin(), 9);
    const auto tris = trianglesOf(*b.find(mat::kFacade));
    ASSERT_FALSE(tris.empty());
    for (const Tri& t : tris) {
      const Vec3 c = t.centre();
      // The tower stands at the origin, so the centre of a wall face is also its direction away
      // from the axis. Its height is zeroed so that only the horizontal facing counts.
      EXPECT_GT(glm::dot(t.n[0], Vec3(c.x, 0, c.z)), 0.0f);
    }
  }
  for (Side side : {Side::Left, Side::Right}) {
    SCOPED_TRACE(side == Side::Left ? "left rail faces the road" : "right rail faces the road");
    PropBatch b(false);
    GuardRail g;
    g.side = side;
    guardRail(b, g);
    // The beam's road-side ridges (the faces nearest the road) look towards the road.
    int facing = 0;
    // Picks out the beam's front by position, within 0.05 of the rail's offset, and drops faces
    // whose normal points mostly along Z, which belong to the ends of the piece.
    for (const Tri& t : trianglesOf(*b.find(mat::kMetal))) {
      const bool nearest =
          std::fabs(std::fabs(t.centre().x) - g.offset) < 0.05f && std::fabs(t.n[0].z) < 0.5f;
      if (!nearest) continue;
      // Multiplying by the side's sign lets one comparison serve both rails, whose road-facing
      // normals point in opposite X directions.
      EXPECT_LT(t.n[0].x * sign(side), -0.99f);
      ++facing;
    }
    // Without this the loop would pass when no face met the selection at all.
    EXPECT_GT(facing, 0);
  }
  for (Side side : {Side::Left, Side::Right}) {
    SCOPED_TRACE("ridge faces are upward and its foot faces the road");
    PropBatch b(false);
    Ridge r;
    r.side = side;
    ridge(b, r, 5);
    // A sum over the nearest fifth of the ridge's depth, not a test of each face: single facets
    // may tilt away from the road as long as the foot as a whole faces it.
    float footFacing = 0.0f;
    for (const Tri& t : trianglesOf(*b.find(mat::kHills))) {
      EXPECT_GT(t.n[0].y, 0.0f);
      if (std::fabs(t.centre().x) < r.distance + r.depth * 0.2f) footFacing += -t.n[0].x * sign(side);
    }
    EXPECT_GT(footFacing, 0.0f);
  }
}

// Builds the same boulder, with the same seed, once at the origin and once placed, then applies
// the placement matrix to the first by hand. Vertices are compared by index, so placement must not
// change their number or order.
TEST(SceneryProps, PlacementMovesTurnsAndScalesTheProp) {
  PropBatch a(false), b(false);
  boulder(a, origin(), 12, Vec4(1), false);
  Place p;
  p.position = Vec3(100, 0, -40);
  p.yawDegrees = 90.0f;
  p.scale = 2.0f;
  boulder(b, p, 12, Vec4(1), false);
  const Mesh& ma = *a.find(mat::kRock);
  const Mesh& mb = *b.find(mat::kRock);
  ASSERT_EQ(ma.vertices.size(), mb.vertices.size());
  const Mat4 m = p.matrix();
  for (size_t i = 0; i < ma.vertices.size(); ++i) {
    const Vec3 want = Vec3(m * Vec4(ma.vertices[i].position, 1.0f));
    EXPECT_LT(glm::length(mb.vertices[i].position - want), 1e-3f) << i;
  }
  // Volume grows with the cube of the scale, 2 x 2 x 2 = 8, while turning leaves it alone. Moving
  // the rock leaves it alone as well, but only because the mesh is closed; on an open one the
  // distance from the origin would enter the sum. The tolerance is a thousandth of the expected
  // volume.
  EXPECT_NEAR(signedVolume(mb), signedVolume(ma) * 8.0, std::fabs(signedVolume(ma)) * 8.0 * 1e-3)
      << "scaling by 2 multiplies the volume by 8";
}

// ------------------------------------------------------------------------------ seeds

std::vector<Vertex> allVertices(const PropBatch& b) {
  // Vertices are joined in group order, so two batches compare equal only if their groups were
  // also created in the same order.
  std::vector<Vertex> out;
  for (const auto& g : b.groups()) out.insert(out.end(), g.mesh->vertices.begin(), g.mesh->vertices.end());
  return out;
}

// Compares exactly, without a tolerance, because the same seed must repeat the same arithmetic.
// Colour is included since some props differ between seeds by little else. Texture coordinates and
// indices are not compared.
bool sameGeometry(const std::vector<Vertex>& a, const std::vector<Vertex>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].position != b[i].position || a[i].color != b[i].color || a[i].normal != b[i].normal)
      return false;
  return true;
}

// Two batches from seed 5 must be identical, then four other seeds are each compared with the
// first of them.
TEST(SceneryDeterminism, SameSeedSameProp_OtherSeedOtherProp) {
  for (const PropCase& c : propCases()) {
    const std::string n = c.name;
    // These take no seed: they are regular by design.
    if (n == "guardRail" || n == "kerb" || n == "bridgeSides") continue;
    SCOPED_TRACE(c.name);
    PropBatch a(c.lightsOn), b(c.lightsOn);
    c.build(a, 5);
    c.build(b, 5);
    EXPECT_TRUE(sameGeometry(allVertices(a), allVertices(b)));
    // Some props vary only a little (an overpass picks one of four colours): among a few
    // other seeds at least one must differ, and most must.
    int differ = 0;
    for (uint32_t seed : {6u, 7u, 8u, 9u}) {
      PropBatch other(c.lightsOn);
      c.build(other, seed);
      differ += sameGeometry(allVertices(a), allVertices(other)) ? 0 : 1;
    }
    // An overpass may repeat seed 5's result for up to three of the four seeds. For every other
    // prop that takes a seed, all four must differ.
    EXPECT_GE(differ, n == "overpass" ? 1 : 4);
  }
}

// Notes the first number drawn after seeding with 99, seeds again, dresses a stretch and draws
// once more. A single draw from the shared stream inside the dressing would shift the sequence and
// give a different number.
TEST(SceneryDeterminism, PropsLeaveTheEngineRandomStreamAlone) {
  eng::Random::seed(99);
  const uint32_t expected = eng::Random::next32();
  eng::Random::seed(99);
  PropBatch b(true);
  Stretch s;
  dressStretch(b, Level::AUTUMN, s);
  EXPECT_EQ(eng::Random::next32(), expected);
}

TEST(SceneryDeterminism, DressingIsTheSameForTheSameSeed) {
  // Each location is dressed under its own lighting, so the lamps and lit windows of the night and
  // rain looks are covered as well.
  for (Level level : allLevels()) {
    SCOPED_TRACE(locationLook(level).name);
    PropBatch a(locationLook(level).lightsOn), b(locationLook(level).lightsOn);
    Stretch s;
    s.seed = 31;
    dressStretch(a, level, s);
    dressStretch(b, level, s);
    EXPECT_TRUE(sameGeometry(allVertices(a), allVertices(b)));
    EXPECT_EQ(a.lamps().size(), b.lamps().size());
  }
}

// ------------------------------------------------------------------------------ rails and runs

TEST(SceneryGuardRail, PostsStandAtRegularSpacingOverTheLength) {
  // The expected counts are the length divided by the spacing, rounded to the nearest whole
  // number, with at least one post: 400 / 24 = 16.7 gives 17, 250 / 24 = 10.4 gives 10, 1000 / 30
  // = 33.3 gives 33, and 10 / 24 = 0.4 is raised to 1.
  struct Case {
    float zStart, zEnd, spacing;
    size_t posts;
  } cases[] = {{0, 400, 24, 17}, {-100, 150, 24, 10}, {1000, 2000, 30, 33}, {0, 10, 24, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.zStart) + ".." + std::to_string(c.zEnd));
    PropBatch b(false);
    GuardRail g;
    g.zStart = c.zStart;
    g.zEnd = c.zEnd;
    g.postSpacing = c.spacing;
    const std::vector<Vec3> posts = guardRail(b, g);
    ASSERT_EQ(posts.size(), c.posts);
    // The asked spacing is stretched or squeezed to fit a whole number of posts. For 400 units and
    // 17 posts the gap is 23.53, with the first post at 11.76 and the last at 388.24. The half gap
    // left at each end is what makes a full gap across the joint with the next piece.
    const float gap = (c.zEnd - c.zStart) / static_cast<float>(c.posts);
    EXPECT_NEAR(posts.front().z, c.zStart + gap * 0.5f, 1e-3f);
    EXPECT_NEAR(posts.back().z, c.zEnd - gap * 0.5f, 1e-3f);
    for (size_t i = 1; i < posts.size(); ++i) EXPECT_NEAR(posts[i].z - posts[i - 1].z, gap, 1e-3f);
    // Every post is really there: metal at its foot, behind the beam.
    const Mesh& metal = *b.find(mat::kMetal);
    for (const Vec3& p : posts) {
      // The default rail stands on the positive X side, so a larger X means farther from the road
      // than the beam.
      EXPECT_GT(p.x, g.offset);
      // The returned positions alone would not prove that geometry was built, so this looks for a
      // metal vertex at ground height within 0.6 of the post in both X and Z.
      const bool found = std::any_of(metal.vertices.begin(), metal.vertices.end(), [&](const Vertex& v) {
        return std::fabs(v.position.z - p.z) < 0.6f && std::fabs(v.position.x - p.x) < 0.6f &&
               v.position.y < 0.01f;
      });
      EXPECT_TRUE(found) << "no post at z " << p.z;
    }
    // The beam runs the whole length.
    float lo = 1e9f, hi = -1e9f;
    for (const Vertex& v : metal.vertices) {
      lo = std::min(lo, v.position.z);
      hi = std::max(hi, v.position.z);
    }
    // The posts share this material but stand half a gap inside the ends, so the extremes of Z
    // measure the beam. It must end exactly on the limits, or neighbouring pieces would show a
    // slit or overlap.
    EXPECT_NEAR(lo, c.zStart, 1e-3f);
    EXPECT_NEAR(hi, c.zEnd, 1e-3f);
  }
}

// Each 480-unit piece holds 20 posts at a gap of exactly 24. The first piece ends with a post at
// 468 and the second begins with one at 492, so the loop sees 24 across the joint too.
TEST(SceneryGuardRail, ConsecutivePiecesKeepOneRhythm) {
  PropBatch b(false);
  GuardRail first, second;
  first.zStart = 0;
  first.zEnd = 480;
  second.zStart = 480;
  second.zEnd = 960;
  std::vector<Vec3> posts = guardRail(b, first);
  const std::vector<Vec3> more = guardRail(b, second);
  posts.insert(posts.end(), more.begin(), more.end());
  for (size_t i = 1; i < posts.size(); ++i) EXPECT_NEAR(posts[i].z - posts[i - 1].z, 24.0f, 1e-3f) << i;
  // An empty length is an exception to the minimum of one post: nothing is returned, where the
  // 10-unit piece above still gets one.
  EXPECT_TRUE(guardRail(b, GuardRail{Side::Right, 46, 100, 100}).empty()) << "an empty length has no posts";
}

// Runs laid along Z meet the next piece's run at the joint with the same cross-section.
TEST(SceneryGuardRail, RunsMeetTheNextPieceAtTheJoint) {
  // Lays one run between two Z limits; the material says which group holds the run, so the poles
  // of a power line are left out of the comparison.
  struct Case {
    const char* name;
    std::string material;
    std::function<void(PropBatch&, float, float, uint32_t)> lay;
  } cases[] = {
      {"ridge", mat::kHills,
       [](PropBatch& b, float z0, float z1, uint32_t seed) {
         Ridge r;
         r.zStart = z0;
         r.zEnd = z1;
         ridge(b, r, seed);
       }},
      {"snow bank", mat::kSnow,
       [](PropBatch& b, float z0, float z1, uint32_t seed) { snowBank(b, Side::Left, 50, z0, z1, seed); }},
      {"power line wires", mat::kMetal,
       [](PropBatch& b, float z0, float z1, uint32_t seed) { powerLine(b, 60, z0, z1, seed); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PropBatch a(false), b(false);
    // The two pieces share only the joint at 600. Whatever a seed varies must therefore fade out
    // or be fixed at the ends of a piece.
    c.lay(a, 0, 600, 1);
    c.lay(b, 600, 1200, 2);  // another seed: the next piece of the set differs inside
    // Points of the run within a hair of the joint (wire ends tilt with their sag).
    auto section = [&](const PropBatch& batch, float z) {
      // Keeps X and Y only, which turns the vertices near the joint into a flat cross-section.
      std::vector<Vec2> pts;
      for (const Vertex& v : batch.find(c.material)->vertices)
        if (std::fabs(v.position.z - z) < 0.05f) pts.emplace_back(v.position.x, v.position.y);
      return pts;
    };
    // True when each point of the first set has a partner within 0.05 in the second. It ignores
    // order and repeated vertices, and works one way only, so it is called in both directions. An
    // empty first set passes trivially, which is why the end section is first required to hold
    // points.
    auto covers = [](const std::vector<Vec2>& from, const std::vector<Vec2>& to) {
      return std::all_of(from.begin(), from.end(), [&](Vec2 p) {
        return std::any_of(to.begin(), to.end(), [&](Vec2 q) { return glm::length(p - q) < 0.05f; });
      });
    };
    const auto end = section(a, 600), start = section(b, 600);
    EXPECT_FALSE(end.empty());
    EXPECT_TRUE(covers(end, start));
    EXPECT_TRUE(covers(start, end));
  }
}

// ------------------------------------------------------------------------------ batches

TEST(SceneryBatch, ManyPropsMakeOneRendererPerMaterialUsed) {
  CurrentScene current;
  eng::Scene& scene = current.scene;
  PropBatch b(true);
  // Twelve copies of four props that share several materials, so a renderer per prop or per copy
  // would show up at once in the count below.
  for (int i = 0; i < 12; ++i) {
    Place p;
    p.position = Vec3(60.0f + static_cast<float>(i % 3) * 40.0f, 0, static_cast<float>(i) * 50.0f);
    roundTree(b, p, static_cast<uint32_t>(i));
    house(b, p, static_cast<uint32_t>(i));
    streetLamp(b, p, static_cast<uint32_t>(i));
    tower(b, p, static_cast<uint32_t>(i));
  }
  // The empty group must also be left out by addTo, or the number of renderers would exceed the
  // number of used materials.
  b.mesh(mat::kSand);  // asked for but never filled: no renderer
  eng::GameObject* root = scene.create("props");
  const std::vector<eng::MeshRenderer*> made = b.addTo(scene, root);
  std::set<std::string> used = usedMaterials(b);
  ASSERT_EQ(made.size(), used.size());
  std::set<std::string> seen;
  size_t triangles = 0;
  for (eng::MeshRenderer* r : made) {
    ASSERT_EQ(r->materials.size(), 1u);
    ASSERT_NE(r->materials[0], nullptr);
    const std::string name = r->materials[0]->name;
    // insert reports false in its second member when the name was already there, which is how a
    // second renderer for one material is noticed.
    EXPECT_TRUE(seen.insert(name).second) << name << " has two renderers";
    EXPECT_EQ(r->mesh.get(), b.find(name)) << name;
    EXPECT_EQ(r->gameObject().parent(), root);
    EXPECT_GT(r->mesh->bounds.max.x, r->mesh->bounds.min.x) << name << ": bounds were computed";
    triangles += r->mesh->indices.size() / 3;
  }
  EXPECT_EQ(seen, used);
  // Together with one renderer per material, equal totals show that no triangle was dropped or
  // added twice on the way into the scene.
  EXPECT_EQ(triangles, b.triangleCount());
  EXPECT_EQ(root->getAllInChildren<eng::MeshRenderer>().size(), used.size());
  // One anchor for each of the 12 street lamps; the houses and towers add none to this list.
  EXPECT_EQ(b.lamps().size(), 12u);
}

TEST(SceneryBatch, AnUnknownMaterialIsReportedAndTheRestStillShows) {
  CurrentScene current;
  eng::Scene& scene = current.scene;
  PropBatch b(false);
  bush(b, origin(), 1);
  // A box has six faces of two triangles each, the 12 triangles the log line must mention.
  b.builder("scenery/no_such_thing", Mat4(1.0f)).box(Vec3(0), Vec3(1));
  // Started only after the props are built, so the line searched for has to come from addTo
  // itself.
  LogCapture log;
  const auto made = b.addTo(scene, nullptr);
  // A bush fills only the foliage group, so one renderer is left once the unknown material is
  // refused.
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->materials[0]->name, mat::kFoliage);
  const bool said = std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& l) {
    return l.find("scenery/no_such_thing") != std::string::npos &&
           l.find("12 triangles") != std::string::npos;
  });
  EXPECT_TRUE(said);
}

TEST(SceneryBatch, EveryMaterialIsRegisteredAndTheLitOnesGlow) {
  registerMaterials();
  for (const std::string& name : materialNames()) {
    SCOPED_TRACE(name);
    auto m = eng::Materials::get(name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name, name);
  }
  for (const std::string& lit : {mat::kLampGlow, mat::kWindowLit, mat::kSignLit, mat::kLampPool}) {
    auto m = eng::Materials::get(lit);
    EXPECT_GT(m->emission.r + m->emission.g + m->emission.b, 0.3f) << lit;
  }
  EXPECT_EQ(eng::Materials::get(mat::kLampPool)->blend, eng::BlendMode::Additive);
  // The counterpart of the loop above: an ordinary surface must not emit light, or it would stay
  // bright in the night scenes.
  EXPECT_EQ(eng::Materials::get(mat::kFoliage)->emission, Vec3(0.0f));
}

TEST(SceneryBatch, LampLightsGoOnTheLampHeads) {
  CurrentScene current;
  eng::Scene& scene = current.scene;
  PropBatch b(true);
  for (int i = 0; i < 5; ++i) {
    Place p;
    p.position = Vec3(48, 0, static_cast<float>(i) * 120.0f);
    const LampAnchor a = streetLamp(b, p, static_cast<uint32_t>(i));
    // The head hangs over the road, beside the pole, at the top.
    EXPECT_LT(a.head.x, 48.0f - 10.0f);
    // The pole stands at X 48 and the road's middle is at 0, so a smaller X for the head means
    // that the arm reaches over the road.
    EXPECT_GT(a.head.y, 50.0f);
    EXPECT_FLOAT_EQ(a.ground.y, 0.0f);
    EXPECT_FLOAT_EQ(a.ground.x, a.head.x);
  }
  LampLights opt;
  opt.lightEvery = 2;
  // Returns one object per anchor in the order of the anchors, which the loop relies on when it
  // compares made[i] with lamps()[i].
  const auto made = addLampLights(scene, nullptr, b.lamps(), opt);
  ASSERT_EQ(made.size(), 5u);
  int lights = 0;
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_LT(glm::length(made[i]->transform().position() - b.lamps()[i].head), 1e-4f);
    EXPECT_NE(made[i]->get<eng::Flare>(), nullptr);
    // Only some lamps carry a real light, while each one must have a flare, so a missing light is
    // no failure here.
    if (auto* l = made[i]->get<eng::Light>()) {
      ++lights;
      EXPECT_EQ(l->type, eng::LightType::Spot);
      EXPECT_LT(made[i]->transform().forward().y, -0.99f) << "spot lights shine down";
    }
  }
  // A light on every second of five lamps gives three only if the count starts with the first
  // lamp; starting with the second would give two.
  EXPECT_EQ(lights, 3);
}

// The lit windows drawn at night must land on the dark panes of the facade texture, or the
// towers show glowing rectangles over their wall frames.
TEST(SceneryBatch, LitWindowsSitOnTheFacadePanes) {
  registerMaterials();
  auto facadeMat = eng::Materials::get(mat::kFacade);
  ASSERT_TRUE(facadeMat && facadeMat->texture);
  const eng::Texture& tex = *facadeMat->texture;
  auto brightness = [&](Vec2 uv) {
    // Texture coordinates repeat across the facade, so only the fractional part counts: 3.25 and
    // -0.75 both become 0.25. The result can still round up to 1.0 for a tiny negative input, and
    // the min on the next lines then keeps the texel inside the image.
    const float u = uv.x - std::floor(uv.x), v = uv.y - std::floor(uv.y);
    const int x = std::min(tex.width - 1, static_cast<int>(u * static_cast<float>(tex.width)));
    const int y = std::min(tex.height - 1, static_cast<int>(v * static_cast<float>(tex.height)));
    // Rows are stored one after another with four bytes per texel. The average of the first three,
    // divided by 255, gives a brightness from 0 to 1; the fourth byte is ignored.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(tex.width) + static_cast<size_t>(x)) * 4;
    return (tex.rgba[i] + tex.rgba[i + 1] + tex.rgba[i + 2]) / (3.0f * 255.0f);
  };
  for (uint32_t seed : {3u, 8u, 21u}) {
    SCOPED_TRACE(seed);
    PropBatch b(true);
    tower(b, origin(), seed);
    const Mesh& facade = *b.find(mat::kFacade);
    const Mesh* lit = b.find(mat::kWindowLit);
    ASSERT_NE(lit, nullptr);
    int checked = 0;
    // The texture under a point in front of the facade: the facade triangle with the same
    // facing whose projection contains it; false when there is none.
    auto textureUnder = [&](const Vec3& q, const Vec3& normal, Vec2& uv) {
      for (size_t i = 0; i + 2 < facade.indices.size(); i += 3) {
        const Vertex& a = facade.vertices[facade.indices[i]];
        const Vertex& bb = facade.vertices[facade.indices[i + 1]];
        const Vertex& cc = facade.vertices[facade.indices[i + 2]];
        // Opposite and side walls can cover the same spot once projected, so only triangles facing
        // the same way as the window are considered.
        if (glm::dot(a.normal, normal) < 0.99f) continue;
        if (std::fabs(glm::dot(q - a.position, a.normal)) > 1.0f) continue;  // another wall
        // Drops the point straight back onto the wall's plane, since the window floats a little in
        // front of it.
        const Vec3 p = q - a.normal * glm::dot(q - a.position, a.normal);
        const Vec3 v0 = bb.position - a.position, v1 = cc.position - a.position, v2 = p - a.position;
        // Solves p - a = s * v0 + t * v1 by taking dot products with both edges. The point lies
        // inside the triangle when s and t are not negative and their sum is at most 1. At the
        // middle of the edge from a to bb, for example, s is 0.5 and t is 0.
        const float d00 = glm::dot(v0, v0), d01 = glm::dot(v0, v1), d11 = glm::dot(v1, v1);
        const float d20 = glm::dot(v2, v0), d21 = glm::dot(v2, v1);
        const float den = d00 * d11 - d01 * d01;
        const float s = (d11 * d20 - d01 * d21) / den, t = (d00 * d21 - d01 * d20) / den;
        // The small margin keeps a point on the edge shared by two triangles from being rejected
        // by both through rounding.
        if (s < -1e-4f || t < -1e-4f || s + t > 1.0001f) continue;
        // The weights sum to 1, so at each corner this gives exactly that corner's coordinates.
        uv = a.uv * (1.0f - s - t) + bb.uv * s + cc.uv * t;
        return true;
      }
      return false;
    };
    for (const Tri& w : trianglesOf(*lit)) {
      const Vec3 c = w.centre();
      if (c.y < 16.0f) continue;  // the lobby's glass, in front of the plinth
      // The centre and points just inside each corner: a window spilling over its pane's
      // frame shows at the corners first.
      for (const Vec3& q : {c, c + (w.p[0] - c) * 0.9f, c + (w.p[1] - c) * 0.9f, c + (w.p[2] - c) * 0.9f}) {
        Vec2 uv;
        if (!textureUnder(q, w.n[0], uv)) {
          // uv was not filled in, so this sample is reported and left out of the brightness check.
          ADD_FAILURE() << "lit window in front of no wall at " << q.x << "," << q.y << "," << q.z;
          continue;
        }
        // Panes are the dark part of the texture and frames the bright part, with one half as the
        // dividing line.
        EXPECT_LT(brightness(uv), 0.5f)
            << "lit window over a wall frame at " << q.x << "," << q.y << "," << q.z;
        ++checked;
      }
    }
    // Each window triangle gives four samples, so more than five triangles must have been checked
    // above the lobby; otherwise the loop could pass with almost nothing tested.
    EXPECT_GT(checked, 20);
  }
}

TEST(SceneryBatch, DayBatchesHaveNothingThatGlows) {
  for (Level level : allLevels()) {
    SCOPED_TRACE(locationLook(level).name);
    // The lights are forced off even for the locations whose look turns them on, which shows that
    // the dressing follows the batch's setting and not the location.
    PropBatch day(false);
    Stretch s;
    dressStretch(day, level, s);
    const std::set<std::string> used = usedMaterials(day);
    for (const std::string& lit : {mat::kLampGlow, mat::kWindowLit, mat::kSignLit, mat::kLampPool})
      EXPECT_EQ(used.count(lit), 0u) << lit;
  }
}

// ------------------------------------------------------------------------------ dressing

TEST(SceneryDressing, EachLocationHasItsOwnPropsAndKeepsTheRoadClear) {
  struct Case {
    Level level;
    // Neither list is complete: a material found in neither may appear or not.
    std::vector<std::string> mustUse;
    std::vector<std::string> mustNotUse;
  } cases[] = {
      {Level::SUBURB,
       {mat::kRoof, mat::kWall, mat::kFoliage, mat::kGrass},
       {mat::kCactus, mat::kSnow, mat::kFacade}},
      {Level::DESERT, {mat::kCactus, mat::kRock, mat::kSand}, {mat::kSnow, mat::kRoof, mat::kFacade}},
      {Level::SNOW, {mat::kSnow, mat::kFoliage}, {mat::kCactus, mat::kSand, mat::kFacade}},
      {Level::CITY_NIGHT,
       {mat::kFacade, mat::kWindowLit, mat::kLampGlow, mat::kLampPool, mat::kSignLit},
       {mat::kCactus, mat::kSnow, mat::kSand}},
      {Level::RAINY, {mat::kLampGlow, mat::kFoliage, mat::kGrass}, {mat::kCactus, mat::kSnow, mat::kFacade}},
      {Level::AUTUMN, {mat::kFoliage, mat::kBark}, {mat::kCactus, mat::kSnow, mat::kFacade}},
  };
  for (const Case& c : cases)
    for (uint32_t seed : {1u, 2u, 3u, 1234u}) {
      const LocationLook& look = locationLook(c.level);
      SCOPED_TRACE(look.name);
      SCOPED_TRACE(seed);
      PropBatch b(look.lightsOn);
      Stretch s;
      // Starting away from zero lets the Z check further down catch anything laid from the origin
      // instead of from the start of the stretch.
      s.zStart = 200;
      s.zEnd = 800;
      s.seed = seed;
      dressStretch(b, c.level, s);
      const std::set<std::string> used = usedMaterials(b);
      for (const auto& m : c.mustUse) EXPECT_EQ(used.count(m), 1u) << m;
      for (const auto& m : c.mustNotUse) EXPECT_EQ(used.count(m), 0u) << m;
      EXPECT_LT(b.triangleCount(), 60000u) << "low-poly: a 600-unit piece stays modest";
      // Nothing stands where traffic drives: inside the asphalt edge, below lamp-arm height,
      // only flat ground at road level.
      for (const auto& g : b.groups()) {
        if (g.material == mat::kLampPool) continue;  // light falling on the road, not a thing
        for (const Vertex& v : g.mesh->vertices) {
          // The asphalt ends 42 units either side of the middle, and the small margin lets a
          // vertex sit exactly on that edge. Above 30 units things such as lamp arms and wires may
          // cross over the road.
          if (std::fabs(v.position.x) >= 42.0f - 1e-3f || v.position.y > 30.0f) continue;
          ADD_FAILURE() << g.material << " vertex at " << v.position.x << "," << v.position.y << ","
                        << v.position.z;
          // One report per group is enough; a misplaced prop would otherwise print a line for each
          // of its vertices.
          break;
        }
      }
      // Runs along the road (ridges, rails, wires) and buildings stay within the stretch along
      // Z, so pieces moved ahead neither overlap their neighbours nor leave gaps.
      for (const auto& g : b.groups()) {
        // Other groups, foliage for one, are not held to the stretch's ends.
        if (g.material != mat::kHills && g.material != mat::kMetal && g.material != mat::kFacade) continue;
        for (const Vertex& v : g.mesh->vertices) {
          if (v.position.z >= s.zStart - 0.1f && v.position.z <= s.zEnd + 0.1f) continue;
          ADD_FAILURE() << g.material << " sticks out of the stretch at z " << v.position.z;
          break;
        }
      }
    }
}

// ------------------------------------------------------------------------------ looks

TEST(SceneryLook, EveryLocationLookIsSane) {
  std::set<std::string> names;
  // The horizon colours of the locations already visited. Each new one is compared with them
  // before it is added, so every pair is checked once and no colour is compared with itself, which
  // would give a distance of 0 and fail.
  std::vector<Vec3> horizons;
  for (Level level : allLevels()) {
    const LocationLook& l = locationLook(level);
    SCOPED_TRACE(l.name);
    EXPECT_EQ(l.level, level);
    names.insert(l.name);
    EXPECT_GE(l.fogEnd, 1000.0f);
    EXPECT_LE(l.fogEnd, 1400.0f);
    EXPECT_GE(l.fogStart, 0.0f);
    // Leaves at least 300 units over which the fog thickens, so that distant pieces fade in
    // instead of appearing suddenly.
    EXPECT_LT(l.fogStart, l.fogEnd - 300.0f);
    EXPECT_NEAR(glm::length(l.sunDirection), 1.0f, 1e-4f);
    // The vector points the way the light travels, so light from above has a negative Y.
    EXPECT_LT(l.sunDirection.y, -0.1f) << "the light comes from above";
    EXPECT_GT(l.sunIntensity, 0.0f);
    EXPECT_LE(l.sunIntensity, 1.5f);
    EXPECT_NEAR(glm::length(l.discDirection), 1.0f, 1e-4f);
    EXPECT_GE(l.discSize, 0.0f);
    EXPECT_LT(l.discSize, 6.0f);
    for (const Vec3& c :
         {l.skyTop, l.skyHorizon, l.skyBottom, l.fogColor, l.ambient, l.sunColor, l.discColor})
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(c[k], 0.0f);
        EXPECT_LE(c[k], 1.0f);
      }
    // The far road melts into the sky: the fog is the horizon's colour.
    EXPECT_LT(glm::length(l.fogColor - l.skyHorizon), 0.05f);
    EXPECT_EQ(l.clearColor(), Vec4(l.fogColor, 1.0f));
    EXPECT_EQ(l.night, level == Level::CITY_NIGHT);
    EXPECT_EQ(l.lightsOn, level == Level::CITY_NIGHT || level == Level::RAINY);
    EXPECT_EQ(l.snowFalls, level == Level::SNOW);
    EXPECT_EQ(l.rain, level == Level::RAINY);
    // Night is dark, day is bright.
    const float sky = (l.skyHorizon.r + l.skyHorizon.g + l.skyHorizon.b) / 3.0f;
    if (l.night) {
      EXPECT_LT(sky, 0.25f);
    } else {
      EXPECT_GT(sky, 0.4f);
    }
    EXPECT_NE(std::find(materialNames().begin(), materialNames().end(), l.vergeMaterial),
              materialNames().end());
    for (const Vec3& h : horizons)
      EXPECT_GT(glm::length(h - l.skyHorizon), 0.05f) << "two locations share a sky";
    horizons.push_back(l.skyHorizon);

    // The flash and the fog switch start at values that a look must not leave behind, so the
    // checks below fail if apply skips either of them.
    eng::EnvironmentData env;
    env.flash = 0.7f;
    env.fogEnabled = false;
    l.apply(env);
    EXPECT_EQ(env.fogEnd, l.fogEnd);
    EXPECT_EQ(env.fogStart, l.fogStart);
    EXPECT_EQ(env.fogColor, l.fogColor);
    EXPECT_EQ(env.skyTop, l.skyTop);
    EXPECT_EQ(env.skyHorizon, l.skyHorizon);
    EXPECT_EQ(env.ambient, l.ambient);
    EXPECT_EQ(env.sunDirection, l.sunDirection);
    EXPECT_EQ(env.skyDiscDirection, l.discDirection);
    EXPECT_EQ(env.skyDiscSize, l.discSize);
    EXPECT_TRUE(env.fogEnabled);
    EXPECT_TRUE(env.skyEnabled);
    EXPECT_EQ(env.flash, 0.0f);
  }
  // A set drops duplicates, so six entries mean that six locations were visited and no two share a
  // name.
  EXPECT_EQ(names.size(), 6u);
}

// Casts a number that belongs to no location. The fallback has to return a usable look and write
// exactly one log line that contains the number.
TEST(SceneryLook, AnUnknownLocationFallsBackToTheSuburbAndSaysSo) {
  LogCapture log;
  const LocationLook& l = locationLook(static_cast<Level>(42));
  EXPECT_EQ(l.level, Level::SUBURB);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("42"), std::string::npos);
}

}  // namespace

// The mesh combiner: grouping by ordered material set, the merged meshes and their targets,
// the failure logs, and a combiner that is switched off.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Components.h"
#include "platform/render/MeshBuilder.h"
#include "world/MeshCombiner.h"

using namespace eng;

namespace {

using Set = MeshCombiner::MaterialSet;

std::shared_ptr<Material> material(const char* name) {
  auto m = std::make_shared<Material>();
  m->name = name;
  return m;
}

// The sink captures this fixture, so TearDown must put the previous one back before the fixture is
// destroyed. Otherwise a later log line would be written to a dead vector. The scene reference is
// declared after the engine because members are initialised in that order.
class MeshCombinerTest : public ::testing::Test {
 protected:
  Engine engine;
  Scene& scene = engine.scene();
  std::shared_ptr<Material> a = material("a"), b = material("b"), c = material("c");
  std::vector<std::string> logs;
  log::Sink previous;
  GameObject* root = nullptr;
  MeshCombiner* combiner = nullptr;

  void SetUp() override {
    previous = log::setSink([this](log::Level, const std::string& line) { logs.push_back(line); });
  }
  void TearDown() override { log::setSink(previous); }

  // Starts the scenery under a combiner object (built until finish()).
  void begin(bool enabled = true, bool correctScales = false) {
    scene.beginBuild();
    root = scene.create("scenery");
    // Away from the origin, so that local and world positions of the pieces differ and a merge
    // that mixed them up would show in the bounds.
    root->transform().setPosition({0.0f, 0.0f, 400.0f});
    combiner = root->add<MeshCombiner>();
    // The options must be set before finish(), because the merge has already happened when
    // finish() returns. The tests look at the result without running a frame.
    combiner->Enabled = enabled;
    combiner->CorrectScales = correctScales;
  }
  // A 2-unit box (12 triangles) under `parent` with these materials.
  MeshRenderer* piece(Set mats, Vec3 pos, GameObject* parent = nullptr) {
    // Without a parent the piece goes directly under the combiner's object, so root must exist:
    // call begin() first.
    GameObject* o = scene.create("piece", parent ? parent : root);
    o->transform().setLocalPosition(pos);
    auto* r = o->add<MeshRenderer>();
    r->mesh = std::make_shared<Mesh>();
    MeshBuilder(*r->mesh).box({0, 0, 0}, {2, 2, 2});
    // The tests compare world bounds, which need the mesh's own bounds to be up to date after the
    // box is added.
    r->mesh->recalculateBounds();
    r->materials = std::move(mats);
    return r;
  }
  // Targets away from the origin, so that their reset shows.
  void targets(int n) {
    // These targets are created without a parent, outside the combiner's object. Their order in
    // the list matters, as group k is merged into entry k.
    for (int i = 0; i < n; ++i) {
      GameObject* t = scene.create("merged" + std::to_string(i));
      t->transform().setLocalPosition({5.0f, 6.0f, 7.0f});
      t->transform().setLocalEulerAngles({0.0f, 90.0f, 0.0f});
      t->transform().setLocalScale({2.0f, 2.0f, 2.0f});
      combiner->MergedObjects.push_back(t);
    }
  }
  void finish() { scene.endBuild(); }
  // Returns null while the target has no renderer, which is how the tests see that nothing was
  // merged into it. The entry itself must exist and not be null.
  MeshRenderer* merged(int k) const { return combiner->MergedObjects[static_cast<size_t>(k)]->get<MeshRenderer>(); }
};

// Groups are numbered by their first piece: [a] from piece 0, [b] from piece 1, [a, b] from piece
// 3 and [b, a] from piece 4. That order picks the target.
TEST_F(MeshCombinerTest, GroupsByOrderedMaterialSetInTheOrderFirstMet) {
  begin();
  std::vector<MeshRenderer*> pieces = {
      piece({a}, {0, 0, 0}),     piece({b}, {10, 0, 0}),   piece({a}, {20, 0, 0}),
      piece({a, b}, {30, 0, 0}), piece({b, a}, {40, 0, 0}), piece({a}, {50, 0, 0}),
      piece({a, b}, {60, 0, 0}),
  };
  targets(4);
  finish();
  // [a] x3, [b] x1, [a, b] x2, [b, a] x1: the same materials in another order are another set.
  const std::vector<Set> sets = {{a}, {b}, {a, b}, {b, a}};
  // Each box has 12 triangles, so 36 indices. The three [a] pieces give 108, and the two [a, b]
  // pieces give 72, not twice that for having two materials.
  const std::vector<size_t> members = {3, 1, 2, 1};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    MeshRenderer* r = merged(k);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(MeshCombiner::sameSet(r->materials, sets[static_cast<size_t>(k)]));
    EXPECT_EQ(r->mesh->indices.size(), members[static_cast<size_t>(k)] * 36u);
    EXPECT_TRUE(r->mesh->submeshes.empty()) << "one sub-mesh";
    EXPECT_FALSE(r->castShadows);
    EXPECT_FALSE(r->receiveShadows);
  }
  for (MeshRenderer* p : pieces) EXPECT_FALSE(p->enabled()) << "the originals are no longer drawn";
  EXPECT_FALSE(combiner->Enabled) << "cleared, so that a second creation does nothing";
  EXPECT_TRUE(logs.empty());
}

// The second piece sits under a turned and stretched holder: its local height of 1 becomes 3 and
// its 2-unit box becomes 6 high. The merged mesh must have the whole parent chain worked into its
// vertices, because its target is reset to no offset, turn or scale.
TEST_F(MeshCombinerTest, MergedMeshIsInWorldSpaceOnATargetAtItsOrigin) {
  begin();
  GameObject* holder = scene.create("holder", root);
  holder->transform().setLocalPosition({-30.0f, 0.0f, 100.0f});
  holder->transform().setLocalEulerAngles({0.0f, 90.0f, 0.0f});
  holder->transform().setLocalScale({1.0f, 3.0f, 1.0f});
  MeshRenderer* p1 = piece({a}, {0, 0, 0});
  MeshRenderer* p2 = piece({a}, {4, 1, 0}, holder);
  targets(1);
  finish();
  // The expected box is the union of the sources' world bounds. Hidden originals can still be
  // measured, as they keep their meshes here.
  Bounds expect;
  expect.min = glm::min(p1->worldBounds().min, p2->worldBounds().min);
  expect.max = glm::max(p1->worldBounds().max, p2->worldBounds().max);
  MeshRenderer* r = merged(0);
  ASSERT_NE(r, nullptr);
  const Transform& t = r->transform();
  EXPECT_EQ(t.localPosition(), Vec3(0.0f));
  EXPECT_EQ(t.localRotation(), Quat(1.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(t.localScale(), Vec3(1.0f));
  const Bounds got = r->worldBounds();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(got.min[i], expect.min[i], 1e-3f) << "axis " << i;
    EXPECT_NEAR(got.max[i], expect.max[i], 1e-3f) << "axis " << i;
  }
}

// A road piece merges its own scenery into targets under it and is then moved as one.
TEST_F(MeshCombinerTest, MergedMeshUnderAMovedParentStaysWithIt) {
  begin();  // the combiner's object stands at Z 400
  MeshRenderer* p1 = piece({a}, {3, 0, 0});
  MeshRenderer* p2 = piece({a}, {-8, 2, 50});
  GameObject* target = scene.create("merged", root);
  // This target is a child of the combiner's object, so its local offset and its parent's Z of 400
  // must both be accounted for if the merged mesh is to cover the originals.
  target->transform().setLocalPosition({1.0f, 2.0f, 3.0f});
  combiner->MergedObjects.push_back(target);
  finish();
  MeshRenderer* r = merged(0);
  ASSERT_NE(r, nullptr);
  // Reads the bounds of the originals at the time of the call, so it can be used again after the
  // move, when they have moved along with the merged mesh.
  auto expectBounds = [&](Vec3 shift) {
    const Bounds got = r->worldBounds();
    const Vec3 lo = glm::min(p1->worldBounds().min, p2->worldBounds().min) + shift;
    const Vec3 hi = glm::max(p1->worldBounds().max, p2->worldBounds().max) + shift;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(got.min[i], lo[i], 1e-3f) << "axis " << i;
      EXPECT_NEAR(got.max[i], hi[i], 1e-3f) << "axis " << i;
    }
  };
  expectBounds(Vec3(0.0f));
  // The originals move too, so compare against where they stood before the move.
  const Bounds before = r->worldBounds();
  root->transform().setPosition({0.0f, 0.0f, 2400.0f});
  // Z goes from 400 to 2400, so the merged mesh must shift by exactly that 2000, and X must not
  // change.
  EXPECT_NEAR(r->worldBounds().min.z, before.min.z + 2000.0f, 1e-2f);
  EXPECT_NEAR(r->worldBounds().max.x, before.max.x, 1e-3f);
  expectBounds(Vec3(0.0f));
}

TEST_F(MeshCombinerTest, CorrectScalesMirrorsEachMergedObjectOnXAndY) {
  // Both passes build into the same scene. begin() replaces root and combiner, so merged() looks
  // at the new targets only.
  for (bool correct : {false, true}) {
    SCOPED_TRACE(correct);
    begin(true, correct);
    piece({a}, {0, 0, 0});
    piece({b}, {3, 0, 0});
    targets(2);
    finish();
    for (int k = 0; k < 2; ++k) {
      ASSERT_NE(merged(k), nullptr);
      // The targets start with a scale of 2, so a result of -1 shows that the scale is set
      // outright, not multiplied into the old one.
      EXPECT_EQ(merged(k)->transform().localScale(), correct ? Vec3(-1.0f, -1.0f, 1.0f) : Vec3(1.0f));
      EXPECT_EQ(merged(k)->transform().localPosition(), Vec3(0.0f));
    }
  }
}

TEST_F(MeshCombinerTest, ADisabledCombinerLeavesItsChildrenUntouched) {
  begin(false);
  MeshRenderer* p1 = piece({a}, {0, 0, 0});
  MeshRenderer* p2 = piece({b, a}, {3, 0, 0});
  targets(2);
  finish();
  // A frame is run as well, so that a merge put off until the first update would also be caught.
  engine.frame(1.0 / 60.0);
  EXPECT_TRUE(p1->enabled());
  EXPECT_TRUE(p2->enabled());
  for (GameObject* t : combiner->MergedObjects) {
    EXPECT_EQ(t->get<MeshRenderer>(), nullptr);
    EXPECT_EQ(t->transform().localPosition(), Vec3(5.0f, 6.0f, 7.0f));
  }
  EXPECT_TRUE(logs.empty());
}

// One piece is eligible and four are left out, each for a different reason: renderer off, no
// materials, a null material, inactive object. The three whose enabled state is checked must still
// be on, since only collected pieces get hidden.
TEST_F(MeshCombinerTest, OnlyShownMeshesAreMerged) {
  begin();
  MeshRenderer* shown = piece({a}, {0, 0, 0});
  MeshRenderer* off = piece({a}, {3, 0, 0});
  off->setEnabled(false);
  MeshRenderer* bare = piece({}, {6, 0, 0});
  MeshRenderer* nullMat = piece({nullptr}, {9, 0, 0});
  MeshRenderer* hidden = piece({a}, {12, 0, 0});
  hidden->gameObject().setActive(false);
  targets(1);
  finish();
  ASSERT_NE(merged(0), nullptr);
  EXPECT_EQ(merged(0)->mesh->indices.size(), 36u) << "only the one shown piece";
  EXPECT_FALSE(shown->enabled());
  EXPECT_TRUE(bare->enabled());
  EXPECT_TRUE(nullMat->enabled());
  EXPECT_TRUE(hidden->enabled()) << "an inactive child is not collected";
}

// Three groups meet a list of two entries, the second null. Both kinds of gap give one log line
// each, and the pieces are hidden whether or not their group could be merged.
TEST_F(MeshCombinerTest, MissingTargetsAreLoggedAndTheirGroupStaysHidden) {
  begin();
  MeshRenderer* pa = piece({a}, {0, 0, 0});
  MeshRenderer* pb = piece({b}, {3, 0, 0});
  MeshRenderer* pc = piece({c}, {6, 0, 0});
  targets(1);
  combiner->MergedObjects.push_back(nullptr);  // [b] has a null entry, [c] none at all
  finish();
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0], "Meshcombiner error merged objects is null in scenery");
  EXPECT_EQ(logs[1], "Meshcombiner error merged objects is null in scenery");
  EXPECT_NE(merged(0), nullptr) << "the other groups are still merged";
  EXPECT_FALSE(pa->enabled());
  EXPECT_FALSE(pb->enabled());
  EXPECT_FALSE(pc->enabled());
}

TEST_F(MeshCombinerTest, ATargetThatCannotTakeTheMeshIsLogged) {
  begin();
  MeshRenderer* pa = piece({a}, {0, 0, 0});
  targets(1);
  // Added before finish(), so the target already has a renderer when the merge reaches it. The
  // target is then left as it was, including its position, yet the source piece is still hidden.
  auto* existing = combiner->MergedObjects[0]->add<MeshRenderer>();
  finish();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0], "Meshcombiner mr or mf is null in scenery");
  EXPECT_EQ(existing->mesh, nullptr) << "the target's own renderer is not overwritten";
  EXPECT_EQ(combiner->MergedObjects[0]->transform().localPosition(), Vec3(5.0f, 6.0f, 7.0f));
  EXPECT_FALSE(pa->enabled());
}

// Group [a] succeeds, [b] meets a target that already has a renderer, and [c] would need a third
// entry in a list of two. Only the first may lose its source mesh, and only when release is set.
TEST_F(MeshCombinerTest, ReleasingSourcesDropsOnlyTheMeshesThatWereMerged) {
  for (bool release : {false, true}) {
    SCOPED_TRACE(release);
    begin();
    combiner->ReleaseSources = release;
    MeshRenderer* pa = piece({a}, {0, 0, 0});
    MeshRenderer* pb = piece({b}, {3, 0, 0});
    MeshRenderer* pc = piece({c}, {6, 0, 0});
    targets(2);
    combiner->MergedObjects[1]->add<MeshRenderer>();  // [b] cannot be merged, [c] has no target
    finish();
    ASSERT_NE(merged(0)->mesh, nullptr);
    EXPECT_EQ(merged(0)->mesh->indices.size(), 36u);
    EXPECT_EQ(pa->mesh == nullptr, release);
    EXPECT_NE(pb->mesh, nullptr) << "a failed merge keeps its sources";
    EXPECT_NE(pc->mesh, nullptr);
    // Both failures are logged in each pass, so the lines are dropped before the next one.
    logs.clear();
  }
}

TEST_F(MeshCombinerTest, SecondCreationDoesNothing) {
  begin();
  piece({a}, {0, 0, 0});
  targets(1);
  finish();
  // Holding the first mesh keeps it alive, so a replacement could not be given the same address
  // and pass the comparison by accident.
  const std::shared_ptr<Mesh> first = merged(0)->mesh;
  combiner->awake();
  EXPECT_EQ(merged(0)->mesh, first);
  EXPECT_EQ(combiner->MergedObjects[0]->getAll<MeshRenderer>().size(), 1u);
  EXPECT_TRUE(logs.empty());
}

// The set hash: 17, then hash * 23 + each material's hash, in 32-bit wrap-around arithmetic.
TEST_F(MeshCombinerTest, SetHashFollowsTheRuleAndDependsOnOrder) {
  // Computes in 64 bits and reduces after each step. As h stays below 2^32, h * 23 stays below
  // 2^37 and cannot overflow. For one material the result is 17 * 23 = 391 plus its hash, modulo
  // 2^32.
  auto rule = [](const Set& set) {
    uint64_t h = 17;
    for (const auto& m : set) h = (h * 23 + MeshCombiner::materialHash(m.get())) % (uint64_t{1} << 32);
    return static_cast<uint32_t>(h);
  };
  // The ten-material set is long enough to force the wrap-around: the starting 17 alone,
  // multiplied by 23 seven times, already exceeds 32 bits.
  const Set cases[] = {{}, {a}, {a, b}, {b, a}, {a, b, c, a, b, c, a, b, c, a}};
  for (const Set& s : cases) EXPECT_EQ(MeshCombiner::setHash(s), rule(s)) << s.size() << " materials";
  EXPECT_EQ(MeshCombiner::setHash({}), 17u);
  EXPECT_EQ(MeshCombiner::materialHash(a.get()), MeshCombiner::materialHash(a.get()));
  // Needed for the order check that follows. The hashes of [a, b] and [b, a] differ by 22 * (hash
  // of a - hash of b), so equal material hashes would make both orders equal.
  ASSERT_NE(MeshCombiner::materialHash(a.get()), MeshCombiner::materialHash(b.get()));
  EXPECT_NE(MeshCombiner::setHash({a, b}), MeshCombiner::setHash({b, a}));
  EXPECT_FALSE(MeshCombiner::sameSet({a, b}, {b, a}));
  // The shorter set matches the start of the longer one, so the lengths have to be compared too.
  EXPECT_FALSE(MeshCombiner::sameSet({a}, {a, a}));
  EXPECT_TRUE(MeshCombiner::sameSet({a, b}, {a, b}));
}

}  // namespace

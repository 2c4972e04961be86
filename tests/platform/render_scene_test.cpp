// Render components: frame building from a scene, culling, particles, static batching.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Components.h"
#include "platform/render/MeshBuilder.h"

using namespace eng;

namespace {

// Leaves blend at its default, which the frame builder files under opaque; the culling test turns
// one of these into glass by setting blend afterwards.
std::shared_ptr<Material> opaque(const char* name) {
  auto m = std::make_shared<Material>();
  m->name = name;
  return m;
}

GameObject* boxAt(Scene& s, Vec3 p, std::shared_ptr<Material> mat) {
  GameObject* o = s.create("box");
  o->transform().setLocalPosition(p);
  auto* r = o->add<MeshRenderer>();
  r->mesh = std::make_shared<Mesh>();
  MeshBuilder(*r->mesh).box({0, 0, 0}, {2, 2, 2});
  r->mesh->recalculateBounds();
  // Each box has its own mesh but may share its material pointer with others, which is what lets
  // static batching group boxes by material.
  r->materials = {std::move(mat)};
  return o;
}

class RenderSceneTest : public ::testing::Test {
 protected:
  Engine engine;
  Scene& scene = engine.scene();
  void SetUp() override {
    GameObject* cam = scene.create("cam");
    cam->add<Camera>()->farClip = 500.0f;
  }
};

TEST_F(RenderSceneTest, FrameHoldsWhatTheCameraSeesTransparentBackToFront) {
  auto mat = opaque("solid");
  auto glass = opaque("glass");
  glass->blend = BlendMode::Alpha;
  boxAt(scene, {0, 0, 50}, mat);
  boxAt(scene, {0, 0, -50}, mat);   // behind the camera
  boxAt(scene, {0, 0, 900}, mat);   // past the far plane
  GameObject* nearGlass = boxAt(scene, {0, 0, 20}, glass);
  GameObject* farGlass = boxAt(scene, {0, 0, 80}, glass);
  RenderFrame f;
  // Five boxes go in and three come out. The solid ones at z = -50 and z = 900 are dropped, the
  // latter because farClip is 500.
  buildRenderFrame(scene, f, 1280, 720);
  EXPECT_EQ(f.opaque.size(), 1u);
  ASSERT_EQ(f.transparent.size(), 2u);
  // Column 3 of the model matrix holds the translation, so its z identifies the box: 80 must come
  // before 20.
  EXPECT_EQ(f.transparent[0].model[3].z, farGlass->transform().position().z) << "far first";
  EXPECT_EQ(f.transparent[1].model[3].z, nearGlass->transform().position().z);
  EXPECT_TRUE(nearGlass->get<MeshRenderer>()->isVisible());
  nearGlass->get<MeshRenderer>()->setEnabled(false);
  EXPECT_FALSE(nearGlass->get<MeshRenderer>()->isVisible());
}

TEST_F(RenderSceneTest, StaticBatchingMergesByMaterialInTheRootsSpace) {
  auto a = opaque("a");
  auto b = opaque("b");
  GameObject* root = scene.create("set");
  root->transform().setLocalPosition({0, 0, 100});
  for (int i = 0; i < 10; ++i) {
    GameObject* o = boxAt(scene, {static_cast<float>(i * 3), 0, 100}, i % 2 ? a : b);
    o->transform().setParent(&root->transform(), true);
  }
  std::vector<MeshRenderer*> made = combineStatic(root);
  ASSERT_EQ(made.size(), 2u);
  RenderFrame f;
  buildRenderFrame(scene, f, 1280, 720);
  // The ten source boxes no longer add items of their own; only the two merged meshes do.
  EXPECT_EQ(f.opaque.size(), 2u);
  // Moving the root moves the merged meshes with it (a road set on the treadmill).
  root->transform().setLocalPosition({0, 0, 200});
  // Vertices fixed in world space would stay near z = 100 and fail the 190 limit.
  const Bounds moved = made[0]->worldBounds();
  EXPECT_GT(moved.min.z, 190.0f);
  // A box has 6 faces of 2 triangles, so 36 indices, and i % 2 gives each material five boxes.
  EXPECT_EQ(made[0]->mesh->indices.size(), 5u * 36u);
}

TEST_F(RenderSceneTest, ParticlesSpreadAndExpire) {
  GameObject* o = scene.create("smoke");
  auto* ps = o->add<ParticleSystem>();
  ps->emissionRate = 30.0f;
  ps->lifetime = 1.0f;
  ps->velocity = {0, 5, 0};
  // At 30 particles a second living 1 s, about 30 are alive after 2 s.
  ps->simulate(2.0f);
  ASSERT_GT(ps->particleCount(), 20);
  BillboardBatch batch;
  ps->appendBillboards(batch);
  float lo = 1e9f, hi = -1e9f;
  for (const Billboard& b : batch.billboards) {
    lo = std::min(lo, b.position.y);
    hi = std::max(hi, b.position.y);
  }
  EXPECT_GT(hi - lo, 2.0f) << "particles of different ages sit at different heights";
  ps->stop();
  // Nothing new is emitted after stop(), and 2 s outlasts the 1 s lifetime, so the count must
  // reach zero.
  ps->simulate(2.0f);
  EXPECT_EQ(ps->particleCount(), 0);
}

}  // namespace

// Player car models and the run's car assembly: every car template builds the parts the game
// looks up, sits on the road at the size the car's mover assumes, is cheap to draw, and is
// dressed for the location (night materials, paint, police livery, lights).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "car/CarCollisionDetector.h"
#include "car/CarCrashedMover.h"
#include "car/CarLinks.h"
#include "car/CarMover.h"
#include "car/ShadowMover.h"
#include "car/SkidManager.h"
#include "car/WheelMover.h"
#include "assets/cars/CarDesign.h"
#include "assets/cars/CarMaterials.h"
#include "assets/cars/CarMesh.h"
#include "scenes/CarPrefabs.h"
#include "core/GameRegistry.h"
#include "run/GameStateManagerComponent.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Physics.h"
#include "platform/core/Resources.h"
#include "platform/render/Components.h"
#include "platform/render/Materials.h"

namespace {

namespace cars = assets::cars;
namespace prefab = scenes::cars;
using eng::GameObject;
using eng::Vec3;
using eng::Vec4;

// Called while the parameterised suite is set up, before a fixture exists, so it may rely only on
// allDesigns() and not on the registry or the registered templates. Keys are strings because one
// of them is not a number: the daily car's root is named "car_daily1", which makes its key
// "_daily1".
std::vector<std::string> designKeys() {
  std::vector<std::string> keys;
  for (const cars::CarDesign& d : cars::allDesigns()) keys.push_back(d.key);
  return keys;
}

// The walk starts at the parent, so an object is not under itself. A null object gives false:
// EXPECT_TRUE(isUnder(...)) then also catches a missing part, while an EXPECT_FALSE would pass on
// one and needs a null check before it.
bool isUnder(const GameObject* o, const GameObject* ancestor) {
  for (const GameObject* p = o ? o->parent() : nullptr; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

// Renderers that lie on the road or spill light on it; the car's size is the rest.
bool isGroundPart(const std::string& name) {
  // Names are compared whole. A new flat part on the road has to be listed here, otherwise the
  // size test counts its extent as part of the car.
  static const std::set<std::string> names = {
      cars::part::SHADOW,          cars::part::FAR_LIGHTS,         cars::part::LIGHT_GROUND,
      cars::part::SKID_LEFT,       cars::part::SKID_RIGHT,         cars::part::LEFT_SIREN_GROUND,
      cars::part::LEFT_SIREN_GROUND_ALT, cars::part::RIGHT_SIREN_GROUND};
  return names.count(name) > 0;
}

// Captures log lines so that a test can read them (and the output stays quiet).
class LogCapture {
 public:
  // The sink keeps this object's address, so the capture has to stay in place until its destructor
  // puts the former sink back.
  LogCapture() {
    previous_ = eng::log::setSink([this](eng::log::Level, const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { eng::log::setSink(previous_); }
  // The text must lie within one logged line; a phrase split over two lines is not found.
  bool contains(const std::string& part) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  // Grows from construction on and is not cleared between steps, so a check sees every line logged
  // since the test case began.
  std::vector<std::string> lines;

 private:
  eng::log::Sink previous_;
};

// Common ground for all the cases: a private engine and scene, captured logs, and a freshly reset
// registry with the car templates registered. Members are built before the constructor body runs,
// so the registration already happens with the log captured and the engine alive.
class CarsFixture : public ::testing::Test {
 protected:
  CarsFixture() {
    // GameStateManager is global and the cases write to it freely. Resetting here shields a case
    // from whatever ran before; the reset in the destructor keeps its choices from leaking into
    // later suites.
    resetGameRegistry();
    prefab::registerPlayerCars();
    // Night materials are process-wide and the assembly paints them: start each case fresh.
    eng::Materials::clearCache();
  }
  ~CarsFixture() override { resetGameRegistry(); }

  // Goes through the registered template, so registration is tested along with the model. Each
  // call adds another car to the same scene: lookups by scene-wide name or tag are clear only with
  // a single car, and cases with two search from each root instead.
  GameObject* build(const std::string& key) { return eng::Resources::instantiateIn(scene, cars::prefabPath(key)); }

  // Declared before the engine, so it is built first and destroyed last, and also catches what the
  // engine logs while starting up and shutting down.
  LogCapture logs;
  eng::Engine engine;
  // Refers into the engine, so it must stay declared after it.
  eng::Scene& scene = engine.scene();
};

// --- catalogue and resources ---------------------------------------------------------------

TEST_F(CarsFixture, CatalogueHasTheCarsTheGameNamesAndDistinctModels) {
  const std::vector<int> ids = cars::playerCarIds();
  const std::set<int> unique(ids.begin(), ids.end());
  // The set drops repeats: ids {3, 3, 5} would give 2 against 3.
  EXPECT_EQ(unique.size(), ids.size()) << "car ids are unique";
  // The default last car, the wide showroom car, the police car, the premium car.
  for (int id : {0, 12, GameStateManager.POLICE_ID, Globals.PREMIUM_CAR1_ID}) EXPECT_TRUE(unique.count(id)) << id;
  for (int id : ids) {
    EXPECT_GE(id, 0);
    EXPECT_LE(id, GameStateManager.MAX_CAR_ID);
  }
  ASSERT_NE(cars::findDesign(cars::DAILY_CAR_KEY), nullptr);
  std::set<cars::BodyStyle> styles;
  for (const cars::CarDesign& d : cars::allDesigns()) {
    styles.insert(d.style);
    // The path is spelled out instead of using prefabPath, so a change made to the helper and the
    // registration together still shows up here.
    EXPECT_TRUE(eng::Resources::hasTemplate("carsprefabs/car" + d.key)) << d.key;
  }
  // Counts distinct body styles, not cars; ten cars sharing a style add one.
  EXPECT_GE(styles.size(), 8u);
  // An unknown key has to give null, not some default design.
  EXPECT_EQ(cars::findDesign("99"), nullptr);
}

// An ordinary car needs four night materials. The police car needs those and eight more per
// livery, four kinds by night and day: livery 1 adds body_n_1, body_d_1, matte_n_1 and so on.
TEST_F(CarsFixture, EveryMaterialPathTheAssemblyLoadsResolvesToItsKind) {
  const char* kinds[] = {"body", "matte", "glass", "krom"};
  for (const cars::CarDesign& d : cars::allDesigns()) {
    std::vector<std::string> leaves;
    for (const char* k : kinds) leaves.push_back(std::string(k) + "_n");
    if (d.id == GameStateManager.POLICE_ID)
      for (int m = 1; m <= cars::POLICE_LIVERIES; ++m)
        for (const char* k : kinds)
          for (const char* when : {"_n_", "_d_"}) leaves.push_back(k + std::string(when) + std::to_string(m));
    for (const std::string& leaf : leaves) {
      const std::string path = "carsmaterials/car" + d.key + "/" + leaf;
      std::shared_ptr<eng::Material> m = eng::Materials::get(path);
      ASSERT_NE(m, nullptr) << path;
      EXPECT_EQ(m->name, path);
    }
  }
  // Written out in full, as the assembly builds them.
  EXPECT_NE(eng::Materials::get("carsmaterials/car12/glass_n"), nullptr);
  EXPECT_NE(eng::Materials::get("carsmaterials/car26/body_n_1"), nullptr);
  EXPECT_NE(eng::Materials::get("carsmaterials/car26/body_d_1"), nullptr);
  // Covers every load in this case, including any that reports a problem yet still returns a
  // material.
  EXPECT_FALSE(logs.contains("not found"));
}

TEST_F(CarsFixture, NightMaterialsGlowAndPaintingCarriesTheGlowWithIt) {
  auto body = eng::Materials::get(cars::materialPath("5", "body_n"));
  ASSERT_NE(body, nullptr);
  // Emission is a colour, so its length is zero only when it is black, which is what the day
  // material is expected to have.
  EXPECT_GT(glm::length(body->emission), 0.0f) << "a night body lights itself a little";
  EXPECT_EQ(glm::length(eng::Materials::get(cars::materialPath("5", "body"))->emission), 0.0f);
  const Vec4 red(0.9f, 0.05f, 0.05f, 1.0f);
  // This changes the cached material itself, not a copy, so anything that loads the same path
  // afterwards sees the red as well.
  cars::paintMaterial(*body, red);
  EXPECT_EQ(body->color, red);
  // Vec3(red) drops the alpha, so the expected glow is (0.9, 0.05, 0.05).
  EXPECT_EQ(body->emission, Vec3(red)) << "the glow takes the paint's colour";
}

// --- every template ----------------------------------------------------------------------------

class CarsTemplate : public CarsFixture, public ::testing::WithParamInterface<std::string> {};

// Uses the same kinds of lookup as the game, by tag, by name and through the mover's own
// references, on a scene that holds just this car. ASSERT guards the pointers used further down;
// EXPECT lets the remaining checks go on.
TEST_P(CarsTemplate, BuildsThePartsTheGameLooksUpWhereItLooks) {
  GameObject* root = build(GetParam());
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->compareTag("vparent"));
  EXPECT_EQ(root->name(), "car" + GetParam());

  GameObject* body = scene.findWithTag("vcontroller");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->parent(), root);
  auto* renderer = body->get<eng::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  // At least four, because further slots such as the lamps follow the four paintable kinds.
  ASSERT_GE(renderer->materials.size(), 4u);
  const char* kinds[] = {"body", "matte", "glass", "krom"};
  // The order is part of the contract: night and livery materials are put in by slot number, so
  // slot 0 must be body, 1 matte, 2 glass and 3 krom. Only part of the name is compared, as the
  // rest is the path.
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_NE(renderer->materials[i], nullptr);
    EXPECT_NE(renderer->materials[i]->name.find(kinds[i]), std::string::npos) << renderer->materials[i]->name;
  }
  ASSERT_EQ(renderer->mesh->submeshes.size(), renderer->materials.size()) << "one material per sub-mesh";
  auto* box = body->get<eng::BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isTrigger);
  EXPECT_NE(body->get<eng::Rigidbody>(), nullptr);

  auto* mover = body->get<CarMover>();
  ASSERT_NE(mover, nullptr);
  EXPECT_FALSE(mover->enabled()) << "the run starts the car";
  // Two nulls would also compare equal here. The null checks on stop_lights and stop_middle
  // further down are what make these two lines meaningful.
  EXPECT_EQ(mover->leftStop, root->findDeep("stop_lights")) << "the mover found its brake lamps";
  EXPECT_EQ(mover->middleStop, root->findDeep("stop_middle"));

  // Wheels: markers on the body, holders on the road, a "wheel" in each holder.
  const char* markers[] = {"FL_ref", "FR_ref", "RL_ref", "RR_ref"};
  // The three arrays run in parallel as front left, front right, rear left, rear right. An even
  // index is therefore a left wheel and an index below 2 a front one; reordering one array breaks
  // the checks on the others.
  const char* holders[] = {"_FL", "_FR", "_RL", "_RR"};
  eng::Transform* moverWheels[] = {mover->wheelFL, mover->wheelFR, mover->wheelRL, mover->wheelRR};
  for (int i = 0; i < 4; ++i) {
    GameObject* marker = scene.find(markers[i]);
    GameObject* holder = scene.find(holders[i]);
    ASSERT_NE(marker, nullptr) << markers[i];
    ASSERT_NE(holder, nullptr) << holders[i];
    EXPECT_TRUE(isUnder(marker, body));
    EXPECT_FALSE(isUnder(holder, body)) << "holders must stay level while the body rolls";
    // Only x and z must agree. The marker rides on the body and the holder belongs to the road, so
    // their heights may differ.
    EXPECT_NEAR(holder->transform().position().x, marker->transform().position().x, 1e-4f);
    EXPECT_NEAR(holder->transform().position().z, marker->transform().position().z, 1e-4f);
    GameObject* wheel = holder->findChild("wheel");
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(wheel->compareTag("wheel"));
    EXPECT_NE(wheel->get<eng::MeshRenderer>(), nullptr);
    // The mover refers to the wheel inside the holder, not to the holder.
    EXPECT_EQ(moverWheels[i], &wheel->transform());
    // For i = 2, the rear left wheel, 2 % 2 == 0 demands a negative x, and 2 < 2 is false, so the
    // next line demands a z that is not positive.
    EXPECT_EQ(i % 2 == 0, marker->transform().position().x < 0.0f) << "left wheels on -X";
    EXPECT_EQ(i < 2, marker->transform().position().z > 0.0f) << "front wheels ahead";
    // The holder name supplies the suffix, giving for example "snow_splash_dummy_FL".
    EXPECT_NE(scene.find(std::string("snow_splash_dummy") + holders[i]), nullptr);
  }
  const auto wheels = scene.findAllWithTag("wheel");
  // The loop above found one wheel per holder; the total also rules out a stray fifth object with
  // the tag.
  EXPECT_EQ(wheels.size(), 4u);
  // One wheel paint for all four.
  for (GameObject* w : wheels)
    EXPECT_EQ(w->get<eng::MeshRenderer>()->materials[0], wheels[0]->get<eng::MeshRenderer>()->materials[0]);

  GameObject* shadow = scene.find("shadow");
  ASSERT_NE(shadow, nullptr);
  EXPECT_FALSE(isUnder(shadow, body));
  EXPECT_TRUE(isUnder(scene.find("shadow_ref"), body));
  ASSERT_NE(shadow->get<eng::MeshRenderer>(), nullptr);
  EXPECT_EQ(shadow->get<eng::MeshRenderer>()->material()->blend, eng::BlendMode::Alpha);

  GameObject* stops = root->findDeep("stop_lights");
  ASSERT_NE(stops, nullptr);
  EXPECT_TRUE(isUnder(stops, body));
  // The group is off, yet findDeep must still reach it, since the mover and this test both look it
  // up in that state.
  EXPECT_FALSE(stops->activeSelf()) << "brake lamps are off until braking";
  for (const char* side : {"stop_left", "stop_right"}) {
    GameObject* lamp = stops->findChild(side);
    ASSERT_NE(lamp, nullptr) << side;
    EXPECT_NE(lamp->get<eng::MeshRenderer>(), nullptr);
  }
  ASSERT_NE(root->findDeep("stop_middle"), nullptr);
  EXPECT_FALSE(root->findDeep("stop_middle")->activeSelf());

  GameObject* farLights = root->findDeep("far_lights");
  ASSERT_NE(farLights, nullptr);
  EXPECT_EQ(mover->farLights, farLights);
  // Here the renderer is switched off, not the object, unlike the brake lamps, which are inactive
  // objects.
  EXPECT_FALSE(farLights->get<eng::MeshRenderer>()->enabled()) << "high beams wait for the flash";
  GameObject* glow = root->findDeep("light_ground");
  ASSERT_NE(glow, nullptr);
  EXPECT_FALSE(isUnder(glow, body)) << "the pool lies on the road, kept under its anchor";
  EXPECT_EQ(mover->lightGround, glow);
  EXPECT_EQ(mover->lightGroundDummy, root->findDeep("light_ground_dummy"));
  EXPECT_TRUE(isUnder(mover->lightGroundDummy, body));
  ASSERT_NE(mover->spotLight, nullptr);
  EXPECT_EQ(mover->spotLight->type, eng::LightType::Spot);
  // The mover is still disabled at this point, so both values must be filled in by the build and
  // not by its first update.
  EXPECT_GT(mover->originalSpotLightIntensity, 0.0f);
  EXPECT_GT(mover->originalSpotLightRange, 0.0f);

  GameObject* muzzle = scene.find("muzzle_ref_1");
  ASSERT_NE(muzzle, nullptr);
  EXPECT_TRUE(isUnder(muzzle, body));
  // The tail is the smallest z. With a body ending at z = -15, the muzzle has to lie behind -14.5.
  EXPECT_LT(muzzle->transform().position().z, body->get<eng::MeshRenderer>()->worldBounds().min.z + 0.5f)
      << "the exhaust flash comes out at the tail";
  for (const char* skid : {"skidmark_left", "skidmark_right"}) {
    GameObject* s = scene.find(skid);
    ASSERT_NE(s, nullptr) << skid;
    EXPECT_TRUE(isUnder(s, body));
  }
  if (GetParam() == std::to_string(GameStateManager.POLICE_ID)) {
    for (const char* name : {"left_siren_obj", "right_siren_obj", "left_siren", "right_siren", "left_siren_alt",
                             "left_siren_light", "right_siren_light", "left_siren_ground", "right_siren_ground"})
      EXPECT_NE(root->findDeep(name), nullptr) << name;
  }
}

// carWidth is a half width: the car must fit between -6.2 and +6.2, so it is 12.4 units across.
// The two literals pin the mover's values, and the measured model is then held against them.
TEST_P(CarsTemplate, SitsOnTheRoadWithinTheWidthAndFrontItsMoverUses) {
  GameObject* root = build(GetParam());
  ASSERT_NE(root, nullptr);
  auto* mover = scene.findWithTag("vcontroller")->get<CarMover>();
  EXPECT_FLOAT_EQ(mover->carWidth, 6.2f);
  EXPECT_FLOAT_EQ(mover->frontLength, 17.2f);
  // Starts inverted so that the first renderer replaces both corners. If every renderer were
  // skipped, hi.x would stay at -1e9 and the minimum width check would fail.
  Vec3 lo(1e9f), hi(-1e9f);
  for (eng::MeshRenderer* r : root->getAllInChildren<eng::MeshRenderer>(true)) {
    if (isGroundPart(r->gameObject().name())) continue;
    const eng::Bounds b = r->worldBounds();
    lo = glm::min(lo, b.min);
    hi = glm::max(hi, b.max);
  }
  EXPECT_LE(hi.x, mover->carWidth + 1e-3f);
  EXPECT_GE(lo.x, -mover->carWidth - 1e-3f);
  // Together with the upper limit this leaves the right side between 6.0 and 6.2. The left side
  // has only the outer limit.
  EXPECT_GT(hi.x, mover->carWidth - 0.2f) << "the car is as wide as the lanes think";
  EXPECT_NEAR(hi.z, mover->frontLength, 0.5f) << "the nose is where traffic gaps are measured from";
  EXPECT_GE(lo.y, -0.01f) << "nothing below the road";
  // With the nose near 17.2, a length of 29.5 to 37.5 puts the tail roughly between z = -12.3 and
  // -20.3.
  const float length = hi.z - lo.z;
  EXPECT_GE(length, 29.5f);
  EXPECT_LE(length, 37.5f);
  EXPECT_GT(hi.y, 7.0f);
  EXPECT_LT(hi.y, 15.0f);
  // Every tyre stands on the road, inside the body's width.
  for (GameObject* w : scene.findAllWithTag("wheel")) {
    const eng::Bounds b = w->get<eng::MeshRenderer>()->worldBounds();
    EXPECT_NEAR(b.min.y, 0.0f, 0.02f);
    // The larger distance from the centre line serves both sides: a left wheel from x = -5.8 to
    // -4.8 counts as 5.8.
    EXPECT_LE(std::max(std::fabs(b.min.x), std::fabs(b.max.x)), mover->carWidth);
  }
  // The trigger covers the body.
  auto* box = scene.findWithTag("vcontroller")->get<eng::BoxCollider>();
  Vec3 cmin, cmax;
  box->worldBounds(cmin, cmax);
  // The width must match the mover almost exactly, while the ends of the trigger may differ from
  // the visible body by 0.6.
  EXPECT_NEAR(cmax.x, mover->carWidth, 1e-3f);
  EXPECT_NEAR(cmax.z, hi.z, 0.6f);
  EXPECT_NEAR(cmin.z, lo.z, 0.6f);
}

// A body whose faces point inwards shows its inside: the signed volume it encloses turns
// negative. Facing out, it is about the volume of the car.
TEST_P(CarsTemplate, BodyFacesPointOutOfTheCar) {
  const cars::CarDesign* d = cars::findDesign(GetParam());
  ASSERT_NE(d, nullptr);
  // Works on the mesh data directly; no scene object is needed, so the vertices are in the mesh's
  // own space.
  const eng::Mesh& m = *cars::geometryFor(*d).body;
  double volume = 0.0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
               c = m.vertices[m.indices[t + 2]].position;
    // Each triangle forms a tetrahedron with the origin, and its signed volume is a·(b×c)/6. For a
    // = (1,0,0), b = (0,1,0), c = (0,0,1) that is +1/6; swapping b and c flips the winding and
    // gives -1/6. Summed over a closed surface, the parts outside the body cancel, wherever the
    // origin lies.
    volume += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  const Vec3 size = m.bounds.max - m.bounds.min;
  const double boxVolume = double(size.x) * size.y * size.z;
  // For a 12.4 x 10 x 33 body the box is 4092, so the volume must lie between about 1432 and 4501.
  // The upper limit may exceed the box because overlapping closed pieces are counted more than
  // once.
  EXPECT_GT(volume, 0.35 * boxVolume);
  EXPECT_LT(volume, 1.1 * boxVolume);
}

// From the chase camera a car costs one draw per body material, one per wheel, the shadow
// and the two skid strips (until the skid marks hide them): 12 draws, 14 with the police
// car's two siren housings; a few thousand triangles.
TEST_P(CarsTemplate, IsCheapToDrawFromTheChaseCamera) {
  build(GetParam());
  GameObject* cam = scene.create("camera");
  // The car's front points to +Z, so a negative z places the camera behind the tail, raised 18
  // units.
  cam->transform().setLocalPosition({0.0f, 18.0f, -62.0f});
  cam->transform().setLocalEulerAngles({5.0f, 0.0f, 0.0f});
  cam->add<eng::Camera>();
  eng::RenderFrame f;
  eng::buildRenderFrame(scene, f, 1280, 720);
  const size_t draws = f.opaque.size() + f.transparent.size();
  // Ten is five body materials, four wheels and the shadow. Fewer means something fell out of
  // view, and the upper limit would then prove nothing.
  EXPECT_GE(draws, 10u) << "body, wheels and shadow are all in view";
  EXPECT_LE(draws, 14u);
  // An indexCount of zero means that the item draws its whole mesh; otherwise only that range
  // counts, so 300 indices add 100 triangles.
  size_t triangles = 0;
  for (const auto* list : {&f.opaque, &f.transparent})
    for (const eng::DrawItem& item : *list)
      triangles += (item.indexCount ? item.indexCount : item.mesh->indices.size()) / 3;
  EXPECT_LT(triangles, 7000u);
}

// The keys become test names such as "car3" and "car_daily1". GoogleTest accepts only letters,
// digits and underscores there and needs each name to be unique, which limits what a design key
// may contain.
INSTANTIATE_TEST_SUITE_P(AllPlayerCars, CarsTemplate, ::testing::ValuesIn(designKeys()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return "car" + p.param; });

// Two cars from one template must not share paintable materials, or colouring one would colour the
// other. The body is checked by painting it, glass and wheels by comparing the material pointers.
TEST_F(CarsFixture, PaintingOneCarLeavesItsTwinAlone) {
  GameObject* a = build("3");
  GameObject* b = build("3");
  auto* ra = a->findDeep("body")->get<eng::MeshRenderer>();
  auto* rb = b->findDeep("body")->get<eng::MeshRenderer>();
  cars::paintMaterial(*ra->materials[cars::SLOT_BODY], {0.1f, 0.2f, 0.9f, 1.0f});
  EXPECT_EQ(rb->materials[cars::SLOT_BODY]->color, cars::findDesign("3")->paint);
  EXPECT_NE(ra->materials[cars::SLOT_GLASS], rb->materials[cars::SLOT_GLASS]);
  EXPECT_NE(a->findDeep("wheel")->get<eng::MeshRenderer>()->materials[0],
            b->findDeep("wheel")->get<eng::MeshRenderer>()->materials[0]);
}

TEST_F(CarsFixture, TheBuilderHandsBackItsPartsAndGivesTheCarWhatItDrivesWith) {
  prefab::CarRig rig;
  scene.beginBuild();
  // Called directly because instantiateIn returns only the root, and the rig with the individual
  // parts could not be read.
  GameObject* root = prefab::buildCar(scene, *cars::findDesign("7"), &rig);
  scene.endBuild();
  EXPECT_EQ(rig.root, root);
  EXPECT_EQ(rig.body, root->findDeep("body"));
  // Compares addresses: the rig points at the catalogue entry itself, not at a copy.
  EXPECT_EQ(rig.design, cars::findDesign("7"));
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(rig.wheels[i], nullptr);
    EXPECT_EQ(rig.wheels[i]->parent(), rig.holders[i]);
    EXPECT_EQ(rig.markers[i]->parent(), rig.body);
  }
  EXPECT_EQ(rig.shadow, root->findDeep("shadow"));
  EXPECT_EQ(rig.skidLeft, root->findDeep("skidmark_left"));
  // A part the design does not have is left null in the rig, so users of the siren fields must
  // check them.
  EXPECT_EQ(rig.leftSirenObj, nullptr) << "no sirens on a rally car";

  // The driving parts, with the motion and the collisions off until the run starts them.
  ASSERT_EQ(rig.mover, rig.body->get<CarMover>());
  EXPECT_FALSE(rig.mover->enabled());
  EXPECT_NE(rig.mover->engineSound, nullptr);
  EXPECT_NE(rig.mover->hornSound, nullptr);
  EXPECT_NE(rig.body->get<WheelMover>(), nullptr);
  EXPECT_NE(rig.body->get<SkidManager>(), nullptr);
  EXPECT_NE(rig.lightGround->get<ShadowMover>(), nullptr);
  ASSERT_NE(rig.body->get<CarCrashedMover>(), nullptr);
  EXPECT_FALSE(rig.body->get<CarCrashedMover>()->enabled());
  ASSERT_NE(rig.body->get<CarCollisionDetector>(), nullptr);
  EXPECT_FALSE(rig.body->get<CarCollisionDetector>()->enabled());
  EXPECT_EQ(rig.body->get<CarBlinkLink>(), nullptr) << "siren lights only on the police car";
  // The scene now holds two cars, so the police parts are searched from their own root.
  GameObject* police = build(std::to_string(GameStateManager.POLICE_ID));
  EXPECT_NE(police->findDeep("body")->get<CarBlinkLink>(), nullptr);
}

// --- the run's car assembly ----------------------------------------------------------------

class CarsAssembly : public CarsFixture {
 protected:
  // Adding the component assembles the car at once: ourCar and carBody are ready on return,
  // without a frame. Registry choices must therefore be set before this call; later ones are not
  // seen by that assembly.
  GameStateManagerComponent* run() {
    GameObject* o = scene.create("GameStateManager");
    return o->add<GameStateManagerComponent>();
  }
  // Returns the bare pointer so that tests can compare identity as well as colour. The renderer
  // keeps ownership, and carBody must not be null.
  static eng::Material* slot(GameStateManagerComponent* gsm, int i) {
    return gsm->carBody->get<eng::MeshRenderer>()->materials[static_cast<size_t>(i)].get();
  }
  // Looking at the first wheel found is enough, because the template test proves that all four
  // share one paint.
  static eng::Material* wheelPaint(GameStateManagerComponent* gsm) {
    return gsm->ourCar->findDeep("wheel")->get<eng::MeshRenderer>()->materials[0].get();
  }
  // Fetches through the material cache, so at night the result is the very object the car wears,
  // while by day the car wears its own copy.
  static std::shared_ptr<eng::Material> resource(const std::string& key, const std::string& leaf) {
    return eng::Materials::get(cars::materialPath(key, leaf));
  }
  // Three different colours, so paint that lands on the wrong part is noticed.
  const Vec4 red{0.9f, 0.05f, 0.05f, 1.0f};
  const Vec4 green{0.1f, 0.8f, 0.2f, 1.0f};
  const Vec4 blue{0.1f, 0.2f, 0.9f, 1.0f};
};

TEST_F(CarsAssembly, DayPaintFromTheRegistryReachesBodyGlassAndWheels) {
  GameStateManager.selectedCarNo = 3;
  GameStateManager.selectedLevel = Level::AUTUMN;
  GameStateManager.car_color_body = red;
  GameStateManager.car_color_glass = green;
  GameStateManager.car_color_wheel = blue;
  GameStateManagerComponent* gsm = run();
  ASSERT_NE(gsm->ourCar, nullptr);
  EXPECT_EQ(gsm->ourCar->name(), "car3");
  EXPECT_EQ(gsm->ourCar->transform().position(), Vec3(0.0f));
  EXPECT_EQ(gsm->carBody, gsm->ourCar->findDeep("body"));
  EXPECT_EQ(slot(gsm, cars::SLOT_BODY)->color, red);
  EXPECT_EQ(slot(gsm, cars::SLOT_GLASS)->color, green);
  EXPECT_EQ(wheelPaint(gsm)->color, blue);
  EXPECT_NE(slot(gsm, cars::SLOT_MATTE)->color, red) << "only body and glass take paint";
  EXPECT_EQ(resource("3", "body")->color, cars::findDesign("3")->paint) << "the resource itself stays as made";
}

// One car and location with the glow strength expected on its body. The name becomes the test
// name, so it must be unique and free of spaces.
struct NightCase {
  const char* name;
  int car;
  Level level;
  float bodyFactor;
};

class CarsNight : public CarsAssembly, public ::testing::WithParamInterface<NightCase> {};

TEST_P(CarsNight, NightMaterialsReplaceEachKindAndOnlyTheBodyIsPainted) {
  const NightCase& c = GetParam();
  GameStateManager.selectedCarNo = c.car;
  GameStateManager.selectedLevel = c.level;
  GameStateManager.car_color_body = red;
  GameStateManager.car_color_glass = green;
  GameStateManager.car_color_wheel = blue;
  const std::string key = std::to_string(c.car);
  // Copied by value before the run. Reading it afterwards could compare a painted material with
  // itself.
  const Vec4 wheelBefore = resource(key, "rim")->color;
  GameStateManagerComponent* gsm = run();
  ASSERT_NE(gsm->carBody, nullptr);
  // Compares pointers: night slots hold the cached resources themselves. Painting the body
  // therefore alters the shared material, unlike by day, which is why the fixture clears the cache
  // for each case.
  EXPECT_EQ(slot(gsm, cars::SLOT_BODY), resource(key, "body_n").get());
  EXPECT_EQ(slot(gsm, cars::SLOT_MATTE), resource(key, "matte_n").get());
  EXPECT_EQ(slot(gsm, cars::SLOT_GLASS), resource(key, "glass_n").get());
  EXPECT_EQ(slot(gsm, cars::SLOT_KROM), resource(key, "krom_n").get());
  EXPECT_EQ(slot(gsm, cars::SLOT_LAMPS), eng::Materials::get(cars::sharedMaterialPath("lamps")).get())
      << "a slot of no kind keeps its material";
  EXPECT_EQ(slot(gsm, cars::SLOT_BODY)->color, red);
  // The factor follows the location in these cases, not the car: 0.11 in RAINY for cars 12 and 0,
  // 0.06 in CITY_NIGHT for cars 12 and 30.
  EXPECT_FLOAT_EQ(slot(gsm, cars::SLOT_BODY)->getFloat("_EmissionFactor"), c.bodyFactor);
  EXPECT_NE(slot(gsm, cars::SLOT_GLASS)->color, green) << "no glass paint at night";
  EXPECT_EQ(wheelPaint(gsm)->color, wheelBefore) << "no wheel paint at night";
}

INSTANTIATE_TEST_SUITE_P(
    Locations, CarsNight,
    ::testing::Values(NightCase{"Car12Rainy", 12, Level::RAINY, 0.11f}, NightCase{"Car12CityNight", 12, Level::CITY_NIGHT, 0.06f},
                      NightCase{"Car0Rainy", 0, Level::RAINY, 0.11f}, NightCase{"Car30CityNight", 30, Level::CITY_NIGHT, 0.06f}),
    [](const ::testing::TestParamInfo<NightCase>& p) { return std::string(p.param.name); });

struct PoliceCase {
  const char* name;
  Level level;
  int livery;
  const char* when;  // "_d_" or "_n_"
  // Day cases pass 0 for both, and the test does not read them.
  float bodyFactor, glassFactor;  // night only
};

class CarsPolice : public CarsAssembly, public ::testing::WithParamInterface<PoliceCase> {};

TEST_P(CarsPolice, LiveryMaterialsFillTheFirstFourSlotsAndNoPaintIsApplied) {
  const PoliceCase& c = GetParam();
  GameStateManager.selectedCarNo = GameStateManager.POLICE_ID;
  GameStateManager.selectedLevel = c.level;
  GameStateManager.carMaterialNo = c.livery;
  GameStateManager.car_color_body = red;
  GameStateManager.car_color_glass = green;
  GameStateManager.car_color_wheel = blue;
  GameStateManagerComponent* gsm = run();
  ASSERT_NE(gsm->carBody, nullptr);
  // Builds the shared ending of the material names: "_n_" and livery 3 give "_n_3", and so
  // "body_n_3" for slot 0.
  const std::string m = c.when + std::to_string(c.livery);
  const char* kinds[] = {"body", "matte", "glass", "krom"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(slot(gsm, i), resource("26", kinds[i] + m).get()) << kinds[i] + m;
  // All three registry colours were set, so this shows that the police car ignores the player's
  // paint on body, glass and wheels alike.
  EXPECT_NE(slot(gsm, cars::SLOT_BODY)->color, red);
  EXPECT_NE(slot(gsm, cars::SLOT_GLASS)->color, green);
  EXPECT_NE(wheelPaint(gsm)->color, blue);
  if (std::string(c.when) == "_n_") {
    // The police car has factors of its own in the rain, 0.22 for the body against 0.11 on other
    // cars and 0.3 for the glass; in CITY_NIGHT both are 0.06.
    EXPECT_FLOAT_EQ(slot(gsm, cars::SLOT_BODY)->getFloat("_EmissionFactor"), c.bodyFactor);
    EXPECT_FLOAT_EQ(slot(gsm, cars::SLOT_GLASS)->getFloat("_EmissionFactor"), c.glassFactor);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Liveries, CarsPolice,
    ::testing::Values(PoliceCase{"SnowDay", Level::SNOW, 1, "_d_", 0, 0},
                      PoliceCase{"DesertSecondLivery", Level::DESERT, 2, "_d_", 0, 0},
                      PoliceCase{"Rainy", Level::RAINY, 1, "_n_", 0.22f, 0.3f},
                      PoliceCase{"CityNightThirdLivery", Level::CITY_NIGHT, 3, "_n_", 0.06f, 0.06f}),
    [](const ::testing::TestParamInfo<PoliceCase>& p) { return std::string(p.param.name); });

TEST_F(CarsAssembly, DailyCarShowsItsOwnColoursByDayAndItsOwnNightPaint) {
  GameStateManager.gameMode = GameMode::DAILY;
  // In daily mode the model does not come from the car number, so -1 must neither fail nor fall
  // back to car 0.
  GameStateManager.selectedCarNo = -1;
  GameStateManager.selectedLevel = Level::SUBURB;
  GameStateManager.car_color_body = red;
  GameStateManager.car_color_wheel = blue;
  GameStateManagerComponent* gsm = run();
  ASSERT_NE(gsm->ourCar, nullptr);
  EXPECT_EQ(gsm->ourCar->name(), "car_daily1");
  const cars::CarDesign* daily = cars::findDesign(cars::DAILY_CAR_KEY);
  EXPECT_EQ(slot(gsm, cars::SLOT_BODY)->color, daily->paint);
  EXPECT_EQ(wheelPaint(gsm)->color, daily->wheelPaint);

  // The second run uses the same scene, so the first car is removed beforehand. The registry is
  // not reset: daily mode and the red and blue paint still apply to the night half.
  scene.destroy(gsm->ourCar);
  GameStateManager.selectedLevel = Level::RAINY;
  GameStateManagerComponent* night = run();
  EXPECT_EQ(slot(night, cars::SLOT_BODY), resource(cars::DAILY_CAR_KEY, "body_n").get());
  EXPECT_EQ(slot(night, cars::SLOT_BODY)->color, daily->paint) << "the daily car is never repainted";
  EXPECT_FLOAT_EQ(slot(night, cars::SLOT_BODY)->getFloat("_EmissionFactor"), 0.11f);
}

TEST_F(CarsAssembly, UnchosenPaintKeepsTheFactoryColours) {
  // A run started without the garage: the registry colours were never set.
  GameStateManager.selectedCarNo = 6;
  // Only the car number was set. The colours are as resetGameRegistry left them, and the assembly
  // has to read that state as no choice instead of painting with it.
  GameStateManagerComponent* gsm = run();
  EXPECT_EQ(slot(gsm, cars::SLOT_BODY)->color, cars::findDesign("6")->paint);
  EXPECT_EQ(wheelPaint(gsm)->color, cars::findDesign("6")->wheelPaint);
}

TEST_F(CarsAssembly, AnUnknownCarIsReportedAndCarZeroDrives) {
  GameStateManager.selectedCarNo = 77;
  GameStateManagerComponent* gsm = run();
  ASSERT_NE(gsm->ourCar, nullptr);
  EXPECT_EQ(gsm->ourCar->name(), "car0");
  EXPECT_TRUE(logs.contains("carsprefabs/car77")) << "the log names the missing model";
  ASSERT_NE(gsm->carBody, nullptr);
}

// Headlights and tail glow are separate expectations because they can differ: RainyLow has the
// glow without the headlights.
struct LightCase {
  const char* name;
  Level level;
  GfxQuality quality;
  bool headlights, tailGlow;
};

class CarsLights : public CarsAssembly, public ::testing::WithParamInterface<LightCase> {};

TEST_P(CarsLights, NightLightsFollowTheLocation) {
  const LightCase& c = GetParam();
  GameStateManager.selectedCarNo = 10;
  GameStateManager.selectedLevel = c.level;
  GameStateManager.gfxQuality = c.quality;
  GameStateManagerComponent* gsm = run();
  GameObject* pool = gsm->ourCar->findDeep("light_ground");
  GameObject* spot = gsm->ourCar->findDeep("Spotlight");
  GameObject* glow = gsm->ourCar->findDeep("night_glow");
  // Checked together, since all three are dereferenced below; a missing one ends the case here.
  ASSERT_TRUE(pool && spot && glow);
  // The headlights consist of two things with separate switches, the pool as an active object and
  // the spotlight as an enabled component, and both must agree.
  EXPECT_EQ(pool->activeSelf(), c.headlights);
  EXPECT_EQ(spot->get<eng::Light>()->enabled(), c.headlights);
  EXPECT_EQ(glow->activeSelf(), c.tailGlow);
  EXPECT_FALSE(gsm->ourCar->findDeep("far_lights")->get<eng::MeshRenderer>()->enabled());
}

// CITY_NIGHT keeps its headlights even at LOW quality, while RAINY loses them there. Suburb runs
// at HIGH, so its dark lamps come from the location and not from the quality.
INSTANTIATE_TEST_SUITE_P(
    Locations, CarsLights,
    ::testing::Values(LightCase{"Suburb", Level::SUBURB, GfxQuality::HIGH, false, false},
                      LightCase{"CityNight", Level::CITY_NIGHT, GfxQuality::LOW, true, true},
                      LightCase{"RainyHigh", Level::RAINY, GfxQuality::HIGH, true, true},
                      LightCase{"RainyLow", Level::RAINY, GfxQuality::LOW, false, true}),
    [](const ::testing::TestParamInfo<LightCase>& p) { return std::string(p.param.name); });

// Assembly and start are two steps: after run() the car stands ready and the state is still
// MAIN_MENU; the first engine frame then enables the mover and the collisions and moves the state
// to STARTING.
TEST_F(CarsAssembly, WhenActiveItStartsTheCarAndTheRun) {
  GameStateManager.selectedCarNo = 2;
  GameStateManager.carHasExtraLife = true;
  GameStateManagerComponent* gsm = run();
  EXPECT_EQ(GameStateManager.gameState, GameState::MAIN_MENU);
  engine.frame(1.0 / 60.0);
  ASSERT_NE(gsm->carMover, nullptr);
  EXPECT_EQ(gsm->carMover, gsm->carBody->get<CarMover>());
  EXPECT_TRUE(gsm->carMover->enabled());
  ASSERT_NE(gsm->carBody->get<CarCollisionDetector>(), nullptr);
  EXPECT_TRUE(gsm->carBody->get<CarCollisionDetector>()->enabled()) << "the collisions start with the car";
  EXPECT_EQ(GameStateManager.gameState, GameState::STARTING);
  EXPECT_EQ(GameStateManager.carState, CarState::GOING);
  // carHasExtraLife was set before the run, and starting it must turn that into an extra life
  // still left to use.
  EXPECT_TRUE(GameStateManager.leftExtraLife);
  EXPECT_EQ(GameStateManager.aiColors.size(), 5u);
}

}  // namespace

// Traffic car templates: every template builds the tree the traffic behaviour finds by name
// and tag, with settings that agree with its model, trigger volumes on the right sides and a
// handful of draw calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "assets/traffic/TrafficCatalogue.h"
#include "scenes/TrafficCarPrefab.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Physics.h"
#include "platform/core/Resources.h"
#include "platform/render/Components.h"
#include "platform/render/Materials.h"

namespace tr = assets::traffic;
namespace names = assets::traffic::names;
using eng::BoxCollider;
using eng::GameObject;
using eng::Vec3;

namespace {

// Records the tags of the colliders its object's trigger touches.
class TagRecorder : public eng::Component {
 public:
  // Tags are appended on each enter and never cleared, so duplicates can appear; the probe test
  // folds the list into a set before it looks at it.
  void onTriggerEnter(BoxCollider& other) override { entered.push_back(other.tag()); }
  std::vector<std::string> entered;
};

// An axis-aligned box given by its lowest and highest corners, in world space when it comes from
// boundsOf.
struct Box {
  Vec3 min, max;
};

// The object must exist and carry a BoxCollider, since neither is checked here. Callers assert
// both first.
Box boundsOf(const GameObject* o) {
  Box b;
  o->get<BoxCollider>()->worldBounds(b.min, b.max);
  return b;
}

// Two boxes overlap only if their ranges cross on all three axes, so one separated axis settles
// it. Faces that merely touch do not count: with a.max.z at -10 and b.min.z at -10 the answer is
// false.
bool overlap(const Box& a, const Box& b) {
  for (int i = 0; i < 3; ++i)
    if (a.max[i] <= b.min[i] || b.max[i] <= a.min[i]) return false;
  return true;
}

// GoogleTest makes a new fixture object for each test, so every test starts with its own engine
// and scene and no cars from the test before.
class TrafficModelsFixture : public ::testing::Test {
 protected:
  // Runs before every test of the fixture, because build can only find a template path once it is
  // registered. Registering repeatedly in one process therefore has to be harmless.
  void SetUp() override { scenes::traffic::registerTrafficTemplates(); }

  // Uses EXPECT because ASSERT cannot return from a function with a result. A failed build
  // therefore comes back as null, and the caller must stop on it before using the car.
  GameObject* build(int index) {
    GameObject* car = eng::Resources::instantiateIn(scene, tr::trafficTemplatePath(index));
    EXPECT_NE(car, nullptr) << tr::trafficTemplatePath(index);
    return car;
  }

  // A stand-in for the player's car: one trigger box on its own body.
  TagRecorder* probe(Vec3 centre, Vec3 size) {
    GameObject* p = scene.create("probe");
    p->transform().setLocalPosition(centre);
    // The probe needs a body of its own: colliders under one body do not touch each other, and the
    // test is about contact between two separate bodies.
    p->add<eng::Rigidbody>();
    auto* c = p->add<BoxCollider>();
    c->size = size;
    return p->add<TagRecorder>();
  }

  // Must stay declared before the scene reference, which is initialised from it; members are set
  // up in declaration order.
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
};

// Runs each TEST_P once per template index, so a new catalogue entry is covered without writing a
// test for it.
class TrafficModelsTemplate : public TrafficModelsFixture, public ::testing::WithParamInterface<int> {
 protected:
  int index() const { return GetParam(); }
  const tr::TrafficCarSpec& carSpec() const { return tr::trafficSpec(index()); }
};

TEST_P(TrafficModelsTemplate, RootCarriesSettingsBodyAndRigidbody) {
  GameObject* car = build(index());
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->tag(), names::TRAFFIC_TAG);
  EXPECT_NE(car->tag(), "npccontroller") << "that tag marks the police-chase suspect to the collisions";
  EXPECT_NE(car->get<eng::Rigidbody>(), nullptr);
  const auto* data = car->get<tr::TrafficCarData>();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->templateIndex, index());
  EXPECT_EQ(data->carSpec, carSpec());
  // Paint is an index into the model's own paints, so with paintCount 4 the valid values are 0 to
  // 3.
  EXPECT_GE(data->paint, 0);
  EXPECT_LT(data->paint, carSpec().paintCount);

  // The spawner swaps the first material of the car's first renderer for the night look:
  // that must be the body's lamps slot.
  auto* body = car->getInChildren<eng::MeshRenderer>();
  ASSERT_NE(body, nullptr);
  // The search has to end at the root's own renderer. If a lamp or shadow child came first, the
  // night swap would land on that child and leave the body unchanged.
  EXPECT_EQ(body, car->get<eng::MeshRenderer>());
  // Materials and submeshes pair up by position, so both counts must match. Slot 0 is the lamps
  // and slot 1 the paint that the copies test compares.
  ASSERT_EQ(body->materials.size(), 4u);
  ASSERT_EQ(body->mesh->submeshes.size(), 4u);
  for (const auto& sub : body->mesh->submeshes) EXPECT_GT(sub.indexCount, 0u);
  // Stops the test on a null slot, because the next check reads the first material's name.
  for (const auto& m : body->materials) ASSERT_NE(m, nullptr);
  EXPECT_EQ(body->materials[0]->name, "traffic/lamps");
}

TEST_P(TrafficModelsTemplate, SettingsAgreeWithTheModel) {
  const tr::TrafficCarSpec& s = carSpec();
  EXPECT_GT(s.frontLength, 0.0f);
  EXPECT_GT(s.backLength, 0.0f);
  // The comparison is strict: a model whose half width equals the limit exactly counts as narrow.
  EXPECT_EQ(s.isWide, s.halfWidth > tr::WIDE_HALF_WIDTH);
  EXPECT_TRUE(s.hornType == tr::HORN_CAR || s.hornType == tr::HORN_MINIBUS || s.hornType == tr::HORN_TRUCK);
  EXPECT_EQ(s.nightMaterialIndex, index()) << "the spawner names night materials by car number";
  EXPECT_FLOAT_EQ(s.finishPos, -140.0f);

  GameObject* car = build(index());
  ASSERT_NE(car, nullptr);
  // Mesh bounds are in the model's own space, with the nose towards +z and the origin between nose
  // and tail. Lengths in the settings are positive, hence the minus signs on the min corner: a
  // backLength of 12 accepts a min.z from -12.6 to -11.4.
  const eng::Bounds b = car->get<eng::MeshRenderer>()->mesh->bounds;
  // Nose, tail and mirrors where the settings say (lamps and plates may stand a little out).
  EXPECT_NEAR(b.max.z, s.frontLength, 0.6f);
  EXPECT_NEAR(-b.min.z, s.backLength, 0.6f);
  EXPECT_NEAR(b.max.x, s.halfWidth, 0.5f);
  EXPECT_NEAR(-b.min.x, s.halfWidth, 0.5f);
  EXPECT_NEAR(b.min.y, 0.0f, 0.15f) << "wheels (polygons) stand on the road";
  // A shadow mirrored to the other side for oncoming cars: only the X offset is used.
  GameObject* shadow = car->findChild(names::SHADOW);
  ASSERT_NE(shadow, nullptr);
  const Vec3 sp = shadow->transform().localPosition();
  EXPECT_NE(sp.x, 0.0f);
  // The settings hold the offset with its sign already flipped: a shadow at x 0.5 needs -0.5 here.
  // An offset of zero would make both sides the same, which the check above rules out.
  EXPECT_FLOAT_EQ(s.twoWayShadowPosX, -sp.x);
  ASSERT_NE(shadow->get<eng::MeshRenderer>(), nullptr);
  EXPECT_EQ(shadow->get<eng::MeshRenderer>()->material()->blend, eng::BlendMode::Alpha);
}

TEST_P(TrafficModelsTemplate, LampsAndGlowsSitWhereTheirNamesSay) {
  GameObject* car = build(index());
  ASSERT_NE(car, nullptr);

  GameObject* stops = car->findChild(names::STOP_LIGHTS);
  ASSERT_NE(stops, nullptr);
  // Brake lamps are hidden by deactivating the whole object, unlike the signals below, which stay
  // active with only their renderer off.
  EXPECT_FALSE(stops->activeSelf()) << "dark until the car brakes";
  auto* stopR = stops->get<eng::MeshRenderer>();
  ASSERT_NE(stopR, nullptr);
  EXPECT_FALSE(stopR->mesh->indices.empty());
  EXPECT_TRUE(stopR->material()->unlit);
  // All brake lamps share one mesh, so its foremost point lying behind the origin proves it for
  // each lamp.
  EXPECT_LT(stopR->mesh->bounds.max.z, 0.0f) << "brake lamps are at the back";

  for (const char* name : {names::LEFT_SIGNAL, names::RIGHT_SIGNAL}) {
    SCOPED_TRACE(name);
    GameObject* sig = car->findChild(name);
    ASSERT_NE(sig, nullptr);
    auto* r = sig->get<eng::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->enabled()) << "the blinker shows the lamp";
    EXPECT_TRUE(sig->activeSelf()) << "the object stays active so that its blinker can run";
    // Wrapping the name in a string compares the text; two plain char pointers would compare
    // addresses.
    const bool left = std::string(name) == names::LEFT_SIGNAL;
    const eng::Bounds& lb = r->mesh->bounds;
    // Tests the edge nearest the centre line, so the whole mesh has to lie on its side, not just
    // its middle.
    EXPECT_TRUE(left ? lb.max.x < 0.0f : lb.min.x > 0.0f) << "signal lamps on the wrong side";
    // One mesh holds the front and rear lamps of a side, so its bounds must reach past the origin
    // in both directions.
    EXPECT_GT(lb.max.z, 0.0f) << "a front lamp";
    EXPECT_LT(lb.min.z, 0.0f) << "a rear lamp";
    GameObject* mirror = sig->findChild(names::SIGNAL_MIRROR);
    ASSERT_NE(mirror, nullptr);
    EXPECT_FALSE(mirror->activeSelf());
    EXPECT_TRUE(left ? mirror->transform().position().x < 0.0f : mirror->transform().position().x > 0.0f);
  }

  // Where each flare is expected: its side, its end of the car, and whether it is the reflection
  // on the road.
  struct FlareSpot {
    const char* name;
    bool left, front, mirror;
  };
  const FlareSpot flares[] = {
      {names::LEFT_FLARE, true, false, false},          {names::RIGHT_FLARE, false, false, false},
      {names::LEFT_FLARE_MIRROR, true, false, true},    {names::RIGHT_FLARE_MIRROR, false, false, true},
      {names::FRONT_LEFT_FLARE, true, true, false},     {names::FRONT_RIGHT_FLARE, false, true, false},
      {names::FRONT_LEFT_FLARE_MIRROR, true, true, true}, {names::FRONT_RIGHT_FLARE_MIRROR, false, true, true},
  };
  // The rear left flare sets the reference height for all reflections, those of the front lamps
  // included.
  const float lampHeight = car->findChild(names::LEFT_FLARE)->transform().localPosition().y;
  for (const FlareSpot& f : flares) {
    SCOPED_TRACE(f.name);
    GameObject* o = car->findChild(f.name);
    ASSERT_NE(o, nullptr);
    EXPECT_NE(o->get<eng::Flare>(), nullptr);
    EXPECT_FALSE(o->activeSelf()) << "flares show only on the rainy level";
    const Vec3 p = o->transform().localPosition();
    EXPECT_EQ(p.x < 0.0f, f.left);
    EXPECT_EQ(p.z > 0.0f, f.front);
    // Flares must sit close to their end of the car, not merely on the right half. With both
    // lengths 20, a front flare needs z above 18.5 and a rear one z below -17.5.
    if (f.front) {
      EXPECT_GT(p.z, carSpec().frontLength - 1.5f);
    } else {
      EXPECT_LT(p.z, -carSpec().backLength + 2.5f);
    }
    if (f.mirror) {
      EXPECT_LT(p.y, lampHeight) << "a reflection lies on the road below its lamp";
    }
  }
}

TEST_P(TrafficModelsTemplate, SirensOnlyOnEmergencyVehicles) {
  GameObject* car = build(index());
  ASSERT_NE(car, nullptr);
  const tr::TrafficCarSpec& s = carSpec();
  GameObject* siren = car->findChild(names::SIREN);
  // The isAmbulance flag stands for any vehicle with a siren: police cars carry it too, together
  // with isPolice. Asserting here also guarantees that siren is not null past the early return
  // below.
  ASSERT_EQ(siren != nullptr, s.isAmbulance);
  EXPECT_EQ(car->findChild(names::LEFT_SIREN_ALT) != nullptr, s.isPolice);
  if (!s.isAmbulance) return;
  auto* audio = siren->get<eng::AudioSource>();
  ASSERT_NE(audio, nullptr);
  EXPECT_FALSE(audio->enabled()) << "the siren sound is enabled when the siren turns on";
  EXPECT_TRUE(audio->loop());
  struct Side {
    const char* lamp;
    const char* light;
    const char* ground;
    bool left;
  };
  std::vector<Side> sides = {{names::LEFT_SIREN, names::LEFT_SIREN_LIGHT, names::LEFT_SIREN_GROUND, true},
                             {names::RIGHT_SIREN, names::RIGHT_SIREN_LIGHT, names::RIGHT_SIREN_GROUND, false}};
  // Police cars have a third set of lamp, light and ground glow, expected on the left like the
  // first one.
  if (s.isPolice)
    sides.push_back({names::LEFT_SIREN_ALT, names::LEFT_SIREN_LIGHT_ALT, names::LEFT_SIREN_GROUND_ALT, true});
  for (const Side& side : sides) {
    SCOPED_TRACE(side.lamp);
    GameObject* lamp = car->findChild(side.lamp);
    ASSERT_NE(lamp, nullptr);
    EXPECT_FALSE(lamp->activeSelf());
    EXPECT_NE(lamp->get<eng::Flare>(), nullptr);
    EXPECT_NE(lamp->get<eng::MeshRenderer>(), nullptr);
    EXPECT_EQ(lamp->transform().localPosition().x < 0.0f, side.left);
    // Looked up with findDeep, so the light may hang deeper in the tree, while lamp and ground
    // glow are looked up with findChild.
    GameObject* light = car->findDeep(side.light);
    ASSERT_NE(light, nullptr);
    EXPECT_NE(light->get<eng::Light>(), nullptr);
    GameObject* ground = car->findChild(side.ground);
    ASSERT_NE(ground, nullptr);
    EXPECT_FALSE(ground->activeSelf());
    EXPECT_EQ(ground->transform().localPosition().x < 0.0f, side.left);
  }
}

TEST_P(TrafficModelsTemplate, TriggerVolumesOnTheirSides) {
  GameObject* car = build(index());
  ASSERT_NE(car, nullptr);
  const tr::TrafficCarSpec& s = carSpec();
  // Name and tag are listed apart because they differ for the last two: the front trigger carries
  // the front collision tag, and the back trigger keeps the default one.
  struct Trigger {
    const char* name;
    const char* tag;
  };
  const Trigger triggers[] = {{names::COLLISION_LEFT, names::COLLISION_LEFT},
                              {names::COLLISION_RIGHT, names::COLLISION_RIGHT},
                              {names::COLLISION_BACK, names::COLLISION_BACK},
                              {names::FRONT_TRIGGER, names::COLLISION_FRONT},
                              {names::BACK_TRIGGER, "Untagged"}};
  for (const Trigger& t : triggers) {
    SCOPED_TRACE(t.name);
    GameObject* o = car->findChild(t.name);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->tag(), t.tag);
    auto* c = o->get<BoxCollider>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isTrigger);
    EXPECT_EQ(&c->body(), car) << "under the car's body: its own volumes never touch each other";
  }
  // These corners are world positions, while the settings measure from the car's origin. The
  // comparisons below hold because the car is never moved after it is built.
  const Box left = boundsOf(car->findChild(names::COLLISION_LEFT));
  const Box right = boundsOf(car->findChild(names::COLLISION_RIGHT));
  const Box back = boundsOf(car->findChild(names::COLLISION_BACK));
  const Box front = boundsOf(car->findChild(names::FRONT_TRIGGER));
  const Box tail = boundsOf(car->findChild(names::BACK_TRIGGER));
  const float len = s.frontLength + s.backLength;
  EXPECT_LT(left.max.x, 0.0f);
  // Each side volume must stay on its half yet reach well out: with a half width of 8, the left
  // box has to extend beyond x -6.
  EXPECT_LT(left.min.x, -0.75f * s.halfWidth);
  EXPECT_GT(right.min.x, 0.0f);
  EXPECT_GT(right.max.x, 0.75f * s.halfWidth);
  for (const Box* side : {&left, &right}) {
    EXPECT_GT(side->max.z - side->min.z, 0.75f * len) << "sides cover most of the length";
    EXPECT_GE(side->min.z, -s.backLength);
    EXPECT_LE(side->max.z, s.frontLength);
    EXPECT_FALSE(overlap(*side, back)) << "a hit from behind must not read as a side hit";
  }
  // Both rear volumes are centred and hug the tail. With a backLength of 20 they must start at z
  // -19.5 or further back and end before -16.5; the front trigger mirrors this at the nose.
  for (const Box* rear : {&back, &tail}) {
    EXPECT_NEAR((rear->min.x + rear->max.x) * 0.5f, 0.0f, 1e-4f);
    EXPECT_LE(rear->min.z, -s.backLength + 0.5f);
    EXPECT_LT(rear->max.z, -s.backLength + 3.5f);
  }
  EXPECT_NEAR((front.min.x + front.max.x) * 0.5f, 0.0f, 1e-4f);
  EXPECT_GE(front.max.z, s.frontLength - 0.5f);
  EXPECT_GT(front.min.z, s.frontLength - 3.5f);
}

TEST_P(TrafficModelsTemplate, ProbeTouchesOnlyTheVolumeOfTheSideItHits) {
  GameObject* car = build(index());
  ASSERT_NE(car, nullptr);
  const tr::TrafficCarSpec& s = carSpec();
  scene.triggers().step();
  EXPECT_EQ(scene.triggers().contactCount(), 0u) << "a lone car touches nothing, not even itself";

  // A player-sized box brushing each side in turn, then one nosing into the tail.
  struct Hit {
    Vec3 centre;
    std::string expected;
  };
  const float w = 12.4f;
  // Each centre is placed so that the probe sinks slightly into the car. With a half width of 6
  // the left probe is centred at x -11 and spans -17.2 to -4.8, 1.2 inside. With a backLength of
  // 20 the rear probe is centred at z -36.4 and its front face reaches -19.4, 0.6 inside. That
  // probe is as wide as the player, so only a gap in z keeps it off the side volumes.
  const Hit hits[] = {
      {Vec3(-s.halfWidth - w * 0.5f + 1.2f, 4.0f, 0.0f), names::COLLISION_LEFT},
      {Vec3(s.halfWidth + w * 0.5f - 1.2f, 4.0f, 0.0f), names::COLLISION_RIGHT},
      {Vec3(0.0f, 4.0f, -s.backLength - 17.0f + 0.6f), names::COLLISION_BACK},
  };
  for (const Hit& h : hits) {
    SCOPED_TRACE(h.expected);
    TagRecorder* rec = probe(h.centre, Vec3(w, 8.0f, 34.0f));
    scene.triggers().step();
    const std::set<std::string> got(rec->entered.begin(), rec->entered.end());
    EXPECT_EQ(got.count(h.expected), 1u);
    // Only these three tags exclude each other. The rear probe may also enter the untagged back
    // trigger without failing.
    for (const char* other : {names::COLLISION_LEFT, names::COLLISION_RIGHT, names::COLLISION_BACK})
      if (h.expected != other) {
        EXPECT_EQ(got.count(other), 0u) << other;
      }
    // The old probe has to be gone, and its contacts dropped by another step, before the next one
    // is placed. The recorder goes with its object, so rec must not be used after this.
    scene.destroy(&rec->gameObject());
    scene.endOfFrame();
    scene.triggers().step();
  }
}

TEST_P(TrafficModelsTemplate, NightMaterialResolvesAndOnlyLightsTheLamps) {
  const std::string path = tr::trafficNightMaterialPath(carSpec().nightMaterialIndex);
  EXPECT_EQ(path, "trafficMat/traffic_night_" + std::to_string(index()));
  auto night = eng::Materials::get(path);
  ASSERT_NE(night, nullptr);
  EXPECT_TRUE(night->unlit) << "lamps glow in the dark";
  EXPECT_GT(night->color.r, 1.0f) << "dim lamp colours are lifted to full glow";
  // The lamps slot of the body uses this same material name, so the day and night looks compared
  // here are the two that get swapped.
  auto day = eng::Materials::get("traffic/lamps");
  ASSERT_NE(day, nullptr);
  EXPECT_FALSE(day->unlit);
}

// A body whose faces point inwards shows its inside: the signed volume it encloses turns
// negative. Facing out, it is about the volume of the vehicle (bands and panels laid over
// the body count again, so a bus comes out a little above its bounding box).
TEST_P(TrafficModelsTemplate, BodyFacesPointOutOfTheVehicle) {
  GameObject* car = build(index());
  ASSERT_NE(car, nullptr);
  const eng::Mesh& m = *car->get<eng::MeshRenderer>()->mesh;
  double volume = 0.0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
               c = m.vertices[m.indices[t + 2]].position;
    // Each triangle forms a tetrahedron with the origin, whose signed volume is a·(b×c)/6. Over a
    // closed mesh the parts outside cancel. Corners on the x, y and z axes at distance 1 give
    // +1/6, and swapping two of them gives -1/6, so the winding decides the sign.
    volume += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  const Vec3 size = m.bounds.max - m.bounds.min;
  const double boxVolume = double(size.x) * size.y * size.z;
  // A body box of 16 by 12 by 40 is 7680, so the volume must lie between 2688 and 11520. An
  // inside-out body is negative and fails the lower limit.
  EXPECT_GT(volume, 0.35 * boxVolume);
  EXPECT_LT(volume, 1.5 * boxVolume);
}

TEST_P(TrafficModelsTemplate, FewDrawCallsOnTheRoad) {
  GameObject* cam = scene.create("cam");
  // Behind and above the car: a backLength of 20 puts the camera at z -80, 60 behind the tail.
  cam->transform().setLocalPosition({0.0f, 18.0f, -carSpec().backLength - 60.0f});
  cam->add<eng::Camera>();
  GameObject* car = build(index());
  ASSERT_NE(car, nullptr);
  EXPECT_LE(car->getAllInChildren<eng::MeshRenderer>(true).size(), 14u) << "most of them hidden until needed";
  eng::RenderFrame f;
  // Collects what the camera would draw. Inactive objects and disabled renderers must add nothing,
  // which is why the counts below are far under the renderer limit above.
  eng::buildRenderFrame(scene, f, 1280, 720);
  // Body: one item per slot; the shadow is the only see-through piece by day.
  EXPECT_EQ(f.opaque.size(), 4u);
  EXPECT_EQ(f.transparent.size(), 1u);
  EXPECT_TRUE(f.billboards.empty()) << "no glow shows until the behaviour turns one on";
}

// Range leaves out its end value, so the indices run from 0 to the template count minus one.
INSTANTIATE_TEST_SUITE_P(TrafficModels, TrafficModelsTemplate, ::testing::Range(0, tr::trafficTemplateCount()),
                         [](const ::testing::TestParamInfo<int>& p) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, hence the replaced spaces. A model called "city bus" at index
                           // 3 would give 3_city_bus.
                           std::string n = tr::trafficSpec(p.param).name;
                           std::replace(n.begin(), n.end(), ' ', '_');
                           return std::to_string(p.param) + "_" + n;
                         });

// ---- the catalogue as a whole ----------------------------------------------------------

TEST(TrafficModelsCatalogue, CoversTheVehicleKindsWithTheRightFlags) {
  using K = tr::VehicleKind;
  ASSERT_GE(tr::trafficTemplateCount(), 14);
  std::set<K> kinds;
  std::set<std::string> namesSeen;
  for (int i = 0; i < tr::trafficTemplateCount(); ++i) {
    const tr::TrafficCarSpec& s = tr::trafficSpec(i);
    SCOPED_TRACE(s.name);
    kinds.insert(s.kind);
    // The second part of the insert result is false when the name was already in the set.
    EXPECT_TRUE(namesSeen.insert(s.name).second) << "names are unique";
    const bool wide = s.kind == K::BoxTruck || s.kind == K::ArticulatedTruck || s.kind == K::Bus;
    EXPECT_EQ(s.isWide, wide);
    // The limit is written out here rather than taken from WIDE_HALF_WIDTH, so moving that
    // constant does not loosen this check.
    EXPECT_EQ(s.halfWidth > 8.0f, wide);
    // Checked one way only: wide vehicles need the truck horn, but narrow ones are not barred from
    // it.
    if (wide) {
      EXPECT_EQ(s.hornType, tr::HORN_TRUCK);
    }
    EXPECT_EQ(s.isSpeedy, s.kind == K::Sports);
    EXPECT_EQ(s.isAmbulance, s.kind == K::Ambulance || s.kind == K::Police);
    EXPECT_EQ(s.isPolice, s.kind == K::Police);
  }
  for (K k : {K::Compact, K::Hatchback, K::Sedan, K::Estate, K::Suv, K::Pickup, K::Taxi, K::Sports, K::Minibus,
              K::Van, K::BoxTruck, K::ArticulatedTruck, K::Bus, K::Ambulance, K::Police})
    EXPECT_EQ(kinds.count(k), 1u) << static_cast<int>(k);
}

TEST_F(TrafficModelsFixture, CopiesCycleThroughTheModelsPaints) {
  for (int i = 0; i < tr::trafficTemplateCount(); ++i) {
    const tr::TrafficCarSpec& s = tr::trafficSpec(i);
    SCOPED_TRACE(s.name);
    std::vector<GameObject*> cars;
    // One copy more than there are paints, so that the last one must come round to the first one's
    // paint. The first paint is not assumed to be 0: with three paints and a start at 2, the
    // copies read 2, 0, 1, 2.
    for (int k = 0; k <= s.paintCount; ++k) cars.push_back(build(i));
    for (int k = 0; k < s.paintCount; ++k) {
      const int a = cars[k]->get<tr::TrafficCarData>()->paint;
      EXPECT_EQ(cars[k + 1]->get<tr::TrafficCarData>()->paint, (a + 1) % s.paintCount);
    }
    std::set<const eng::Material*> paints;
    for (int k = 0; k < s.paintCount; ++k) paints.insert(cars[k]->get<eng::MeshRenderer>()->materials[1].get());
    EXPECT_EQ(static_cast<int>(paints.size()), s.paintCount) << "each paint its own material";
    // Compares the material pointers: equal paints must share one material object, not hold
    // look-alike copies.
    EXPECT_EQ(cars.front()->get<eng::MeshRenderer>()->materials[1], cars.back()->get<eng::MeshRenderer>()->materials[1]);
    // Copies share the model's meshes.
    EXPECT_EQ(cars[0]->get<eng::MeshRenderer>()->mesh, cars[1]->get<eng::MeshRenderer>()->mesh);
  }
}

TEST_F(TrafficModelsFixture, ExplicitPaintWrapsAndBadIndicesBuildNothing) {
  const tr::TrafficCarSpec& s = tr::trafficSpec(0);
  // The builder is called directly here instead of through a template path, so the test opens and
  // closes the scene's build phase itself.
  scene.beginBuild();
  GameObject* wrapped = scenes::traffic::buildTrafficCar(scene, 0, s.paintCount + 1);
  GameObject* negative = scenes::traffic::buildTrafficCar(scene, 0, -1);
  // Counted after the two good builds, so any later change can only come from the refused ones.
  const size_t before = scene.objectCount();
  EXPECT_EQ(scenes::traffic::buildTrafficCar(scene, -1, 0), nullptr);
  EXPECT_EQ(scenes::traffic::buildTrafficCar(scene, tr::trafficTemplateCount(), 0), nullptr);
  EXPECT_EQ(scene.objectCount(), before) << "a refused build leaves nothing behind";
  scene.endBuild();
  ASSERT_NE(wrapped, nullptr);
  ASSERT_NE(negative, nullptr);
  // With four paints, paint 5 wraps to 1; with a single paint, 2 wraps to 0, which is why the
  // expected value has its own remainder.
  EXPECT_EQ(wrapped->get<tr::TrafficCarData>()->paint, 1 % s.paintCount);
  // In C++ -1 % 4 is -1, so a plain remainder would not do; -1 has to come out as the last paint,
  // 3.
  EXPECT_EQ(negative->get<tr::TrafficCarData>()->paint, s.paintCount - 1);
  // The count itself is the first index past the end, so its path must not resolve to a template.
  EXPECT_EQ(eng::Resources::instantiateIn(scene, tr::trafficTemplatePath(tr::trafficTemplateCount())), nullptr);
}

TEST_F(TrafficModelsFixture, SceneCopyKeepsTheSettings) {
  // If no bus exists the search ends at the template count, where build returns null and the
  // assertion below stops the test.
  int bus = 0;
  while (bus < tr::trafficTemplateCount() && tr::trafficSpec(bus).kind != tr::VehicleKind::Bus) ++bus;
  GameObject* car = build(bus);
  ASSERT_NE(car, nullptr);
  GameObject* copy = scene.instantiate(*car);
  const auto* data = copy->get<tr::TrafficCarData>();
  ASSERT_NE(data, nullptr);
  // The copy must own a separate component holding equal settings; sharing the original's would
  // tie the two cars together.
  EXPECT_NE(data, car->get<tr::TrafficCarData>());
  EXPECT_EQ(data->carSpec, car->get<tr::TrafficCarData>()->carSpec);
  EXPECT_NE(copy->findChild(names::COLLISION_BACK), nullptr);
}

}  // namespace

// The traffic catalogue and the assembly of one traffic car: the body renderer, the lamps
// that switch, the glows, the shadow, the trigger volumes and the settings block.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/traffic/TrafficCar.h"
#include "assets/traffic/TrafficModels.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Physics.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/render/Components.h"
#include "platform/render/Materials.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/TextureGen.h"

namespace assets::traffic {
namespace {

using eng::GameObject;
using eng::Vec3;
using eng::Vec4;

// Holds the table of traffic models and builds cars from it, with their materials and meshes. A
// model's position in the table is the key to everything else: its template and material paths,
// its cached geometry and its paint counter. The table, the geometry cache and the counters are
// function-local statics, made on first use and shared by all cars. registerTrafficTemplates
// registers the material factories and then one car factory per model; each factory takes the next
// paint number and calls buildTrafficCar. That function makes sure registration has happened, then
// assembles the root and its children in the scene.
constexpr Vec4 rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }

// The shadow falls a little to the left of the car (sun from the right). An oncoming car is
// turned around, so its shadow's local X flips to keep it on the same side of the road.
constexpr float kShadowOffsetX = -0.9f;

struct Model {
  TrafficCarSpec carSpec;
  VehicleSize size;
  std::vector<Vec4> paints;
  // Night lamps: the colour gain of the unlit night material (older, yellower lamps on the
  // working vehicles, crisp white on the new cars).
  Vec4 nightGain{1.8f, 1.8f, 1.8f, 1.0f};
};

// Copies the dimensions into carSpec, so the table states them once and the two can't disagree.
// The special flags and nightGain keep their defaults here; makeCatalogue changes them on the row
// it has just pushed.
Model model(const char* name, VehicleKind kind, VehicleSize size, int horn, std::vector<Vec4> paints) {
  Model m;
  m.carSpec.name = name;
  m.carSpec.kind = kind;
  m.carSpec.frontLength = size.front;
  m.carSpec.backLength = size.back;
  m.carSpec.halfWidth = size.halfWidth;
  m.carSpec.hornType = horn;
  // Gives 0.9. After a half turn about Y, a local X of 0.9 points to -0.9 on the road, the same
  // side as the shadow of a car that isn't turned.
  m.carSpec.twoWayShadowPosX = -kShadowOffsetX;
  m.carSpec.isWide = size.halfWidth > WIDE_HALF_WIDTH;
  // Counted before paints is moved into the model below; after the move the parameter can't be
  // relied on to hold its elements.
  m.carSpec.paintCount = static_cast<int>(paints.size());
  m.size = size;
  m.paints = std::move(paints);
  return m;
}

const Vec4 WHITE = rgb(0.93f, 0.93f, 0.92f);
const Vec4 SILVER = rgb(0.58f, 0.6f, 0.64f);
const Vec4 BLACK = rgb(0.07f, 0.07f, 0.08f);

// The templates in pool order: the index is the car number the spawner gives each car.
std::vector<Model> makeCatalogue() {
  // The position of a row is its identity: the template, paint and night material paths and the
  // paint counters all use it. A row put in the middle shifts every later index, while one added
  // at the end leaves the others alone.
  std::vector<Model> c;
  c.push_back(model("compact", VehicleKind::Compact, {12.0f, 12.0f, 5.4f, 6.2f}, HORN_CAR,
                    {rgb(0.42f, 0.8f, 0.68f), rgb(0.45f, 0.66f, 0.92f), rgb(0.88f, 0.16f, 0.12f), rgb(0.97f, 0.8f, 0.2f)}));
  c.push_back(model("hatchback", VehicleKind::Hatchback, {13.8f, 13.2f, 5.7f, 6.4f}, HORN_CAR,
                    {WHITE, rgb(0.8f, 0.08f, 0.08f), rgb(0.12f, 0.3f, 0.72f), rgb(0.2f, 0.55f, 0.3f)}));
  c.push_back(model("sedan", VehicleKind::Sedan, {16.0f, 15.5f, 5.9f, 6.6f}, HORN_CAR,
                    {SILVER, rgb(0.1f, 0.16f, 0.36f), rgb(0.46f, 0.06f, 0.1f), BLACK, WHITE}));
  c.push_back(model("estate", VehicleKind::Estate, {16.0f, 16.0f, 5.9f, 6.6f}, HORN_CAR,
                    {rgb(0.12f, 0.3f, 0.2f), rgb(0.42f, 0.3f, 0.2f), rgb(0.55f, 0.62f, 0.72f), rgb(0.36f, 0.07f, 0.12f)}));
  c.push_back(model("suv", VehicleKind::Suv, {15.5f, 15.5f, 6.2f, 6.9f}, HORN_CAR,
                    {BLACK, WHITE, rgb(0.76f, 0.67f, 0.5f), rgb(0.3f, 0.38f, 0.48f)}));
  c.push_back(model("pickup", VehicleKind::Pickup, {17.5f, 17.5f, 6.3f, 7.0f}, HORN_CAR,
                    {rgb(0.76f, 0.1f, 0.08f), WHITE, rgb(0.92f, 0.46f, 0.1f), rgb(0.26f, 0.27f, 0.29f)}));
  c.push_back(model("taxi", VehicleKind::Taxi, {16.2f, 15.8f, 5.9f, 6.6f}, HORN_CAR, {rgb(0.98f, 0.76f, 0.08f)}));
  c.push_back(model("sports", VehicleKind::Sports, {15.2f, 14.8f, 6.3f, 6.9f}, HORN_CAR,
                    {rgb(0.9f, 0.05f, 0.04f), rgb(1.0f, 0.8f, 0.04f), rgb(1.0f, 0.42f, 0.04f), rgb(0.5f, 0.85f, 0.1f),
                     rgb(0.1f, 0.3f, 0.92f)}));
  c.back().carSpec.isSpeedy = true;
  c.push_back(model("minibus", VehicleKind::Minibus, {17.0f, 17.0f, 6.6f, 7.4f}, HORN_MINIBUS,
                    {WHITE, rgb(0.55f, 0.72f, 0.88f), rgb(0.86f, 0.79f, 0.6f)}));
  c.push_back(model("van", VehicleKind::Van, {19.0f, 19.0f, 6.8f, 7.6f}, HORN_MINIBUS,
                    {WHITE, SILVER, rgb(0.12f, 0.2f, 0.42f), rgb(0.72f, 0.1f, 0.08f)}));
  c.push_back(model("box truck", VehicleKind::BoxTruck, {22.0f, 30.0f, 8.3f, 8.9f}, HORN_TRUCK,
                    {WHITE, rgb(0.78f, 0.1f, 0.08f), rgb(0.15f, 0.3f, 0.7f), rgb(0.15f, 0.5f, 0.25f)}));
  // Less blue than red gives the lamps a warm tint: 1.15 against 1.65, where the default gain is
  // an even 1.8.
  c.back().nightGain = Vec4(1.65f, 1.5f, 1.15f, 1.0f);
  c.push_back(model("articulated truck", VehicleKind::ArticulatedTruck, {44.0f, 50.0f, 8.3f, 8.9f}, HORN_TRUCK,
                    {rgb(0.78f, 0.1f, 0.08f), rgb(0.15f, 0.3f, 0.72f), WHITE, rgb(0.15f, 0.48f, 0.25f),
                     rgb(0.95f, 0.5f, 0.08f)}));
  c.back().nightGain = Vec4(1.65f, 1.5f, 1.15f, 1.0f);
  c.push_back(model("bus", VehicleKind::Bus, {40.0f, 40.0f, 8.3f, 8.9f}, HORN_TRUCK,
                    {rgb(0.95f, 0.5f, 0.1f), rgb(0.15f, 0.42f, 0.82f), rgb(0.2f, 0.6f, 0.35f), rgb(0.82f, 0.12f, 0.1f)}));
  c.back().nightGain = Vec4(1.7f, 1.6f, 1.3f, 1.0f);
  c.push_back(model("ambulance", VehicleKind::Ambulance, {20.0f, 20.0f, 7.0f, 7.9f}, HORN_MINIBUS,
                    {rgb(0.96f, 0.96f, 0.95f)}));
  c.back().carSpec.isAmbulance = true;
  c.push_back(model("police", VehicleKind::Police, {16.3f, 16.2f, 6.0f, 6.7f}, HORN_CAR,
                    {BLACK, rgb(0.07f, 0.12f, 0.32f)}));
  // Both flags are needed: isAmbulance is what makes buildTrafficCar add the sirens, and isPolice
  // adds the extra blue lamp inside addSirens.
  c.back().carSpec.isAmbulance = true;
  c.back().carSpec.isPolice = true;
  // Runs after the last row is in, so the number equals the row's position and matches the index
  // given to trafficNightMaterialPath.
  for (size_t i = 0; i < c.size(); ++i) c[i].carSpec.nightMaterialIndex = static_cast<int>(i);
  return c;
}

const std::vector<Model>& catalogue() {
  // Built on the first call and const from then on, so references into it, such as those
  // trafficSpec returns, stay valid until the program exits.
  static const std::vector<Model> c = makeCatalogue();
  return c;
}

// ---- shared look -----------------------------------------------------------------------

constexpr float kShadowY = 0.2f;  // over the road paint
// Half size of the shadow texture's opaque middle (in texture units), and the soft border's
// width on the road.
constexpr float kShadowCore = 0.22f;
constexpr float kShadowBorder = 4.0f;

// Soft-edged rectangle: opaque in the middle, fading over `margin` of each side.
std::shared_ptr<eng::Texture> softRectTexture(int size, float margin) {
  // margin must be above 0, as it is a divisor below, and at most 0.5, where the opaque middle
  // shrinks to nothing.
  auto t = std::make_shared<eng::Texture>();
  t->name = "traffic/soft_rect";
  t->width = t->height = size;
  t->repeat = false;
  t->rgba.resize(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      // How far the texel lies past the opaque middle, as a share of the margin. With margin 0.28
      // the middle ends 0.22 from the centre: u = 0.6 gives 0, and u = 0.86 gives 0.14 / 0.28 =
      // 0.5.
      const float dx = std::max(0.0f, std::fabs(u - 0.5f) - (0.5f - margin)) / margin;
      const float dy = std::max(0.0f, std::fabs(v - 0.5f) - (0.5f - margin)) / margin;
      // Taking both axes as one length rounds the corners. Out there the length can come close to
      // 1.41, and without the clamp the curve on the next line would rise again and leave the
      // corners visible.
      const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      // A smooth fall from 1 to 0 that is flat at both ends: d = 0.5 gives 1 - 0.25 * 2 = 0.5.
      const float a = 1.0f - d * d * (3.0f - 2.0f * d);
      uint8_t* px = &t->rgba[(static_cast<size_t>(y) * size + x) * 4];
      px[0] = px[1] = px[2] = 255;
      px[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
    }
  return t;
}

std::shared_ptr<eng::Material> makeMaterial(const std::string& name) {
  auto m = std::make_shared<eng::Material>();
  m->name = name;
  return m;
}

// The underscore keeps the two numbers apart: without it, model 1 with paint 12 and model 11 with
// paint 2 would share a path.
std::string paintPath(int index, int paint) {
  return "traffic/paint/" + std::to_string(index) + "_" + std::to_string(paint);
}

void registerMaterials() {
  eng::Materials::registerFactory("traffic/lamps", [] {
    auto m = makeMaterial("traffic/lamps");
    m->specular = 0.6f;
    m->shininess = 60.0f;
    return m;
  });
  eng::Materials::registerFactory("traffic/trim", [] {
    auto m = makeMaterial("traffic/trim");
    m->specular = 0.2f;
    m->shininess = 20.0f;
    return m;
  });
  eng::Materials::registerFactory("traffic/glass", [] {
    auto m = makeMaterial("traffic/glass");
    m->specular = 1.0f;
    m->shininess = 90.0f;
    return m;
  });
  eng::Materials::registerFactory("traffic/lamp_on", [] {
    auto m = makeMaterial("traffic/lamp_on");
    m->unlit = true;
    return m;
  });
  eng::Materials::registerFactory("traffic/shadow", [] {
    auto m = makeMaterial("traffic/shadow");
    m->color = Vec4(0.0f, 0.0f, 0.0f, 0.72f);
    // The margin is 0.5 - 0.22 = 0.28, so the opaque middle runs from 0.28 to 0.72, the same
    // bounds shadowMesh uses for its middle cell. Both come from kShadowCore; a separate number
    // here would move the fade off the border cells.
    m->texture = softRectTexture(64, 0.5f - kShadowCore);
    m->blend = eng::BlendMode::Alpha;
    m->renderQueue = -10;  // under everything else that is see-through
    return m;
  });
  struct Glow {
    const char* path;
    Vec4 colour;
  };
  for (const Glow& g : {Glow{"traffic/glow_amber", Vec4(0.85f, 0.45f, 0.05f, 1.0f)},
                        Glow{"traffic/glow_red", Vec4(0.8f, 0.08f, 0.06f, 1.0f)},
                        Glow{"traffic/glow_blue", Vec4(0.12f, 0.25f, 0.9f, 1.0f)}}) {
    // Copies for the lambda to capture by value, as g and the temporary list are gone once the
    // loop ends.
    const std::string path = g.path;
    const Vec4 colour = g.colour;
    eng::Materials::registerFactory(path, [path, colour] {
      auto m = makeMaterial(path);
      m->color = colour;
      m->texture = eng::texgen::circleTexture(64, 0.0f);
      m->blend = eng::BlendMode::Additive;
      m->unlit = true;
      return m;
    });
  }
  const std::vector<Model>& cat = catalogue();
  for (size_t i = 0; i < cat.size(); ++i) {
    for (size_t k = 0; k < cat[i].paints.size(); ++k) {
      // Each paint of each row gets a material of its own, even where two rows use the same colour
      // constant, because the path contains the row.
      const std::string path = paintPath(static_cast<int>(i), static_cast<int>(k));
      const Vec4 colour = cat[i].paints[k];
      eng::Materials::registerFactory(path, [path, colour] {
        auto m = makeMaterial(path);
        m->color = colour;
        m->specular = 0.75f;
        m->shininess = 60.0f;
        return m;
      });
    }
    // The night look replaces the lamps slot: the same lamp colours, unlit and brighter.
    const std::string night = trafficNightMaterialPath(static_cast<int>(i));
    // Becomes the colour of the unlit material, where components above 1 lift the lamps over their
    // plain brightness.
    const Vec4 gain = cat[i].nightGain;
    eng::Materials::registerFactory(night, [night, gain] {
      auto m = makeMaterial(night);
      m->color = gain;
      m->unlit = true;
      return m;
    });
  }
}

// Geometry is built once per template and shared by every copy.
const VehicleGeometry& geometry(int index) {
  // Sized once for the whole catalogue and not resized later, so a reference returned for one
  // model stays valid while others are filled in. The index is not checked here; buildTrafficCar
  // rejects a bad one before it calls.
  static std::vector<std::optional<VehicleGeometry>> cache(catalogue().size());
  auto& slot = cache[static_cast<size_t>(index)];
  if (!slot) {
    const Model& m = catalogue()[static_cast<size_t>(index)];
    slot = buildVehicle(m.carSpec.kind, m.size);
  }
  return *slot;
}

// The shadow blob: an opaque middle under the body and a soft border of fixed width, so
// that a bus and a hatchback fade out alike (nine quads over the soft-rect texture).
std::shared_ptr<eng::Mesh> shadowMesh(float halfWidth, float front, float back, float border) {
  auto mesh = std::make_shared<eng::Mesh>();
  mesh->name = "traffic shadow";
  eng::MeshBuilder b(*mesh);
  const float xs[4] = {-halfWidth - border, -halfWidth, halfWidth, halfWidth + border};
  const float zs[4] = {-back - border, -back, front, front + border};
  const float us[4] = {0.0f, 0.5f - kShadowCore, 0.5f + kShadowCore, 1.0f};
  // Of the nine cells, (1, 1) is the opaque middle, four are edges that fade along one axis and
  // four are corners that fade along both.
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      // Counter-clockwise seen from above: -X-Z, -X+Z, +X+Z, +X-Z.
      b.quad(Vec3(xs[i], 0, zs[k]), Vec3(xs[i], 0, zs[k + 1]), Vec3(xs[i + 1], 0, zs[k + 1]), Vec3(xs[i + 1], 0, zs[k]),
             eng::Vec2(us[i], us[k]), eng::Vec2(us[i], us[k + 1]), eng::Vec2(us[i + 1], us[k + 1]),
             eng::Vec2(us[i + 1], us[k]));
    }
  mesh->recalculateBounds();
  return mesh;
}

std::shared_ptr<eng::Mesh> quadMesh(const char* name, Vec3 centre, eng::Vec2 size) {
  auto mesh = std::make_shared<eng::Mesh>();
  mesh->name = name;
  eng::MeshBuilder(*mesh).plane(centre, size, 1, 1);
  mesh->recalculateBounds();
  return mesh;
}

GameObject* child(eng::Scene& s, GameObject* parent, const char* name, Vec3 pos) {
  GameObject* o = s.create(name, parent);
  o->transform().setLocalPosition(pos);
  return o;
}

eng::MeshRenderer* addRenderer(GameObject* o, std::shared_ptr<eng::Mesh> mesh, const std::string& material) {
  auto* r = o->add<eng::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->materials = {eng::Materials::get(material)};
  r->castShadows = false;
  return r;
}

void addFlare(GameObject* o, Vec4 colour, float size, float brightness) {
  auto* f = o->add<eng::Flare>();
  f->color = colour;
  f->size = size;
  f->brightness = brightness;
}

void addTrigger(eng::Scene& s, GameObject* root, const char* name, const char* tag, Vec3 centre, Vec3 size) {
  GameObject* o = child(s, root, name, centre);
  o->setTag(tag);
  auto* c = o->add<eng::BoxCollider>();
  c->size = size;
  c->isTrigger = true;
}

// The glows at the lamps and their reflections on a wet road; all off until the behaviour
// turns them on (rain at high quality).
void addFlares(eng::Scene& s, GameObject* root, const VehicleGeometry& g, const VehicleSize& size) {
  const Vec4 tail(1.0f, 0.16f, 0.1f, 1.0f), head(1.0f, 0.95f, 0.84f, 1.0f);
  struct Spot {
    const char* name;
    Vec3 pos;
    Vec4 colour;
    float size, brightness;
  };
  const Vec3 t = g.tailLamp, h = g.headLamp;
  // Each reflection is larger and half as bright as its lamp's glow: 9 at 0.45 against 7 at 0.9
  // for the tail. It sits low over the road, 4 behind the tail or 5 ahead of the nose, outside the
  // car's length.
  const Spot spots[] = {
      {names::LEFT_FLARE, t, tail, 7.0f, 0.9f},
      {names::RIGHT_FLARE, Vec3(-t.x, t.y, t.z), tail, 7.0f, 0.9f},
      {names::LEFT_FLARE_MIRROR, Vec3(t.x, 0.4f, -size.back - 4.0f), tail, 9.0f, 0.45f},
      {names::RIGHT_FLARE_MIRROR, Vec3(-t.x, 0.4f, -size.back - 4.0f), tail, 9.0f, 0.45f},
      {names::FRONT_LEFT_FLARE, h, head, 12.0f, 1.0f},
      {names::FRONT_RIGHT_FLARE, Vec3(-h.x, h.y, h.z), head, 12.0f, 1.0f},
      {names::FRONT_LEFT_FLARE_MIRROR, Vec3(h.x, 0.4f, size.front + 5.0f), head, 13.0f, 0.5f},
      {names::FRONT_RIGHT_FLARE_MIRROR, Vec3(-h.x, 0.4f, size.front + 5.0f), head, 13.0f, 0.5f},
  };
  for (const Spot& sp : spots) {
    GameObject* o = child(s, root, sp.name, sp.pos);
    addFlare(o, sp.colour, sp.size, sp.brightness);
    o->setActive(false);
  }
}

void addSignal(eng::Scene& s, GameObject* root, const char* name, std::shared_ptr<eng::Mesh> lamps, Vec3 rearSignal,
               float back) {
  GameObject* sig = child(s, root, name, Vec3(0.0f));
  addRenderer(sig, std::move(lamps), "traffic/lamp_on")->setEnabled(false);
  // The reflection streaks back from the rear lamp along the road.
  GameObject* mirror = child(s, sig, names::SIGNAL_MIRROR, Vec3(rearSignal.x, kShadowY + 0.05f, -back - 4.5f));
  // Flat quads on the road are stepped in height so that they don't compete for the same depth:
  // shadow 0.2, this streak 0.25, siren pool 0.28. The streak is 9 long and centred 4.5 behind the
  // tail, so it begins right at the tail.
  addRenderer(mirror, quadMesh("signal mirror", Vec3(0.0f), {2.6f, 9.0f}), "traffic/glow_amber");
  mirror->setActive(false);
}

struct SirenSide {
  const char* lamp;
  const char* light;
  const char* ground;
  std::shared_ptr<eng::Mesh> lens;
  Vec3 pos;
  bool red;
  float groundX;
};

void addSirenSide(eng::Scene& s, GameObject* root, const SirenSide& side) {
  const Vec4 colour = side.red ? Vec4(1.0f, 0.12f, 0.08f, 1.0f) : Vec4(0.2f, 0.4f, 1.0f, 1.0f);
  GameObject* lamp = child(s, root, side.lamp, side.pos);
  addRenderer(lamp, side.lens, "traffic/lamp_on");
  addFlare(lamp, colour, 16.0f, 1.0f);
  GameObject* light = child(s, lamp, side.light, Vec3(0.0f, 2.0f, 0.0f));
  auto* l = light->add<eng::Light>();
  l->type = eng::LightType::Point;
  l->color = Vec3(colour);
  l->intensity = 2.5f;
  l->range = 45.0f;
  lamp->setActive(false);
  GameObject* ground = child(s, root, side.ground, Vec3(side.groundX, kShadowY + 0.08f, 0.0f));
  addRenderer(ground, quadMesh("siren pool", Vec3(0.0f), {24.0f, 46.0f}), side.red ? "traffic/glow_red" : "traffic/glow_blue");
  ground->setActive(false);
}

void addSirens(eng::Scene& s, GameObject* root, const VehicleGeometry& g, const TrafficCarSpec& carSpec) {
  // Multiplying by (0, 1, 1) drops the sideways offset, so the siren's sound source sits on the
  // centre line at the height of the lamps.
  GameObject* siren = child(s, root, names::SIREN, g.sirenLeftPos * Vec3(0, 1, 1));
  auto* audio = siren->add<eng::AudioSource>();
  audio->setLoop(true);
  audio->setPlayOnAwake(false);
  audio->setEnabled(false);
  const float gx = carSpec.halfWidth + 4.0f;
  addSirenSide(s, root, {names::LEFT_SIREN, names::LEFT_SIREN_LIGHT, names::LEFT_SIREN_GROUND, g.sirenLeft,
                         g.sirenLeftPos, true, -gx});
  addSirenSide(s, root, {names::RIGHT_SIREN, names::RIGHT_SIREN_LIGHT, names::RIGHT_SIREN_GROUND, g.sirenRight,
                         g.sirenRightPos, false, gx});
  if (carSpec.isPolice)
    addSirenSide(s, root, {names::LEFT_SIREN_ALT, names::LEFT_SIREN_LIGHT_ALT, names::LEFT_SIREN_GROUND_ALT,
                           g.sirenLeftAlt, g.sirenLeftPos, false, -gx});
}

// Returns a reference so that the factory can post-increment the counter and restartPaints can
// zero it. The counter itself isn't wrapped; buildTrafficCar does that.
int& paintCounter(int index) {
  static std::vector<int> counters(catalogue().size(), 0);
  return counters[static_cast<size_t>(index)];
}

}  // namespace

// After this the next copy made from each template wears the model's first paint again; cars
// already built keep the paint they have.
void restartPaints() {
  for (int i = 0; i < trafficTemplateCount(); ++i) paintCounter(i) = 0;
}

int trafficTemplateCount() { return static_cast<int>(catalogue().size()); }

// at() throws std::out_of_range for a bad index. A negative one becomes a very large size_t in the
// cast and is refused the same way.
const TrafficCarSpec& trafficSpec(int index) { return catalogue().at(static_cast<size_t>(index)).carSpec; }

std::string trafficTemplatePath(int index) { return names::TEMPLATE_PREFIX + std::to_string(index); }

std::string trafficNightMaterialPath(int index) { return names::NIGHT_MATERIAL_PREFIX + std::to_string(index); }

GameObject* buildTrafficCar(eng::Scene& s, int index, int paint) {
  if (index < 0 || index >= trafficTemplateCount()) {
    eng::log::error("traffic template " + std::to_string(index) + " does not exist (there are " +
                    std::to_string(trafficTemplateCount()) + ")");
    return nullptr;
  }
  // Needed before the Materials::get calls below when a car is built directly. Inside a template
  // factory the registration has already been done and the call returns at once.
  registerTrafficTemplates();  // the materials
  const Model& m = catalogue()[static_cast<size_t>(index)];
  const TrafficCarSpec& carSpec = m.carSpec;
  const VehicleGeometry& g = geometry(index);
  const int paints = std::max(1, carSpec.paintCount);
  // Brings the paint number into the range 0 to paints - 1, which paintPath needs to name a
  // registered material. With 5 paints a counter of 7 gives 2, and -2 gives 3.
  const int wear = ((paint % paints) + paints) % paints;

  GameObject* root = s.create("traffic_" + std::to_string(index) + " " + carSpec.name);
  root->setTag(names::TRAFFIC_TAG);
  // The body renderer sits on the root so that it is the car's first renderer.
  auto* body = root->add<eng::MeshRenderer>();
  body->mesh = g.body;
  // Slot 0 is the lamps material, the slot the night look replaces, so the order must stay as it
  // is. Just the second entry depends on the model and its paint.
  body->materials = {eng::Materials::get("traffic/lamps"), eng::Materials::get(paintPath(index, wear)),
                     eng::Materials::get("traffic/trim"), eng::Materials::get("traffic/glass")};
  root->add<eng::Rigidbody>();
  auto* data = root->add<TrafficCarData>();
  data->carSpec = carSpec;
  data->templateIndex = index;
  data->paint = wear;

  // The shadow and the trigger volumes follow bodyHalfWidth, while the siren pools are placed by
  // carSpec.halfWidth.
  const float hw = m.size.bodyHalfWidth;
  GameObject* shadow = child(s, root, names::SHADOW, Vec3(kShadowOffsetX, kShadowY, 0.0f));
  addRenderer(shadow, shadowMesh(hw + 0.6f, carSpec.frontLength - 0.5f, carSpec.backLength - 0.5f, kShadowBorder),
              "traffic/shadow");

  GameObject* stops = child(s, root, names::STOP_LIGHTS, Vec3(0.0f));
  addRenderer(stops, g.stop, "traffic/lamp_on");
  for (float sx : {1.0f, -1.0f}) {
    GameObject* glow = child(s, stops, "stop_glow", Vec3(g.tailLamp.x * sx, g.tailLamp.y, g.tailLamp.z - 0.2f));
    addFlare(glow, Vec4(1.0f, 0.12f, 0.08f, 1.0f), 5.0f, 0.6f);
  }
  stops->setActive(false);

  addSignal(s, root, names::LEFT_SIGNAL, g.signalLeft, g.rearSignal, carSpec.backLength);
  addSignal(s, root, names::RIGHT_SIGNAL, g.signalRight, Vec3(-g.rearSignal.x, g.rearSignal.y, g.rearSignal.z),
            carSpec.backLength);
  addFlares(s, root, g, m.size);
  if (carSpec.isAmbulance && g.hasSiren) addSirens(s, root, g, carSpec);

  // Trigger volumes. Sides run between the tail and nose blocks; the tail volume spans
  // inside the sides so that a hit from behind is never taken for a side hit.
  const float len = carSpec.frontLength + carSpec.backLength;
  // The middle of the car along Z, which is off the origin when the two lengths differ: a front of
  // 20 and a back of 30 give -5.
  const float midZ = (carSpec.frontLength - carSpec.backLength) * 0.5f;
  const float y = 4.5f, h = 8.0f;
  // With front 20 and back 30, and sizes read as full extents, the sides run along Z from -26.75
  // to 17.75. The tail block covers -30.1 to -27.7 and the nose block 18.4 to 20.2, so neither
  // touches the sides.
  addTrigger(s, root, names::COLLISION_LEFT, names::COLLISION_LEFT, Vec3(-(hw - 0.8f), y, midZ + 0.5f),
             Vec3(2.0f, h, len - 5.5f));
  addTrigger(s, root, names::COLLISION_RIGHT, names::COLLISION_RIGHT, Vec3(hw - 0.8f, y, midZ + 0.5f),
             Vec3(2.0f, h, len - 5.5f));
  addTrigger(s, root, names::COLLISION_BACK, names::COLLISION_BACK, Vec3(0.0f, y, -carSpec.backLength + 1.1f),
             Vec3(hw * 2.0f - 2.6f, h, 2.4f));
  addTrigger(s, root, names::FRONT_TRIGGER, names::COLLISION_FRONT, Vec3(0.0f, y, carSpec.frontLength - 0.7f),
             Vec3(hw * 2.0f - 2.6f, h, 1.8f));
  addTrigger(s, root, names::BACK_TRIGGER, "Untagged", Vec3(0.0f, y, -carSpec.backLength - 0.35f),
             Vec3(hw * 2.0f - 2.6f, h, 1.1f));
  return root;
}

void registerTrafficTemplates() {
  static bool done = false;
  if (done) return;
  // Set before the work starts, so a call that comes back here from buildTrafficCar finds the flag
  // up and does not register anything twice.
  done = true;
  registerMaterials();
  for (int i = 0; i < trafficTemplateCount(); ++i) {
    // The counter is read when a copy is made, not at registration. The sixth sports car draws
    // number 5, which wraps to paint 0 of its five.
    eng::Resources::registerTemplate(trafficTemplatePath(i), [i](eng::Scene& s) {
      // Each new copy of a model wears the next of its paints.
      return buildTrafficCar(s, i, paintCounter(i)++);
    });
  }
}

}  // namespace assets::traffic

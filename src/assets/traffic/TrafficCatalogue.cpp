// The traffic catalogue: the models in pool order with their sizes, paints and night lamps,
// their materials, and their geometry (built once per model and shared by every copy).
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/traffic/TrafficCatalogue.h"
#include "platform/render/Materials.h"
#include "platform/render/TextureGen.h"

namespace assets::traffic {
namespace {

using eng::Vec3;
using eng::Vec4;

constexpr Vec4 rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }


// One catalogue entry. The position of a colour in `paints` is the paint variant number used in
// the material paths, so reordering the list changes what each variant looks like.
struct Model {
  TrafficCarSpec carSpec;
  VehicleSize size;
  std::vector<Vec4> paints;
  // Night lamps: the colour gain of the unlit night material (older, yellower lamps on the
  // working vehicles, crisp white on the new cars).
  Vec4 nightGain{1.8f, 1.8f, 1.8f, 1.0f};
};

// Builds an entry whose settings are derived from `size` and `paints`, so the spec cannot disagree
// with the dimensions handed to the geometry builder. The speedy, ambulance and police flags and
// the night gain keep their defaults here; makeCatalogue sets them on the entries that differ.
Model model(const char* name, VehicleKind kind, VehicleSize size, int horn, std::vector<Vec4> paints) {
  Model m;
  m.carSpec.name = name;
  m.carSpec.kind = kind;
  m.carSpec.frontLength = size.front;
  m.carSpec.backLength = size.back;
  m.carSpec.halfWidth = size.halfWidth;
  m.carSpec.hornType = horn;
  // X is the first offset looked at, so Z and Y can stay zero for every model.
  m.carSpec.twoWayShadowPosX = -TRAFFIC_SHADOW_OFFSET_X;
  // The comparison is strict: a half width of exactly 8 is not wide. With the sizes below, both
  // trucks and the bus come out wide, while the ambulance and the vans do not.
  m.carSpec.isWide = size.halfWidth > WIDE_HALF_WIDTH;
  // The count has to be taken before `paints` is moved from a few lines down; afterwards the
  // vector's size can no longer be relied on.
  m.carSpec.paintCount = static_cast<int>(paints.size());
  m.size = size;
  m.paints = std::move(paints);
  return m;
}

// Shared body colours. The initialisers are constant expressions, so the values are ready even if
// the catalogue is first asked for during static initialisation.
const Vec4 WHITE = rgb(0.93f, 0.93f, 0.92f);
const Vec4 SILVER = rgb(0.58f, 0.6f, 0.64f);
const Vec4 BLACK = rgb(0.07f, 0.07f, 0.08f);

// The templates in pool order: the index is the car number the spawner gives each car.
std::vector<Model> makeCatalogue() {
  // The position in this list also goes into the template, paint and night material paths, so
  // inserting an entry in the middle renumbers everything after it. Each `c.back()` tweak applies
  // to the entry pushed just before it and must stay directly below that entry.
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
  // Red is boosted more than green, and green more than blue, which tints the lamps towards
  // yellow.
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
  // The police car sets this flag too, because it stands for having a siren; `isPolice` then tells
  // the two apart.
  c.back().carSpec.isAmbulance = true;
  c.back().carSpec.isPolice = true;
  // Runs after the last entry is in place, giving each model its own night material.
  // registerMaterials numbers the night paths with the same index, so the two must stay in step.
  for (size_t i = 0; i < c.size(); ++i) c[i].carSpec.nightMaterialIndex = static_cast<int>(i);
  return c;
}

// Built on the first call and not changed afterwards, so references handed out by trafficSpec and
// trafficSize stay valid.
const std::vector<Model>& catalogue() {
  static const std::vector<Model> c = makeCatalogue();
  return c;
}

// ---- shared look -----------------------------------------------------------------------


// Soft-edged rectangle: opaque in the middle, fading over `margin` of each side.
std::shared_ptr<eng::Texture> softRectTexture(int size, float margin) {
  // `margin` is a fraction of the texture's width and must be above zero, since the distances
  // below are divided by it.
  auto t = std::make_shared<eng::Texture>();
  t->name = "traffic/soft_rect";
  t->width = t->height = size;
  t->repeat = false;
  t->rgba.resize(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples at texel centres, so opposite edges get matching values: with 64 texels, u runs
      // from about 0.008 to 0.992.
      const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      // Zero inside the opaque core, rising to 1 at the border. With a margin of 0.25, u = 0.875
      // lies 0.375 from the middle, 0.125 beyond the core, which gives 0.5.
      const float dx = std::max(0.0f, std::fabs(u - 0.5f) - (0.5f - margin)) / margin;
      const float dy = std::max(0.0f, std::fabs(v - 0.5f) - (0.5f - margin)) / margin;
      // Combining both axes as a distance rounds the corners. The cap matters there, because the
      // distance would otherwise reach about 1.41 and the fade curve would turn back up.
      const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      // A smoothstep fade with no visible crease at either end: d = 0 gives 1, d = 0.5 gives 0.5
      // and d = 1 gives 0.
      const float a = 1.0f - d * d * (3.0f - 2.0f * d);
      uint8_t* px = &t->rgba[(static_cast<size_t>(y) * size + x) * 4];
      // White throughout, so the shape lives in alpha alone and the material's colour decides the
      // tint.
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
    // Turns the core into a margin: the shadow stays fully opaque up to TRAFFIC_SHADOW_CORE from
    // the centre on each axis. The core must therefore stay below 0.5.
    m->texture = softRectTexture(64, 0.5f - TRAFFIC_SHADOW_CORE);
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
    // Copied into the lambda by value, because `g` refers to a temporary list that is gone once
    // the loop ends, while the factory may be called later.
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
      // One material per model and paint, under the path trafficPaintPath gives: the sedan is
      // template 2 and its fourth paint is black, so "traffic/paint/2_3" is a black sedan.
      const std::string path = trafficPaintPath(static_cast<int>(i), static_cast<int>(k));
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
const VehicleGeometry& geometryOf(int index) {
  // Sized once from the catalogue and never resized, so a returned reference stays valid while
  // other slots are filled. The index must be within the catalogue, as the lookup does not check
  // it.
  static std::vector<std::optional<VehicleGeometry>> cache(catalogue().size());
  auto& slot = cache[static_cast<size_t>(index)];
  // An empty slot means this model has not been asked for yet; the vehicle is built then, and
  // later calls reuse it.
  if (!slot) {
    const Model& m = catalogue()[static_cast<size_t>(index)];
    slot = buildVehicle(m.carSpec.kind, m.size);
  }
  return *slot;
}

}  // namespace

int trafficTemplateCount() { return static_cast<int>(catalogue().size()); }

// Throws std::out_of_range for a bad index. A negative one becomes a huge unsigned value in the
// cast and is caught the same way.
const TrafficCarSpec& trafficSpec(int index) { return catalogue().at(static_cast<size_t>(index)).carSpec; }

std::string trafficTemplatePath(int index) { return names::TEMPLATE_PREFIX + std::to_string(index); }

std::string trafficNightMaterialPath(int index) { return names::NIGHT_MATERIAL_PREFIX + std::to_string(index); }

std::string trafficPaintPath(int index, int paint) {
  return "traffic/paint/" + std::to_string(index) + "_" + std::to_string(paint);
}

const VehicleSize& trafficSize(int index) { return catalogue().at(static_cast<size_t>(index)).size; }

const VehicleGeometry& trafficGeometry(int index) { return geometryOf(index); }

namespace {
// How many paints have been handed out per template, starting at zero.
std::vector<int>& paintCounters() {
  static std::vector<int> counters(static_cast<size_t>(trafficTemplateCount()), 0);
  return counters;
}
}  // namespace

// Returns the current count, then advances it. The number is not wrapped here: the sedan has five
// paints, yet its sixth call returns 5, so the caller must wrap it before using it as a variant.
int nextTrafficPaint(int index) { return paintCounters().at(static_cast<size_t>(index))++; }

void restartPaints() {
  for (int& c : paintCounters()) c = 0;
}

// Calls after the first return at once, so each factory is registered a single time.
void registerTrafficMaterials() {
  static bool done = false;
  if (done) return;
  done = true;
  registerMaterials();
}

}  // namespace assets::traffic

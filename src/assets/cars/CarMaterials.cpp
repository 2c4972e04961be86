/*
 * Registers, for one car design, a factory for each of its material paths: a day set, a night set
 * whose names end in _n, and numbered livery sets when the car has a light bar. The factories
 * carry copies of the design's colours and build through a few small makers that all start from
 * make(). Materials common to all cars are registered along with the first car. paintMaterial()
 * works at the other end, recolouring a material that already exists.
 */
#include "assets/cars/CarMaterials.h"

#include "assets/cars/CarMesh.h"
#include "platform/render/Materials.h"
#include "platform/render/TextureGen.h"

namespace assets::cars {
namespace {

using eng::Material;
using eng::Vec3;
using eng::Vec4;

const Vec4 MATTE{0.07f, 0.07f, 0.075f, 1.0f};
const Vec4 KROM{0.8f, 0.82f, 0.86f, 1.0f};
const Vec4 NIGHT_MATTE{0.05f, 0.05f, 0.055f, 1.0f};
const Vec4 NIGHT_GLASS{0.06f, 0.07f, 0.09f, 1.0f};
const Vec4 NIGHT_KROM{0.55f, 0.57f, 0.6f, 1.0f};
// Night body self-light before "_EmissionFactor" (the assembly sets the factor by location).
constexpr float DEFAULT_NIGHT_FACTOR = 0.06f;

// Two-texel livery: doors and roof, then the front and rear ends (see the body mesh's uvs).
struct Livery {
  Vec4 main, ends;
};
// Livery 1 has no case of its own and takes the default, white with near-black ends. Livery 3 uses
// one dark colour for both texels, so its panels do not differ.
Livery liveryOf(int m) {
  switch (m) {
    case 2: return {{0.95f, 0.95f, 0.95f, 1}, {0.1f, 0.25f, 0.75f, 1}};
    case 3: return {{0.07f, 0.07f, 0.08f, 1}, {0.07f, 0.07f, 0.08f, 1}};
    default: return {{0.95f, 0.95f, 0.95f, 1}, {0.06f, 0.06f, 0.07f, 1}};
  }
}

std::shared_ptr<eng::Texture> liveryTexture(int m) {
  const Livery l = liveryOf(m);
  auto t = std::make_shared<eng::Texture>();
  t->name = "police livery " + std::to_string(m);
  t->width = 2;
  t->height = 1;
  t->repeat = false;
  t->linear = false;  // crisp panel edges
  t->mipmaps = false;
  // The order fixes the layout: main is the left texel, ends the right one, as the uvs expect.
  // Adding 0.5 before the cast rounds to nearest, so 0.25 gives 63.75 + 0.5 and is stored as 64,
  // not 63. Channels must lie between 0 and 1 to fit a byte.
  for (const Vec4& c : {l.main, l.ends})
    for (int i = 0; i < 4; ++i) t->rgba.push_back(static_cast<uint8_t>(c[i] * 255.0f + 0.5f));
  return t;
}

std::shared_ptr<Material> make(const std::string& name, Vec4 color) {
  auto m = std::make_shared<Material>();
  m->name = name;
  m->color = color;
  return m;
}

std::shared_ptr<Material> paint(const std::string& name, Vec4 color, bool night) {
  auto m = make(name, color);
  m->specular = night ? 0.5f : 0.75f;
  m->shininess = 60.0f;
  // By night the body glows in its own paint colour, weighted by the factor. Day paint gets no
  // emission, and paintMaterial() relies on that difference.
  if (night) {
    m->emission = Vec3(color);
    m->setFloat("_EmissionFactor", DEFAULT_NIGHT_FACTOR);
  }
  return m;
}

std::shared_ptr<Material> matte(const std::string& name, bool night) {
  auto m = make(name, night ? NIGHT_MATTE : MATTE);
  m->specular = 0.08f;
  m->shininess = 8.0f;
  return m;
}

// The tint counts by day only; at night every car gets the same dark glass, with more reflection.
std::shared_ptr<Material> glass(const std::string& name, Vec4 tint, bool night) {
  auto m = make(name, night ? NIGHT_GLASS : tint);
  m->specular = 1.0f;
  m->shininess = 90.0f;
  m->reflectivity = night ? 0.45f : 0.35f;
  if (night) m->emission = Vec3(0.1f, 0.12f, 0.16f);  // city light caught in the glass
  return m;
}

std::shared_ptr<Material> krom(const std::string& name, bool night) {
  auto m = make(name, night ? NIGHT_KROM : KROM);
  m->specular = 1.0f;
  m->shininess = 70.0f;
  m->reflectivity = 0.55f;
  if (night) m->emission = Vec3(0.05f);
  return m;
}

// For flat overlays such as shadows and light pools, which keep their colour whatever the
// lighting. The alpha in color sets the strength, and tex may be null for a plain colour, as the
// skid marks use it.
std::shared_ptr<Material> glow(const std::string& name, Vec4 color, std::shared_ptr<eng::Texture> tex,
                               eng::BlendMode blend, int queue) {
  auto m = make(name, color);
  m->texture = std::move(tex);
  m->blend = blend;
  m->unlit = true;
  m->renderQueue = queue;
  return m;
}

// Each registerCarMaterials() call comes through here, but the flag lets the first one alone do
// the work.
void registerShared() {
  static bool done = false;
  if (done) return;
  done = true;
  eng::Materials::registerFactory(sharedMaterialPath("lamps"), [] {
    auto m = make(sharedMaterialPath("lamps"), Vec4(1.0f));
    m->unlit = true;  // lamp colours are what shows, day or night
    return m;
  });
  // Drawn before the car's other see-through parts at the same depth.
  eng::Materials::registerFactory(sharedMaterialPath("shadow"), [] {
    return glow(sharedMaterialPath("shadow"), {0.0f, 0.0f, 0.0f, 0.6f}, shadowTexture(),
                eng::BlendMode::Alpha, -10);
  });
  // Queue -5 places skid marks between the shadow at -10 and the light pools at 0.
  eng::Materials::registerFactory(sharedMaterialPath("skid"), [] {
    return glow(sharedMaterialPath("skid"), {0.03f, 0.03f, 0.03f, 0.72f}, nullptr, eng::BlendMode::Alpha, -5);
  });
  eng::Materials::registerFactory(sharedMaterialPath("far_lights"), [] {
    return glow(sharedMaterialPath("far_lights"), {1.0f, 0.93f, 0.8f, 0.6f}, lightSpillTexture(),
                eng::BlendMode::Additive, 0);
  });
  eng::Materials::registerFactory(sharedMaterialPath("light_ground"), [] {
    return glow(sharedMaterialPath("light_ground"), {1.0f, 0.9f, 0.72f, 0.5f}, lightSpillTexture(),
                eng::BlendMode::Additive, 0);
  });
  eng::Materials::registerFactory(sharedMaterialPath("siren_pool_red"), [] {
    return glow(sharedMaterialPath("siren_pool_red"), {1.0f, 0.1f, 0.08f, 0.45f}, eng::texgen::circleTexture(64, 0.0f),
                eng::BlendMode::Additive, 0);
  });
  eng::Materials::registerFactory(sharedMaterialPath("siren_pool_blue"), [] {
    return glow(sharedMaterialPath("siren_pool_blue"), {0.15f, 0.3f, 1.0f, 0.45f}, eng::texgen::circleTexture(64, 0.0f),
                eng::BlendMode::Additive, 0);
  });
}

// Turns a maker that wants a name into a factory without arguments, so that a material is named
// after its own path. Path and maker are captured by value because callers pass temporaries.
void reg(const std::string& path, std::function<std::shared_ptr<Material>(const std::string&)> f) {
  eng::Materials::registerFactory(path, [path, f] { return f(path); });
}

}  // namespace

// Key "12" with leaf "glass_n" gives "carsmaterials/car12/glass_n"; the daily car's body is
// "carsmaterials/car_daily1/body".
std::string materialPath(const std::string& key, const std::string& leaf) {
  return "carsmaterials/car" + key + "/" + leaf;
}

std::string sharedMaterialPath(const std::string& leaf) { return "carsmaterials/shared/" + leaf; }

void registerCarMaterials(const CarDesign& d) {
  registerShared();
  const std::string& k = d.key;
  // Copied out so that the factories hold their own colours and do not refer to the design after
  // this call returns.
  const Vec4 paintColor = d.paint, tint = d.glassTint, wheel = d.wheelPaint;
  reg(materialPath(k, "body"), [paintColor](const std::string& p) { return paint(p, paintColor, false); });
  reg(materialPath(k, "matte"), [](const std::string& p) { return matte(p, false); });
  reg(materialPath(k, "glass"), [tint](const std::string& p) { return glass(p, tint, false); });
  reg(materialPath(k, "krom"), [](const std::string& p) { return krom(p, false); });
  // The rim is registered once, without an _n twin, so there is no night path to ask for.
  reg(materialPath(k, "rim"), [wheel](const std::string& p) {
    auto m = make(p, wheel);
    m->specular = 0.6f;
    m->shininess = 40.0f;
    return m;
  });
  reg(materialPath(k, "body_n"), [paintColor](const std::string& p) { return paint(p, paintColor, true); });
  reg(materialPath(k, "matte_n"), [](const std::string& p) { return matte(p, true); });
  reg(materialPath(k, "glass_n"), [tint](const std::string& p) { return glass(p, tint, true); });
  reg(materialPath(k, "krom_n"), [](const std::string& p) { return krom(p, true); });
  if (!d.lightBar) return;
  // Three liveries, by day and by night, with four parts each make 24 more paths, such as
  // "body_d_1" and "glass_n_3". The numbers start at 1, as liveryOf() expects.
  for (int m = 1; m <= POLICE_LIVERIES; ++m) {
    for (int night = 0; night < 2; ++night) {
      const std::string suffix = (night ? "_n_" : "_d_") + std::to_string(m);
      const bool n = night != 0;
      reg(materialPath(k, "body" + suffix), [m, n](const std::string& p) {
        // White leaves the livery texture's colours unchanged, where the design's own paint would
        // tint them.
        auto mat = paint(p, Vec4(1.0f), n);
        mat->texture = liveryTexture(m);
        // Replaces the pure white emission that paint() took from the white base colour; the
        // emission factor it set stays.
        if (n) mat->emission = Vec3(0.55f, 0.55f, 0.6f);
        return mat;
      });
      reg(materialPath(k, "matte" + suffix), [n](const std::string& p) { return matte(p, n); });
      reg(materialPath(k, "glass" + suffix), [tint, n](const std::string& p) { return glass(p, tint, n); });
      reg(materialPath(k, "krom" + suffix), [n](const std::string& p) { return krom(p, n); });
    }
  }
}

void paintMaterial(eng::Material& m, const eng::Vec4& color) {
  m.color = color;
  // Emission follows the new colour only where there was some, so a night body glows in its new
  // paint and a day body stays without glow.
  if (m.emission != Vec3(0.0f)) m.emission = Vec3(color);
  // Marks the material as changed for code that compares versions, so it must follow the colour
  // changes.
  ++m.version;
}

}  // namespace assets::cars

/*
 * Paints small textures on the CPU, wraps them in named material factories, and collects prop
 * geometry into one mesh per material name. Constructing a batch registers the factories. Props
 * then append through builder(), which creates a group the first time a name is used, and addTo
 * looks each name up and makes one renderer per non-empty group. Lamps travel separately: the
 * batch only stores their anchors, and addLampLights turns a list of anchors into flares and spot
 * lights. Append all geometry before addTo, because that is where the mesh bounds are computed.
 */
#include "assets/scenery/PropBatch.h"

#include <algorithm>
#include <cmath>

#include "assets/scenery/Detail.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Components.h"
#include "platform/render/Materials.h"
#include "platform/render/TextureGen.h"

namespace scenery {
namespace {

using eng::Material;
using eng::Texture;

// Every byte starts at 255, so the texture is opaque white until put() overwrites it. The buffer
// holds exactly w * h * 4 bytes, the layout put() indexes.
std::shared_ptr<Texture> blankTexture(const std::string& name, int w, int h) {
  auto t = std::make_shared<Texture>();
  t->name = name;
  t->width = w;
  t->height = h;
  t->rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
  return t;
}

// Writes one opaque texel. The index is not checked, so callers keep x below width and y below
// height, as the paint loops here do.
void put(Texture& t, int x, int y, Vec3 c) {
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4;
  // Clamping comes before the cast, so the result stays within 0 to 255; adding 0.5 rounds to
  // nearest, e.g. 0.5 becomes 128.
  for (int k = 0; k < 3; ++k)
    t.rgba[i + static_cast<size_t>(k)] = static_cast<uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
  t.rgba[i + 3] = 255;
}

// Roof tiles: rows stacked along u (roof slabs are swept along the ridge, so u runs up and
// down the slope) with a shadow line under each row's lip and staggered joints along v, so a
// roof reads as tiled from the road. One texture repeat is `kRoofRows` rows.
constexpr int kRoofRows = 4;
std::shared_ptr<Texture> roofTexture() {
  const int n = 64;
  auto t = blankTexture("scenery roof", n, n);
  // 64 / 4 gives rows of 16 texels. The row count should divide 64 and stay even, or the rows and
  // their stagger would break where the texture repeats.
  const int rowH = n / kRoofRows;
  for (int x = 0; x < n; ++x) {
    const int row = x / rowH;
    const float inRow = static_cast<float>(x % rowH) / static_cast<float>(rowH);
    for (int y = 0; y < n; ++y) {
      // Odd rows shift by 8, half of a 16-texel tile: row 0 has joints at y = 0, 16, 32, 48 and
      // row 1 at y = 8, 24, 40, 56.
      const int xs = (y + (row & 1) * 8) % 16;
      float v = 0.78f + 0.22f * inRow;  // lighter towards the lower lip of a row
      // With 16-texel rows this catches the last two texels, since 13/16 is 0.81 and 14/16 is
      // 0.875. It replaces the gradient, so it must come after it and before the joint darkening.
      if (inRow > 0.86f) v = 0.45f;     // shadow under the lip
      if (xs == 0) v *= 0.8f;           // joint between tiles
      v *= 0.94f + 0.06f * eng::texgen::valueNoise(x * 0.5f, y * 0.5f, 17);
      put(*t, x, y, Vec3(v));
    }
  }
  return t;
}

// Tower walls: a pale frame around a 4 x 4 block of dark windows (the pane rectangle of
// Detail.h in each cell). The lit windows drawn at night cover exactly these panes.
std::shared_ptr<Texture> facadeTexture() {
  const int n = 128, cells = static_cast<int>(detail::kFacadeCells), cell = n / cells;
  auto t = blankTexture("scenery facade", n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Position inside the cell as a fraction from 0 to 1, the unit in which the pane limits of
      // Detail.h are compared here.
      const float cx = static_cast<float>(x % cell) / static_cast<float>(cell);
      const float cy = static_cast<float>(y % cell) / static_cast<float>(cell);
      const bool window = cx >= detail::kPaneLeft && cx < detail::kPaneRight && cy >= detail::kPaneTop &&
                          cy < detail::kPaneBottom;
      Vec3 c(0.86f + 0.06f * eng::texgen::valueNoise(x * 0.3f, y * 0.3f, 5));
      if (window) {
        // Dark glass with a sky reflection towards the top of each pane.
        const float g =
            0.16f + 0.2f * (1.0f - (cy - detail::kPaneTop) / (detail::kPaneBottom - detail::kPaneTop));
        const int wx = x / cell, wy = y / cell;
        // Gives whole panes one of four tints, 0 to 0.12: cell (1, 2) yields 13 % 4 = 1, so 0.04.
        // One step in either direction changes the remainder by 3 modulo 4, so neighbouring panes
        // never match.
        const float tint = 0.04f * static_cast<float>((wx * 7 + wy * 3) % 4);
        c = Vec3(g * 0.8f + tint, g * 0.9f + tint, g * 1.15f + tint);
      } else if (cy >= detail::kPaneBottom && cy < detail::kPaneBottom + 0.06f) {
        c *= 0.7f;  // sill shadow
      }
      put(*t, x, y, c);
    }
  return t;
}

// Cactus skin: vertical ribs around u.
std::shared_ptr<Texture> ribTexture() {
  const int w = 64, h = 8;
  auto t = blankTexture("scenery ribs", w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(w);
      // Two full cosine periods cross the width, with crests at x = 0 and 32 and grooves at 16 and
      // 48. A whole number of periods keeps the skin seamless where u wraps.
      const float rib = 0.5f + 0.5f * std::cos(u * 2.0f * eng::kPi * 2.0f);
      put(*t, x, y, Vec3(0.62f + 0.38f * rib));
    }
  return t;
}

std::shared_ptr<Material> make(const std::string& name, Vec4 color = Vec4(1.0f)) {
  auto m = std::make_shared<Material>();
  m->name = name;
  m->color = color;
  return m;
}

std::shared_ptr<Texture> grain(Vec4 lo, Vec4 hi, float scale, uint32_t seed) {
  return eng::texgen::noiseTexture(64, lo, hi, scale, seed);
}

}  // namespace

// The list is written out by hand and built on the first call; a material added to the header has
// to be added here too.
const std::vector<std::string>& materialNames() {
  static const std::vector<std::string> names = {
      mat::kFoliage, mat::kBark,  mat::kWall,     mat::kRoof,      mat::kGlass,    mat::kFacade,  mat::kRock,
      mat::kCactus,  mat::kSand,  mat::kSnow,     mat::kGrass,     mat::kConcrete, mat::kAsphalt, mat::kMetal,
      mat::kPaint,   mat::kHills, mat::kLampGlow, mat::kWindowLit, mat::kSignLit,  mat::kLampPool};
  return names;
}

// Each factory captures nothing and builds a new material, and its texture if it has one, whenever
// it runs. Sharing one instance between batches is therefore up to Materials.
void registerMaterials() {
  static bool done = false;
  if (done) return;
  done = true;
  using eng::Materials;
  Materials::registerFactory(mat::kFoliage, [] {
    auto m = make(mat::kFoliage);
    m->texture = eng::texgen::foliageTexture(128, Vec4(0.55f, 0.55f, 0.55f, 1), Vec4(1.0f), 41);
    m->textureScale = Vec2(2.0f, 2.0f);
    return m;
  });
  Materials::registerFactory(mat::kBark, [] {
    auto m = make(mat::kBark);
    m->texture = grain(Vec4(0.7f, 0.7f, 0.7f, 1), Vec4(1.0f), 6.0f, 3);
    m->textureScale = Vec2(2.0f, 3.0f);
    return m;
  });
  Materials::registerFactory(mat::kWall, [] {
    auto m = make(mat::kWall);
    m->texture = grain(Vec4(0.9f, 0.9f, 0.9f, 1), Vec4(1.0f), 8.0f, 4);
    return m;
  });
  Materials::registerFactory(mat::kRoof, [] {
    auto m = make(mat::kRoof);
    m->texture = roofTexture();
    m->textureScale = Vec2(3.5f, 1.0f);
    m->specular = 0.1f;
    return m;
  });
  Materials::registerFactory(mat::kGlass, [] {
    auto m = make(mat::kGlass, Vec4(1.0f));
    m->specular = 0.9f;
    m->shininess = 80.0f;
    m->reflectivity = 0.3f;
    return m;
  });
  Materials::registerFactory(mat::kFacade, [] {
    auto m = make(mat::kFacade);
    m->texture = facadeTexture();
    m->specular = 0.25f;
    return m;
  });
  Materials::registerFactory(mat::kRock, [] {
    auto m = make(mat::kRock);
    m->texture = grain(Vec4(0.72f, 0.72f, 0.72f, 1), Vec4(1.0f), 10.0f, 5);
    m->textureScale = Vec2(2.0f, 2.0f);
    return m;
  });
  Materials::registerFactory(mat::kCactus, [] {
    auto m = make(mat::kCactus);
    m->texture = ribTexture();
    m->textureScale = Vec2(5.0f, 1.0f);
    m->specular = 0.15f;
    return m;
  });
  Materials::registerFactory(mat::kSand, [] {
    auto m = make(mat::kSand);
    m->texture = grain(Vec4(0.86f, 0.86f, 0.86f, 1), Vec4(1.0f), 12.0f, 6);
    return m;
  });
  Materials::registerFactory(mat::kSnow, [] {
    auto m = make(mat::kSnow);
    m->texture = grain(Vec4(0.9f, 0.93f, 0.98f, 1), Vec4(1.0f), 8.0f, 7);
    m->specular = 0.2f;
    m->shininess = 12.0f;
    return m;
  });
  Materials::registerFactory(mat::kGrass, [] {
    auto m = make(mat::kGrass);
    m->texture = grain(Vec4(0.78f, 0.78f, 0.78f, 1), Vec4(1.0f), 16.0f, 8);
    return m;
  });
  Materials::registerFactory(mat::kConcrete, [] {
    auto m = make(mat::kConcrete);
    m->texture = grain(Vec4(0.84f, 0.84f, 0.84f, 1), Vec4(1.0f), 10.0f, 9);
    return m;
  });
  Materials::registerFactory(mat::kAsphalt, [] {
    auto m = make(mat::kAsphalt);
    // Unlike the pale grains, this texture is given the dark asphalt grey itself, so vertex
    // colours darken it further.
    m->texture = eng::texgen::asphaltTexture(128, Vec4(0.31f, 0.32f, 0.34f, 1), 0.5f, 10);
    return m;
  });
  Materials::registerFactory(mat::kMetal, [] {
    auto m = make(mat::kMetal);
    m->specular = 0.6f;
    m->shininess = 40.0f;
    return m;
  });
  Materials::registerFactory(mat::kPaint, [] {
    auto m = make(mat::kPaint);
    m->specular = 0.3f;
    m->shininess = 48.0f;
    return m;
  });
  Materials::registerFactory(mat::kHills, [] { return make(mat::kHills); });
  // Lit materials: emission carries them through the dark; the boosted base colour keeps the
  // vertex colours (warm, cool, neon) readable under a night ambient of about 0.2.
  Materials::registerFactory(mat::kLampGlow, [] {
    auto m = make(mat::kLampGlow, Vec4(1.5f, 1.5f, 1.5f, 1.0f));
    m->emission = Vec3(0.9f, 0.78f, 0.55f);
    return m;
  });
  Materials::registerFactory(mat::kWindowLit, [] {
    auto m = make(mat::kWindowLit, Vec4(2.0f, 2.0f, 2.0f, 1.0f));
    m->emission = Vec3(0.5f, 0.42f, 0.26f);
    return m;
  });
  Materials::registerFactory(mat::kSignLit, [] {
    // Under an ambient of 0.2 the base gives about 0.6 of the vertex colour. The emission is low
    // and neutral grey so that it does not wash out or tint the sign's own colours.
    auto m = make(mat::kSignLit, Vec4(3.0f, 3.0f, 3.0f, 1.0f));
    m->emission = Vec3(0.18f);
    return m;
  });
  Materials::registerFactory(mat::kLampPool, [] {
    // Colour black: the pool is only its emission, shaped by the soft dot's alpha and
    // faded to nothing by the fog (additive).
    auto m = make(mat::kLampPool, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    m->blend = eng::BlendMode::Additive;
    m->texture = eng::texgen::circleTexture(64, 0.0f);
    m->emission = Vec3(0.55f, 0.4f, 0.22f);
    m->renderQueue = -1;  // under other transparent things
    return m;
  });
}

Mat4 Place::matrix() const { return detail::trs(position, yawDegrees, Vec3(scale)); }

// Registering here means the factories exist before any prop can ask for a material, so callers
// need no separate setup call.
PropBatch::PropBatch(bool lightsOn) : lightsOn_(lightsOn) { registerMaterials(); }

// Searches linearly, which suits the short list of materials, and keeps groups in order of first
// use. The returned reference points at the shared mesh, not into groups_, so it survives the
// vector growing; after clear() it is valid only while something else still owns the mesh.
eng::Mesh& PropBatch::mesh(const std::string& material) {
  for (Group& g : groups_)
    if (g.material == material) return *g.mesh;
  Group g{material, std::make_shared<eng::Mesh>()};
  g.mesh->name = "props " + material;
  groups_.push_back(g);
  return *groups_.back().mesh;
}

// Requesting a builder creates the group even if nothing is appended; addTo skips such empty
// groups. Several builders may be open on one batch at once, as the street lamp does.
eng::MeshBuilder PropBatch::builder(const std::string& material, const Mat4& transform) {
  eng::MeshBuilder b(mesh(material));
  b.transform(transform);
  return b;
}

// Never creates a group, unlike mesh(), so it can be used to test whether a material was touched.
const eng::Mesh* PropBatch::find(const std::string& material) const {
  for (const Group& g : groups_)
    if (g.material == material) return g.mesh.get();
  return nullptr;
}

// Indices come in threes, so a mesh with 36 of them counts as 12 triangles.
size_t PropBatch::triangleCount() const {
  size_t n = 0;
  for (const Group& g : groups_) n += g.mesh->indices.size() / 3;
  return n;
}

// The result follows group order but can be shorter than groups(), because empty groups and those
// without a material are left out; do not match the two by index.
std::vector<eng::MeshRenderer*> PropBatch::addTo(eng::Scene& scene, eng::GameObject* parent) const {
  std::vector<eng::MeshRenderer*> made;
  for (const Group& g : groups_) {
    // Tested before the material lookup, so an unused group does not log an error.
    if (g.mesh->indices.empty()) continue;
    std::shared_ptr<Material> m = eng::Materials::get(g.material);
    // A missing material costs only its own group; the loop goes on with the others.
    if (!m) {
      eng::log::error("scenery: no material \"" + g.material + "\"; its " +
                      std::to_string(g.mesh->indices.size() / 3) + " triangles are not shown");
      continue;
    }
    // The mesh is shared, so this updates it even though the method is const. Geometry appended
    // later is not covered by these bounds.
    g.mesh->recalculateBounds();
    eng::GameObject* o = scene.create(g.material, parent);
    auto* r = o->add<eng::MeshRenderer>();
    r->mesh = g.mesh;
    r->materials = {m};
    r->castShadows = false;
    r->receiveShadows = false;
    made.push_back(r);
  }
  return made;
}

// Drops the batch's own references; meshes handed to renderers by addTo live on there. lightsOn_
// keeps its value, so the batch can be refilled in the same mode.
void PropBatch::clear() {
  groups_.clear();
  lamps_.clear();
}

// Returns one object per anchor, in the order of `lamps`. Only head and color are read; the ground
// point plays no part here.
std::vector<eng::GameObject*> addLampLights(eng::Scene& scene, eng::GameObject* parent,
                                            const std::vector<LampAnchor>& lamps, const LampLights& options) {
  std::vector<eng::GameObject*> made;
  for (size_t i = 0; i < lamps.size(); ++i) {
    const LampAnchor& a = lamps[i];
    eng::GameObject* o = scene.create("lamp", parent);
    o->transform().setLocalPosition(a.head);
    o->transform().setLocalEulerAngles(Vec3(90.0f, 0.0f, 0.0f));  // forward points down
    auto* f = o->add<eng::Flare>();
    f->color = Vec4(a.color, 1.0f);
    f->size = options.flareSize;
    f->brightness = options.flareBrightness;
    // With lightEvery = 3, lamps 0, 3 and 6 get a light. The test for a positive value comes
    // first, so zero or a negative number means no lights and never reaches the modulo.
    if (options.lightEvery > 0 && i % static_cast<size_t>(options.lightEvery) == 0) {
      auto* l = o->add<eng::Light>();
      l->type = eng::LightType::Spot;
      l->color = a.color;
      l->intensity = options.lightIntensity;
      l->range = options.lightRange;
      l->spotAngle = options.spotAngle;
    }
    made.push_back(o);
  }
  return made;
}

}  // namespace scenery

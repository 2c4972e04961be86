// "sprites/muzzle": the exhaust flame. A 4 x 4 flipbook of a flame burst, drawn additively on
// two crossed quads behind the exhaust, flipped by SpriteManager.
#include <algorithm>
#include <cmath>
#include <memory>

#include "car/SpriteManager.h"
#include "scenes/effects/Effects.h"
#include "world/Effects.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/render/Components.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/TextureGen.h"

namespace scenes::effects {
namespace {

constexpr int kFrames = 4;      // per side of the sheet
constexpr int kFrameSize = 64;  // pixels

// Frame f of 16: a burst that flares up in the first frames and dies away, flickering.
std::shared_ptr<eng::Texture> flameSheet() {
  static std::shared_ptr<eng::Texture> sheet = [] {
    auto t = std::make_shared<eng::Texture>();
    t->name = "sprites/muzzle";
    t->width = t->height = kFrames * kFrameSize;
    t->rgba.assign(static_cast<size_t>(t->width * t->height * 4), 0);
    t->repeat = false;
    t->mipmaps = false;
    for (int f = 0; f < kFrames * kFrames; ++f) {
      const float life = static_cast<float>(f) / (kFrames * kFrames - 1);
      const float grow = std::min(1.0f, life * 4.0f);           // flares up fast
      const float fade = 1.0f - std::max(0.0f, (life - 0.25f) / 0.75f);  // then dies away
      const int ox = (f % kFrames) * kFrameSize, oy = (f / kFrames) * kFrameSize;
      for (int y = 0; y < kFrameSize; ++y)
        for (int x = 0; x < kFrameSize; ++x) {
          const float u = (x + 0.5f) / kFrameSize * 2.0f - 1.0f;
          const float v = (y + 0.5f) / kFrameSize * 2.0f - 1.0f;
          const float n = eng::texgen::fbm(u * 3.0f + f * 1.7f, v * 3.0f, 3, 41u);
          const float r = std::sqrt(u * u + v * v) / (0.35f + 0.6f * grow) + (n - 0.5f) * 0.5f;
          const float a = std::clamp(1.0f - r, 0.0f, 1.0f) * fade;
          // White-yellow core, orange rim.
          const float core = std::clamp(1.0f - r * 1.8f, 0.0f, 1.0f);
          uint8_t* p = &t->rgba[static_cast<size_t>(((oy + y) * t->width + ox + x) * 4)];
          p[0] = static_cast<uint8_t>(255.0f * std::min(1.0f, 0.95f + core * 0.05f) * a);
          p[1] = static_cast<uint8_t>(255.0f * (0.45f + 0.5f * core) * a);
          p[2] = static_cast<uint8_t>(255.0f * (0.1f + 0.6f * core * core) * a);
          p[3] = static_cast<uint8_t>(255.0f * a);
        }
    }
    return t;
  }();
  return sheet;
}

eng::GameObject* buildMuzzle(eng::Scene& s) {
  eng::GameObject* o = s.create("muzzle");
  auto* r = o->add<eng::MeshRenderer>();
  static std::shared_ptr<eng::Mesh> quads = [] {
    auto m = std::make_shared<eng::Mesh>();
    eng::MeshBuilder b(*m);
    // Two crossed quads reaching back from the tailpipe, so the flame reads from behind and
    // from the side.
    b.quad({-1.6f, -1.6f, -0.5f}, {1.6f, -1.6f, -0.5f}, {1.6f, 1.6f, -0.5f}, {-1.6f, 1.6f, -0.5f}, {0, 1}, {1, 1},
           {1, 0}, {0, 0});
    b.quad({0, -1.4f, 0}, {0, -1.4f, -4.0f}, {0, 1.4f, -4.0f}, {0, 1.4f, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0});
    m->recalculateBounds();
    return m;
  }();
  r->mesh = quads;
  // Each flame flips its own frames.
  auto mat = std::make_shared<eng::Material>();
  mat->name = "sprites/muzzle";
  mat->texture = flameSheet();
  mat->textureScale = {1.0f / kFrames, 1.0f / kFrames};
  mat->blend = eng::BlendMode::Additive;
  mat->unlit = true;
  mat->doubleSided = true;
  r->materials = {mat};
  auto* sm = o->add<SpriteManager>();
  sm->row = kFrames;
  sm->column = kFrames;
  sm->fps = 40.0f;
  sm->destroyable = false;  // the car keeps its flames and replays them
  return o;
}

}  // namespace

void registerEffects() { eng::Resources::registerTemplate(::effects::MUZZLE, buildMuzzle); }

}  // namespace scenes::effects

// "effects/crash_smoke": a dark plume with a first puff of dust and glass-grey smoke. The
// puffs are left where they were made (world space), so the plume trails behind a crashed
// car that the struck car carries along.
#include <algorithm>
#include <cmath>
#include <memory>

#include "scenes/effects/Effects.h"
#include "world/Effects.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/render/Components.h"
#include "platform/render/TextureGen.h"

namespace scenes::effects {
namespace {

using namespace ::effects;

// A puff: a soft disc broken up by noise, so that overlapping puffs read as smoke and not as
// a stack of dots.
std::shared_ptr<eng::Texture> puffTexture() {
  static std::shared_ptr<eng::Texture> t = [] {
    constexpr int kSize = 64;
    auto tex = std::make_shared<eng::Texture>();
    tex->name = "effects/smoke_puff";
    tex->width = tex->height = kSize;
    tex->repeat = false;
    tex->rgba.resize(static_cast<size_t>(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float u = (x + 0.5f) / kSize * 2.0f - 1.0f;
        const float v = (y + 0.5f) / kSize * 2.0f - 1.0f;
        const float r = std::sqrt(u * u + v * v);
        const float n = eng::texgen::fbm(u * 2.5f + 3.0f, v * 2.5f + 7.0f, 4, 913u);
        const float edge = std::clamp(1.0f - r, 0.0f, 1.0f);
        const float a = std::clamp(edge * edge * (0.55f + 0.9f * n), 0.0f, 1.0f);
        uint8_t* p = &tex->rgba[(static_cast<size_t>(y) * kSize + x) * 4];
        const auto shade = static_cast<uint8_t>(200.0f + 55.0f * n);
        p[0] = p[1] = p[2] = shade;
        p[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
      }
    return tex;
  }();
  return t;
}

eng::ParticleSystem* plume(eng::GameObject* o) {
  auto* p = o->add<eng::ParticleSystem>();
  p->worldSpace = true;
  p->emissionRate = 34.0f;
  p->lifetime = 1.2f;
  p->velocity = {0.0f, 7.0f, 0.0f};
  p->velocityRandom = {3.5f, 2.0f, 3.5f};
  p->gravity = {0.0f, 1.5f, 0.0f};  // hot smoke keeps rising
  p->startColor = {0.22f, 0.22f, 0.23f, 0.85f};
  p->endColor = {0.55f, 0.55f, 0.57f, 0.0f};
  p->startSize = 3.5f;
  p->endSize = 13.0f;
  p->shapeBox = {7.0f, 1.0f, 2.0f};  // across the nose
  p->maxParticles = 64;
  p->texture = puffTexture();
  return p;
}

// The first dust of the impact: a fast, pale puff that spreads sideways.
eng::ParticleSystem* burst(eng::GameObject* o) {
  auto* p = o->add<eng::ParticleSystem>();
  p->worldSpace = true;
  p->emissionRate = 0.0f;  // all at once, on start
  p->lifetime = 0.7f;
  p->velocity = {0.0f, 4.0f, 2.0f};
  p->velocityRandom = {14.0f, 4.0f, 6.0f};
  p->gravity = {0.0f, -6.0f, 0.0f};
  p->startColor = {0.62f, 0.6f, 0.56f, 0.8f};
  p->endColor = {0.7f, 0.68f, 0.64f, 0.0f};
  p->startSize = 2.5f;
  p->endSize = 8.0f;
  p->shapeBox = {6.0f, 1.5f, 1.0f};
  p->maxParticles = 24;
  p->playOnAwake = false;
  p->texture = puffTexture();
  return p;
}

eng::GameObject* buildCrashSmoke(eng::Scene& s) {
  eng::GameObject* root = s.create("crash_smoke");
  eng::GameObject* smoke = s.create("smoke", root);
  smoke->transform().setLocalPosition({0.0f, 3.0f, 0.0f});  // over the bonnet
  plume(smoke);
  eng::GameObject* dust = s.create("dust", root);
  dust->transform().setLocalPosition({0.0f, 1.5f, 0.0f});
  burst(dust);
  root->add<CrashSmokeLife>();
  return root;
}


}  // namespace

void registerCrashEffects() { eng::Resources::registerTemplate(CRASH_SMOKE, buildCrashSmoke); }

}  // namespace scenes::effects

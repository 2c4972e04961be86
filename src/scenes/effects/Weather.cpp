// Weather and wheel spray templates.
//
// The weather emitters keep their particles in their own space: the treadmill jumps an
// emitter 800 units ahead once the camera has left its stretch, and the flakes jump with it,
// so the road ahead is always full of snow instead of filling up from empty after each jump.
// Between jumps the emitters stand still, so the car rushes through the flakes, which is what
// sells the speed. The wheel sprays are the other way round: world-space puffs left behind on
// the road as the car drives away from them.
#include <algorithm>
#include <cmath>
#include <memory>

#include "scenes/effects/Effects.h"
#include "world/Effects.h"
#include "core/GameRegistry.h"
#include "platform/core/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "platform/render/TextureGen.h"

namespace scenes::effects {
namespace {

using namespace ::effects;

using eng::Vec3;
using eng::Vec4;


bool highQuality() { return GameStateManager.gfxQuality != GfxQuality::LOW; }

// A flake: a soft disc with a firmer core than the default dot, so that a small flake still
// reads as a flake and not as a smudge.
std::shared_ptr<eng::Texture> flakeTexture() {
  static std::shared_ptr<eng::Texture> t = [] {
    auto tex = eng::texgen::circleTexture(32, 0.45f);
    tex->name = "particles/flake";
    return tex;
  }();
  return t;
}

// A puff of spray: a soft, slightly lumpy cloud. Its density is in the texture (the centre is
// only half opaque), so a spray tinted with full alpha still reads as mist and not as a disc.
std::shared_ptr<eng::Texture> puffTexture() {
  static std::shared_ptr<eng::Texture> t = [] {
    constexpr int kSize = 64;
    auto tex = std::make_shared<eng::Texture>();
    tex->name = "particles/puff";
    tex->width = tex->height = kSize;
    tex->repeat = false;
    tex->rgba.assign(static_cast<size_t>(kSize * kSize * 4), 255);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float u = (x + 0.5f) / kSize * 2.0f - 1.0f;
        const float v = (y + 0.5f) / kSize * 2.0f - 1.0f;
        const float r2 = u * u + v * v;
        const float lumps = 0.7f + 0.6f * eng::texgen::fbm(u * 2.5f, v * 2.5f, 3, 77u);
        const float edge = std::clamp((1.0f - std::sqrt(r2)) * 4.0f, 0.0f, 1.0f);
        const float a = 0.5f * std::exp(-r2 * 2.8f) * lumps * edge;
        tex->rgba[static_cast<size_t>((y * kSize + x) * 4 + 3)] = static_cast<uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f);
      }
    return tex;
  }();
  return t;
}

// Fills the volume at once, as if it had been falling for a while: a run starts in falling
// snow, not under a first wave of it. Headless runs have nobody to show it to.
void prewarm(eng::ParticleSystem* ps) {
  if (eng::Application::headless()) return;
  ps->play();
  ps->simulate(ps->lifetime * 1.25f);
}

// The stretch one emitter covers, as a child of the emitter's root: from kWeatherBoxStart
// to kWeatherBoxStart + kWeatherBoxLength ahead, `width` across, between `bottom` and `top`
// above the road (the root stands at the treadmill's weather height).
eng::ParticleSystem* weatherVolume(eng::Scene& s, eng::GameObject* root, const char* name, float width,
                                   float bottom, float top) {
  eng::GameObject* o = s.create(name, root);
  const float rootHeight = 47.0f;  // where the treadmill puts the emitters
  o->transform().setLocalPosition({0.0f, (bottom + top) * 0.5f - rootHeight, kWeatherBoxStart + kWeatherBoxLength * 0.5f});
  auto* ps = o->add<eng::ParticleSystem>();
  ps->worldSpace = false;
  ps->shapeBox = Vec3(width, top - bottom, kWeatherBoxLength);
  return ps;
}

// "particles/snow_low_2": flakes drifting down from above the view over the road and its
// verges, swaying a little; they spread over the whole height as they fall.
eng::GameObject* buildSnow(eng::Scene& s) {
  eng::GameObject* root = s.create("snow_low_2");
  const bool high = highQuality();
  eng::ParticleSystem* ps = weatherVolume(s, root, "flakes", 240.0f, 70.0f, 82.0f);
  ps->maxParticles = high ? 2200 : 900;
  ps->lifetime = 7.0f;  // about 80 units of fall: from above the view down to the road
  ps->emissionRate = static_cast<float>(ps->maxParticles) / ps->lifetime;
  ps->velocity = Vec3(1.5f, -11.5f, 0.0f);  // a light breeze from the left
  ps->velocityRandom = Vec3(3.0f, 2.0f, 3.0f);
  ps->startColor = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
  ps->endColor = Vec4(0.96f, 0.98f, 1.0f, 0.75f);
  // Fewer flakes at low quality, each a little bigger so the fall still reads.
  ps->startSize = ps->endSize = high ? 0.85f : 1.1f;
  ps->texture = flakeTexture();
  ps->blend = eng::BlendMode::Alpha;
  prewarm(ps);
  return root;
}

// "particles/my_rain": fast thin streaks, tilted by the resource's own rotation (the wind),
// and at high quality a faint mist drifting low over the road.
eng::GameObject* buildRain(eng::Scene& s) {
  eng::GameObject* root = s.create("my_rain");
  root->transform().setLocalEulerAngles({0.0f, 0.0f, -9.0f});  // the rain falls towards +X
  const bool high = highQuality();
  eng::ParticleSystem* ps = weatherVolume(s, root, "streaks", 220.0f, 66.0f, 84.0f);
  ps->maxParticles = high ? 2600 : 1000;
  ps->lifetime = 1.15f;  // about 85 units of fall
  ps->emissionRate = static_cast<float>(ps->maxParticles) / ps->lifetime;
  ps->velocity = Vec3(0.0f, -72.0f, 0.0f);
  ps->velocityRandom = Vec3(1.0f, 8.0f, 1.0f);
  ps->stretch = 0.1f;  // a streak of about 7 units
  ps->startColor = Vec4(0.76f, 0.81f, 0.9f, 0.4f);
  ps->endColor = Vec4(0.76f, 0.81f, 0.9f, 0.28f);
  ps->startSize = ps->endSize = high ? 0.13f : 0.17f;
  ps->blend = eng::BlendMode::Alpha;
  prewarm(ps);
  if (high) {
    eng::ParticleSystem* mist = weatherVolume(s, root, "mist", 200.0f, 2.0f, 12.0f);
    mist->maxParticles = 24;
    mist->lifetime = 8.0f;
    mist->emissionRate = static_cast<float>(mist->maxParticles) / mist->lifetime;
    mist->velocity = Vec3(3.0f, 0.0f, 0.0f);
    mist->velocityRandom = Vec3(2.0f, 0.3f, 2.0f);
    mist->startColor = Vec4(0.6f, 0.63f, 0.68f, 0.09f);
    mist->endColor = Vec4(0.6f, 0.63f, 0.68f, 0.0f);
    mist->startSize = 40.0f;
    mist->endSize = 58.0f;
    mist->blend = eng::BlendMode::Alpha;
    prewarm(mist);
  }
  return root;
}

// A wheel effect: world-space particles driven by the wheel's motion.
eng::ParticleSystem* sprayOn(eng::GameObject* o, float rate, Vec3 velocity) {
  auto* ps = o->add<eng::ParticleSystem>();
  ps->worldSpace = true;
  ps->velocity = velocity;
  ps->emissionRate = 0.0f;  // SprayBySpeed sets it from the wheel's speed
  auto* follow = o->add<SprayBySpeed>();
  follow->baseRate = rate;
  follow->baseVelocity = velocity;
  return ps;
}

// "particles/particle_snow_splash": white powder flung up and back off the tyre.
eng::GameObject* buildSplash(eng::Scene& s) {
  eng::GameObject* o = s.create("particle_snow_splash");
  const bool high = highQuality();
  eng::ParticleSystem* ps = sprayOn(o, high ? 260.0f : 130.0f, Vec3(0.0f, 10.0f, -10.0f));
  ps->lifetime = 0.32f;
  ps->maxParticles = high ? 110 : 55;
  ps->velocityRandom = Vec3(4.0f, 4.0f, 5.0f);
  ps->gravity = Vec3(0.0f, -40.0f, 0.0f);
  // Stretched along the road over a frame's travel at top speed (about 8 units at 60 frames
  // per second), so that the puffs of one frame and the next join up into a trail.
  ps->shapeBox = Vec3(1.4f, 0.3f, 9.0f);
  ps->startColor = Vec4(1.0f, 1.0f, 1.0f, 0.8f);
  ps->endColor = Vec4(0.97f, 0.98f, 1.0f, 0.0f);
  ps->startSize = 1.0f;
  ps->endSize = 2.8f;
  ps->texture = flakeTexture();
  return o;
}

// "particles/particle_snow_smoke": a soft plume trailing behind the wheel and spreading out
// (made grey, it is the rain's spray).
eng::GameObject* buildSmoke(eng::Scene& s) {
  eng::GameObject* o = s.create("particle_snow_smoke");
  const bool high = highQuality();
  eng::ParticleSystem* ps = sprayOn(o, high ? 200.0f : 100.0f, Vec3(0.0f, 4.0f, -4.0f));
  ps->lifetime = 0.5f;
  ps->maxParticles = high ? 125 : 60;
  ps->velocityRandom = Vec3(4.0f, 2.0f, 3.0f);
  ps->shapeBox = Vec3(2.0f, 0.5f, 9.0f);
  ps->startColor = Vec4(1.0f, 1.0f, 1.0f, 0.8f);
  ps->endColor = Vec4(1.0f, 1.0f, 1.0f, 0.0f);
  ps->startSize = 3.0f;
  ps->endSize = 10.0f;
  ps->texture = puffTexture();
  return o;
}

}  // namespace

void registerWeatherEffects() {
  eng::Resources::registerTemplate(SNOW_FX, buildSnow);
  eng::Resources::registerTemplate(RAIN_FX, buildRain);
  eng::Resources::registerTemplate(SNOW_SPLASH_FX, buildSplash);
  eng::Resources::registerTemplate(SNOW_SMOKE_FX, buildSmoke);
}

}  // namespace scenes::effects

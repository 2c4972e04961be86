#include "world/CarSnowManager.h"

#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/render/Components.h"

namespace {
constexpr int kFrontLeft = 0, kFrontRight = 1, kRearLeft = 2, kRearRight = 3;
}

// A copy of the effect at the anchor's pose, riding on the anchor. No anchor: nothing.
eng::GameObject* CarSnowManager::attach(const char* resource, eng::GameObject* anchor) {
  if (!anchor) return nullptr;
  eng::GameObject* fx = eng::Resources::instantiate(resource, anchor->transform().position(),
                                                    anchor->transform().rotation());
  if (fx) fx->transform().setParent(&anchor->transform(), true);
  return fx;
}

void CarSnowManager::start() {
  snow_splash_dummy_FL = eng::GameObject::find("snow_splash_dummy_FL");
  snow_splash_dummy_FR = eng::GameObject::find("snow_splash_dummy_FR");
  snow_splash_dummy_RL = eng::GameObject::find("snow_splash_dummy_RL");
  snow_splash_dummy_RR = eng::GameObject::find("snow_splash_dummy_RR");

  const bool rainSpray = GameStateManager.canShowFlares();
  if (GameStateManager.selectedLevel != Level::SNOW && !rainSpray) return;
  // A weaker device keeps its frame time for the driving.
  if (GameStateManager.isMediumDevice) return;

  eng::GameObject* anchors[4] = {snow_splash_dummy_FL, snow_splash_dummy_FR, snow_splash_dummy_RL,
                                 snow_splash_dummy_RR};
  for (int i = 0; i < 4; ++i) splashes[i] = attach(SPLASH_RESOURCE, anchors[i]);
  for (int i = 0; i < 4; ++i) smokes[i] = attach(SMOKE_RESOURCE, anchors[i]);

  if (!rainSpray) return;
  // Rain: no powder, and only the rear wheels throw up a grey spray.
  for (int i : {kFrontLeft, kFrontRight})
    if (smokes[i]) smokes[i]->setActive(false);
  for (int i : {kRearLeft, kRearRight}) {
    if (!smokes[i]) continue;
    for (eng::ParticleSystem* ps : smokes[i]->getAllInChildren<eng::ParticleSystem>(true)) {
      ps->startColor = RAIN_SPRAY_COLOR;
      // The tint holds over the particle's life; only the fade-out of its alpha stays.
      ps->endColor = eng::Vec4(eng::Vec3(RAIN_SPRAY_COLOR), ps->endColor.a);
    }
  }
  for (eng::GameObject* s : splashes)
    if (s) s->setActive(false);
}

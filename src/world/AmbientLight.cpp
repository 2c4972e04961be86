/*
 * Reads the environment's sky back as a value, so that update can compare it with the level's own
 * and write ambient and sky again when the two differ.
 */
#include "world/AmbientLight.h"

#include "platform/render/Components.h"

std::optional<SkyMaterial> SkyMaterial::of(const eng::EnvironmentData& env) {
  if (!env.skyEnabled) return std::nullopt;
  return SkyMaterial{env.skyTop, env.skyHorizon, env.skyBottom, env.skyDiscDirection, env.skyDiscColor,
                     env.skyDiscSize};
}

void SkyMaterial::applyTo(eng::EnvironmentData& env) const {
  // If this stayed false, of() would return none and update would find a mismatch and reapply on
  // each frame.
  env.skyEnabled = true;
  env.skyTop = top;
  env.skyHorizon = horizon;
  env.skyBottom = bottom;
  env.skyDiscDirection = discDirection;
  env.skyDiscColor = discColor;
  env.skyDiscSize = discSize;
}

void AmbientLight::apply() {
  eng::EnvironmentData& env = eng::RenderSettings::environment();
  env.ambient = ambient;
  if (skyMat) skyMat->applyTo(env);
}

void AmbientLight::start() { apply(); }

void AmbientLight::update() {
  // Only the sky is watched: a changed ambient alone stays until the sky changes too.
  if (SkyMaterial::of(eng::RenderSettings::environment()) != skyMat) apply();
}

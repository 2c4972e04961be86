// The effect templates: each registers the template whose path world/Effects.h names
// (again replaces it). Once per process is enough.
#pragma once

namespace scenes::effects {
// The exhaust flame flipbook.
void registerEffects();
// The crash smoke.
void registerCrashEffects();
// Snow, rain and the two wheel sprays; the particle budget follows GameStateManager.gfxQuality
// when a template is instantiated.
void registerWeatherEffects();
}  // namespace scenes::effects

// Effect templates: the exhaust flame flipbook and the like.
#pragma once

namespace scenes::effects {
// Registers "sprites/muzzle" (once per process).
void registerEffects();
}  // namespace scenes::effects

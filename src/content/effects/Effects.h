// Effect templates: the exhaust flame flipbook and the like.
#pragma once

namespace content::effects {
// Registers "sprites/muzzle" (once per process).
void registerEffects();
}  // namespace content::effects

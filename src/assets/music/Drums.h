// Synthesized drum hits. Each kind is rendered once per song into a short mono buffer that
// the renderer mixes in at every hit, so a thousand hats cost one hat.
#pragma once

#include <vector>

#include "assets/music/Song.h"

namespace assets::music {

// One hit at full velocity, peak about 1. `tune` scales its pitches, `decay` its length.
std::vector<float> renderDrum(DrumKind kind, int rate, float tune = 1.0f, float decay = 1.0f);

}  // namespace assets::music

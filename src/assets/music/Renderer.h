// Turns a Song into stereo samples that loop without a seam.
//
// The song is rendered one pass plus a tail (the notes, echoes and reverb still sounding
// after the last bar), and the tail is added back onto the head of the loop. Everything up
// to the master stage is linear and repeats with the loop (sidechain ducking and automation
// are read at the position within the loop), so the result is exactly what the song would
// sound like after playing forever: the end of the file flows into its start with no step.
#pragma once

#include <vector>

#include "assets/music/Song.h"

namespace assets::music {

// Mix targets: the music sits under the engine and effects.
inline constexpr float kTargetRmsDb = -20.0f;
inline constexpr float kPeakCeilingDb = -3.2f;  // a hair below the -3 dBFS limit, for rounding

struct RenderOptions {
  // Parts (by index) to leave out; for listening to one part at a time while mixing.
  std::vector<bool> muted;
  // Level the mix to kTargetRmsDb and round peaks off below kPeakCeilingDb. Off: raw sum.
  bool master = true;
};

// Interleaved stereo at song.rate, exactly song.loopFrames() frames long.
std::vector<float> renderSong(const Song& song, const RenderOptions& options = {});

}  // namespace assets::music

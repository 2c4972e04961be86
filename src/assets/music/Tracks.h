// The game's music, as songs for the sequencer.
#pragma once

#include "assets/music/Song.h"

namespace assets::music {

// "music/menu": relaxed and cool, 104 BPM with swung sixteenths; electric piano, bells and a
// soft lead over a light beat, in C major.
Song menuSong();
// "music/1": driving, 128 BPM four to the floor in A minor; rolling bass, supersaw chords,
// an arpeggio and a hook lead, with a breakdown and a build into the drop.
Song driveSong();

}  // namespace assets::music

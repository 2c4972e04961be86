// Getting the game's sounds ready without holding up a frame.
//
// Effects take about a third of a second to synthesize all together and each music track
// about a second to render, so both are made on background threads, early (at start-up),
// and scenes only pick up what is done.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"

namespace audio {

// Starts making every sound effect and every music track in the background. Only the first
// call does anything; call it as early as possible.
void prefetchAudio();

// The music track if its render is done, else null: the render is started in the background
// (if it is not running already) and a later call picks it up. Never waits. An unknown name
// stays null (and the music library says why, once).
std::shared_ptr<eng::AudioClip> musicIfReady(const std::string& name);

// True while the track's render is running (started by musicIfReady or prefetchAudio).
bool musicPending(const std::string& name);

// Waits until the track is rendered and returns it (tools and tests; never in a frame).
std::shared_ptr<eng::AudioClip> waitForMusic(const std::string& name);

// Waits until every background render started so far is done (a report of the whole
// process's memory; never in a frame).
void waitForWarmUp();

}  // namespace audio

// Every sound effect of the game, synthesized in code. Clips are built on their first request
// (a run that never asks for sound pays nothing), then kept and shared.
//
// Names:
//   engine/small4, engine/sporty, engine/v8, engine/diesel   loops, played at pitch 1..~2.1
//   blowoff, backfire                                         one-shots
//   skid/1..3 (1 and 2 are the launch skids)                  one-shots
//   crash/1..3, hit/1..4, pass/1..3                           one-shots
//   horn/car/1..2, horn/minibus/1..2, horn/truck/1..2         loops (held horn), also fine once
//   siren/ambulance (wail), siren/police (yelp)               loops
//   radio/1..4, thunder/1..3                                  one-shots
//   rain                                                      loop
//   ui/whoosh, ui/purchase, ui/click                          one-shots
//   ui/coin_loop                                              loop
// All are 44100 Hz mono. One-shots peak at -1 dBFS and start and end at silence; loops peak at
// -3 dBFS and join seamlessly, and start at a quiet zero crossing so that playing one once
// does not click either.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "assets/sounds/Synth.h"
#include "platform/audio/AudioClip.h"

namespace assets::sounds {

struct ClipEntry {
  const char* name;
  bool loop;
};

class SoundLibrary {
 public:
  // The game's shared library. Another instance keeps its own clips (tests, tools).
  static SoundLibrary& get();

  // The named clip, built on first request and the same object afterwards. An unknown name
  // gives nullptr and a log line naming it.
  std::shared_ptr<eng::AudioClip> clip(const std::string& name) const;
  // The numbered clips of a family in order: group("skid") gives skid/1, skid/2, skid/3;
  // group("horn/truck") the truck horns. Empty (and a log line) for an unknown family.
  std::vector<std::shared_ptr<eng::AudioClip>> group(const std::string& family) const;

  // Every clip the library can make, in a fixed order.
  static const std::vector<ClipEntry>& catalogue();
  static bool has(const std::string& name);
  // Whether the clip is made to be played looping (false for unknown names too).
  static bool isLoop(const std::string& name);

  // Number of clips built so far.
  std::size_t builtCount() const;

 private:
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::shared_ptr<eng::AudioClip>> built_;
};

// The finished samples of a named clip (44100 Hz mono), built afresh; empty for an unknown
// name. The library wraps these in clips; tools use it to write them out.
Buffer renderClip(const std::string& name);

}  // namespace assets::sounds

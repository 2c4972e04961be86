// The menu music: one object "MenuMusic", made by the first menu scene and kept across scene
// loads, so that moving between the menus never restarts the track. A run fades it out and
// destroys it; the next menu makes it again.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace eng {
class AudioSource;
class Scene;
}  // namespace eng

class MenuMusic : public eng::Component {
 public:
  static constexpr const char* OBJECT_NAME = "MenuMusic";
  static constexpr const char* TRACK = "music/menu";

  // The object's own looping source.
  eng::AudioSource* source = nullptr;
  std::string track = TRACK;

  // The source of the scene's "MenuMusic" object; made (kept across loads, volume 0 until
  // the sound manager sets it) when there is none.
  static eng::AudioSource* findOrCreate(eng::Scene& scene);

  // Until the track is rendered: gives it to the source as soon as it is, and plays it.
  void update() override;
  bool waitingForTrack() const { return enabled(); }
};

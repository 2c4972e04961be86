// The "SoundManager" object of a scene with its audio sources and clip lists: what each
// scene that makes sound adds while it is built.
#pragma once

namespace eng {
class Scene;
}
class SoundManager;

namespace scenes {

// Adds the object "SoundManager" to the scene being built, with one child per source the
// scene uses: the interface sounds in the menus ("level2", "level4", "carselect_new",
// "level5"); in a run every effect, the opponent's engine, the run's music and, at the rainy
// location (GameStateManager.selectedLevel), the rain. The scene's name must already be set
// (it is while a scene builder runs). The clips this scene plays are made here, at the
// latest (audio::prefetchAudio at start-up makes them earlier), so none is made mid-run; the
// music is picked up when its background render is done.
SoundManager* addSoundManager(eng::Scene& scene);

}  // namespace scenes

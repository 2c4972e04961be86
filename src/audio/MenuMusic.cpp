#include "audio/MenuMusic.h"

#include "audio/AudioWarmUp.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

eng::AudioSource* MenuMusic::findOrCreate(eng::Scene& scene) {
  if (eng::GameObject* o = scene.find(OBJECT_NAME))
    if (auto* s = o->get<eng::AudioSource>()) return s;
  eng::GameObject* o = scene.create(OBJECT_NAME);
  eng::GameObject::dontDestroyOnLoad(o);
  auto* s = o->add<eng::AudioSource>();
  s->setPlayOnAwake(false);
  s->setLoop(true);
  s->setVolume(0.0f);
  auto* music = o->add<MenuMusic>();
  music->source = s;
  return s;
}

void MenuMusic::update() {
  // The render runs in the background; a frame never waits for it.
  if (audio::musicPending(track)) return;
  // A track that could not be made leaves the menus silent (the music library says why).
  auto clip = audio::musicIfReady(track);
  if (source && clip) {
    source->setClip(std::move(clip));
    if (!source->isPlaying()) source->play();
  }
  setEnabled(false);
}

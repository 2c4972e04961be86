#include "audio/AudioWarmUp.h"

#include <chrono>
#include <future>
#include <map>
#include <vector>

#include "assets/music/MusicLibrary.h"
#include "assets/sounds/SoundLibrary.h"

namespace audio {
namespace {

using Clip = std::shared_ptr<eng::AudioClip>;

// The background work of the process. Only the main thread touches it.
struct WarmUp {
  std::map<std::string, std::shared_future<Clip>> music;
  std::future<void> effects;
  bool started = false;

  WarmUp() {
    // Made first, so that they are destroyed after this object, whose destructor waits for
    // the threads that use them.
    assets::music::MusicLibrary::get();
    assets::sounds::SoundLibrary::get();
  }
};

WarmUp& warmUp() {
  static WarmUp w;
  return w;
}

std::shared_future<Clip>& musicFuture(const std::string& name) {
  auto& music = warmUp().music;
  auto it = music.find(name);
  if (it == music.end())
    it = music
             .emplace(name, std::async(std::launch::async,
                                       [name] { return assets::music::MusicLibrary::get().track(name); })
                                .share())
             .first;
  return it->second;
}

// The clips a menu needs first, then the rest of the catalogue.
void makeEffects() {
  const auto& library = assets::sounds::SoundLibrary::get();
  for (const char* first : {"ui/whoosh", "ui/purchase", "ui/coin_loop", "ui/click"}) library.clip(first);
  for (const assets::sounds::ClipEntry& e : assets::sounds::SoundLibrary::catalogue()) library.clip(e.name);
}

}  // namespace

void prefetchAudio() {
  WarmUp& w = warmUp();
  if (w.started) return;
  w.started = true;
  w.effects = std::async(std::launch::async, makeEffects);
  for (const std::string& name : assets::music::MusicLibrary::names()) musicFuture(name);
}

std::shared_ptr<eng::AudioClip> musicIfReady(const std::string& name) {
  const std::shared_future<Clip>& f = musicFuture(name);
  if (f.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
  return f.get();
}

bool musicPending(const std::string& name) {
  return musicFuture(name).wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

std::shared_ptr<eng::AudioClip> waitForMusic(const std::string& name) { return musicFuture(name).get(); }

void waitForWarmUp() {
  WarmUp& w = warmUp();
  if (w.effects.valid()) w.effects.wait();
  for (auto& [name, track] : w.music) track.wait();
}

}  // namespace audio

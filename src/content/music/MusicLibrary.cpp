/*
 * Songs are rendered to audio clips on first request and shared from then on. Both the blocking
 * request and the prefetch go through entry(), which keeps one shared future per name in tracks_,
 * so a song asked for twice is rendered once. The blocking path renders on the caller's thread,
 * the prefetch on a worker that the destructor waits for. The section list and the raw sample
 * render bypass that cache and compose the song anew.
 */
#include "content/music/MusicLibrary.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "content/music/Renderer.h"
#include "content/music/Tracks.h"
#include "platform/core/Log.h"

namespace content::music {
namespace {

using SongMaker = Song (*)();

SongMaker makerFor(const std::string& name) {
  if (name == "music/menu") return &menuSong;
  if (name == "music/1") return &driveSong;
  return nullptr;
}

std::string knownNames() {
  std::string out;
  for (const std::string& n : MusicLibrary::names()) out += (out.empty() ? "\"" : ", \"") + n + "\"";
  return out;
}

// Turns a std::exception or a failed clip into a logged null. The null becomes the future's value
// and stays in tracks_, so later requests for that name get null without another render.
std::shared_ptr<eng::AudioClip> build(const std::string& name, SongMaker maker) {
  try {
    const auto started = std::chrono::steady_clock::now();
    const Song song = maker();
    std::vector<float> samples = renderSong(song);
    std::string error;
    auto clip = eng::AudioClip::fromPcm(std::move(samples), 2, song.rate, name, &error);
    if (!clip) {
      eng::log::error("music: could not make the clip of \"" + name + "\": " + error);
      return nullptr;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[160];
    std::snprintf(line, sizeof line, "music: rendered \"%s\" (%.1f s of audio) in %.2f s", name.c_str(),
                  clip->length(), seconds);
    eng::log::info(line);
    return clip;
  } catch (const std::exception& e) {
    eng::log::error("music: could not render \"" + name + "\": " + e.what());
    return nullptr;
  }
}

}  // namespace

MusicLibrary& MusicLibrary::get() {
  static MusicLibrary library;
  return library;
}

MusicLibrary::~MusicLibrary() {
  for (auto& w : workers_) w.wait();
}

const std::vector<std::string>& MusicLibrary::names() {
  static const std::vector<std::string> list = {"music/menu", "music/1"};
  return list;
}

std::shared_future<MusicLibrary::Clip> MusicLibrary::entry(const std::string& name, bool background) {
  const SongMaker maker = makerFor(name);
  std::packaged_task<Clip()> task;
  std::shared_future<Clip> result;
  {
    // Lookup and insertion share one lock, so two threads asking for a new name cannot both create
    // a task.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tracks_.find(name);
    if (it != tracks_.end()) return it->second;
    task = std::packaged_task<Clip()>([name, maker] { return build(name, maker); });
    result = task.get_future().share();
    tracks_.emplace(name, result);
    if (background) {
      // The future from std::async must be kept: its destructor would block until the render
      // ended, here with the mutex held.
      workers_.push_back(std::async(std::launch::async, [t = std::move(task)]() mutable { t(); }));
      return result;
    }
  }
  // Render on the asking thread, outside the lock: other callers wait on the same future.
  task();
  return result;
}

std::shared_ptr<eng::AudioClip> MusicLibrary::track(const std::string& name) {
  if (!makerFor(name)) {
    eng::log::warn("music: no track named \"" + name + "\" (known: " + knownNames() + ")");
    return nullptr;
  }
  return entry(name, false).get();
}

void MusicLibrary::prefetch(const std::string& name) {
  if (!makerFor(name)) {
    eng::log::warn("music: cannot prefetch \"" + name + "\", no such track (known: " + knownNames() + ")");
    return;
  }
  // Dropping the returned future does not block, because it comes from the packaged task and not
  // from std::async.
  entry(name, true);
}

std::vector<MusicLibrary::SectionSpan> MusicLibrary::sections(const std::string& name) {
  const SongMaker maker = makerFor(name);
  if (!maker) return {};
  const Song song = maker();
  std::vector<SectionSpan> out;
  const double barSeconds = song.secondsPerBeat() * Song::kBeatsPerBar;
  // Bars become seconds: if a bar lasts 2 s, a section of 4 bars with firstBar 8 starts at 16 s
  // and lasts 8 s.
  for (const Section& s : song.sections) out.push_back({s.name, s.firstBar * barSeconds, s.bars * barSeconds});
  return out;
}

// An unknown name gives an empty vector and leaves *rate untouched; rate may be null.
std::vector<float> MusicLibrary::render(const std::string& name, int* rate) {
  const SongMaker maker = makerFor(name);
  if (!maker) return {};
  const Song song = maker();
  if (rate) *rate = song.rate;
  return renderSong(song);
}

}  // namespace content::music

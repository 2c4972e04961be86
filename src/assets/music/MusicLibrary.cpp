/*
 * Composes songs by name, renders them into audio clips and keeps one shared result per name. The
 * first request stores a future in the track map under the lock, then renders either on the asking
 * thread or on a worker; later requests wait on that same future. Failures become ordinary results
 * with a report, so they are kept as well and not retried. The static helpers compose afresh and
 * touch none of this shared state.
 */
#include "assets/music/MusicLibrary.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>

#include "assets/music/Renderer.h"
#include "assets/music/Tracks.h"
#include "platform/core/Log.h"

namespace assets::music {
namespace {

using SongMaker = Song (*)();

// This mapping and names() list the same tracks separately, so a new track has to be added to
// both.
SongMaker makerFor(const std::string& name) {
  if (name == "music/menu") return &menuSong;
  if (name == "music/1") return &driveSong;
  return nullptr;
}

std::string knownNames() {
  std::string out;
  for (const std::string& n : MusicLibrary::names())
    out += (out.empty() ? "\"" : ", \"") + n + "\"";
  return out;
}

// The song of a known name; nullopt (and a log line) when its composition is refused.
std::optional<Song> compose(const std::string& name) {
  // An unknown name returns without logging; only an exception from the composer is logged here.
  const SongMaker maker = makerFor(name);
  if (!maker) return std::nullopt;
  try {
    return maker();
  } catch (const std::exception& e) {
    eng::log::error("music: could not compose \"" + name + "\": " + e.what());
    return std::nullopt;
  }
}

}  // namespace

MusicLibrary& MusicLibrary::get() {
  static MusicLibrary library;
  return library;
}

MusicLibrary::~MusicLibrary() {
  // build() uses neither the map nor the mutex, so waiting here without the lock cannot deadlock.
  for (auto& w : workers_) w.wait();
}

const std::vector<std::string>& MusicLibrary::names() {
  // Never destroyed: the background renders may still read it while the process exits.
  static const std::vector<std::string>& list = *new std::vector<std::string>{"music/menu", "music/1"};
  return list;
}

// Precondition: the name is known, since the maker is called unchecked. Exceptions from composing
// or rendering are turned into a failed result, so waiting callers get a report instead of a
// rethrow.
MusicLibrary::Built MusicLibrary::build(const std::string& name) {
  Built out;
  try {
    const auto started = std::chrono::steady_clock::now();
    const Song song = makerFor(name)();
    std::vector<float> samples = renderSong(song);
    std::string error;
    out.clip = eng::AudioClip::fromPcm(std::move(samples), 2, song.rate, name, &error);
    if (!out.clip) {
      out.failed = true;
      out.report = "music: could not make the clip of \"" + name + "\": " + error;
      return out;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[160];
    std::snprintf(line, sizeof line, "music: rendered \"%s\" (%.1f s of audio) in %.2f s",
                  name.c_str(), out.clip->length(), seconds);
    out.report = line;
  } catch (const std::exception& e) {
    out.clip = nullptr;
    out.failed = true;
    out.report = "music: could not render \"" + name + "\": " + e.what();
  }
  return out;
}

std::shared_future<MusicLibrary::Built> MusicLibrary::entry(const std::string& name,
                                                            bool background) {
  std::packaged_task<Built()> task;
  std::shared_future<Built> result;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tracks_.find(name);
    if (it != tracks_.end()) return it->second.built;
    task = std::packaged_task<Built()>([name] { return build(name); });
    result = task.get_future().share();
    // Stored before the render begins, so a second caller finds the future and never starts a
    // duplicate.
    tracks_.emplace(name, Entry{result, false});
    if (background) {
      // The future must be kept: one from std::async blocks in its destructor, which would make
      // prefetching synchronous.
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
  // The reference stays valid after the temporary future is gone, because the map's copy owns the
  // same result and entries are never erased.
  const Built& built = entry(name, false).get();
  bool first = false;
  {
    // The flag is tested and set under the lock, so exactly one caller logs the report; the
    // logging itself happens after the lock is released.
    std::lock_guard<std::mutex> lock(mutex_);
    Entry& e = tracks_[name];
    first = !e.reported;
    e.reported = true;
  }
  if (first) {
    if (built.failed)
      eng::log::error(built.report);
    else
      eng::log::info(built.report);
  }
  return built.clip;
}

void MusicLibrary::prefetch(const std::string& name) {
  if (!makerFor(name)) {
    eng::log::warn("music: cannot prefetch \"" + name +
                   "\", no such track (known: " + knownNames() + ")");
    return;
  }
  entry(name, true);
}

std::vector<MusicLibrary::SectionSpan> MusicLibrary::sections(const std::string& name) {
  const std::optional<Song> song = compose(name);
  if (!song) return {};
  std::vector<SectionSpan> out;
  // Bars count from zero: with bars of 2 s, a section whose first bar is 8 starts at 16 s.
  const double barSeconds = song->secondsPerBeat() * Song::kBeatsPerBar;
  for (const Section& s : song->sections)
    out.push_back({s.name, s.firstBar * barSeconds, s.bars * barSeconds});
  return out;
}

std::vector<float> MusicLibrary::render(const std::string& name, int* rate) {
  const std::optional<Song> song = compose(name);
  if (!song) return {};
  // The rate is written only on success; for an empty result the caller's value is left untouched.
  if (rate) *rate = song->rate;
  return renderSong(*song);
}

}  // namespace assets::music

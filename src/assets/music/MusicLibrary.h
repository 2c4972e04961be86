// The game's music tracks as audio clips, rendered by our own sequencer.
//
// A track is rendered the first time it is asked for (about a second of work) and then kept
// and shared: every later request gets the same clip. prefetch() starts that work on a
// background thread, so a scene can ask for its music early and find it ready.
//
// Both tracks are stereo 16-bit clips that loop seamlessly: "music/1" at 44.1 kHz (67.5 s,
// 11.9 MB), "music/menu" at 32 kHz (64.6 s, 8.3 MB; its soft top end loses nothing there).
#pragma once

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace assets::music {

class MusicLibrary {
 public:
  // Where a section of a track starts and how long it lasts, in seconds.
  struct SectionSpan {
    std::string name;
    double start;
    double length;
  };

  // The process-wide library.
  static MusicLibrary& get();
  // A library of its own (tests); it renders its tracks again.
  MusicLibrary() = default;
  // Waits for renders still running in the background.
  ~MusicLibrary();
  MusicLibrary(const MusicLibrary&) = delete;
  MusicLibrary& operator=(const MusicLibrary&) = delete;

  // The names that track() knows: "music/menu", "music/1".
  static const std::vector<std::string>& names();
  // The clip of a track, rendered on first request; safe to call from several threads.
  // An unknown name gives nullptr and a log line listing the known ones.
  std::shared_ptr<eng::AudioClip> track(const std::string& name);
  // Starts rendering a track in the background (no effect when it is known already).
  void prefetch(const std::string& name);
  // The sections of a track's arrangement (no rendering needed); empty for an unknown name.
  static std::vector<SectionSpan> sections(const std::string& name);
  // Renders a track afresh, bypassing the cache: interleaved stereo floats, with its rate.
  // Empty for an unknown name.
  static std::vector<float> render(const std::string& name, int* rate = nullptr);

 private:
  using Clip = std::shared_ptr<eng::AudioClip>;
  // What a render gives: the clip (null on failure) and the line to log about it. The line
  // is logged by whoever collects the clip first, never from a background thread.
  struct Built {
    Clip clip;
    std::string report;
    bool failed = false;
  };
  struct Entry {
    std::shared_future<Built> built;
    bool reported = false;
  };
  // The render of a known name, started on first request (on this thread, or in the
  // background).
  std::shared_future<Built> entry(const std::string& name, bool background);
  static Built build(const std::string& name);

  std::mutex mutex_;
  std::map<std::string, Entry> tracks_;
  std::vector<std::future<void>> workers_;
};

}  // namespace assets::music

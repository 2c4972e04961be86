// The sound manager: saved volumes and their first-run defaults, the volume of every source,
// the random one-shots, the menu music kept across menu scenes, the fades around pausing, and
// what actually comes out of OpenAL Soft's wave driver.
//
// The menu scenes are replaced here by scenes that hold only the sound manager (and given
// back to the game's builders afterwards), so that the menu music is seen on its own.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioWarmUp.h"
#include "audio/CarSounds.h"
#include "audio/MenuMusic.h"
#include "audio/SoundManager.h"
#include "scenes/SoundManagerPrefab.h"
#include "car/CarMover.h"
#include "scenes/Content.h"
#include "assets/cars/CarDesign.h"
#include "scenes/CarPrefabs.h"
#include "assets/sounds/SoundLibrary.h"
#include "assets/traffic/TrafficCar.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/prefs/MemoryPrefStore.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Channel = SoundManager::Channel;

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kRunScene = "sm_test_run";
constexpr const char* kLoaderScene = "sm_test_loader";
constexpr char kChildVar[] = "REDLINE_SOUNDMANAGER_TEST_CHILD";

// A silent bank that remembers which clip each start played, and at what gain.
class RecordingBank final : public eng::SourceBank {
 public:
  struct Start {
    std::string clip;
    float gain;
    bool loop;
  };
  explicit RecordingBank(int n) : inner_(n) {}
  const char* name() const override { return "recording"; }
  bool silent() const override { return true; }
  int capacity() const override { return inner_.capacity(); }
  bool start(int s, const std::shared_ptr<eng::AudioClip>& c, const eng::SourceParams& p,
             double o) override {
    starts.push_back({c->name(), p.gain, p.loop});
    return inner_.start(s, c, p, o);
  }
  void apply(int s, const eng::SourceParams& p) override { inner_.apply(s, p); }
  void stop(int s) override { inner_.stop(s); }
  void pause(int s) override { inner_.pause(s); }
  void resume(int s) override { inner_.resume(s); }
  eng::SourceState state(int s) const override { return inner_.state(s); }
  double offset(int s) const override { return inner_.offset(s); }
  void setListener(const eng::ListenerParams&, float) override {}
  void advance(double dt) override { inner_.advance(dt); }
  std::size_t cachedClips() const override { return 0; }

  std::vector<Start> starts;

 private:
  eng::NullSourceBank inner_;
};

class SoundManagerTest : public ::testing::Test {
 protected:
  eng::MemoryPrefStore prefs;
  RecordingBank* bank = nullptr;
  std::unique_ptr<eng::Engine> engine;

  void SetUp() override {
    resetGameRegistry();
    eng::Prefs::set(&prefs);
    auto owned = std::make_unique<RecordingBank>(eng::audio::kDefaultSources);
    bank = owned.get();
    eng::Audio::use(std::make_unique<eng::AudioDevice>(std::move(owned)));
    SoundManager::soundVolume = 1.0f;
    SoundManager::musicVolume = 1.0f;
    eng::Random::seed(11);
    auto justSound = [](eng::Scene& s) { scenes::addSoundManager(s); };
    for (const char* menu : {SceneNames::MAIN_MENU, SceneNames::GARAGE, SceneNames::MODE_SELECT})
      eng::Scene::registerScene(menu, justSound);
    eng::Scene::registerScene(kRunScene, justSound);
    eng::Scene::registerScene(kLoaderScene, [](eng::Scene&) {});
    engine = std::make_unique<eng::Engine>();
  }

  void TearDown() override {
    engine.reset();
    eng::Audio::shutdown();
    eng::Prefs::set(nullptr);
    scenes::registerFlowScenes();  // the real menus again
    resetGameRegistry();
  }

  // Loads the scene and runs its first frame; its sound manager, if it has one.
  SoundManager* load(const std::string& name) {
    EXPECT_TRUE(engine->scene().loadNow(name));
    frames(1);
    eng::GameObject* o = engine->scene().find("SoundManager");
    return o ? o->get<SoundManager>() : nullptr;
  }

  // Frames of the game with the audio device fed the same (real) time.
  void frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) {
      engine->frame(dt);
      eng::Audio::update(dt);
    }
  }

  // Names of the clips started since the last call.
  std::vector<std::string> takeStarts() {
    std::vector<std::string> out;
    for (const auto& s : bank->starts) out.push_back(s.clip);
    bank->starts.clear();
    return out;
  }

  // The run's music rendered and faded in (the render runs in the background; the test
  // waits for it outside the frames).
  void waitForRunMusic(SoundManager& sm) {
    ASSERT_TRUE(audio::waitForMusic("music/1"));
    for (int i = 0; i < 600 && sm.fadingIn; ++i) frames(1);
    ASSERT_FALSE(sm.fadingIn) << "the run's music never finished fading in";
  }
};

// ==== Saved volumes =============================================================================

TEST_F(SoundManagerTest, FirstStartStoresBothVolumesAtThreeQuartersAndLaterStartsUseTheSaved) {
  SoundManager* first = load(kRunScene);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(Saver::getPlayedOnce());
  EXPECT_FLOAT_EQ(Saver::getSoundVolume(), 0.75f);
  EXPECT_FLOAT_EQ(Saver::getMusicVolume(), 0.75f);
  EXPECT_FLOAT_EQ(SoundManager::soundVolume, 0.75f);
  EXPECT_FLOAT_EQ(SoundManager::musicVolume, 0.75f);
  EXPECT_FLOAT_EQ(first->audioCrash->volume(), 0.75f) << "the saved volume reaches the sources";

  // Later starts take what the player chose, a muted sound included, and store nothing.
  Saver::setSoundVolume(0.0f);
  Saver::setMusicVolume(0.6f);
  SoundManager* later = load(kRunScene);
  ASSERT_NE(later, nullptr);
  EXPECT_FLOAT_EQ(SoundManager::soundVolume, 0.0f);
  EXPECT_FLOAT_EQ(SoundManager::musicVolume, 0.6f);
  EXPECT_FLOAT_EQ(Saver::getSoundVolume(), 0.0f);
  EXPECT_FLOAT_EQ(Saver::getMusicVolume(), 0.6f);
  EXPECT_FLOAT_EQ(later->audioHits->volume(), 0.0f);
}

// ==== The volume of every source ==================================================================

TEST_F(SoundManagerTest, EverySourceGetsItsCoefficientOfTheUserVolumes) {
  GameStateManager.selectedLevel = Level::RAINY;  // so that the rain is there too
  SoundManager* sm = load(kRunScene);
  ASSERT_NE(sm, nullptr);
  ASSERT_NE(sm->audioRain, nullptr);
  // A traffic ambulance's siren joins the settings.
  auto* siren = engine->scene().create("ambulance_siren")->add<eng::AudioSource>();
  siren->setPlayOnAwake(false);
  sm->setAudioAmbulanceSiren(siren);
  sm->setCarEngineVolume(0.6f, false);

  struct Row {
    Channel channel;
    const char* name;
    float loud;   // sound 1, music 1
    float quiet;  // sound 0.5, music 0
  };
  const Row rows[] = {
      {Channel::OurAmbulanceSiren, "own siren", 0.7f, 0.35f},
      {Channel::AmbulanceSiren, "ambulance siren", 1.28f, 0.64f},
      {Channel::CarHorn, "horn", 0.78f, 0.39f},
      {Channel::CarEngine, "engine (loudness 0.6)", 0.66f, 0.33f},
      {Channel::AICarEngine, "opponent engine", 1.25f, 0.625f},
      {Channel::Crash, "crash", 1.0f, 0.5f},
      {Channel::Horns, "traffic horns", 0.9f, 0.45f},
      {Channel::Hits, "hits", 0.7f, 0.35f},
      {Channel::Skid, "skid", 0.9f, 0.45f},
      {Channel::PurchaseSuccess, "purchase", 0.35f, 0.175f},
      {Channel::GUIFuuyt, "whoosh", 0.2f, 0.1f},
      {Channel::GUICoin, "coin", 1.0f, 0.5f},
      {Channel::TrafficPass, "pass", 1.0f, 0.5f},
      {Channel::BackFire, "backfire", 0.5f, 0.25f},
      {Channel::BlowOff, "blow-off", 0.28f, 0.06f},
      {Channel::PoliceRadio, "police radio", 1.0f, 0.5f},
      {Channel::Thunder, "thunder", 1.25f, 0.625f},
      {Channel::Rain, "rain", 1.0f, 0.5f},
      {Channel::MainMenuMusic, "menu music", 0.75f, 0.0f},
      {Channel::InGameMusic, "run music", 0.35f, 0.0f},
  };
  static_assert(std::size(rows) == SoundManager::CHANNEL_COUNT, "a row per channel");
  for (const bool loud : {true, false}) {
    // Music first: the blow-off takes the music volume at the time the sound volume is set.
    sm->setMusicVolume(loud ? 1.0f : 0.0f);
    sm->setSoundVolume(loud ? 1.0f : 0.5f);
    for (const Row& r : rows) {
      const float want = loud ? r.loud : r.quiet;
      EXPECT_NEAR(sm->volumeFor(r.channel), want, 1e-5f) << r.name << (loud ? " loud" : " quiet");
      // What the source is given; a source stops at 1.
      if (eng::AudioSource* s = sm->source(r.channel))
        EXPECT_NEAR(s->volume(), std::min(want, 1.0f), 1e-5f) << r.name << (loud ? " loud" : " quiet");
      else
        EXPECT_EQ(r.channel, Channel::MainMenuMusic) << r.name << " has no source in a run";
    }
  }

  // The menu music is the menus' own.
  SoundManager* menu = load(SceneNames::MAIN_MENU);
  ASSERT_NE(menu, nullptr);
  menu->setMusicVolume(1.0f);
  ASSERT_NE(menu->source(Channel::MainMenuMusic), nullptr);
  EXPECT_FLOAT_EQ(menu->source(Channel::MainMenuMusic)->volume(), 0.75f);
  EXPECT_EQ(menu->audioCarEngine, nullptr) << "no car in a menu";
}

// A traffic siren that comes without a clip gets the wail, or the yelp on a police car.
TEST_F(SoundManagerTest, TrafficSirensGetTheWailOrOnAPoliceCarTheYelp) {
  SoundManager* sm = load(kRunScene);
  ASSERT_NE(sm, nullptr);
  for (const bool police : {false, true}) {
    eng::GameObject* car = engine->scene().create(police ? "police" : "ambulance");
    car->add<assets::traffic::TrafficCarData>()->carSpec.isPolice = police;
    auto* siren = engine->scene().create("siren", car)->add<eng::AudioSource>();
    siren->setPlayOnAwake(false);
    sm->setAudioAmbulanceSiren(siren);
    ASSERT_NE(siren->clip(), nullptr);
    EXPECT_EQ(siren->clip()->name(), police ? "siren/police" : "siren/ambulance");
    EXPECT_TRUE(siren->loop());
  }
}

// ==== Random one-shots ==============================================================================

TEST_F(SoundManagerTest, EachOneShotDrawsFromItsOwnClipsOnly) {
  SoundManager* sm = load(kRunScene);
  ASSERT_NE(sm, nullptr);
  takeStarts();
  struct Case {
    const char* name;
    std::function<void(SoundManager&)> play;
    std::set<std::string> clips;  // every one of them, and nothing else, over many draws
  };
  const Case cases[] = {
      {"horn type 0", [](SoundManager& m) { m.playRandomHornType(0); }, {}},
      {"horn type 4", [](SoundManager& m) { m.playRandomHornType(4); }, {}},
      {"horn type -1", [](SoundManager& m) { m.playRandomHornType(-1); }, {}},
      {"car horn", [](SoundManager& m) { m.playRandomHornType(1); }, {"horn/car/1", "horn/car/2"}},
      {"minibus horn", [](SoundManager& m) { m.playRandomHornType(2); }, {"horn/minibus/1", "horn/minibus/2"}},
      {"truck horn", [](SoundManager& m) { m.playRandomHornType(3); }, {"horn/truck/1", "horn/truck/2"}},
      {"launch skid", [](SoundManager& m) { m.playLaunchSkidAudio(); }, {"skid/1", "skid/2"}},
      {"skid", [](SoundManager& m) { m.playSkidAudio(); }, {"skid/1", "skid/2", "skid/3"}},
      {"crash", [](SoundManager& m) { m.playCrashAudio(40.0f); }, {"crash/1", "crash/2", "crash/3"}},
      {"hit", [](SoundManager& m) { m.playRandomHit(); }, {"hit/1", "hit/2", "hit/3", "hit/4"}},
      {"pass", [](SoundManager& m) { m.playTrafficPass(); }, {"pass/1", "pass/2", "pass/3"}},
      {"radio", [](SoundManager& m) { m.playRandomPoliceRadio(); }, {"radio/1", "radio/2", "radio/3", "radio/4"}},
      {"thunder", [](SoundManager& m) { m.playRandomThunder(); }, {"thunder/1", "thunder/2", "thunder/3"}},
      {"blow-off", [](SoundManager& m) { m.playBlowOff(); }, {"blowoff"}},
      {"backfire", [](SoundManager& m) { m.playBackFire(); }, {"backfire"}},
  };
  for (const Case& c : cases) {
    std::set<std::string> heard;
    int played = 0;
    for (int i = 0; i < 120; ++i) {
      c.play(*sm);
      // Long enough for any one-shot to end, so that the pool never runs out.
      eng::Audio::update(10.0);
      for (const std::string& clip : takeStarts()) {
        heard.insert(clip);
        ++played;
      }
    }
    EXPECT_EQ(heard, c.clips) << c.name;
    EXPECT_EQ(played, c.clips.empty() ? 0 : 120) << c.name << ": one sound per call";
  }
}

// The blow-off is heard louder when the music is up: 0.12 at music 0, 0.28 at music 1.
TEST_F(SoundManagerTest, BlowOffLoudnessFollowsBothVolumes) {
  SoundManager* sm = load(kRunScene);
  ASSERT_NE(sm, nullptr);
  for (const auto& [music, gain] : {std::pair{0.0f, 0.12f}, std::pair{1.0f, 0.28f}}) {
    sm->setMusicVolume(music);
    sm->setSoundVolume(1.0f);
    bank->starts.clear();
    sm->playBlowOff();
    ASSERT_EQ(bank->starts.size(), 1u);
    EXPECT_NEAR(bank->starts[0].gain, gain, 1e-5f) << "music " << music;
  }
}

// ==== Menu music ====================================================================================

TEST_F(SoundManagerTest, MenuMusicPlaysOnThroughTheMenusAndARunTakesItAway) {
  Saver::setPlayedOnce(true);
  Saver::setMusicVolume(0.8f);
  Saver::setSoundVolume(0.8f);
  ASSERT_TRUE(audio::waitForMusic(MenuMusic::TRACK));

  load(SceneNames::MAIN_MENU);
  eng::GameObject* music = eng::GameObject::find(MenuMusic::OBJECT_NAME);
  ASSERT_NE(music, nullptr);
  eng::Weak<eng::GameObject> kept(music);
  auto* source = music->get<eng::AudioSource>();
  ASSERT_NE(source, nullptr);
  frames(2);
  ASSERT_TRUE(source->isPlaying());
  EXPECT_EQ(source->clip()->name(), MenuMusic::TRACK);
  EXPECT_TRUE(source->loop());
  EXPECT_FLOAT_EQ(source->volume(), 0.8f * 0.75f);

  // Garage, mode select, the loading scene, the garage again: one object, one play, going on.
  double heardSoFar = source->time();
  for (const char* next : {SceneNames::GARAGE, SceneNames::MODE_SELECT, kLoaderScene, SceneNames::GARAGE}) {
    load(next);
    frames(30);
    ASSERT_TRUE(kept) << "lost at " << next;
    EXPECT_EQ(eng::GameObject::find(MenuMusic::OBJECT_NAME), kept.get()) << next;
    EXPECT_TRUE(source->isPlaying()) << next;
    EXPECT_GT(source->time(), heardSoFar + 0.4) << "restarted at " << next;
    heardSoFar = source->time();
  }
  int menuTrackStarts = 0;
  for (const auto& s : bank->starts) menuTrackStarts += s.clip == MenuMusic::TRACK;
  EXPECT_EQ(menuTrackStarts, 1);

  // A run: its controller fades the menu music out over 2 s and it is gone; the run's own
  // music comes in.
  SoundManager* run = load(kRunScene);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(GameStateManager.lastPlayedMusicNo, 1);
  ASSERT_TRUE(kept) << "the run itself leaves the menu music to its controller";
  run->fadeoutAndDestroy(2.0f, source);
  frames(60);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(run->fadingOut);
  // Down by 1/2 of full scale each second.
  EXPECT_NEAR(source->volume(), 0.6f - 0.5f, 0.03f) << "after 1 s";
  frames(15);
  EXPECT_FALSE(kept) << "the menu music object was not destroyed";
  EXPECT_FALSE(run->fadingOut);
  waitForRunMusic(*run);
  EXPECT_EQ(run->audioSourceInGameMusic->clip()->name(), "music/1");
  EXPECT_TRUE(run->audioSourceInGameMusic->isPlaying());
  EXPECT_NEAR(run->audioSourceInGameMusic->volume(), 0.8f * 0.35f, 1e-5f);

  // The next menu makes a new one.
  load(SceneNames::MAIN_MENU);
  frames(2);
  eng::GameObject* again = eng::GameObject::find(MenuMusic::OBJECT_NAME);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->get<eng::AudioSource>()->isPlaying());
}

// A track that cannot be made leaves the menus silent, says why, and is not asked for again.
TEST_F(SoundManagerTest, AMenuTrackThatCannotBeMadeLeavesTheMenusSilentWithAMessage) {
  std::mutex linesMutex;  // the music library may report from its render thread
  std::vector<std::string> lines;
  eng::log::Sink previous = eng::log::setSink([&](eng::log::Level, const std::string& line) {
    std::lock_guard<std::mutex> lock(linesMutex);
    lines.push_back(line);
  });
  load(kLoaderScene);
  eng::AudioSource* source = MenuMusic::findOrCreate(engine->scene());
  auto* music = source->gameObject().get<MenuMusic>();
  ASSERT_NE(music, nullptr);
  // A name of its own each time: a name is asked for once per process.
  static int attempt = 0;
  const std::string name = "music/none" + std::to_string(++attempt);
  music->track = name;
  EXPECT_EQ(audio::waitForMusic(name), nullptr);
  frames(3);
  eng::log::setSink(std::move(previous));
  EXPECT_FALSE(music->waitingForTrack());
  EXPECT_FALSE(music->source->isPlaying());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"" + name + "\""), std::string::npos) << lines[0];
}

// ==== Fades around pausing ==========================================================================

// Pausing stops the game clock (time scale 1e-8): the music fades, which run in real time,
// still finish; the engine's, in game time, wait for the game to go on.
TEST_F(SoundManagerTest, MusicFadesRunInRealTimeWhileTheOtherFadesWaitForTheGame) {
  GameStateManager.gameMode = GameMode::POLICE;
  GameStateManager.selectedLevel = Level::RAINY;
  SoundManager* sm = load(kRunScene);
  ASSERT_NE(sm, nullptr);
  const auto& lib = assets::sounds::SoundLibrary::get();
  sm->setCarHornSound(lib.clip("horn/car/1"));
  for (const bool ai : {false, true}) {
    sm->setCarEngineSound(lib.clip("engine/v8"), ai);
    sm->setCarEngineVolume(0.5f, ai);
    sm->playCarEngine(ai);
  }
  eng::AudioSource* engineSrc = sm->audioCarEngine;
  eng::AudioSource* aiSrc = sm->audioAICarEngine.get();
  eng::AudioSource* musicSrc = sm->audioSourceInGameMusic;
  waitForRunMusic(*sm);
  frames(100);  // the rain has faded in
  const float engineVolume = 0.75f * 0.5f * 1.1f;
  const float musicVolume = 0.75f * 0.35f;
  ASSERT_NEAR(engineSrc->volume(), engineVolume, 1e-5f);
  ASSERT_NEAR(musicSrc->volume(), musicVolume, 1e-5f);
  ASSERT_NEAR(sm->audioRain->volume(), 0.75f, 1e-5f);
  sm->playCarHorn();

  // Paused: the music is gone and paused, the rest untouched.
  eng::Time::setTimeScale(eng::Time::kPausedScale);
  sm->fadeOutAll(0.35f);
  frames(30);
  EXPECT_FLOAT_EQ(musicSrc->volume(), 0.0f);
  EXPECT_FALSE(musicSrc->isPlaying());
  const double pausedAt = musicSrc->time();
  EXPECT_NEAR(engineSrc->volume(), engineVolume, 1e-5f) << "a game-time fade moved while paused";
  EXPECT_TRUE(engineSrc->isPlaying());

  // The game goes on: the engines, horn and rain fade and stop.
  eng::Time::setTimeScale(1.0f);
  frames(30);
  for (eng::AudioSource* s : {engineSrc, aiSrc, sm->audioCarHorn, sm->audioRain}) {
    EXPECT_FLOAT_EQ(s->volume(), 0.0f) << s->gameObject().name();
    EXPECT_FALSE(s->isPlaying()) << s->gameObject().name();
  }

  // Paused again, the music comes back where it was; the engine waits.
  eng::Time::setTimeScale(eng::Time::kPausedScale);
  sm->fadeInAll(0.35f);
  frames(30);
  EXPECT_NEAR(musicSrc->volume(), musicVolume, 1e-5f);
  EXPECT_TRUE(musicSrc->isPlaying());
  // Resumed when its fade ended, 0.35 s into the half second.
  EXPECT_GT(musicSrc->time(), pausedAt + 0.1) << "not resumed";
  EXPECT_LT(musicSrc->time(), pausedAt + 0.2) << "restarted, or resumed before its fade ended";
  EXPECT_TRUE(engineSrc->isPlaying());
  EXPECT_NEAR(engineSrc->volume(), 0.0f, 1e-6f) << "a game-time fade moved while paused";

  eng::Time::setTimeScale(1.0f);
  frames(30);
  EXPECT_NEAR(engineSrc->volume(), engineVolume, 1e-5f);
  EXPECT_NEAR(aiSrc->volume(), 0.75f * 1.25f, 1e-5f);
  EXPECT_NEAR(sm->audioCarHorn->volume(), 0.75f * 0.78f, 1e-5f);
  EXPECT_FALSE(sm->audioCarHorn->isPlaying()) << "the horn is only made loud again, not sounded";
  EXPECT_TRUE(sm->audioRain->isPlaying());

  // A crash takes the car's own sounds away, not the rain; a reset brings the engine back.
  sm->fadeOutCarSounds(0.8f);
  frames(60);
  EXPECT_FALSE(engineSrc->isPlaying());
  EXPECT_TRUE(sm->audioRain->isPlaying());
  sm->resetCarEngineSound(false);
  frames(60);
  EXPECT_TRUE(engineSrc->isPlaying());
  EXPECT_NEAR(engineSrc->volume(), engineVolume, 1e-5f);

  // Going to the background stops everything but leaves the music to stopMusic.
  sm->stopAllSounds();
  for (eng::AudioSource* s : {engineSrc, aiSrc, sm->audioRain}) EXPECT_FALSE(s->isPlaying()) << s->gameObject().name();
  EXPECT_TRUE(musicSrc->isPlaying());
  sm->stopMusic();
  EXPECT_FALSE(musicSrc->isPlaying());
}

// ==== Every car has an engine of its kind ===========================================================

TEST_F(SoundManagerTest, EveryPlayerCarGetsAnEngineAndHornThatExist) {
  using assets::cars::BodyStyle;
  struct Kind {
    BodyStyle style;
    const char* engine;
  };
  for (const Kind& k : {Kind{BodyStyle::Hatchback, "engine/small4"}, Kind{BodyStyle::Coupe, "engine/sporty"},
                        Kind{BodyStyle::Supercar, "engine/sporty"}, Kind{BodyStyle::Muscle, "engine/v8"},
                        Kind{BodyStyle::Pickup, "engine/v8"}, Kind{BodyStyle::Van, "engine/diesel"}})
    EXPECT_STREQ(audio::engineClipFor(k.style), k.engine);

  scenes::registerAll();
  std::set<std::string> engines;
  for (const assets::cars::CarDesign& d : assets::cars::allDesigns()) {
    ASSERT_TRUE(assets::sounds::SoundLibrary::has(audio::engineClipFor(d.style))) << d.key;
    ASSERT_TRUE(assets::sounds::SoundLibrary::has(audio::hornClipFor(d.style))) << d.key;
    engines.insert(audio::engineClipFor(d.style));
  }
  EXPECT_GE(engines.size(), 3u) << "the garage should not sound all alike";

  // Built from its template, the car carries them.
  const assets::cars::CarDesign* daily = assets::cars::findDesign(assets::cars::DAILY_CAR_KEY);
  ASSERT_NE(daily, nullptr);
  eng::GameObject* car = scenes::cars::buildCar(engine->scene(), *daily);
  auto* mover = car->getInChildren<CarMover>(true);
  ASSERT_NE(mover, nullptr);
  ASSERT_NE(mover->engineSound, nullptr);
  ASSERT_NE(mover->hornSound, nullptr);
  EXPECT_EQ(mover->engineSound->name(), audio::engineClipFor(daily->style));
  EXPECT_EQ(mover->hornSound->name(), audio::hornClipFor(daily->style));
}

// ==== What is heard =================================================================================

const char* childDir() { return std::getenv(kChildVar); }

// Runs the current test again in a child process with the given environment (OpenAL Soft reads
// its driver settings once per process); its exit status, or -1.
int runInChild(const fs::path& dir, const std::vector<std::string>& env) {
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string s = *e;
    if (s.rfind("GTEST_", 0) == 0 || s.rfind("ALSOFT_", 0) == 0 || s.rfind(kChildVar, 0) == 0) continue;
    vars.push_back(s);
  }
  vars.insert(vars.end(), env.begin(), env.end());
  vars.push_back(std::string(kChildVar) + "=" + dir.string());
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::vector<std::string> args = {"/proc/self/exe",
                                   std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name()};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "redline-sound-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// Loudness and pitch of a written file (left channel, over its audible stretch).
struct Heard {
  double rms = 0;
  double crossingsPerSecond = 0;  // rising zero crossings: follows the pitch of any sound
};

Heard listen(const eng::AudioClip& out) {
  constexpr float kAudible = 16.0f / 32768.0f;
  const std::size_t n = out.frames();
  std::size_t first = n, last = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (std::fabs(out.sample(i, 0)) > kAudible) {
      first = std::min(first, i);
      last = i;
    }
  Heard h;
  if (first >= last) return h;
  double sum = 0;
  int crossings = 0;
  for (std::size_t i = first; i <= last; ++i) {
    const float x = out.sample(i, 0);
    sum += static_cast<double>(x) * x;
    if (i > first && out.sample(i - 1, 0) < 0.0f && x >= 0.0f) ++crossings;
  }
  const double seconds = static_cast<double>(last - first + 1) / out.sampleRate();
  h.rms = std::sqrt(sum / static_cast<double>(last - first + 1));
  h.crossingsPerSecond = crossings / seconds;
  return h;
}

// Through OpenAL Soft's wave driver, a run's engine at low and at high rpm: the file is not
// silent and the engine sounds higher when the rpm is up.
TEST_F(SoundManagerTest, WaveDriverHearsTheEngineRiseWithTheRpm) {
  constexpr float kMaxRpm = 3000.0f;
  if (const char* dir = childDir()) {
    Saver::setPlayedOnce(true);
    Saver::setSoundVolume(1.0f);
    Saver::setMusicVolume(0.0f);  // the engine alone
    for (const auto& [file, rpm] : {std::pair{"low.wav", 800.0f}, std::pair{"high.wav", 2800.0f}}) {
      eng::AudioDevice& device = eng::Audio::open();
      ASSERT_FALSE(device.silent()) << "the wave driver did not open: " << device.backendName();
      SoundManager* sm = load(kRunScene);
      ASSERT_NE(sm, nullptr);
      sm->setCarEngineSound(assets::sounds::SoundLibrary::get().clip("engine/v8"), false);
      sm->setCarEngineVolume(0.8f, false);
      sm->setCarEnginePitch(1.0f + rpm / kMaxRpm, false);  // what the car gives every step
      sm->playCarEngine(false);
      // The driver mixes on its own clock.
      for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        frames(1, 0.01);
      }
      EXPECT_TRUE(sm->audioCarEngine->isPlaying());
      sm->stopAllSounds();
      engine->scene().loadNow(kLoaderScene);
      eng::Audio::shutdown();  // finishes the file
      fs::rename(fs::path(dir) / "out.wav", fs::path(dir) / file);
    }
    return;
  }
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const fs::path conf = dir.path / "alsoft.conf";
  std::ofstream(conf) << "[wave]\nfile=" << (dir.path / "out.wav").string() << "\n";
  ASSERT_EQ(runInChild(dir.path, {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + conf.string()}), 0);

  std::string error;
  auto low = eng::AudioClip::fromWav(dir.path / "low.wav", &error);
  ASSERT_TRUE(low) << error;
  auto high = eng::AudioClip::fromWav(dir.path / "high.wav", &error);
  ASSERT_TRUE(high) << error;
  const Heard l = listen(*low), h = listen(*high);
  EXPECT_GT(l.rms, 0.02) << "the engine was not heard";
  EXPECT_GT(h.rms, 0.02) << "the engine was not heard";
  // Pitch 1.27 against 1.93: the same sound played 1.53 times faster.
  const double ratio = h.crossingsPerSecond / l.crossingsPerSecond;
  EXPECT_GT(ratio, 1.3) << l.crossingsPerSecond << " vs " << h.crossingsPerSecond;
  EXPECT_LT(ratio, 1.8) << l.crossingsPerSecond << " vs " << h.crossingsPerSecond;
}

}  // namespace

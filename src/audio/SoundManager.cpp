/*
 * Turns the saved user volumes, the kind of scene and the calls of the game into volume, clip and
 * play commands on a set of audio sources. Loudness goes through volumeFor, and source() pairs the
 * same channels with their sources, so a volume change can walk over all of them. On awake the
 * volumes are loaded first, then either the shared menu music is picked up or the scene's own
 * music fades in through a coroutine. Other fades are mostly tweens on the source's object;
 * starting, resetting or silencing one first cancels what runs there, so that two fades don't
 * fight over one volume. Optional sources are checked for null before use.
 */
#include "audio/SoundManager.h"

#include <algorithm>

#include "audio/AudioWarmUp.h"
#include "audio/MenuMusic.h"
#include "assets/traffic/TrafficCar.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"


// ---- Volumes -----------------------------------------------------------------------------

float SoundManager::volumeFor(Channel c) const {
  // Example with both user volumes at 0.75: a car engine with base loudness 0.5 gets 0.75 x 0.5 x
  // 1.1 = 0.4125, and the blow-off gets 0.75 x (0.75 x 0.16 + 0.12) = 0.18.
  const float v = soundVolume;
  switch (c) {
    case Channel::OurAmbulanceSiren: return v * OUR_SIREN_VOLUME_KATSAYISI;
    case Channel::AmbulanceSiren: return v * SIREN_VOLUME_KATSAYISI;
    case Channel::CarHorn: return v * HORN_VOLUME_KATYASISI;
    case Channel::CarEngine: return v * baseEngineVolume * ENGINE_VOLUME_KATYASISI;
    case Channel::AICarEngine: return v * AI_ENGINE_VOLUME_KATYASISI;
    case Channel::Crash: return v;
    case Channel::Horns: return v * 0.9f;
    case Channel::Hits: return v * 0.7f;
    case Channel::Skid: return v * 0.9f;
    case Channel::PurchaseSuccess: return v * 0.35f;
    case Channel::GUIFuuyt: return v * 0.2f;
    case Channel::GUICoin: return v;
    case Channel::TrafficPass: return v;
    case Channel::BackFire: return v * 0.5f;
    // The blow-off rides on the music too: louder when the music would cover it.
    case Channel::BlowOff: return v * (musicVolume * 0.16f + 0.12f);
    case Channel::PoliceRadio: return v;
    case Channel::Thunder: return v * THUNDER_VOLUME_KATSAYISI;
    case Channel::Rain: return v;
    case Channel::MainMenuMusic: return musicVolume * MENU_MUSIC_VOLUME_KATSAYISI;
    case Channel::InGameMusic: return musicVolume * MUSIC_VOLUME_KATSAYISI;
  }
  // The switch has no default label, so a compiler can warn when a new Channel has no case; this
  // line only serves values outside the enum.
  return v;
}

// Must stay in step with volumeFor: the volume setters combine the two by channel. The weakly held
// sources are looked up at each call, because their objects can go away before this manager does.
eng::AudioSource* SoundManager::source(Channel c) const {
  switch (c) {
    case Channel::OurAmbulanceSiren: return audioOurAmbulanceSiren;
    case Channel::AmbulanceSiren: return audioAmbulanceSiren.get();
    case Channel::CarHorn: return audioCarHorn;
    case Channel::CarEngine: return audioCarEngine;
    case Channel::AICarEngine: return audioAICarEngine.get();
    case Channel::Crash: return audioCrash;
    case Channel::Horns: return audioHorns;
    case Channel::Hits: return audioHits;
    case Channel::Skid: return audioSkid;
    case Channel::PurchaseSuccess: return audioPurchaseSuccess;
    case Channel::GUIFuuyt: return audioGUIFuuyt;
    case Channel::GUICoin: return audioGUICoin;
    case Channel::TrafficPass: return audioTrafficPass;
    case Channel::BackFire: return audioBackFire;
    case Channel::BlowOff: return audioBlowOff;
    case Channel::PoliceRadio: return audioPoliceRadio;
    case Channel::Thunder: return audioThunder;
    case Channel::Rain: return audioRain;
    case Channel::MainMenuMusic: return audioSourceMainMenuMusic.get();
    case Channel::InGameMusic: return audioSourceInGameMusic;
  }
  return nullptr;
}

void SoundManager::setSoundVolume(float v) {
  soundVolume = v;
  // Walks the enum by number, which relies on its values running from 0 without gaps and on
  // InGameMusic staying the last one, since CHANNEL_COUNT is derived from it.
  for (int i = 0; i < CHANNEL_COUNT; ++i) {
    const auto c = static_cast<Channel>(i);
    // The music channels depend on musicVolume alone, and writing them here would cut into a music
    // fade for nothing.
    if (c == Channel::MainMenuMusic || c == Channel::InGameMusic) continue;
    if (eng::AudioSource* s = source(c)) s->setVolume(volumeFor(c));
  }
}

void SoundManager::setMusicVolume(float v) {
  musicVolume = v;
  for (Channel c : {Channel::MainMenuMusic, Channel::InGameMusic})
    if (eng::AudioSource* s = source(c)) s->setVolume(volumeFor(c));
}

// ---- Lifecycle -----------------------------------------------------------------------------

bool SoundManager::isMenuScene(const std::string& sceneName) {
  // The garage opened at a given car is the garage too: it keeps the menu music going.
  return sceneName == SceneNames::MAIN_MENU || sceneName == SceneNames::GARAGE ||
         sceneName == SceneNames::GARAGE_AT_CAR || sceneName == SceneNames::MODE_SELECT;
}

void SoundManager::awake() {
  // The defaults are stored before the volumes are read, so a first run takes the same path below
  // as any later one.
  if (!Saver::getPlayedOnce()) {
    Saver::setMusicVolume(FIRST_RUN_VOLUME);
    Saver::setSoundVolume(FIRST_RUN_VOLUME);
    Saver::setPlayedOnce(true);
  }
  // Both values are loaded before either setter runs, because setSoundVolume already reads
  // musicVolume for the blow-off channel.
  musicVolume = Saver::getMusicVolume();
  soundVolume = Saver::getSoundVolume();
  setSoundVolume(soundVolume);
  setMusicVolume(musicVolume);

  if (isMenuScene(scene().name())) {
    startMenuMusic();
    return;
  }
  startInGameMusic();
  if (GameStateManager.selectedLevel == Level::RAINY && audioRain) {
    // From silence, so that the rain comes in gently with the scene.
    audioRain->setVolume(0.0f);
    audioRain->play();
    // The tween starts from the source's current volume, so the zero has to be set before this
    // call and after setSoundVolume, which has just given the rain its full level. The target
    // equals volumeFor(Channel::Rain), whose coefficient is 1.
    tweenVolume(audioRain, soundVolume, RAIN_FADE_IN_TIME, false);
  }
}

void SoundManager::startMenuMusic() {
  // Has to be asked before findOrCreate, after which the object exists in either case.
  const bool existed = scene().find(MenuMusic::OBJECT_NAME) != nullptr;
  audioSourceMainMenuMusic = MenuMusic::findOrCreate(scene());
  // A menu music kept from the last menu plays on untouched; a new one gets its volume (and
  // starts as soon as its track is rendered).
  if (!existed) setMusicVolume(musicVolume);
}

void SoundManager::startInGameMusic() {
  // Music that is already playing is left alone, so a second call doesn't start it over.
  if (!audioSourceInGameMusic || audioSourceInGameMusic->isPlaying()) return;
  GameStateManager.lastPlayedMusicNo = IN_GAME_MUSIC_NO;
  startRoutine(fadeInMusic("music/" + std::to_string(IN_GAME_MUSIC_NO),
                           MUSIC_FADE_IN_TIME));
}

// The track name is taken by value: the coroutine goes on after startInGameMusic has returned,
// when a reference to the temporary string built there would dangle.
eng::Routine SoundManager::fadeInMusic(std::string track, float seconds) {
  eng::AudioSource* s = audioSourceInGameMusic;
  fadingIn = true;
  // The track renders in the background; the scene goes on meanwhile.
  while (audio::musicPending(track)) co_await eng::nextFrame();
  std::shared_ptr<eng::AudioClip> clip = audio::musicIfReady(track);
  if (!clip) {  // the music library has said why
    fadingIn = false;
    co_return;
  }
  s->setClip(std::move(clip));
  // The target is worked out once, when the clip is ready, so it includes volume changes made
  // while the track was still rendering.
  const float target = volumeFor(Channel::InGameMusic);
  float v = 0.0f;
  s->setVolume(v);
  s->play();
  while (v < target) {
    co_await eng::nextFrame();
    // The step is sized for a sweep from 0 to 1 in `seconds`, so a lower target is reached sooner:
    // at music volume 0.75 the target is 0.2625, and with 1.5 seconds the fade lasts about 0.39 s.
    // The min keeps the last step from overshooting.
    v = std::min(target, v + eng::Time::deltaTime() / seconds);
    s->setVolume(v);
  }
  fadingIn = false;
}

// ---- Engines, horn, sirens -------------------------------------------------------------------

eng::AudioSource* SoundManager::engineSource(bool isAI) const {
  return isAI ? audioAICarEngine.get() : audioCarEngine;
}

void SoundManager::setCarEngineSound(const std::shared_ptr<eng::AudioClip>& clip, bool isAI) {
  if (eng::AudioSource* s = engineSource(isAI)) {
    s->setLoop(true);
    s->setClip(clip);
  }
}

// The opponent's engine is always soundVolume x 1.25, whatever loudness its car asks for.
void SoundManager::setCarEngineVolume(float volume, bool isAI) {
  // Stored before volumeFor is called, which reads it for the player's engine. Later changes of
  // the sound volume use the stored value too, so the car need not give its loudness again.
  if (!isAI) baseEngineVolume = volume;
  const Channel c = isAI ? Channel::AICarEngine : Channel::CarEngine;
  if (eng::AudioSource* s = engineSource(isAI)) s->setVolume(volumeFor(c));
}

// The car gives 1 + rpm / max rpm + its extra pitch every physics step.
void SoundManager::setCarEnginePitch(float pitch, bool isAI) {
  if (eng::AudioSource* s = engineSource(isAI)) s->setPitch(pitch);
}

void SoundManager::playCarEngine(bool isAI) {
  if (eng::AudioSource* s = engineSource(isAI)) s->play();
}

void SoundManager::resetCarEngineSound(bool isAI) {
  eng::AudioSource* s = engineSource(isAI);
  if (!s) return;
  // A crash fade still running would take the engine away again.
  scene().tweens().cancelAll(&s->gameObject());
  // Handing the stored base loudness back leaves it unchanged, so the call only restores the level
  // a fade had lowered. The opponent's level doesn't depend on the argument.
  setCarEngineVolume(isAI ? AI_ENGINE_VOLUME_KATYASISI : baseEngineVolume, isAI);
  s->play();
}

void SoundManager::setAudioAICarEngine(eng::AudioSource* s) {
  // Null is accepted and unregisters the opponent's engine. A new source gets its volume at once,
  // since setSoundVolume may not run again in this scene.
  audioAICarEngine = s;
  if (s) s->setVolume(volumeFor(Channel::AICarEngine));
}

void SoundManager::setCarHornSound(const std::shared_ptr<eng::AudioClip>& clip) {
  if (!audioCarHorn) return;
  // Held for as long as the horn button is.
  audioCarHorn->setLoop(true);
  audioCarHorn->setClip(clip);
}

void SoundManager::setCarHornPitch(float pitch) {
  if (audioCarHorn) audioCarHorn->setPitch(pitch);
}

void SoundManager::playCarHorn() {
  if (audioCarHorn) audioCarHorn->play();
}

void SoundManager::stopCarHorn() {
  if (audioCarHorn) audioCarHorn->stop();
}

// Undoes a fade-out without starting the horn, which sounds only when playCarHorn is called.
void SoundManager::resetCarHornSound() {
  if (!audioCarHorn) return;
  scene().tweens().cancelAll(&audioCarHorn->gameObject());
  audioCarHorn->setVolume(volumeFor(Channel::CarHorn));
}

void SoundManager::resetOurAmbulanceSiren() {
  if (!audioOurAmbulanceSiren) return;
  scene().tweens().cancelAll(&audioOurAmbulanceSiren->gameObject());
  audioOurAmbulanceSiren->setVolume(volumeFor(Channel::OurAmbulanceSiren));
  // A fade-out ends by stopping the source but leaves isSirenOn as it was, so the flag tells
  // whether the siren has to start again.
  if (isSirenOn) audioOurAmbulanceSiren->play();
}

void SoundManager::setSirenOn(bool on) {
  // Recorded even without a source and before anything else, because the reset and the fade-in
  // read it later. A siren that is already playing is not started again.
  isSirenOn = on;
  if (!audioOurAmbulanceSiren) return;
  if (!on) {
    audioOurAmbulanceSiren->stop();
  } else if (!audioOurAmbulanceSiren->isPlaying()) {
    audioOurAmbulanceSiren->setVolume(volumeFor(Channel::OurAmbulanceSiren));
    audioOurAmbulanceSiren->play();
  }
}

void SoundManager::stopOurAmbulanceSiren() {
  if (audioOurAmbulanceSiren) audioOurAmbulanceSiren->stop();
}

// ---- One-shots ---------------------------------------------------------------------------------

void SoundManager::playRandom(eng::AudioSource* src, const ClipList& clips, std::size_t count) {
  // Clamping makes a count above the list's size mean the whole list, and an empty list gives 0
  // and returns before a draw from an empty range. With a count of 2 the draw is between clips 0
  // and 1.
  const std::size_t n = std::min(count, clips.size());
  if (!src || n == 0) return;
  const auto i = static_cast<std::size_t>(eng::Random::range(0, static_cast<int>(n)));
  // Over whatever the source is already playing.
  src->playOneShot(clips[i]);
}

void SoundManager::playBlowOff() { playRandom(audioBlowOff, blowOffSounds, blowOffSounds.size()); }
void SoundManager::playBackFire() { playRandom(audioBackFire, backfireSounds, backfireSounds.size()); }
void SoundManager::playRandomHit() { playRandom(audioHits, hitSounds, hitSounds.size()); }
void SoundManager::playRandomThunder() { playRandom(audioThunder, thunderSounds, thunderSounds.size()); }

void SoundManager::playSkidAudio() { playRandom(audioSkid, skidSounds, skidSounds.size()); }
// The first two skids are the long launch squeals.
void SoundManager::playLaunchSkidAudio() { playRandom(audioSkid, skidSounds, 2); }

void SoundManager::playTrafficPass() {
  playRandom(audioTrafficPass, trafficPassSounds, trafficPassSounds.size());
}

void SoundManager::setAudioAmbulanceSiren(eng::AudioSource* s) {
  audioAmbulanceSiren = s;
  if (!s) return;
  // A source that brings its own clip keeps both that clip and its loop setting. Otherwise the car
  // data found through the parents decides between the two sirens, and a source without such data
  // gets the ambulance one.
  if (!s->clip()) {
    const auto* car = s->gameObject().getInParent<assets::traffic::TrafficCarData>();
    const bool police = car && car->carSpec.isPolice;
    s->setClip(police ? policeSirenClip : ambulanceSirenClip);
    s->setLoop(true);
  }
  s->setVolume(volumeFor(Channel::AmbulanceSiren));
}

void SoundManager::playCrashAudio(float) { playRandom(audioCrash, crashSounds, crashSounds.size()); }

void SoundManager::playRandomHornType(int type) {
  switch (type) {
    case assets::traffic::HORN_CAR: playRandom(audioHorns, carHornSounds, carHornSounds.size()); break;
    case assets::traffic::HORN_MINIBUS:
      playRandom(audioHorns, minibusHornSounds, minibusHornSounds.size());
      break;
    case assets::traffic::HORN_TRUCK: playRandom(audioHorns, truckHornSounds, truckHornSounds.size()); break;
    default: break;  // a car without a horn
  }
}

void SoundManager::playRandomPoliceRadio() {
  playRandom(audioPoliceRadio, policeRadioSounds, policeRadioSounds.size());
}

void SoundManager::playGUIPurchaseSuccess() {
  if (audioPurchaseSuccess) audioPurchaseSuccess->play();
}
void SoundManager::playGUIFuuyt() {
  if (audioGUIFuuyt) audioGUIFuuyt->play();
}
void SoundManager::playGUICoin() {
  if (audioGUICoin) audioGUICoin->play();
}
void SoundManager::stopGUICoin() {
  if (audioGUICoin) audioGUICoin->stop();
}

// ---- Fades and stops -----------------------------------------------------------------------------

void SoundManager::tweenVolume(eng::AudioSource* src, float to, float seconds, bool realTime,
                               std::function<void(SoundManager&)> done) {
  // With no source, `done` is not called either, so nothing that must happen in every case may
  // depend on it.
  if (!src) return;
  eng::TweenManager& tweens = scene().tweens();
  // Cancels every tween on the object, not just volume ones. Two sources on the same object would
  // therefore end each other's fades.
  tweens.cancelAll(&src->gameObject());
  eng::TweenParams p;
  p.time = seconds;
  p.realTime = realTime;
  // The tween belongs to the source's object, which can outlive this manager, as the menu music
  // does; the weak reference keeps the callback from reaching a destroyed manager.
  if (done)
    p.onComplete = [self = eng::Weak<SoundManager>(this), done = std::move(done)] {
      if (SoundManager* m = self.get()) done(*m);
    };
  // The tween belongs to the source's object and dies with it, and a source lives as long as
  // its object: the plain pointer is safe and small enough for the callbacks to stay off the
  // heap.
  tweens.valueFromCurrent(
      &src->gameObject(), [src] { return src->volume(); }, to, std::move(p), [src](float v) { src->setVolume(v); });
}

void SoundManager::silence(eng::AudioSource* src) {
  if (!src) return;
  // Cancelled first, as a tween still running would raise the volume again on a later frame.
  scene().tweens().cancelAll(&src->gameObject());
  src->setVolume(0.0f);
  src->stop();
}

void SoundManager::fadeOutCarSounds(float seconds) {
  // Engines are paused at the end of the fade, while the horn and the siren are stopped. The
  // callback looks the source up again through the manager instead of holding on to it.
  tweenVolume(audioCarEngine, 0.0f, seconds, false, [](SoundManager& m) { m.pauseMotor(false); });
  if (GameStateManager.gameMode == GameMode::POLICE)
    tweenVolume(audioAICarEngine.get(), 0.0f, seconds, false, [](SoundManager& m) { m.pauseMotor(true); });
  // The horn is left at volume 0, so playCarHorn stays unheard until resetCarHornSound,
  // fadeInAllSounds or a volume change raises it.
  tweenVolume(audioCarHorn, 0.0f, seconds, false, [](SoundManager& m) { m.stopCarHorn(); });
  tweenVolume(audioOurAmbulanceSiren, 0.0f, seconds, false,
              [](SoundManager& m) { m.stopOurAmbulanceSiren(); });
}

void SoundManager::fadeOutAllSounds(float seconds) {
  fadeOutCarSounds(seconds);
  tweenVolume(audioRain, 0.0f, seconds, false, [](SoundManager& m) { m.stopRain(); });
}

void SoundManager::fadeInAllSounds(float seconds) {
  if (audioCarEngine) {
    // If the fade-out was cut short, the engine is still playing and carries on undisturbed; the
    // new tween replaces the old one and rises from whatever volume it had reached.
    if (!audioCarEngine->isPlaying()) audioCarEngine->play();
    tweenVolume(audioCarEngine, volumeFor(Channel::CarEngine), seconds, false);
  }
  if (eng::AudioSource* ai = audioAICarEngine.get(); ai && GameStateManager.gameMode == GameMode::POLICE) {
    if (!ai->isPlaying()) ai->play();
    tweenVolume(ai, volumeFor(Channel::AICarEngine), seconds, false);
  }
  // Only the volume comes back: starting the horn here would make it sound without the button.
  tweenVolume(audioCarHorn, volumeFor(Channel::CarHorn), seconds, false);
  if (audioOurAmbulanceSiren) {
    if (isSirenOn && !audioOurAmbulanceSiren->isPlaying()) audioOurAmbulanceSiren->play();
    tweenVolume(audioOurAmbulanceSiren, volumeFor(Channel::OurAmbulanceSiren), seconds, false);
  }
  if (audioRain) {
    if (!audioRain->isPlaying()) audioRain->play();
    tweenVolume(audioRain, volumeFor(Channel::Rain), seconds, false);
  }
}

// The music fades in real time: the pause screen has already stopped the game clock.
void SoundManager::fadeOutAll(float seconds) {
  fadeOutAllSounds(seconds);
  tweenVolume(audioSourceInGameMusic, 0.0f, seconds, true, [](SoundManager& m) { m.pauseMusic(); });
}

void SoundManager::fadeInAll(float seconds) {
  tweenVolume(audioSourceInGameMusic, volumeFor(Channel::InGameMusic), seconds, true,
              [](SoundManager& m) { m.resumeMusic(); });
  fadeInAllSounds(seconds);
}

void SoundManager::stopAllSounds() {
  // This leaves the engines at volume 0 as well as stopped, so playCarEngine alone would run them
  // unheard; resetCarEngineSound restores the volume too.
  if (GameStateManager.gameMode == GameMode::POLICE) silence(audioAICarEngine.get());
  silence(audioCarEngine);
  if (audioOurAmbulanceSiren) {
    scene().tweens().cancelAll(&audioOurAmbulanceSiren->gameObject());
    audioOurAmbulanceSiren->stop();
  }
  if (audioRain) {
    scene().tweens().cancelAll(&audioRain->gameObject());
    audioRain->stop();
  }
}

void SoundManager::stopMusic() {
  if (audioSourceInGameMusic) audioSourceInGameMusic->stop();
}

void SoundManager::pauseMotor(bool isAI) {
  if (eng::AudioSource* s = engineSource(isAI)) s->pause();
}

void SoundManager::stopRain() {
  if (audioRain) audioRain->stop();
}

void SoundManager::pauseMusic() {
  if (audioSourceInGameMusic) audioSourceInGameMusic->pause();
}

// Goes on from where the pause left it (from the top when it was stopped).
void SoundManager::resumeMusic() {
  eng::AudioSource* s = audioSourceInGameMusic;
  if (!s || s->isPlaying()) return;
  s->unPause();
  if (!s->isPlaying()) s->play();
}

void SoundManager::fadeoutAndDestroy(float seconds, eng::AudioSource* src) {
  if (!src) return;
  startRoutine(fadeOutThenDestroy(seconds, src));
}

// Holds the source weakly because its object may be destroyed during the frames the fade waits
// through. The fade is a loop of its own rather than a tween, so tweens on the object are
// cancelled before the starting volume is read.
eng::Routine SoundManager::fadeOutThenDestroy(float seconds, eng::Weak<eng::AudioSource> src) {
  fadingOut = true;
  scene().tweens().cancelAll(&src->gameObject());
  float v = src->volume();
  while (v > 0.0f) {
    co_await eng::nextFrame();
    // Checked after each wait, before the source is touched again.
    if (!src) break;
    // Falls at the rate of a full 1 to 0 sweep in `seconds`: from 0.5 with 2 seconds it takes 1 s.
    // A time of zero or less ends the fade on the first step and avoids the division.
    v = seconds > 0.0f ? v - eng::Time::deltaTime() / seconds : 0.0f;
    src->setVolume(std::max(v, 0.0f));
  }
  fadingOut = false;
  // Looked up again because the loop may have ended with the source already gone; fadingOut is
  // cleared in both cases.
  if (eng::AudioSource* s = src.get()) {
    s->stop();
    eng::GameObject::destroy(&s->gameObject());
  }
}

void SoundManager::fadeOutMenuMusic() {
  // The target is an absolute level, not scaled by the music volume. Nothing pauses the source at
  // the end, so the track runs on quietly and fadeInMenuMusic only has to raise it.
  tweenVolume(audioSourceMainMenuMusic.get(), MENU_MUSIC_DUCKED_VOLUME, MENU_MUSIC_FADE_TIME, false);
}

void SoundManager::fadeInMenuMusic() {
  // Reads the music volume now, so a change made during the ducking counts: at 0.75 the music
  // returns to 0.75 x 0.75 = 0.5625.
  tweenVolume(audioSourceMainMenuMusic.get(), volumeFor(Channel::MainMenuMusic), MENU_MUSIC_FADE_TIME,
              false);
}

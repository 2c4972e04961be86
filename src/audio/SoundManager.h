// The sound manager, on the scene object "SoundManager" of every scene that makes sound: the
// one way the game plays music and effects.
//
//   - The two user volumes (effects and music) are process-wide and saved; every source gets
//     a fixed coefficient of one of them (volumeFor).
//   - The audio sources and clip lists are the scene's (addSoundManager in
//     audio/SoundScene.h builds them): a fixed set made when the scene starts, so a run keeps
//     a bounded number of voices; one-shots go through the device's pool. A source left null
//     is simply absent and every operation on it does nothing.
//   - Menu scenes share one music object "MenuMusic" kept across loads; other scenes fade
//     their own music in.
//   - Volume fades are tweens in game time, except the music fades around pausing, which run
//     in real time so that they finish while the game clock stands still.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Weak.h"

namespace eng {
class AudioSource;
}

class SoundManager : public eng::Component {
 public:
  // Engine loop of the player car (isAI false) or of the police-chase opponent (isAI true).
  void setCarEngineSound(const std::shared_ptr<eng::AudioClip>& clip, bool isAI);
  void setCarEngineVolume(float volume, bool isAI);
  void setCarEnginePitch(float pitch, bool isAI);
  void playCarEngine(bool isAI);
  void resetCarEngineSound(bool isAI);

  // The player car's horn.
  void setCarHornSound(const std::shared_ptr<eng::AudioClip>& clip);
  void setCarHornPitch(float pitch);
  void playCarHorn();
  void stopCarHorn();
  void resetCarHornSound();

  void resetOurAmbulanceSiren();

  void playBlowOff();
  void playBackFire();
  void playRandomHit();
  void playRandomThunder();

  // Tyre squeal of a skid, and the longer one of a hard launch (virtual: tests listen in).
  virtual void playSkidAudio();
  virtual void playLaunchSkidAudio();

  // Traffic: a close pass, and an emergency vehicle's siren sound joining the sound settings
  // (virtual: tests listen in).
  virtual void playTrafficPass();
  virtual void setAudioAmbulanceSiren(eng::AudioSource* source);

  // ---- Volumes ---------------------------------------------------------------------------

  // Fixed loudness of some sources relative to the user volume (katsayisi: coefficient).
  static constexpr float AI_ENGINE_VOLUME_KATYASISI = 1.25f;
  static constexpr float ENGINE_VOLUME_KATYASISI = 1.1f;
  static constexpr float MUSIC_VOLUME_KATSAYISI = 0.35f;
  static constexpr float MENU_MUSIC_VOLUME_KATSAYISI = 0.75f;
  static constexpr float HORN_VOLUME_KATYASISI = 0.78f;
  static constexpr float SIREN_VOLUME_KATSAYISI = 1.28f;
  static constexpr float OUR_SIREN_VOLUME_KATSAYISI = 0.7f;
  static constexpr float THUNDER_VOLUME_KATSAYISI = 1.25f;
  // Both volumes on the very first start of the app.
  static constexpr float FIRST_RUN_VOLUME = 0.75f;
  // Fades of the scene's own music and the rain when the scene starts.
  static constexpr float MUSIC_FADE_IN_TIME = 1.5f;
  static constexpr float RAIN_FADE_IN_TIME = 1.5f;
  // The free-coins video ducks the menu music to this, over MENU_MUSIC_FADE_TIME.
  static constexpr float MENU_MUSIC_DUCKED_VOLUME = 0.005f;
  static constexpr float MENU_MUSIC_FADE_TIME = 0.5f;
  // The in-run track: "music/" followed by this number.
  static constexpr int IN_GAME_MUSIC_NO = 1;

  // Process-wide: 1 until the first scene applies the saved values.
  static inline float soundVolume = 1.0f;
  static inline float musicVolume = 1.0f;

  // Every source the manager sets the volume of.
  enum class Channel {
    OurAmbulanceSiren,
    AmbulanceSiren,
    CarHorn,
    CarEngine,
    AICarEngine,
    Crash,
    Horns,
    Hits,
    Skid,
    PurchaseSuccess,
    GUIFuuyt,
    GUICoin,
    TrafficPass,
    BackFire,
    BlowOff,
    PoliceRadio,
    Thunder,
    Rain,
    MainMenuMusic,
    InGameMusic,
  };
  static constexpr int CHANNEL_COUNT = static_cast<int>(Channel::InGameMusic) + 1;

  // The volume the channel gets at the current volumes. Products above 1 are given as they
  // are; the source itself stops at 1.
  float volumeFor(Channel c) const;
  // The channel's source in this scene, or null when the scene has none.
  eng::AudioSource* source(Channel c) const;

  // Sets soundVolume and every effect source.
  void setSoundVolume(float v);
  // Sets musicVolume and both music sources.
  void setMusicVolume(float v);

  // ---- Sources and clips of the scene ------------------------------------------------------
  // Registered by code (they belong to other objects of the scene).
  eng::Weak<eng::AudioSource> audioAICarEngine;
  eng::Weak<eng::AudioSource> audioAmbulanceSiren;
  // Set by the scene.
  eng::AudioSource* audioPurchaseSuccess = nullptr;
  eng::AudioSource* audioOurAmbulanceSiren = nullptr;
  eng::AudioSource* audioCarHorn = nullptr;
  eng::AudioSource* audioCarEngine = nullptr;
  eng::AudioSource* audioCrash = nullptr;
  eng::AudioSource* audioHorns = nullptr;
  eng::AudioSource* audioHits = nullptr;
  eng::AudioSource* audioSkid = nullptr;
  eng::AudioSource* audioGUIFuuyt = nullptr;
  eng::AudioSource* audioGUICoin = nullptr;
  // The source of the "MenuMusic" object, which outlives the scene (found or made at
  // creation in menu scenes).
  eng::Weak<eng::AudioSource> audioSourceMainMenuMusic;
  eng::AudioSource* audioSourceInGameMusic = nullptr;
  eng::AudioSource* audioTrafficPass = nullptr;
  eng::AudioSource* audioBackFire = nullptr;
  eng::AudioSource* audioBlowOff = nullptr;
  eng::AudioSource* audioPoliceRadio = nullptr;
  eng::AudioSource* audioThunder = nullptr;
  eng::AudioSource* audioRain = nullptr;  // the rainy level only

  bool fadingOut = false;  // fadeoutAndDestroy is running
  bool fadingIn = false;   // the scene's music is fading in
  float baseEngineVolume = 0.5f;  // the player car's own engine loudness

  using ClipList = std::vector<std::shared_ptr<eng::AudioClip>>;
  ClipList blowOffSounds, backfireSounds, skidSounds, crashSounds, hitSounds, carHornSounds,
      minibusHornSounds, truckHornSounds, trafficPassSounds, policeRadioSounds, thunderSounds;
  // Given to a traffic siren that comes without a clip of its own.
  std::shared_ptr<eng::AudioClip> ambulanceSirenClip, policeSirenClip;

  bool isSirenOn = false;  // the player's own siren is meant to sound

  // ---- Lifecycle ---------------------------------------------------------------------------
  // Applies the saved volumes (first run: stores the defaults), then starts the scene's music:
  // the shared menu music in menu scenes, the scene's own music (and the rain) elsewhere.
  void awake() override;
  // Scenes that share the "MenuMusic" object.
  static bool isMenuScene(const std::string& sceneName);

  // ---- Engines, horn, sirens -----------------------------------------------------------------
  // Registers the police opponent's engine source (volume soundVolume x 1.25).
  void setAudioAICarEngine(eng::AudioSource* source);
  // The player's own siren on or off (the player drives an emergency vehicle).
  void setSirenOn(bool on);

  // ---- One-shots -------------------------------------------------------------------------------
  // speedDiff is not used: every crash sounds alike.
  void playCrashAudio(float speedDiff);
  // 1 car, 2 minibus, 3 truck horns; any other type plays nothing.
  void playRandomHornType(int type);
  void playRandomPoliceRadio();
  void playGUIPurchaseSuccess();
  void playGUIFuuyt();
  void playGUICoin();
  void stopGUICoin();

  // ---- Fades and stops -------------------------------------------------------------------------
  // Engines, horn, own siren and rain fade out (pause open, game over) or back in (resume).
  void fadeOutAllSounds(float seconds);
  void fadeInAllSounds(float seconds);
  // The car's own sounds only (a crash).
  void fadeOutCarSounds(float seconds);
  // Everything, music included; the music fades in real time.
  void fadeOutAll(float seconds);
  void fadeInAll(float seconds);
  void stopAllSounds();
  void stopMusic();
  // Lowers the source to silence over `seconds` of game time, then destroys its object (the
  // run uses it on "MenuMusic").
  void fadeoutAndDestroy(float seconds, eng::AudioSource* source);
  // The free-coins video ducks the menu music and brings it back.
  void fadeOutMenuMusic();
  void fadeInMenuMusic();

  // Called when fades complete.
  void pauseMotor(bool isAI);
  void stopOurAmbulanceSiren();
  void stopRain();
  void pauseMusic();
  void resumeMusic();

 private:
  eng::AudioSource* engineSource(bool isAI) const;
  // One clip of the list, uniformly drawn among the first `count` (all when count is larger).
  static void playRandom(eng::AudioSource* src, const ClipList& clips, std::size_t count);
  // A volume tween on the source's object (it replaces the source's running one); `done`
  // runs on this manager when it completes, if the manager is still there.
  void tweenVolume(eng::AudioSource* src, float to, float seconds, bool realTime,
                   std::function<void(SoundManager&)> done = {});
  // Volume 0 and stop, with any fade on it cancelled.
  void silence(eng::AudioSource* src);
  void startMenuMusic();
  void startInGameMusic();
  eng::Routine fadeInMusic(std::string track, float seconds);
  eng::Routine fadeOutThenDestroy(float seconds, eng::Weak<eng::AudioSource> src);
};

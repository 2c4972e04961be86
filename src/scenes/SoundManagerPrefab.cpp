/*
 * Creates a scene's audio sources as children of one root object, then adds the manager to that
 * root and hands it the sources and clip lists. Menu scenes stop after the three interface
 * sources; the others go on to the car, traffic, weather and music sources. Sources made without a
 * clip stay empty here. The scene's name and the selected level decide which sources exist, so
 * both must be set before the call.
 */
#include "scenes/SoundManagerPrefab.h"

#include <string>

#include "audio/SoundManager.h"
#include "assets/sounds/SoundLibrary.h"
#include "core/GameRegistry.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace scenes {
namespace {

using assets::sounds::SoundLibrary;

// A source on its own child object: every fade is a tween on that object, so that fading
// one source never cancels another's.
eng::AudioSource* addSource(eng::Scene& s, eng::GameObject* parent, const std::string& name,
                            const std::string& clip = "", bool loop = false) {
  eng::GameObject* o = s.create(name, parent);
  auto* src = o->add<eng::AudioSource>();
  // Nothing may sound just because the scene was built; a source stays silent until it is told to
  // play.
  src->setPlayOnAwake(false);
  src->setLoop(loop);
  // An empty name means the source gets its clip later, so the library is not asked for one.
  if (!clip.empty()) src->setClip(SoundLibrary::get().clip(clip));
  return src;
}

}  // namespace

SoundManager* addSoundManager(eng::Scene& s) {
  const SoundLibrary& lib = SoundLibrary::get();
  eng::GameObject* root = s.create("SoundManager");
  // The sources come first, so that they are awake and can play when the manager wakes.
  eng::AudioSource* purchase = addSource(s, root, "audioPurchaseSuccess", "ui/purchase");
  eng::AudioSource* whoosh = addSource(s, root, "audioGUIFuuyt", "ui/whoosh");
  eng::AudioSource* coin = addSource(s, root, "audioGUICoin", "ui/coin_loop", true);
  // Only three source fields are filled in this branch; the manager's other sources and its clip
  // lists keep their defaults.
  if (SoundManager::isMenuScene(s.name())) {
    auto* m = root->add<SoundManager>();
    m->audioPurchaseSuccess = purchase;
    m->audioGUIFuuyt = whoosh;
    m->audioGUICoin = coin;
    return m;
  }

  // The car's engine and horn clips come from the car itself.
  eng::AudioSource* engine = addSource(s, root, "audioCarEngine", "", true);
  eng::AudioSource* horn = addSource(s, root, "audioCarHorn", "", true);
  // The police car's own siren.
  eng::AudioSource* ownSiren = addSource(s, root, "audioOurAmbulanceSiren", "siren/police", true);
  // The chase opponent's engine until the opponent brings its own.
  eng::AudioSource* aiEngine = addSource(s, root, "audioAICarEngine", "", true);
  // This source and the eight after it neither loop nor hold a clip. The lists filled at the end
  // of the function offer several kinds of sound to choose from, such as the crash, skid and horn
  // groups.
  eng::AudioSource* crash = addSource(s, root, "audioCrash");
  eng::AudioSource* horns = addSource(s, root, "audioHorns");
  eng::AudioSource* hits = addSource(s, root, "audioHits");
  eng::AudioSource* skid = addSource(s, root, "audioSkid");
  eng::AudioSource* pass = addSource(s, root, "audioTrafficPass");
  eng::AudioSource* backfire = addSource(s, root, "audioBackFire");
  eng::AudioSource* blowOff = addSource(s, root, "audioBlowOff");
  eng::AudioSource* radio = addSource(s, root, "audioPoliceRadio");
  eng::AudioSource* thunder = addSource(s, root, "audioThunder");
  eng::AudioSource* music = addSource(s, root, "audioSourceInGameMusic", "", true);
  // Read once, at build time: buildRun sets selectedLevel before it calls this function. At every
  // other location the pointer is null, so code that uses audioRain has to allow for that.
  eng::AudioSource* rain = GameStateManager.selectedLevel == Level::RAINY
                               ? addSource(s, root, "audioRain", "rain", true)
                               : nullptr;

  auto* m = root->add<SoundManager>();
  m->audioPurchaseSuccess = purchase;
  m->audioGUIFuuyt = whoosh;
  m->audioGUICoin = coin;
  m->audioCarEngine = engine;
  m->audioCarHorn = horn;
  // Despite its name, this source was given the police siren clip above; the ambulance clip is
  // passed on separately below.
  m->audioOurAmbulanceSiren = ownSiren;
  m->audioAICarEngine = aiEngine;
  m->audioCrash = crash;
  m->audioHorns = horns;
  m->audioHits = hits;
  m->audioSkid = skid;
  m->audioTrafficPass = pass;
  m->audioBackFire = backfire;
  m->audioBlowOff = blowOff;
  m->audioPoliceRadio = radio;
  m->audioThunder = thunder;
  m->audioSourceInGameMusic = music;
  m->audioRain = rain;

  // A single clip wrapped in a list, so that the field has the same form as those filled from a
  // whole group.
  m->blowOffSounds = {lib.clip("blowoff")};
  m->backfireSounds = {lib.clip("backfire")};
  m->skidSounds = lib.group("skid");
  m->crashSounds = lib.group("crash");
  m->hitSounds = lib.group("hit");
  m->carHornSounds = lib.group("horn/car");
  m->minibusHornSounds = lib.group("horn/minibus");
  m->truckHornSounds = lib.group("horn/truck");
  m->trafficPassSounds = lib.group("pass");
  m->policeRadioSounds = lib.group("radio");
  m->thunderSounds = lib.group("thunder");
  // Both sirens are handed over as clips, not as sources, so these two lines create nothing that
  // can play by itself.
  m->ambulanceSirenClip = lib.clip("siren/ambulance");
  m->policeSirenClip = lib.clip("siren/police");
  return m;
}

}  // namespace scenes

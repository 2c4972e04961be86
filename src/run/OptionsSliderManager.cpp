/*
 * Keeps the sliders, fill bars and check boxes of an options page in step with the two
 * process-wide volumes. On awake it looks for the sound manager and hooks the widgets; on start it
 * copies the volumes into them, and one real second later it begins to act on changes. From then
 * on a slider sets its volume directly, while a check box stores the volume, sets it to 0 and
 * later restores it.
 */
#include "run/OptionsSliderManager.h"

#include "audio/SoundManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

namespace {

// The volumes are process-wide: without a sound manager in the scene only the value changes.
void setSoundVolume(SoundManager* sm, float v) {
  if (sm) sm->setSoundVolume(v);
  else SoundManager::soundVolume = v;
}

void setMusicVolume(SoundManager* sm, float v) {
  if (sm) sm->setMusicVolume(v);
  else SoundManager::musicVolume = v;
}

}  // namespace

void OptionsSliderManager::awake() {
  if (!soundManager)
    if (eng::GameObject* o = eng::GameObject::find("SoundManager")) soundManager = o->get<SoundManager>();
  wire();
}

// The widgets report their changes to the handlers below.
void OptionsSliderManager::wire() {
  // A second pass would push the handlers again, and one check-box change would then be reported
  // twice.
  if (wired_) return;
  wired_ = true;
  if (soundSlider) soundSlider->onChange.push_back([this](float) { SoundSliderChanged(); });
  if (musicSlider) musicSlider->onChange.push_back([this](float) { MusicSliderChanged(); });
  if (soundCheckBox) soundCheckBox->onChange.push_back([this](bool) { SfxActivated(); });
  if (musicCheckBox) musicCheckBox->onChange.push_back([this](bool) { MusicActivated(); });
}

void OptionsSliderManager::start() {
  initSliders();
  startRoutine(setMenuInitialized());
}

eng::Routine OptionsSliderManager::setMenuInitialized() {
  // Real time: the run's options page is used while the game is frozen.
  co_await eng::realSeconds(1.0);
  musicInitialized = true;
}

// The fill keeps its red, blue and alpha; green falls as the volume rises (yellow to red).
void OptionsSliderManager::paintFill(eng::Sprite* fill, float value) {
  if (!fill) return;
  fill->fillAmount = value;
  // A value of 0.25 sets fillAmount to 0.25 and green to 0.75.
  fill->color.g = 1.0f - value;
}

void OptionsSliderManager::initSliders() {
  const float sound = SoundManager::soundVolume;
  const float music = SoundManager::musicVolume;
  if (soundSlider) {
    soundSlider->setValue(sound, false);
    soundSlider->gameObject().setActive(sound > 0.0f);
  }
  if (musicSlider) {
    musicSlider->setValue(music, false);
    musicSlider->gameObject().setActive(music > 0.0f);
  }
  paintFill(soundSliderForeground, sound);
  paintFill(musicSliderForeground, music);
  // A volume of 0 stored here makes the first unmute fall back to UNMUTE_VOLUME.
  lastSoundVolume = sound;
  lastMusicVolume = music;
  if (soundCheckBox) soundCheckBox->setValue(sound > 0.0f, false);
  if (musicCheckBox) musicCheckBox->setValue(music > 0.0f, false);
}

void OptionsSliderManager::SoundSliderChanged() {
  if (!musicInitialized || !soundSlider) return;
  const float v = soundSlider->value();
  setSoundVolume(soundManager, v);
  paintFill(soundSliderForeground, v);
}

void OptionsSliderManager::MusicSliderChanged() {
  if (!musicInitialized || !musicSlider) return;
  const float v = musicSlider->value();
  setMusicVolume(soundManager, v);
  paintFill(musicSliderForeground, v);
}

void OptionsSliderManager::SfxActivated() {
  if (!musicInitialized || !soundCheckBox) return;
  if (soundCheckBox->value()) {
    // Muting at 0.6 stores 0.6 and unmuting returns to it; a stored 0 gives 0.9 instead, or the
    // box would be ticked with nothing to hear.
    const float v = lastSoundVolume > 0.0f ? lastSoundVolume : UNMUTE_VOLUME;
    if (soundSlider) {
      soundSlider->gameObject().setActive(true);
      soundSlider->setValue(v, false);
    }
    paintFill(soundSliderForeground, v);
    setSoundVolume(soundManager, v);
  } else {
    if (soundSlider) soundSlider->gameObject().setActive(false);
    // Read before the volume is zeroed: the other way round would store 0, and the next unmute
    // would give 0.9 whatever was set before.
    lastSoundVolume = SoundManager::soundVolume;
    setSoundVolume(soundManager, 0.0f);
  }
  if (reportToggle) reportToggle("Options SFX", soundCheckBox->value());
}

// Takes the same steps as SfxActivated with a stored volume of its own, so muting music leaves the
// sound volume alone.
void OptionsSliderManager::MusicActivated() {
  if (!musicInitialized || !musicCheckBox) return;
  if (musicCheckBox->value()) {
    const float v = lastMusicVolume > 0.0f ? lastMusicVolume : UNMUTE_VOLUME;
    if (musicSlider) {
      musicSlider->gameObject().setActive(true);
      musicSlider->setValue(v, false);
    }
    paintFill(musicSliderForeground, v);
    setMusicVolume(soundManager, v);
  } else {
    if (musicSlider) musicSlider->gameObject().setActive(false);
    lastMusicVolume = SoundManager::musicVolume;
    setMusicVolume(soundManager, 0.0f);
  }
  if (reportToggle) reportToggle("Options Music", musicCheckBox->value());
}

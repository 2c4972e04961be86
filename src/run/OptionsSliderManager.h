// OptionsSliderManager: the sound and music controls of an options page (the run's in-run
// options and the main menu's settings). Each volume has a slider, its fill bar and a check
// box; the check box mutes and unmutes, and unmuting brings back the volume from before.
//
// It lives on an object that is active from the scene's start (not on the page, which is
// hidden then), so that its one-second start guard has run out by the time the page opens
// even when the game is frozen: the guard counts real time.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"

class SoundManager;
namespace eng {
class Slider;
class Sprite;
class Toggle;
}  // namespace eng

class OptionsSliderManager : public eng::Component {
 public:
  static constexpr float UNMUTE_VOLUME = 0.9f;  // unmuting a volume that was 0

  eng::Sprite* soundSliderForeground = nullptr;  // the sound bar's fill (fillAmount follows the slider)
  eng::Slider* soundSlider = nullptr;
  eng::Toggle* soundCheckBox = nullptr;
  eng::Sprite* musicSliderForeground = nullptr;
  eng::Slider* musicSlider = nullptr;
  eng::Toggle* musicCheckBox = nullptr;
  SoundManager* soundManager = nullptr;  // found by name when not set
  // Told of each check-box change ("Options SFX" or "Options Music", on or off), for the
  // analytics of the page that holds the controls; none: nothing is reported.
  std::function<void(const std::string& category, bool on)> reportToggle;

  void awake() override;
  void start() override;

  // Brings the page up to date with the volumes: slider positions, each slider shown only
  // while its volume is above 0, the check boxes, and the volumes to return to.
  void initSliders();
  // Handlers of the check boxes and the sliders.
  void SfxActivated();
  void MusicActivated();
  void SoundSliderChanged();
  void MusicSliderChanged();

  bool initialized() const { return musicInitialized; }

 private:
  eng::Routine setMenuInitialized();
  void wire();
  static void paintFill(eng::Sprite* fill, float value);

  bool musicInitialized = false;
  float lastSoundVolume = 0.0f;
  float lastMusicVolume = 0.0f;
  bool wired_ = false;
};

// Lightning on the rainy level: lights up the sky and the scene (RenderSettings'
// environment flash) each time the road treadmill's thunder timer fires, so the flash comes
// first and its thunder 0.75 s later, as the sound travels.
//
// It watches the treadmill rather than being called by it: the thunder timer only ever grows
// between thunders and goes back to 0 when one fires.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"

class YolManager2;

class LightningFlash : public eng::Component {
 public:
  YolManager2* yolManager = nullptr;  // found in the scene when not set
  float brightness = 1.0f;            // peak of the brightest flicker, 0..1

  void start() override;
  void fixedUpdate() override;
  void update() override;
  void onDisable() override;

  // Starts one flash now (a strike of two or three flickers).
  void strike();
  // The flash this component wants at `t` seconds after the strike.
  float flashAt(float t) const;
  bool flashing() const { return flashing_; }
  int strikes() const { return strikes_; }

  static constexpr int MAX_FLICKERS = 3;
  static constexpr float FLICKER_DECAY = 0.07f;  // seconds for a flicker to fall to 1/e
  static constexpr float FLASH_SECONDS = 0.7f;   // all over before the thunder is heard

 private:
  float rand01();
  struct Flicker {
    float at = 0.0f;
    float peak = 0.0f;
  };
  Flicker flickers_[MAX_FLICKERS];
  int flickerCount_ = 0;
  float age_ = 0.0f;
  bool flashing_ = false;
  int strikes_ = 0;
  double lastTimer_ = 0.0;
  uint32_t rng_ = 0x9E3779B9u;
};

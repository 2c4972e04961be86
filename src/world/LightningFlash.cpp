#include "world/LightningFlash.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "world/YolManager2.h"

void LightningFlash::start() {
  if (!yolManager) yolManager = scene().findObjectOfType<YolManager2>();
  if (yolManager) lastTimer_ = yolManager->thunderTimer;
}

void LightningFlash::fixedUpdate() {
  if (!yolManager || !yolManager->rainOn) return;
  if (yolManager->thunderTimer < lastTimer_) strike();
  lastTimer_ = yolManager->thunderTimer;
}

float LightningFlash::rand01() {
  // Its own generator: the look of a flash must not shift the game's random sequence.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ >> 8) / 16777215.0f;
}

void LightningFlash::strike() {
  ++strikes_;
  // A bright first stroke, then one or two return strokes a little apart.
  flickerCount_ = 2 + (rand01() < 0.5f ? 1 : 0);
  float at = 0.0f;
  for (int i = 0; i < flickerCount_; ++i) {
    flickers_[i].at = at;
    flickers_[i].peak = brightness * (i == 0 ? 0.8f + 0.2f * rand01() : 0.45f + 0.5f * rand01());
    at += 0.08f + 0.1f * rand01();
  }
  age_ = 0.0f;
  flashing_ = true;
}

float LightningFlash::flashAt(float t) const {
  if (t < 0.0f || t >= FLASH_SECONDS) return 0.0f;
  float v = 0.0f;
  for (int i = 0; i < flickerCount_; ++i) {
    const float dt = t - flickers_[i].at;
    if (dt >= 0.0f) v = std::max(v, flickers_[i].peak * std::exp(-dt / FLICKER_DECAY));
  }
  // Fades to exactly nothing at the end rather than leaving a faint glow behind.
  const float tail = std::clamp((FLASH_SECONDS - t) / 0.1f, 0.0f, 1.0f);
  return std::clamp(v * tail, 0.0f, 1.0f);
}

void LightningFlash::update() {
  if (!flashing_) return;
  eng::RenderSettings::environment().flash = flashAt(age_);
  // Real time: a flash caught by the pause menu still dies away instead of staying lit.
  age_ += eng::Time::unscaledDeltaTime();
  if (age_ >= FLASH_SECONDS) {
    flashing_ = false;
    eng::RenderSettings::environment().flash = 0.0f;
  }
}

void LightningFlash::onDisable() {
  if (flashing_) eng::RenderSettings::environment().flash = 0.0f;
  flashing_ = false;
}

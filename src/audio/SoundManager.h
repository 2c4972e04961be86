// The run's sound manager, on the scene object "SoundManager": the one way the game makes
// sound. The sound manager issue fills these operations in; until then only the operations
// the player car calls are declared, and they do nothing.
#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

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
};

// Silent until the sound manager issue: see the header.
#include "audio/SoundManager.h"

void SoundManager::setCarEngineSound(const std::shared_ptr<eng::AudioClip>&, bool) {}
void SoundManager::setCarEngineVolume(float, bool) {}
void SoundManager::setCarEnginePitch(float, bool) {}
void SoundManager::playCarEngine(bool) {}
void SoundManager::resetCarEngineSound(bool) {}

void SoundManager::setCarHornSound(const std::shared_ptr<eng::AudioClip>&) {}
void SoundManager::setCarHornPitch(float) {}
void SoundManager::playCarHorn() {}
void SoundManager::stopCarHorn() {}
void SoundManager::resetCarHornSound() {}

void SoundManager::resetOurAmbulanceSiren() {}

void SoundManager::playBlowOff() {}
void SoundManager::playBackFire() {}
void SoundManager::playRandomHit() {}
void SoundManager::playRandomThunder() {}

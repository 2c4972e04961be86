// SignalBlinker: one turn-signal lamp of a traffic car (the renderers on its own object) with
// its reflection on a wet road (the child "signal_mirror"), shown only where rain flares are.
#pragma once

#include "platform/core/Component.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

class SignalBlinker : public eng::Component {
 public:
  float signalLength = 0.3f;  // seconds per blink phase
  bool signalOn = false;      // the lamp is blinking
  float curSignalTimer = 0.0f;
  eng::GameObject* signalMirror = nullptr;
  eng::Transform* signalMirrorTransform = nullptr;

  void awake() override;
  void start() override;

  // Starts (so = true) or stops the blinking. A routine: the caller runs it as its own, so
  // the blinking goes on whatever happens to this component.
  eng::Routine setSignalOn(bool so);
  // The same as setSignalOn(false), done at once without a routine: any running blink loop
  // sees signalOn false and ends.
  void stopSignal();

  // The lamp is lit now.
  bool lampShown() const;

 private:
  void showLamp(bool on);
};

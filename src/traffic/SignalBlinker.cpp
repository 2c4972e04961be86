/*
 * Blinks the lamp formed by the mesh renderers on its own object, with an optional mirror child
 * that follows it when flares are allowed. setSignalOn is a routine that does one pass per frame,
 * adding up time and flipping the lamp, until signalOn turns false. stopSignal clears that flag
 * and darkens everything at once, and the waiting routine then ends when it next resumes.
 */
#include "traffic/SignalBlinker.h"

#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"

namespace {
constexpr const char* SIGNAL_MIRROR = "signal_mirror";
}

void SignalBlinker::awake() {
  signalMirror = gameObject().findChild(SIGNAL_MIRROR);
  if (signalMirror) {
    signalMirrorTransform = &signalMirror->transform();
    if (!GameStateManager.canShowFlares()) signalMirror->setActive(false);
  }
}

void SignalBlinker::start() {
  curSignalTimer = 0.0f;
  if (signalMirror) signalMirror->setActive(false);
}

bool SignalBlinker::lampShown() const {
  // The first live renderer speaks for all of them, since showLamp sets them together.
  for (const auto& c : gameObject().components())
    if (auto* r = dynamic_cast<eng::MeshRenderer*>(c.get()); r && !c->destroyed()) return r->enabled();
  return false;
}

void SignalBlinker::showLamp(bool on) {
  for (const auto& c : gameObject().components())
    if (auto* r = dynamic_cast<eng::MeshRenderer*>(c.get()); r && !c->destroyed()) r->setEnabled(on);
}

void SignalBlinker::stopSignal() {
  curSignalTimer = 0.0f;
  signalOn = false;
  showLamp(false);
  if (signalMirror && GameStateManager.canShowFlares()) signalMirror->setActive(false);
}

eng::Routine SignalBlinker::setSignalOn(bool so) {
  if (!so) {
    stopSignal();
    co_await eng::nextFrame();
    co_return;
  }
  curSignalTimer = 0.0f;
  signalOn = true;
  showLamp(true);
  const bool mirrors = signalMirror && GameStateManager.canShowFlares();
  if (mirrors) signalMirror->setActive(true);
  while (signalOn) {
    if (curSignalTimer > signalLength) {
      // The new state is the opposite of what the lamp shows now, and the mirror copies it, so the
      // two stay in step.
      const bool lit = !lampShown();
      showLamp(lit);
      curSignalTimer = 0.0f;
      if (mirrors) signalMirror->setActive(lit);
    }
    curSignalTimer += eng::Time::deltaTime();
    co_await eng::nextFrame();
  }
  co_await eng::nextFrame();
}

/*
 * Looks up each component before adding it, so calling this again on the same tree adds no second
 * mover, blinker or crashed motion and leaves an existing mover's settings alone.
 */
#include "traffic/TrafficCarSetup.h"

#include "assets/traffic/TrafficCar.h"
#include "platform/core/GameObject.h"
#include "traffic/FrontTrigger.h"
#include "traffic/SignalBlinker.h"
#include "traffic/TrafficCrashedMover.h"
#include "traffic/TrafficMover.h"

TrafficMover* equipTrafficCar(eng::GameObject& car) {
  TrafficMover* tm = car.get<TrafficMover>();
  if (!tm) {
    tm = car.add<TrafficMover>();
    // Without this data the mover keeps its own defaults, such as a half width of 6.
    if (const auto* data = car.get<assets::traffic::TrafficCarData>()) {
      const assets::traffic::TrafficCarSpec& s = data->carSpec;
      tm->finishPos = s.finishPos;
      tm->halfWidth = s.halfWidth;
      tm->frontLength = s.frontLength;
      tm->backLength = s.backLength;
      tm->hornType = s.hornType;
      tm->twoWayShadowPosX = s.twoWayShadowPosX;
      tm->twoWayShadowPosZ = s.twoWayShadowPosZ;
      tm->twoWayShadowPosY = s.twoWayShadowPosY;
      tm->isSpeedy = s.isSpeedy;
      tm->isAmbulance = s.isAmbulance;
    }
  }
  for (const char* name : {"lesignal", "risignal"})
    if (eng::GameObject* sig = car.findChild(name); sig && !sig->get<SignalBlinker>()) sig->add<SignalBlinker>();
  // It has to start disabled: canBeStruck() refuses a car whose crashed motion is enabled.
  if (!car.get<TrafficCrashedMover>()) car.add<TrafficCrashedMover>()->setEnabled(false);
  // The nose and tail volumes, and the siren lights of emergency vehicles.
  attachTrafficTriggers(car);
  return tm;
}

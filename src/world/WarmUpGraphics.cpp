#include "world/WarmUpGraphics.h"

#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"

void WarmUpGraphics::start() {
  eng::GameObject* car = eng::GameObject::findWithTag("vcontroller");
  routine_ = startRoutine(warmUp(car ? &car->transform() : nullptr));
}

eng::Routine WarmUpGraphics::warmUp(eng::Transform* car) {
  for (eng::Transform* t : objects) {
    if (!t) continue;
    // Kept in the parent's space, so that it comes back to the bit, not through a round trip
    // into world space and back.
    const eng::Vec3 home = t->localPosition();
    // With no player car there is nowhere to show it: it stays where it is.
    if (car) {
      eng::Vec3 p = t->position();
      p.z = car->position().z;
      t->setPosition(p);
      p.x = SHOW_X;
      t->setPosition(p);
    }
    co_await eng::seconds(SHOW_SECONDS);
    t->setLocalPosition(home);
  }
  GameStateManager.graphicsWarmedUp = true;
}

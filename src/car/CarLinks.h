// What the player car and its HUD buttons need from the parts of a run scene that live in
// other folders: the chase camera, the traffic spawner and its cars, the run HUD and the
// ground-glow follower. Those components implement these small interfaces; the car finds
// them at start by scene-object name (the camera through the main camera) and skips every
// call whose part is missing, so a scene without traffic or HUD still drives.
#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace eng {
class Transform;
}

// The chase camera (on the main camera).
class ChaseCameraLink {
 public:
  virtual ~ChaseCameraLink() = default;
  // The camera's world Z.
  virtual float getPosZ() const = 0;
  // Sets the camera's shakeAmount and shakeDuration.
  virtual void setShake(float amount, float duration) = 0;
  // A shake of strength siddet, lasting siddet / 120 + 0.2 s (stronger shakes win).
  virtual void shakeWithDurationAndAmount(float siddet) = 0;
};

// One traffic car, as the flash routine sees it.
class TrafficCarLink {
 public:
  virtual ~TrafficCarLink() = default;
  virtual bool getLaneSwitched() const = 0;
  virtual void increaseSwitchLaneSpeed() = 0;
  virtual void setCanSwitchLane(int canSwitch) = 0;
};

// Where one vehicle's body is: its world bounds, which grow as a spinning car turns
// across the road. `vehicle` is the same for the same car from frame to frame.
struct VehicleBox {
  const void* vehicle = nullptr;
  eng::Vec3 min{0.0f};
  eng::Vec3 max{0.0f};
};

// The traffic spawner ("RandomCarSpawner").
class TrafficSpawnerLink {
 public:
  virtual ~TrafficSpawnerLink() = default;
  // X of each lane centre, left to right.
  virtual const std::vector<float>& getLanes() const = 0;
  // The nearest car driving towards +Z ahead of ourPosZ in laneNo, or nullptr.
  virtual TrafficCarLink* getTrafficAhead(int laneNo, float ourPosZ, float frontLength,
                                          float backLength, float from, float to) = 0;
  // The free distance ahead in laneNo for a car at (carPosX, carPosZ) going at carSpeed, or
  // one of the blocked codes below.
  virtual float isLaneEmptyV2(int laneNo, float carPosZ, float carPosX, float frontLength,
                              float carSpeed) const = 0;
  static constexpr float BLOCKED_BY_TRAFFIC = -9999.9f;
  static constexpr float BLOCKED_BY_PLAYER_AHEAD = -9999.0f;
  static constexpr float BLOCKED_BY_PLAYER_BESIDE = -11000.0f;
  // Fills `out` with the boxes of the traffic cars on the road whose box comes within
  // `reach` of `point` across and along the road (X and Z). What the chase camera and the
  // crashed car keep clear of.
  // Vehicles whose top stays at or below minTop are left out (the camera only needs the tall
  // ones).
  virtual void getVehicleBoxesNear(const eng::Vec3& point, float reach, float minTop,
                                   std::vector<VehicleBox>& out) const = 0;
};

// The run HUD ("MUIGame"): combo breaking and the handlers the HUD buttons call.
class RunHudLink {
 public:
  virtual ~RunHudLink() = default;
  virtual void breakCombo() = 0;
  virtual void PressedGas(bool isPressed) = 0;
  virtual void PressedBrake(bool isPressed) = 0;
  virtual void PressedLeft(bool isPressed) = 0;
  virtual void PressedRight(bool isPressed) = 0;
  virtual void PressedSelector(bool isPressed) = 0;
};

// The shadow follower on the night ground-glow copy: keeps it under an anchor.
class GlowFollowerLink {
 public:
  virtual ~GlowFollowerLink() = default;
  virtual void setDummy(eng::Transform* dummy) = 0;
};

// A traffic car as the player car's collisions see it (on the traffic car's root).
class StruckCarLink {
 public:
  virtual ~StruckCarLink() = default;
  virtual float getSpeed() const = 0;
  // 1 driving along +Z, -1 oncoming.
  virtual int getDirection() const = 0;
  virtual float getCurPosX() const = 0;
  // The horn family the sound manager plays for it.
  virtual int getHornType() const = 0;
  // It can spin out: it has its crashed motion and is not spinning out already.
  virtual bool canBeStruck() const = 0;
  // Spins it out: turning right (1), left (-1) or braking straight (0), signals and brake
  // lamps on.
  virtual void strike(int rotateRight) = 0;
  // Stops it where it was hit in a crash, signals and brake lamps on.
  virtual void stopAfterCrash() = 0;
};

// Lamps on the player car that must not hang in the air while the body blinks after a crash
// (the police car's siren bar).
class CarBlinkLink {
 public:
  virtual ~CarBlinkLink() = default;
  virtual void blinkStarted() = 0;
  virtual void blinkFinished() = 0;
};

// The lane centres used while the scene has no traffic spawner to ask. The spawner's own
// lanes replace these as soon as one is present.
const std::vector<float>& fixedLanesUntilSpawner();

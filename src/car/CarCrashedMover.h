// CarCrashedMover: carries the crashed player car along with the car it hit. Off except
// during a crash: the collision detector enables it at the crash and disables it again when
// it puts the car back on the road.
//
// While carried, the car is held at the surface of the car it hit: a struck car brakes as it
// spins out, and the player's car, carried on at the speed it had, would sink into it. The
// struck car is the one whose body the player's touches (or nearly touches) at the crash;
// hit from behind or head-on, the car keeps to its tail or nose for as long as the two are
// in line; hit on a side, it is only kept out of it.
#pragma once

#include <vector>

#include "car/CarLinks.h"
#include "platform/core/Component.h"

namespace eng {
class MeshRenderer;
class Transform;
}  // namespace eng

class CarCrashedMover : public eng::Component {
 public:
  // Velocity along Z of the car that was hit, in speed units: negative for oncoming traffic.
  float crashedTrafficSpeed = 0.0f;
  eng::Transform* carTransform = nullptr;

  // A car whose body is this close to the player's at the crash counts as touching it (the
  // trigger volumes and the bodies do not quite match).
  static constexpr float STRUCK_TOLERANCE = 3.0f;

  void awake() override;
  // At the crash: finds the struck car and takes the player's body out of it.
  void onEnable() override;
  // Every frame while enabled: the car moves with the car it hit.
  void update() override;
  // After everything has moved in the frame: the car is held at the struck car's surface.
  void lateUpdate() override;

  // Keeps the struck car's velocity. mySpeed, the player's speed at the crash, is not used:
  // the crashed car has no drive of its own.
  void setCrashSpeed(float trafficSpeed, float mySpeed);

  // The struck car (as the traffic spawner names it), or null: none was touching.
  const void* struckVehicle() const { return struck_; }

 private:
  void carry(float dt);
  void holdAtStruckSurface();
  bool findParts();

  TrafficSpawnerLink* spawner_ = nullptr;
  eng::MeshRenderer* body_ = nullptr;
  const void* struck_ = nullptr;
  bool endOn_ = false;  // the bodies met end to end (else side by side)
  bool behindOrLeft_ = false;  // the player's car is behind (end on) or left of the struck car
  std::vector<VehicleBox> near_;
  bool everUpdated_ = false;
};

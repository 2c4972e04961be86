// CameraShakerMover: the chase camera of a run, on the main camera. It follows the player car
// along the road at a distance that grows with speed, pitches, yaws and rolls towards the car
// as the car nears a road edge, shakes after hits and, above LOW graphics quality, adds a
// fine vibration and speed lines at very high speed.
//
// The camera's X and Y never follow the car: they stay inside a small box around the place
// the scene put the camera, and only its orientation turns towards the car. Its Z moves with
// the car's speed and is pulled towards the wanted follow distance.
//
// One exception to the fixed height: the eye never goes into another vehicle. A crash runs
// the camera on at the car's last speed into the cars it hit; when the eye is about to enter
// a vehicle's box it rises, arriving above the roof as it gets there, and settles back once
// the way is clear.
#pragma once

#include <vector>

#include "car/CarLinks.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "core/WorldUnits.h"

namespace eng {
class GameObject;
class MeshRenderer;
class ParticleSystem;
class Transform;
}  // namespace eng
class CarMover;

class CameraShakerMover : public eng::Component, public ChaseCameraLink {
 public:
  // Speed lines; made in front of the camera at creation when the scene gives none. Shown
  // only above LOW graphics quality.
  eng::ParticleSystem* speedEffect = nullptr;
  float speed = world_units::SPEED_FACTOR;  // as the car's speedFactor
  float shakeAmount = 3.5f;
  float shakeDuration = 0.0f;  // seconds of shake left; the shake runs while this is >= 0
  eng::Vec3 initCameraPos{0.0f};  // centre of the shake box
  CarMover* carMover = nullptr;
  eng::Quat targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float targetAngleX = 0.0f;  // pitch, degrees
  float targetAngleY = 0.0f;  // yaw
  float targetAngleZ = 0.0f;  // roll
  float targetAngleYPos = 0.0f;  // extra follow distance from the yaw
  float posXConstant = 0.0f;     // car X per degree of yaw
  float carCameraDistance = 0.0f;
  float carCameraDistanceToBe = 0.0f;
  float angleSmooth = 1.5f;
  float distanceSmooth = 7.0f;
  eng::Transform* _t = nullptr;
  float randNrX = 0.0f;
  float randNrY = 0.0f;
  float curCarSpeed = 0.0f;
  eng::Transform* cameraTransform = nullptr;
  float minCameraDistance = 0.0f;
  float maxCameraDistance = 0.0f;
  bool isShaking = false;  // a hit shake is running

  // Keeping out of vehicles: the eye passes this far over a roof, keeps this far off a box's
  // sides, looks this far ahead in time and takes this long to settle back.
  static constexpr float ROOF_CLEARANCE = 2.0f;
  static constexpr float BOX_MARGIN = 1.0f;
  static constexpr float LIFT_LOOKAHEAD = 0.5f;
  static constexpr float LIFT_SETTLE_TIME = 0.6f;

  void awake() override;
  void start() override;
  // After the car has moved in this frame, so the follow distance reads this frame's car.
  void lateUpdate() override;

  // ChaseCameraLink: the camera's world Z, and the car's direct shake (edge and crash hits).
  float getPosZ() const override;
  void setShake(float amount, float duration) override;

  // Shake of strength siddet; a shake already running keeps the larger strength and the
  // longer time. At most 0.9 s and strength 100.
  void shakeWithDurationAndAmount(float siddet) override;
  // The road-edge form: strength 7 for speed / 1000 + 0.4 s.
  void shakeWithSpeed(float carSpeed);
  // The light-hit form: strength 3.5 for `duration` seconds.
  void shakeWithDuration(float duration);

  // Every emitter of the speed lines (the made ones: two bands beside the view), and the
  // object that shows them.
  const std::vector<eng::ParticleSystem*>& speedLineEmitters() const { return speedLines_; }
  eng::GameObject* speedLinesObject() const { return speedLinesObject_; }

 private:
  bool findCar();
  void follow(float dt);
  void turnTowardsCar(float dt);
  // One step of the shake's random walk, fenced into the box of half-sizes hx, hy.
  void shakeStep(float dt, float factor, float hx, float hy);
  void makeSpeedLines();
  void driveSpeedLines();
  // Raises the eye over the vehicle boxes it is about to enter (see the top).
  void keepEyeOutOfVehicles(float dt);
  // Seconds until the eye's path meets box b, whose sides move at vMin and vMax; 0 when it
  // is in it now, negative when not within the lookahead.
  float timeToReach(const VehicleBox& b, const eng::Vec3& vMin, const eng::Vec3& vMax, float eyeZ,
                    float eyeSpeedZ) const;

  std::vector<eng::ParticleSystem*> speedLines_;
  eng::GameObject* speedLinesObject_ = nullptr;  // what the graphics quality switches

  TrafficSpawnerLink* spawner_ = nullptr;
  const eng::MeshRenderer* carBody_ = nullptr;  // the car's body renderer, found once
  std::vector<VehicleBox> boxes_, lastBoxes_;  // this frame's and last frame's, for their speeds
  float eyeY_ = 0.0f;  // the eye's height without the lift
  float lastEyeZ_ = 0.0f;
  bool haveLastFrame_ = false;
  bool lifting_ = false;
  float liftY_ = 0.0f;      // the lifted eye's height
  float liftSpeed_ = 0.0f;  // its rate of climb
  float settleLeft_ = -1.0f;  // seconds of settling back left; negative while not settling
};

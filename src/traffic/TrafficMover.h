// TrafficMover: one computer-driven traffic car of the spawner's pool. While the spawner keeps
// it enabled the car drives its lane with the player (+Z) or against the player (-Z), now and
// then speeds up or slows down a little, brakes for a slower car ahead with its stop lamps
// lit, may change lanes once, reports a close pass of the player to scoring and sound, and
// takes itself off the road: it blinks out when it stands still or has left the road, and is
// recycled at once when it falls far behind the player or runs far ahead.
//
// Per frame it moves; per physics step it decides. A car at speed v covers 3.23 v units a
// second.
#pragma once

#include <vector>

#include "car/CarLinks.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "core/WorldUnits.h"

namespace eng {
class AudioSource;
class BoxCollider;
class GameObject;
class MeshRenderer;
class Transform;
}  // namespace eng

class CarMover;
class RandomCarSpawner;
class RunScoreLink;
class SignalBlinker;
class SirenLink;
class SoundManager;
class TrafficCrashedMover;

class TrafficMover : public eng::Component, public TrafficCarLink, public StruckCarLink {
 public:
  static constexpr float SPEED_FACTOR = world_units::SPEED_FACTOR;
  static constexpr float NORMAL_SWITCH_LANE_SPEED = 0.1f;
  static constexpr float HURRIED_SWITCH_LANE_SPEED = 0.18f;  // after the player's flash
  static constexpr float PARKED_Z = -2000.0f;          // where idle pool cars wait

  float SWITCH_LANE_SPEED = NORMAL_SWITCH_LANE_SPEED;
  // Per-template settings ------------------------------------------------------------------
  float finishPos = -140.0f;  // recycled this far behind the player
  float halfWidth = 6.0f;     // wider than 8: a large vehicle that never changes lanes
  float frontLength = 16.0f;  // origin to nose
  float backLength = 16.0f;   // origin to tail
  int hornType = 1;           // 1 car, 2 minibus, 3 truck; other values are silent
  float twoWayShadowPosX = 0.0f;
  float twoWayShadowPosZ = 0.0f;
  float twoWayShadowPosY = 0.0f;
  bool isSpeedy = false;
  bool isAmbulance = false;

  // Driving state ---------------------------------------------------------------------------
  float FREN_GUCU = 0.0f;      // this step's braking power
  float MAX_FREN_GUCU = 0.0f;  // the largest braking power so far; never lowered
  bool isStopsOn = false;
  int direction = 1;  // +1 with the player, -1 oncoming
  float curSpeed = 0.0f;
  eng::Quat initRot{1.0f, 0.0f, 0.0f, 0.0f};
  int laneNo = 0;
  int ghostLaneNo = 0;  // during a lane change: the lane being left, still occupied
  bool laneSwitched = false;
  bool canSwitchLane = false;
  eng::AudioSource* ambulanceSirenAudioSource = nullptr;
  SirenLink* ambulanceController = nullptr;
  eng::Transform* myTransform = nullptr;
  SoundManager* soundManager = nullptr;
  RunScoreLink* muiGame = nullptr;
  CarMover* carMover = nullptr;
  TrafficCrashedMover* trafficCrashedMover = nullptr;
  RandomCarSpawner* randomCarSpawner = nullptr;
  SignalBlinker* leftSignal = nullptr;
  SignalBlinker* rightSignal = nullptr;
  eng::Transform* shadowTransform = nullptr;
  eng::Vec3 orjShadowPos{0.0f};
  bool gectiGitti = false;  // the player has passed this car
  bool yakinGecti = false;  // ... closely
  bool wowScored = false;   // the close pass has been reported
  float xFark = 0.0f;
  float carHalfWidth = 0.0f;
  float carPosZ = 0.0f;
  float myPosZ = 0.0f;
  float distanceToCar = 0.0f;
  TrafficMover* aheadTraffic = nullptr;
  float singleBlinkLength = 0.1f;
  int curBlinkNo = 0;
  float curBlinkTimer = 0.0f;
  bool blinkCarOn = false;
  std::vector<eng::MeshRenderer*> fullBodyComponents;
  int minOvertakeSpeed = 100;
  float intervalForTryChangeSpeed = 7.0f;
  float timerForChangeSpeed = 0.0f;
  bool slowingDown = false;
  eng::GameObject* leftFlare = nullptr;
  eng::GameObject* rightFlare = nullptr;
  eng::GameObject* leftFlareMirror = nullptr;
  eng::GameObject* rightFlareMirror = nullptr;
  eng::GameObject* front_leftFlare = nullptr;
  eng::GameObject* front_rightFlare = nullptr;
  eng::GameObject* front_leftFlareMirror = nullptr;
  eng::GameObject* front_rightFlareMirror = nullptr;

  // Engine hooks ----------------------------------------------------------------------------
  void awake() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;

  // Queries and setters ---------------------------------------------------------------------
  float getSpeed() const override { return curSpeed; }
  void setSpeed(float speed) { curSpeed = speed; }
  void setInitSpeed(float speed) {
    curSpeed = speed;
    initSpeed_ = speed;
  }
  float getInitSpeed() const { return initSpeed_; }
  float getPosZ() const;
  void setPosZ(float z);
  void setPosX(float x);
  float getCurPosX() const override;
  float getFrontLength() const { return frontLength; }
  float getBackLength() const { return backLength; }
  float getHalfWidth() const { return halfWidth; }
  // Where the body is: the world bounds of its renderer, or, without one, the lengths and
  // half width about the car up to a car's roof.
  VehicleBox worldBox() const;
  // The top of worldBox() (cheaper: one row of the world matrix).
  float worldTop() const;
  // The body renderer (the car's own), found once.
  const eng::MeshRenderer* bodyRenderer() const;
  int getHornType() const override { return hornType; }
  void setLaneNo(int lane) { laneNo = lane; }
  int getLaneNo() const { return laneNo; }
  int getGhostLaneNo() const { return ghostLaneNo; }
  void setLaneSwitched(bool ls) { laneSwitched = ls; }
  bool getLaneSwitched() const override { return laneSwitched; }
  // The car may start a lane change exactly when canSwitch is 0.
  void setCanSwitchLane(int canSwitch) override { canSwitchLane = canSwitch == 0; }
  void increaseSwitchLaneSpeed() override { SWITCH_LANE_SPEED = HURRIED_SWITCH_LANE_SPEED; }
  void setDirection(int dir);
  int getDirection() const override { return direction; }
  // The player's hits (its crashed motion: the one found at creation, else its own).
  bool canBeStruck() const override;
  void strike(int rotateRight) override;
  void stopAfterCrash() override;
  void setShadowPosTwoWay();
  void setShadowPosOneWay();
  void turnOnBackFlares(bool on);
  void turnOnFrontFlares(bool on);
  void setSiren(bool on);
  // A touch from behind pushes the car one unit towards -Z.
  void tinyHitFront();
  // Puts the car on the road (the spawner) or takes it off (reset); an idle pool car stays
  // still and answers no queries.
  void setOnRoad(bool on);
  bool onRoad() const { return onRoad_; }
  bool changingLanes() const;

  // Operations ------------------------------------------------------------------------------
  // Recycles the car: parked at Z -2000 with its look restored, handed back to the spawner.
  void reset();
  void tryToChangeSpeed();
  int findLaneToSwitch();
  eng::Routine switchLane(int laneToSwitch);

 private:
  eng::Routine slowIncrease();
  eng::Routine slowDecrease();
  void stopsOn(bool on);
  void startSignal(bool right, bool on);
  // The end of a lane change: ghost entry gone, signal off, no further change.
  void finishLaneChange();
  // Am I inside the one in front (overlapping its tail, or its nose when oncoming)?
  bool onundekininIcindeMi(const TrafficMover& ahead) const;
  const std::vector<float>* lanes() const;

  float initSpeed_ = 0.0f;
  bool onRoad_ = false;
  // The car's trigger volumes (its tree does not change once built), switched with onRoad.
  std::vector<eng::BoxCollider*> colliders_;
  eng::RoutineHandle laneChange_;
  bool laneChangeRight_ = false;  // direction of the running lane change
  mutable const eng::MeshRenderer* bodyRenderer_ = nullptr;
};

// CarMover: moves a car down the endless road. Every frame it turns the driver's input (gas,
// brake, steer) into a forward speed through a seven-gear engine model, a body roll, pitch
// and yaw, and a sideways drift that follows from the roll; it keeps the car between the
// road edges and works the brake lights, the exhaust flashes and the flash button. It also
// offers the hit reactions the collision handling applies.
//
// The road runs along +Z and X is across it (+X to the driver's right). The car always faces
// +Z: its yaw is only a visual tilt. The player car reads its own input here; with isAI set
// the same component drives the police-chase suspect, whose driver, start values, health and
// spin belong to the police-chase code (the places are marked "opponent").
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "core/WorldUnits.h"

namespace eng {
class AudioClip;
class GameObject;
class Light;
class MeshRenderer;
class ParticleSystem;
class Transform;
}  // namespace eng

class ChaseCameraLink;
class GlowFollowerLink;
class RunHudLink;
class SoundManager;
class SpriteManager;
class SteeringController;
class TrafficSpawnerLink;

// State of the opponent's wander or hit reaction.
enum class AIRandomState : int { NONE = 0, START = 1, GOING_RIGHT = 2, GOING_LEFT = 3, START_LEFT = 4, START_RIGHT = 5 };

class CarMover : public eng::Component {
 public:
  // Set on each car model (defaults here) ------------------------------------------------
  bool isAI = false;
  float powerConstant = 1.0f;  // scales gear-change speeds, the rpm curve and the acceleration
  bool hasBlowOff = false;
  float extraCameraDistance = 0.0f;
  float defaultOneEgiklik = 0.0f;  // resting pitch of the body
  float engineVolume = 0.5f;
  std::shared_ptr<eng::AudioClip> engineSound;
  float extraPitch = 0.0f;
  std::shared_ptr<eng::AudioClip> hornSound;
  float hornPitch = 1.0f;
  float carWidth = 6.2f;  // half the car's width
  float frontLength = 17.2f;
  float oneArkayaYatmaAcisi = 3.15f;  // pitch per unit of vertical
  float yanaYatmaKatsayisi = 4.0f;    // roll at full steer when standing
  float initialYanaYatmaKatsayisi = 0.0f;
  eng::Transform* wheelFL = nullptr;
  eng::Transform* wheelFR = nullptr;
  eng::Transform* wheelRL = nullptr;
  eng::Transform* wheelRR = nullptr;
  eng::GameObject* lightGround = nullptr;
  eng::ParticleSystem* chaseEffect = nullptr;
  eng::Vec4 aiColor{1.0f};
  eng::ParticleSystem* impactEffectLeft = nullptr;
  eng::ParticleSystem* impactEffectRight = nullptr;
  eng::ParticleSystem* impactEffectBack = nullptr;

  // Skid requests, read by the skid marks ------------------------------------------------
  bool brakeToSkid = false;
  bool rightToSkid = false;
  bool leftToSkid = false;
  bool atLaunchToSkid = false;

  // Driving state ------------------------------------------------------------------------
  float sensH = 6.0f;  // tilt sensitivity
  float sensV = 6.0f;
  float yanaYatmaSmooth = 10.0f;  // rate of the body's turn towards its target orientation
  float baseSpeed = 25.0f;        // cruising speed: the floor of braking and of edge hits
  float speedFactor = world_units::SPEED_FACTOR;
  float baseRpm = 0.0f;
  float maxRpm = 3000.0f;
  float baseStrafeSpeed = 750.0f;
  float baseAcceleration = 120.0f;
  float maxSpeed = 120.0f;
  float braking = 70.0f;
  float yanaYatmaAcisi = 0.0f;  // roll per unit of steer at the current speed
  float donmeAcisi = 0.0f;      // yaw per unit of steer at the current speed
  float oneArkayaTilt = 0.0f;
  float yanaTilt = 0.0f;
  float donmeTilt = 0.0f;
  eng::Quat targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float changeGearSpeed = 0.0f;  // rpm drop per second during a gear change
  float maxAcceleration = 0.0f;  // speed gain per second in first gear
  float curStrafeSpeed = 0.0f;
  float curSpeed = 0.0f;
  float curRpm = 0.0f;
  int curGear = 0;
  eng::Vec3 initPos{0.0f};
  float horizontal = 0.0f;  // steer, -1 full left to +1 full right
  float vertical = 0.0f;    // -1 braking, 0 coasting, +1 accelerating
  bool gasPressed = false;
  bool brakePressed = false;
  bool leftPressed = false;
  bool rightPressed = false;
  bool changingGear = false;
  bool stopsOn = false;
  bool canPlayHit = false;
  eng::GameObject* muzzle_dummy = nullptr;
  SpriteManager* muzzle_manager = nullptr;
  eng::GameObject* muzzle_dummy_second = nullptr;
  SpriteManager* muzzle_manager_second = nullptr;
  eng::Transform* carTransform = nullptr;
  eng::GameObject* leftStop = nullptr;
  eng::GameObject* rightStop = nullptr;
  eng::GameObject* middleStop = nullptr;
  eng::GameObject* farLights = nullptr;
  eng::GameObject* cloneFarLights = nullptr;
  eng::GameObject* cloneLightGround = nullptr;
  eng::GameObject* lightGroundDummy = nullptr;
  eng::GameObject* cloneLightGroundDummy = nullptr;
  GlowFollowerLink* cloneShadowMover = nullptr;
  eng::Light* spotLight = nullptr;
  eng::Component* wheelMover = nullptr;
  ChaseCameraLink* cameraMover = nullptr;
  SoundManager* soundManager = nullptr;
  RunHudLink* muiGame = nullptr;
  TrafficSpawnerLink* randomCarSpawner = nullptr;
  SteeringController* steeringController = nullptr;
  int screenOrientation = 0;
  float YOL_KENARINA_MESAFE = 0.0f;  // largest distance of the car's centre from the centre line
  float DONME_KATSAYISI = 3.0f;      // yaw at full steer when standing
  float DONME_SABITI = 0.035f;       // yaw added per speed unit
  float originalSpotLightIntensity = 0.0f;
  float originalSpotLightRange = 0.0f;
  float calibOffset = 0.0f;  // tilt calibration
  float carCameraDistance = 0.0f;
  float carCameraDistanceToBe = 0.0f;
  float halfScreenWidth = 0.0f;
  float halfScreenHeightForBrake = 0.0f;
  float halfScreenHeightForGas = 0.0f;
  float speedAtGear1 = 0.0f;
  float speedAtGear2 = 0.0f;
  float speedAtGear3 = 0.0f;
  float speedAtGear4 = 0.0f;
  float speedAtGear5 = 0.0f;
  float speedAtGear6 = 0.0f;
  float speedAtGear7 = 0.0f;
  float timeGasPressed = 0.0f;  // seconds of continuous gas in first gear
  bool canBurnOut = false;      // a hard launch spins the rear wheels
  int curLaneNo = 0;

  // Opponent state, driven by the police-chase code ----------------------------------------
  float seritDegistirmeUzakligi = 0.0f;
  float aiRandomnessTimer = 0.0f;
  bool aiShouldReactToHit = false;
  AIRandomState aiRandomState = AIRandomState::NONE;
  bool strafing = false;
  float aiHealth = 100.0f;
  CarMover* aiToMyCarMover = nullptr;
  bool isWowing = false;
  int aiStateTimer = 0;
  float aiSpinAngle = 0.0f;
  float aiSpinYanaYatma = 0.0f;
  int curBlinkNo = 0;
  float curBlinkTimer = 0.0f;
  std::vector<eng::MeshRenderer*> fullBodyComponents;

  // Engine hooks ---------------------------------------------------------------------------
  void awake() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;

  // Queries and setters --------------------------------------------------------------------
  float getSpeed() const { return curSpeed; }
  void setSpeed(float speed) { curSpeed = speed; }
  float getRpm() const { return curRpm; }
  float getMaxSpeed() const { return maxSpeed; }
  float getHalfWidth() const { return carWidth; }
  float getFrontLength() const { return frontLength; }
  float getExtraCameraDistance() const { return extraCameraDistance; }
  float getHorizontal() const { return horizontal; }
  float getVertical() const { return vertical; }
  float getPosX() const;
  float getPosZ() const;
  void setPosZ(float newPosZ);
  float getRotX() const;
  float getRotZ() const;
  bool getBrakeToSkid() const { return brakeToSkid; }
  bool getRightToSkid() const { return rightToSkid; }
  bool getLeftToSkid() const { return leftToSkid; }
  bool getAtLaunchToSkid() const { return atLaunchToSkid; }
  bool isVisible() const;
  void setGasPressed(bool gp) { gasPressed = gp; }
  void setBrakePressed(bool bp) { brakePressed = bp; }
  void setLeftPressed(bool lp) { leftPressed = lp; }
  void setRightPressed(bool rp) { rightPressed = rp; }
  void resetStrafeSpeed() { curStrafeSpeed = baseStrafeSpeed; }

  // Operations -----------------------------------------------------------------------------
  // Finds the scene's parts, starts the engine sound and sets the driving values.
  void myStart();
  // Index of the lane nearest to the car's X; the lower index on a tie; 0 when every lane is
  // 999 or more away.
  int getCurLaneNo() const;
  // Sideways speed the body roll gives now.
  float getStrafeSpeed() const;
  float getRpmForSpeed() const;
  // Drops the rpm towards toRpm; the car neither accelerates nor drags meanwhile.
  void changeGear(float toRpm);
  // Spins the rear wheels at launch for a short random time.
  void startToSkidBoth(int curGear);
  void playMuzzle();
  void checkBoundary();
  void hitBoundary();
  void turnStopsOn(bool so);
  // The flash button: high beams, horn, and asking the car ahead to make way.
  void turnSelektorOn(bool isOn);
  void turnHornOn(bool isOn);
  void resetPosition();
  void resetRotation();
  void resetCar();
  void resetEnginePitch();
  void tinyHitLeftAI();
  void tinyHitRightAI();
  void tinyHitFront();

  // Opponent (the police-chase suspect) -----------------------------------------------------
  // Damage from a ram: none while isWowing or once the chase is over; at health below 1 the
  // suspect is neutralized (policeState DEAD) and brakes to a stop.
  void reduceHealth(float amount);
  // isWowing for 0.25 s: rams closer together than that cost health once.
  void wowStarted();
  // Hit reactions: a swerve away from the side that was rammed, or the rear-hit pitch.
  void hitToAIFromLeft();
  void hitToAIFromRight();
  void hitToAIFromBack();
  void playChaseEffect();
  void stopChaseEffect();
  void playImpactEffectLeft();
  void playImpactEffectRight();
  void playImpactEffectBack();
  // Lane change around slow traffic: ondekiDistance is the free distance ahead in the own
  // lane (or one of the spawner's blocked codes).
  void tryToChangeLane(float ondekiDistance);
  void goToLane(int laneNo);
  // Steers `amount` units sideways in `direction` (-1 left, +1 right) as a routine.
  void playStrafeCar(float amount, int direction);

 private:
  // Input of the player car: controller, auto gas, arrow keys, steer by mode.
  void readPlayerInput();
  // Tilt-mode pedals: the lower corners of the screen (physics step).
  void readTouchZones();
  // Opponent: its driver sets gasPressed, brakePressed and horizontal, or, once it is
  // neutralized, brakes, spins and blinks.
  void driveOpponent(float dt);
  void wander(float dt);
  void reactToHit(float dt);
  void defeatStep(float dt);
  // Opponent: its parts by name and the start values it takes when summoned.
  void findOpponentParts();
  void startOpponent();
  // Gas, brake and the skid requests; only while the run is RUNNING.
  void applyPedals(float dt);
  void shiftGears();
  void applyTilts(float dt);
  float speedAtGear(int gear) const;
  const std::vector<float>& getLanes() const;
  void makeNightLightCopies();
  void attachMuzzles();

  eng::Routine changeGearRoutine(float toRpm);
  eng::Routine skidBothRoutine();
  eng::Routine selektorRoutine(bool isOn);
  eng::Routine tinyHitFrontRoutine();
  eng::Routine wowRoutine();
  eng::Routine strafeRoutine(float amount, int direction);
  eng::Routine rearHitRoutine();

  eng::RoutineHandle gearChange_;
  bool hornHeld_ = false;       // the controller's "Horn" button in the last frame
  bool brakeZoneHeld_ = false;  // a touch held the tilt-mode brake pedal in the last step
};

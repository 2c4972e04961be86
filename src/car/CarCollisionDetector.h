// CarCollisionDetector: what happens when the player car touches another car. It sits on the
// player car's body (tagged "vcontroller", with the car's trigger box) and hears the body's
// contacts with the trigger volumes of other cars: a traffic car's left and right sides and
// its back, told by the volume's tag. A touch is a light hit (the player loses a little
// speed, the traffic car swerves and honks) or a crash (the car stops driving, is carried
// along by the car it hit and is put back on the road 1.8 s later, blinking for about a
// second while it cannot be hit). It also puts the car back on the road when a slow car
// ahead has held it down to a crawl, and hands contacts with the police-chase opponent (a
// volume whose car is tagged "npccontroller") to that car.
//
// Whether a crash ends the run is the run flow's business: the reset leaves the car crashed
// once the run has finished, except in the daily run.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Weak.h"

namespace eng {
class BoxCollider;
class GameObject;
class MeshRenderer;
class Transform;
}  // namespace eng

class CarBlinkLink;
class CarCrashedMover;
class CarMover;
class ChaseCameraLink;
class CarCollisionDetector;
class SoundManager;
class StruckCarLink;

class CarCollisionDetector : public eng::Component {
 public:
  // Trigger tags on the volumes of the other cars, and the car tags the detector knows.
  static constexpr const char* COLLISION_LEFT = "collision_left";
  static constexpr const char* COLLISION_RIGHT = "collision_right";
  static constexpr const char* COLLISION_BACK = "collision_back";
  static constexpr const char* OPPONENT_TAG = "npccontroller";
  static constexpr const char* BODY_TAG = "vcontroller";
  static constexpr const char* ROOT_TAG = "vparent";

  // A touch is a crash from this speed difference on (and always with oncoming traffic).
  static constexpr float CRASH_SPEED_DIFFERENCE = 35.0f;
  // The car is put back on the road below this speed.
  static constexpr float CRAWL_SPEED = 10.0f;
  // Seconds from a crash until the car is put back on the road.
  static constexpr double RESET_DELAY = 1.8;
  // The blink ends after this many toggles (an even number: every renderer ends as it was).
  static constexpr int BLINK_TOGGLES = 10;

  CarMover* carMover = nullptr;
  eng::Transform* carTransform = nullptr;
  CarBlinkLink* ambulanceController = nullptr;  // on cars with a siren bar only
  CarCrashedMover* carCrashedMover = nullptr;
  SoundManager* soundManager = nullptr;
  ChaseCameraLink* cameraShakerMover = nullptr;
  std::string smokeSprite;  // template of the crash smoke; empty: none
  float singleBlinkLength = 0.1f;  // seconds between two blink toggles
  int curBlinkNo = 0;
  float curBlinkTimer = 0.0f;
  bool blinkCarOn = false;
  std::vector<eng::MeshRenderer*> fullBodyComponents;  // every renderer of the car
  eng::BoxCollider* carBoxCollider = nullptr;

  CarCollisionDetector();

  // Finds the car's parts, the camera and the sound manager.
  void start() override;
  // Blinking, and the crawl reset.
  void fixedUpdate() override;
  void onTriggerEnter(eng::BoxCollider& other) override;
  void onTriggerStay(eng::BoxCollider& other) override;
  void onTriggerExit(eng::BoxCollider& other) override;

  // The crash smoke of the last crash (null before the first, or once it has gone).
  eng::GameObject* lastSmoke() const;

 private:
  // Rams on the police-chase suspect (the parent of the touched volume is its body).
  void opponentEntered(CarMover& suspect, const std::string& side);
  void opponentStays(CarMover& suspect, const std::string& side);
  void crash(StruckCarLink& traffic, const std::string& side, float v, float s, int d);
  void sideHit(StruckCarLink& traffic, bool left);
  void backHit(StruckCarLink& traffic);
  // The struck traffic car spins out with its hazard and stop lights on.
    // The struck car's horn, a hit sound and a light camera shake.
  void hitFeedback(const StruckCarLink& traffic);
  void shake(float amount, float duration);
  void makeSmoke(const std::string& side);
  void blinkStep(float dt);
  void crawlReset();
  eng::Routine resetRoutine();

  eng::Weak<eng::GameObject> smoke_;
};
